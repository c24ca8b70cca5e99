/*
 * Implements the INI routines on top of ProfileText. Each call reads the whole file and parses it.
 * It then either copies a value or a name list into the caller's buffer, or applies one change and
 * writes the file back atomically. Nothing is cached between calls, so every call sees the file as
 * it is on disk.
 */
#include "platform/Profile.h"

#include <QFileInfo>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Files.h"
#include "platform/ProfileText.h"
#include "platform/Text.h"

namespace platform {

namespace {

// Names as the list routines return them: each followed by a NUL, then a final NUL.
uint32_t CopyNameList(const std::vector<std::string>& names, std::string& buffer,
                      uint32_t bufferSize) {
    std::string list;
    for (const std::string& name : names) {
        list += name;
        list += '\0';
    }
    // The list fits when it and the closing NUL both fit: names {"a", "bc"} give "a\0bc\0" (5
    // bytes), so bufferSize 6 stores "a\0bc\0\0" and returns 5.
    if (list.size() + 1 <= bufferSize) {
        buffer = list + '\0';
        return static_cast<uint32_t>(list.size());
    }
    // Too long: cut, and end what is kept with two NULs.
    list = bufferSize < 2 ? std::string() : CutUtf8(list, bufferSize - 2);
    buffer = list + std::string(bufferSize < 2 ? 0 : 2, '\0');
    return static_cast<uint32_t>(list.size());
}

}  // namespace

uint32_t GetPrivateProfileString(const std::optional<std::string>& section,
                                 const std::optional<std::string>& key,
                                 const std::string& defaultValue, std::string& buffer,
                                 uint32_t bufferSize, const std::string& fileName) {
    const auto content = ReadWholeFile(NativePath(fileName));
    // A missing or unreadable file parses as empty text, so lookups fall back to the default and
    // lists come out empty.
    const ProfileText text(content.value_or(std::string()));
    if (!section) return CopyNameList(text.SectionNames(), buffer, bufferSize);
    if (!key) return CopyNameList(text.KeyNames(*section), buffer, bufferSize);

    std::string value = defaultValue;
    if (auto found = text.Read(*section, *key)) value = std::move(*found);
    // A bufferSize of 0 leaves the buffer empty and returns 0; otherwise one byte is left for the
    // terminator, which the count excludes.
    buffer = bufferSize == 0 ? std::string() : CutUtf8(value, bufferSize - 1);
    return static_cast<uint32_t>(buffer.size());
}

bool WritePrivateProfileString(const std::optional<std::string>& section,
                               const std::optional<std::string>& key,
                               const std::optional<std::string>& value,
                               const std::string& fileName) {
    if (!section) return true;  // nothing is cached, so there is nothing to flush
    const std::string path = NativePath(fileName);
    const bool exists = QFileInfo::exists(QString::fromStdString(path));
    if (!exists && (!key || !value)) return true;  // nothing to delete

    std::string content;
    if (exists) {
        auto existing = ReadWholeFile(path);
        if (!existing) return false;  // unreadable: never replace what we could not read
        content = std::move(*existing);
    }
    // ProfileText keeps a UTF-8 byte-order mark and a CRLF line ending that it finds, so the
    // rewrite keeps them too.
    ProfileText text(content);
    if (!key) {
        text.DeleteSection(*section);
    } else if (!value) {
        text.DeleteKey(*section, *key);
    } else {
        text.Write(*section, *key, *value);
    }
    const std::string changed = text.Content();
    // An existing file whose text would not change is left untouched and counts as success.
    if (exists && changed == content) return true;
    return WriteFileAtomically(path, changed);
}

}  // namespace platform
