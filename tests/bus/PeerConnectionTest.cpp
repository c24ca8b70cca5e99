// The direct connection between a creator and its server, as a hostile program of the same user
// would try it: a token presented from another process (handed over, or seen by monitoring the
// bus), a flood of connections that never attach, and claims that never lead to an object.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <string>
#include <vector>

#include "BusFixture.h"
#include "LoopUntil.h"
#include "PollUntil.h"
#include "ProcessEnd.h"
#include "automation/AutomationError.h"
#include "automation/Dispatch.h"
#include "bus/Bus.h"
#include "bus/BusNames.h"
#include "bus/ClassObjects.h"
#include "bus/ProbeObject.h"

namespace {

using testing_support::kProbeProgID;

constexpr int kLimitMs = 20000;        // a bound against a hang, not a timing assertion
constexpr int kLongWindowMs = 600000;  // a window that no test waits for

// Server arguments that set its windows.
std::string ServerWith(int attachWindowMs, int claimWindowMs) {
    return std::string(JANTREL_BUS_TEST_SERVER) + " --attach-window-ms " +
           std::to_string(attachWindowMs) + " --claim-window-ms " + std::to_string(claimWindowMs);
}

int FdCount(uint pid) {
    return static_cast<int>(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                                .size());
}

// Resident memory of a process, in KiB; -1 when it cannot be read.
long ResidentKiB(uint pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

QString ClassPathOfProbe() {
    return QString::fromStdString(bus::ClassPath(kProbeProgID));
}

QDBusMessage ClassCall(const QString& service, const char* method, const QVariantList& args = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, ClassPathOfProbe(),
                                                       QString::fromLatin1(bus::kClassInterface),
                                                       QString::fromLatin1(method));
    call.setArguments(args);
    return call;
}

// A creator of its own on the test bus (its own unique name), that speaks to the class object
// directly, as any D-Bus program may.
class RawCreator {
  public:
    explicit RawCreator(const QString& name) : m_Name(name) {
        m_Bus = QDBusConnection::connectToBus(
            QString::fromStdString(testing_support::TestBus().Address()), m_Name);
    }
    ~RawCreator() { Leave(); }

    bool Connected() const { return m_Bus.isConnected(); }
    void Leave() {
        m_Bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(m_Name);
    }

    // Claims a server: asks for the direct connection. The server's unique name, process,
    // address and token come back; false when the call failed.
    bool Claim() {
        const QDBusMessage reply =
            m_Bus.call(ClassCall(QString::fromLatin1(kProbeProgID), "OpenPeerConnection"),
                       QDBus::Block, kLimitMs);
        lastError = reply.errorName();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
            return false;
        server = reply.service();
        address = reply.arguments().at(0).toString();
        token = reply.arguments().at(1).toString();
        pid = m_Bus.interface()->servicePid(server).value();
        return pid != 0;
    }

    QString server;
    QString address;
    QString token;
    uint pid = 0;
    QString lastError;

  private:
    QString m_Name;
    QDBusConnection m_Bus{QString()};
};

// Runs the thief once to the end and returns what it printed.
QString RunThief(const QStringList& args) {
    QProcess thief;
    thief.start(QStringLiteral(JANTREL_BUS_TEST_THIEF), args);
    if (!thief.waitForFinished(kLimitMs)) return QStringLiteral("the thief did not finish");
    return QString::fromUtf8(thief.readAllStandardOutput()).trimmed();
}

class PeerConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& bus = testing_support::TestBus();
        ASSERT_TRUE(bus.Problem().empty()) << bus.Problem();
    }
    void UseServer(const std::string& exec) {
        ASSERT_TRUE(testing_support::TestBus().AddService(kProbeProgID, exec));
    }
};

