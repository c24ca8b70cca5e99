#include "bus/Node.h"

#include <malloc.h>

#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

#include "bus/Bus.h"
#include "bus/BusNames.h"
#include "bus/Exports.h"
#include "platform/system/Events.h"

namespace bus {

namespace {
// How long after a connection was dropped the freed memory goes back to the system (one trim
// for a whole flood of connections).
constexpr int kTrimDelayMs = 500;
const QString kBusConnectionName = QStringLiteral("jantrel-bus");
const QString kNoReply = QStringLiteral("org.freedesktop.DBus.Error.NoReply");
}  // namespace

Node& Node::Instance() {
    // Lives as long as the process: proxies may be released while static objects go.
    static Node* node = new Node();
    return *node;
}

Node::Node() : m_Exports(std::make_unique<Exports>()), m_iCallTimeoutMs(kDefaultCallTimeoutMs) {}

bool Node::ConnectBus(std::string* problem) {
    if (m_bConnected) return true;
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        if (problem) *problem = "no session bus: DBUS_SESSION_BUS_ADDRESS is not set";
        return false;
    }
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, kBusConnectionName);
    if (!bus.isConnected()) {
        if (problem) {
            *problem =
                "the session bus cannot be reached: " + bus.lastError().message().toStdString();
        }
        QDBusConnection::disconnectFromBus(kBusConnectionName);
        return false;
    }
    m_bConnected = true;
    m_sUniqueName = bus.baseService().toStdString();
    Register(bus);
    WatchClose(bus, [this] { BusClosed(); });
    return true;
}

QObject* Node::WatchClose(QDBusConnection& connection, std::function<void()> onClose) {
    // The D-Bus library reports a closed connection as the local signal Disconnected. A
    // sentinel object that the signal deletes carries it into the loop.
    auto* sentinel = new QObject(this);
    QObject::connect(sentinel, &QObject::destroyed, this,
                     [onClose = std::move(onClose)] { onClose(); });
    connection.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                       QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"),
                       sentinel, SLOT(deleteLater()));
    return sentinel;
}

namespace {
// Deletes a close watch without running its handler.
void StopWatch(QObject* sentinel, QObject* receiver) {
    if (sentinel == nullptr) return;
    QObject::disconnect(sentinel, &QObject::destroyed, receiver, nullptr);
    delete sentinel;
}
}  // namespace

void Node::BusClosed() {
    m_bBusLost = true;
    // Without the bus no peer can be reached: every one counts as gone.
    std::set<std::string> peers = m_Watched;
    for (const auto& [peer, name] : m_DirectOf) peers.insert(peer);
    for (const std::string& peer : peers) PeerLeft(peer);
    if (m_BusClosedHook) m_BusClosedHook();
}

void Node::Close() {
    for (auto& [name, unattached] : m_Unattached) StopWatch(unattached.closeWatch, this);
    m_Unattached.clear();
    for (const auto& [name, peer] : m_DirectPeers) QDBusConnection::disconnectFromPeer(name);
    m_DirectPeers.clear();
    m_DirectOf.clear();
    if (m_bConnected) QDBusConnection::disconnectFromBus(kBusConnectionName);
    m_bConnected = false;
}

QDBusConnection Node::Bus() const {
    return QDBusConnection(kBusConnectionName);
}

void Node::Register(QDBusConnection& connection) {
    connection.registerVirtualObject(QString::fromLatin1(kObjectsPath), m_Exports.get(),
                                     QDBusConnection::SubPath);
}

void Node::AddDirectConnection(const QDBusConnection& connection, int attachWindowMs) {
    QDBusConnection c = connection;
    const QString name = connection.name();
    Register(c);
    m_DirectPeers.emplace(name, std::string());
    const uint64_t serial = m_uNextSerial++;
    // A connection whose other end goes before it attached leaves nothing behind.
    QObject* watch = WatchClose(c, [this, name, serial] {
        const auto it = m_Unattached.find(name);
        if (it == m_Unattached.end() || it->second.serial != serial) return;
        it->second.closeWatch = nullptr;  // deleted as it fired
        DropUnattached(name);
    });
    m_Unattached[name] = Unattached{serial, watch};
    if (attachWindowMs > 0) {
        platform::PostToLoopAfter(attachWindowMs, [this, name, serial] {
            const auto it = m_Unattached.find(name);
            if (it != m_Unattached.end() && it->second.serial == serial) DropUnattached(name);
        });
    }
}

void Node::DropUnattached(const QString& name) {
    const auto it = m_Unattached.find(name);
    if (it == m_Unattached.end()) return;
    StopWatch(it->second.closeWatch, this);
    m_Unattached.erase(it);
    m_DirectPeers.erase(name);
    QDBusConnection::disconnectFromPeer(name);
    // A flood of connections leaves the freed memory with the allocator, which keeps it for
    // the process; once the flood has gone, it goes back to the system.
    if (!m_bTrimPending) {
        m_bTrimPending = true;
        platform::PostToLoopAfter(kTrimDelayMs, [this] {
            m_bTrimPending = false;
            ::malloc_trim(0);
        });
    }
}

