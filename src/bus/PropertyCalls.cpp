/*
 * Answers the standard properties interface on an automation object by turning Get, Set and GetAll
 * into property gets and puts through Dispatch::invoke. AnswerPropertyCall checks the member and
 * its signature, then hands the call to one of three helpers. Each helper checks the interface
 * name and finds the property with its readable or writable flag, and throws Refusal when a check
 * fails. Refusals, malformed values and automation errors from the object are all caught in
 * AnswerPropertyCall and become error replies. Values cross through the caller's ReferenceTable,
 * so objects read are exported to it and objects written are imported from it.
 */
#include "bus/PropertyCalls.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusVariant>
#include <vector>

#include "automation/AutomationError.h"
#include "bus/BusNames.h"

namespace bus {

using automation::Args;
using automation::Kind;
using automation::PropertyInfo;
using automation::Variant;

namespace {

// Error names of the standard properties interface, used as they stand in the error replies below.
const QString kUnknownInterfaceError =
    QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface");
const QString kUnknownPropertyError = QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty");
const QString kReadOnlyError = QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly");
const QString kInvalidArgsError = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");

// A refusal that ends the call with a D-Bus error.
struct Refusal {
    // A D-Bus error name, one of the constants above, that createErrorReply puts on the reply.
    QString name;
    QString message;
};

// An empty interface name is accepted as meaning kObjectInterface, so tools that omit it still
// reach the properties.
void CheckInterface(const QString& interface) {
    if (!interface.isEmpty() && interface != QLatin1String(kObjectInterface))
        throw Refusal{kUnknownInterfaceError,
                      QStringLiteral("The object has no properties in '%1', only in '%2'")
                          .arg(interface, QLatin1String(kObjectInterface))};
}

// Returns the first listed property whose name NamesEqual matches. The copy carries the listed
// spelling, and that spelling is what invoke receives.
PropertyInfo FindProperty(const automation::Dispatch& object, const QString& name) {
    const std::string wanted = name.toStdString();
    for (const PropertyInfo& property : object.Properties())
        if (automation::NamesEqual(property.name, wanted)) return property;
    throw Refusal{kUnknownPropertyError,
                  QStringLiteral("The object has no property '%1'").arg(name)};
}

// Relies on AnswerPropertyCall having checked the signature "ss", so arguments 0 and 1 exist and
// are strings.
QDBusMessage Get(const QDBusMessage& call, automation::Dispatch& object, ReferenceTable& refs) {
    const QList<QVariant> in = call.arguments();
    CheckInterface(in.at(0).toString());
    const PropertyInfo property = FindProperty(object, in.at(1).toString());
    // A write-only property is refused with InvalidArgs, not PropertyReadOnly, which Set uses for
    // the opposite case.
    if (!property.readable)
        throw Refusal{kInvalidArgsError, QStringLiteral("The property '%1' can only be written")
                                             .arg(QString::fromStdString(property.name))};
    Args none;
    // An AutomationError thrown by the object passes up to AnswerPropertyCall, which turns it into
    // an automation error reply.
    const Variant value = object.invoke(property.name, Kind::PropertyGet, none);
    // Encoding can export object values into refs, so the caller gets references for them along
    // with the reply.
    return call.createReply(QVariant::fromValue(EncodeVariant(value, refs)));
}

// Relies on the signature "ssv" having been checked, so argument 2 is the value.
QDBusMessage Set(const QDBusMessage& call, automation::Dispatch& object, ReferenceTable& refs) {
    const QList<QVariant> in = call.arguments();
    CheckInterface(in.at(0).toString());
    const PropertyInfo property = FindProperty(object, in.at(1).toString());
    if (!property.writable)
        throw Refusal{kReadOnlyError, QStringLiteral("The property '%1' cannot be written")
                                          .arg(QString::fromStdString(property.name))};
    // A value the codec cannot read throws MalformedMessage, which ends as InvalidArgs.
    Args value{DecodeVariant(in.at(2), refs)};
    object.invoke(property.name, Kind::PropertyPut, value);
    // The put's result is dropped; Set answers with an empty reply.
    return call.createReply();
}

// Properties that cannot be read are skipped rather than refused, so GetAll succeeds on an object
// with write-only members.
QDBusMessage GetAll(const QDBusMessage& call, automation::Dispatch& object, ReferenceTable& refs) {
    CheckInterface(call.arguments().at(0).toString());
    // Every value is read before any is encoded: a failing read hands the caller no
    // references of the values read before it.
    std::vector<std::pair<QString, Variant>> values;
    for (const PropertyInfo& property : object.Properties()) {
        if (!property.readable) continue;
        Args none;
        values.emplace_back(QString::fromStdString(property.name),
                            object.invoke(property.name, Kind::PropertyGet, none));
    }
    // Builds the a{sv} reply by hand, with string keys and variant values.
    QDBusArgument all;
    all.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QDBusVariant>());
    for (const auto& [name, value] : values) {
        all.beginMapEntry();
        all << name << EncodeVariant(value, refs);
        all.endMapEntry();
    }
    all.endMap();
    return call.createReply(QVariant::fromValue(all));
}

}  // namespace

// Method names compare exactly here, unlike property names.
QDBusMessage AnswerPropertyCall(const QDBusMessage& call, automation::Dispatch& object,
                                ReferenceTable& refs) {
    const QString method = call.member();
    const QString signature = call.signature();
    try {
        if (method == QLatin1String("Get")) {
            if (signature != QLatin1String("ss"))
                throw Refusal{kInvalidArgsError, QStringLiteral("Get takes (s interface, s name)")};
            return Get(call, object, refs);
        }
        if (method == QLatin1String("Set")) {
            if (signature != QLatin1String("ssv"))
                throw Refusal{kInvalidArgsError,
                              QStringLiteral("Set takes (s interface, s name, v value)")};
            return Set(call, object, refs);
        }
        if (method == QLatin1String("GetAll")) {
            if (signature != QLatin1String("s"))
                throw Refusal{kInvalidArgsError, QStringLiteral("GetAll takes (s interface)")};
            return GetAll(call, object, refs);
        }
        // Any other member of the properties interface gets UnknownMethod naming the interface and
        // the member.
        return call.createErrorReply(QDBusError::UnknownMethod,
                                     QStringLiteral("%1 has no method '%2'")
                                         .arg(QLatin1String(kPropertiesInterface), method));
    } catch (const Refusal& refusal) {
        return call.createErrorReply(refusal.name, refusal.message);
    } catch (const MalformedMessage& e) {
        return call.createErrorReply(QDBusError::InvalidArgs, QString::fromUtf8(e.what()));
    } catch (const automation::AutomationError& e) {
        return AutomationErrorReply(call, e);
    }
}

}  // namespace bus
