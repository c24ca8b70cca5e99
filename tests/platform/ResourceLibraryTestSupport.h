#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/resources/ResourceLibrary.h"
#include "platform/resources/ResourceLibraryForTesting.h"
#include "platform/system/Files.h"

// What the tests of the resource libraries share on both systems: loading one string, and the
// fixtures' texts by the user's language.
namespace testing_support {

inline std::string ProgramLibrary(const std::string& name) {
    return platform::ProgramFolder() + "/" + name;
}

// String number id of the file, read through a buffer of bufferMax bytes.
inline std::string LoadResourceString(uint32_t id, const std::string& file, int bufferMax = 1024) {
    const platform::ModuleHandle module = platform::LoadLibraryA(file);
    EXPECT_NE(module, 0u) << file;
    std::string buffer(static_cast<size_t>(bufferMax), '\x7f');
    const int count = platform::LoadStringA(module, id, buffer.data(), bufferMax);
    platform::FreeLibrary(module);
    EXPECT_EQ(buffer[static_cast<size_t>(count)], '\0');
    return buffer.substr(0, static_cast<size_t>(count));
}

// Languages.DLL holds German, language-neutral and French; NoNeutral.DLL French and Japanese.
struct LanguagesCase {
    const char* lang;  // the POSIX locale name of the user's language
    uint16_t language;
    const char* languages;
    const char* noNeutral;
};
inline constexpr LanguagesCase kLanguagesCases[] = {
    {"de_DE.UTF-8", 0x0407, "Deutsch", "Français"},
    {"ja_JP.UTF-8", 0x0411, "Neutral", "日本語"},
};

// ManyLanguages.DLL: each block lacks some languages; the columns show which step of the order
// (exact, primary with neutral sublanguage, neutral, US English, first stored) answers.
struct ManyLanguagesCase {
    const char* lang;
    uint16_t language;
    const char* string100;  // no neutral entry
    const char* string200;  // neutral entry
    const char* string300;  // Arabic and Catalan only
};
inline constexpr ManyLanguagesCase kManyLanguagesCases[] = {
    {"de_DE.UTF-8", 0x0407, "Deutsch", "Neutral", "عربي"},   // primary 0x0007
    {"de_AT.UTF-8", 0x0C07, "Deutsch", "Neutral", "عربي"},   // primary 0x0007
    {"en_GB.UTF-8", 0x0809, "English", "Neutral", "عربي"},   // US English after neutral
    {"en_US.UTF-8", 0x0409, "English", "English", "عربي"},   // exact
    {"fr_FR.UTF-8", 0x040C, "Français", "Neutral", "عربي"},  // exact
    {"es_MX.UTF-8", 0x080A, "Español", "Neutral", "عربي"},   // primary 0x000A
    {"ca_ES.UTF-8", 0x0403, "Català", "Català", "Català"},   // exact
    {"ja_JP.UTF-8", 0x0411, "English", "Neutral", "عربي"},   // nothing Japanese
    {"ar_SA.UTF-8", 0x0401, "عربي", "عربي", "عربي"},         // exact
};

// Makes the string tables answer in a language for the scope, whatever the user's is.
class StringLanguageScope {
  public:
    explicit StringLanguageScope(uint16_t language) {
        platform::SetStringLanguageOverride(language);
    }
    ~StringLanguageScope() { platform::SetStringLanguageOverride(std::nullopt); }
    StringLanguageScope(const StringLanguageScope&) = delete;
    StringLanguageScope& operator=(const StringLanguageScope&) = delete;
};

}  // namespace testing_support
