/*
 * Keeps one program help file for the whole process and sends every help launcher through it.
 * FindHelpFile sets it by searching the candidate paths, and SetProgramHelpFile sets it in tests.
 * The file's ".chm" ending chooses between HTML Help and WinHelp for every call, including calls
 * on another file. Each launcher returns 0 without calling anything while the path is empty.
 */
#include "util/HelpFile.h"

#include "automation/IgnoreErrors.h"
#include "platform/resources/LanguageCode.h"
#include "platform/system/Files.h"
#include "platform/system/HelpViewer.h"
#include "platform/system/Text.h"
#include "util/FileHelpers.h"
#include "util/HelpFileForTesting.h"
#include "util/InstallFolders.h"
#include "util/PathText.h"

namespace modUtilities {

namespace {

// Topics of the HTML Help file.
constexpr int32_t kHelpOnHelpTopic = 900;
constexpr int32_t kSearchTopic = 902;

// This is a function-local static, so the string exists before its first use from any other
// function in this file.
std::string& HelpFile() {
    static std::string file;
    return file;
}

// Calls HTML Help or WinHelp on the file, as the program help file's kind says.
int32_t CallHelp(int32_t hWnd, const std::string& sFile, uint32_t htmlCommand,
                 uint32_t winHelpCommand, int32_t lData) {
    // Only the program help file's extension is checked here, never that of sFile.
    return IsHtmlHelp() ? platform::HtmlHelp(hWnd, sFile, htmlCommand, lData)
                        : platform::WinHelp(hWnd, sFile, winHelpCommand, lData);
}

}  // namespace

const std::string& ProgramHelpFile() {
    return HelpFile();
}

void SetProgramHelpFile(const std::string& sFile) {
    HelpFile() = sFile;
}

bool FindHelpFile(int32_t lLanguageID, const std::string& sPrefix) {
    // A registry key that cannot be opened ends the search with false.
    return automation::ValueOrDefault(
        [&] {
            // The loop order sets the search order. Extension is the outer loop, then language
            // code, then folder. The first existing file stops the search.
            const std::string language = GetLanguageCode(lLanguageID);
            for (const char* extension : {".chm", ".hlp"}) {
                for (const std::string& code : {language, std::string("ENU")}) {
                    const std::string name = code + sPrefix + extension;
                    for (const bool inBin : {false, true}) {
                        const std::string folder =
                            inBin ? GetBinDirectory() : platform::ProgramFolder();
                        const std::string path = CombinePath(folder, name);
                        if (FileExists(path)) {
                            // The help file is only written on a hit, so a failed search leaves
                            // the earlier value.
                            HelpFile() = path;
                            return true;
                        }
                    }
                }
            }
            return false;
        },
        false);
}

bool IsHtmlHelp() {
    const std::string& file = HelpFile();
    // Checking the size first keeps substr from running on a name shorter than the extension.
    return file.size() >= 4 && platform::ToUpper(file.substr(file.size() - 4)) == ".CHM";
}

int32_t ShowHelpContext(int32_t hWnd, int32_t lContextID) {
    if (HelpFile().empty()) return 0;
    return CallHelp(hWnd, HelpFile(), platform::kHhHelpContext, platform::kHelpContext, lContextID);
}

int32_t ShowHelpContents(int32_t hWnd) {
    if (HelpFile().empty()) return 0;
    return CallHelp(hWnd, HelpFile(), platform::kHhDisplayToc, platform::kHelpContents, 0);
}

int32_t ShowHelpIndex(int32_t hWnd) {
    if (HelpFile().empty()) return 0;
    return CallHelp(hWnd, HelpFile(), platform::kHhDisplayIndex, platform::kHelpFinder, 0);
}

int32_t ShowHelpSearch(int32_t hWnd) {
    if (HelpFile().empty()) return 0;
    if (!IsHtmlHelp()) return platform::WinHelp(hWnd, HelpFile(), platform::kHelpPartialkey, 0);
    // For HTML Help, the contents window is opened first. Then the search pane is shown, and then
    // topic 902. Only the search call's result is returned.
    ShowHelpContents(hWnd);
    const int32_t result = platform::HtmlHelp(hWnd, HelpFile(), platform::kHhDisplaySearch, 0);
    ShowHelpContext(hWnd, kSearchTopic);
    return result;
}

int32_t ShowHelpOnHelp(int32_t hWnd) {
    if (HelpFile().empty()) return 0;
    if (!IsHtmlHelp()) return platform::WinHelp(hWnd, HelpFile(), platform::kHelpHelponhelp, 0);
    ShowHelpContents(hWnd);
    // On the HTML Help path this returns 0 whatever the two calls gave.
    ShowHelpContext(hWnd, kHelpOnHelpTopic);
    return 0;
}

int32_t ShowHelpFileContext(int32_t hWnd, const std::string& sHelpFile, int32_t lContextID) {
    if (sHelpFile.empty()) return 0;
    return CallHelp(hWnd, sHelpFile, platform::kHhHelpContext, platform::kHelpContext, lContextID);
}

int32_t CloseAllHelp() {
    // The close-all command is only sent when the program help file is a ".chm". An empty file
    // name is passed, since the command names no file.
    if (!IsHtmlHelp()) return 0;
    return platform::HtmlHelp(0, "", platform::kHhCloseAll, 0);
}

}  // namespace modUtilities