TEST_F(PeerConnectionTest, ATokenIsGoodOnlyFromTheProcessThatAskedForIt) {
    UseServer(ServerWith(kLongWindowMs, kLongWindowMs));
    RawCreator creator(QStringLiteral("creator"));
    ASSERT_TRUE(creator.Connected());
    ASSERT_TRUE(creator.Claim());

    // Another process of the same user, holding the token, is refused.
    EXPECT_EQ(
        RunThief({QStringLiteral("attach"), creator.address, creator.token, ClassPathOfProbe()}),
        QStringLiteral("refused org.freedesktop.DBus.Error.AccessDenied"));

    // The token stays good for the process that asked for it.
    QDBusConnection direct = QDBusConnection::connectToPeer(creator.address, QStringLiteral("own"));
    ASSERT_TRUE(direct.isConnected());
    const QDBusMessage attached =
        direct.call(ClassCall(QString(), "Attach", {creator.token}), QDBus::Block, kLimitMs);
    EXPECT_EQ(attached.type(), QDBusMessage::ReplyMessage) << attached.errorMessage().toStdString();
    const QDBusMessage created =
        direct.call(ClassCall(QString(), "CreateInstance"), QDBus::Block, kLimitMs);
    ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage) << created.errorMessage().toStdString();

    // Once the creator has its connection nobody else may connect.
    EXPECT_FALSE(
        QDBusConnection::connectToPeer(creator.address, QStringLiteral("late")).isConnected());
    QDBusConnection::disconnectFromPeer(QStringLiteral("late"));
    EXPECT_EQ(
        RunThief({QStringLiteral("attach"), creator.address, creator.token, ClassPathOfProbe()}),
        QStringLiteral("no-connection"));

    // The creator leaves the bus: its server ends.
    QDBusConnection::disconnectFromPeer(QStringLiteral("own"));
    creator.Leave();
    EXPECT_TRUE(testing_support::WaitForProcessEnd(int32_t(creator.pid), kLimitMs));
}

TEST_F(PeerConnectionTest, AMonitorThatSeesTheTokenCrossCannotTakeTheConnection) {
    UseServer(JANTREL_BUS_TEST_SERVER);
    QProcess thief;
    thief.start(QStringLiteral(JANTREL_BUS_TEST_THIEF),
                {QStringLiteral("monitor"), ClassPathOfProbe()});
    QByteArray said;
    while (!said.contains("monitoring\n") && thief.waitForReadyRead(kLimitMs))
        said += thief.readAllStandardOutput();
    ASSERT_TRUE(said.contains("monitoring\n")) << thief.readAllStandardError().toStdString();

    bus::ClientSettings settings;
    settings.callTimeoutMs = kLimitMs;
    bus::InitClient(settings);
    {
        const automation::ObjectRef probe = bus::CreateRemoteObject(kProbeProgID);
        automation::Args args{automation::Variant("ping")};
        EXPECT_EQ(automation::CallMethod(probe, "Echo", args).AsString(), "ping");
    }
    // The thief has tried the token it saw; every try failed.
    ASSERT_TRUE(testing_support::LoopUntil(
        [&] {
            said += thief.readAllStandardOutput();
            return said.count('\n') >= 2;
        },
        kLimitMs))
        << said.toStdString();
    thief.kill();
    thief.waitForFinished(kLimitMs);
    const QList<QByteArray> lines = said.trimmed().split('\n');
    for (const QByteArray& line : lines.mid(1))
        EXPECT_TRUE(line.startsWith("refused ") || line == "no-connection") << line.toStdString();
}

