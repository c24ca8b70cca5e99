#include <QDBusConnectionInterface>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "bus/Bus.h"
#include "bus/ClassObjects.h"
#include "bus/Exports.h"
#include "bus/Node.h"
#include "platform/system/Events.h"

namespace bus {

namespace {
// How long the loop may take to unwind once the last object has gone (an operator's message
// box may still be open in a nested loop) before the process ends without it.
constexpr int kUnwindLimitMs = 1000;
}  // namespace

int RunServer(const ServerSettings& settings) {
    Node& node = Node::Instance();
    std::string problem;
    if (!node.ConnectBus(&problem)) {
        std::cerr << "jantrel: " << problem << '\n';
        return 1;
    }
    node.SetCallTimeoutMs(settings.callTimeoutMs);

    ClassObjects classes(settings);
    classes.RegisterOn(node.Bus());
    QDBusConnection bus = node.Bus();
    if (!classes.Listen(&problem))
        std::cerr << "jantrel: " << problem << " (calls go through the bus)\n";

    // A creator that asks from now on gets a new server from the bus.
    bool namesGiven = false;
    auto giveNamesBack = [&namesGiven, &settings, &node] {
        if (namesGiven) return;
        namesGiven = true;
        for (const std::string& progID : settings.classes)
            node.Bus().interface()->unregisterService(QString::fromStdString(progID));
    };
    classes.SetOnClaimed(giveNamesBack);

    bool quit = false;
    auto finish = [&quit, &classes, &giveNamesBack] {
        if (quit) return;
        quit = true;
        classes.SetEnding();
        giveNamesBack();
        platform::PostToLoopAfter(kUnwindLimitMs, [] {
            std::fflush(nullptr);
            std::_Exit(0);
        });
    };
    node.Objects().SetOnEmpty(finish);
    // The server serves its creator only: when the creator leaves, or claimed it and created
    // nothing, nobody can use it any more.
    node.SetPeerLeftHook([&classes, &finish](const std::string& peer) {
        classes.DropCreator(peer);
        if (!peer.empty() && peer == classes.Creator()) finish();
    });
    classes.SetOnAbandoned(finish);
    // Without its bus nobody can reach the server.
    node.SetBusClosedHook(finish);

    for (const std::string& progID : settings.classes) {
        const auto reply = bus.interface()->registerService(
            QString::fromStdString(progID), QDBusConnectionInterface::DontQueueService,
            QDBusConnectionInterface::DontAllowReplacement);
        if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
            std::cerr << "jantrel: the bus name " << progID
                      << " is taken: another process serves the class\n";
            return 1;
        }
    }

    // The timer may outlive this function: it checks that the server still runs.
    auto running = std::make_shared<bool>(true);
    platform::PostToLoopAfter(settings.firstObjectTimeoutMs, [running, &classes, &finish, &node] {
        if (*running && !classes.Created() && node.Objects().Count() == 0) finish();
    });
    while (!quit) platform::WaitForEvents();
    *running = false;
    node.Objects().SetOnEmpty(nullptr);
    classes.SetOnClaimed(nullptr);
    classes.SetOnAbandoned(nullptr);
    node.SetPeerLeftHook(nullptr);
    node.SetBusClosedHook(nullptr);
    node.Close();
    return 0;
}

}  // namespace bus
