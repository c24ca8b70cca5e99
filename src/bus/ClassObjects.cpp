#include "bus/ClassObjects.h"

#include <signal.h>
#include <unistd.h>

#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusServer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>

#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/Conversions.h"
#include "bus/BusNames.h"
#include "bus/Exports.h"
#include "bus/Node.h"
#include "bus/ObjectDescription.h"
#include "platform/system/Events.h"
#include "platform/system/SystemError.h"

namespace bus {

using automation::Args;
using automation::ObjectRef;

namespace {

const QString kClassInterfaceName = QString::fromLatin1(kClassInterface);

// A one-time secret for one Attach.
std::string NewToken() {
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 4; ++i) {
        quint64 bits = QRandomGenerator::system()->generate64();
        for (int j = 0; j < 16; ++j, bits >>= 4) token += digits[bits & 0xF];
    }
    return token;
}

}  // namespace

std::string ClassPath(const std::string& progID) {
    std::string path = "/" + progID;
    for (char& c : path) {
        if (c == '.') c = '/';
    }
    return path;
}

ClassObjects::ClassObjects(const ServerSettings& settings) : m_Settings(settings) {
    for (const std::string& progID : m_Settings.classes) m_ClassOfPath[ClassPath(progID)] = progID;
}

ClassObjects::~ClassObjects() {
    *m_Alive = false;
    // The socket's name goes first: the D-Bus library removes it too as it closes the server,
    // in its own thread, while the folder is being removed.
    StopListening();
    delete m_Server;
}

void ClassObjects::RegisterOn(QDBusConnection connection) {
    for (const auto& [path, progID] : m_ClassOfPath)
        connection.registerVirtualObject(QString::fromStdString(path), this);
}

