#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "EnvironmentScope.h"
#include "PollUntil.h"
#include "TempFolder.h"
#include "platform/system/Files.h"

namespace testing_support {

// The folder where help_viewer_recorder (tests/HelpViewerRecorder.cpp) leaves its records,
// and the line that closes each record.
inline constexpr char kHelpRecordsVariable[] = "JANTREL_HELP_RECORDS";
inline constexpr char kHelpRecordsEnd[] = "-- end of the arguments --";

// A help viewer that records how it was called: help_viewer_recorder from the program folder,
// named by $JANTREL_HELP_VIEWER while the stub lives. Each run leaves a file "call.<pid>" with
// one argument per line and a closing line.
class HelpViewerStub {
  public:
    // The recorder is the one of the program folder at this moment: make the stub before a
    // test moves the program folder (SetProgramFolderOverride).
    HelpViewerStub() : m_Recorder(Recorder()) {
        m_Calls = m_Folder.Folder("calls");
        m_Environment.Set(kHelpRecordsVariable, m_Calls);
        m_Environment.Set("JANTREL_HELP_VIEWER", m_Recorder);
    }
    HelpViewerStub(const HelpViewerStub&) = delete;
    HelpViewerStub& operator=(const HelpViewerStub&) = delete;

    static std::string Recorder() {
#if defined(_WIN32)
        return platform::ProgramFolder() + "/help_viewer_recorder.exe";
#else
        return platform::ProgramFolder() + "/help_viewer_recorder";
#endif
    }

    // No viewer is set; the recorder stands as "xdg-open" first on a PATH of the stub's own
    // (POSIX systems: the desktop's opener).
    void UseDesktopOpener() {
        const std::string bin = m_Folder.Folder("bin");
        std::filesystem::create_symlink(PathOf(m_Recorder), PathOf(bin + "/xdg-open"));
        m_Environment.Unset("JANTREL_HELP_VIEWER");
        m_Environment.Set("PATH", bin + ":" + m_Environment.Saved("PATH").value_or(""));
    }

    // Waits (in the event loop, looking at the folder as it wakes) until `count` calls have
    // been recorded; their arguments by process id.
    std::map<int32_t, std::vector<std::string>> WaitForCalls(std::size_t count) const {
        PollUntil([&] { return Calls().size() >= count; });
        return Calls();
    }

  private:
    // The complete records: a file without its closing line is not one yet.
    std::map<int32_t, std::vector<std::string>> Calls() const {
        std::map<int32_t, std::vector<std::string>> calls;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(PathOf(m_Calls), error)) {
            const std::string name = TextOf(entry.path().filename());
            if (name.rfind("call.", 0) != 0) continue;
            const auto text = platform::ReadWholeFile(TextOf(entry.path()));
            if (!text) continue;
            std::vector<std::string> lines;
            std::size_t start = 0;
            for (std::size_t end; (end = text->find('\n', start)) != std::string::npos;
                 start = end + 1) {
                lines.push_back(text->substr(start, end - start));
            }
            if (lines.empty() || lines.back() != kHelpRecordsEnd || start != text->size()) {
                continue;
            }
            lines.pop_back();
            calls[std::stoi(name.substr(5))] = lines;
        }
        return calls;
    }

    std::string m_Recorder;
    TempFolder m_Folder;
    std::string m_Calls;
    EnvironmentScope m_Environment;
};

}  // namespace testing_support
