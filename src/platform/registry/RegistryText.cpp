/*
 * Turns the bytes of a .reg file into RegText sections and writes the pieces of such a file back.
 * ParseRegText first decodes the bytes to UTF-8 with DecodeFile. LogicalLines then joins hex data
 * continued over several lines. Each line is read as the header, a [key] section or a value line,
 * and ReadData turns a value's text into a type and raw bytes. FormatValueLine writes a value as
 * quoted text or dword: only when that form shows its bytes exactly, else as hex, in a layout the
 * parser reads back.
 */
#include "platform/registry/RegistryText.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/system/Text.h"

namespace platform {

namespace {

// The header line must equal one of these exactly; REGEDIT4 makes hex text values count as ANSI
// text in ReadData.
constexpr std::string_view kVersion5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kVersion4 = "REGEDIT4";

// Returns -1 for any character that is not a hex digit, so callers test for a negative result to
// reject a character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The file's text as UTF-8, or an error for bytes that are not text.
std::optional<std::string> DecodeFile(std::string_view bytes, RegTextError& error) {
    // Only a leading FF FE marks UTF-16LE; any other file is taken as UTF-8.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        bytes.remove_prefix(2);
        if (bytes.size() % 2 != 0) {
            error = {1, "UTF-16 text with an odd number of bytes"};
            return std::nullopt;
        }
        // A surrogate without its other half is not text: refused rather than read as U+FFFD,
        // which would change the value when the store is written back.
        const std::u16string units = Utf16Units(bytes, true);
        if (const auto bad = UnpairedSurrogateOffset(units); bad != std::u16string::npos) {
            const auto line =
                1 + std::count(units.begin(), units.begin() + std::ptrdiff_t(bad), u'\n');
            error = {static_cast<int>(line),
                     "UTF-16 text with a surrogate that is not half of a pair"};
            return std::nullopt;
        }
        return Utf16ToUtf8(units);
    }
    // A UTF-8 byte-order mark is dropped before the check, so it never reaches the first line.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (const auto bad = Utf8ErrorOffset(bytes); bad != std::string_view::npos) {
        const auto line = 1 + std::count(bytes.begin(), bytes.begin() + std::ptrdiff_t(bad), '\n');
        error = {static_cast<int>(line), "text that is neither UTF-8 nor UTF-16"};
        return std::nullopt;
    }
    return std::string(bytes);
}

// Reads a quoted text starting at text[pos] == '"'; pos ends behind the closing quote.
std::optional<std::string> ReadQuoted(std::string_view text, size_t& pos, std::string& problem) {
    std::string out;
    // pos starts on the opening quote, so the loop begins behind it.
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\\') {
            if (pos + 1 >= text.size() || (text[pos + 1] != '\\' && text[pos + 1] != '"')) {
                problem = "a backslash in quotes must be written \\\\ (or \\\" for a quote)";
                return std::nullopt;
            }
            // The escaped character is taken as it stands and skipped, so an escaped quote never
            // closes the text.
            out += text[++pos];
            continue;
        }
        out += c;
    }
    problem = "a quoted text without its closing quote";
    return std::nullopt;
}

// Reads a comma-separated list of one- or two-digit hex bytes: "1, ab" gives 01 AB.
std::optional<std::string> ReadHexBytes(std::string_view list, std::string& problem) {
    std::string out;
    size_t pos = 0;
    auto skipBlanks = [&] {
        while (pos < list.size() && (list[pos] == ' ' || list[pos] == '\t' || list[pos] == '\r'))
            ++pos;
    };
    skipBlanks();
    // A blank list gives zero bytes, so "hex:" with nothing after it is an empty value.
    if (pos == list.size()) return out;
    while (true) {
        skipBlanks();
        int value = 0;
        int digits = 0;
        // At most two digits make a byte, so "abc" reads AB and then fails on 'c', which is not a
        // comma.
        while (pos < list.size() && HexDigit(list[pos]) >= 0 && digits < 2) {
            value = value * 16 + HexDigit(list[pos++]);
            ++digits;
        }
        if (digits == 0) {
            problem = "hex data must be two-digit hex bytes separated by commas";
            return std::nullopt;
        }
        out += static_cast<char>(value);
        skipBlanks();
        if (pos == list.size()) return out;
        // A trailing comma fails too: after "01," the next item has no digits.
        if (list[pos] != ',') {
            problem = "hex data must be two-digit hex bytes separated by commas";
            return std::nullopt;
        }
        ++pos;
    }
}

