#include "bus/PeerCredentials.h"

#include <dbus/dbus.h>
#include <sys/socket.h>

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
    // QtDBus keeps the libdbus connection underneath; the kernel tells who holds the other end
    // of its socket (as it was when that end connected, or accepted), on either side.
    auto* raw = static_cast<DBusConnection*>(connection.internalPointer());
    int fd = -1;
    if (raw == nullptr || !dbus_connection_get_socket(raw, &fd) || fd < 0) return std::nullopt;
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials || credentials.pid <= 0)
        return std::nullopt;
    return PeerCredentials{static_cast<int64_t>(credentials.pid),
                           static_cast<int64_t>(credentials.uid)};
}

std::optional<PeerCredentials> CredentialsOfBusPeer(const std::string& peer, std::string* problem) {
    const auto pid = AskDaemon("GetConnectionUnixProcessID", peer, problem);
    if (!pid) return std::nullopt;
    const auto uid = AskDaemon("GetConnectionUnixUser", peer, problem);
    if (!uid) return std::nullopt;
    return PeerCredentials{static_cast<int64_t>(*pid), static_cast<int64_t>(*uid)};
}

}  // namespace bus
