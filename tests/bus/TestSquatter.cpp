// bus_test_squatter NAME [SERVER]: takes a bus name before its server does, and answers any call
// as a class object that hands out a direct connection would: to a socket that does not exist,
// or, with SERVER, the direct connection (address and token) that SERVER's class object hands
// this squatter, so that the creator would reach another process than the one it asked.
// Prints "ready" once it holds the name; ends when its standard input closes.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <cstdio>

namespace {
class Answerer : public QDBusVirtualObject {
  public:
    explicit Answerer(QString server) : m_Server(std::move(server)) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusMessage reply = message.createReply();
        if (m_Server.isEmpty()) {
            reply << QStringLiteral("unix:path=/nonexistent/peer") << QStringLiteral("0");
        } else {
            QString path = QStringLiteral("/") + m_Server;
            path.replace(QLatin1Char('.'), QLatin1Char('/'));
            const QDBusMessage relayed =
                QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
                    m_Server, path, message.interface(), message.member()));
            reply.setArguments(relayed.arguments());
        }
        connection.send(reply);
        return true;
    }

  private:
    QString m_Server;
};
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 3) return 2;
    QDBusConnection bus = QDBusConnection::sessionBus();
    Answerer answerer(argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString());
    bus.registerVirtualObject(QStringLiteral("/"), &answerer, QDBusConnection::SubPath);
    const auto taken = bus.interface()->registerService(QString::fromLocal8Bit(argv[1]));
    if (!taken.isValid() || taken.value() != QDBusConnectionInterface::ServiceRegistered) return 1;
    std::puts("ready");
    std::fflush(stdout);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    return app.exec();
}
