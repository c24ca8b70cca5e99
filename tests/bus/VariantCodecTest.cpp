// Automation values through real D-Bus messages: every type and shape of array there and back,
// object references, the limits of one message, malformed values refused with a reason, and
// errors with their three parts.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "automation/AutomationError.h"
#include "automation/VariantArray.h"
#include "bus/BusNames.h"
#include "bus/PeerLoopback.h"
#include "bus/RawValues.h"
#include "bus/SameVariant.h"
#include "bus/VariantCodec.h"

namespace {

using automation::Args;
using automation::Bounds;
using automation::ObjectRef;
using automation::Variant;
using automation::VariantArray;
using automation::VarType;
using bus::MalformedMessage;
using testing_support::PeerLoopback;
using namespace testing_support::raw;
using testing_support::ExpectSame;

// Returns an empty value for any call, so it serves only as an object with an identity to send and
// compare.
class Plain : public automation::Dispatch {
  public:
    Variant invoke(std::string_view, automation::Kind, Args&) override { return {}; }
};

// References of one side: local objects get paths under /obj, and come back as themselves.
class Table : public bus::ReferenceTable {
  public:
    // A linear search hands an object it already holds the same path again. A new object is
    // numbered by the map's size, so the first is "/obj/0" and the second "/obj/1". Every address
    // carries the bus name ":1.7".
    bus::ObjectAddress Export(const ObjectRef& obj) override {
        for (const auto& [path, o] : objects)
            if (o == obj) return {":1.7", path};
        const std::string path = "/obj/" + std::to_string(objects.size());
        objects[path] = obj;
        return {":1.7", path};
    }
    // Refuses any other bus name, and any path it never exported, with ObjectDisconnected. This is
    // how the "object that cannot be reached" row gets an automation error.
    ObjectRef Import(const bus::ObjectAddress& address) override {
        const auto it = objects.find(address.path);
        if (address.busName != ":1.7" || it == objects.end())
            automation::RaiseError(automation::err::ObjectDisconnected, "test");
        return it->second;
    }
    // Keyed by path; because entries are never removed, sizes and paths keep counting up.
    std::map<std::string, ObjectRef> objects;
};

// Decodes the arguments of a call and sends them back, encoded again; a malformed message
// is answered with InvalidArgs and the reason.
class CodecTest : public ::testing::Test {
  protected:
    // The loopback's handler decodes the first argument and encodes it again with the same table.
    // An exported object therefore imports back as itself, which ExpectSame's Identical rule
    // checks.
    CodecTest()
        : loopback([this](const QDBusMessage& call) {
              try {
                  Args args = bus::DecodeArgs(call.arguments().value(0), table);
                  QDBusMessage reply = call.createReply();
                  reply << bus::EncodeArgs(args, table);
                  return reply;
              } catch (const MalformedMessage& e) {
                  return call.createErrorReply(QDBusError::InvalidArgs,
                                               QString::fromUtf8(e.what()));
              } catch (const automation::AutomationError& e) {
                  return bus::AutomationErrorReply(call, e);
              }
          }) {}

    // A non-empty Problem means the loopback could not be set up, so the test stops before any
    // call.
    void SetUp() override {
        ASSERT_TRUE(loopback.Problem().isEmpty()) << loopback.Problem().toStdString();
    }

    // The arguments after a trip through a message and back.
    Args RoundTrip(const Args& args) {
        // Encoding and decoding go through the same table on both sides. EXPECT lets decoding
        // still run on an error reply, so the caller's size check reports it too.
        const QDBusMessage reply =
            loopback.Call(PeerLoopback::NewCall("Echo", {bus::EncodeArgs(args, table)}));
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return bus::DecodeArgs(reply.arguments().value(0), table);
    }

