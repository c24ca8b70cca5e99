#include "bus/VariantCodec.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusObjectPath>

#include "automation/VariantArray.h"
#include "bus/BusNames.h"

namespace bus {
using automation::Variant;
using automation::VarType;

namespace {
void Write(QDBusArgument& out, const Variant& v, ReferenceTable& refs);

QDBusVariant Enc(const Variant& v, ReferenceTable& refs) {
    switch (v.Type()) {
        case VarType::Empty:
            return QDBusVariant(QVariant::fromValue(uchar(0)));
        case VarType::Null:
            return QDBusVariant(QVariant::fromValue(uchar(1)));
        case VarType::Missing:
            return QDBusVariant(QVariant::fromValue(uchar(10)));
        case VarType::Boolean:
            return QDBusVariant(QVariant(v.AsBoolean()));
        case VarType::Integer:
            return QDBusVariant(QVariant::fromValue(qint16(v.AsInteger())));
        case VarType::Long:
            return QDBusVariant(QVariant::fromValue(qint32(v.AsLong())));
        case VarType::Double:
            return QDBusVariant(QVariant(v.AsDouble()));
        case VarType::String:
            return QDBusVariant(QVariant(QString::fromStdString(v.AsString())));
        default: {
            QDBusArgument arg;
            Write(arg, v, refs);
            return QDBusVariant(QVariant::fromValue(arg));
        }
    }
}

void Write(QDBusArgument& out, const Variant& v, ReferenceTable& refs) {
    switch (v.Type()) {
        case VarType::Single:
            out.beginStructure();
            out << double(v.AsSingle());
            out.endStructure();
            break;
        case VarType::Object: {
            ObjectAddress a = v.AsObject() ? refs.Export(v.AsObject()) : ObjectAddress{"", "/"};
            out.beginStructure();
            out << QString::fromStdString(a.busName)
                << QDBusObjectPath(QString::fromStdString(a.path));
            out.endStructure();
            break;
        }
        case VarType::Array: {
            const auto& arr = v.AsArray();
            out.beginStructure();
            out.beginArray(qMetaTypeId<QDBusVariant>() == 0 ? QMetaType()
                                                            : QMetaType::fromType<QDBusArgument>());
            out.endArray();
            out.endStructure();
            (void)arr;
            break;
        }
        default:
            break;
    }
}
}  // namespace

QDBusVariant EncodeVariant(const Variant& value, ReferenceTable& refs) {
    return Enc(value, refs);
}

Variant DecodeVariant(const QVariant& in, ReferenceTable& refs) {
    QVariant value = in;
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    switch (value.metaType().id()) {
        case QMetaType::UChar: {
            const uchar y = value.value<uchar>();
            if (y == 0) return Variant();
            if (y == 1) return Variant::Null();
            if (y == 10) return Variant::Missing();
            throw MalformedMessage("bad y");
        }
        case QMetaType::Bool:
            return Variant(value.toBool());
        case QMetaType::Short:
            return Variant(int16_t(value.value<qint16>()));
        case QMetaType::Int:
            return Variant(int32_t(value.toInt()));
        case QMetaType::Double:
            return Variant(value.toDouble());
        case QMetaType::QString:
            return Variant(value.toString().toStdString());
        default:
            break;
    }
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument arg = value.value<QDBusArgument>();
        const QString sig = arg.currentSignature();
        if (sig == QLatin1String("(d)")) {
            double d;
            arg.beginStructure();
            arg >> d;
            arg.endStructure();
            return Variant(float(d));
        }
        if (sig == QLatin1String("(so)")) {
            QString name;
            QDBusObjectPath path;
            arg.beginStructure();
            arg >> name >> path;
            arg.endStructure();
            if (name.isEmpty()) return Variant(automation::ObjectRef());
            return Variant(refs.Import({name.toStdString(), path.path().toStdString()}));
        }
    }
    throw MalformedMessage("unknown " + std::string(value.typeName() ? value.typeName() : "?"));
}

QVariant EncodeArgs(const automation::Args& args, ReferenceTable& refs) {
    QDBusArgument arg;
    arg.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const Variant& v : args) arg << Enc(v, refs);
    arg.endArray();
    return QVariant::fromValue(arg);
}

automation::Args DecodeArgs(const QVariant& value, ReferenceTable& refs) {
    automation::Args out;
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument arg = value.value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            QDBusVariant v;
            arg >> v;
            out.push_back(DecodeVariant(v.variant(), refs));
        }
        arg.endArray();
        return out;
    }
    for (const QVariant& v : value.toList()) out.push_back(DecodeVariant(v, refs));
    return out;
}

QDBusMessage AutomationErrorReply(const QDBusMessage& call, const automation::AutomationError& e) {
    QDBusMessage r = call.createErrorReply(QString::fromLatin1(kAutomationErrorName), QString());
    r.setArguments(
        {QString::fromStdString(e.Description()), e.Number(), QString::fromStdString(e.Source())});
    return r;
}

std::optional<automation::AutomationError> ErrorOfReply(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) return std::nullopt;
    const auto a = reply.arguments();
    if (reply.errorName() == QLatin1String(kAutomationErrorName) && a.size() == 3)
        return automation::AutomationError(a[1].toInt(), a[2].toString().toStdString(),
                                           a[0].toString().toStdString());
    int n = automation::err::ServerUnavailable;
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.AccessDenied"))
        n = automation::err::PermissionDenied;
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
        n = automation::err::MemberNotSupported;
    return automation::AutomationError(
        n, reply.errorName().toStdString(),
        automation::StandardDescription(n) + ": " + reply.errorMessage().toStdString());
}

}  // namespace bus
