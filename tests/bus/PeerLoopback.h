#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <functional>
#include <memory>

namespace testing_support {

// Two ends of a direct D-Bus connection in this process (a QDBusServer on a socket in a private
// folder, and a peer connection to it), so that messages are really marshalled and
// demarshalled by the library. Every call sent to kLoopbackPath goes to the handler, whose
// message is the reply.
class PeerLoopback {
  public:
    using Handler = std::function<QDBusMessage(const QDBusMessage& call)>;
    static constexpr const char* kLoopbackPath = "/loopback";
    static constexpr const char* kLoopbackInterface = "org.jantrel.Loopback";

    explicit PeerLoopback(Handler handler);
    ~PeerLoopback();
    PeerLoopback(const PeerLoopback&) = delete;
    PeerLoopback& operator=(const PeerLoopback&) = delete;

    // Empty when both ends are connected; else why not.
    const QString& Problem() const;

    // A method call to the handler with these arguments.
    static QDBusMessage NewCall(const QString& member, const QVariantList& arguments);
    // Sends a message and runs the event loop until its reply (or error) has come back.
    QDBusMessage Call(const QDBusMessage& call, int timeoutMs = 30000);

  private:
    struct State;
    std::unique_ptr<State> m_State;
};

}  // namespace testing_support
