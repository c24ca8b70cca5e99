#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace testing_support {

// Sets the C library's locale of the process, as Qt does with setlocale(LC_ALL, ""), and
// restores the previous one when the scope ends. A locale that is not installed is a failure
// that names it:
//     CLocaleScope locale;
//     ASSERT_TRUE(locale.Set("de_DE.UTF-8"));
class CLocaleScope {
  public:
    CLocaleScope() : m_Saved(std::setlocale(LC_ALL, nullptr)) {}
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;
    ~CLocaleScope() { std::setlocale(LC_ALL, m_Saved.c_str()); }

    ::testing::AssertionResult Set(const char* name) {
        if (std::setlocale(LC_ALL, name) == nullptr) {
            return ::testing::AssertionFailure()
                   << "the locale " << name
                   << " is not installed on this machine; scripts/install-deps.sh generates it";
        }
        return ::testing::AssertionSuccess();
    }

  private:
    std::string m_Saved;
};

}  // namespace testing_support
