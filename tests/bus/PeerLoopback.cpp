/*
 * Starts a QDBusServer on a socket in a temporary folder and connects a peer to it from this same
 * process, so the server end and the client end both live here. Every method call that reaches the
 * server end at the loopback path, or any path under it, goes to the handler, and the handler's
 * returned message is sent back as it is. The constructor runs a local event loop until the server
 * reports the new connection. Failures go into the problem string instead of being thrown. Call
 * drives the event loop itself until the reply arrives, and the destructor closes both named
 * connections.
 */
#include "bus/PeerLoopback.h"

#include <QDBusPendingCallWatcher>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

namespace testing_support {

namespace {
class HandlerObject : public QDBusVirtualObject {
  public:
    explicit HandlerObject(PeerLoopback::Handler handler) : m_Handler(std::move(handler)) {}
    QString introspect(const QString&) const override { return {}; }
    // Only method calls are taken. Any other message returns false and is left to the library. The
    // handler's message is sent unchanged, so the handler must build a proper reply or error
    // itself (for example from call.createReply).
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        connection.send(m_Handler(message));
        return true;
    }

  private:
    PeerLoopback::Handler m_Handler;
};

// Qt keeps connections by name, so each loopback needs its own client name. The static counter
// gives "jantrel-loopback-1", then "-2", and so on within one process.
QString NextConnectionName() {
    static int counter = 0;
    return QStringLiteral("jantrel-loopback-%1").arg(++counter);
}
}  // namespace

struct PeerLoopback::State {
    // Members are destroyed in reverse order. The server therefore goes before the folder that
    // holds its socket, and the handler outlives nothing registered after it.
    QTemporaryDir folder;
    std::unique_ptr<QDBusServer> server;
    HandlerObject handler;
    QString serverSide;  // the server's connection name, once the peer has connected
    QString clientName = NextConnectionName();
    QString problem;

    explicit State(Handler h) : handler(std::move(h)) {}
};

PeerLoopback::PeerLoopback(Handler handler) : m_State(std::make_unique<State>(std::move(handler))) {
    State& s = *m_State;
    if (!s.folder.isValid()) {
        s.problem = QStringLiteral("no temporary folder: ") + s.folder.errorString();
        return;
    }
    s.server = std::make_unique<QDBusServer>(QStringLiteral("unix:dir=") + s.folder.path());
    // Anonymous authentication is refused, so the peer has to authenticate through a mechanism the
    // library supports.
    s.server->setAnonymousAuthenticationAllowed(false);
    if (!s.server->isConnected()) {
        s.problem =
            QStringLiteral("the server does not listen: ") + s.server->lastError().message();
        return;
    }
    QEventLoop loop;
    // The loop is the context object, so this slot is dropped when the loop goes away at the end
    // of the constructor. Only a connection that arrives during construction is registered.
    QObject::connect(s.server.get(), &QDBusServer::newConnection, &loop,
                     [&](const QDBusConnection& connection) {
                         QDBusConnection c(connection);
                         c.registerVirtualObject(QString::fromLatin1(kLoopbackPath), &s.handler,
                                                 QDBusConnection::SubPath);
                         s.serverSide = c.name();
                         loop.quit();
                     });
    // The newConnection slot is hooked up before connecting, so the server's signal cannot be
    // missed.
    QDBusConnection client = QDBusConnection::connectToPeer(s.server->address(), s.clientName);
    if (!client.isConnected()) {
        s.problem = QStringLiteral("the peer cannot connect: ") + client.lastError().message();
        return;
    }
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    // The loop is skipped if the connection has already been seen. If it runs, the 20 s timer is
    // the only other way out.
    if (s.serverSide.isEmpty()) loop.exec();
    if (s.serverSide.isEmpty()) s.problem = QStringLiteral("the server saw no connection");
}

PeerLoopback::~PeerLoopback() {
    QDBusConnection::disconnectFromPeer(m_State->clientName);
    if (!m_State->serverSide.isEmpty()) QDBusConnection::disconnectFromPeer(m_State->serverSide);
}

const QString& PeerLoopback::Problem() const {
    return m_State->problem;
}

QDBusMessage PeerLoopback::NewCall(const QString& member, const QVariantList& arguments) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString(), QString::fromLatin1(kLoopbackPath),
                                       QString::fromLatin1(kLoopbackInterface), member);
    call.setArguments(arguments);
    return call;
}

QDBusMessage PeerLoopback::Call(const QDBusMessage& call, int timeoutMs) {
    QDBusConnection client(m_State->clientName);
    // The server end runs in this thread, so the event loop has to keep running for the handler to
    // receive the call and reply. That is why the call is asynchronous plus a local loop rather
    // than a blocking call.
    QDBusPendingCallWatcher watcher(client.asyncCall(call, timeoutMs));
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    // The call's own timeout ends it; this bound only keeps a lost reply from hanging the test.
    QTimer::singleShot(timeoutMs + 5000, &loop, &QEventLoop::quit);
    if (!watcher.isFinished()) loop.exec();
    // When the loop ends without a reply, an error reply is built locally, which tells a lost
    // reply apart from the library's own timeout error.
    if (!watcher.isFinished())
        return call.createErrorReply(QStringLiteral("org.jantrel.Test.NoAnswer"),
                                     QStringLiteral("no reply came back"));
    return watcher.reply();
}

}  // namespace testing_support
