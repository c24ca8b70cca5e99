// bare_dbus_peer: two processes talking plain QtDBus, the yardstick for the agent's bridge.
// Nothing of Jantrel is linked in.
//
//   bare_dbus_peer serve   B: owns kBareName on the session bus and answers
//                            Ping()                 -> ()
//                            Post()                 -> (i id), then calls the caller's Complete(i)
//                            Drive()                -> () once the caller's Post and Complete
//                                                      are through (see nest-peer)
//                            Listen()               -> (s address) of a direct-connection socket
//                          on the bus and on every direct connection. Prints "ready" once it
//                          owns the name; ends when its standard input closes.
//   bare_dbus_peer drive   A: reads commands on standard input, one a line, and answers each
//                          with one line of per-iteration times in nanoseconds:
//                            ping N        call B.Ping through the bus daemon, wait for the reply
//                            ping-peer N   the same over a direct connection to B
//                            cycle-bus N   call B.Post through the bus daemon, then wait for
//                                          B's call of Complete and reply to it
//                            cycle-peer N  the same over a direct connection to B
//                            nest-peer N   over the direct connection, the agent's command as
//                                          the host drives it: A calls B.Drive; B calls A.Post,
//                                          A replies and calls B.Complete, B replies to both
//                          (the direct connection is opened by the first command that needs it).
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const QString kBareName = QStringLiteral("org.jantrel.bench.BarePeer");
const QString kPath = QStringLiteral("/bench");
const QString kInterface = QStringLiteral("org.jantrel.bench.Bare");
const QString kPeerConnectionName = QStringLiteral("bare-peer");

constexpr int kCallTimeoutMs = 30 * 1000;
constexpr int kBadUsage = 2;
constexpr int kFailed = 1;

// Waits in the loop until `done` holds; the replies and calls that end it are events of this
// thread.
template <typename Done>
void LoopUntil(Done done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The object of both processes, on the bus and on every direct connection.
class Peer : public QDBusVirtualObject {
  public:
    bool completed = false;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        QDBusConnection c(connection);
        const QString method = message.member();
        if (method == QLatin1String("Ping")) {
            c.send(message.createReply());
        } else if (method == QLatin1String("Post")) {
            Post(message, c);
        } else if (method == QLatin1String("Complete")) {
            completed = true;
            c.send(message.createReply());
        } else if (method == QLatin1String("Drive")) {
            Drive(message, c);
        } else if (method == QLatin1String("Listen")) {
            c.send(message.createReply(QVariant(Listen())));
        } else {
            c.send(message.createErrorReply(QDBusError::UnknownMethod, method));
        }
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

  private:
    // Replies with a new id, then calls the caller's Complete(id) from the loop, as a host
    // completes a command. Over a direct connection the message names no service.
    void Post(const QDBusMessage& message, QDBusConnection& c) {
        const int id = ++m_iLast;
        c.send(message.createReply(QVariant(id)));
        const QString caller = message.service();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [c, caller, id]() mutable {
                QDBusMessage complete =
                    QDBusMessage::createMethodCall(caller, kPath, kInterface, "Complete");
                complete << id;
                c.call(complete, QDBus::Block, kCallTimeoutMs);
            },
            Qt::QueuedConnection);
    }

    // The caller's Post, then the wait for its Complete, then the reply: the agent's
    // InternalSendCommand in plain QtDBus. While it waits the loop serves the caller's calls.
    void Drive(const QDBusMessage& message, QDBusConnection& c) {
        message.setDelayedReply(true);
        completed = false;
        QDBusPendingCallWatcher post(c.asyncCall(QDBusMessage::createMethodCall(
            message.service(), kPath, kInterface, QStringLiteral("Post"))));
        bool posted = false;
        QObject::connect(&post, &QDBusPendingCallWatcher::finished, [&posted] { posted = true; });
        LoopUntil([&] { return posted && completed; });
        c.send(message.createReply());
    }

    QString Listen() {
        if (m_Server) return m_Server->address();
        m_Folder = std::make_unique<QTemporaryDir>();
        m_Server = std::make_unique<QDBusServer>(QStringLiteral("unix:path=") +
                                                 m_Folder->filePath(QStringLiteral("peer")));
        QObject::connect(m_Server.get(), &QDBusServer::newConnection,
                         [this](const QDBusConnection& connection) {
                             QDBusConnection c(connection);
                             c.registerVirtualObject(kPath, this);
                             m_Peers.push_back(c);
                         });
        return m_Server->address();
    }

    int m_iLast = 0;
    std::unique_ptr<QTemporaryDir> m_Folder;
    std::unique_ptr<QDBusServer> m_Server;
    std::vector<QDBusConnection> m_Peers;
};