TEST_F(PeerConnectionTest, ConnectionsClosedBeforeAttachingLeaveNothingBehind) {
    UseServer(ServerWith(kLongWindowMs, kLongWindowMs));
    RawCreator creator(QStringLiteral("creator"));
    ASSERT_TRUE(creator.Claim());
    const int fds = FdCount(creator.pid);
    constexpr int kRounds = 60;
    constexpr int kPerRound = 50;  // within the connections that may wait at once
    long before = -1;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<QString> names;
        for (int i = 0; i < kPerRound; ++i) {
            names.push_back(QStringLiteral("flood-%1-%2").arg(round).arg(i));
            const QDBusConnection c = QDBusConnection::connectToPeer(creator.address, names.back());
            ASSERT_TRUE(c.isConnected()) << "round " << round << ", connection " << i << ": "
                                         << c.lastError().message().toStdString();
        }
        for (const QString& name : names) QDBusConnection::disconnectFromPeer(name);
        // The server has let go of each connection: its sockets are closed.
        ASSERT_TRUE(
            testing_support::PollUntil([&] { return FdCount(creator.pid) <= fds; }, kLimitMs))
            << "round " << round << ": " << FdCount(creator.pid) << " files open, " << fds
            << " before";
        if (round == 0) before = ResidentKiB(creator.pid);
    }
    // 3,000 connections that were held, each, would be about 50 MiB; what was freed is reused.
    const long after = ResidentKiB(creator.pid);
    ASSERT_GT(before, 0);
    EXPECT_LT(after - before, 16 * 1024)
        << before << " KiB after the first round, " << after << " KiB after the last";
}

TEST_F(PeerConnectionTest, AFloodHoldsNoMoreThanTheUnattachedLimit) {
    UseServer(ServerWith(kLongWindowMs, kLongWindowMs));
    RawCreator creator(QStringLiteral("creator"));
    ASSERT_TRUE(creator.Claim());
    const int fds = FdCount(creator.pid);
    const int limit = int(bus::kMaxUnattachedConnections);
    std::vector<QString> names;
    for (int i = 0; i < 3 * limit; ++i) {
        names.push_back(QStringLiteral("flood-%1").arg(i));
        QDBusConnection::connectToPeer(creator.address, names.back());
    }
    auto open = [&] {
        int count = 0;
        for (const QString& name : names) count += QDBusConnection(name).isConnected() ? 1 : 0;
        return count;
    };
    // The server closes what is over the limit as it comes; the rest wait for their window.
    EXPECT_TRUE(testing_support::PollUntil([&] { return open() <= limit; }, kLimitMs)) << open();
    EXPECT_LE(FdCount(creator.pid), fds + limit);
    for (const QString& name : names) QDBusConnection::disconnectFromPeer(name);

    // Once they are gone, the creator gets its connection.
    ASSERT_TRUE(testing_support::PollUntil([&] { return FdCount(creator.pid) <= fds; }, kLimitMs));
    QDBusConnection direct = QDBusConnection::connectToPeer(creator.address, QStringLiteral("own"));
    const QDBusMessage attached =
        direct.call(ClassCall(QString(), "Attach", {creator.token}), QDBus::Block, kLimitMs);
    EXPECT_EQ(attached.type(), QDBusMessage::ReplyMessage) << attached.errorMessage().toStdString();
    QDBusConnection::disconnectFromPeer(QStringLiteral("own"));
}

TEST_F(PeerConnectionTest, AConnectionThatDoesNotAttachInTimeIsClosed) {
    UseServer(ServerWith(/*attachWindowMs=*/500, kLongWindowMs));
    RawCreator creator(QStringLiteral("creator"));
    ASSERT_TRUE(creator.Claim());
    const int fds = FdCount(creator.pid);
    constexpr int kHeld = 50;
    std::vector<QString> names;
    for (int i = 0; i < kHeld; ++i) {
        names.push_back(QStringLiteral("held-%1").arg(i));
        ASSERT_TRUE(QDBusConnection::connectToPeer(creator.address, names.back()).isConnected());
    }
    EXPECT_TRUE(testing_support::PollUntil(
        [&] {
            for (const QString& name : names)
                if (QDBusConnection(name).isConnected()) return false;
            return true;
        },
        kLimitMs));
    EXPECT_TRUE(testing_support::PollUntil([&] { return FdCount(creator.pid) <= fds; }, kLimitMs));
    for (const QString& name : names) QDBusConnection::disconnectFromPeer(name);

    // The creator still gets its connection.
    QDBusConnection direct = QDBusConnection::connectToPeer(creator.address, QStringLiteral("own"));
    const QDBusMessage attached =
        direct.call(ClassCall(QString(), "Attach", {creator.token}), QDBus::Block, kLimitMs);
    EXPECT_EQ(attached.type(), QDBusMessage::ReplyMessage) << attached.errorMessage().toStdString();
    QDBusConnection::disconnectFromPeer(QStringLiteral("own"));
}

