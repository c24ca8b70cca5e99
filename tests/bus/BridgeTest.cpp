// The bridge between processes on a private bus: activation, values and errors both ways,
// by-reference arguments, calls back during a wait, lifetime, access and malformed calls.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <limits>

#include "BusFixture.h"
#include "ErrorOf.h"
#include "LoopUntil.h"
#include "ProcessEnd.h"
#include "TempFolder.h"
#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "automation/VariantArray.h"
#include "bus/Bus.h"
#include "bus/BusNames.h"
#include "bus/Node.h"
#include "bus/ProbeObject.h"
#include "bus/RawValues.h"
#include "bus/RemoteObject.h"
#include "bus/SameVariant.h"
#include "bus/ToolRun.h"
#include "platform/system/Process.h"

namespace {

using automation::Args;
using automation::ObjectRef;
using automation::Variant;
using automation::VarType;
using testing_support::kProbeProgID;
namespace raw = testing_support::raw;
using testing_support::ExpectSame;
using testing_support::RunTool;
using testing_support::ToolRun;

// Whether a process runs; one that has ended but was not yet reaped by its parent (the bus
// daemon) does not.
bool ProcessRuns(int32_t pid) {
    if (pid <= 0 || ::kill(pid, 0) != 0) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    return end < 0 || line.mid(end + 2, 1) != "Z";
}

// An object of the test process that the server calls back.
class Callee : public automation::Dispatch {
  public:
    Variant invoke(std::string_view member, automation::Kind, Args& args) override {
        ++calls;
        if (automation::NamesEqual(member, "Add"))
            return Variant(automation::CLng(args.at(0)) + automation::CLng(args.at(1)));
        if (automation::NamesEqual(member, "Change")) {
            args.at(0) = Variant("changed by the callee");
            return {};
        }
        if (automation::NamesEqual(member, "Nested")) {
            // Calls the server while the server waits for this call's reply.
            Args inner{Variant("inner")};
            return automation::CallMethod(automation::CObj(args.at(0)), "Echo", inner);
        }
        if (automation::NamesEqual(member, "Fail"))
            throw automation::AutomationError(1234, "Callee", "the callee failed: äöü");
        automation::RaiseMemberNotSupported();
    }
    int calls = 0;
};

class BridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& bus = testing_support::TestBus();
        ASSERT_TRUE(bus.Problem().empty()) << bus.Problem();
        ASSERT_TRUE(bus.AddService(kProbeProgID, JANTREL_BUS_TEST_SERVER));
        bus::ClientSettings settings;
        settings.callTimeoutMs = 20000;
        bus::InitClient(settings);
    }

    static ObjectRef NewProbe() { return bus::CreateRemoteObject(kProbeProgID); }

    static Variant Call(const ObjectRef& obj, const char* member, Args args = {}) {
        return automation::CallMethod(obj, member, args);
    }
};

TEST_F(BridgeTest, TheBusStartsTheServerAndASecondObjectLivesInTheSameProcess) {
    const ObjectRef first = NewProbe();
    const ObjectRef second = NewProbe();
    ASSERT_TRUE(bus::IsRemote(first));
    const int32_t pid = automation::CLng(Call(first, "Pid"));
    EXPECT_NE(pid, platform::CurrentProcessId());
    EXPECT_EQ(automation::CLng(Call(second, "Pid")), pid);
    EXPECT_NE(static_cast<bus::RemoteObject&>(*first).Path(),
              static_cast<bus::RemoteObject&>(*second).Path());
}

// One value of each kind, as the far side sees it and sends it back.
struct Crossing {
    const char* name;
    Variant value;
};

automation::VariantArray TwoDimensional() {
    automation::VariantArray a({-1, 0}, {3, 5});
    a.At(-1, 3) = Variant(int16_t{7});
    a.At(0, 5) = Variant("last");
    return a;
}

