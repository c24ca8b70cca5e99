// The D-Bus conventions of the automation objects, as D-Bus tools and programs of other
// languages meet them: the properties through org.freedesktop.DBus.Properties, introspection
// data that names every argument and holds nothing but what every D-Bus tool reads, and the error
// names D-Bus tools know.
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QXmlStreamReader>
#include <map>
#include <set>

#include "BusFixture.h"
#include "ErrorOf.h"
#include "agent/Application.h"
#include "agent/RecordMove.h"
#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "bus/Bus.h"
#include "bus/BusNames.h"
#include "bus/Exports.h"
#include "bus/Node.h"
#include "bus/ProbeObject.h"
#include "bus/RemoteObject.h"
#include "bus/ToolRun.h"
#include "host/ContextObject.h"
#include "host/ContextServer.h"
#include "host/ZedraObject.h"
#include "ui/UiAutomation.h"

namespace {

using automation::Args;
using automation::ObjectRef;
using automation::Variant;
using automation::VarType;
using testing_support::kProbeProgID;
using testing_support::RunTool;
using testing_support::ToolRun;

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kAutomation = QString::fromLatin1(bus::kObjectInterface);
const char* const kUnknownObject = "org.freedesktop.DBus.Error.UnknownObject";
const char* const kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
const char* const kUnknownInterface = "org.freedesktop.DBus.Error.UnknownInterface";
const char* const kUnknownProperty = "org.freedesktop.DBus.Error.UnknownProperty";
const char* const kReadOnly = "org.freedesktop.DBus.Error.PropertyReadOnly";
const char* const kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
const char* const kAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";

// Set takes its value as a D-Bus variant (signature v), so wrapping it in QDBusVariant makes it go
// out as v instead of as its plain type.
QVariant Boxed(const QVariant& value) {
    return QVariant::fromValue(QDBusVariant(value));
}

// An empty list of D-Bus variants, the argument list of a member's method. It marshals as av only
// after SetUp has registered QList<QDBusVariant> as a D-Bus meta type.
QVariant NoArgs() {
    return QVariant::fromValue(QList<QDBusVariant>());
}

// The tool runs get this address so that busctl and gdbus reach the test bus the objects live on.
QString BusAddress() {
    return QString::fromStdString(testing_support::TestBus().Address());
}

// Unchecked static_cast: obj must be an object made by bus::CreateRemoteObject, as every ObjectRef
// passed here is.
const bus::RemoteObject& Remote(const ObjectRef& obj) {
    return static_cast<const bus::RemoteObject&>(*obj);
}

// A call from this process, the holder of the objects, through the node.
QDBusMessage CallAs(const std::string& owner, const QString& path, const QString& interface,
                    const QString& method, const QList<QVariant>& arguments) {
    // Calls go through the node singleton, so they come from this process, which holds the
    // references. The 20000 ms timeout matches callTimeoutMs in SetUp.
    bus::Node& node = bus::Node::Instance();
    QDBusMessage call = node.NewCall(owner, path, interface, method);
    call.setArguments(arguments);
    return node.Call(owner, call, 20000);
}

// Addresses the call to the remote object's own owner and path.
QDBusMessage CallObject(const ObjectRef& obj, const QString& interface, const QString& method,
                        const QList<QVariant>& arguments) {
    return CallAs(Remote(obj).Owner(), QString::fromStdString(Remote(obj).Path()), interface,
                  method, arguments);
}

// Gives "" for any reply that is not an error, so rows that expect success compare against ""
// directly.
std::string ErrorName(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName().toStdString() : "";
}

// The value of a Get reply, decoded by the codec.
Variant GotValue(const QDBusMessage& reply, const std::string& owner) {
    bus::PeerReferences refs(owner);
    return bus::DecodeVariant(reply.arguments().value(0), refs);
}

// The values of a GetAll reply by name, decoded by the codec.
std::map<std::string, Variant> AllValues(const QDBusMessage& reply, const std::string& owner) {
    // Gives an empty map unless the reply is an a{sv} dictionary. An error reply then fails the
    // size check that follows rather than the demarshalling.
    std::map<std::string, Variant> values;
    if (reply.signature() != QLatin1String("a{sv}")) return values;
    QVariantMap map;
    // The dictionary arrives as a QDBusArgument and is demarshalled into a QVariantMap before each
    // value is decoded.
    reply.arguments().value(0).value<QDBusArgument>() >> map;
    bus::PeerReferences refs(owner);
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        values[it.key().toStdString()] = bus::DecodeVariant(it.value(), refs);
    return values;
}

// One method or property of an introspection document.
struct Declared {
    std::string kind;                                       // "method" or "property"
    std::vector<std::pair<std::string, std::string>> args;  // (direction, name) of a method
    std::string type, access;                               // of a property
};

// What an introspection document declares in one interface, by member name, and every
// annotation name in the whole document.
struct Introspected {
    bool parsed = false;
    std::map<std::string, Declared> members;
    std::set<std::string> interfaces;
    std::vector<std::string> annotations;
};

// Only start elements are looked at. Annotations are recorded before the interface filter, so an
// annotation in any interface counts. Methods, properties and args are kept only inside the
// requested interface.
Introspected ParseIntrospection(const std::string& xml, const QString& interface) {
    Introspected result;
    QXmlStreamReader reader(QString::fromStdString(xml));
    QString currentInterface;
    std::string currentMember;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        const auto name = reader.name();
        const auto attributes = reader.attributes();
        if (name == QLatin1String("interface")) {
            currentInterface = attributes.value(QLatin1String("name")).toString();
            result.interfaces.insert(currentInterface.toStdString());
        } else if (name == QLatin1String("annotation")) {
            result.annotations.push_back(
                attributes.value(QLatin1String("name")).toString().toStdString());
        } else if (currentInterface != interface) {
            continue;
        } else if (name == QLatin1String("method") || name == QLatin1String("property")) {
            // currentMember holds until the next method or property, so the arg elements that
            // follow attach to this member. An arg before any member would land under the "" key.
            currentMember = attributes.value(QLatin1String("name")).toString().toStdString();
            // operator[] creates the entry. A member name declared twice merges into one entry,
            // and its args accumulate.
            Declared& d = result.members[currentMember];
            d.kind = name.toString().toStdString();
            d.type = attributes.value(QLatin1String("type")).toString().toStdString();
            d.access = attributes.value(QLatin1String("access")).toString().toStdString();
        } else if (name == QLatin1String("arg")) {
            result.members[currentMember].args.emplace_back(
                attributes.value(QLatin1String("direction")).toString().toStdString(),
                attributes.value(QLatin1String("name")).toString().toStdString());
        }
    }
    // A document that is malformed or ends early leaves the reader in error, so parsed is false
    // and the callers' ASSERT_TRUE prints the raw output.
    result.parsed = !reader.hasError();
    return result;
}

