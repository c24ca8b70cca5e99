#include "strings/modStringRes.h"

#include <map>

#include "strings/LanguageCode.h"

namespace modStringRes {

namespace {

struct State {
    std::string currentLanguageCode;
    bool ready = false;
};

State& Module() {
    static State state;
    return state;
}

// The English texts, served until the language libraries are installed.
const std::map<int32_t, std::string>& EnglishTexts() {
    static const std::map<int32_t, std::string> texts = {
        {40000, "Text %0% is missing."},
        {40004, "OK"},
        {40005, "Cancel"},
        {40006, "Yes"},
        {40007, "No"},
        {40008, "Help"},
        {40085, "Abort"},
        {40086, "Retry"},
        {40087, "Ignore"},
        {45000, "Record Move: text %0% is missing."},
        {45001, "Answer each prompt on the machine to record its position. Answer R to finish."},
        {45002, "Record Move"},
        {45003, "Which kind of move do you want to record?"},
        {45004, "Record Seek"},
        {45005, "Which kind of seek move do you want to record?"},
        {45006, "Cancel"},
        {45007, "Move to the next position and press Enter, or answer R to finish"},
    };
    return texts;
}

std::string ReplaceNumber(std::string text, int32_t n) {
    const std::string placeholder = "%0%";
    for (auto pos = text.find(placeholder); pos != std::string::npos;
         pos = text.find(placeholder, pos)) {
        const std::string number = std::to_string(n);
        text.replace(pos, placeholder.size(), number);
        pos += number.size();
    }
    return text;
}

}  // namespace

void InitStringRes() {
    Module().ready = true;
}

void CloseStringRes() {
    Module().currentLanguageCode.clear();
    Module().ready = false;
}

bool SetResLanguage(int32_t& lLanguageID) {
    if (lLanguageID == 0) lLanguageID = 1033;
    const std::string code = modUtilities::GetLanguageCode(lLanguageID);
    if (code != Module().currentLanguageCode) {
        Module().currentLanguageCode = code;
        Module().ready = true;
    }
    return true;
}

std::string GetResString(int32_t n, std::optional<int32_t> /*language*/) {
    if (!Module().ready) return {};
    const auto& texts = EnglishTexts();
    if (const auto it = texts.find(n); it != texts.end()) return it->second;
    if (n % 1000 != 0) {
        if (const auto base = texts.find(StringBlock(n)); base != texts.end()) {
            return ReplaceNumber(base->second, n);
        }
    }
    return "Error: Resource File Not Found";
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

}  // namespace modStringRes