namespace {
// The folders of direct connections are named jantrel-<pid>-XXXXXX. A server that was killed
// leaves its folder behind; the next server removes those of processes that no longer run.
// The folder of each other server of this user, with whether its process still runs.
template <class Fn>
void ForEachOtherServerFolder(Fn fn) {
    static const QRegularExpression name(QStringLiteral("^jantrel-([0-9]+)-[A-Za-z0-9]{6}$"));
    const QDir temp(QDir::tempPath());
    const auto entries =
        temp.entryInfoList({QStringLiteral("jantrel-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch match = name.match(entry.fileName());
        if (!match.hasMatch() || entry.isSymLink() || entry.ownerId() != ::geteuid()) continue;
        bool ok = false;
        const pid_t pid = static_cast<pid_t>(match.captured(1).toLongLong(&ok));
        if (!ok || pid <= 0 || pid == ::getpid()) continue;
        const bool runs = ::kill(pid, 0) == 0 || errno != ESRCH;
        fn(entry, runs);
    }
}

void RemoveFoldersOfEndedServers() {
    ForEachOtherServerFolder([](const QFileInfo& folder, bool runs) {
        if (!runs) QDir(folder.filePath()).removeRecursively();
    });
}

// The file in a server's folder that names the peer that claimed it, while that peer has
// created nothing there.
const QString kPendingClaimFile = QStringLiteral("claimed-by");

// The bus daemon's id (org.freedesktop.DBus.GetId). A unique name such as ":1.5" means one peer
// on one bus only: every bus daemon hands out the same names, so a claim is marked with both.
std::string BusIdOf(const QDBusConnection& bus) {
    const QString daemon = QStringLiteral("org.freedesktop.DBus");
    const QDBusMessage reply = QDBusConnection(bus).call(QDBusMessage::createMethodCall(
        daemon, QStringLiteral("/org/freedesktop/DBus"), daemon, QStringLiteral("GetId")));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().at(0).toString().toStdString();
}

// How many other servers of this user `peer` (its bus id and unique name) has claimed without
// creating anything yet.
int PendingClaimsOf(const std::string& peer) {
    int count = 0;
    ForEachOtherServerFolder([&](const QFileInfo& folder, bool runs) {
        if (!runs) return;
        QFile file(QDir(folder.filePath()).filePath(kPendingClaimFile));
        if (file.open(QIODevice::ReadOnly) && file.readAll().toStdString() == peer) ++count;
    });
    return count;
}
}  // namespace

void ClassObjects::MarkPendingClaim(bool pending) {
    if (!m_Folder || !m_Folder->isValid()) return;
    const QString path = m_Folder->filePath(kPendingClaimFile);
    if (!pending) {
        QFile::remove(path);
        return;
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray::fromStdString(m_BusId + ' ' + m_Creator));
}

bool ClassObjects::Listen(std::string* problem) {
    RemoveFoldersOfEndedServers();
    m_BusId = BusIdOf(Node::Instance().Bus());
    // QTemporaryDir makes the folder with permissions for its owner only.
    m_Folder = std::make_unique<QTemporaryDir>(
        QDir::tempPath() + QStringLiteral("/jantrel-%1-XXXXXX").arg(::getpid()));
    if (!m_Folder->isValid()) {
        if (problem)
            *problem = "no private folder for the direct connections: " +
                       m_Folder->errorString().toStdString();
        return false;
    }
    m_Server =
        new QDBusServer(QStringLiteral("unix:path=") + m_Folder->filePath(QStringLiteral("peer")));
    if (!m_Server->isConnected()) {
        if (problem)
            *problem = "cannot listen for direct connections: " +
                       m_Server->lastError().message().toStdString();
        return false;
    }
    QObject::connect(m_Server, &QDBusServer::newConnection, [this](const QDBusConnection& c) {
        // Connected just before the socket's name went, or one of a flood: what a flood may
        // hold in this process is bounded.
        if (!m_bListening || Node::Instance().UnattachedCount() >= kMaxUnattachedConnections) {
            QDBusConnection::disconnectFromPeer(c.name());
            return;
        }
        Node::Instance().AddDirectConnection(c, m_Settings.attachWindowMs);
        RegisterOn(c);
    });
    m_bListening = true;
    return true;
}

void ClassObjects::StopListening() {
    if (!m_bListening) return;
    m_bListening = false;
    QFile::remove(m_Folder->filePath(QStringLiteral("peer")));
}

void ClassObjects::DropCreator(const std::string& peer) {
    const auto it = m_Provided.find(peer);
    if (it == m_Provided.end()) return;
    for (const std::string& progID : it->second)
        automation::ClassRegistry::Instance().Unregister(progID);
    m_Provided.erase(it);
}

bool ClassObjects::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    if (!message.interface().isEmpty() && message.interface() != kClassInterfaceName &&
        !IsIntrospectCall(message))
        return false;
    message.setDelayedReply(true);
    platform::PostToLoop([this, message, connection] { Serve(message, connection); });
    return true;
}

void ClassObjects::Serve(const QDBusMessage& message, const QDBusConnection& connection) {
    Node& node = Node::Instance();
    const std::string sender = node.SenderOf(message, connection);
    const std::string method = message.member().toStdString();
    const QString signature = message.signature();
    const QList<QVariant> in = message.arguments();
    auto reply = [&](const QDBusMessage& r) {
        if (message.isReplyRequired()) Node::Reply(connection, r);
    };
    auto invalid = [&](const char* text) {
        reply(message.createErrorReply(QDBusError::InvalidArgs, QString::fromUtf8(text)));
    };
    const auto cls = m_ClassOfPath.find(message.path().toStdString());
    if (cls == m_ClassOfPath.end()) {
        reply(message.createErrorReply(QDBusError::UnknownObject, message.path()));
        return;
    }
    if (IsIntrospectCall(message)) {
        // Any peer may read it. No Properties: a class object has none.
        reply(message.createReply(IntrospectionDocument(introspect(message.path()), false)));
        return;
    }
    const bool direct = connection.name() != node.Bus().name();

    if (method == "Attach") return Attach(message, connection);
    if (sender.empty()) {
        reply(message.createErrorReply(QDBusError::AccessDenied,
                                       QStringLiteral("Attach this connection first")));
        return;
    }
    node.Watch(sender);
    if (m_bEnding && method != "ProvideClasses") {
        reply(message.createErrorReply(QString::fromLatin1(kServerBusyErrorName),
                                       QStringLiteral("The server is ending")));
        return;
    }
    // A server serves the one creator that asks it first: the objects of one host share the
    // process (its windows, folder and environment) with nobody else. Once claimed, it gives
    // its bus names back, so that the bus starts a server of their own for the next creators.
    if (m_Creator.empty()) {
        // One peer cannot keep many servers running for nothing: a claim counts until the
        // claimer creates an object (or the server ends, at the latest after the claim window).
        if (const int pending = PendingClaimsOf(m_BusId + ' ' + sender);
            pending >= kMaxPendingClaims) {
            reply(message.createErrorReply(
                QString::fromLatin1(kServerBusyErrorName),
                QStringLiteral("The caller has claimed %1 servers and created nothing in them")
                    .arg(pending)));
            return;
        }
        m_Creator = sender;
        MarkPendingClaim(true);
        if (m_OnClaimed) m_OnClaimed();
        // A claim that never leads to an object would keep this process running for nothing.
        platform::PostToLoopAfter(m_Settings.claimWindowMs, [this, alive = m_Alive] {
            if (*alive && !m_bCreated && m_OnAbandoned) m_OnAbandoned();
        });
    } else if (sender != m_Creator) {
        reply(message.createErrorReply(QString::fromLatin1(kServerBusyErrorName),
                                       QStringLiteral("The server serves another creator")));
        return;
    }
    try {
        if (method == "CreateInstance") {
            if (!signature.isEmpty()) return invalid("CreateInstance takes no arguments");
            const ObjectRef obj = automation::ClassRegistry::Instance().Create(cls->second);
            if (!m_bCreated) MarkPendingClaim(false);
            m_bCreated = true;
            const ObjectAddress address = node.Objects().Export(obj, sender, true);
            reply(message.createReply(
                QVariant::fromValue(QDBusObjectPath(QString::fromStdString(address.path)))));
        } else if (method == "OpenPeerConnection") {
            if (!signature.isEmpty()) return invalid("OpenPeerConnection takes no arguments");
            if (direct || m_Server == nullptr) {
                reply(message.createErrorReply(QDBusError::NotSupported,
                                               QStringLiteral("No direct connection here")));
                return;
            }
            // The token is good only on a connection from the process that asked for it:
            // a peer that watches the bus sees it as it crosses.
            std::string problem;
            const auto credentials = CredentialsOfBusPeer(sender, &problem);
            if (!credentials) {
                reply(
                    message.createErrorReply(QDBusError::Failed, QString::fromStdString(problem)));
                return;
            }
            const std::string token = NewToken();
            m_Tokens[token] = Grant{sender, *credentials};
            QDBusMessage r = message.createReply();
            r << m_Server->address() << QString::fromStdString(token);
            reply(r);
        } else if (method == "ProvideClasses") {
            if (signature != QLatin1String("asv")) return invalid("ProvideClasses takes (as, v)");
            PeerReferences refs(sender);
            const ObjectRef factory = automation::CObj(DecodeVariant(in.at(1), refs));
            auto& registry = automation::ClassRegistry::Instance();
            for (const QString& name : in.at(0).toStringList()) {
                const std::string progID = name.toStdString();
                if (m_ClassOfPath.count(ClassPath(progID)) != 0) continue;  // ours stay ours
                registry.Register(progID, [factory, progID]() -> ObjectRef {
                    Args args{automation::Variant(progID)};
                    return automation::CObj(automation::CallMethod(factory, "CreateObject", args));
                });
                m_Provided[sender].push_back(progID);
            }
            reply(message.createReply());
        } else if (method == "SetEnvironment") {
            // The creator's own environment for the objects it creates here: the bus started
            // this server with an environment shared by all creators of the bus, which
            // another creator may have changed in the meantime.
            // The values are bytes (a{say}): file names need not be UTF-8. The text form
            // (a{ss}) of earlier creators is still taken.
            QMap<QString, QByteArray> variables;
            if (signature == QLatin1String("a{say}")) {
                variables = qdbus_cast<QMap<QString, QByteArray>>(in.at(0));
            } else if (signature == QLatin1String("a{ss}")) {
                const auto texts = qdbus_cast<QMap<QString, QString>>(in.at(0));
                for (auto it = texts.begin(); it != texts.end(); ++it)
                    variables.insert(it.key(), it.value().toUtf8());
            } else {
                return invalid("SetEnvironment takes (a{say} variables)");
            }
            // The creator's folder first: a server that cannot work there refuses the session
            // rather than read the creator's relative names in a folder of its own.
            const QByteArray folder = variables.value(QString::fromLatin1(kCreatorFolderVariable));
            if (!folder.isEmpty() && ::chdir(folder.constData()) != 0) {
                const int error = errno;
                m_bEnding = true;  // it can serve nobody else either: it was claimed
                throw automation::AutomationError(
                    automation::err::PathNotFound, "jantrel",
                    "the working folder '" + folder.toStdString() +
                        "' cannot be entered: " + platform::SystemErrorText(error));
            }
            for (auto it = variables.begin(); it != variables.end(); ++it) {
                const QByteArray name = it.key().toUtf8();
                if (name.isEmpty() || name.contains('=')) continue;
                if (it.value().isEmpty())
                    qunsetenv(name.constData());
                else
                    qputenv(name.constData(), it.value());
            }
            reply(message.createReply());
        } else if (method == "GetService") {
            if (signature != QLatin1String("s")) return invalid("GetService takes (s name)");
            // The services act on the whole process (its windows): only for a peer that
            // created one of its objects, never for any peer of the bus.
            if (!node.Objects().HasCreated(sender)) {
                reply(message.createErrorReply(
                    QDBusError::AccessDenied,
                    QStringLiteral("Only a peer that created an object of this process may use "
                                   "its services")));
                return;
            }
            const auto service = m_Settings.services.find(in.at(0).toString().toStdString());
            if (service == m_Settings.services.end())
                automation::RaiseError(automation::err::MemberNotSupported);
            const ObjectRef obj = service->second();
            const ObjectAddress address = node.Objects().Export(obj, sender, true);
            reply(message.createReply(
                QVariant::fromValue(QDBusObjectPath(QString::fromStdString(address.path)))));
        } else {
            reply(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
        }
    } catch (const MalformedMessage& e) {
        invalid(e.what());
    } catch (const automation::AutomationError& e) {
        reply(AutomationErrorReply(message, e));
    }
}

void ClassObjects::Attach(const QDBusMessage& message, const QDBusConnection& connection) {
    Node& node = Node::Instance();
    auto refuse = [&](const QString& why) {
        if (message.isReplyRequired())
            Node::Reply(connection, message.createErrorReply(QDBusError::AccessDenied, why));
        // The connection gets no second try: it goes once the refusal has left.
        if (connection.name() != node.Bus().name()) {
            const QString name = connection.name();
            platform::PostToLoop([name] { Node::Instance().DropUnattached(name); });
        }
    };
    if (message.signature() != QLatin1String("s")) {
        Node::Reply(connection, message.createErrorReply(QDBusError::InvalidArgs,
                                                         QStringLiteral("Attach takes (s token)")));
        return;
    }
    const bool direct = connection.name() != node.Bus().name();
    const auto token = m_Tokens.find(message.arguments().at(0).toString().toStdString());
    if (!direct || !node.SenderOf(message, connection).empty() || token == m_Tokens.end())
        return refuse(QStringLiteral("This connection cannot be attached"));
    const auto credentials = CredentialsOfConnection(connection);
    if (!credentials || !(*credentials == token->second.credentials)) {
        // The token stays good for the process that asked for it.
        return refuse(QStringLiteral(
            "This connection comes from another process than the one that asked for it"));
    }
    const std::string creator = token->second.peer;
    m_Tokens.erase(token);
    node.AttachDirectConnection(connection, creator);
    node.Watch(creator);
    // The creator has its connection: nobody else needs the socket.
    if (creator == m_Creator) StopListening();
    Node::Reply(connection, message.createReply());
}

QString ClassObjects::introspect(const QString& path) const {
    if (m_ClassOfPath.count(path.toStdString()) == 0) return {};
    return QStringLiteral(
               "  <interface name=\"%1\">\n"
               "    <method name=\"CreateInstance\">\n"
               "      <arg name=\"object\" type=\"o\" direction=\"out\"/>\n"
               "    </method>\n"
               "    <method name=\"OpenPeerConnection\">\n"
               "      <arg name=\"address\" type=\"s\" direction=\"out\"/>\n"
               "      <arg name=\"token\" type=\"s\" direction=\"out\"/>\n"
               "    </method>\n"
               "    <method name=\"Attach\">\n"
               "      <arg name=\"token\" type=\"s\" direction=\"in\"/>\n"
               "    </method>\n"
               "    <method name=\"ProvideClasses\">\n"
               "      <arg name=\"progIDs\" type=\"as\" direction=\"in\"/>\n"
               "      <arg name=\"factory\" type=\"v\" direction=\"in\"/>\n"
               "    </method>\n"
               "    <method name=\"SetEnvironment\">\n"
               "      <arg name=\"variables\" type=\"a{say}\" direction=\"in\"/>\n"
               "    </method>\n"
               "    <method name=\"GetService\">\n"
               "      <arg name=\"name\" type=\"s\" direction=\"in\"/>\n"
               "      <arg name=\"object\" type=\"o\" direction=\"out\"/>\n"
               "    </method>\n"
               "  </interface>\n")
        .arg(kClassInterfaceName);
}

}  // namespace bus