int Serve() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::cerr << "bare_dbus_peer: no session bus\n";
        return kFailed;
    }
    Peer served;
    bus.registerVirtualObject(kPath, &served);
    if (bus.interface()->registerService(kBareName).value() !=
        QDBusConnectionInterface::ServiceRegistered) {
        std::cerr << "bare_dbus_peer: the name is taken\n";
        return kFailed;
    }
    std::cout << "ready" << std::endl;
    // Ends when the bench closes standard input.
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input] {
        char buffer[256];
        if (std::fread(buffer, 1, 1, stdin) == 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}

using Clock = std::chrono::steady_clock;

bool Check(const QDBusMessage& reply, const char* what) {
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    std::cerr << "bare_dbus_peer: " << what << ": " << reply.errorMessage().toStdString() << '\n';
    return false;
}

int Drive() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::cerr << "bare_dbus_peer: no session bus\n";
        return kFailed;
    }
    Peer completion;
    bus.registerVirtualObject(kPath, &completion);
    std::optional<QDBusConnection> peer;

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        long count = 0;
        if (!(in >> command >> count) || count <= 0) {
            std::cerr
                << "bare_dbus_peer: expected 'ping|ping-peer|cycle-bus|cycle-peer|nest-peer N'\n";
            return kBadUsage;
        }
        QDBusConnection connection = bus;
        QString service = kBareName;
        const bool overPeer =
            command == "cycle-peer" || command == "ping-peer" || command == "nest-peer";
        if (overPeer) {
            if (!peer) {
                const QDBusMessage listen = bus.call(
                    QDBusMessage::createMethodCall(kBareName, kPath, kInterface, "Listen"));
                if (!Check(listen, "Listen")) return kFailed;
                QDBusConnection direct = QDBusConnection::connectToPeer(
                    listen.arguments().at(0).toString(), kPeerConnectionName);
                if (!direct.isConnected()) {
                    std::cerr << "bare_dbus_peer: no direct connection: "
                              << direct.lastError().message().toStdString() << '\n';
                    return kFailed;
                }
                direct.registerVirtualObject(kPath, &completion);
                peer = direct;
            }
            connection = *peer;
            service.clear();
        } else if (command != "ping" && command != "cycle-bus") {
            std::cerr << "bare_dbus_peer: unknown command '" << command << "'\n";
            return kBadUsage;
        }
        const bool ping = command == "ping" || command == "ping-peer";
        const bool nest = command == "nest-peer";
        const QDBusMessage call = QDBusMessage::createMethodCall(service, kPath, kInterface,
                                                                 ping   ? "Ping"
                                                                 : nest ? "Drive"
                                                                        : "Post");
        std::string times;
        for (long i = 0; i < count; ++i) {
            completion.completed = false;
            const auto start = Clock::now();
            if (nest) {
                // B calls this process's Post while the call waits: the loop serves it.
                QDBusPendingCallWatcher drive(connection.asyncCall(call, kCallTimeoutMs));
                bool driven = false;
                QObject::connect(&drive, &QDBusPendingCallWatcher::finished,
                                 [&driven] { driven = true; });
                LoopUntil([&driven] { return driven; });
                if (!Check(drive.reply(), "Drive")) return kFailed;
            } else {
                if (!Check(connection.call(call, QDBus::Block, kCallTimeoutMs), "call"))
                    return kFailed;
                // B's Complete comes as an event of this thread.
                LoopUntil([&] { return ping || completion.completed; });
            }
            const auto ns =
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
            times += std::to_string(ns);
            times += i + 1 < count ? ' ' : '\n';
        }
        std::cout << times << std::flush;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode == "serve") return Serve();
    if (mode == "drive") return Drive();
    std::cerr << "usage: bare_dbus_peer serve|drive\n";
    return kBadUsage;
}
