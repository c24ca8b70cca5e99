#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace bus {

class Exports;

// This process's place on D-Bus: the bus connection, the direct connections to peers, the
// exported objects, and the calls that wait for their replies. Peers are known by their unique
// bus names, also when their calls come over a direct connection. One per process, used from
// the loop's thread only.
class Node : public QObject {
  public:
    static Node& Instance();

    // Closes every connection (at the end of the process).
    void Close();
    // Connects to the session bus once; false with the reason when it cannot.
    bool ConnectBus(std::string* problem);
    bool Connected() const { return m_bConnected; }
    QDBusConnection Bus() const;
    const std::string& UniqueName() const { return m_sUniqueName; }

    Exports& Objects() { return *m_Exports; }

    // A direct connection that reaches `peer`; its calls are carried there from now on.
    // attached: the peer has shown who it is on the connection (else only Attach is served).
    // A connection that is not attached within attachWindowMs (when given) is closed, and so
    // is everything it held when either end closes it before it was attached.
    void AddDirectConnection(const QDBusConnection& connection, int attachWindowMs = 0);
    void AttachDirectConnection(const QDBusConnection& connection, const std::string& peer);
    // Closes a direct connection that was not attached.
    void DropUnattached(const QString& name);
    // The direct connections that are open but not attached.
    std::size_t UnattachedCount() const;
    bool HasDirectConnection(const std::string& peer) const;

    // Who sent an incoming message that arrived on `connection`: the unique bus name, or ""
    // when a direct connection has not been attached yet.
    std::string SenderOf(const QDBusMessage& message, const QDBusConnection& connection) const;

    // A method call to `peer`, for the connection that reaches it.
    QDBusMessage NewCall(const std::string& peer, const QString& path, const QString& interface,
                         const QString& method) const;
    // Sends a call and waits for its reply in the loop, serving incoming calls and window
    // events meanwhile. Ends at the timeout, or at once when the peer leaves the bus (an error
    // reply of org.freedesktop.DBus.Error.NoReply then).
    QDBusMessage Call(const std::string& peer, const QDBusMessage& call, int timeoutMs);
    // Sends a message that wants no reply.
    void Send(const std::string& peer, QDBusMessage message);
    // Sends a reply on the connection the call came on.
    static void Reply(const QDBusConnection& connection, const QDBusMessage& reply);

    // Watches a peer: when it leaves the bus, it counts as lost and the handlers run.
    void Watch(const std::string& peer);
    void OnLost(const std::string& peer, std::function<void()> handler);
    bool IsLost(const std::string& peer) const { return m_Lost.count(peer) != 0; }
    // Runs when the bus connection closes (the bus daemon went away).
    void SetBusClosedHook(std::function<void()> hook) { m_BusClosedHook = std::move(hook); }
    // Runs for every peer that leaves, after its objects were dropped.
    void SetPeerLeftHook(std::function<void(const std::string&)> hook) {
        m_PeerLeftHook = std::move(hook);
    }

    // Whether the bus connection has closed (the bus daemon went away).
    bool BusLost() const { return m_bBusLost; }
    // Ends the calls that wait for their replies now (an error reply of NoReply each).
    void AbandonCalls() { ++m_iAbandoned; }

    int CallTimeoutMs() const { return m_iCallTimeoutMs; }
    void SetCallTimeoutMs(int ms) { m_iCallTimeoutMs = ms; }

  private:
    Node();
    void PeerLeft(const std::string& peer);
    void Register(QDBusConnection& connection);
    // Runs onClose from the loop when the connection closes (the other end went away); the
    // returned watch is deleted when it fires, or by the caller to stop watching.
    QObject* WatchClose(QDBusConnection& connection, std::function<void()> onClose);
    void BusClosed();

    bool m_bConnected = false;
    bool m_bBusLost = false;
    // Counts AbandonCalls: a call waits while the count is the one it began with.
    unsigned m_iAbandoned = 0;
    std::string m_sUniqueName;
    std::unique_ptr<Exports> m_Exports;
    // Direct connections by their connection names, with the peer each was attached to.
    std::map<QString, std::string> m_DirectPeers;
    std::map<std::string, QString> m_DirectOf;
    // Connections not attached yet: by name, the serial of the connection that had it (QtDBus
    // may name a later connection the same) and the watch of its end.
    struct Unattached {
        uint64_t serial = 0;
        QObject* closeWatch = nullptr;
    };
    std::map<QString, Unattached> m_Unattached;
    uint64_t m_uNextSerial = 1;
    bool m_bTrimPending = false;
    std::set<std::string> m_Watched;
    std::set<std::string> m_Lost;
    std::multimap<std::string, std::function<void()>> m_LostHandlers;
    std::function<void(const std::string&)> m_PeerLeftHook;
    std::function<void()> m_BusClosedHook;
    int m_iCallTimeoutMs;
};

}  // namespace bus
