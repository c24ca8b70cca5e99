/*
 * Builds the introspection XML that exported objects return and recognizes calls asking for it.
 * IntrospectionDocument joins fixed fragments in a set order: the root, Introspectable, Peer, and
 * Properties when asked for, then the caller's interface text and one child node per name, then
 * the closing root. Each fragment is indented as a direct child of the root.
 */
#include "bus/ObjectDescription.h"

#include "bus/PropertyCalls.h"

namespace bus {

namespace {

// The document's root; D-Bus tools need no document type declaration before it.
const char* const kDocumentHead = "<node>\n";

const char* const kIntrospectableXml =
    "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
    "    <method name=\"Introspect\">\n"
    "      <arg name=\"xml_data\" type=\"s\" direction=\"out\"/>\n"
    "    </method>\n"
    "  </interface>\n";

const char* const kPeerXml =
    "  <interface name=\"org.freedesktop.DBus.Peer\">\n"
    "    <method name=\"Ping\"/>\n"
    "    <method name=\"GetMachineId\">\n"
    "      <arg name=\"machine_uuid\" type=\"s\" direction=\"out\"/>\n"
    "    </method>\n"
    "  </interface>\n";

// The methods only: the objects never send PropertiesChanged.
const char* const kPropertiesMethodsXml =
    "    <method name=\"Get\">\n"
    "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"property_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"value\" type=\"v\" direction=\"out\"/>\n"
    "    </method>\n"
    "    <method name=\"Set\">\n"
    "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"property_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"value\" type=\"v\" direction=\"in\"/>\n"
    "    </method>\n"
    "    <method name=\"GetAll\">\n"
    "      <arg name=\"interface_name\" type=\"s\" direction=\"in\"/>\n"
    "      <arg name=\"properties\" type=\"a{sv}\" direction=\"out\"/>\n"
    "    </method>\n";

}  // namespace

bool IsIntrospectCall(const QDBusMessage& message) {
    const QString interface = message.interface();
    // A call that carries arguments is not taken as Introspect. A call with no interface name is
    // also accepted, since D-Bus lets a caller leave the interface out.
    return message.type() == QDBusMessage::MethodCallMessage &&
           message.member() == QLatin1String("Introspect") && message.signature().isEmpty() &&
           (interface.isEmpty() ||
            interface == QLatin1String("org.freedesktop.DBus.Introspectable"));
}

QString IntrospectionDocument(const QString& interfaces, bool withProperties,
                              const QStringList& children) {
    QString xml = QString::fromLatin1(kDocumentHead);
    xml += QString::fromLatin1(kIntrospectableXml);
    xml += QString::fromLatin1(kPeerXml);
    if (withProperties) {
        // The Properties element is opened and closed here around the fragment that holds its
        // methods only.
        xml +=
            QStringLiteral("  <interface name=\"%1\">\n").arg(QLatin1String(kPropertiesInterface));
        xml += QString::fromLatin1(kPropertiesMethodsXml);
        xml += QStringLiteral("  </interface>\n");
    }
    // The caller's text goes in unchanged, so it must already be whole <interface> elements.
    xml += interfaces;
    for (const QString& child : children)
        xml += QStringLiteral("  <node name=\"%1\"/>\n").arg(child.toHtmlEscaped());
    xml += QStringLiteral("</node>\n");
    return xml;
}

}  // namespace bus