// The introspection document of a path as a D-Bus tool prints it.
ToolRun IntrospectWith(const QString& tool, const std::string& owner, const QString& path) {
    const QString service = QString::fromStdString(owner);
    if (tool == QLatin1String("busctl"))
        return RunTool(tool,
                       {QStringLiteral("--address=") + BusAddress(), QStringLiteral("introspect"),
                        QStringLiteral("--xml-interface"), service, path});
    return RunTool(tool, {QStringLiteral("introspect"), QStringLiteral("--address"), BusAddress(),
                          QStringLiteral("--dest"), service, QStringLiteral("--object-path"), path,
                          QStringLiteral("--xml")});
}

class ConventionsTest : public ::testing::Test {
  protected:
    // Stops the test if the test bus reported a problem. It then registers the two activatable
    // services the tests create objects from: the probe server and the server tool started with
    // -Embedding.
    void SetUp() override {
        auto& bus = testing_support::TestBus();
        ASSERT_TRUE(bus.Problem().empty()) << bus.Problem();
        ASSERT_TRUE(bus.AddService(kProbeProgID, JANTREL_BUS_TEST_SERVER));
        ASSERT_TRUE(
            bus.AddService("Jantrel.RecordMove", std::string(JANTREL_SERVER_TOOL) + " -Embedding"));
        // Client calls get the same 20 s timeout as CallAs.
        bus::ClientSettings settings;
        settings.callTimeoutMs = 20000;
        bus::InitClient(settings);
        // Needed before NoArgs can be marshalled as av.
        qDBusRegisterMetaType<QList<QDBusVariant>>();
    }

    static ObjectRef NewProbe() { return bus::CreateRemoteObject(kProbeProgID); }
};

