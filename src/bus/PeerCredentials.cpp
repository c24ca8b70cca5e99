#include "bus/PeerCredentials.h"

#include <dbus/dbus.h>

#include "bus/Node.h"

namespace bus {

namespace {
// How long the bus daemon may take to answer who a peer is.
constexpr int kDaemonTimeoutMs = 10 * 1000;
const QString kDaemon = QStringLiteral("org.freedesktop.DBus");

std::optional<uint32_t> AskDaemon(const char* method, const std::string& peer,
                                  std::string* problem) {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        kDaemon, QStringLiteral("/org/freedesktop/DBus"), kDaemon, QString::fromLatin1(method));
    ask << QString::fromStdString(peer);
    const QDBusMessage reply = Node::Instance().Call(kDaemon.toStdString(), ask, kDaemonTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String("u")) {
        if (problem)
            *problem = std::string("the bus does not answer ") + method + " for " + peer + ": " +
                       reply.errorMessage().toStdString();
        return std::nullopt;
    }
    return reply.arguments().at(0).toUInt();
}
}  // namespace

std::optional<PeerCredentials> CredentialsOfConnection(const QDBusConnection& connection) {
    // QtDBus keeps the libdbus connection underneath; libdbus took the peer's credentials from
    // the socket (SO_PEERCRED) when it authenticated the connection.
    auto* raw = static_cast<DBusConnection*>(connection.internalPointer());
    if (raw == nullptr) return std::nullopt;
    unsigned long pid = 0;
    unsigned long uid = 0;
    if (!dbus_connection_get_unix_process_id(raw, &pid) ||
        !dbus_connection_get_unix_user(raw, &uid))
        return std::nullopt;
    return PeerCredentials{static_cast<int64_t>(pid), static_cast<int64_t>(uid)};
}

std::optional<PeerCredentials> CredentialsOfBusPeer(const std::string& peer, std::string* problem) {
    const auto pid = AskDaemon("GetConnectionUnixProcessID", peer, problem);
    if (!pid) return std::nullopt;
    const auto uid = AskDaemon("GetConnectionUnixUser", peer, problem);
    if (!uid) return std::nullopt;
    return PeerCredentials{static_cast<int64_t>(*pid), static_cast<int64_t>(*uid)};
}

}  // namespace bus
