#include "platform/resources/ResourceLibrary.h"

#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/resources/ResourceImage.h"
#include "platform/resources/ResourceLibraryForTesting.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Files.h"
#include "platform/system/Locale.h"
#include "platform/system/Text.h"

// Both systems read the libraries with the same reader (ResourceImage), never with the
// system's loader: the language chosen and the texts served are the same on both, and a
// 32-bit library reads as well in a 64-bit process, which could not map it as an image.
namespace platform {

namespace {

struct Library {
    std::string identity;  // the canonical path (FileIdentity)
    ResourceImage image;
    int uses = 0;
};

struct Libraries {
    std::map<ModuleHandle, Library> loaded;
    ModuleHandle next = 0x10000;
};

Libraries& AllLibraries() {
    static Libraries libraries;
    return libraries;
}

std::optional<uint16_t>& LanguageOverride() {
    static std::optional<uint16_t> language;
    return language;
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The length of the root of an absolute path ("/" on Linux, "C:/" or "//server/share/" on
// Windows); 0 for a relative path.
size_t RootLength(std::string_view path) {
#if defined(_WIN32)
    if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2])) return 3;
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // Server and share name the root of a network path.
        size_t at = 2;
        for (int part = 0; part < 2 && at < path.size(); ++part) {
            while (at < path.size() && !IsSeparator(path[at])) ++at;
            if (at < path.size()) ++at;
        }
        return at;
    }
    return 0;
#else
    return !path.empty() && path[0] == '/' ? 1 : 0;
#endif
}

std::vector<std::string> Components(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = 0; at <= path.size(); ++at) {
        if (at == path.size() || IsSeparator(path[at])) {
            if (at > start) parts.emplace_back(path.substr(start, at - start));
            start = at + 1;
        }
    }
    return parts;
}

// The absolute path without "." and ".." and with every symbolic link followed, in every
// component; a link that points back at itself ends after a bounded number of steps.
std::string CanonicalPath(const std::string& absolute, int depth = 0) {
    const size_t rootLength = RootLength(absolute);
    std::string root = absolute.substr(0, rootLength);
    for (char& c : root) {
        if (c == '\\') c = '/';
    }
    std::vector<std::string> resolved;
    auto joined = [&] {
        std::string path = root;
        for (size_t i = 0; i < resolved.size(); ++i) {
            if (i > 0) path += '/';
            path += resolved[i];
        }
        return path;
    };
    for (const std::string& part : Components(std::string_view(absolute).substr(rootLength))) {
        if (part == ".") continue;
        if (part == "..") {
            if (!resolved.empty()) resolved.pop_back();
            continue;
        }
        resolved.push_back(part);
        const std::string candidate = joined();
        const std::string target = ResolveLinks(candidate);
        constexpr int kMaxLinks = 40;  // as the system gives up on a chain of links
        if (target != candidate && depth < kMaxLinks && RootLength(target) > 0) {
            const std::string canonical = CanonicalPath(target, depth + 1);
            root = canonical.substr(0, RootLength(canonical));
            resolved = Components(std::string_view(canonical).substr(root.size()));
        }
    }
    return joined();
}

// What tells one library file from another, whatever path names it: its canonical path (on
// Windows without regard to letter case, as the system compares names).
std::string FileIdentity(const std::string& fileName) {
    std::string absolute = fileName;
    if (RootLength(absolute) == 0) absolute = CurrentFolder() + "/" + absolute;
    const std::string canonical = CanonicalPath(absolute);
#if defined(_WIN32)
    return ToUpper(canonical);
#else
    return canonical;
#endif
}

}  // namespace

ModuleHandle LoadLibraryA(const std::string& fileName) {
    if (fileName.empty()) return 0;
    const auto attributes = GetFileAttributes(fileName);
    if (!attributes || (*attributes & kFileAttributeDirectory) != 0) return 0;
    const std::string identity = FileIdentity(fileName);
    Libraries& libraries = AllLibraries();
    for (auto& [handle, library] : libraries.loaded) {
        if (library.identity == identity) {
            ++library.uses;
            return handle;
        }
    }
    // A FIFO or a device named as a library is refused instead of waited on.
    const auto bytes = ReadRegularFile(NativePath(fileName));
    if (!bytes) return 0;
    auto image = ParseResourceImage(*bytes);
    if (!image) return 0;
    const ModuleHandle handle = libraries.next++;
    libraries.loaded.emplace(handle, Library{identity, std::move(*image), 1});
    return handle;
}

int LoadStringA(ModuleHandle module, uint32_t id, char* buffer, int bufferMax) {
    if (bufferMax == 0) return -1;  // nothing written, as the platform's loader answers
    if (buffer == nullptr || bufferMax < 0) return 0;
    buffer[0] = '\0';
    const auto& loaded = AllLibraries().loaded;
    const auto it = loaded.find(module);
    if (it == loaded.end()) return 0;
    const uint16_t language =
        LanguageOverride().value_or(static_cast<uint16_t>(GetUserDefaultLCID() & 0xFFFF));
    // String ids are 16 bits wide: only the low word of the number counts.
    const auto text = it->second.image.FindString(id & 0xFFFFu, language);
    if (!text || text->empty()) return 0;
    const std::string utf8 = Utf16ToUtf8(*text);
    const size_t count = Utf8PrefixLength(utf8, static_cast<size_t>(bufferMax) - 1);
    std::memcpy(buffer, utf8.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

bool FreeLibrary(ModuleHandle module) {
    auto& loaded = AllLibraries().loaded;
    const auto it = loaded.find(module);
    if (it == loaded.end()) return false;
    if (--it->second.uses == 0) loaded.erase(it);
    return true;
}

size_t LoadedLibraryCount() {
    return AllLibraries().loaded.size();
}

void SetStringLanguageOverride(std::optional<uint16_t> language) {
    LanguageOverride() = language;
}

}  // namespace platform
