#pragma once

#include <cstdint>
#include <functional>

#include "automation/AutomationError.h"

namespace testing_support {

// The number of the automation error that f raises; 0 when it raises none.
inline int32_t ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const automation::AutomationError& e) {
        return e.Number();
    }
    return 0;
}

}  // namespace testing_support
