#pragma once

#include <QDBusMessage>

#include "automation/Dispatch.h"
#include "bus/VariantCodec.h"

namespace bus {

// The standard interface through which D-Bus tools read and write properties.
inline constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";

// The answer to a call of kPropertiesInterface on an automation object, for the properties it
// lists (Dispatch::Properties), all in kObjectInterface (an empty interface name means it too):
//   Get(s interface, s name) -> v        a property get without arguments
//   Set(s interface, s name, v value)    a property put of that one value
//   GetAll(s interface) -> a{sv}         every property that can be read; an automation error
//                                        of one of them fails the call
// Values cross as the codec encodes them. Errors: another interface UnknownInterface, a name
// that is not a property UnknownProperty, a Set of a property that cannot be written
// PropertyReadOnly, a Get of one that cannot be read InvalidArgs, and an automation error of
// the member org.jantrel.Automation.Error. Names compare in any case, as member names do.
QDBusMessage AnswerPropertyCall(const QDBusMessage& call, automation::Dispatch& object,
                                ReferenceTable& refs);

}  // namespace bus
