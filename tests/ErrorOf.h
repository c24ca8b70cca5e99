#pragma once

#include <cstdint>
#include <functional>

#include "automation/AutomationError.h"

namespace testing_support {

// The automation error that f raises: number, source and description; number 0 and empty
// texts when it raises none.
inline automation::AutomationError RaisedError(const std::function<void()>& f) {
    try {
        f();
    } catch (const automation::AutomationError& e) {
        return e;
    }
    return automation::AutomationError(0, "", "");
}

// The number of the automation error that f raises; 0 when it raises none.
inline int32_t ErrorOf(const std::function<void()>& f) {
    return RaisedError(f).Number();
}

}  // namespace testing_support
