#pragma once

#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>
#include <optional>
#include <stdexcept>
#include <string>

#include "automation/AutomationError.h"
#include "automation/Dispatch.h"
#include "automation/Variant.h"

// Automation values on D-Bus. Each Variant crosses as a D-Bus variant whose signature tells
// its type:
//
//   Empty   y 0          Null   y 1          Missing   y 10   (the automation type numbers)
//   Boolean b            Integer n           Long      i
//   Single  (d)          Double  d           String    s, or ay (see below)
//   Object  (so)         the exporter's unique bus name and the object's path; Nothing is
//                        ("", "/")
//   Array   (a(ii)av)    the bounds (lower, upper) of each of its one or two dimensions, then
//                        the elements in storage order (the first index runs fastest)
//
// A String is text of any bytes, a NUL included, where D-Bus strings hold well-formed UTF-8
// without NUL only: a String that D-Bus cannot carry as s (one that holds a NUL, or bytes that
// are not well-formed UTF-8, such as a file name in another encoding) crosses as ay, its bytes
// exactly, and arrives as the same String. Either form decodes to a String.
//
// Argument lists cross as av.
namespace bus {

// Where an object reference points.
struct ObjectAddress {
    std::string busName;
    std::string path;
};

// What turns objects into references and back; the transport implements it for one peer.
class ReferenceTable {
  public:
    virtual ~ReferenceTable() = default;
    // The address under which the peer reaches obj (exported and counted for the peer when it
    // is a local object; the original's address when obj is a proxy).
    virtual ObjectAddress Export(const automation::ObjectRef& obj) = 0;
    // The object an address names: a local object, or a proxy that holds one reference.
    // Raises an AutomationError when the address cannot be reached.
    virtual automation::ObjectRef Import(const ObjectAddress& address) = 0;
};

// A message whose arguments do not have the form described above (wrong signature, bad
// bounds, too large, too deep). The server answers it with
// org.freedesktop.DBus.Error.InvalidArgs and the what() text.
class MalformedMessage : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Limits of what one message may carry.
inline constexpr int kMaxNesting = 16;  // arrays inside arrays (D-Bus allows about 20)
inline constexpr std::size_t kMaxElements = 1u << 20;  // elements of one array, all dims
inline constexpr std::size_t kMaxArguments = 1024;     // arguments of one call

QDBusVariant EncodeVariant(const automation::Variant& value, ReferenceTable& refs);
// value is one D-Bus variant as QtDBus delivers it (a QDBusVariant, or the QVariant inside).
automation::Variant DecodeVariant(const QVariant& value, ReferenceTable& refs);

// An argument list as av, and back.
QVariant EncodeArgs(const automation::Args& args, ReferenceTable& refs);
automation::Args DecodeArgs(const QVariant& value, ReferenceTable& refs);

// The error reply of a call that raised e.
QDBusMessage AutomationErrorReply(const QDBusMessage& call, const automation::AutomationError& e);
// The automation error that a reply carries: ours with its three parts; any other D-Bus error
// as a run-time error of this platform (see the numbers in AutomationError.h); nullopt for a
// reply that is not an error.
std::optional<automation::AutomationError> ErrorOfReply(const QDBusMessage& reply);

}  // namespace bus
