/*
 * Translates automation Variants to and from D-Bus values, and builds and reads the automation
 * error reply. Scalars travel as basic D-Bus types. Empty, Null and Missing travel as a byte.
 * Single, Object and Array travel as the structures (d), (so) and (a(ii)av), each inside a
 * variant, and Strings travel as s or ay. Encoding first walks the whole value to check its
 * nesting, so writing never stops half way, and then Encode recurses. Decoding recurses through
 * Decode, and Entered keeps each QtDBus begin paired with its end when a MalformedMessage is
 * thrown. Objects pass through the ReferenceTable: Export when sent, Import when received.
 */
#include "bus/VariantCodec.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMetaType>
#include <QDBusObjectPath>

#include "automation/VariantArray.h"
#include "bus/BusNames.h"
#include "platform/system/Text.h"

namespace bus {
using automation::Bounds;
using automation::Variant;
using automation::VariantArray;
using automation::VarType;

namespace {
// The bounds of one dimension on the wire, (ii).
struct WireBounds {
    // The defaults, 0 and -1, describe an empty dimension.
    qint32 lower = 0;
    qint32 upper = -1;
};

// Writes one dimension's bounds as the structure (ii).
QDBusArgument& operator<<(QDBusArgument& out, const WireBounds& b) {
    out.beginStructure();
    out << b.lower << b.upper;
    out.endStructure();
    return out;
}

// Reads one (ii) back; ReadArray then checks whether the pair is consistent.
const QDBusArgument& operator>>(const QDBusArgument& in, WireBounds& b) {
    in.beginStructure();
    in >> b.lower >> b.upper;
    in.endStructure();
    return in;
}
}  // namespace
}  // namespace bus

// Declares the type to Qt's meta-type system so that qDBusRegisterMetaType and QMetaType::fromType
// can name it.
Q_DECLARE_METATYPE(bus::WireBounds)

namespace bus {
namespace {

// The type numbers that travel as y.
constexpr uchar kWireEmpty = 0;
constexpr uchar kWireNull = 1;
constexpr uchar kWireMissing = 10;

// The inner signatures that DecodeStructure tells the three structured kinds apart by.
const QLatin1String kSingleSignature("(d)");
const QLatin1String kObjectSignature("(so)");
const QLatin1String kArraySignature("(a(ii)av)");

// The static local runs the registration once, on the first call of any public entry, before any
// array crosses.
void RegisterWireTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<WireBounds>();
        return true;
    }();
    (void)registered;
}

// A structure or array that decoding has entered, left again however decoding ends: QtDBus
// keeps the enclosing reader aside until the matching end, and loses it (with its message) when
// an exception skips that end.
class Entered {
  public:
    enum class Container { Structure, Array };
    // Begins the container at construction so that the destructor always has a matching end to
    // call.
    Entered(const QDBusArgument& in, Container container) : m_In(in), m_Container(container) {
        if (m_Container == Container::Structure)
            m_In.beginStructure();
        else
            m_In.beginArray();
    }
    ~Entered() {
        if (m_Container == Container::Structure)
            m_In.endStructure();
        else
            m_In.endArray();
    }
    // Copying is refused because a copy would end the same container a second time.
    Entered(const Entered&) = delete;
    Entered& operator=(const Entered&) = delete;

  private:
    const QDBusArgument& m_In;
    Container m_Container;
};

// Refuses a value with arrays nested deeper than the limit before any of it is written, so that
// encoding never stops half way (QtDBus would lose the containers left open).
void CheckNesting(const Variant& v, int depth) {
    // Only arrays nest, so any other value passes at any depth.
    if (v.Type() != VarType::Array) return;
    // The top-level value starts at depth 0, and ReadArray applies the same test at the same
    // depth, so whatever passes here can also be decoded.
    if (depth >= kMaxNesting) throw MalformedMessage("arrays are nested too deeply");
    const VariantArray& array = v.AsArray();
    // An empty array has no elements to visit.
    if (array.Size() == 0) return;
    // Arrays have one or two dimensions here, matching what ReadArray accepts.
    if (array.Dimensions() == 1) {
        for (int32_t i = array.LBound(1); i <= array.UBound(1); ++i)
            CheckNesting(array.At(i), depth + 1);
    } else {
        for (int32_t j = array.LBound(2); j <= array.UBound(2); ++j)
            for (int32_t i = array.LBound(1); i <= array.UBound(1); ++i)
                CheckNesting(array.At(i, j), depth + 1);
    }
}

