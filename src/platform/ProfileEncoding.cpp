#include "platform/ProfileEncoding.h"

#include "platform/Text.h"

namespace platform {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEBom = "\xFF\xFE";
constexpr std::string_view kUtf16BEBom = "\xFE\xFF";

bool StartsWith(const std::string& bytes, std::string_view prefix) {
    return bytes.compare(0, prefix.size(), prefix) == 0;
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Whether every surrogate in the text is half of a pair.
bool SurrogatesArePaired(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHighSurrogate(text[i])) {
            if (i + 1 >= text.size() || !IsLowSurrogate(text[i + 1])) return false;
            ++i;
        } else if (IsLowSurrogate(text[i])) {
            return false;
        }
    }
    return true;
}

// The text of UTF-16 bytes after the mark; a second mark is text of the file, as any U+FEFF.
std::optional<std::string> DecodeUtf16(std::string_view bytes, bool little) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        units[i] = static_cast<char16_t>(little ? first | (second << 8) : (first << 8) | second);
    }
    if (!SurrogatesArePaired(units)) return std::nullopt;
    return Utf16ToUtf8(units);
}

std::string EncodeUtf16(const std::string& text, bool little) {
    const std::u16string units = Utf8ToUtf16(text);
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (const char16_t unit : units) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += little ? low : high;
        bytes += little ? high : low;
    }
    return bytes;
}

}  // namespace

std::optional<DecodedProfile> DecodeProfile(const std::string& bytes) {
    if (StartsWith(bytes, kUtf16LEBom) || StartsWith(bytes, kUtf16BEBom)) {
        const bool little = StartsWith(bytes, kUtf16LEBom);
        auto text = DecodeUtf16(std::string_view(bytes).substr(2), little);
        if (!text) return std::nullopt;
        return DecodedProfile{std::move(*text),
                              little ? ProfileEncoding::Utf16LE : ProfileEncoding::Utf16BE};
    }
    // NUL bytes are not text: most likely UTF-16 without its mark, whose lines cannot be found.
    // Such a file reads as empty and is never rewritten, rather than be appended to in another
    // encoding.
    if (bytes.find('\0') != std::string::npos) return std::nullopt;
    if (StartsWith(bytes, kUtf8Bom)) {
        return DecodedProfile{bytes.substr(kUtf8Bom.size()), ProfileEncoding::Utf8Bom};
    }
    return DecodedProfile{bytes, ProfileEncoding::Utf8};
}

std::string EncodeProfile(const std::string& text, ProfileEncoding encoding) {
    switch (encoding) {
        case ProfileEncoding::Utf8:
            return text;
        case ProfileEncoding::Utf8Bom:
            return std::string(kUtf8Bom) + text;
        case ProfileEncoding::Utf16LE:
        case ProfileEncoding::Utf16BE: {
            const bool little = encoding == ProfileEncoding::Utf16LE;
            return std::string(little ? kUtf16LEBom : kUtf16BEBom) + EncodeUtf16(text, little);
        }
    }
    return text;
}

}  // namespace platform
