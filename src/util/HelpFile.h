#pragma once

#include <cstdint>
#include <string>

#include "platform/system/SystemNameMacros.h"

// The program help file: found once for the host's language, then opened at a topic.
namespace modUtilities {

// The program help file: empty at start, set only by FindHelpFile, kept for the process.
const std::string& ProgramHelpFile();
// Looks for the help file of the language (code, prefix, ".chm" or ".hlp") in the program
// folder and in the installation's Bin folder, with English as the fall-back, in this order:
// language .chm, English .chm, language .hlp, English .hlp, each in the program folder before
// the Bin folder. The first that exists becomes the program help file and the result is true.
// Any error ends the search with false; the program help file then keeps its value.
bool FindHelpFile(int32_t lLanguageID, const std::string& sPrefix);

// Whether the program help file ends in ".chm" (any case).
bool IsHtmlHelp();

// The help launchers: each returns the help call's result, or 0 when nothing was called
// because the help file is empty.
int32_t ShowHelpContext(int32_t hWnd, int32_t lContextID);
int32_t ShowHelpContents(int32_t hWnd);
int32_t ShowHelpIndex(int32_t hWnd);
int32_t ShowHelpSearch(int32_t hWnd);
int32_t ShowHelpOnHelp(int32_t hWnd);
// Opens the given file; HTML Help or WinHelp is still chosen by the program help file.
int32_t ShowHelpFileContext(int32_t hWnd, const std::string& sHelpFile, int32_t lContextID);
// Closes every HTML Help window; 0 when the program help file is no HTML Help file.
int32_t CloseAllHelp();

}  // namespace modUtilities