automation::VariantArray Nested() {
    automation::VariantArray inner({1, 2});
    inner.At(1) = Variant(2.5);
    inner.At(2) = Variant::Null();
    automation::VariantArray outer({0, 1});
    outer.At(0) = Variant(std::move(inner));
    outer.At(1) = Variant(true);
    return outer;
}

std::vector<Crossing> Crossings() {
    return {
        {"Empty", Variant()},
        {"Null", Variant::Null()},
        {"Missing", Variant::Missing()},
        {"True", Variant(true)},
        {"False", Variant(false)},
        {"Integer min", Variant(std::numeric_limits<int16_t>::min())},
        {"Integer max", Variant(std::numeric_limits<int16_t>::max())},
        {"Long min", Variant(std::numeric_limits<int32_t>::min())},
        {"Long max", Variant(std::numeric_limits<int32_t>::max())},
        {"Single", Variant(1.5f)},
        {"Double", Variant(-0.1)},
        {"Double infinity", Variant(std::numeric_limits<double>::infinity())},
        {"empty text", Variant("")},
        {"text", Variant("Grüße, 点 😀")},
        {"Nothing", Variant(ObjectRef())},
        {"empty array", Variant(automation::VariantArray({5, 4}))},
        {"two dimensions", Variant(TwoDimensional())},
        {"nested arrays", Variant(Nested())},
    };
}

TEST_F(BridgeTest, EveryKindOfValueCrossesBothWays) {
    const ObjectRef probe = NewProbe();
    auto callee = std::make_shared<Callee>();
    for (const Crossing& c : Crossings()) {
        // To the server and back.
        ExpectSame(c.value, Call(probe, "Echo", {c.value}), std::string("echo ") + c.name,
                   testing_support::ObjectsAre::Proxies);
        // The server sends it to an object of ours, which hands it back: Count tells that the
        // argument arrived (a Missing argument is still an argument).
        EXPECT_EQ(automation::CLng(Call(probe, "Count", {c.value})), 1) << c.name;
    }
    // Values that the server sends on its own: through a call back.
    const Variant sum = Call(
        probe, "CallBack",
        {Variant(ObjectRef(callee)), Variant("Add"), Variant(int32_t{40}), Variant(int16_t{2})});
    EXPECT_EQ(automation::CLng(sum), 42);
}

TEST_F(BridgeTest, AnObjectCrossesAsAReferenceAndComesBackAsItself) {
    const ObjectRef probe = NewProbe();
    auto callee = std::make_shared<Callee>();
    Call(probe, "Hold", {Variant(ObjectRef(callee))});
    const Variant held = Call(probe, "Held");
    ASSERT_EQ(held.Type(), VarType::Object);
    EXPECT_EQ(held.AsObject().get(), callee.get());
    // An object of the server arrives as a proxy, and twice as the same proxy.
    const ObjectRef other = NewProbe();
    Call(probe, "Hold", {Variant(other)});
    const Variant back = Call(probe, "Held");
    EXPECT_EQ(back.AsObject().get(), other.get());
}

TEST_F(BridgeTest, ErrorsCrossWithNumberSourceAndDescriptionBothWays) {
    const ObjectRef probe = NewProbe();
    const auto error = testing_support::RaisedError([&] {
        Call(probe, "Raise",
             {Variant(int32_t{-2147220991}), Variant("Kestrovane"), Variant("Ungültig: 点")});
    });
    EXPECT_EQ(error.Number(), -2147220991);
    EXPECT_EQ(error.Source(), "Kestrovane");
    EXPECT_EQ(error.Description(), "Ungültig: 点");

    // The server calls an object of ours that fails: the error reaches the server and comes
    // back to us unchanged.
    auto callee = std::make_shared<Callee>();
    const auto back = testing_support::RaisedError([&] {
        Call(probe, "CallBack", {Variant(ObjectRef(callee)), Variant("Fail")});
    });
    EXPECT_EQ(back.Number(), 1234);
    EXPECT_EQ(back.Source(), "Callee");
    EXPECT_EQ(back.Description(), "the callee failed: äöü");

    const auto unknown = testing_support::RaisedError([&] { Call(probe, "NoSuchMember"); });
    EXPECT_EQ(unknown.Number(), automation::err::MemberNotSupported);
}

