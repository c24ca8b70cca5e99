#include "platform/forms/Base64.h"

#include <cstdint>

namespace platform {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of a character of the alphabet; -1 for any other.
int ValueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = bytes.size() - at < 3 ? bytes.size() - at : 3;
        uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            const uint32_t byte = i < count ? static_cast<unsigned char>(bytes[at + i]) : 0u;
            group = (group << 8) | byte;
        }
        for (std::size_t i = 0; i < 4; ++i)
            text.push_back(i <= count ? kAlphabet[(group >> (18 - 6 * i)) & 0x3Fu] : '=');
    }
    return text;
}

// Padding is optional; where it is given, the text's length is a multiple of four and it is the
// last one or two characters. Bits left over after the last whole byte are dropped.
std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    uint32_t bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int value = ValueOf(text[i]);
        if (value < 0) {
            if (text[i] != '=' || text.size() % 4 != 0) return std::nullopt;
            const bool last = i == text.size() - 1;
            const bool lastTwo = i == text.size() - 2 && text[i + 1] == '=';
            if (!last && !lastTwo) return std::nullopt;
            break;
        }
        bits = (bits << 6) | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>((bits >> count) & 0xFFu));
            bits &= (1u << count) - 1u;
        }
    }
    return bytes;
}

}  // namespace platform
