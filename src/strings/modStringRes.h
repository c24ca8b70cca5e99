#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Texts of the program by string number, in the current language.
namespace modStringRes {

// Makes the module ready with an empty library list.
void InitStringRes();
// Frees the libraries and makes the module not ready again.
void CloseStringRes();
// Selects the language; a locale id of 0 becomes 1033, also in the caller's variable.
bool SetResLanguage(int32_t& lLanguageID);
// The text of string number n; empty while the module is not ready.
std::string GetResString(int32_t n, std::optional<int32_t> language = std::nullopt);
bool IsStringResReady();
// The block of a string number: n / 1000 * 1000.
int32_t StringBlock(int32_t n);
// Three-letter code of the current language; empty before SetResLanguage.
std::string CurrentLanguageCode();

}  // namespace modStringRes