TEST_F(BridgeTest, ByReferenceArgumentsComeBackChanged) {
    const ObjectRef probe = NewProbe();
    Args args{Variant("left"), Variant(int32_t{2})};
    automation::CallMethod(probe, "Swap", args);
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(automation::CLng(args[0]), 2);
    EXPECT_EQ(automation::CStr(args[1]), "left");

    // Changed by our object during the server's call back, seen by the server, and by us.
    auto callee = std::make_shared<Callee>();
    Args back{Variant(ObjectRef(callee)), Variant("Change"), Variant("original")};
    automation::CallMethod(probe, "CallBack", back);
    EXPECT_EQ(automation::CStr(back[2]), "changed by the callee");
}

TEST_F(BridgeTest, CallsBackAndForthNestWhileEachSideWaits) {
    const ObjectRef probe = NewProbe();
    auto callee = std::make_shared<Callee>();
    // We wait for the server, which waits for us, while we call the server again.
    const Variant result =
        Call(probe, "CallBack", {Variant(ObjectRef(callee)), Variant("Nested"), Variant(probe)});
    EXPECT_EQ(automation::CStr(result), "inner");
    EXPECT_EQ(callee->calls, 1);
}

TEST_F(BridgeTest, TheServerEndsWhenItsLastObjectIsReleased) {
    ObjectRef probe = NewProbe();
    const int32_t pid = automation::CLng(Call(probe, "Pid"));
    ASSERT_TRUE(ProcessRuns(pid));
    probe.reset();
    EXPECT_TRUE(testing_support::WaitForProcessEnd(pid, 10000))
        << "the server still runs after its last object was released";
}

// A creator killed with SIGKILL: its objects are terminated and the server ends within 2 s.
TEST_F(BridgeTest, ACreatorKilledMidSessionTakesItsServerWithIt) {
    testing_support::TempFolder folder;
    const std::string marker = folder / "marker";
    // The bus starts the servers with its own environment.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage update = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
    update << QVariant::fromValue(QMap<QString, QString>{
        {QStringLiteral("JANTREL_TEST_MARKER"), QString::fromStdString(marker)}});
    ASSERT_EQ(bus::Node::Instance().Bus().call(update).type(), QDBusMessage::ReplyMessage);
    const int rounds = qEnvironmentVariableIntValue("JANTREL_KILL_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("JANTREL_KILL_ROUNDS")
                           : 50;
    for (int round = 0; round < rounds; ++round) {
        QProcess creator;
        creator.start(QStringLiteral(JANTREL_BUS_TEST_CREATOR), {});
        ASSERT_TRUE(creator.waitForReadyRead(20000))
            << creator.readAllStandardError().toStdString();
        const int32_t pid = creator.readLine().trimmed().toInt();
        ASSERT_TRUE(ProcessRuns(pid)) << "round " << round;
        ::kill(static_cast<pid_t>(creator.processId()), SIGKILL);
        creator.waitForFinished(5000);
        EXPECT_TRUE(testing_support::WaitForProcessEnd(pid, 2000))
            << "round " << round << ": the server still runs 2 s after its creator was killed";
        QFile file(QString::fromStdString(marker));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().contains(("terminate " + std::to_string(pid)).c_str()))
            << "round " << round << ": the object was not terminated";
    }
}

QString BusAddress() {
    return QString::fromStdString(testing_support::TestBus().Address());
}

QString PathOf(const ObjectRef& remote) {
    return QString::fromStdString(static_cast<bus::RemoteObject&>(*remote).Path());
}

// gdbus, a peer that leaves the bus right after its call, creates a probe through the bus (the
// bus starts a server for it).
ToolRun CreateProbeWithGdbus() {
    return RunTool(QStringLiteral("gdbus"),
                   {QStringLiteral("call"), QStringLiteral("--address"), BusAddress(),
                    QStringLiteral("--dest"), QString::fromLatin1(kProbeProgID),
                    QStringLiteral("--object-path"), QStringLiteral("/JantrelTest/Probe"),
                    QStringLiteral("--method"),
                    QString::fromLatin1(bus::kClassInterface) + QStringLiteral(".CreateInstance")});
}

