#include "platform/system/Files.h"

#include "platform/system/FilesForTesting.h"
#include "platform/system/FilesInternal.h"

// The parts of the file helpers that are the same on every system: the test seams' state and
// the current folder.

namespace platform {

std::optional<std::string>& ProgramFolderOverride() {
    static std::optional<std::string> folder;
    return folder;
}

std::function<int(WriteStep)>& WriteFault() {
    static std::function<int(WriteStep)> hook;
    return hook;
}

std::string CurrentFolder() {
    return WorkingFolder().value_or(std::string());
}

void SetProgramFolderOverride(std::optional<std::string> folder) {
    ProgramFolderOverride() = std::move(folder);
}

void SetWriteFaultForTesting(std::function<int(WriteStep)> hook) {
    WriteFault() = std::move(hook);
}

}  // namespace platform
