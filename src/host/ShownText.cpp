/*
 * Escapes the control bytes of a quoted text, so that a message shows the text whole and on one
 * line.
 */
#include "host/ShownText.h"

namespace host {

namespace {
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
}  // namespace

std::string ShownText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x20 up, except DEL, pass through unchanged, so UTF-8 multibyte sequences
        // (all bytes 0x80 and above) stay intact.
        if (byte >= kFirstPrintable && byte != kDelete) {
            shown += c;
            continue;
        }
        switch (c) {
            case '\0':
                shown += "\\0";
                break;
            case '\t':
                shown += "\\t";
                break;
            case '\n':
                shown += "\\n";
                break;
            case '\r':
                shown += "\\r";
                break;
            // Other control bytes and DEL become two lowercase hex digits, high nibble first: 0x1B
            // gives \x1b and 0x7F gives \x7f.
            default:
                shown += "\\x";
                shown += kHexDigits[byte >> 4];
                shown += kHexDigits[byte & 0xF];
        }
    }
    return shown;
}

}  // namespace host
