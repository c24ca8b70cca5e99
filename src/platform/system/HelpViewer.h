#pragma once

#include <cstdint>
#include <string>

#include "platform/system/SystemNameMacros.h"

// HTML Help and WinHelp. When $JANTREL_HELP_VIEWER names a program, every system starts it as
// a process of its own, given three arguments: the command word ("context", "contents",
// "index", "search", "close" or "helponhelp"), the file (as NativePath gives it) and the data
// value; no shell is involved (on Windows the arguments are quoted as the C runtime takes them
// apart), and the call returns the viewer's process id, or 0 when nothing was started.
// Without that setting, on Linux the commands that open a file start `xdg-open FILE` (its
// process id) and the others do nothing (0); on Windows the system's HTML Help (HtmlHelpW of
// hhctrl.ocx, which gives its window's handle) and WinHelp (WinHelpW, which gives 1 when it
// took the command) serve the call, the data value going only with the context commands. On
// every system only a file that exists is handed on (closing excepted), and an unknown command
// starts nothing. On Windows a batch file (.bat, .cmd) is no viewer and is never started: the
// system would run it through the command interpreter, which expands and obeys signs ("%", "&")
// in the file's name.
namespace platform {

// HTML Help commands.
inline constexpr uint32_t kHhDisplayToc = 0x0001;
inline constexpr uint32_t kHhDisplayIndex = 0x0002;
inline constexpr uint32_t kHhDisplaySearch = 0x0003;
inline constexpr uint32_t kHhHelpContext = 0x000F;
inline constexpr uint32_t kHhCloseAll = 0x0012;

// WinHelp commands.
inline constexpr uint32_t kHelpContext = 0x0001;
inline constexpr uint32_t kHelpContents = 0x0003;
inline constexpr uint32_t kHelpHelponhelp = 0x0004;
inline constexpr uint32_t kHelpFinder = 0x000B;
inline constexpr uint32_t kHelpPartialkey = 0x0105;

// The owner window goes to the system's help on Windows; a viewer opens windows of its own.
int32_t HtmlHelp(int32_t hwndCaller, const std::string& file, uint32_t command, int32_t data);
int32_t WinHelp(int32_t hwndMain, const std::string& file, uint32_t command, int32_t data);

}  // namespace platform
