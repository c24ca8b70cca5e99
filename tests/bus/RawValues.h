/*
 * Builds D-Bus values by hand with QDBusArgument, so tests can put into a message shapes that the
 * bridge's encoder refuses or never makes, such as wrong element counts, extra dimensions or deep
 * nesting. RawArray writes a structure holding an array of (ii) bounds and then an array of
 * variant elements. RawArgs wraps variants as the av argument list, and Nested and Structure build
 * on these.
 */
#pragma once

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <functional>
#include <utility>
#include <vector>

// Values built by hand for messages, to send what the bridge's own encoding never makes.
namespace testing_support::raw {

// One dimension's lower and upper bound, streamed as an (ii) structure.
struct RawBounds {
    qint32 lower = 0;
    qint32 upper = 0;
};
inline QDBusArgument& operator<<(QDBusArgument& out, const RawBounds& b) {
    out.beginStructure();
    out << b.lower << b.upper;
    out.endStructure();
    return out;
}
inline const QDBusArgument& operator>>(const QDBusArgument& in, RawBounds& b) {
    in.beginStructure();
    in >> b.lower >> b.upper;
    in.endStructure();
    return in;
}
}  // namespace testing_support::raw
// The macro must stand at global scope, so the namespace is closed before it and opened again
// after it.
Q_DECLARE_METATYPE(testing_support::raw::RawBounds)
namespace testing_support::raw {

inline QDBusVariant Byte(uchar y) {
    return QDBusVariant(QVariant::fromValue(y));
}

inline QDBusVariant RawArray(const std::vector<std::pair<qint32, qint32>>& bounds,
                             const std::vector<QDBusVariant>& elements, std::size_t repeat = 1) {
    // The bounds type is registered with D-Bus so that beginArray can take its metatype.
    qDBusRegisterMetaType<RawBounds>();
    QDBusArgument out;
    out.beginStructure();
    out.beginArray(QMetaType::fromType<RawBounds>());
    for (const auto& [lower, upper] : bounds) out << RawBounds{lower, upper};
    out.endArray();
    out.beginArray(QMetaType::fromType<QDBusVariant>());
    // The element list is written repeat times, so a huge count needs no huge vector: three
    // elements repeated twice give six.
    for (std::size_t r = 0; r < repeat; ++r)
        for (const QDBusVariant& e : elements) out << e;
    out.endArray();
    out.endStructure();
    return QDBusVariant(QVariant::fromValue(out));
}

inline QVariant RawArgs(const std::vector<QDBusVariant>& values) {
    QDBusArgument out;
    out.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const QDBusVariant& v : values) out << v;
    out.endArray();
    return QVariant::fromValue(out);
}

// Each pass wraps the previous value as the single element of a {0, 0} array, so depth 2 gives two
// arrays around one byte.
inline QDBusVariant Nested(int depth) {
    QDBusVariant v = Byte(0);
    for (int d = 0; d < depth; ++d) v = RawArray({{0, 0}}, {v});
    return v;
}

inline QDBusVariant Structure(const std::function<void(QDBusArgument&)>& write) {
    QDBusArgument out;
    out.beginStructure();
    write(out);
    out.endStructure();
    return QDBusVariant(QVariant::fromValue(out));
}

}  // namespace testing_support::raw
