// bus_test_squatter NAME: takes a bus name before its server does, and answers any call as a
// class object that hands out a direct connection would (to a socket that does not exist).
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
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        QDBusMessage reply = message.createReply();
        reply << QStringLiteral("unix:path=/nonexistent/peer") << QStringLiteral("0");
        connection.send(reply);
        return true;
    }
};
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    QDBusConnection bus = QDBusConnection::sessionBus();
    Answerer answerer;
    bus.registerVirtualObject(QStringLiteral("/"), &answerer, QDBusConnection::SubPath);
    const auto taken = bus.interface()->registerService(QString::fromLocal8Bit(argv[1]));
    if (!taken.isValid() || taken.value() != QDBusConnectionInterface::ServiceRegistered) return 1;
    std::puts("ready");
    std::fflush(stdout);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    return app.exec();
}
