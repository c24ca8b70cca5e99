/*
 * Loads resource libraries into memory and serves their string tables from a process-wide table of
 * loaded libraries keyed by handle. Loading a path that resolves to an already loaded file gives
 * the same handle with one more use, and FreeLibrary drops one use, erasing the entry at zero.
 * LoadStringA picks a string through FindString in the user's default language, converts it from
 * UTF-16 to UTF-8 with QString and copies a whole-character prefix into the caller's buffer.
 */
#include "platform/resources/ResourceLibrary.h"

#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/resources/ResourceImage.h"
#include "platform/resources/ResourceLibraryForTesting.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Files.h"
#include "platform/system/Locale.h"
#include "platform/system/Text.h"

namespace platform {

namespace {

struct Library {
    // This path is what tells libraries apart, so two names of the same file share one entry.
    std::string path;  // canonical
    ResourceImage image;
    int uses = 0;
};

struct Libraries {
    std::map<ModuleHandle, Library> loaded;
    // Handles start at 0x10000 and only increase, so they are never 0, which means failure, and a
    // freed handle is never given out again.
    ModuleHandle next = 0x10000;
};

Libraries& AllLibraries() {
    static Libraries libraries;
    return libraries;
}

}  // namespace

ModuleHandle LoadLibraryA(const std::string& fileName) {
    const QFileInfo info(QString::fromStdString(NativePath(fileName)));
    // QFileInfo follows links, so missing files and directories both give false here.
    if (!info.isFile()) return 0;
    const std::string canonical = info.canonicalFilePath().toStdString();
    Libraries& libraries = AllLibraries();
    for (auto& [handle, library] : libraries.loaded) {
        if (library.path == canonical) {
            ++library.uses;
            return handle;
        }
    }
    // The whole file is read and parsed once; nothing stays open afterwards.
    const auto bytes = ReadWholeFile(canonical);
    if (!bytes) return 0;
    auto image = ParseResourceImage(*bytes);
    if (!image) return 0;
    const ModuleHandle handle = libraries.next++;
    libraries.loaded.emplace(handle, Library{canonical, std::move(*image), 1});
    return handle;
}

int LoadStringA(ModuleHandle module, uint32_t id, char* buffer, int bufferMax) {
    // This check comes before the null check, so a null buffer with bufferMax 0 still gives -1.
    if (bufferMax == 0) return -1;  // nothing written, as the platform's loader answers
    if (buffer == nullptr || bufferMax < 0) return 0;
    // Every later return of 0 leaves an empty string in the buffer.
    buffer[0] = '\0';
    const auto& loaded = AllLibraries().loaded;
    const auto it = loaded.find(module);
    if (it == loaded.end()) return 0;
    const auto language = static_cast<uint16_t>(GetUserDefaultLCID() & 0xFFFF);
    // String ids are 16 bits wide: only the low word of the number counts.
    const auto text = it->second.image.FindString(id & 0xFFFFu, language);
    // An empty string counts as missing and gives 0.
    if (!text || text->empty()) return 0;
    const std::string utf8 =
        QString::fromUtf16(text->data(), qsizetype(text->size())).toStdString();
    // For bufferMax 3 and the text "hé" (3 bytes), the limit is 2, and since é cannot be cut, only
    // "h" is copied and 1 is returned.
    const size_t count = Utf8PrefixLength(utf8, static_cast<size_t>(bufferMax) - 1);
    std::memcpy(buffer, utf8.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

bool FreeLibrary(ModuleHandle module) {
    auto& loaded = AllLibraries().loaded;
    const auto it = loaded.find(module);
    if (it == loaded.end()) return false;
    // The entry is erased only when its last use ends.
    if (--it->second.uses == 0) loaded.erase(it);
    return true;
}

size_t LoadedLibraryCount() {
    return AllLibraries().loaded.size();
}

}  // namespace platform
