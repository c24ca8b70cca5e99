#pragma once

#include <string>
#include <string_view>

// Small text helpers shared by every layer.
namespace platform {

// The text without leading and trailing blanks (spaces, tabs, carriage returns).
std::string Trim(std::string_view text);
// The same, as a view into the text.
std::string_view TrimView(std::string_view text);

// The text without leading and trailing spaces; other blanks stay.
std::string TrimSpaces(std::string_view text);

// The one letter-case fold of names and keywords: ASCII letters only, whatever the C library's
// locale (under tr_TR "i" still pairs with "I"). Other bytes, UTF-8 ones included, stay as
// they are.
inline char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The text with its ASCII letters in upper case.
std::string ToUpper(std::string_view text);

// ASCII comparison that ignores letter case, as names are compared.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Whether the text begins with the prefix, ASCII letters compared without regard to case.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);

// Whether the byte continues a UTF-8 character (and so cannot begin one).
inline bool IsUtf8ContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the longest prefix of UTF-8 text, at most maxBytes bytes, that ends on a
// character boundary; and that prefix.
std::size_t Utf8PrefixLength(std::string_view text, std::size_t maxBytes);
std::string CutUtf8(const std::string& text, std::size_t maxBytes);

// The length of UTF-8 text in automation characters (UTF-16 code units), the unit of text
// lengths and positions: a character outside the basic plane (four UTF-8 bytes) counts two.
std::size_t Utf16Length(std::string_view text);

// The offset of the first byte of text that is not well-formed UTF-8, std::string_view::npos
// when there is none. Well-formed: no overlong form, no surrogate (U+D800..U+DFFF), nothing
// above U+10FFFF, no stray continuation byte, no sequence cut short.
std::size_t Utf8ErrorOffset(std::string_view text);
inline bool IsValidUtf8(std::string_view text) {
    return Utf8ErrorOffset(text) == std::string_view::npos;
}

// UTF-8 to UTF-16 and back, character for character: a byte-order mark (U+FEFF) is text like
// any other and nothing is byte-swapped. Bytes that are not well-formed UTF-8 and unpaired
// surrogates in UTF-16 each become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// UTF-16 code units from their bytes in little- or big-endian order (an odd last byte is left
// out), and the bytes of code units in that order.
std::u16string Utf16Units(std::string_view bytes, bool littleEndian);
std::string Utf16Bytes(std::u16string_view units, bool littleEndian);

// The position of the first surrogate that is not half of a pair; npos when every one is.
std::size_t UnpairedSurrogateOffset(std::u16string_view units);

}  // namespace platform