TEST_F(BridgeTest, AnyPeerSeesTheMembersButOnlyTheCreatorMayCall) {
    const ObjectRef probe = NewProbe();
    const QString path = PathOf(probe);
    const QString server = QString::fromStdString(static_cast<bus::RemoteObject&>(*probe).Owner());

    // The introspection data, as busctl prints it and as gdbus lists it.
    const ToolRun introspections[] = {
        RunTool(QStringLiteral("busctl"),
                {QStringLiteral("--address=") + BusAddress(), QStringLiteral("introspect"),
                 QStringLiteral("--xml-interface"), server, path}),
        RunTool(QStringLiteral("gdbus"),
                {QStringLiteral("introspect"), QStringLiteral("--address"), BusAddress(),
                 QStringLiteral("--dest"), server, QStringLiteral("--object-path"), path}),
    };
    for (const ToolRun& introspect : introspections) {
        ASSERT_EQ(introspect.status, 0) << introspect.err;
        for (const char* member : {"Echo", "Swap", "CallBack", "Invoke", "Release", "Flag"})
            EXPECT_NE(introspect.out.find(member), std::string::npos) << member << " in\n"
                                                                      << introspect.out;
    }
    // busctl's table also reads the properties' values, of which a foreign peer gets none; it
    // still lists every member.
    const ToolRun table = RunTool(
        QStringLiteral("busctl"),
        {QStringLiteral("--address=") + BusAddress(), QStringLiteral("introspect"), server, path});
    ASSERT_EQ(table.status, 0) << table.err;
    for (const char* member : {"Echo", "Invoke", "Flag", "Label"})
        EXPECT_NE(table.out.find(member), std::string::npos) << member << " in\n" << table.out;

    // A foreign peer is refused, and the object goes on serving its creator.
    const ToolRun foreign = RunTool(
        QStringLiteral("busctl"),
        {QStringLiteral("--address=") + BusAddress(), QStringLiteral("call"), server, path,
         QString::fromLatin1(bus::kObjectInterface), QStringLiteral("Echo"), QStringLiteral("av"),
         QStringLiteral("1"), QStringLiteral("s"), QStringLiteral("hello")});
    EXPECT_NE(foreign.status, 0);
    // busctl names the D-Bus error AccessDenied by its text.
    EXPECT_NE(foreign.err.find("Access denied"), std::string::npos) << foreign.err;
    EXPECT_EQ(automation::CStr(Call(probe, "Echo", {Variant("still here")})), "still here");

    // The process's services act on all of it: a peer that created nothing there gets none
    // (the server serves the one creator that asked it first), its creator does.
    const ToolRun service =
        RunTool(QStringLiteral("busctl"),
                {QStringLiteral("--address=") + BusAddress(), QStringLiteral("call"), server,
                 QStringLiteral("/JantrelTest/Probe"), QString::fromLatin1(bus::kClassInterface),
                 QStringLiteral("GetService"), QStringLiteral("s"), QStringLiteral("Probe")});
    EXPECT_NE(service.status, 0);
    EXPECT_NE(service.err.find("The server serves another creator"), std::string::npos)
        << service.err;
    const ObjectRef own = bus::GetProcessService(probe, "Probe");
    EXPECT_EQ(automation::CStr(Call(own, "Echo", {Variant("service")})), "service");

    // A class object answers anyone: gdbus creates an object (released at once, as its
    // connection ends with the call).
    const ToolRun created = CreateProbeWithGdbus();
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_NE(created.out.find("objectpath '/Jantrel/objects/"), std::string::npos) << created.out;
}

