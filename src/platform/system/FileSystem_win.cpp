#include "platform/system/FileSystem.h"

#include <windows.h>

#include <algorithm>

#include "platform/system/Utf16.h"

// The header above declares our functions under the names of the system's calls, which
// <windows.h> makes macros for its ...A/...W forms; here the names are ours again. (Its
// attribute constants are the system's macros from here on, with the same values.)
#undef CreateDirectory
#undef DeleteFile
#undef GetFileAttributes
#undef GetShortPathName
#undef GetTempPath
#undef RemoveDirectory
#undef SetFileAttributes

namespace platform {

namespace {

bool Invalid(const std::string& path) {
    return path.empty() || path.find('\0') != std::string::npos;
}

std::wstring Wide(const std::string& path) {
    return WideFromUtf8(NativePath(path));
}

// The entry's attributes as listed: folders, hidden and system entries only when the mask asks
// for them, as the system's directory listings of programs do.
bool Listed(DWORD attributes, uint32_t mask) {
    for (const DWORD bit :
         {FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
        if ((attributes & bit) && !(mask & bit)) return false;
    }
    return true;
}

// A UTF-8 result given in the way of the system's buffer calls: its length when it fits with
// its terminating NUL, else the size needed.
uint32_t GiveText(const std::string& text, std::string& buffer, uint32_t bufferSize) {
    const auto length = static_cast<uint32_t>(text.size());
    if (length + 1 > bufferSize) return length + 1;
    buffer = text;
    return length;
}

}  // namespace

std::string NativePath(std::string_view path) {
    std::string native(path);
    std::replace(native.begin(), native.end(), '/', '\\');
    return native;
}

std::optional<std::vector<std::string>> ListEntries(const std::string& pathOrPattern,
                                                    uint32_t mask) {
    if (Invalid(pathOrPattern)) return std::nullopt;
    std::string pattern = NativePath(pathOrPattern);
    if (pattern.back() == '\\' || pattern.back() == ':') pattern += '*';

    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(WideFromUtf8(pattern).c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Nothing matches, the folder is not there, or it is a file ("a.txt\*" is no valid
        // name for Wine, and no folder for Windows): nothing to list.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
            error == ERROR_DIRECTORY || error == ERROR_INVALID_NAME ||
            error == ERROR_NO_MORE_FILES) {
            return names;
        }
        return std::nullopt;
    }
    do {
        if (Listed(found.dwFileAttributes, mask)) names.push_back(Utf8FromWide(found.cFileName));
    } while (::FindNextFileW(search, &found));
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    if (error != ERROR_NO_MORE_FILES) return std::nullopt;
    std::sort(names.begin(), names.end());
    return names;
}

bool AnyFileMatches(const std::string& pathOrPattern) {
    const auto names = ListEntries(pathOrPattern);
    return names && !names->empty();
}

std::optional<uint32_t> GetFileAttributes(const std::string& path) {
    if (Invalid(path) || path.find_first_of("*?") != std::string::npos) return std::nullopt;
    const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    return attributes;
}

bool SetFileAttributes(const std::string& path, uint32_t attributes) {
    if (Invalid(path)) return false;
    return ::SetFileAttributesW(Wide(path).c_str(),
                                attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes) != 0;
}

FolderError CreateDirectory(const std::string& path) {
    if (Invalid(path)) return FolderError::PathNotFound;
    if (::CreateDirectoryW(Wide(path).c_str(), nullptr)) return FolderError::None;
    switch (::GetLastError()) {
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILE_NOT_FOUND:
        case ERROR_DIRECTORY:
        case ERROR_INVALID_NAME:
            return FolderError::PathNotFound;
        default:
            return FolderError::AccessDenied;
    }
}

bool RemoveDirectory(const std::string& path) {
    return !Invalid(path) && ::RemoveDirectoryW(Wide(path).c_str()) != 0;
}

bool DeleteFile(const std::string& path) {
    return !Invalid(path) && ::DeleteFileW(Wide(path).c_str()) != 0;
}

uint32_t GetShortPathName(const std::string& longPath, std::string& buffer, uint32_t bufferSize) {
    if (Invalid(longPath)) return 0;
    const std::wstring wide = Wide(longPath);
    std::wstring shortName(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetShortPathNameW(wide.c_str(), shortName.data(),
                                                 static_cast<DWORD>(shortName.size()));
        if (length == 0) return 0;
        if (length < shortName.size()) {
            shortName.resize(length);
            break;
        }
        shortName.resize(length);  // the size needed, with the terminating NUL
    }
    return GiveText(Utf8FromWide(shortName), buffer, bufferSize);
}

uint32_t GetTempPath(uint32_t bufferSize, std::string& buffer) {
    std::wstring folder(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = ::GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
        if (length == 0) return 0;
        if (length < folder.size()) {
            folder.resize(length);
            break;
        }
        folder.resize(length);
    }
    return GiveText(Utf8FromWide(folder), buffer, bufferSize);
}

}  // namespace platform