std::size_t Node::UnattachedCount() const {
    return m_Unattached.size();
}

void Node::AttachDirectConnection(const QDBusConnection& connection, const std::string& peer) {
    if (const auto it = m_Unattached.find(connection.name()); it != m_Unattached.end()) {
        StopWatch(it->second.closeWatch, this);
        m_Unattached.erase(it);
    }
    m_DirectPeers[connection.name()] = peer;
    m_DirectOf[peer] = connection.name();
    QDBusConnection c = connection;
    // The other end closing is the peer's death, seen at once.
    WatchClose(c, [this, peer] { PeerLeft(peer); });
}

bool Node::HasDirectConnection(const std::string& peer) const {
    const auto it = m_DirectOf.find(peer);
    return it != m_DirectOf.end() && QDBusConnection(it->second).isConnected();
}

std::string Node::SenderOf(const QDBusMessage& message, const QDBusConnection& connection) const {
    const auto it = m_DirectPeers.find(connection.name());
    if (it != m_DirectPeers.end()) return it->second;
    return message.service().toStdString();
}

QDBusMessage Node::NewCall(const std::string& peer, const QString& path, const QString& interface,
                           const QString& method) const {
    const QString service = HasDirectConnection(peer) ? QString() : QString::fromStdString(peer);
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

QDBusMessage Node::Call(const std::string& peer, const QDBusMessage& call, int timeoutMs) {
    if (IsLost(peer)) return call.createErrorReply(kNoReply, QStringLiteral("the peer has left"));
    const auto direct = m_DirectOf.find(peer);
    QDBusConnection connection =
        direct != m_DirectOf.end() ? QDBusConnection(direct->second) : Bus();
    if (!connection.isConnected()) {
        // The peer's end of the direct connection has closed: the peer is gone.
        PeerLeft(peer);
        return call.createErrorReply(kNoReply,
                                     QStringLiteral("the peer has closed its connection"));
    }
    QDBusPendingCall pending = connection.asyncCall(call, timeoutMs);
    // The watcher's signal is an event of this thread: it ends the wait below.
    QDBusPendingCallWatcher watcher(pending);
    bool finished = false;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished,
                     [&finished] { finished = true; });
    const unsigned abandoned = m_iAbandoned;
    while (!finished && !pending.isFinished() && !IsLost(peer) && abandoned == m_iAbandoned)
        platform::WaitForEvents();
    if (!finished && !pending.isFinished()) {
        if (abandoned != m_iAbandoned)
            return call.createErrorReply(kNoReply, QStringLiteral("the call was abandoned"));
        return call.createErrorReply(kNoReply, QStringLiteral("the peer has left the bus"));
    }
    return pending.reply();
}

void Node::Send(const std::string& peer, QDBusMessage message) {
    if (IsLost(peer)) return;
    message.setAutoStartService(false);
    const auto direct = m_DirectOf.find(peer);
    QDBusConnection connection =
        direct != m_DirectOf.end() ? QDBusConnection(direct->second) : Bus();
    connection.send(message);
}

void Node::Reply(const QDBusConnection& connection, const QDBusMessage& reply) {
    QDBusConnection(connection).send(reply);
}

void Node::Watch(const std::string& peer) {
    if (peer.empty() || !m_Watched.insert(peer).second) return;
    auto* watcher = new QDBusServiceWatcher(QString::fromStdString(peer), Bus(),
                                            QDBusServiceWatcher::WatchForUnregistration, this);
    QObject::connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this,
                     [this, watcher](const QString& name) {
                         watcher->deleteLater();
                         PeerLeft(name.toStdString());
                     });
    // The peer may have gone before the watch began; the bus daemon never calls back.
    QDBusConnectionInterface* daemon = Bus().interface();
    if (daemon != nullptr && !daemon->isServiceRegistered(QString::fromStdString(peer)).value()) {
        watcher->deleteLater();
        platform::PostToLoop([this, peer] { PeerLeft(peer); });
    }
}

void Node::OnLost(const std::string& peer, std::function<void()> handler) {
    if (IsLost(peer)) {
        platform::PostToLoop(std::move(handler));
        return;
    }
    m_LostHandlers.emplace(peer, std::move(handler));
    Watch(peer);
}

void Node::PeerLeft(const std::string& peer) {
    if (!m_Lost.insert(peer).second) return;
    const auto direct = m_DirectOf.find(peer);
    if (direct != m_DirectOf.end()) {
        const QString name = direct->second;
        m_DirectPeers.erase(name);
        m_DirectOf.erase(direct);
        QDBusConnection::disconnectFromPeer(name);
    }
    // The peer's objects go first, so that a call waiting on it finds them terminated.
    m_Exports->DropPeer(peer);
    if (m_PeerLeftHook) m_PeerLeftHook(peer);
    auto [first, last] = m_LostHandlers.equal_range(peer);
    std::vector<std::function<void()>> handlers;
    for (auto it = first; it != last; ++it) handlers.push_back(std::move(it->second));
    m_LostHandlers.erase(peer);
    for (auto& handler : handlers) handler();
}

}  // namespace bus
