#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "automation/Variant.h"
#include "automation/VariantArray.h"
#include "platform/system/SystemNameMacros.h"

// Texts of the program by string number, from the resource library of the current language:
// one library per language and block of 1000 numbers (\ENU45000.DLL), found in the program
// folder or in the Bin folder of the installation, loaded on first use and kept.
namespace modStringRes {

struct ResLibraryEntry {
    uint32_t Handle;       // never 0
    std::string FileName;  // the relative file name, such as \ENU45000.DLL
};

// Makes the module ready with an empty library list (libraries listed before stay loaded).
void InitStringRes();
// Frees the libraries and makes the module not ready again.
void CloseStringRes();
// Selects the language; a locale id of 0 becomes 1033, also in the caller's variable. A new
// language frees every library. Always true.
bool SetResLanguage(int32_t& lLanguageID);
// The text of string number n (in the given language for this lookup only); empty while the
// module is not ready.
std::string GetResString(int32_t n, std::optional<int32_t> language = std::nullopt);
// "@n" gives string n, one character (one UTF-16 unit) itself, anything else in brackets.
std::string GetCaptionText(const std::string& sToken);
// String n with up to ten values put in for %0% to %9%; a Missing value leaves its
// placeholder.
std::string FormatResString(int32_t n, const std::vector<automation::Variant>& values = {});
// Puts each value of the array in for %i%, i its index; errors skip the value.
std::string ReplaceArgs(const std::string& sText, const automation::VariantArray& vArgs);
// The library of string n's block (in the given language), loaded when needed; 0 when none.
uint32_t GetResLibrary(int32_t n, std::optional<int32_t> language = std::nullopt);
// The handle listed under a relative file name; 0 when none.
uint32_t FindResLibrary(const std::string& sFileName);
void FreeResLibraries();
// Replaces every occurrence of sFind; the replacement is never scanned again. Positions are
// 16 bits wide, as in ReplaceAll: a match beyond character 32,767 raises 6 (overflow).
std::string ReplaceText(const std::string& sText, const std::string& sFind,
                        const std::string& sReplace);
bool IsStringResReady();
// The relative file name of the library of string n's block in a language: a backslash, the
// code, the block number with its sign and at least five digits, ".DLL" (\ENU45000.DLL for
// 45001, \ENU-01000.DLL for -1500).
std::string ResLibraryFileName(const std::string& sCode, int32_t n);
// The block of a string number: n / 1000 * 1000, truncated toward zero.
int32_t StringBlock(int32_t n);
// Three-letter code of the current language; empty before SetResLanguage.
std::string CurrentLanguageCode();
// The libraries loaded so far, in load order.
const std::vector<ResLibraryEntry>& ResLibraries();

}  // namespace modStringRes
