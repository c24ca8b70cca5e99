#pragma once

#include <cstdint>
#include <utility>

#include "automation/AutomationError.h"

// The failure policy of operations that only forward a request or clean up: they ignore the
// automation errors of what they call. Anything else that is thrown (a programming error such as
// std::bad_variant_access, or std::bad_alloc) is not an automation error and passes on.
namespace automation {

// Runs the operation and ignores an AutomationError that it raises.
template <class Operation>
void IgnoreAutomationErrors(Operation&& operation) {
    try {
        std::forward<Operation>(operation)();
    } catch (const AutomationError&) {
        // Ignored by policy: the caller only forwards or cleans up.
    }
}

// Runs the operation and ignores an AutomationError that it raises, except one numbered
// `kept`, which passes on (a cleanup that must still learn that the other side has gone).
template <class Operation>
void IgnoreAutomationErrorsExcept(int32_t kept, Operation&& operation) {
    try {
        std::forward<Operation>(operation)();
    } catch (const AutomationError& e) {
        if (e.Number() == kept) throw;
        // Any other is ignored by policy: the caller only forwards or cleans up.
    }
}

// The operation's result, or the fallback when it raises an AutomationError: for readers and
// tests that cannot fail usefully.
template <class T, class Operation>
T ValueOrDefault(Operation&& operation, T fallback) {
    try {
        return std::forward<Operation>(operation)();
    } catch (const AutomationError&) {
        return fallback;
    }
}

}  // namespace automation
