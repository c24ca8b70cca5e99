#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <initializer_list>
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

    // The same for the first of several names of one locale, as the C libraries of different
    // systems name it ("de_DE.UTF-8" on Linux, "German_Germany.1252" on Windows).
    ::testing::AssertionResult Set(std::initializer_list<const char*> names) {
        std::string tried;
        for (const char* name : names) {
            if (std::setlocale(LC_ALL, name) != nullptr) return ::testing::AssertionSuccess();
            tried += tried.empty() ? name : std::string(", ") + name;
        }
        return ::testing::AssertionFailure()
               << "none of the locales " << tried
               << " is installed on this machine; scripts/install-deps.sh generates it";
    }

  private:
    std::string m_Saved;
};

}  // namespace testing_support
