#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The .reg text format: what regedit exports and imports, and what the registry store keeps
// on disk.
namespace platform {

// Value types of the registry.
inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegMultiSz = 7;

// Keys nest at most this deep below their hive, as in the Windows registry: creating a key
// deeper fails, and a .reg text with a deeper key is refused.
inline constexpr std::size_t kMaxRegKeyDepth = 512;
// A key name (one level of a path) is at most this many characters long, counted as the
// system counts them: in UTF-16 code units.
inline constexpr std::size_t kMaxRegKeyNameLength = 255;

// True for the types whose data are text (UTF-16LE in the store).
bool IsTextType(uint32_t type);

// A value as the registry keeps it: its type and its raw bytes. Text types hold UTF-16LE.
struct RegValueData {
    uint32_t type = kRegSz;
    std::string bytes;
    bool operator==(const RegValueData&) const = default;
};

// One "name"=value line of a section; no data means "name"=- (delete the value).
struct RegValueLine {
    std::string name;  // empty for the default value (@)
    std::optional<RegValueData> data;
};

// One [key] section; deleteKey for a [-key] section.
struct RegSection {
    std::string path;  // full path, hive first: HKEY_LOCAL_MACHINE\SOFTWARE\...
    bool deleteKey = false;
    std::vector<RegValueLine> values;
};

struct RegText {
    std::vector<RegSection> sections;
};

// A text that is not in the format: the line (from 1) and what is wrong with it.
struct RegTextError {
    int line = 0;
    std::string message;
};

// Reads a .reg file's bytes: UTF-16LE with a byte-order mark, or UTF-8 (with or without a
// mark); "Windows Registry Editor Version 5.00" or "REGEDIT4". UTF-8 text must be well-formed
// and key paths at most kMaxRegKeyDepth levels below their hive. Hive names are given in full
// form in the result (HKLM becomes HKEY_LOCAL_MACHINE).
struct RegParseResult {
    std::optional<RegText> text;
    RegTextError error;
};
RegParseResult ParseRegText(std::string_view bytes);

// The full hive name of a hive name or its abbreviation ("HKLM"); empty when not a hive.
std::string CanonicalHiveName(std::string_view name);

// Text conversions between the UTF-8 of this platform's ANSI functions and the UTF-16LE that
// the store keeps for text values, character for character (no byte-order mark handling);
// unpaired surrogates in stored UTF-16 come out as U+FFFD.
std::string Utf8ToUtf16Bytes(std::string_view utf8);
std::string Utf16BytesToUtf8(std::string_view utf16);

// The levels of a key path separated by "\", empty levels included ("a\\b" gives a, "", b).
std::vector<std::string> SplitKeyPath(std::string_view path);

// Whether a key or value name can be written to a .reg file and read back: it must not hold a
// line break.
bool IsStorableName(std::string_view name);

// Writers of the pieces of a .reg file (version 5 format, UTF-8).
std::string RegFileHeader();
std::string FormatSectionHeader(const std::string& path);
std::string FormatValueLine(const std::string& name, const RegValueData& data);

}  // namespace platform
