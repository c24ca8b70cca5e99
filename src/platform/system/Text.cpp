/*
 * Provides ASCII-only trimming and case folding, and UTF-8 and UTF-16 handling built on a private
 * decoder that checks each UTF-8 character and a private encoder that writes code points back.
 * Utf8ErrorOffset stops at the first character the decoder rejects, while Utf8ToUtf16 turns each
 * rejected byte into U+FFFD; Utf16ToUtf8 joins surrogate pairs before encoding. Utf16Units and
 * Utf16Bytes only reorder bytes and check nothing.
 */
#include "platform/system/Text.h"

#include <algorithm>

namespace platform {

std::string_view TrimView(std::string_view text) {
    constexpr std::string_view blanks = " \t\r";
    const auto first = text.find_first_not_of(blanks);
    // An empty or all-blank text returns here, so last below is always at or after first.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string Trim(std::string_view text) {
    return std::string(TrimView(text));
}

std::string TrimSpaces(std::string_view text) {
    // Only the space counts, so a tab or carriage return at either end stops the trim: "\tx "
    // gives "\tx".
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The four-iterator std::equal also compares lengths, so "ab" and "ABC" are unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::size_t Utf8PrefixLength(std::string_view text, std::size_t maxBytes) {
    // text[maxBytes] exists only when the text is longer, so the loop never reads past the end.
    // Example: "aé" is 61 C3 A9; with maxBytes 2, text[2] is A9, so the cut moves back to 1 and
    // leaves "a".
    if (text.size() <= maxBytes) return text.size();
    std::size_t end = maxBytes;
    // Step back over continuation bytes so that the cut falls before a lead byte.
    while (end > 0 && IsUtf8ContinuationByte(text[end])) --end;
    return end;
}

std::string CutUtf8(const std::string& text, std::size_t maxBytes) {
    return text.substr(0, Utf8PrefixLength(text, maxBytes));
}

std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (const char c : text) {
        // Each lead byte is one character, and leads of F0 and up begin characters that need a
        // surrogate pair; a stray byte still counts one.
        if (IsUtf8ContinuationByte(c)) continue;
        units += static_cast<unsigned char>(c) >= 0xF0 ? 2 : 1;
    }
    return units;
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the character at text[pos]; returns its length in bytes, or 0 when the bytes there
// are not a well-formed character.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& c) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    std::size_t length = 0;
    // The allowed range of the second byte excludes overlong forms, surrogates and code points
    // above U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0, C1, F5 and up and bare continuation bytes reach the final branch and are rejected.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // The length is checked before continuation bytes are read, so a sequence cut short at the end
    // gives 0 without reading past the text.
    if (pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
        // Example: E2 82 AC builds c as 2, then 0x82, then 0x20AC.
        c = (c << 6) | (next & 0x3F);
    }
    return length;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::size_t Utf8ErrorOffset(std::string_view text) {
    char32_t c = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = DecodeUtf8(text, pos, c);
        if (length == 0) return pos;
        pos += length;
    }
    return std::string_view::npos;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    char32_t c = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        std::size_t length = DecodeUtf8(utf8, pos, c);
        // Only one byte is consumed on failure, so each byte of a bad sequence becomes its own
        // U+FFFD.
        if (length == 0) {
            c = kReplacement;
            length = 1;
        }
        pos += length;
        // Example: U+1F600 minus 0x10000 is 0xF600, giving D83D and DE00.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        // A high surrogate is joined only when a low one follows; otherwise it, like a lone low
        // surrogate, is replaced below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;  // an unpaired surrogate
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string Utf16Units(std::string_view bytes, bool littleEndian) {
    // Integer division drops an odd last byte; 3D D8 little-endian gives D83D.
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] =
            static_cast<char16_t>(littleEndian ? first | (second << 8) : (first << 8) | second);
    }
    return units;
}

std::string Utf16Bytes(std::u16string_view units, bool littleEndian) {
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (const char16_t unit : units) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        // Example: 0x20AC becomes AC 20 little-endian and 20 AC big-endian.
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

std::size_t UnpairedSurrogateOffset(std::u16string_view units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i] < 0xD800 || units[i] > 0xDFFF) continue;
        const bool high = units[i] <= 0xDBFF;
        // A low surrogate found here has no high one before it, because the low half of a valid
        // pair is skipped by the ++i below.
        if (!high || i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) {
            return i;
        }
        ++i;
    }
    return std::u16string_view::npos;
}

std::string ToUpper(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), AsciiUpper);
    return upper;
}

}  // namespace platform