// A server that was killed leaves the folder of its direct connections behind; the next server
// removes the folders of servers that no longer run, and only those.
TEST_F(BridgeTest, AStartingServerRemovesTheFoldersOfKilledServers) {
    QProcess ended;
    ended.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    ASSERT_TRUE(ended.waitForFinished(20000));
    const QString deadPid = QString::fromLatin1(ended.readAllStandardOutput().trimmed());
    ASSERT_FALSE(deadPid.isEmpty());
    const QDir temp(QDir::tempPath());
    const QString stale = QStringLiteral("jantrel-%1-abc123").arg(deadPid);
    const QString running =
        QStringLiteral("jantrel-%1-abc123").arg(QCoreApplication::applicationPid());
    const QString other = QStringLiteral("jantrel-notours");
    for (const QString& name : {stale, running, other}) {
        ASSERT_TRUE(temp.mkpath(name));
        QFile inside(temp.filePath(name + QStringLiteral("/peer")));
        ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    }
    // gdbus has a new server started (each creator gets one of its own).
    const ToolRun created = CreateProbeWithGdbus();
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_FALSE(temp.exists(stale)) << "the folder of a killed server is left";
    EXPECT_TRUE(temp.exists(running)) << "the folder of a running process was removed";
    EXPECT_TRUE(temp.exists(other));
    for (const QString& name : {running, other}) QDir(temp.filePath(name)).removeRecursively();
}

// A call whose arguments do not have the expected form gets an error reply, and the server
// goes on serving.
TEST_F(BridgeTest, MalformedCallsGetAnErrorReply) {
    const ObjectRef probe = NewProbe();
    const auto& remote = static_cast<bus::RemoteObject&>(*probe);
    bus::Node& node = bus::Node::Instance();
    qDBusRegisterMetaType<QList<QDBusVariant>>();
    auto send = [&](const QString& method, const QList<QVariant>& arguments) {
        QDBusMessage call = node.NewCall(remote.Owner(), QString::fromStdString(remote.Path()),
                                         QString::fromLatin1(bus::kObjectInterface), method);
        call.setArguments(arguments);
        return node.Call(remote.Owner(), call, 20000);
    };
    const struct {
        const char* what;
        QString method;
        QList<QVariant> arguments;
    } rows[] = {
        {"Invoke without its arguments", QStringLiteral("Invoke"), {QStringLiteral("Echo")}},
        {"a member with a text instead of av", QStringLiteral("Echo"), {QStringLiteral("x")}},
        {"Invoke with a bad kind",
         QStringLiteral("Invoke"),
         {QStringLiteral("Echo"), QVariant::fromValue(uchar(3)),
          QVariant::fromValue(QList<QDBusVariant>())}},
        {"Release with a text", QStringLiteral("Release"), {QStringLiteral("all")}},
        {"Grant to nobody", QStringLiteral("Grant"), {QString()}},
        {"Grant to a well-known name",
         QStringLiteral("Grant"),
         {QStringLiteral("Jantrel.RecordMove")}},
        {"an array with bad bounds",
         QStringLiteral("Echo"),
         {raw::RawArgs({raw::RawArray({{1, 3}}, {raw::Byte(0)})})}},
        {"a huge array",
         QStringLiteral("Echo"),
         {raw::RawArgs({raw::RawArray({{0, std::numeric_limits<qint32>::max()}}, {})})}},
    };
    for (const auto& row : rows) {
        const QDBusMessage reply = send(row.method, row.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << row.what;
        EXPECT_EQ(reply.errorName().toStdString(), "org.freedesktop.DBus.Error.InvalidArgs")
            << row.what;
    }
    // A D-Bus method the object does not have.
    const QDBusMessage unknown =
        send(QStringLiteral("NoSuchMember"), {QVariant::fromValue(QList<QDBusVariant>())});
    ASSERT_EQ(unknown.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(unknown.errorName().toStdString(), "org.freedesktop.DBus.Error.UnknownMethod");
    EXPECT_EQ(automation::CStr(Call(probe, "Echo", {Variant("still serving")})), "still serving");
}

}  // namespace
