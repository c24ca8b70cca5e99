/*
 * Keeps a language code, a list of loaded resource libraries and a ready flag in one static state.
 * GetResString asks GetResLibrary for the library of a number's 1000-block. GetResLibrary reuses a
 * listed handle, or else tries the program folder and then the installation's Bin folder, and it
 * lists each library it loads. A string that is missing falls back to its block's base string,
 * with the number put in for %0% through FormatResString and ReplaceArgs. Before InitStringRes or
 * SetResLanguage, lookups return empty text.
 */
#include "strings/modStringRes.h"

#include <array>
#include <charconv>

#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "automation/IgnoreErrors.h"
#include "platform/resources/LanguageCode.h"
#include "platform/resources/ResourceLibrary.h"
#include "platform/system/Files.h"
#include "platform/system/Text.h"
#include "settings/RegEntry.h"
#include "strings/ReplaceAll.h"

namespace modStringRes {

namespace {

// Returned when no library can be loaded for the block, or when a block's base string is itself
// missing.
constexpr const char* kNotFound = "Error: Resource File Not Found";
constexpr int kBufferSize = 1024;

struct State {
    std::vector<ResLibraryEntry> libraries;
    std::string currentLanguageCode;
    bool ready = false;
};

// A function-local static is built on first use, so the state exists before any caller touches it.
State& Module() {
    static State state;
    return state;
}

// The decimal digits of a number, without its sign.
std::string Digits(int64_t number) {
    // Twenty-four characters hold the decimal form of any 64-bit value.
    std::array<char, 24> digits{};
    const auto end =
        std::to_chars(digits.data(), digits.data() + digits.size(), number < 0 ? -number : number)
            .ptr;
    return std::string(digits.data(), end);
}

}  // namespace

void InitStringRes() {
    Module().libraries.clear();
    Module().ready = true;
}

// The libraries are freed before the ready flag is cleared, because FreeResLibraries does nothing
// while the module is not ready.
void CloseStringRes() {
    FreeResLibraries();
    Module().currentLanguageCode.clear();
    Module().ready = false;
}

bool SetResLanguage(int32_t& lLanguageID) {
    if (lLanguageID == 0) lLanguageID = 1033;
    const std::string code = modUtilities::GetLanguageCode(lLanguageID);
    // Selecting the language already in use keeps the loaded libraries. Only a different code
    // frees them.
    if (code != Module().currentLanguageCode) {
        FreeResLibraries();
        Module().currentLanguageCode = code;
        // Setting ready here means a module can be used after SetResLanguage without calling
        // InitStringRes.
        Module().ready = true;
    }
    return true;
}

std::string GetResString(int32_t n, std::optional<int32_t> language) {
    if (!Module().ready) return {};
    const uint32_t library = GetResLibrary(n, language);
    if (library == 0) return kNotFound;
    std::array<char, kBufferSize> buffer{};
    const int count =
        platform::LoadStringA(library, static_cast<uint32_t>(n), buffer.data(), kBufferSize);
    if (count > 0) {
        std::string text(buffer.data(), static_cast<size_t>(count));
        // The text is cut at its first NUL, if it has one.
        return text.substr(0, text.find('\0'));
    }
    // For example, a missing 45003 gives string 45000 with "45003" in %0%. The base string is
    // looked up in the current language, not in language. The recursion stops because a base
    // number falls through to kNotFound.
    if (n % 1000 != 0) return FormatResString(StringBlock(n), {automation::Variant(n)});
    return kNotFound;
}

std::string GetCaptionText(const std::string& sToken) {
    if (!Module().ready) return {};
    if (!sToken.empty() && sToken[0] == '@') {
        // For example, "@45001" converts to the number 45001 and returns that string.
        return GetResString(automation::CLng(automation::Variant(sToken.substr(1))));
    }
    if (platform::Utf16Length(sToken) == 1) return sToken;
    return "[" + sToken + "]";
}

std::string FormatResString(int32_t n, const std::vector<automation::Variant>& values) {
    if (!Module().ready) return {};
    const std::string text = GetResString(n);
    // All ten slots always exist. Slots without a value hold Missing, which ReplaceArgs passes
    // over.
    automation::VariantArray args({0, 9});
    for (int32_t i = 0; i <= 9; ++i) {
        const auto slot = static_cast<size_t>(i);
        args.At(i) = slot < values.size() ? values[slot] : automation::Variant::Missing();
    }
    return ReplaceArgs(text, args);
}

std::string ReplaceArgs(const std::string& sText, const automation::VariantArray& vArgs) {
    std::string text = sText;
    // If the bounds cannot be read, both default to 0, so only index 0 is tried.
    const int32_t lower = automation::ValueOrDefault([&] { return vArgs.LBound(); }, int32_t{0});
    const int32_t upper = automation::ValueOrDefault([&] { return vArgs.UBound(); }, int32_t{0});
    for (int32_t i = lower; i <= upper; ++i) {
        // A value that cannot be read or made text, or a placeholder beyond the positions that
        // ReplaceText can reach, leaves the placeholder; the next value is still put in.
        automation::IgnoreAutomationErrors([&] {
            const automation::Variant& value = vArgs.At(i);
            if (value.IsMissing()) return;
            // Index 3 replaces every "%3%". A negative lower bound gives placeholders such as
            // "%-1%".
            text = ReplaceText(text, "%" + std::to_string(i) + "%", automation::CStr(value));
        });
    }
    return text;
}

uint32_t GetResLibrary(int32_t n, std::optional<int32_t> language) {
    if (!Module().ready) return 0;
    // A given language applies to this lookup only; the current code is left unchanged.
    const std::string code =
        language ? modUtilities::GetLanguageCode(*language) : Module().currentLanguageCode;
    const std::string fileName = ResLibraryFileName(code, n);
    // The list is keyed by relative file name, so each language and block is loaded at most once.
    if (const uint32_t found = FindResLibrary(fileName); found != 0) return found;

    // The file name begins with a backslash, so it is appended straight to the folder path.
    uint32_t handle = platform::LoadLibraryA(platform::ProgramFolder() + fileName);
    if (handle == 0) {
        std::string installDirectory;
        {
            RegEntry entry;
            entry.CreateKey("Common");
            installDirectory = entry.GetString("InstallDirectory");
        }
        handle = platform::LoadLibraryA(installDirectory + "\\Bin" + fileName);
    }
    if (handle == 0) return 0;
    // Only successful loads are listed, which keeps every listed handle non-zero.
    Module().libraries.push_back({handle, fileName});
    return handle;
}

uint32_t FindResLibrary(const std::string& sFileName) {
    for (const auto& entry : Module().libraries) {
        if (entry.FileName == sFileName) return entry.Handle;
    }
    return 0;
}

void FreeResLibraries() {
    // While the module is not ready, the list and its handles stay untouched.
    if (!Module().ready) return;
    for (const auto& entry : Module().libraries) platform::FreeLibrary(entry.Handle);
    Module().libraries.clear();
}

std::string ReplaceText(const std::string& sText, const std::string& sFind,
                        const std::string& sReplace) {
    return modUtilities::ReplaceAll(sText, sFind, sReplace);
}

bool IsStringResReady() {
    return Module().ready;
}

std::string ResLibraryFileName(const std::string& sCode, int32_t n) {
    // The block number with its sign, then at least five digits: -1500 gives -01000.
    const int32_t block = StringBlock(n);
    const std::string number = Digits(block);
    std::string name = "\\" + sCode;
    if (block < 0) name += '-';
    if (number.size() < 5) name.append(5 - number.size(), '0');
    name += number;
    return name + ".DLL";
}

int32_t StringBlock(int32_t n) {
    // Integer division truncates toward zero, so -1500 / 1000 is -1, giving -1000.
    return n / 1000 * 1000;
}

std::string CurrentLanguageCode() {
    return Module().currentLanguageCode;
}

const std::vector<ResLibraryEntry>& ResLibraries() {
    return Module().libraries;
}

}  // namespace modStringRes
