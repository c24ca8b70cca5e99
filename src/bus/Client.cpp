#include <signal.h>

#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <cerrno>
#include <map>

#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/Conversions.h"
#include "bus/Bus.h"
#include "bus/BusNames.h"
#include "bus/ClassObjects.h"
#include "bus/Exports.h"
#include "bus/Node.h"
#include "bus/PeerCredentials.h"
#include "bus/RemoteObject.h"
#include "platform/system/Events.h"

namespace bus {

using automation::Args;
using automation::ObjectRef;

namespace {

struct ClientState {
    ClientSettings settings;
    // The server that serves each class, and the class path its class object has.
    std::map<std::string, std::string> serverOf;
    // ... and the server started for each registered command line.
    std::map<std::string, std::string> serverOfCommand;
    std::map<std::string, std::string> classPathOf;
    std::map<std::string, bool> classesProvided;
    std::map<std::string, bool> environmentSet;
    // The process of each server, as the bus reported it when the server was first reached.
    std::map<std::string, uint> pidOf;
};

QMap<QString, QString> EnvironmentMap(const std::map<std::string, std::string>& variables) {
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QMap<QString, QString> map;
    for (const auto& [name, value] : variables)
        map.insert(QString::fromStdString(name), QString::fromStdString(value));
    return map;
}

// The environment as SetEnvironment takes it: values as bytes, since file names on Linux need
// not be UTF-8 (D-Bus strings must be).
QMap<QString, QByteArray> EnvironmentBytes(const std::map<std::string, std::string>& variables) {
    qDBusRegisterMetaType<QMap<QString, QByteArray>>();
    QMap<QString, QByteArray> map;
    for (const auto& [name, value] : variables)
        map.insert(QString::fromStdString(name), QByteArray::fromStdString(value));
    return map;
}

// A server that refused this creator's environment (it cannot work in the creator's folder):
// another try would only start another server that refuses it the same way.
struct Refused {
    automation::AutomationError error;
};

// A class object answered that it cannot create for this process now (kServerBusyErrorName).
struct ServerBusy {
    std::string reason;
};

ClientState& State() {
    static ClientState state;
    return state;
}

[[noreturn]] void CannotCreate(const std::string& progID, const std::string& why) {
    throw automation::AutomationError(
        automation::err::CannotCreateObject, progID,
        automation::StandardDescription(automation::err::CannotCreateObject) + ": " + progID +
            ": " + why);
}

// The classes this process serves to the objects it created: CreateObject(progID).
class ClassProvider : public automation::Dispatch {
  public:
    automation::Variant invoke(std::string_view member, automation::Kind, Args& args) override {
        if (!automation::NamesEqual(member, "CreateObject")) automation::RaiseMemberNotSupported();
        automation::CheckArgCount(args, 1);
        const std::string progID = automation::CStr(automation::RequiredArg(args, 0));
        for (const std::string& offered : State().settings.providedClasses) {
            if (automation::NamesEqual(offered, progID))
                return automation::ClassRegistry::Instance().Create(progID);
        }
        automation::RaiseError(automation::err::CannotCreateObject);
    }
    std::vector<std::string> MemberNames() const override { return {"CreateObject"}; }
};

// Calls a class object method; the reply, or error 429 that says why.
QDBusMessage CallClass(const std::string& progID, const std::string& peer, const QString& method,
                       const QList<QVariant>& arguments, int timeoutMs) {
    Node& node = Node::Instance();
    QDBusMessage call = node.NewCall(peer, QString::fromStdString(ClassPath(progID)),
                                     QString::fromLatin1(kClassInterface), method);
    call.setArguments(arguments);
    const QDBusMessage reply = node.Call(peer, call, timeoutMs);
    if (reply.errorName() == QLatin1String(kServerBusyErrorName))
        throw ServerBusy{reply.errorMessage().toStdString()};
    if (reply.type() == QDBusMessage::ErrorMessage) {
        auto error = ErrorOfReply(reply);
        CannotCreate(progID, error ? error->Description() : reply.errorMessage().toStdString());
    }
    return reply;
}

void Connect() {
    Node& node = Node::Instance();
    if (node.Connected()) return;
    std::string problem;
    if (!node.ConnectBus(&problem)) CannotCreate("the bus", problem);
    node.SetCallTimeoutMs(State().settings.callTimeoutMs);
}

}  // namespace

void InitClient(const ClientSettings& settings) {
    State().settings = settings;
    Node& node = Node::Instance();
    std::string problem;
    if (!node.ConnectBus(&problem)) CannotCreate("the bus", problem);
    node.SetCallTimeoutMs(settings.callTimeoutMs);
    if (settings.activationEnvironment.empty()) return;
    const QMap<QString, QString> environment = EnvironmentMap(settings.activationEnvironment);
    QDBusMessage update = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
    update << QVariant::fromValue(environment);
    // The bus daemon answers without calling back.
    const QDBusMessage reply = node.Call("org.freedesktop.DBus", update, settings.startTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        CannotCreate("the bus", "the servers' environment cannot be set: " +
                                    reply.errorMessage().toStdString());
}

namespace {
ObjectRef TryCreate(const std::string& progID, const std::string& command);
// How often a creation is tried when servers are busy: ending, or serving another creator
// that asked the bus at the same moment (the bus hands every creator that asks while a server
// starts to that one server, so N hosts starting together need up to N tries).
constexpr int kCreateTries = 32;
}  // namespace

namespace {
// Forgets the server known for a class (it is ending, or gone); whether one was known.
bool ForgetServer(const std::string& progID, const std::string& command) {
    ClientState& state = State();
    return state.serverOf.erase(progID) + state.serverOfCommand.erase(command) > 0;
}
}  // namespace

ObjectRef CreateRemoteObject(const std::string& progID, const std::string& command) {
    Connect();
    std::string busy;
    for (int attempt = 0; attempt < kCreateTries; ++attempt) {
        try {
            return TryCreate(progID, command);
        } catch (const Refused& refused) {
            ForgetServer(progID, command);
            throw refused.error;
        } catch (const ServerBusy& e) {
            // Ending, or serving another creator: the bus starts another for the next try.
            busy = e.reason;
            ForgetServer(progID, command);
        } catch (const automation::AutomationError&) {
            // A known server that ended as the call came (its last object had just gone) does
            // not answer; the bus starts a new one for the next try. A new server that fails
            // is an error at once.
            if (!ForgetServer(progID, command) || attempt + 1 == kCreateTries) throw;
        }
    }
    CannotCreate(progID, "every server the bus started was busy: " + busy);
}

namespace {
// The server process of this creator that serves progID (or another class of the same
// command), while it can still be reached; "" when there is none.
std::string KnownServer(const std::string& progID, const std::string& command) {
    Node& node = Node::Instance();
    ClientState& state = State();
    auto usable = [&](const std::map<std::string, std::string>& known, const std::string& key) {
        const auto it = known.find(key);
        if (it == known.end() || node.IsLost(it->second)) return false;
        return !state.settings.peerToPeer || node.HasDirectConnection(it->second);
    };
    if (usable(state.serverOf, progID)) return state.serverOf[progID];
    if (!command.empty() && usable(state.serverOfCommand, command))
        return state.serverOfCommand[command];
    return {};
}

// The executable that a registered command line names: a quoted path, the whole line when it
// is an existing file, else its first word.
QString ProgramOfCommand(const std::string& command) {
    const QString line = QString::fromStdString(command).trimmed();
    if (line.startsWith(QLatin1Char('"'))) return line.mid(1).section(QLatin1Char('"'), 0, 0);
    if (QFileInfo::exists(line)) return line;
    return line.section(QLatin1Char(' '), 0, 0);
}

// The process that owns a bus name must run the registered server: a peer that took the name
// first would otherwise get this creator's environment and classes.
// The process behind a bus name as the bus reports it (kept for DescribeServerLoss); 0 when
// unknown.
uint ServerProcess(const std::string& server) {
    Node& node = Node::Instance();
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
    ask << QString::fromStdString(server);
    const QDBusMessage reply =
        node.Call("org.freedesktop.DBus", ask, State().settings.startTimeoutMs);
    const uint pid = reply.arguments().value(0).toUInt();
    if (pid != 0) State().pidOf[server] = pid;
    return pid;
}

void CheckServerProgram(const std::string& progID, const std::string& server,
                        const std::string& command) {
    const uint pid = ServerProcess(server);
    if (command.empty()) return;
    const QString running =
        pid == 0 ? QString()
                 : QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
    const QString registered = QFileInfo(ProgramOfCommand(command)).canonicalFilePath();
    if (running.isEmpty() || registered.isEmpty() || running != registered)
        CannotCreate(progID, "the bus name is held by '" +
                                 (running.isEmpty() ? std::string("an unknown program")
                                                    : running.toStdString()) +
                                 "', not by the registered server '" + command + "'");
}

ObjectRef TryCreate(const std::string& progID, const std::string& command) {
    Node& node = Node::Instance();
    ClientState& state = State();
    const int startTimeout = state.settings.startTimeoutMs;

    std::string server = KnownServer(progID, command);
    if (server.empty() && state.settings.peerToPeer) {
        // The bus starts the server; the server hands out a direct connection.
        const QDBusMessage opened =
            CallClass(progID, progID, QStringLiteral("OpenPeerConnection"), {}, startTimeout);
        server = opened.service().toStdString();
        CheckServerProgram(progID, server, command);
        const QList<QVariant> out = opened.arguments();
        if (out.size() != 2 || opened.signature() != QLatin1String("ss"))
            CannotCreate(progID, "the server's answer to OpenPeerConnection has the wrong form");
        node.Watch(server);
        if (!node.HasDirectConnection(server)) {
            const QString name = QStringLiteral("jantrel-peer-") + QString::fromStdString(server);
            QDBusConnection direct = QDBusConnection::connectToPeer(out.at(0).toString(), name);
            if (!direct.isConnected()) {
                const std::string why = direct.lastError().message().toStdString();
                QDBusConnection::disconnectFromPeer(name);
                CannotCreate(progID, "no direct connection to the server: " + why);
            }
            // The socket's other end must be the server's own process: a program of the same
            // user could have put a socket of its own in the server's place, and would be
            // handed the token, this creator's environment and its classes.
            // The bus told the server's process as the name was checked (CheckServerProgram).
            const auto known = State().pidOf.find(server);
            const auto actual = CredentialsOfConnection(direct);
            if (known == State().pidOf.end() || !actual || actual->pid != int64_t(known->second)) {
                QDBusConnection::disconnectFromPeer(name);
                CannotCreate(
                    progID, known != State().pidOf.end() && actual
                                ? "the direct connection leads to another process (" +
                                      std::to_string(actual->pid) + ") than the server's (" +
                                      std::to_string(known->second) + ")"
                                : std::string("the direct connection's process cannot be checked"));
            }
            node.AddDirectConnection(direct);
            node.AttachDirectConnection(direct, server);
            CallClass(progID, server, QStringLiteral("Attach"), {out.at(1)}, startTimeout);
        }
    } else if (server.empty()) {
        // No direct connection: ask the bus for the server's unique name through a first call.
        const QDBusMessage created =
            CallClass(progID, progID, QStringLiteral("CreateInstance"), {}, startTimeout);
        server = created.service().toStdString();
        CheckServerProgram(progID, server, command);
        node.Watch(server);
        state.serverOf[progID] = server;
        if (!command.empty()) state.serverOfCommand[command] = server;
        state.classPathOf[server] = ClassPath(progID);
        const QList<QVariant> out = created.arguments();
        if (out.size() != 1 || created.signature() != QLatin1String("o"))
            CannotCreate(progID, "the server's answer to CreateInstance has the wrong form");
        return RemoteObject::Import(server,
                                    out.at(0).value<QDBusObjectPath>().path().toStdString());
    }
    state.serverOf[progID] = server;
    if (!command.empty()) state.serverOfCommand[command] = server;
    state.classPathOf[server] = ClassPath(progID);

    if (state.settings.peerToPeer && !state.environmentSet[server] &&
        !(state.settings.activationEnvironment.empty() &&
          state.settings.serverEnvironment.empty())) {
        // The bus's activation environment is shared by every creator; this server serves
        // only this one, and gets its environment for sure.
        std::map<std::string, std::string> variables = state.settings.activationEnvironment;
        for (const auto& [name, value] : state.settings.serverEnvironment) variables[name] = value;
        try {
            CallClass(progID, server, QStringLiteral("SetEnvironment"),
                      {QVariant::fromValue(EnvironmentBytes(variables))}, startTimeout);
        } catch (const automation::AutomationError& e) {
            throw Refused{e};
        }
        state.environmentSet[server] = true;
    }
    if (!state.settings.providedClasses.empty() && !state.classesProvided[server]) {
        PeerReferences refs(server);
        const QDBusVariant factory =
            EncodeVariant(automation::Variant(ObjectRef(std::make_shared<ClassProvider>())), refs);
        QStringList names;
        for (const std::string& name : state.settings.providedClasses)
            names << QString::fromStdString(name);
        CallClass(progID, server, QStringLiteral("ProvideClasses"),
                  {QVariant(names), QVariant::fromValue(factory)}, startTimeout);
        state.classesProvided[server] = true;
    }
    const QDBusMessage created =
        CallClass(progID, server, QStringLiteral("CreateInstance"), {}, startTimeout);
    const QList<QVariant> out = created.arguments();
    if (out.size() != 1 || created.signature() != QLatin1String("o"))
        CannotCreate(progID, "the server's answer to CreateInstance has the wrong form");
    return RemoteObject::Import(server, out.at(0).value<QDBusObjectPath>().path().toStdString());
}
}  // namespace

bool IsRemote(const ObjectRef& obj) {
    return dynamic_cast<const RemoteObject*>(obj.get()) != nullptr;
}

ObjectRef GetProcessService(const ObjectRef& remote, const std::string& name) {
    const auto* proxy = dynamic_cast<const RemoteObject*>(remote.get());
    if (proxy == nullptr) automation::RaiseError(automation::err::InvalidProcedureCall);
    Node& node = Node::Instance();
    const auto path = State().classPathOf.find(proxy->Owner());
    if (path == State().classPathOf.end())
        automation::RaiseError(automation::err::InvalidProcedureCall);
    QDBusMessage call =
        node.NewCall(proxy->Owner(), QString::fromStdString(path->second),
                     QString::fromLatin1(kClassInterface), QStringLiteral("GetService"));
    call << QString::fromStdString(name);
    const QDBusMessage reply = node.Call(proxy->Owner(), call, node.CallTimeoutMs());
    if (auto error = ErrorOfReply(reply)) throw *error;
    if (reply.signature() != QLatin1String("o"))
        automation::RaiseError(automation::err::ServerUnavailable);
    return RemoteObject::Import(
        proxy->Owner(), reply.arguments().at(0).value<QDBusObjectPath>().path().toStdString());
}

namespace {
// How long the bus daemon may take to show that it still answers, once a server was lost.
constexpr int kBusCheckTimeoutMs = 2000;

// Whether the bus has gone. The server that the bus took with it may be seen to end before this
// process has handled the end of its own bus connection, so the daemon is asked as well.
bool BusHasGone() {
    Node& node = Node::Instance();
    if (node.BusLost() || !node.Bus().isConnected()) return true;
    const QString daemon = QStringLiteral("org.freedesktop.DBus");
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        daemon, QStringLiteral("/org/freedesktop/DBus"), daemon, QStringLiteral("GetId"));
    return node.Call(daemon.toStdString(), ask, kBusCheckTimeoutMs).type() !=
           QDBusMessage::ReplyMessage;
}
}  // namespace

std::string DescribeServerLoss(const ObjectRef& remote) {
    const auto* proxy = dynamic_cast<const RemoteObject*>(remote.get());
    if (proxy == nullptr || !BusHasGone()) return {};
    std::string text = "the connection to the agent was lost: the session bus has closed";
    const auto pid = State().pidOf.find(proxy->Owner());
    if (pid == State().pidOf.end())
        return text + "; whether the agent's process still runs is unknown";
    const std::string number = std::to_string(pid->second);
    if (::kill(static_cast<pid_t>(pid->second), 0) == 0 || errno == EPERM)
        return text + "; the agent's process (PID " + number + ") still runs";
    return text + "; the agent's process (PID " + number + ") has ended too";
}

void AbandonCalls() {
    Node::Instance().AbandonCalls();
}

void WatchServer(const ObjectRef& remote, std::function<void()> lost) {
    const auto* proxy = dynamic_cast<const RemoteObject*>(remote.get());
    if (proxy == nullptr) return;
    Node::Instance().OnLost(proxy->Owner(), std::move(lost));
}

}  // namespace bus
