#pragma once

#include <optional>
#include <string>

namespace platform {

// How a private-profile (INI) file stores its text: UTF-8 with or without a byte order mark,
// or UTF-16 in either byte order after its byte order mark.
enum class ProfileEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE };

struct DecodedProfile {
    std::string text;  // UTF-8, without the byte order mark
    ProfileEncoding encoding = ProfileEncoding::Utf8;
};

// The file's text as UTF-8 and the encoding to write it back in. UTF-8 bytes are taken as they
// are; UTF-16 that cannot be decoded exactly (an odd number of bytes, a lone surrogate) and
// 8-bit text holding NUL bytes (UTF-16 without its mark, say) give std::nullopt, so that the
// file is never rewritten from a guess.
std::optional<DecodedProfile> DecodeProfile(const std::string& bytes);

// UTF-8 text in the given encoding, with its byte order mark.
std::string EncodeProfile(const std::string& text, ProfileEncoding encoding);

}  // namespace platform
