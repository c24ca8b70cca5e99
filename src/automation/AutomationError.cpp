/*
 * Carries a run-time error's number, source and description. The description is also passed to
 * std::runtime_error, so what() returns the same text. StandardDescription turns a number into its
 * fixed text, and RaiseError throws an error built from it.
 */
#include "automation/AutomationError.h"

namespace automation {

// The base is built from description before the member moves it, and the base keeps its own copy.
// The move therefore leaves what() intact.
AutomationError::AutomationError(int32_t number, std::string source, std::string description)
    : std::runtime_error(description),
      m_lNumber(number),
      m_sSource(std::move(source)),
      m_sDescription(std::move(description)) {}

// For example, 13 gives "Type mismatch". Any number not listed, including ObjectErrorBase, gives
// the generic application-defined text.
std::string StandardDescription(int32_t number) {
    switch (number) {
        case err::InvalidProcedureCall:
            return "Invalid procedure call or argument";
        case err::Overflow:
            return "Overflow";
        case err::SubscriptOutOfRange:
            return "Subscript out of range";
        case err::DivisionByZero:
            return "Division by zero";
        case err::TypeMismatch:
            return "Type mismatch";
        case err::FileNotFound:
            return "File not found";
        case err::PathFileAccessError:
            return "Path/File access error";
        case err::PermissionDenied:
            return "Permission denied";
        case err::PathNotFound:
            return "Path not found";
        case err::ObjectNotSet:
            return "Object variable or With block variable not set";
        case err::InvalidUseOfNull:
            return "Invalid use of Null";
        case err::CannotCreateObject:
            return "ActiveX component can't create object";
        case err::MemberNotSupported:
            return "Object doesn't support this property or method";
        case err::ArgumentNotOptional:
            return "Argument not optional";
        case err::WrongArgumentCount:
            return "Wrong number of arguments or invalid property assignment";
        case err::ServerUnavailable:
            return "The remote server machine does not exist or is unavailable";
        case err::ObjectDisconnected:
            return "Automation error: the object invoked has disconnected from its clients";
        default:
            return "Application-defined or object-defined error";
    }
}

// Never returns. With the default empty source, RecordMove::ErrorSource reports the error under
// the project name.
void RaiseError(int32_t number, const std::string& source) {
    throw AutomationError(number, source, StandardDescription(number));
}

}  // namespace automation
