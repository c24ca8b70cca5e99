#include "strings/modStringRes.h"

#include <array>
#include <cstdio>

#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "platform/Files.h"
#include "platform/ResourceLibrary.h"
#include "settings/RegEntry.h"
#include "platform/LanguageCode.h"

namespace modStringRes {

namespace {

constexpr const char* kNotFound = "Error: Resource File Not Found";
constexpr int kBufferSize = 1024;

struct State {
    std::vector<ResLibraryEntry> libraries;
    std::string currentLanguageCode;
    bool ready = false;
};

State& Module() {
    static State state;
    return state;
}

// \ENU45000.DLL for code ENU and string 45001.
std::string LibraryFileName(const std::string& code, int32_t n) {
    char block[16];
    std::snprintf(block, sizeof block, "%05d", StringBlock(n));
    return "\\" + code + block + ".DLL";
}

}  // namespace

void InitStringRes() {
    Module().libraries.clear();
    Module().ready = true;
}

void CloseStringRes() {
    FreeResLibraries();
    Module().currentLanguageCode.clear();
    Module().ready = false;
}

bool SetResLanguage(int32_t& lLanguageID) {
    if (lLanguageID == 0) lLanguageID = 1033;
    const std::string code = modUtilities::GetLanguageCode(lLanguageID);
    if (code != Module().currentLanguageCode) {
        FreeResLibraries();
        Module().currentLanguageCode = code;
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
        return text.substr(0, text.find('\0'));
    }
    if (n % 1000 != 0) return FormatResString(StringBlock(n), {automation::Variant(n)});
    return kNotFound;
}

std::string GetCaptionText(const std::string& sToken) {
    if (!Module().ready) return {};
    if (!sToken.empty() && sToken[0] == '@') {
        return GetResString(automation::CLng(automation::Variant(sToken.substr(1))));
    }
    if (sToken.size() == 1) return sToken;
    return "[" + sToken + "]";
}

std::string FormatResString(int32_t n, const std::vector<automation::Variant>& values) {
    if (!Module().ready) return {};
    const std::string text = GetResString(n);
    automation::VariantArray args({0, 9});
    for (int32_t i = 0; i <= 9; ++i) {
        const auto slot = static_cast<size_t>(i);
        args.At(i) = slot < values.size() ? values[slot] : automation::Variant::Missing();
    }
    return ReplaceArgs(text, args);
}

std::string ReplaceArgs(const std::string& sText, const automation::VariantArray& vArgs) {
    std::string text = sText;
    int32_t lower = 0;
    int32_t upper = 0;
    try {
        lower = vArgs.LBound();
    } catch (const automation::AutomationError&) {
    }
    try {
        upper = vArgs.UBound();
    } catch (const automation::AutomationError&) {
    }
    for (int32_t i = lower; i <= upper; ++i) {
        try {
            const automation::Variant& value = vArgs.At(i);
            if (value.IsMissing()) continue;
            text = ReplaceText(text, "%" + std::to_string(i) + "%", automation::CStr(value));
        } catch (const automation::AutomationError&) {
            // a value that cannot be read or made text leaves its placeholder
        }
    }
    return text;
}

uint32_t GetResLibrary(int32_t n, std::optional<int32_t> language) {
    if (!Module().ready) return 0;
    const std::string code =
        language ? modUtilities::GetLanguageCode(*language) : Module().currentLanguageCode;
    const std::string fileName = LibraryFileName(code, n);
    if (const uint32_t found = FindResLibrary(fileName); found != 0) return found;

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
    if (!Module().ready) return;
    for (const auto& entry : Module().libraries) platform::FreeLibrary(entry.Handle);
    Module().libraries.clear();
}

std::string ReplaceText(const std::string& sText, const std::string& sFind,
                        const std::string& sReplace) {
    if (sFind.empty()) return sText;  // an empty text occurs nowhere worth replacing
    std::string result;
    size_t from = 0;
    for (auto at = sText.find(sFind); at != std::string::npos; at = sText.find(sFind, from)) {
        result.append(sText, from, at - from);
        result += sReplace;
        from = at + sFind.size();
    }
    result.append(sText, from, std::string::npos);
    return result;
}

bool IsStringResReady() {
    return Module().ready;
}

int32_t StringBlock(int32_t n) {
    return n / 1000 * 1000;
}

std::string CurrentLanguageCode() {
    return Module().currentLanguageCode;
}

const std::vector<ResLibraryEntry>& ResLibraries() {
    return Module().libraries;
}

}  // namespace modStringRes
