#include "platform/profile/ProfileEncoding.h"

#include "platform/system/Text.h"

namespace platform {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEBom = "\xFF\xFE";
constexpr std::string_view kUtf16BEBom = "\xFE\xFF";

bool StartsWith(const std::string& bytes, std::string_view prefix) {
    return bytes.compare(0, prefix.size(), prefix) == 0;
}

// The text of UTF-16 bytes after the mark; a second mark is text of the file, as any U+FEFF.
std::optional<std::string> DecodeUtf16(std::string_view bytes, bool little) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    const std::u16string units = Utf16Units(bytes, little);
    if (UnpairedSurrogateOffset(units) != std::u16string::npos) return std::nullopt;
    return Utf16ToUtf8(units);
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
            return std::string(little ? kUtf16LEBom : kUtf16BEBom) +
                   Utf16Bytes(Utf8ToUtf16(text), little);
        }
    }
    return text;
}

}  // namespace platform
