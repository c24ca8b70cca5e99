#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace automation {

// Run-time error numbers that callers test.
namespace err {
inline constexpr int32_t InvalidProcedureCall = 5;
inline constexpr int32_t Overflow = 6;
inline constexpr int32_t SubscriptOutOfRange = 9;
inline constexpr int32_t DivisionByZero = 11;
inline constexpr int32_t TypeMismatch = 13;
inline constexpr int32_t FileNotFound = 53;
inline constexpr int32_t PathFileAccessError = 75;
inline constexpr int32_t PermissionDenied = 70;
inline constexpr int32_t PathNotFound = 76;
inline constexpr int32_t ObjectNotSet = 91;
inline constexpr int32_t InvalidUseOfNull = 94;
inline constexpr int32_t CannotCreateObject = 429;
inline constexpr int32_t MemberNotSupported = 438;
inline constexpr int32_t ArgumentNotOptional = 449;
inline constexpr int32_t WrongArgumentCount = 450;
// The process that serves an object has ended, or does not answer.
inline constexpr int32_t ServerUnavailable = 462;
// The object invoked is no longer there (its server dropped it).
inline constexpr int32_t ObjectDisconnected = -2147417848;
// First error number free for an object's own errors (vbObjectError + 513).
inline constexpr int32_t ObjectErrorBase = -2147221504 + 513;
}  // namespace err

// An automation error: what a late-bound call raises and what handlers read back.
class AutomationError : public std::runtime_error {
  public:
    AutomationError(int32_t number, std::string source, std::string description);

    int32_t Number() const { return m_lNumber; }
    const std::string& Source() const { return m_sSource; }
    const std::string& Description() const { return m_sDescription; }

  private:
    int32_t m_lNumber;
    std::string m_sSource;
    std::string m_sDescription;
};

// The standard description of a run-time error number ("Overflow", "Type mismatch", ...).
std::string StandardDescription(int32_t number);

// Raises a run-time error with its standard description.
[[noreturn]] void RaiseError(int32_t number, const std::string& source = {});

}  // namespace automation