// One call of the Properties interface and what it answers: an error name, or for Get the
// value.
struct PropertyRow {
    const char* what;
    QString method;
    QList<QVariant> arguments;
    const char* error;  // "" for success
    Variant value;      // what Get returns
};

TEST_F(ConventionsTest, PropertiesAnswerGetSetAndGetAllAsTheMembersDo) {
    const ObjectRef probe = NewProbe();
    const std::string owner = Remote(probe).Owner();
    const QString iface = kAutomation;
    // An interface the probe does not implement, used for the UnknownInterface rows.
    const QString other = QStringLiteral("org.example.Other");
    // In order: each row sees what the rows before it set.
    const std::vector<PropertyRow> rows = {
        {"a Boolean as it starts", "Get", {iface, "Flag"}, "", Variant(false)},
        {"a Boolean set", "Set", {iface, "Flag", Boxed(true)}, "", {}},
        {"the Boolean read back", "Get", {iface, "Flag"}, "", Variant(true)},
        {"the empty interface name", "Get", {QString(), "Label"}, "", Variant("probe")},
        {"a write-only property set", "Set", {QString(), "Note", Boxed("noted")}, "", {}},
        {"its effect", "Get", {iface, "Label"}, "", Variant("noted")},
        {"a name in another case", "Get", {iface, "flag"}, "", Variant(true)},
        {"another interface", "Get", {other, "Flag"}, kUnknownInterface, {}},
        {"another interface set", "Set", {other, "Flag", Boxed(false)}, kUnknownInterface, {}},
        {"an unknown property", "Get", {iface, "Nothing"}, kUnknownProperty, {}},
        {"a method is no property", "Get", {iface, "Echo"}, kUnknownProperty, {}},
        {"an unknown property set", "Set", {iface, "Nothing", Boxed(1)}, kUnknownProperty, {}},
        {"a read-only property set", "Set", {iface, "Label", Boxed("x")}, kReadOnly, {}},
        {"a write-only property read", "Get", {iface, "Note"}, kInvalidArgs, {}},
        {"a value the member refuses",
         "Set",
         {iface, "Flag", Boxed("not a Boolean")},
         bus::kAutomationErrorName,
         {}},
        {"the refused value changed nothing", "Get", {iface, "Flag"}, "", Variant(true)},
        {"Get with one argument", "Get", {iface}, kInvalidArgs, {}},
        {"GetAll of another interface", "GetAll", {other}, kUnknownInterface, {}},
    };
    // The rows run in order against one probe. For example, the Set of Note to "noted" is what the
    // later Get of Label and the GetAll below observe.
    for (const PropertyRow& row : rows) {
        SCOPED_TRACE(row.what);
        const QDBusMessage reply = CallObject(probe, kProperties, row.method, row.arguments);
        EXPECT_EQ(ErrorName(reply), row.error) << reply.errorMessage().toStdString();
        // *row.error == '\0' tests for the "" success marker. Only successful Gets carry a value
        // to compare.
        if (*row.error == '\0' && row.method == QLatin1String("Get")) {
            EXPECT_EQ(reply.signature().toStdString(), "v");
            const Variant got = GotValue(reply, owner);
            // The type is asserted before the string forms are compared, because CStr could render
            // values of different types alike. ASSERT_EQ ends the whole test on the first
            // mismatch.
            ASSERT_EQ(got.Type(), row.value.Type());
            EXPECT_EQ(automation::CStr(got), automation::CStr(row.value));
        }
    }
    // The member's automation error keeps its number, as Invoke's does.
    const QDBusMessage refused =
        CallObject(probe, kProperties, "Set", {iface, "Flag", Boxed("not a Boolean")});
    const auto error = bus::ErrorOfReply(refused);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->Number(), automation::err::TypeMismatch);

    // GetAll: every property that can be read, with the codec's types on the wire.
    for (const QString& name : {iface, QString()}) {
        const QDBusMessage all = CallObject(probe, kProperties, "GetAll", {name});
        ASSERT_EQ(ErrorName(all), "") << all.errorMessage().toStdString();
        EXPECT_EQ(all.signature().toStdString(), "a{sv}");
        const std::map<std::string, Variant> values = AllValues(all, owner);
        // Two entries: Flag and Label. Note is write-only, so GetAll leaves it out. Flag is true
        // from the earlier Set, and Label reads "noted" from the write to Note.
        ASSERT_EQ(values.size(), 2u);
        EXPECT_EQ(values.at("Flag").Type(), VarType::Boolean);
        EXPECT_TRUE(values.at("Flag").AsBoolean());
        EXPECT_EQ(automation::CStr(values.at("Label")), "noted");
    }

    // busctl, a peer that holds no reference, is refused as Invoke refuses it.
    const ToolRun foreign =
        RunTool(QStringLiteral("busctl"),
                {QStringLiteral("--address=") + BusAddress(), QStringLiteral("get-property"),
                 QString::fromStdString(owner), QString::fromStdString(Remote(probe).Path()), iface,
                 QStringLiteral("Flag")});
    // Refusal shows as a non-zero exit status and busctl's "Access denied" text on stderr.
    EXPECT_NE(foreign.status, 0);
    EXPECT_NE(foreign.err.find("Access denied"), std::string::npos) << foreign.err;
    // Its GetAll gets no value.
    const ToolRun foreignAll =
        RunTool(QStringLiteral("busctl"),
                {QStringLiteral("--address=") + BusAddress(), QStringLiteral("call"),
                 QString::fromStdString(owner), QString::fromStdString(Remote(probe).Path()),
                 QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"),
                 QStringLiteral("s"), iface});
    // The foreign GetAll succeeds but carries an empty dictionary, which busctl prints as "a{sv}
    // 0".
    EXPECT_EQ(foreignAll.status, 0) << foreignAll.err;
    EXPECT_EQ(foreignAll.out, "a{sv} 0\n");
}

