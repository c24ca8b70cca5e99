#include "platform/system/HelpViewer.h"

#include <optional>
#include <string>
#include <string_view>

#include "platform/system/FileSystem.h"
#include "platform/system/Utf16.h"

// After our headers: windows.h defines the WinHelp commands, the file attributes and the names
// of several file calls as macros (of the same values), and WinHelp as WinHelpA or WinHelpW.
#include <windows.h>
#undef WinHelp

namespace platform {

namespace {

// The viewer's word for a command; std::nullopt for a command it does not know.
std::optional<std::string> HtmlHelpWord(uint32_t command) {
    switch (command) {
        case kHhHelpContext:
            return "context";
        case kHhDisplayToc:
            return "contents";
        case kHhDisplayIndex:
            return "index";
        case kHhDisplaySearch:
            return "search";
        case kHhCloseAll:
            return "close";
        default:
            return std::nullopt;
    }
}

std::optional<std::string> WinHelpWord(uint32_t command) {
    switch (command) {
        case HELP_CONTEXT:
            return "context";
        case HELP_CONTENTS:
            return "contents";
        case HELP_FINDER:
            return "index";
        case HELP_PARTIALKEY:
            return "search";
        case HELP_HELPONHELP:
            return "helponhelp";
        default:
            return std::nullopt;
    }
}

// One argument of a command line as the C runtime's start-up code takes it apart again: in
// quotes when it is empty or holds a blank or a quote; a quote inside is escaped with a
// backslash, and the backslashes before a quote (the closing one included) are doubled.
std::wstring QuotedArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

// Starts the program with the arguments (no shell, no window of ours waits for it); its
// process id, 0 when it could not be started.
int32_t Start(const std::wstring& program, const std::wstring arguments[], size_t count) {
    // The program's name is read up to its closing quote, with no escapes: a file name holds
    // no quote.
    std::wstring commandLine = L"\"" + program + L"\"";
    for (size_t i = 0; i < count; ++i) commandLine += L" " + QuotedArgument(arguments[i]);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS, nullptr, nullptr, &startup,
                        &process)) {
        return 0;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int32_t>(process.dwProcessId);
}

// $JANTREL_HELP_VIEWER; std::nullopt when it is not set or empty.
std::optional<std::wstring> ViewerProgram() {
    const wchar_t* name = L"JANTREL_HELP_VIEWER";
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size <= 1) return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    if (length == 0 || length >= size) return std::nullopt;
    value.resize(length);
    return value;
}

// Whether the system would run the program through the command interpreter: a batch file
// (".bat", ".cmd", in any letter case; the system drops dots and blanks at the end of a name).
// The interpreter reads the whole command line again, expanding "%NAME%" and obeying "&" or
// "|" even in a help file's name, which no quoting for the C runtime keeps out.
bool IsBatchFile(std::wstring program) {
    while (!program.empty() && (program.back() == L'.' || program.back() == L' ')) {
        program.pop_back();
    }
    if (program.size() < 4) return false;
    std::wstring extension = program.substr(program.size() - 4);
    for (wchar_t& c : extension) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return extension == L".bat" || extension == L".cmd";
}

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

HWND WindowOf(int32_t handle) {
    return reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
}

// HTML Help's entry point in hhctrl.ocx, loaded when first needed and kept for the process's
// life (its windows live as long as it).
using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
HtmlHelpFunction HtmlHelpEntry() {
    static const HtmlHelpFunction entry = []() -> HtmlHelpFunction {
        const HMODULE library = LoadLibraryW(L"hhctrl.ocx");
        if (library == nullptr) return nullptr;
        return reinterpret_cast<HtmlHelpFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(library, "HtmlHelpW")));
    }();
    return entry;
}

// The full-text search query of HH_DISPLAY_SEARCH (htmlhelp.h's HH_FTS_QUERYW): an empty query
// opens the search page.
struct FullTextSearchQuery {
    int cbStruct;
    BOOL fUniCodeStrings;
    LPCWSTR pszSearchQuery;
    LONG iProximity;
    BOOL fStemmedSearch;
    BOOL fTitleOnly;
    BOOL fExecute;
    LPCWSTR pszWindow;
};

// The system's HTML Help: the window's handle, or 0. Only the context command takes the data
// value; for the others it would be read as a pointer, so they get none.
int32_t SystemHtmlHelp(int32_t hwndCaller, const std::wstring& file, uint32_t command,
                       int32_t data) {
    const HtmlHelpFunction htmlHelp = HtmlHelpEntry();
    if (htmlHelp == nullptr) return 0;
    const LPCWSTR path = file.empty() ? nullptr : file.c_str();
    DWORD_PTR value = 0;
    FullTextSearchQuery query = {
        sizeof(FullTextSearchQuery), TRUE, L"", -1, FALSE, FALSE, FALSE, nullptr};
    if (command == kHhHelpContext) value = static_cast<DWORD_PTR>(static_cast<uint32_t>(data));
    if (command == kHhDisplaySearch) value = reinterpret_cast<DWORD_PTR>(&query);
    const HWND window = htmlHelp(WindowOf(hwndCaller), path, command, value);
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(window));
}

// The system's WinHelp: 1 when it took the command, else 0. The partial-key search gets an
// empty key (the search dialog); only the context command takes the data value.
int32_t SystemWinHelp(int32_t hwndMain, const std::wstring& file, uint32_t command, int32_t data) {
    ULONG_PTR value = 0;
    if (command == HELP_CONTEXT) value = static_cast<ULONG_PTR>(static_cast<uint32_t>(data));
    if (command == HELP_PARTIALKEY) value = reinterpret_cast<ULONG_PTR>(L"");
    const LPCWSTR path = file.empty() ? nullptr : file.c_str();
    return WinHelpW(WindowOf(hwndMain), path, command, value) ? 1 : 0;
}

// The viewer of $JANTREL_HELP_VIEWER when it is set (as on every system), else the system's.
int32_t ShowHelp(bool html, int32_t hwnd, const std::string& file, uint32_t command, int32_t data) {
    const std::optional<std::string> word = html ? HtmlHelpWord(command) : WinHelpWord(command);
    if (!word) return 0;
    const bool closing = *word == "close";
    const std::wstring native = WideFromUtf8(NativePath(file));
    if (!closing && !IsFile(native)) return 0;

    if (const auto viewer = ViewerProgram()) {
        if (IsBatchFile(*viewer)) return 0;
        const std::wstring arguments[] = {WideFromUtf8(*word), native,
                                          WideFromUtf8(std::to_string(data))};
        return Start(*viewer, arguments, std::size(arguments));
    }
    return html ? SystemHtmlHelp(hwnd, native, command, data)
                : SystemWinHelp(hwnd, native, command, data);
}

}  // namespace

int32_t HtmlHelp(int32_t hwndCaller, const std::string& file, uint32_t command, int32_t data) {
    return ShowHelp(true, hwndCaller, file, command, data);
}

int32_t WinHelp(int32_t hwndMain, const std::string& file, uint32_t command, int32_t data) {
    return ShowHelp(false, hwndMain, file, command, data);
}

}  // namespace platform
