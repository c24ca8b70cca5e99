#pragma once

#include <functional>
#include <optional>
#include <string>

// Seams for tests only: production code never calls them.
namespace platform {

// Replaces the program folder (tests); std::nullopt restores the executable's folder.
void SetProgramFolderOverride(std::optional<std::string> folder);

// The steps of an atomic write at which a fault can be injected.
enum class WriteStep { Create, Write, Sync, Close, Rename, SyncFolder };

// Makes WriteFileAtomically fail at a step as if the system call had failed: the hook gets the
// step and returns the errno to fail with, or 0 to let the step run. An empty hook removes it.
void SetWriteFaultForTesting(std::function<int(WriteStep)> hook);

}  // namespace platform