std::optional<RegValueData> ReadData(std::string_view text, bool version4, std::string& problem) {
    // Quoted data becomes REG_SZ as UTF-16LE plus a two-byte NUL: "ab" is stored as 61 00 62 00 00
    // 00.
    if (text.starts_with('"')) {
        size_t pos = 0;
        auto value = ReadQuoted(text, pos, problem);
        if (!value) return std::nullopt;
        if (!TrimView(text.substr(pos)).empty()) {
            problem = "unexpected text after the closing quote";
            return std::nullopt;
        }
        std::string bytes = Utf8ToUtf16Bytes(*value);
        bytes.append(2, '\0');
        return RegValueData{kRegSz, bytes};
    }
    if (StartsWithIgnoreCase(text, "dword:")) {
        const auto digits = TrimView(text.substr(6));
        // Eight hex digits at most, so the value always fits in 32 bits without overflow.
        if (digits.empty() || digits.size() > 8) {
            problem = "dword: needs one to eight hex digits";
            return std::nullopt;
        }
        uint32_t value = 0;
        for (char c : digits) {
            if (HexDigit(c) < 0) {
                problem = "dword: needs one to eight hex digits";
                return std::nullopt;
            }
            value = value * 16 + static_cast<uint32_t>(HexDigit(c));
        }
        std::string bytes(4, '\0');
        // Stored little-endian: dword:0000002a is 42, stored as 2a 00 00 00.
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return RegValueData{kRegDword, bytes};
    }
    if (StartsWithIgnoreCase(text, "hex")) {
        size_t pos = 3;
        uint32_t type = kRegBinary;
        // The optional (N) is the type in hex, one to eight digits: hex(2): gives type 2
        // (kRegExpandSz), and "hex():" is refused.
        if (pos < text.size() && text[pos] == '(') {
            const auto close = text.find(')', pos);
            if (close == std::string_view::npos || close == pos + 1 || close - pos - 1 > 8) {
                problem = "hex(N): needs a hex type number";
                return std::nullopt;
            }
            type = 0;
            for (size_t i = pos + 1; i < close; ++i) {
                if (HexDigit(text[i]) < 0) {
                    problem = "hex(N): needs a hex type number";
                    return std::nullopt;
                }
                type = type * 16 + static_cast<uint32_t>(HexDigit(text[i]));
            }
            pos = close + 1;
        }
        if (pos >= text.size() || text[pos] != ':') {
            problem = "hex data must follow hex: or hex(N):";
            return std::nullopt;
        }
        auto bytes = ReadHexBytes(text.substr(pos + 1), problem);
        if (!bytes) return std::nullopt;
        // REGEDIT4 files hold text values in the ANSI code page.
        if (version4 && IsTextType(type)) *bytes = Utf8ToUtf16Bytes(*bytes);
        return RegValueData{type, *bytes};
    }
    problem = "a value must be a quoted text, dword:, hex:, hex(N): or -";
    return std::nullopt;
}

// number is the physical line the logical line starts on, so an error in joined hex data points at
// its first line.
struct LogicalLine {
    int number;
    std::string text;
};

// Whether a line is a value line whose data are hex bytes: "name"=hex... or @=hex...; the
// name is skipped as quoted text, so an "=" inside it does not count.
bool IsHexValueLine(std::string_view line) {
    size_t pos = 0;
    if (line.starts_with('@')) {
        pos = 1;
    } else if (line.starts_with('"')) {
        for (pos = 1; pos < line.size() && line[pos] != '"'; ++pos) {
            // A backslash skips the next character, so an escaped quote does not end the name.
            if (line[pos] == '\\') ++pos;
        }
        if (pos >= line.size()) return false;
        ++pos;
    } else {
        return false;
    }
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    if (pos >= line.size() || line[pos] != '=') return false;
    return StartsWithIgnoreCase(TrimView(line.substr(pos + 1)), "hex");
}

// Splits into lines and joins hex data continued with a trailing backslash.
std::vector<LogicalLine> LogicalLines(const std::string& text) {
    std::vector<LogicalLine> lines;
    int number = 0;
    size_t start = 0;
    bool continuing = false;
    bool hexValue = false;  // decided once, on the first line of a logical line
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view raw(text.data() + start, end - start);
        ++number;
        start = end + 1;
        std::string_view line = TrimView(raw);
        // A continued line is appended trimmed: "\"a\"=hex:01,\\" followed by "  02" becomes
        // "\"a\"=hex:01,02", numbered as the first line.
        if (continuing) {
            lines.back().text += line;
        } else {
            lines.push_back({number, std::string(line)});
            // Only hex value lines continue, so a key or quoted text that ends in a backslash
            // keeps it.
            hexValue = line.ends_with('\\') && IsHexValueLine(line);
        }
        std::string& current = lines.back().text;
        continuing = hexValue && !current.empty() && current.back() == '\\';
        // The backslash is removed before the next line is joined, and each joined line may
        // continue again.
        if (continuing) current.pop_back();
    }
    return lines;
}

}  // namespace