// A context object's events, which listing its properties never raises.
class NoEvents : public host::ContextEvents {
  public:
    int32_t OnCommandPost(const std::string&) override { return 0; }
    void OnCommandAbort(int32_t) override {}
    void OnInstruction(const std::string&, const std::string&) override {}
    void OnAgentComplete(bool) override {}
    void OnMonitorEvent(int16_t, const std::string&, const std::string&,
                        const std::string&) override {}
};

// Each property adds its name, a space, and two flag characters followed by a space. For example,
// Cancel (readable, writable) gives "Cancel rw ", Name (read only) gives "Name r- ", and a
// write-only property gives "InstructionAccumulator -w ".
std::string Listed(const std::vector<automation::PropertyInfo>& properties) {
    std::string text;
    for (const automation::PropertyInfo& p : properties)
        text += p.name + (p.readable ? " r" : " -") + (p.writable ? "w " : "- ");
    return text;
}

// Which members of each class are properties: those read without arguments or written with
// one value; members read with arguments and the methods are not.
TEST(ClassProperties, EachClassListsTheMembersWithoutArgumentsAsProperties) {
    // Declared before rows, so it outlives the context object that is given it.
    NoEvents events;
    const struct {
        const char* what;
        ObjectRef object;
        const char* properties;
    } rows[] = {
        {"RecordMove", agent::RecordMove::Create(), "Name r- Context r- Zedra r- Cancel rw "},
        {"Application", std::make_shared<agent::Application>(), ""},
        {"the context object",
         std::make_shared<host::ContextObject>(events, host::ContextSettings{}),
         "CommonDataProcess r- CommonDataHandle r- Language r- ProgramInformationFile r- "
         "InstructionAccumulator -w "},
        {"the Zedra object", std::make_shared<host::ZedraObject>(), "S0D r- s8 r- s10 r- s11 r- "},
        {"the context server", std::make_shared<host::ContextServer>([] { return ObjectRef(); }),
         ""},
        {"UiAutomation", std::make_shared<ui::UiAutomation>(), ""},
    };
    // Listed keeps the order of Properties(), so each expected string fixes that order as well as
    // the members.
    for (const auto& row : rows)
        EXPECT_EQ(Listed(row.object->Properties()), row.properties) << row.what;
}

