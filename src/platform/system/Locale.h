#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The user's regional settings.
namespace platform {

// The decimal separator of the user's regional format ("." or "," ...).
std::string DecimalSeparator();

// The locale id (LCID) of the user's locale. On Linux from LC_ALL, else LC_MESSAGES, else LANG;
// 1033 when none names a known locale (C and POSIX included). On Windows the system's.
int32_t GetUserDefaultLCID();

// The locale id of a POSIX locale name such as "de_AT.UTF-8", "tr_TR" or "sr_RS@latin"
// (sr-Latn-RS), from the Windows locale id list; a language without its country, or with a
// country the list does not name for it, gives the language's main locale ("de" gives
// 1031); 1033 when the language is unknown.
int32_t LocaleNameToLCID(const std::string& name);

}  // namespace platform