QDBusVariant Encode(const Variant& v, ReferenceTable& refs, int depth);

// Writes the bounds array first and the elements after it, which is the order ReadArray reads them
// in.
void WriteArray(QDBusArgument& out, const VariantArray& array, ReferenceTable& refs, int depth) {
    out.beginStructure();
    out.beginArray(QMetaType::fromType<WireBounds>());
    for (int d = 1; d <= array.Dimensions(); ++d)
        out << WireBounds{array.LBound(d), array.UBound(d)};
    out.endArray();
    out.beginArray(QMetaType::fromType<QDBusVariant>());
    // For bounds (1,2),(1,3), six elements go out in this order: (1,1), (2,1), (1,2), (2,2),
    // (1,3), (2,3).
    if (array.Dimensions() == 1) {
        for (int32_t i = array.LBound(1); array.Size() > 0 && i <= array.UBound(1); ++i)
            out << Encode(array.At(i), refs, depth + 1);
    } else if (array.Size() > 0) {
        // Storage order: the first index runs fastest.
        for (int32_t j = array.LBound(2); j <= array.UBound(2); ++j)
            for (int32_t i = array.LBound(1); i <= array.UBound(1); ++i)
                out << Encode(array.At(i, j), refs, depth + 1);
    }
    out.endArray();
    out.endStructure();
}

// Builds the structure in a standalone QDBusArgument and wraps it in a variant, so the variant
// carries the structure's own signature.
QDBusVariant Structured(const Variant& v, ReferenceTable& refs, int depth) {
    QDBusArgument out;
    switch (v.Type()) {
        case VarType::Single:
            out.beginStructure();
            // D-Bus has no single-precision type, so the value is widened to double;
            // DecodeStructure narrows it back.
            out << double(v.AsSingle());
            out.endStructure();
            break;
        case VarType::Object: {
            // A null object goes as an empty bus name with the root path, because an object path
            // cannot be empty; DecodeStructure reads an empty name as null.
            const ObjectAddress a =
                v.AsObject() ? refs.Export(v.AsObject()) : ObjectAddress{std::string(), "/"};
            out.beginStructure();
            out << QString::fromStdString(a.busName)
                << QDBusObjectPath(QString::fromStdString(a.path));
            out.endStructure();
            break;
        }
        default:
            // Encode sends only Array to this branch, so AsArray holds here.
            WriteArray(out, v.AsArray(), refs, depth);
            break;
    }
    return QDBusVariant(QVariant::fromValue(out));
}

// A text in either of its wire forms, s or ay; nullopt for any other value.
std::optional<std::string> TextOfWire(const QVariant& value) {
    // Either wire form of a String decodes back to a String.
    if (value.metaType().id() == QMetaType::QString) return value.toString().toStdString();
    if (value.metaType().id() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        return std::string(bytes.constData(), std::size_t(bytes.size()));
    }
    return std::nullopt;
}

// A String as s when D-Bus can carry it as text, else as its bytes (ay).
QDBusVariant EncodeString(const std::string& text) {
    // A D-Bus string must be valid UTF-8 without NUL. For example, the three bytes "a", NUL, "b"
    // go as an ay of three bytes.
    if (text.find('\0') == std::string::npos && platform::IsValidUtf8(text))
        return QDBusVariant(QVariant(QString::fromStdString(text)));
    return QDBusVariant(QVariant(QByteArray(text.data(), qsizetype(text.size()))));
}