// The agent's own object: its properties as busctl lists them, and Cancel read and written.
TEST_F(ConventionsTest, TheAgentsPropertiesAreThoseWithoutArguments) {
    // Created through the bus from the service SetUp registered, so the calls below reach a
    // separate process.
    const ObjectRef agent = bus::CreateRemoteObject("Jantrel.RecordMove");
    const std::string owner = Remote(agent).Owner();
    const QString path = QString::fromStdString(Remote(agent).Path());
    const ToolRun introspect = IntrospectWith(QStringLiteral("busctl"), owner, path);
    ASSERT_EQ(introspect.status, 0) << introspect.err;
    const Introspected found = ParseIntrospection(introspect.out, kAutomation);
    ASSERT_TRUE(found.parsed) << introspect.out;
    const struct {
        const char* member;
        const char* kind;
        const char* access;
    } expected[] = {
        {"Cancel", "property", "readwrite"}, {"Name", "property", "read"},
        {"Context", "property", "read"},     {"Zedra", "property", "read"},
        {"MachineProperty", "method", ""},   {"Initialize", "method", ""},
        {"MainThread", "method", ""},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.member);
        // ASSERT stops the test at the first member that introspection lacks, and prints the XML.
        ASSERT_EQ(found.members.count(e.member), 1u) << introspect.out;
        const Declared& d = found.members.at(e.member);
        EXPECT_EQ(d.kind, e.kind);
        EXPECT_EQ(d.access, e.access);
        // Properties are declared with type v, since their values travel as variants.
        if (d.kind == "property") {
            EXPECT_EQ(d.type, "v");
        }
    }

    const QDBusMessage before = CallObject(agent, kProperties, "Get", {kAutomation, "Cancel"});
    ASSERT_EQ(ErrorName(before), "") << before.errorMessage().toStdString();
    // GotValue decodes the reply afresh on each call.
    EXPECT_EQ(GotValue(before, owner).Type(), VarType::Boolean);
    EXPECT_FALSE(GotValue(before, owner).AsBoolean());
    const QDBusMessage set =
        CallObject(agent, kProperties, "Set", {kAutomation, "Cancel", Boxed(true)});
    ASSERT_EQ(ErrorName(set), "") << set.errorMessage().toStdString();
    // The member sees what the property set.
    EXPECT_TRUE(automation::CBool(automation::GetProperty(agent, "Cancel")));
    const QDBusMessage name = CallObject(agent, kProperties, "Get", {kAutomation, "Name"});
    EXPECT_EQ(automation::CStr(GotValue(name, owner)), "Jantrel");
    const QDBusMessage readOnly =
        CallObject(agent, kProperties, "Set", {kAutomation, "Name", Boxed("x")});
    EXPECT_EQ(ErrorName(readOnly), kReadOnly);
    const QDBusMessage withArgument =
        CallObject(agent, kProperties, "Get", {kAutomation, "MachineProperty"});
    EXPECT_EQ(ErrorName(withArgument), kUnknownProperty);
}

