#include "bus/RemoteObject.h"

#include <map>
#include <utility>

#include "automation/AutomationError.h"
#include "bus/BusNames.h"
#include "bus/Exports.h"
#include "bus/Node.h"

namespace bus {

namespace {
// Whether a member can be called as a D-Bus method of its own name: a valid member name (ASCII
// letters, digits and underscores, not starting with a digit, at most 255) that is not one of
// the object interface's own methods.
bool IsOwnMethodName(const QString& name) {
    if (name.isEmpty() || name.size() > 255 || name.front().isDigit()) return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok =
            (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok) return false;
    }
    for (const char* reserved : {"Invoke", "Release", "Grant"})
        if (name.compare(QLatin1String(reserved), Qt::CaseInsensitive) == 0) return false;
    return true;
}
}  // namespace

using automation::Args;
using automation::Variant;

namespace {

// The proxies that exist, so that an object imported twice has one proxy.
std::map<std::pair<std::string, std::string>, std::weak_ptr<RemoteObject>>& Proxies() {
    static auto* proxies =
        new std::map<std::pair<std::string, std::string>, std::weak_ptr<RemoteObject>>();
    return *proxies;
}

uchar WireKind(automation::Kind kind) {
    switch (kind) {
        case automation::Kind::PropertyGet:
            return kWireGet;
        case automation::Kind::PropertyPut:
            return kWirePut;
        case automation::Kind::Method:
            break;
    }
    return kWireMethod;
}

}  // namespace

RemoteObject::RemoteObject(std::string owner, std::string path)
    : m_sOwner(std::move(owner)), m_sPath(std::move(path)) {}

std::shared_ptr<RemoteObject> RemoteObject::Import(const std::string& owner,
                                                   const std::string& path) {
    auto& proxies = Proxies();
    const auto key = std::make_pair(owner, path);
    std::shared_ptr<RemoteObject> proxy;
    if (const auto it = proxies.find(key); it != proxies.end()) proxy = it->second.lock();
    if (!proxy) {
        proxy = std::shared_ptr<RemoteObject>(new RemoteObject(owner, path));
        proxies[key] = proxy;
    }
    ++proxy->m_lReferences;
    return proxy;
}

RemoteObject::~RemoteObject() {
    auto& proxies = Proxies();
    const auto key = std::make_pair(m_sOwner, m_sPath);
    if (const auto it = proxies.find(key); it != proxies.end() && it->second.expired())
        proxies.erase(it);
    Node& node = Node::Instance();
    if (m_lReferences == 0 || !node.Connected() || node.IsLost(m_sOwner)) return;
    QDBusMessage release =
        node.NewCall(m_sOwner, QString::fromStdString(m_sPath),
                     QString::fromLatin1(kObjectInterface), QStringLiteral("Release"));
    release << m_lReferences;
    node.Send(m_sOwner, release);
}

Variant RemoteObject::invoke(std::string_view member, automation::Kind kind, Args& args) {
    Node& node = Node::Instance();
    PeerReferences refs(m_sOwner);
    const QString name = QString::fromUtf8(member.data(), static_cast<qsizetype>(member.size()));
    // A method goes as the D-Bus method of its own name (less to marshal than Invoke's three
    // arguments); properties, and members whose names D-Bus does not take or the object
    // interface uses itself, go through Invoke.
    const bool ownMethod = kind == automation::Kind::Method && IsOwnMethodName(name);
    QDBusMessage call = node.NewCall(m_sOwner, QString::fromStdString(m_sPath),
                                     QString::fromLatin1(kObjectInterface),
                                     ownMethod ? name : QStringLiteral("Invoke"));
    if (!ownMethod) call << name << QVariant::fromValue(WireKind(kind));
    call << EncodeArgs(args, refs);
    const QDBusMessage reply = node.Call(m_sOwner, call, node.CallTimeoutMs());
    // The object answers a D-Bus method of a name it does not have with UnknownMethod, where
    // Invoke gets error 438 from the object: the caller sees the same error either way.
    if (ownMethod && reply.type() == QDBusMessage::ErrorMessage &&
        reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
        automation::RaiseMemberNotSupported();
    if (auto error = ErrorOfReply(reply)) throw *error;
    const QList<QVariant> out = reply.arguments();
    if (out.size() != 2 || reply.signature() != QLatin1String("vav")) {
        throw automation::AutomationError(
            automation::err::ServerUnavailable, "bus",
            "The reply of " + std::string(member) + " does not have the form (v result, av args)");
    }
    try {
        Args changed = DecodeArgs(out.at(1), refs);
        // By-reference arguments come back changed.
        for (std::size_t i = 0; i < args.size() && i < changed.size(); ++i)
            args[i] = std::move(changed[i]);
        return DecodeVariant(out.at(0), refs);
    } catch (const MalformedMessage& e) {
        throw automation::AutomationError(automation::err::ServerUnavailable, "bus",
                                          std::string("The reply cannot be read: ") + e.what());
    }
}

std::vector<std::string> RemoteObject::MemberNames() const {
    return {};
}

}  // namespace bus