// Integer goes as n (16-bit) and Long as i (32-bit), so Decode tells them apart by their wire
// type.
QDBusVariant Encode(const Variant& v, ReferenceTable& refs, int depth) {
    switch (v.Type()) {
        case VarType::Empty:
            return QDBusVariant(QVariant::fromValue(kWireEmpty));
        case VarType::Null:
            return QDBusVariant(QVariant::fromValue(kWireNull));
        case VarType::Missing:
            return QDBusVariant(QVariant::fromValue(kWireMissing));
        case VarType::Boolean:
            return QDBusVariant(QVariant(v.AsBoolean()));
        case VarType::Integer:
            return QDBusVariant(QVariant::fromValue(qint16(v.AsInteger())));
        case VarType::Long:
            return QDBusVariant(QVariant::fromValue(qint32(v.AsLong())));
        case VarType::Double:
            return QDBusVariant(QVariant(v.AsDouble()));
        case VarType::String:
            return EncodeString(v.AsString());
        case VarType::Single:
        case VarType::Object:
        case VarType::Array:
            return Structured(v, refs, depth);
    }
    // Reached only for a type value outside the enumerators handled above.
    throw MalformedMessage("a value of an unknown type cannot be sent");
}

// Names a value for error messages: a structure by its D-Bus signature in quotes, anything else by
// its Qt type name.
std::string TypeName(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return "'" + value.value<QDBusArgument>().currentSignature().toStdString() + "'";
    return value.typeName() ? value.typeName() : "an unknown type";
}

Variant Decode(const QVariant& in, ReferenceTable& refs, int depth);

// Decodes the elements of an av that `in` is positioned on.
void ReadElements(const QDBusArgument& in, std::vector<Variant>& out, ReferenceTable& refs,
                  int depth, std::size_t limit) {
    // Entered ends the array even when Decode throws for an element.
    const Entered elements(in, Entered::Container::Array);
    while (!in.atEnd()) {
        // Checked before the next element is read, so an extra element is refused without being
        // decoded. With a limit of 2, a third element throws.
        if (out.size() >= limit)
            throw MalformedMessage("an array has more elements than its bounds");
        QDBusVariant element;
        in >> element;
        out.push_back(Decode(element.variant(), refs, depth + 1));
    }
}

Variant ReadArray(const QDBusArgument& in, ReferenceTable& refs, int depth) {
    if (depth >= kMaxNesting) throw MalformedMessage("arrays are nested too deeply");
    std::vector<Variant> elements;
    std::vector<Bounds> dims;
    // The element count is the product of the dimension sizes, built up one factor at a time.
    uint64_t count = 1;
    {
        const Entered structure(in, Entered::Container::Structure);
        {
            const Entered bounds(in, Entered::Container::Array);
            while (!in.atEnd()) {
                if (dims.size() == 2)
                    throw MalformedMessage("an array has more than two dimensions");
                WireBounds b;
                in >> b;
                // Compared in 64 bits so that a lower bound of INT32_MIN cannot overflow. The
                // bounds (5,4) give an empty dimension; the bounds (5,3) are refused.
                if (int64_t(b.upper) < int64_t(b.lower) - 1)
                    throw MalformedMessage("an array's upper bound is below its lower bound");
                dims.push_back({b.lower, b.upper});
            }
        }
        if (dims.empty()) throw MalformedMessage("an array has no dimensions");
        // Each factor is checked before it multiplies, so the product cannot wrap around.
        for (const Bounds& b : dims) {
            // A dimension with bounds such as (0,-1) gives a factor of 0, so the whole array is
            // empty whatever the other dimension says.
            count *= uint64_t(int64_t(b.upper) - int64_t(b.lower) + 1);
            if (count > kMaxElements)
                throw MalformedMessage("an array has more than " + std::to_string(kMaxElements) +
                                       " elements");
        }
        // Reserving is bounded, because count has already been checked against kMaxElements.
        elements.reserve(std::size_t(count));
        // The limit refuses extra elements here; too few are caught after the structure has been
        // left.
        ReadElements(in, elements, refs, depth, std::size_t(count));
    }
    // Checked once both Entered scopes have closed, so the reader is back at the enclosing level
    // when this throws.
    if (elements.size() != count)
        throw MalformedMessage("an array has " + std::to_string(elements.size()) +
                               " elements where its bounds need " + std::to_string(count));
    // The arrays are made with the received bounds, so lower bounds other than 0 survive the trip.
    VariantArray array = dims.size() == 1 ? VariantArray(dims[0]) : VariantArray(dims[0], dims[1]);
    std::size_t k = 0;
    if (dims.size() == 1) {
        for (int32_t i = dims[0].lower; count > 0 && i <= dims[0].upper; ++i)
            array.At(i) = std::move(elements[k++]);
    } else if (count > 0) {
        // Uses the same order as WriteArray, with the first index running fastest, so k walks the
        // elements in the order they were sent.
        for (int32_t j = dims[1].lower; j <= dims[1].upper; ++j)
            for (int32_t i = dims[0].lower; i <= dims[0].upper; ++i)
                array.At(i, j) = std::move(elements[k++]);
    }
    return Variant(std::move(array));
}