// The introspection data of an object and of its class object, as busctl and gdbus print it:
// every argument named for what it is, the properties listed, and no annotation of the bus
// library.
TEST_F(ConventionsTest, IntrospectionNamesEveryArgumentAndHoldsOnlyStandardDBus) {
    const ObjectRef probe = NewProbe();
    const std::string owner = Remote(probe).Owner();
    const QString path = QString::fromStdString(Remote(probe).Path());
    using Args = std::vector<std::pair<std::string, std::string>>;
    // Echo and Swap, the members' methods, share this argument shape.
    const Args memberArgs = {{"in", "args"}, {"out", "result"}, {"out", "changedArgs"}};
    const struct {
        const char* member;
        Args args;
    } methods[] = {
        {"Invoke",
         {{"in", "member"},
          {"in", "kind"},
          {"in", "args"},
          {"out", "result"},
          {"out", "changedArgs"}}},
        {"Echo", memberArgs},
        {"Swap", memberArgs},
        {"Release", {{"in", "count"}}},
        {"Grant", {{"in", "peer"}}},
    };
    const struct {
        const char* name;
        const char* access;
    } properties[] = {{"Flag", "readwrite"}, {"Label", "read"}, {"Note", "write"}};

    // Both tools must print introspection that passes the same checks.
    for (const QString& tool : {QStringLiteral("busctl"), QStringLiteral("gdbus")}) {
        SCOPED_TRACE(tool.toStdString());
        const ToolRun object = IntrospectWith(tool, owner, path);
        ASSERT_EQ(object.status, 0) << object.err;
        const Introspected found = ParseIntrospection(object.out, kAutomation);
        ASSERT_TRUE(found.parsed) << object.out;
        for (const auto& m : methods) {
            SCOPED_TRACE(m.member);
            ASSERT_EQ(found.members.count(m.member), 1u) << object.out;
            EXPECT_EQ(found.members.at(m.member).kind, "method");
            // Arguments are compared in order, by direction and name.
            EXPECT_EQ(found.members.at(m.member).args, m.args);
        }
        for (const auto& p : properties) {
            SCOPED_TRACE(p.name);
            ASSERT_EQ(found.members.count(p.name), 1u) << object.out;
            EXPECT_EQ(found.members.at(p.name).kind, "property");
            EXPECT_EQ(found.members.at(p.name).type, "v");
            EXPECT_EQ(found.members.at(p.name).access, p.access);
        }
        // The Properties interface itself must be declared for tools to use Get, Set and GetAll.
        EXPECT_EQ(found.interfaces.count(kProperties.toStdString()), 1u);
        // The streamed message, including front(), is evaluated only when the expectation fails,
        // which is when the vector is non-empty.
        EXPECT_TRUE(found.annotations.empty())
            << "annotations such as " << found.annotations.front() << " in\n"
            << object.out;

        // The objects' path lists the live objects, for tools that walk the tree.
        const ToolRun objects = IntrospectWith(tool, owner, QString::fromLatin1(bus::kObjectsPath));
        ASSERT_EQ(objects.status, 0) << objects.err;
        // The last segment of the object's path. For a path ending in "/7" this is "7", and the
        // listing must hold <node name="7".
        const QString number = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        EXPECT_NE(objects.out.find("<node name=\"" + number.toStdString() + "\""),
                  std::string::npos)
            << objects.out;

        // The class object's path, introspected against the class interface instead of the
        // automation interface.
        const ToolRun classObject =
            IntrospectWith(tool, owner, QStringLiteral("/JantrelTest/Probe"));
        ASSERT_EQ(classObject.status, 0) << classObject.err;
        const Introspected cls =
            ParseIntrospection(classObject.out, QString::fromLatin1(bus::kClassInterface));
        ASSERT_TRUE(cls.parsed) << classObject.out;
        EXPECT_EQ(cls.members.count("CreateInstance"), 1u) << classObject.out;
        EXPECT_TRUE(cls.annotations.empty())
            << "annotations such as " << cls.annotations.front() << " in\n"
            << classObject.out;
    }
}

// A path below the objects' path without a live object: every method answers UnknownObject,
// a released object's path as one that never had an object.
TEST_F(ConventionsTest, ReleasedAndUnknownObjectsAnswerUnknownObject) {
    // Keeps the server running once the other object is released.
    const ObjectRef keeper = NewProbe();
    ObjectRef released = NewProbe();
    const std::string owner = Remote(released).Owner();
    // Both probes must come from the same server process for the keeper to hold it up.
    ASSERT_EQ(Remote(keeper).Owner(), owner);
    const QString releasedPath = QString::fromStdString(Remote(released).Path());
    released.reset();  // Release goes before the calls below, on the same connection

    const struct {
        const char* what;
        QString interface;
        QString method;
        QList<QVariant> arguments;
    } calls[] = {
        {"Release", kAutomation, "Release", {QVariant::fromValue(1u)}},
        {"Grant", kAutomation, "Grant", {QStringLiteral(":1.1")}},
        {"Invoke", kAutomation, "Invoke", {"Echo", QVariant::fromValue(uchar(1)), NoArgs()}},
        {"a member's method", kAutomation, "Echo", {NoArgs()}},
        {"an unknown member's method", kAutomation, "Frobnicate", {NoArgs()}},
        {"without an interface", QString(), "Echo", {NoArgs()}},
        {"Get", kProperties, "Get", {kAutomation, "Flag"}},
        {"Set", kProperties, "Set", {kAutomation, "Flag", Boxed(true)}},
        {"GetAll", kProperties, "GetAll", {kAutomation}},
        {"Introspect", QStringLiteral("org.freedesktop.DBus.Introspectable"), "Introspect", {}},
    };
    // The released object's path and a path under the objects' path that never had an object must
    // answer alike.
    for (const QString& path :
         {releasedPath, QString::fromLatin1(bus::kObjectsPath) + QStringLiteral("/999999")}) {
        for (const auto& c : calls) {
            SCOPED_TRACE(path.toStdString() + ": " + c.what);
            const QDBusMessage reply = CallAs(owner, path, c.interface, c.method, c.arguments);
            // Every call, whatever its interface, method or arguments, must get UnknownObject.
            EXPECT_EQ(ErrorName(reply), kUnknownObject) << reply.errorMessage().toStdString();
        }
    }
    // An object that lives but is another peer's is refused, also through Properties (its
    // GetAll answers no value: see PropertiesAnswerGetSetAndGetAllAsTheMembersDo).
    const QString keeperPath = QString::fromStdString(Remote(keeper).Path());
    // The keeper lives, but busctl is another peer, so Get through Properties is refused.
    const ToolRun foreign =
        RunTool(QStringLiteral("busctl"),
                {QStringLiteral("--address=") + BusAddress(), QStringLiteral("call"),
                 QString::fromStdString(owner), keeperPath, kProperties, QStringLiteral("Get"),
                 QStringLiteral("ss"), kAutomation, QStringLiteral("Flag")});
    EXPECT_NE(foreign.status, 0);
    EXPECT_NE(foreign.err.find("Access denied"), std::string::npos) << foreign.err;
    // The holder's own GetAll of the same object still succeeds.
    EXPECT_EQ(ErrorName(CallObject(keeper, kProperties, "GetAll", {kAutomation})), "");
}

