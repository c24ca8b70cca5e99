// help_viewer_recorder: a help viewer for tests that records how it was called. Each run
// writes the file "call.<its process id>" into the folder named by $JANTREL_HELP_RECORDS: one
// argument per line (UTF-8), then the closing line. The file appears whole (an atomic write),
// so a test that sees it may read it at once.
#include <string>
#include <vector>

#include "HelpViewerStub.h"
#include "platform/system/Files.h"
#include "platform/system/Text.h"

#if defined(_WIN32)
#include <process.h>
#include <stdlib.h>
#else
#include <unistd.h>
#endif

namespace {

int Record(const std::vector<std::string>& arguments) {
    const auto folder =
        testing_support::EnvironmentScope::Get(testing_support::kHelpRecordsVariable);
    if (!folder || folder->empty()) return 2;
#if defined(_WIN32)
    const long pid = _getpid();
#else
    const long pid = ::getpid();
#endif
    std::string text;
    for (const std::string& argument : arguments) text += argument + "\n";
    text += std::string(testing_support::kHelpRecordsEnd) + "\n";
    return platform::WriteFileAtomically(*folder + "/call." + std::to_string(pid), text) ? 0 : 1;
}

}  // namespace

#if defined(_WIN32)
// The arguments as the system hands them over, in UTF-16: the narrow ones would be in the ANSI
// code page.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(platform::Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
    }
    return Record(arguments);
}
#else
int main(int argc, char** argv) {
    return Record(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
