#include "util/FileHelpers.h"

#include <optional>

#include "automation/AutomationError.h"
#include "platform/system/FileSystem.h"
#include "util/PathText.h"

namespace modUtilities {

using automation::RaiseError;
namespace err = automation::err;

namespace {

// Every entry of a folder: the pattern "*.*" in it.
std::string AllEntries(const std::string& sFolder) {
    return sFolder + "\\*.*";
}

bool IsDotEntry(const std::string& name) {
    return name == "." || name == "..";
}

bool HasAttribute(const std::string& path, uint32_t attribute) {
    const auto attributes = platform::GetFileAttributes(path);
    return attributes && (*attributes & attribute) != 0;
}

// The text that a platform call copies into a buffer of the given size, asked for again at
// the size that the call reports when it does not fit; std::nullopt when the call fails.
template <typename Call>
std::optional<std::string> TextOfSize(uint32_t bufferSize, Call call) {
    std::string buffer;
    uint32_t length = call(bufferSize, buffer);
    if (length >= bufferSize) length = call(length, buffer);
    if (length == 0 || length > buffer.size()) return std::nullopt;
    return buffer.substr(0, length);
}

// A name that holds "\" would name another path once separators are made native.
bool NameIsAddressable(const std::string& name) {
    return name.find('\\') == std::string::npos;
}

}  // namespace

bool FileExists(const std::string& sPath) {
    return platform::AnyFileMatches(sPath);
}

bool FolderExists(const std::string& sPath) {
    if (sPath.empty()) return false;
    const auto names = platform::ListEntries(sPath, platform::kFileAttributeDirectory);
    if (!names || names->empty()) return false;
    return HasAttribute(sPath, platform::kFileAttributeDirectory);
}

void CreateFolders(const std::string& sPath) {
    for (std::size_t i = sPath.find_first_of("\\/"); i != std::string::npos;
         i = sPath.find_first_of("\\/", i + 1)) {
        if (i == 0 && sPath[0] == '/') continue;  // the root of a native path
        const std::string folder = sPath.substr(0, i);
        if (FolderExists(folder)) continue;
        switch (platform::CreateDirectory(folder)) {
            case platform::FolderError::None:
                break;
            case platform::FolderError::PathNotFound:
                RaiseError(err::PathNotFound);
            case platform::FolderError::AccessDenied:
                RaiseError(err::PathFileAccessError);
        }
    }
}

std::string GetShortPath(const std::string& sPath) {
    const auto path = TextOfSize(300, [&sPath](uint32_t size, std::string& buffer) {
        return platform::GetShortPathName(sPath, buffer, size);
    });
    if (!path) RaiseError(err::FileNotFound);
    return TrimAtNull(*path);
}

std::string FolderOrTemp(const std::string& sFolder) {
    if (FolderExists(sFolder)) return sFolder;
    std::string temp = TextOfSize(255, [](uint32_t size, std::string& buffer) {
                           return platform::GetTempPath(size, buffer);
                       }).value_or(std::string());
    // Strip the trailing separators, but keep a lone root.
    while (temp.size() > 1 && (temp.back() == '\\' || temp.back() == '/')) temp.pop_back();
    return temp;
}

int16_t ListSubfolders(const std::string& sFolder, std::vector<std::string>& sNames) {
    const auto names =
        platform::ListEntries(AllEntries(sFolder), platform::kFileAttributeDirectory);
    if (!names) return 0;
    std::vector<std::string> folders;
    for (const std::string& name : *names) {
        if (IsDotEntry(name)) continue;
        if (!HasAttribute(sFolder + "\\" + name, platform::kFileAttributeDirectory)) continue;
        if (folders.size() == 32767) return 0;  // the count is 16 bits wide
        folders.push_back(name);
    }
    if (folders.empty()) return 0;  // no array of no entries: the names stay as they were
    sNames = std::move(folders);
    return static_cast<int16_t>(sNames.size());
}

bool DeleteFolderTree(const std::string& sFolder) {
    if (!FolderExists(sFolder)) return true;
    const auto attributes = platform::GetFileAttributes(sFolder);
    if (!attributes) return false;
    if (*attributes & platform::kFileAttributeReparsePoint) {
        return platform::RemoveDirectory(sFolder);
    }

    // Subfolders first; the listing starts again after each one that was deleted.
    for (bool deletedOne = true; deletedOne;) {
        deletedOne = false;
        const auto names =
            platform::ListEntries(AllEntries(sFolder), platform::kFileAttributeDirectory);
        if (!names) return false;
        for (const std::string& name : *names) {
            if (IsDotEntry(name)) continue;
            if (!NameIsAddressable(name)) return false;
            const std::string path = sFolder + "\\" + name;
            const auto entry = platform::GetFileAttributes(path);
            if (!entry) return false;
            if (!(*entry & platform::kFileAttributeDirectory)) continue;
            if (!DeleteFolderTree(path)) return false;
            deletedOne = true;
            break;
        }
    }

    // Then the files, hidden ones included, made writable first.
    const auto files = platform::ListEntries(
        AllEntries(sFolder), platform::kFileAttributeHidden | platform::kFileAttributeSystem);
    if (!files) return false;
    for (const std::string& name : *files) {
        if (IsDotEntry(name)) continue;
        if (!NameIsAddressable(name)) return false;
        const std::string path = sFolder + "\\" + name;
        if (!platform::SetFileAttributes(path, 0) || !platform::DeleteFile(path)) return false;
    }
    return platform::RemoveDirectory(sFolder);
}

}  // namespace modUtilities