// Chooses the decoding by the structure's signature; any other structure is not an automation
// value.
Variant DecodeStructure(const QDBusArgument& in, ReferenceTable& refs, int depth) {
    const QString signature = in.currentSignature();
    if (signature == kSingleSignature) {
        double d = 0;
        in.beginStructure();
        in >> d;
        in.endStructure();
        // Narrows back the double that Structured widened from a Single.
        return Variant(static_cast<float>(d));
    }
    if (signature == kObjectSignature) {
        QString name;
        QDBusObjectPath path;
        in.beginStructure();
        in >> name >> path;
        in.endStructure();
        // An empty bus name is how Structured sends a null object.
        if (name.isEmpty()) return Variant(automation::ObjectRef());
        // The address is imported through refs, which makes the object usable on this side.
        return Variant(refs.Import({name.toStdString(), path.path().toStdString()}));
    }
    if (signature == kArraySignature) return ReadArray(in, refs, depth);
    throw MalformedMessage("a value of type '" + signature.toStdString() +
                           "' is not an automation value");
}

// Unwraps one level of variant, because elements and arguments arrive as v.
Variant Decode(const QVariant& in, ReferenceTable& refs, int depth) {
    QVariant value = in;
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    switch (value.metaType().id()) {
        case QMetaType::UChar:
            switch (value.value<uchar>()) {
                case kWireEmpty:
                    return Variant();
                case kWireNull:
                    return Variant::Null();
                case kWireMissing:
                    return Variant::Missing();
                default:
                    throw MalformedMessage("the byte " + std::to_string(value.value<uchar>()) +
                                           " names no automation value");
            }
        case QMetaType::Bool:
            return Variant(value.toBool());
        case QMetaType::Short:
            return Variant(int16_t(value.value<qint16>()));
        case QMetaType::Int:
            return Variant(int32_t(value.value<qint32>()));
        case QMetaType::Double:
            return Variant(value.toDouble());
        case QMetaType::QString:
        case QMetaType::QByteArray:
            // Cannot be nullopt, since the type is one of the two that TextOfWire accepts.
            return Variant(*TextOfWire(value));
        default:
            break;
    }
    // Structures arrive as a QDBusArgument, not as a basic type.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return DecodeStructure(value.value<QDBusArgument>(), refs, depth);
    throw MalformedMessage("a value of type " + TypeName(value) + " is not an automation value");
}
}  // namespace

QDBusVariant EncodeVariant(const Variant& value, ReferenceTable& refs) {
    RegisterWireTypes();
    // The nesting check runs before anything is written, so a refused value leaves no container
    // open.
    CheckNesting(value, 0);
    return Encode(value, refs, 0);
}

Variant DecodeVariant(const QVariant& value, ReferenceTable& refs) {
    RegisterWireTypes();
    return Decode(value, refs, 0);
}

