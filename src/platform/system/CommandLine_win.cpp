/*
 * Gives the program its arguments as UTF-8, taken from the wide command line. It also switches
 * stdout and stderr to raw bytes, with the console's output code page set to UTF-8 until the
 * process exits.
 */
#include "platform/system/CommandLine.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/system/Utf16.h"

namespace platform {

namespace {
UINT g_FormerOutputCodePage = 0;

void RestoreOutputCodePage() {
    ::SetConsoleOutputCP(g_FormerOutputCodePage);
}

bool IsConsole(DWORD standardHandle) {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(standardHandle), &mode) != 0;
}
}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // When the wide command line cannot be split, the narrow argv is returned as it stands.
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

void UseStandardStreamsAsBytes() {
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A zero g_FormerOutputCodePage means nothing was saved yet. A second call therefore neither
    // records UTF-8 as the former page nor registers the restore twice.
    if (g_FormerOutputCodePage == 0 &&
        (IsConsole(STD_OUTPUT_HANDLE) || IsConsole(STD_ERROR_HANDLE))) {
        g_FormerOutputCodePage = ::GetConsoleOutputCP();
        if (::SetConsoleOutputCP(CP_UTF8)) std::atexit(&RestoreOutputCodePage);
    }
}

}  // namespace platform
