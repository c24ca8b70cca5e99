#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "platform/system/Text.h"

namespace testing_support {

// Sets environment variables (UTF-8 names and values) for the scope and gives every one it
// touched its old value, or its absence, back at the end. Child processes inherit them.
class EnvironmentScope {
  public:
    EnvironmentScope() = default;
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;
    ~EnvironmentScope() {
        for (const auto& [name, value] : m_Saved) Put(name, value);
    }

    void Set(const std::string& name, const std::string& value) {
        Remember(name);
        Put(name, value);
    }
    void Unset(const std::string& name) {
        Remember(name);
        Put(name, std::nullopt);
    }
    // The value the variable had when the scope first touched it.
    std::optional<std::string> Saved(const std::string& name) const {
        const auto found = m_Saved.find(name);
        return found == m_Saved.end() ? Get(name) : found->second;
    }

    static std::optional<std::string> Get(const std::string& name) {
#if defined(_WIN32)
        // The wide environment: the narrow one holds the ANSI code page's texts.
        const std::u16string wide = platform::Utf8ToUtf16(name);
        const wchar_t* value = _wgetenv(reinterpret_cast<const wchar_t*>(wide.c_str()));
        if (value == nullptr) return std::nullopt;
        return platform::Utf16ToUtf8(reinterpret_cast<const char16_t*>(value));
#else
        const char* value = std::getenv(name.c_str());
        return value ? std::optional<std::string>(value) : std::nullopt;
#endif
    }

  private:
    void Remember(const std::string& name) {
        if (!m_Saved.count(name)) m_Saved[name] = Get(name);
    }
    static void Put(const std::string& name, const std::optional<std::string>& value) {
#if defined(_WIN32)
        // An empty value removes the variable; the system's environment follows the C library's.
        const std::u16string wideName = platform::Utf8ToUtf16(name);
        const std::u16string wideValue = platform::Utf8ToUtf16(value.value_or(""));
        _wputenv_s(reinterpret_cast<const wchar_t*>(wideName.c_str()),
                   reinterpret_cast<const wchar_t*>(wideValue.c_str()));
#else
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
#endif
    }

    std::map<std::string, std::optional<std::string>> m_Saved;
};

}  // namespace testing_support