// The argument count and the nesting of every argument are checked before the av is begun.
QVariant EncodeArgs(const automation::Args& args, ReferenceTable& refs) {
    RegisterWireTypes();
    if (args.size() > kMaxArguments)
        throw MalformedMessage("a call has more than " + std::to_string(kMaxArguments) +
                               " arguments");
    for (const Variant& v : args) CheckNesting(v, 0);
    QDBusArgument out;
    out.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const Variant& v : args) out << Encode(v, refs, 0);
    out.endArray();
    return QVariant::fromValue(out);
}

// Accepts only an av.
automation::Args DecodeArgs(const QVariant& value, ReferenceTable& refs) {
    RegisterWireTypes();
    automation::Args out;
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        throw MalformedMessage("the arguments are " + TypeName(value) + ", not 'av'");
    const QDBusArgument in = value.value<QDBusArgument>();
    if (in.currentSignature() != QLatin1String("av"))
        throw MalformedMessage("the arguments are " + TypeName(value) + ", not 'av'");
    std::vector<Variant> elements;
    {
        const Entered list(in, Entered::Container::Array);
        while (!in.atEnd()) {
            // The count is checked before the next argument is decoded, so an over-long list stops
            // early.
            if (elements.size() >= kMaxArguments)
                throw MalformedMessage("a call has more than " + std::to_string(kMaxArguments) +
                                       " arguments");
            QDBusVariant element;
            in >> element;
            // Each argument starts again at depth 0, so nesting is counted within each argument,
            // not across the list.
            elements.push_back(Decode(element.variant(), refs, 0));
        }
    }
    // out receives the arguments only once all of them have decoded.
    out.assign(std::make_move_iterator(elements.begin()), std::make_move_iterator(elements.end()));
    return out;
}

namespace {
// A text of an error as Strings cross: s, or ay when D-Bus cannot carry it as s.
QVariant WireText(const std::string& text) {
    // Error texts use the same s-or-ay choice as String values, so ErrorOfReply can read them with
    // TextOfWire.
    return EncodeString(text).variant();
}

}  // namespace

QDBusMessage AutomationErrorReply(const QDBusMessage& call, const automation::AutomationError& e) {
    // The three parts are the error's arguments; the message text (which QtDBus would put
    // before them as an extra argument) stays empty.
    QDBusMessage reply =
        call.createErrorReply(QString::fromLatin1(kAutomationErrorName), QString());
    // The order description, number (i), source is the order that ErrorOfReply reads back.
    reply.setArguments({WireText(e.Description()), e.Number(), WireText(e.Source())});
    return reply;
}

// Returns nullopt for a reply that is not an error. Any other error becomes an AutomationError.
std::optional<automation::AutomationError> ErrorOfReply(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) return std::nullopt;
    const QVariantList a = reply.arguments();
    if (reply.errorName() == QLatin1String(kAutomationErrorName)) {
        // (description, number, source), possibly after a message text.
        const qsizetype first = a.size() - 3;
        // Only an i is accepted as the number. An automation error with other arguments falls
        // through to the mapping below.
        if (first >= 0 && a[first + 1].metaType().id() == QMetaType::Int) {
            const auto description = TextOfWire(a[first]);
            const auto source = TextOfWire(a[first + 2]);
            if (description && source)
                return automation::AutomationError(a[first + 1].toInt(), *source, *description);
        }
    }
    // Error names not mapped below, including an automation error that could not be read, become
    // ServerUnavailable.
    int number = automation::err::ServerUnavailable;
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.AccessDenied"))
        number = automation::err::PermissionDenied;
    else if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
        number = automation::err::MemberNotSupported;
    else if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs"))
        number = automation::err::InvalidProcedureCall;
    else if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownObject"))
        number = automation::err::ObjectDisconnected;
    // The source is the D-Bus error name, and the description is the number's standard text with
    // the error message added when there is one.
    std::string description = automation::StandardDescription(number);
    if (!reply.errorMessage().isEmpty()) description += ": " + reply.errorMessage().toStdString();
    return automation::AutomationError(number, reply.errorName().toStdString(), description);
}

}  // namespace bus
