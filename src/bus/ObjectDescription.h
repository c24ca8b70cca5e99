#pragma once

#include <QDBusMessage>
#include <QString>
#include <QStringList>

namespace bus {

// Introspection data as D-Bus tools read it (busctl introspect, gdbus introspect): a whole
// document, written here rather than by the bus library so that it holds nothing but what every
// D-Bus program understands (the library adds annotations of its own, meaningful to no other
// program).

// The document of an object: the interfaces that every D-Bus object answers, Introspectable and
// Peer, then Properties when the object serves it, then `interfaces` (the object's own
// <interface> elements) and a <node> element for each of `children`.
QString IntrospectionDocument(const QString& interfaces, bool withProperties,
                              const QStringList& children = {});

// Whether a call asks for the introspection data (with or without the interface's name).
bool IsIntrospectCall(const QDBusMessage& message);

}  // namespace bus
