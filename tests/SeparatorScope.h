#pragma once

#include "platform/system/LocaleForTesting.h"

namespace testing_support {

// Sets the regional decimal separator for the scope, whatever the machine's locale says, and
// gives the user's back at the end.
class SeparatorScope {
  public:
    explicit SeparatorScope(const char* separator) {
        platform::SetDecimalSeparatorOverride(separator);
    }
    ~SeparatorScope() { platform::SetDecimalSeparatorOverride(std::nullopt); }
    SeparatorScope(const SeparatorScope&) = delete;
    SeparatorScope& operator=(const SeparatorScope&) = delete;
};

}  // namespace testing_support