// A D-Bus method of a name the object does not have is UnknownMethod; Invoke of that name is an
// automation call and keeps error 438, which automation callers see either way.
TEST_F(ConventionsTest, UnknownMembersAnswerUnknownMethodAndInvokeKeepsError438) {
    const ObjectRef probe = NewProbe();
    const std::string owner = Remote(probe).Owner();
    const struct {
        const char* what;
        QString path;
        QString interface;
        QString method;
        QList<QVariant> arguments;
        const char* error;
    } rows[] = {
        {"a member's method", QString(), kAutomation, "Frobnicate", {NoArgs()}, kUnknownMethod},
        {"with other arguments", QString(), kAutomation, "Frobnicate", {1}, kUnknownMethod},
        {"without an interface", QString(), QString(), "Frobnicate", {NoArgs()}, kUnknownMethod},
        {"Invoke",
         QString(),
         kAutomation,
         "Invoke",
         {"Frobnicate", QVariant::fromValue(uchar(1)), NoArgs()},
         bus::kAutomationErrorName},
        {"a property get through Invoke",
         QString(),
         kAutomation,
         "Invoke",
         {"Frobnicate", QVariant::fromValue(uchar(2)), NoArgs()},
         bus::kAutomationErrorName},
        {"an unknown method of Properties",
         QString(),
         kProperties,
         "Frobnicate",
         {},
         kUnknownMethod},
        {"a class object",
         QStringLiteral("/JantrelTest/Probe"),
         QString::fromLatin1(bus::kClassInterface),
         "Frobnicate",
         {},
         kUnknownMethod},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path =
            row.path.isEmpty() ? QString::fromStdString(Remote(probe).Path()) : row.path;
        const QDBusMessage reply = CallAs(owner, path, row.interface, row.method, row.arguments);
        EXPECT_EQ(ErrorName(reply), row.error) << reply.errorMessage().toStdString();
        // Compared as std::string because row.error is a const char* and bus::kAutomationErrorName
        // is compared by its text.
        if (std::string(row.error) == bus::kAutomationErrorName) {
            const auto error = bus::ErrorOfReply(reply);
            ASSERT_TRUE(error.has_value());
            // MemberNotSupported is the 438 that automation callers see.
            EXPECT_EQ(error->Number(), automation::err::MemberNotSupported);
        }
    }
    // The proxy sends a method as the D-Bus method of its name: the caller still gets 438 with
    // its standard description, as from the object itself.
    for (const automation::Kind kind : {automation::Kind::Method, automation::Kind::PropertyGet}) {
        // RaisedError runs the call and returns the automation error it raised. The test checks
        // both the plain method and the property-get kind.
        const auto error = testing_support::RaisedError([&] {
            Args none;
            automation::Invoke(probe, "Frobnicate", kind, none);
        });
        EXPECT_EQ(error.Number(), automation::err::MemberNotSupported);
        // The description must be the standard one for the number, not text taken from the D-Bus
        // error.
        EXPECT_EQ(error.Description(),
                  automation::StandardDescription(automation::err::MemberNotSupported));
    }
    // The object still serves.
    Args hello{Variant("hello")};
    // A working Echo after all the refused calls shows that the errors left the probe usable.
    EXPECT_EQ(automation::CStr(automation::CallMethod(probe, "Echo", hello)), "hello");
}

}  // namespace