    // The error that a raw argument list (built by hand) gets.
    std::string Refused(const QVariant& rawArgs) {
        // Gives one of three results: "accepted", "automation error" followed by the number, or
        // the InvalidArgs message text.
        const QDBusMessage reply = loopback.Call(PeerLoopback::NewCall("Echo", {rawArgs}));
        if (reply.type() != QDBusMessage::ErrorMessage) return "accepted";
        if (const auto e = bus::ErrorOfReply(reply);
            e && reply.errorName() == QLatin1String(bus::kAutomationErrorName))
            return "automation error " + std::to_string(e->Number());
        EXPECT_EQ(reply.errorName(), QDBusError::errorString(QDBusError::InvalidArgs));
        return reply.errorMessage().toStdString();
    }

    // Declared before loopback, so it is built first and destroyed last; the handler captures this
    // and uses it.
    Table table;
    PeerLoopback loopback;
};

// Each cell holds its own indexes as text, so a misplaced element shows up. Grid({1, 2}, {0, 0})
// holds "1,0" and "2,0".
Variant Grid(Bounds rows, Bounds columns) {
    VariantArray a(rows, columns);
    for (int32_t i = rows.lower; i <= rows.upper; ++i)
        for (int32_t j = columns.lower; j <= columns.upper; ++j)
            a.At(i, j) = Variant(std::to_string(i) + "," + std::to_string(j));
    return Variant(std::move(a));
}

// All values cross in one message. The mixed array has negative bounds -5 to -1 and nests a
// two-dimensional grid inside two one-dimensional arrays.
TEST_F(CodecTest, EveryTypeAndShapeComesBackTheSame) {
    const auto object = std::make_shared<Plain>();
    VariantArray mixed(Bounds{-5, -1});
    mixed.At(-5) = Variant(int16_t(7));
    mixed.At(-4) = Variant(std::string("text"));
    mixed.At(-3) = Variant(ObjectRef(object));
    mixed.At(-2) = Variant::Null();
    VariantArray inner(Bounds{0, 1});
    inner.At(0) = Variant(1.5f);
    inner.At(1) = Grid({1, 2}, {0, 0});
    mixed.At(-1) = Variant(std::move(inner));

    // Each row's name becomes the where text of its comparison.
    const std::vector<std::pair<std::string, Variant>> rows = {
        {"empty", Variant()},
        {"null", Variant::Null()},
        {"missing", Variant::Missing()},
        {"true", Variant(true)},
        {"false", Variant(false)},
        {"integer min", Variant(std::numeric_limits<int16_t>::min())},
        {"integer max", Variant(std::numeric_limits<int16_t>::max())},
        {"long min", Variant(std::numeric_limits<int32_t>::min())},
        {"long max", Variant(std::numeric_limits<int32_t>::max())},
        {"single", Variant(-0.1f)},
        {"single max", Variant(std::numeric_limits<float>::max())},
        {"single negative zero", Variant(-0.0f)},
        {"double", Variant(1.0 / 3.0)},
        {"double denormal", Variant(std::numeric_limits<double>::denorm_min())},
        {"double infinity", Variant(-std::numeric_limits<double>::infinity())},
        {"double NaN", Variant(std::numeric_limits<double>::quiet_NaN())},
        {"text empty", Variant(std::string())},
        {"text", Variant(std::string("Grüße, 測定 ✓ \U0001F600 \t\r\n"))},
        {"text with a NUL", Variant(std::string("R\0junk", 6))},
        {"text of one NUL", Variant(std::string(1, '\0'))},
        {"text not UTF-8", Variant(std::string("part\xe9.ini"))},
        {"text cut inside a character", Variant(std::string("\xe6\xb8"))},
        {"text with a surrogate", Variant(std::string("\xed\xa0\x80"))},
        {"nothing", Variant(ObjectRef())},
        {"object", Variant(ObjectRef(object))},
        {"one dimension", Grid({0, 0}, {0, 2})},
        {"empty one dimension", Variant(VariantArray(Bounds{0, -1}))},
        {"empty with bounds", Variant(VariantArray(Bounds{5, 4}))},
        {"two dimensions", Grid({1, 3}, {-2, 0})},
        {"two dimensions no rows", Variant(VariantArray(Bounds{0, -1}, Bounds{0, 7}))},
        {"mixed and nested", Variant(std::move(mixed))},
    };
    Args args;
    for (const auto& row : rows) args.push_back(row.second);
    const Args back = RoundTrip(args);
    ASSERT_EQ(back.size(), rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k)
        ExpectSame(rows[k].second, back[k], rows[k].first);
    // An empty argument list also makes the trip and comes back empty.
    EXPECT_EQ(RoundTrip({}).size(), 0u);
}

TEST_F(CodecTest, StorageOrderRunsTheFirstIndexFastest) {
    // A client written against the wire table lays out a (1 to 2, 1 to 3) grid as
    // (1,1) (2,1) (1,2) (2,2) (1,3) (2,3).
    const Args back = RoundTrip({Grid({1, 2}, {1, 3})});
    // The grid is sent again outside RoundTrip so the raw reply can be walked element by element.
    QDBusMessage reply = loopback.Call(
        PeerLoopback::NewCall("Echo", {bus::EncodeArgs({Grid({1, 2}, {1, 3})}, table)}));
    // Opens the reply's av, takes its first variant and unpacks the array structure: first the
    // bounds array, then the elements.
    const QDBusArgument av = reply.arguments().value(0).value<QDBusArgument>();
    av.beginArray();
    QDBusVariant first;
    av >> first;
    av.endArray();
    const QDBusArgument array = first.variant().value<QDBusArgument>();
    array.beginStructure();
    array.beginArray();
    // The bounds are read and dropped only to reach the element array that follows them.
    while (!array.atEnd()) {
        array.beginStructure();
        qint32 lower, upper;
        array >> lower >> upper;
        array.endStructure();
    }
    array.endArray();
    std::vector<std::string> order;
    array.beginArray();
    while (!array.atEnd()) {
        QDBusVariant element;
        array >> element;
        // Each element crosses as text, so toString gives back its "i,j" label in wire order.
        order.push_back(element.variant().toString().toStdString());
    }
    array.endArray();
    array.endStructure();
    // The first index runs fastest: all rows of column 1, then column 2, then column 3.
    EXPECT_EQ(order, (std::vector<std::string>{"1,1", "2,1", "1,2", "2,2", "1,3", "2,3"}));
    ExpectSame(Grid({1, 2}, {1, 3}), back.at(0), "grid");
}

TEST_F(CodecTest, TextThatDBusCannotCarryCrossesAsItsBytes) {
    // What a peer in another language sees: s for well-formed text, ay for anything else.
    struct Row {
        std::string text;
        const char* signature;
    };
    const std::vector<Row> rows = {
        {"plain", "s"},
        {"", "s"},
        {std::string("R\0junk", 6), "ay"},
        {std::string("\0", 1), "ay"},
        {"part\xe9.ini", "ay"},
        {"\xc0\xaf", "ay"},  // an overlong "/"
    };
    for (const Row& row : rows) {
        const QDBusVariant wire = bus::EncodeVariant(Variant(row.text), table);
        // The signature comes from the variant's metatype: text held as QString gives "s", and
        // text held as QByteArray gives "ay".
        const QByteArray signature = QDBusMetaType::typeToSignature(wire.variant().metaType());
        EXPECT_EQ(std::string(signature.constData()), row.signature) << row.text;
    }
    // A peer may send any text as ay; it arrives as the same String.
    const Variant fromBytes = bus::DecodeVariant(QVariant(QByteArray("plain bytes")), table);
    EXPECT_EQ(fromBytes.Type(), automation::VarType::String);
    EXPECT_EQ(fromBytes.AsString(), "plain bytes");
}

TEST_F(CodecTest, MalformedValuesAreRefusedWithTheReason) {
    // One more than this number of elements must be refused and exactly this number accepted; the
    // error texts expect 1048576.
    const std::size_t max = bus::kMaxElements;
    struct Row {
        const char* name;
        QVariant args;
        const char* reason;  // part of the error text; nullptr: accepted
    };
    // Each row holds a complete argument list and the part of the error text it must draw out. The
    // overflow rows trace as follows: 65536 by 65536 is 2^32 elements, and two full qint32 ranges
    // give 2^64, which wraps to 0 in 64 bits.
    const std::vector<Row> rows = {
        {"byte that names no value", RawArgs({Byte(7)}), "the byte 7 names no automation value"},
        {"unsigned integer", RawArgs({QDBusVariant(QVariant::fromValue(quint32(1)))}),
         "is not an automation value"},
        {"other structure", RawArgs({Structure([](QDBusArgument& a) { a << qint32(1); })}),
         "'(i)' is not an automation value"},
        {"no dimensions", RawArgs({RawArray({}, {})}), "no dimensions"},
        {"three dimensions", RawArgs({RawArray({{0, 0}, {0, 0}, {0, 0}}, {Byte(0)})}),
         "more than two dimensions"},
        {"upper below lower", RawArgs({RawArray({{0, -2}}, {})}), "upper bound is below"},
        {"one element short", RawArgs({RawArray({{0, 2}}, {Byte(0), Byte(0)})}),
         "2 elements where its bounds need 3"},
        {"one element over", RawArgs({RawArray({{0, 0}}, {Byte(0), Byte(0)})}),
         "more elements than its bounds"},
        {"grid one short", RawArgs({RawArray({{0, 1}, {0, 1}}, {Byte(0), Byte(0), Byte(0)})}),
         "3 elements where its bounds need 4"},
        {"huge bounds",
         RawArgs({RawArray(
             {{std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()}}, {})}),
         "more than 1048576 elements"},
        {"huge grid", RawArgs({RawArray({{0, 65535}, {0, 65535}}, {})}), "more than 1048576"},
        {"grid whose element count wraps around to 0",
         RawArgs(
             {RawArray({{std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()},
                        {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()}},
                       {})}),
         "more than 1048576"},
        {"one over the element limit", RawArgs({RawArray({{0, qint32(max)}}, {Byte(0)}, max + 1)}),
         "more than 1048576 elements"},
        {"the element limit", RawArgs({RawArray({{1, qint32(max)}}, {Byte(0)}, max)}), nullptr},
        {"nested one short of the limit", RawArgs({Nested(bus::kMaxNesting)}), nullptr},
        {"nested too deeply", RawArgs({Nested(bus::kMaxNesting + 1)}), "nested too deeply"},
        {"arguments not av", QVariant::fromValue(QStringList{"a"}), "not 'av'"},
        {"one argument over the limit",
         RawArgs(std::vector<QDBusVariant>(bus::kMaxArguments + 1, Byte(0))),
         "more than 1024 arguments"},
        {"the argument limit", RawArgs(std::vector<QDBusVariant>(bus::kMaxArguments, Byte(0))),
         nullptr},
        {"object that cannot be reached", RawArgs({Structure([](QDBusArgument& a) {
             // The bus name differs from the table's ":1.7", so Import raises and the reply is an
             // automation error rather than InvalidArgs.
             a << QString(":1.99") << QDBusObjectPath(QStringLiteral("/obj/0"));
         })}),
         "automation error -2147417848"},
    };
    for (const Row& row : rows) {
        // Names the row in any failure inside this loop pass.
        SCOPED_TRACE(row.name);
        const std::string text = Refused(row.args);
        if (row.reason == nullptr) {
            EXPECT_EQ(text, "accepted");
        } else {
            // A substring match, so each reason only needs to name the distinctive part of the
            // message.
            EXPECT_NE(text.find(row.reason), std::string::npos) << text;
        }
    }
}

// Needs no fixture: the encoder itself must refuse to build such values before anything is sent.
TEST(CodecEncode, NestingBeyondTheLimitIsNotSent) {
    Table table;
    Variant v;
    // The loop runs kMaxNesting + 1 times around an empty value. That is one level more than the
    // decoder accepts, since Nested(kMaxNesting) passed there.
    for (int d = 0; d <= bus::kMaxNesting; ++d) {
        VariantArray a(Bounds{0, 0});
        a.At(0) = std::move(v);
        v = Variant(std::move(a));
    }
    EXPECT_THROW(bus::EncodeVariant(v, table), MalformedMessage);
    // One argument past the limit, all of them empty values, is refused as well.
    EXPECT_THROW(bus::EncodeArgs(Args(bus::kMaxArguments + 1), table), MalformedMessage);
}

TEST_F(CodecTest, ErrorsKeepTheirThreePartsAndForeignErrorsGetNumbers) {
    // Answers "Automation" with an automation error, and "Foreign" with the error named by
    // its argument.
    PeerLoopback raising([](const QDBusMessage& call) {
        if (call.member() == QLatin1String("Automation"))
            return bus::AutomationErrorReply(
                call, automation::AutomationError(-2147220991, "Zedra Übung", "Kein Punkt: ✓"));
        // Texts that D-Bus strings cannot hold.
        if (call.member() == QLatin1String("Bytes"))
            return bus::AutomationErrorReply(
                call, automation::AutomationError(5, std::string("src\xe9", 4),
                                                  std::string("bad\0tail", 8)));
        // Any other member answers with an error whose name is the call's first argument.
        return call.createErrorReply(call.arguments().value(0).toString(),
                                     QStringLiteral("said the peer"));
    });
    ASSERT_TRUE(raising.Problem().isEmpty()) << raising.Problem().toStdString();
    // Number, source and description all survive, including non-ASCII text.
    const auto automationError =
        bus::ErrorOfReply(raising.Call(PeerLoopback::NewCall("Automation", {})));
    ASSERT_TRUE(automationError.has_value());
    EXPECT_EQ(automationError->Number(), -2147220991);
    EXPECT_EQ(automationError->Source(), "Zedra Übung");
    EXPECT_EQ(automationError->Description(), "Kein Punkt: ✓");
    // A source that is not UTF-8 and a description with an embedded NUL come back byte for byte.
    const auto bytesError = bus::ErrorOfReply(raising.Call(PeerLoopback::NewCall("Bytes", {})));
    ASSERT_TRUE(bytesError.has_value());
    EXPECT_EQ(bytesError->Number(), 5);
    EXPECT_EQ(bytesError->Source(), std::string("src\xe9", 4));
    EXPECT_EQ(bytesError->Description(), std::string("bad\0tail", 8));

    // Each foreign error name maps to a number. Its Source is the error name and its Description
    // keeps the peer's message.
    const std::vector<std::pair<const char*, int32_t>> foreign = {
        {"org.freedesktop.DBus.Error.AccessDenied", automation::err::PermissionDenied},
        {"org.freedesktop.DBus.Error.UnknownMethod", automation::err::MemberNotSupported},
        {"org.freedesktop.DBus.Error.InvalidArgs", automation::err::InvalidProcedureCall},
        {"org.freedesktop.DBus.Error.UnknownObject", automation::err::ObjectDisconnected},
        {"org.freedesktop.DBus.Error.NoReply", automation::err::ServerUnavailable},
        // Our own name without the three parts is a foreign error too.
        {"org.jantrel.Automation.Error", automation::err::ServerUnavailable},
        {"org.example.Whatever", automation::err::ServerUnavailable},
    };
    for (const auto& [name, number] : foreign) {
        SCOPED_TRACE(name);
        const auto error = bus::ErrorOfReply(
            raising.Call(PeerLoopback::NewCall("Foreign", {QString::fromLatin1(name)})));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->Number(), number);
        EXPECT_EQ(error->Source(), name);
        EXPECT_NE(error->Description().find("said the peer"), std::string::npos);
    }
    // A normal reply is not an error, so ErrorOfReply gives an empty optional.
    EXPECT_FALSE(bus::ErrorOfReply(
                     loopback.Call(PeerLoopback::NewCall("Echo", {bus::EncodeArgs({}, table)})))
                     .has_value());
}

}  // namespace
