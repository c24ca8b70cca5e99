#pragma once

#include <optional>
#include <string>

// Whole-file reads and atomic writes.
namespace platform {

// The file's bytes; std::nullopt when it does not exist or cannot be read, and then *problem
// (may be null) says why ("No such file or directory", "is a folder"). Reads anything that can
// be opened, a pipe included (scripts given as <(...)).
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* problem = nullptr);

// Why a file of data (a store, an information file) could not be read.
enum class ReadFailure { None, Missing, NotRegular, Unreadable };

// The bytes of a regular file, read without blocking on the way in: a FIFO, a device or a
// folder given in its place is refused (NotRegular) instead of waiting for a writer. On
// failure *failure (may be null) tells why and *problem (may be null) says it in words. On
// Windows a device ("NUL") or a pipe is refused the same way.
std::optional<std::string> ReadRegularFile(const std::string& path, ReadFailure* failure = nullptr,
                                           std::string* problem = nullptr);

// The path with every symbolic link of its last component followed, relative links read
// against the folder of the link; the path itself when it is not a link. A dangling link gives
// the path that it names. Writers of one file through different links agree on this path.
// On Windows a symbolic link (any reparse point) gives the final path of the file that it
// leads to, as the system names it; a link that leads nowhere gives the path itself.
std::string ResolveLinks(const std::string& path);

// Writes the file through a temporary file in the folder of its resolved path (a link stays a
// link to the new contents): every write, the sync of the data and the close are checked, and
// only a complete file is renamed over the target, whose permissions it keeps; the folder is
// synced after the rename. A crash leaves the old file or the new one, never a part of one.
// On failure the temporary file is removed, the target is untouched, and *problem (may be null)
// says what went wrong ("No space left on device"). The folder must exist; a target that is not
// a regular file is refused, and so is a read-only one ("the file is read-only"). Temporary
// files that a killed writer left beside the target are removed on the way.
// On Windows an existing target is replaced under its final name, every link followed (Wine
// shows a link of the Unix file system as the file itself), so that a link stays a link there
// too. The data are flushed, an existing target is replaced with ReplaceFileW (it keeps
// its attributes) and a new one is moved into place written through to the disk; there is no
// folder to sync. A target that another process holds open without delete sharing is tried
// again for about 2 s, then the write fails with "the file is in use by another process: ...".
bool WriteFileAtomically(const std::string& path, const std::string& content,
                         std::string* problem = nullptr);

// The current working folder as the system names it: on Linux bytes, which need not be UTF-8;
// on Windows UTF-8. None when it cannot be told (it was removed, say); `problem` then names it
// as far as it is known ("the working folder '...' cannot be entered: ...").
std::optional<std::string> WorkingFolder(std::string* problem = nullptr);

// The current working folder (WorkingFolder), empty when it cannot be told.
std::string CurrentFolder();

// The program folder: the folder of the running executable, without a trailing separator.
std::string ProgramFolder();

}  // namespace platform
