#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/Locale.h"

namespace testing_support {

// Names the user's locale for the scope through LC_ALL (LC_MESSAGES and LANG are cleared), and
// gives the three variables back at the end. Only the user's locale id follows it; the C
// library's locale stays as it is. Set checks that the name gives the expected locale id:
//     UserLocaleScope locale;
//     ASSERT_TRUE(locale.Set("ja_JP.UTF-8", 1041));
class UserLocaleScope {
  public:
    UserLocaleScope() {
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(var);
            m_Saved.emplace_back(var, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    UserLocaleScope(const UserLocaleScope&) = delete;
    UserLocaleScope& operator=(const UserLocaleScope&) = delete;
    ~UserLocaleScope() {
        for (const auto& [var, value] : m_Saved) {
            if (value) {
                setenv(var.c_str(), value->c_str(), 1);
            } else {
                unsetenv(var.c_str());
            }
        }
    }

    ::testing::AssertionResult Set(const char* name, int32_t expectedLcid) {
        unsetenv("LC_MESSAGES");
        unsetenv("LANG");
        setenv("LC_ALL", name, 1);
        const int32_t lcid = platform::GetUserDefaultLCID();
        if (lcid != expectedLcid) {
            return ::testing::AssertionFailure() << "LC_ALL=" << name << " gives the locale id "
                                                 << lcid << ", not " << expectedLcid;
        }
        return ::testing::AssertionSuccess();
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_Saved;
};

}  // namespace testing_support
