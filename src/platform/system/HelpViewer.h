#pragma once

#include <cstdint>
#include <string>

// The stand-in for HTML Help and WinHelp. A call starts the help viewer as a process of its
// own: the program named by $JANTREL_HELP_VIEWER, given three arguments (the command word,
// the file and the data value); without that setting, the commands that open a file start
// `xdg-open FILE` and the others do nothing. No shell is involved, and only a file that
// exists is handed on (closing excepted). Each call returns the viewer's process id, or 0
// when nothing was started.
namespace platform {

// HTML Help commands.
inline constexpr uint32_t HH_DISPLAY_TOC = 0x0001;
inline constexpr uint32_t HH_DISPLAY_INDEX = 0x0002;
inline constexpr uint32_t HH_DISPLAY_SEARCH = 0x0003;
inline constexpr uint32_t HH_HELP_CONTEXT = 0x000F;
inline constexpr uint32_t HH_CLOSE_ALL = 0x0012;

// WinHelp commands.
inline constexpr uint32_t HELP_CONTEXT = 0x0001;
inline constexpr uint32_t HELP_CONTENTS = 0x0003;
inline constexpr uint32_t HELP_HELPONHELP = 0x0004;
inline constexpr uint32_t HELP_FINDER = 0x000B;
inline constexpr uint32_t HELP_PARTIALKEY = 0x0105;

// The owner window is accepted for the callers' sake; the viewer opens windows of its own.
int32_t HtmlHelp(int32_t hwndCaller, const std::string& file, uint32_t command, int32_t data);
int32_t WinHelp(int32_t hwndMain, const std::string& file, uint32_t command, int32_t data);

}  // namespace platform
