/*
 * Publishes this process's automation objects on the bus under numbered paths and serves the calls
 * that peers make to them. Export gives each object one path and counts the references that each
 * peer holds. Grant, Release and DropPeer change those counts, and Erase removes an entry once no
 * peer holds it. handleMessage takes calls on the object, properties and introspection interfaces,
 * delays the reply and posts Serve to the loop; Serve checks that the sender holds a reference,
 * then dispatches Release, Grant, Invoke or a member-named call. PeerReferences turns objects into
 * addresses and back for one peer while arguments are encoded and decoded.
 */
#include "bus/Exports.h"

#include <QDBusError>
#include <QDBusMetaType>
#include <cstring>

#include "automation/AutomationError.h"
#include "automation/IgnoreErrors.h"
#include "automation/VariantArray.h"
#include "bus/BusNames.h"
#include "bus/Node.h"
#include "bus/ObjectDescription.h"
#include "bus/PropertyCalls.h"
#include "bus/RemoteObject.h"
#include "platform/system/Events.h"

namespace bus {

using automation::Args;
using automation::Kind;
using automation::ObjectRef;

namespace {
// Whether two values are the same: same type, same value (numbers bit for bit), arrays element
// by element, objects the same object.
bool SameValue(const automation::Variant& a, const automation::Variant& b) {
    using automation::VarType;
    // Types are compared first, so Integer 1 and Long 1 differ, and each case below may read both
    // values as the same type.
    if (a.Type() != b.Type()) return false;
    switch (a.Type()) {
        case VarType::Boolean:
            return a.AsBoolean() == b.AsBoolean();
        case VarType::Integer:
            return a.AsInteger() == b.AsInteger();
        case VarType::Long:
            return a.AsLong() == b.AsLong();
        case VarType::Single: {
            const float x = a.AsSingle(), y = b.AsSingle();
            // Comparing bytes instead of using == makes a NaN equal to an identical NaN and tells
            // 0.0 from -0.0, so a member that writes -0.0 over 0.0 counts as a change.
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        case VarType::Double: {
            const double x = a.AsDouble(), y = b.AsDouble();
            return std::memcmp(&x, &y, sizeof x) == 0;
        }
        case VarType::String:
            return a.AsString() == b.AsString();
        case VarType::Object:
            return a.AsObject() == b.AsObject();
        case VarType::Array: {
            const automation::VariantArray& x = a.AsArray();
            const automation::VariantArray& y = b.AsArray();
            // Besides the size, the bounds of each dimension must match: two arrays with the same
            // elements but different lower bounds are different.
            if (x.Dimensions() != y.Dimensions() || x.Size() != y.Size()) return false;
            for (int d = 1; d <= x.Dimensions(); ++d)
                if (x.LBound(d) != y.LBound(d) || x.UBound(d) != y.UBound(d)) return false;
            // Empty arrays with equal bounds are equal without reading any element.
            if (x.Size() == 0) return true;
            if (x.Dimensions() == 1) {
                for (int32_t i = x.LBound(1); i <= x.UBound(1); ++i)
                    if (!SameValue(x.At(i), y.At(i))) return false;
                return true;
            }
            // The two-dimensional walk goes j outer, i inner, comparing each element at the same
            // pair of indices.
            for (int32_t j = x.LBound(2); j <= x.UBound(2); ++j)
                for (int32_t i = x.LBound(1); i <= x.UBound(1); ++i)
                    if (!SameValue(x.At(i, j), y.At(i, j))) return false;
            return true;
        }
        default:
            return true;  // Empty, Null, Missing: the type says it all
    }
}

// Compares the argument list from before a call with the list after it, position by position; a
// different count is already a difference.
bool SameValues(const Args& a, const Args& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameValue(a[i], b[i])) return false;
    return true;
}

// The interface names are built once as QStrings for the comparisons in handleMessage, Serve and
// introspect.
const QString kObjectInterfaceName = QString::fromLatin1(kObjectInterface);
const QString kPropertiesInterfaceName = QString::fromLatin1(kPropertiesInterface);

// Every plain member is published with one shape, arguments as av and results v and av, which is
// the shape Serve accepts for a member-named call and sends back.
QString MethodXml(const QString& name) {
    return QStringLiteral(
               "    <method name=\"%1\">\n"
               "      <arg name=\"args\" type=\"av\" direction=\"in\"/>\n"
               "      <arg name=\"result\" type=\"v\" direction=\"out\"/>\n"
               "      <arg name=\"changedArgs\" type=\"av\" direction=\"out\"/>\n"
               "    </method>\n")
        .arg(name);
}

QString PropertyXml(const automation::PropertyInfo& property) {
    // Both flags give readwrite, readable alone gives read, and every other combination gives
    // write.
    const char* access = property.readable && property.writable ? "readwrite"
                         : property.readable                    ? "read"
                                                                : "write";
    return QStringLiteral("    <property name=\"%1\" type=\"v\" access=\"%2\"/>\n")
        .arg(QString::fromStdString(property.name), QLatin1String(access));
}

// Whether the object has a member of that name. An object that does not list its members may
// have any.
bool HasMember(const automation::Dispatch& object, const std::string& name) {
    const std::vector<std::string> names = object.MemberNames();
    if (names.empty()) return true;
    for (const std::string& known : names)
        if (automation::NamesEqual(known, name)) return true;
    return false;
}

// A member name that can be a D-Bus method name.
bool IsMethodName(const std::string& name) {
    // 255 is the D-Bus limit on member names. The first character must be a letter or underscore,
    // later ones may also be digits: "Item2" passes, "2Item" and "Get-All" fail.
    if (name.empty() || name.size() > 255) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

// Turns the kind byte of an Invoke call into an automation Kind; any other byte gives nullopt,
// which Serve answers with InvalidArgs.
std::optional<Kind> KindOfWire(uchar wire) {
    switch (wire) {
        case kWireMethod:
            return Kind::Method;
        case kWireGet:
            return Kind::PropertyGet;
        case kWirePut:
            return Kind::PropertyPut;
        default:
            return std::nullopt;
    }
}

}  // namespace

Exports::Exports() = default;
Exports::~Exports() = default;

// An object exported again keeps the path it already has, so each object has a single path while
// exported. New paths take the next value of m_NextId, which only grows, so a path freed by Erase
// is not reused.
ObjectAddress Exports::Export(const ObjectRef& obj, const std::string& peer, bool creator) {
    std::string path;
    const auto known = m_PathOf.find(obj.get());
    if (known != m_PathOf.end()) {
        path = known->second;
    } else {
        path = std::string(kObjectsPath) + "/" + std::to_string(m_NextId++);
        m_PathOf.emplace(obj.get(), path);
        m_Entries.emplace(path, Entry{obj, {}, {}});
    }
    Entry& entry = m_Entries.at(path);
    // Only the first export marked as by the creator records it; DropPeer uses that peer to decide
    // which objects to Terminate.
    if (creator && entry.creator.empty()) entry.creator = peer;
    // Each export adds one reference for the peer, which the peer gives back through Release with
    // a count.
    ++entry.references[peer];
    Node::Instance().Watch(peer);
    // The address pairs this process's unique bus name with the object's path.
    return {Node::Instance().UniqueName(), path};
}

ObjectRef Exports::Find(const std::string& path) const {
    const auto it = m_Entries.find(path);
    return it == m_Entries.end() ? nullptr : it->second.object;
}

// Returns the object only when the peer holds a reference to it, so a peer cannot reach an object
// just by naming its path.
ObjectRef Exports::FindFor(const std::string& path, const std::string& peer) const {
    const auto it = m_Entries.find(path);
    if (it == m_Entries.end() || it->second.references.count(peer) == 0) return nullptr;
    return it->second.object;
}

// The grantor must hold a reference itself; the new peer gets one reference, which it gives back
// like any other.
bool Exports::Grant(const std::string& path, const std::string& grantor, const std::string& peer) {
    const auto it = m_Entries.find(path);
    if (it == m_Entries.end() || it->second.references.count(grantor) == 0) return false;
    ++it->second.references[peer];
    Node::Instance().Watch(peer);
    return true;
}

// An unknown path or a peer that holds nothing is ignored. Example: a peer holds 3 and releases 5,
// its count becomes 0 and its entry goes; if no peer remains, the object is erased.
void Exports::Release(const std::string& path, const std::string& peer, uint32_t count) {
    const auto it = m_Entries.find(path);
    if (it == m_Entries.end()) return;
    auto held = it->second.references.find(peer);
    if (held == it->second.references.end()) return;
    // A peer gives back at most what it holds.
    held->second -= std::min(held->second, count);
    if (held->second == 0) it->second.references.erase(held);
    if (it->second.references.empty()) Erase(it);
}

// Two passes: objects this peer created are told to Terminate first, then the peer's references
// are removed from every entry.
void Exports::DropPeer(const std::string& peer) {
    std::vector<ObjectRef> created;
    for (auto& [path, entry] : m_Entries) {
        if (entry.creator == peer) created.push_back(entry.object);
    }
    // Released as if the creator had called Terminate: the object ends what it does without
    // calling the creator again.
    for (const ObjectRef& obj : created) {
        // Errors from Terminate are swallowed so that one failing object does not stop the others
        // or the drop itself.
        automation::IgnoreAutomationErrors([&obj] {
            Args none;
            obj->invoke("Terminate", Kind::Method, none);
        });
    }
    // Dropping an object may release others: look each one up again.
    std::vector<std::string> paths;
    // Paths are copied first because Erase inside the loop changes m_Entries, which would break
    // iterating the map itself.
    for (const auto& [path, entry] : m_Entries) paths.push_back(path);
    for (const std::string& path : paths) {
        const auto it = m_Entries.find(path);
        if (it == m_Entries.end()) continue;
        it->second.references.erase(peer);
        if (it->second.references.empty()) Erase(it);
    }
}

// Takes a valid iterator into m_Entries; both maps are updated before the object's last reference
// here is dropped.
void Exports::Erase(std::map<std::string, Entry>::iterator it) {
    // The object may run code when it goes; keep it until the table is consistent.
    ObjectRef object = std::move(it->second.object);
    m_PathOf.erase(object.get());
    m_Entries.erase(it);
    object.reset();
    // The empty callback runs each time the last entry goes, after the object has been released.
    if (m_Entries.empty() && m_OnEmpty) m_OnEmpty();
}

// Returns false for anything but method calls and for other interfaces, so the connection deals
// with them; a call with no interface is accepted, as D-Bus allows that.
bool Exports::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    const QString interface = message.interface();
    if (!interface.isEmpty() && interface != kObjectInterfaceName &&
        interface != kPropertiesInterfaceName && !IsIntrospectCall(message))
        return false;
    // Served from the loop, outside the bus library's own locks: a member may call the peer
    // back and wait for it.
    message.setDelayedReply(true);
    // The message and connection are captured by value since Serve runs later; with the reply
    // delayed, Serve must send every answer itself.
    platform::PostToLoop([this, message, connection] { Serve(message, connection); });
    return true;
}

namespace {
bool IsGetAllCall(const QDBusMessage& message) {
    return message.interface() == kPropertiesInterfaceName &&
           message.member() == QLatin1String("GetAll");
}
}  // namespace

void Exports::Serve(const QDBusMessage& message, const QDBusConnection& connection) {
    Node& node = Node::Instance();
    const std::string sender = node.SenderOf(message, connection);
    const std::string path = message.path().toStdString();
    // A call that wants no reply still runs; the reply lambda just drops what it would send.
    const bool wantsReply = message.isReplyRequired();
    auto reply = [&](const QDBusMessage& r) {
        if (wantsReply) Node::Reply(connection, r);
    };
    if (IsIntrospectCall(message)) {
        reply(Introspection(message));
        return;
    }
    const auto it = m_Entries.find(path);
    if (it == m_Entries.end()) {
        reply(message.createErrorReply(QDBusError::UnknownObject,
                                       QStringLiteral("No object at %1").arg(message.path())));
        return;
    }
    // Access rule: the sender must hold a reference to this object; an empty sender never does.
    if (sender.empty() || it->second.references.count(sender) == 0) {
        if (IsGetAllCall(message)) {
            // The properties this peer may read: none. Tools that list an object's members
            // with their values (busctl introspect) still list them for any peer.
            reply(message.createReply(QVariant::fromValue(QVariantMap())));
            return;
        }
        reply(message.createErrorReply(
            QDBusError::AccessDenied,
            QStringLiteral(
                "Only the peer that created the object, or was handed it, may call it")));
        return;
    }
    // Get, Set and GetAll on the properties interface go to AnswerPropertyCall with references
    // scoped to the sender.
    if (message.interface() == kPropertiesInterfaceName) {
        // Keep the object while it serves the call, even if the call releases it.
        const ObjectRef object = it->second.object;
        PeerReferences refs(sender);
        reply(AnswerPropertyCall(message, *object, refs));
        return;
    }
    const std::string method = message.member().toStdString();
    const QList<QVariant> in = message.arguments();
    const QString signature = message.signature();

    // Release and Grant are handled by the table, not the object, and are matched before Invoke
    // and member names.
    if (method == "Release") {
        if (signature != QLatin1String("u")) {
            reply(message.createErrorReply(QDBusError::InvalidArgs,
                                           QStringLiteral("Release takes (u count)")));
            return;
        }
        Release(path, sender, in.at(0).toUInt());
        reply(message.createReply());
        return;
    }
    if (method == "Grant") {
        if (signature != QLatin1String("s")) {
            reply(message.createErrorReply(QDBusError::InvalidArgs,
                                           QStringLiteral("Grant takes (s peer)")));
            return;
        }
        // Only to a peer's own unique name: a well-known name changes hands, and "" is nobody.
        const QString peer = in.at(0).toString();
        // Example: ":1.42" passes; "org.example" and a lone ":" are refused.
        if (!peer.startsWith(QLatin1Char(':')) || peer.size() < 2) {
            reply(message.createErrorReply(QDBusError::InvalidArgs,
                                           QStringLiteral("Grant takes a unique bus name")));
            return;
        }
        // The sender's reference was checked above and nothing has changed since, so this Grant
        // finds both the entry and the grantor.
        Grant(path, sender, peer.toStdString());
        reply(message.createReply());
        return;
    }

    std::string member;
    Kind kind = Kind::Method;
    QVariant argList;
    // Invoke names the member and kind explicitly, so it reaches properties and names that are not
    // valid D-Bus method names.
    if (method == "Invoke") {
        if (signature != QLatin1String("syav")) {
            reply(message.createErrorReply(
                QDBusError::InvalidArgs,
                QStringLiteral("Invoke takes (s member, y kind, av args)")));
            return;
        }
        member = in.at(0).toString().toStdString();
        const auto k = KindOfWire(static_cast<uchar>(in.at(1).toUInt()));
        if (!k) {
            reply(message.createErrorReply(
                QDBusError::InvalidArgs,
                QStringLiteral("The kind is 1 (method), 2 (get) or 4 (put)")));
            return;
        }
        kind = *k;
        argList = in.at(2);
    } else {
        // A D-Bus method of a name the object does not have is unknown to D-Bus; Invoke of an
        // unknown member is an automation call, which the object answers with error 438.
        if (!HasMember(*it->second.object, method)) {
            reply(message.createErrorReply(
                QDBusError::UnknownMethod,
                QStringLiteral("The object has no member '%1'").arg(message.member())));
            return;
        }
        // A member-named call is always a method call; the kind stays Method.
        if (signature != QLatin1String("av")) {
            reply(message.createErrorReply(
                QDBusError::InvalidArgs,
                QStringLiteral("%1 takes (av args)").arg(message.member())));
            return;
        }
        member = method;
        argList = in.at(0);
    }

    // Keep the object while it serves the call, even if the call releases it.
    const ObjectRef object = it->second.object;
    PeerReferences refs(sender);
    try {
        // DecodeArgs may throw MalformedMessage, which is answered as InvalidArgs below.
        Args args = DecodeArgs(argList, refs);
        // The copy is taken before the call so that arguments changed by reference can be detected
        // afterwards.
        const Args given = args;
        const automation::Variant result = object->invoke(member, kind, args);
        // With no reply wanted, the result is dropped after the member has run.
        if (!wantsReply) return;
        QDBusMessage r = message.createReply();
        // The arguments go back only when the member changed one (by reference); an empty
        // list tells the caller that its arguments stand as they were.
        const bool changed = !SameValues(given, args);
        // Example: a member that sets its first argument from 1 to 2 gets the whole list sent
        // back; one that changes nothing sends an empty av.
        r << QVariant::fromValue(EncodeVariant(result, refs))
          << EncodeArgs(changed ? args : Args(), refs);
        Node::Reply(connection, r);
    } catch (const MalformedMessage& e) {
        reply(message.createErrorReply(QDBusError::InvalidArgs, QString::fromUtf8(e.what())));
    } catch (const automation::AutomationError& e) {
        // An automation error raised by the member becomes an error reply that carries it.
        reply(AutomationErrorReply(message, e));
    }
}

// True only when the peer created an entry and still holds a reference to that same entry.
bool Exports::HasCreated(const std::string& peer) const {
    for (const auto& [path, entry] : m_Entries)
        if (entry.creator == peer && entry.references.count(peer) != 0) return true;
    return false;
}

QDBusMessage Exports::Introspection(const QDBusMessage& message) const {
    const QString path = message.path();
    // The objects root is not an entry; it answers with the entries as children, each path without
    // the root and its slash, so root + "/7" lists as "7".
    if (path == QLatin1String(kObjectsPath)) {
        // The objects as children, for tools that walk the tree (busctl tree).
        QStringList children;
        for (const auto& [objectPath, entry] : m_Entries)
            children << QString::fromStdString(objectPath).mid(path.size() + 1);
        return message.createReply(IntrospectionDocument({}, false, children));
    }
    // For any other path, introspect returns "" when there is no entry, answered as UnknownObject.
    const QString interfaces = introspect(path);
    if (interfaces.isEmpty())
        return message.createErrorReply(QDBusError::UnknownObject,
                                        QStringLiteral("No object at %1").arg(path));
    return message.createReply(IntrospectionDocument(interfaces, true));
}

// The fixed methods Invoke, Release and Grant come first, then the object's own members.
QString Exports::introspect(const QString& path) const {
    const auto it = m_Entries.find(path.toStdString());
    if (it == m_Entries.end()) return {};
    QString xml = QStringLiteral("  <interface name=\"%1\">\n").arg(kObjectInterfaceName);
    xml += QStringLiteral(
        "    <method name=\"Invoke\">\n"
        "      <arg name=\"member\" type=\"s\" direction=\"in\"/>\n"
        "      <arg name=\"kind\" type=\"y\" direction=\"in\"/>\n"
        "      <arg name=\"args\" type=\"av\" direction=\"in\"/>\n"
        "      <arg name=\"result\" type=\"v\" direction=\"out\"/>\n"
        "      <arg name=\"changedArgs\" type=\"av\" direction=\"out\"/>\n"
        "    </method>\n"
        "    <method name=\"Release\">\n"
        "      <arg name=\"count\" type=\"u\" direction=\"in\"/>\n"
        "    </method>\n"
        "    <method name=\"Grant\">\n"
        "      <arg name=\"peer\" type=\"s\" direction=\"in\"/>\n"
        "    </method>\n");
    const automation::Dispatch& object = *it->second.object;
    const std::vector<automation::PropertyInfo> properties = object.Properties();
    auto isProperty = [&properties](const std::string& name) {
        for (const automation::PropertyInfo& property : properties)
            if (automation::NamesEqual(property.name, name)) return true;
        return false;
    };
    // Properties are listed as properties; every other member as a method of its own name
    // (late binding still lets a caller call a property's name as a method).
    for (const std::string& name : object.MemberNames()) {
        // Names that are not valid D-Bus names or that clash with the three fixed methods are left
        // out; callers still reach them through Invoke.
        if (IsMethodName(name) && !isProperty(name) && name != "Invoke" && name != "Release" &&
            name != "Grant")
            xml += MethodXml(QString::fromStdString(name));
    }
    // Properties with names that are not valid D-Bus names are left out too.
    for (const automation::PropertyInfo& property : properties)
        if (IsMethodName(property.name)) xml += PropertyXml(property);
    xml += QStringLiteral("  </interface>\n");
    return xml;
}

ObjectAddress PeerReferences::Export(const ObjectRef& obj) {
    // A null object is sent as an empty bus name with path "/".
    if (!obj) return {"", "/"};
    if (const auto* remote = dynamic_cast<const RemoteObject*>(obj.get())) {
        // An object owned by the peer itself goes back as it is; one owned by a third process is
        // granted to the peer first, and a failed Grant throws its error so the encoding fails.
        if (remote->Owner() != m_sPeer) {
            // Handing another process's object on: its owner lets the peer call it.
            Node& node = Node::Instance();
            QDBusMessage grant =
                node.NewCall(remote->Owner(), QString::fromStdString(remote->Path()),
                             QString::fromLatin1(kObjectInterface), QStringLiteral("Grant"));
            grant << QString::fromStdString(m_sPeer);
            const QDBusMessage reply = node.Call(remote->Owner(), grant, node.CallTimeoutMs());
            if (auto error = ErrorOfReply(reply)) throw *error;
        }
        return {remote->Owner(), remote->Path()};
    }
    // Any other object belongs to this process and is exported for the peer, not as its creator.
    return Node::Instance().Objects().Export(obj, m_sPeer);
}

ObjectRef PeerReferences::Import(const ObjectAddress& address) {
    Node& node = Node::Instance();
    // An address naming this process resolves only through FindFor, so an object the peer holds no
    // reference to raises ObjectDisconnected.
    if (address.busName == node.UniqueName()) {
        // Only an object the peer was handed comes back as ours.
        ObjectRef local = node.Objects().FindFor(address.path, m_sPeer);
        if (!local) automation::RaiseError(automation::err::ObjectDisconnected);
        return local;
    }
    // Addresses on any other bus name become a RemoteObject proxy.
    return RemoteObject::Import(address.busName, address.path);
}

}  // namespace bus
