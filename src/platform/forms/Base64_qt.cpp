/*
 * Converts between raw bytes and base64 text by wrapping Qt's QByteArray encoder and decoder.
 */
#include "platform/forms/Base64.h"

#include <QByteArray>

namespace platform {

std::string EncodeBase64(std::string_view bytes) {
    const QByteArray text =
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
    return std::string(text.constData(), static_cast<std::size_t>(text.size()));
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    // AbortOnBase64DecodingErrors makes the result false when a character is bad or padding is
    // misplaced, so such input is not silently skipped.
    const auto result = QByteArray::fromBase64Encoding(
        QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())),
        QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return std::string(result.decoded.constData(), static_cast<std::size_t>(result.decoded.size()));
}

}  // namespace platform
