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
// step and returns the system's error number to fail with (errno on Linux, a GetLastError code
// on Windows), or 0 to let the step run. An empty hook removes it. Windows has no SyncFolder
// step: the move into place is written through instead.
void SetWriteFaultForTesting(std::function<int(WriteStep)> hook);

// Windows only (Linux renames over a file that is open and never waits): called with the number
// of the failed try before each pause while WriteFileAtomically waits for another process to
// let go of the target, so that a test can let go of it during the wait. An empty hook removes
// it.
void SetReplaceRetryHookForTesting(std::function<void(int attempt)> hook);

}  // namespace platform