TEST_F(PeerConnectionTest, AClaimedServerEndsWhenItsClaimerLeavesOrCreatesNothing) {
    struct Row {
        const char* name;
        int claimWindowMs;
        bool leave;  // the claimer leaves the bus (else it stays and does nothing)
    };
    const Row rows[] = {
        {"the claimer leaves the bus", kLongWindowMs, true},
        {"the claimer creates nothing in time", 500, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UseServer(ServerWith(kLongWindowMs, row.claimWindowMs));
        RawCreator creator(QStringLiteral("claimer"));
        ASSERT_TRUE(creator.Claim());
        if (row.leave) creator.Leave();
        EXPECT_TRUE(testing_support::WaitForProcessEnd(int32_t(creator.pid), kLimitMs));
        // A creator asking after it gets a server of its own.
        RawCreator next(QStringLiteral("next"));
        EXPECT_TRUE(next.Claim());
        EXPECT_NE(next.pid, creator.pid);
    }
}

TEST_F(PeerConnectionTest, ACreatorRefusesADirectConnectionToAnotherProcess) {
    // The process that holds the name hands out the direct connection of another server (as a
    // program of the same user could by putting its own socket in the server's place): the
    // creator must notice before it presents anything on it.
    UseServer(JANTREL_BUS_TEST_SERVER);
    const char* const kImpostor = "JantrelTest.Impostor";
    QProcess squatter;
    squatter.start(QStringLiteral(JANTREL_BUS_TEST_SQUATTER),
                   {QString::fromLatin1(kImpostor), QString::fromLatin1(kProbeProgID)});
    ASSERT_TRUE(squatter.waitForReadyRead(kLimitMs))
        << squatter.readAllStandardError().toStdString();
    ASSERT_EQ(squatter.readLine().trimmed(), "ready");

    bus::ClientSettings settings;
    settings.callTimeoutMs = kLimitMs;
    bus::InitClient(settings);
    try {
        bus::CreateRemoteObject(kImpostor);
        ADD_FAILURE() << "the impostor's connection was taken";
    } catch (const automation::AutomationError& e) {
        EXPECT_EQ(e.Number(), 429);
        EXPECT_NE(e.Description().find("another process"), std::string::npos) << e.Description();
        EXPECT_EQ(e.Description().find("AccessDenied"), std::string::npos) << e.Description();
    }
    squatter.closeWriteChannel();
    squatter.waitForFinished(kLimitMs);
}

TEST_F(PeerConnectionTest, OnePeerHoldsOnlyAFewServersClaimedForNothing) {
    UseServer(ServerWith(kLongWindowMs, kLongWindowMs));
    RawCreator greedy(QStringLiteral("greedy"));
    std::vector<uint> claimed;
    for (int i = 0; i < bus::kMaxPendingClaims; ++i) {
        ASSERT_TRUE(greedy.Claim()) << i << ": " << greedy.lastError.toStdString();
        claimed.push_back(greedy.pid);
    }
    EXPECT_FALSE(greedy.Claim());
    EXPECT_EQ(greedy.lastError, QString::fromLatin1(bus::kServerBusyErrorName));

    // Another creator gets the server that refused the greedy one.
    RawCreator other(QStringLiteral("other"));
    EXPECT_TRUE(other.Claim()) << other.lastError.toStdString();
    other.Leave();

    greedy.Leave();
    for (const uint pid : claimed)
        EXPECT_TRUE(testing_support::WaitForProcessEnd(int32_t(pid), kLimitMs)) << pid;
}

}  // namespace
