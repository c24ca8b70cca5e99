#include "platform/Profile.h"

#include <QFileInfo>

#include "platform/Files.h"
#include "platform/ProfileText.h"

namespace platform {

uint32_t GetPrivateProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue, std::string& buffer,
                                 uint32_t bufferSize, const std::string& fileName) {
    std::string value = defaultValue;
    if (const auto content = ReadWholeFile(fileName)) {
        if (auto found = ProfileText(*content).Read(section, key)) value = std::move(*found);
    }
    buffer = bufferSize == 0 ? std::string() : CutUtf8(value, bufferSize - 1);
    return static_cast<uint32_t>(buffer.size());
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& fileName) {
    std::string content;
    if (QFileInfo::exists(QString::fromStdString(fileName))) {
        auto existing = ReadWholeFile(fileName);
        if (!existing) return false;  // unreadable: never replace what we could not read
        content = std::move(*existing);
    }
    ProfileText text(content);
    text.Write(section, key, value);
    return WriteFileAtomically(fileName, text.Content());
}

}  // namespace platform
