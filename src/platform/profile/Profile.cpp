#include "platform/profile/Profile.h"

#include <algorithm>
#include <vector>

#include "platform/profile/ProfileEncoding.h"
#include "platform/profile/ProfileText.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Files.h"
#include "platform/system/Text.h"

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
    if (list.size() + 1 <= bufferSize) {
        buffer = list + '\0';
        return static_cast<uint32_t>(list.size());
    }
    // Too long: cut, and end what is kept with two NULs.
    list = bufferSize < 2 ? std::string() : CutUtf8(list, bufferSize - 2);
    buffer = list + std::string(bufferSize < 2 ? 0 : 2, '\0');
    return static_cast<uint32_t>(list.size());
}

uint32_t CopyValue(const std::string& value, std::string& buffer, uint32_t bufferSize) {
    buffer = bufferSize == 0 ? std::string() : CutUtf8(value, bufferSize - 1);
    return static_cast<uint32_t>(buffer.size());
}

// The default without its trailing spaces; its first character stays.
std::string WithoutTrailingSpaces(const std::string& text) {
    const auto last = text.find_last_not_of(' ');
    return text.substr(
        0, last == std::string::npos ? std::min<std::size_t>(text.size(), 1) : last + 1);
}

// The file's text: a file that is missing, is no regular file, cannot be read or cannot be
// decoded reads as empty.
ProfileText ReadProfile(const std::string& path) {
    const auto bytes = ReadRegularFile(path);
    const auto decoded = bytes ? DecodeProfile(*bytes) : std::nullopt;
    return ProfileText(decoded ? decoded->text : std::string());
}

}  // namespace

uint32_t GetPrivateProfileString(const std::optional<std::string>& section,
                                 const std::optional<std::string>& key,
                                 const std::string& defaultValue, std::string& buffer,
                                 uint32_t bufferSize, const std::string& fileName) {
    const ProfileText text = ReadProfile(NativePath(fileName));
    const std::string fallback = WithoutTrailingSpaces(defaultValue);
    if (!section) return CopyNameList(text.SectionNames(), buffer, bufferSize);
    if (!key) {
        // A section that is missing or lists no key gives the default, as a value.
        const auto names = text.KeyNames(*section);
        return names.empty() ? CopyValue(fallback, buffer, bufferSize)
                             : CopyNameList(names, buffer, bufferSize);
    }
    return CopyValue(text.Read(*section, *key).value_or(fallback), buffer, bufferSize);
}

bool WritePrivateProfileString(const std::optional<std::string>& section,
                               const std::optional<std::string>& key,
                               const std::optional<std::string>& value,
                               const std::string& fileName) {
    if (!section) return false;
    const std::string path = NativePath(fileName);
    ReadFailure failure = ReadFailure::None;
    const auto bytes = ReadRegularFile(path, &failure);
    if (!bytes && failure != ReadFailure::Missing) return false;  // never replace the unread
    if (!bytes && (!key || !value)) return true;                  // nothing to delete

    const auto decoded = DecodeProfile(bytes.value_or(std::string()));
    if (!decoded) return false;  // undecodable text is never rewritten
    ProfileText text(decoded->text);
    if (!key) {
        text.DeleteSection(*section);
    } else if (!value) {
        text.DeleteKey(*section, *key);
    } else {
        text.Write(*section, *key, *value);
    }
    const std::string changed = text.Content();
    if (bytes && changed == decoded->text) return true;
    return WriteFileAtomically(path, EncodeProfile(changed, decoded->encoding));
}

}  // namespace platform