bool IsTextType(uint32_t type) {
    return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

// Matches the full name or its abbreviation without regard to case: "hklm" gives
// HKEY_LOCAL_MACHINE.
std::string CanonicalHiveName(std::string_view name) {
    static const std::array<std::pair<std::string_view, std::string_view>, 5> hives = {{
        {"HKEY_CLASSES_ROOT", "HKCR"},
        {"HKEY_CURRENT_USER", "HKCU"},
        {"HKEY_LOCAL_MACHINE", "HKLM"},
        {"HKEY_USERS", "HKU"},
        {"HKEY_CURRENT_CONFIG", "HKCC"},
    }};
    for (const auto& [full, abbreviation] : hives) {
        if (EqualsIgnoreCase(name, full) || EqualsIgnoreCase(name, abbreviation)) {
            return std::string(full);
        }
    }
    return {};
}

std::string Utf8ToUtf16Bytes(std::string_view utf8) {
    return Utf16Bytes(Utf8ToUtf16(utf8), true);
}

std::string Utf16BytesToUtf8(std::string_view utf16) {
    return Utf16ToUtf8(Utf16Units(utf16, true));
}

// On failure, text stays empty and error holds the line and the message.
RegParseResult ParseRegText(std::string_view bytes) {
    RegParseResult result;
    const auto text = DecodeFile(bytes, result.error);
    if (!text) return result;

    RegText out;
    bool headerSeen = false;
    bool version4 = false;
    for (const auto& [number, line] : LogicalLines(*text)) {
        // The logical line's number is copied into the lambda, so each failure names the line
        // being read.
        auto fail = [&, number = number](std::string message) {
            result.error = {number, std::move(message)};
            return result;
        };
        // Blank lines and ; comments are skipped even before the header.
        if (line.empty() || line.starts_with(';')) continue;
        if (!headerSeen) {
            if (line == kVersion5) {
                version4 = false;
            } else if (line == kVersion4) {
                version4 = true;
            } else {
                return fail("the first line must be \"" + std::string(kVersion5) + "\" or \"" +
                            std::string(kVersion4) + "\"");
            }
            headerSeen = true;
            continue;
        }
        if (line.starts_with('[')) {
            if (!line.ends_with(']')) return fail("a key line must end with ]");
            RegSection section;
            std::string_view path(line);
            // The brackets are stripped first; a leading '-' then makes this a [-key] section that
            // removes the key tree.
            path = path.substr(1, path.size() - 2);
            if (path.starts_with('-')) {
                section.deleteKey = true;
                path.remove_prefix(1);
            }
            // Counted before the path is split, so that a huge line of brackets and backslashes
            // is refused without making a level of each.
            if (static_cast<std::size_t>(std::count(path.begin(), path.end(), '\\')) >
                kMaxRegKeyDepth) {
                return fail("a key path deeper than " + std::to_string(kMaxRegKeyDepth) +
                            " levels below its hive");
            }
            std::string full;
            // The first level becomes the full hive name and the others are kept as written:
            // [hkcu\Software] gives HKEY_CURRENT_USER\Software.
            for (const auto& segment : SplitKeyPath(path)) {
                if (segment.empty()) return fail("a key path with an empty key name");
                // The length limit applies to every level, the hive level included.
                if (Utf16Length(segment) > kMaxRegKeyNameLength)
                    return fail("a key name longer than " + std::to_string(kMaxRegKeyNameLength) +
                                " characters");
                if (full.empty()) {
                    full = CanonicalHiveName(segment);
                    if (full.empty()) return fail("unknown hive \"" + segment + "\"");
                } else {
                    full += '\\';
                    full += segment;
                }
            }
            section.path = full;
            out.sections.push_back(std::move(section));
            continue;
        }
        if (line.starts_with('"') || line.starts_with('@')) {
            // Values belong to the last section seen, and a [-key] section cannot hold any.
            if (out.sections.empty()) return fail("a value before the first [key] line");
            if (out.sections.back().deleteKey) return fail("a value in a [-key] section");
            RegValueLine value;
            size_t pos = 0;
            std::string problem;
            if (line[0] == '@') {
                pos = 1;
            } else {
                auto name = ReadQuoted(line, pos, problem);
                if (!name) return fail(problem);
                value.name = *name;
            }
            while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
            if (pos >= line.size() || line[pos] != '=') return fail("a value name without =");
            const auto data = TrimView(std::string_view(line).substr(pos + 1));
            // "-" leaves data empty, which marks the value for removal.
            if (data != "-") {
                value.data = ReadData(data, version4, problem);
                if (!value.data) return fail(problem);
            }
            out.sections.back().values.push_back(std::move(value));
            continue;
        }
        return fail("a line that is neither [key], \"name\"=value, @=value nor ; comment");
    }
    // A file of only comments has no header and is refused, while an empty or whitespace-only file
    // gives an empty RegText.
    if (!headerSeen && text->find_first_not_of(" \t\r\n") != std::string::npos) {
        result.error = {1, "no header line"};
        return result;
    }
    result.text = std::move(out);
    return result;
}

// There is always at least one level: an empty path gives one empty level, and a trailing "\"
// gives an empty last level.
std::vector<std::string> SplitKeyPath(std::string_view path) {
    std::vector<std::string> levels;
    size_t start = 0;
    while (true) {
        const auto end = path.find('\\', start);
        levels.emplace_back(
            path.substr(start, end == std::string_view::npos ? path.npos : end - start));
        if (end == std::string_view::npos) return levels;
        start = end + 1;
    }
}

bool IsStorableName(std::string_view name) {
    return name.find('\n') == std::string_view::npos;
}

std::string RegFileHeader() {
    // The header is followed by a blank line before the first section.
    return std::string(kVersion5) + "\n\n";
}

std::string FormatSectionHeader(const std::string& path) {
    return "[" + path + "]\n";
}

namespace {

// Escapes exactly the two characters that ReadQuoted accepts as escapes, so the quoted text reads
// back unchanged.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The text of a REG_SZ value that the quoted form shows exactly: one terminating NUL, no
// other NUL, no line break, valid UTF-16.
std::optional<std::string> QuotableText(const std::string& bytes) {
    if (bytes.size() < 2 || bytes.size() % 2 != 0) return std::nullopt;
    if (bytes[bytes.size() - 1] != '\0' || bytes[bytes.size() - 2] != '\0') return std::nullopt;
    const std::string body = bytes.substr(0, bytes.size() - 2);
    std::string text = Utf16BytesToUtf8(body);
    // A NUL, CR or LF inside the text would break the line or end the value early, so such values
    // are written as hex.
    if (text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return std::nullopt;
    // The round trip refuses bytes that the conversion changed, such as an unpaired surrogate
    // turned into U+FFFD.
    if (Utf8ToUtf16Bytes(text) != body) return std::nullopt;
    return text;
}

}  // namespace

namespace {
// The value in lower-case hex digits, zero-padded on the left to at least `width` digits.
std::string HexDigits(uint32_t value, std::size_t width) {
    // Eight characters hold any 32-bit value in hex.
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    const std::size_t count = static_cast<std::size_t>(end - digits);
    // HexDigits(0x2a, 8) gives "0000002a", and HexDigits(7, 1) gives "7".
    return std::string(count < width ? width - count : 0, '0') + std::string(digits, end);
}
}  // namespace

std::string FormatValueLine(const std::string& name, const RegValueData& data) {
    std::string line = name.empty() ? "@=" : Quote(name) + "=";
    // A REG_SZ that cannot be quoted falls through to hex(1):, which keeps its bytes exactly.
    if (data.type == kRegSz) {
        if (auto text = QuotableText(data.bytes)) return line + Quote(*text) + "\n";
    }
    if (data.type == kRegDword && data.bytes.size() == 4) {
        uint32_t value = 0;
        // Builds the value from its little-endian bytes, the reverse of ReadData's dword:
        // encoding.
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(data.bytes[i]);
        return line + "dword:" + HexDigits(value, 8) + "\n";
    }
    if (data.type == kRegBinary) {
        line += "hex:";
    } else {
        line += "hex(" + HexDigits(data.type, 1) + "):";
    }
    // Long data wraps as regedit wraps it: a comma, a backslash, and two spaces on the next line.
    size_t column = line.size();
    // column starts at the length of the name and prefix, so the first line holds fewer bytes when
    // the name is long.
    for (size_t i = 0; i < data.bytes.size(); ++i) {
        line += HexDigits(static_cast<unsigned char>(data.bytes[i]), 2);
        column += 2;
        if (i + 1 < data.bytes.size()) {
            line += ',';
            ++column;
            // The line wraps only after a comma, and the continuation ends in a backslash, which
            // LogicalLines joins back onto this hex value line.
            if (column >= 76) {
                line += "\\\n  ";
                column = 2;
            }
        }
    }
    return line + "\n";
}

}  // namespace platform
