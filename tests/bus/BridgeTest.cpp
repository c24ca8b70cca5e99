// The bridge between processes on a private bus: activation, values and errors both ways,
// by-reference arguments, calls back during a wait, lifetime, access and malformed calls.
#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusMetaType>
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
#include "bus/RemoteObject.h"
#include "platform/Process.h"

namespace {

using automation::Args;
using automation::ObjectRef;
using automation::Variant;
using automation::VarType;
using testing_support::kProbeProgID;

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

void ExpectSame(const Variant& expected, const Variant& actual, const std::string& what) {
    ASSERT_EQ(expected.Type(), actual.Type()) << what;
    switch (expected.Type()) {
        case VarType::Boolean:
            EXPECT_EQ(expected.AsBoolean(), actual.AsBoolean()) << what;
            break;
        case VarType::Integer:
            EXPECT_EQ(expected.AsInteger(), actual.AsInteger()) << what;
            break;
        case VarType::Long:
            EXPECT_EQ(expected.AsLong(), actual.AsLong()) << what;
            break;
        case VarType::Single:
            EXPECT_EQ(expected.AsSingle(), actual.AsSingle()) << what;
            break;
        case VarType::Double:
            EXPECT_EQ(expected.AsDouble(), actual.AsDouble()) << what;
            break;
        case VarType::String:
            EXPECT_EQ(expected.AsString(), actual.AsString()) << what;
            break;
        case VarType::Object:
            EXPECT_EQ(expected.AsObject() == nullptr, actual.AsObject() == nullptr) << what;
            break;
        case VarType::Array: {
            const auto& e = expected.AsArray();
            const auto& a = actual.AsArray();
            ASSERT_EQ(e.Dimensions(), a.Dimensions()) << what;
            for (int d = 1; d <= e.Dimensions(); ++d) {
                EXPECT_EQ(e.LBound(d), a.LBound(d)) << what;
                EXPECT_EQ(e.UBound(d), a.UBound(d)) << what;
            }
            if (e.Dimensions() == 1) {
                for (int32_t i = e.LBound(); i <= e.UBound(); ++i)
                    ExpectSame(e.At(i), a.At(i), what + "(" + std::to_string(i) + ")");
            } else {
                for (int32_t i = e.LBound(1); i <= e.UBound(1); ++i)
                    for (int32_t j = e.LBound(2); j <= e.UBound(2); ++j)
                        ExpectSame(e.At(i, j), a.At(i, j),
                                   what + "(" + std::to_string(i) + "," + std::to_string(j) + ")");
            }
            break;
        }
        default:
            break;
    }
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
        ExpectSame(c.value, Call(probe, "Echo", {c.value}), std::string("echo ") + c.name);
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

}  // namespace
