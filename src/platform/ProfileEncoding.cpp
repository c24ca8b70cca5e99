#include "platform/ProfileEncoding.h"

#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEBom = "\xFF\xFE";
constexpr std::string_view kUtf16BEBom = "\xFE\xFF";

bool StartsWith(const std::string& bytes, std::string_view prefix) {
    return bytes.compare(0, prefix.size(), prefix) == 0;
}

// Whether every surrogate in the text is half of a pair.
bool SurrogatesArePaired(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate()) return false;
            ++i;
        } else if (text[i].isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> DecodeUtf16(std::string_view bytes, QStringConverter::Encoding order) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    // A second byte order mark is text of the file, not a mark to skip.
    QStringDecoder decoder(
        order, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decoder.hasError() || !SurrogatesArePaired(text)) return std::nullopt;
    return text.toStdString();
}

}  // namespace

std::optional<DecodedProfile> DecodeProfile(const std::string& bytes) {
    if (StartsWith(bytes, kUtf16LEBom) || StartsWith(bytes, kUtf16BEBom)) {
        const bool little = StartsWith(bytes, kUtf16LEBom);
        auto text = DecodeUtf16(std::string_view(bytes).substr(2),
                                little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        if (!text) return std::nullopt;
        return DecodedProfile{std::move(*text),
                              little ? ProfileEncoding::Utf16LE : ProfileEncoding::Utf16BE};
    }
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
            QStringEncoder encoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
            const QByteArray bytes = encoder.encode(QString::fromStdString(text));
            return std::string(little ? kUtf16LEBom : kUtf16BEBom) + bytes.toStdString();
        }
    }
    return text;
}

}  // namespace platform
