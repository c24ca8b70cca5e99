// jantrel-host: runs a teach session of the record-move agent against a simulated machine
// and prints the part program that the agent builds.
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AgentPlacement.h"
#include "agent/ModStartup.h"
#include "automation/ClassRegistry.h"
#include "host/HostSession.h"
#include "host/InteractiveOperator.h"
#include "host/Script.h"
#include "host/ScriptedOperator.h"
#include "host/ShownText.h"
#include "platform/forms/Screen.h"
#include "platform/system/CommandLine.h"
#include "platform/system/Events.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Files.h"
#include "platform/system/Locale.h"
#include "platform/system/TerminationSignal.h"

namespace {

constexpr const char* kUsage =
    "usage: jantrel-host [--command WORD] [--language LCID] [--info FILE] [--script FILE]\n"
    "                    [--trace] [--out FILE]\n"
    "                    [--context online|offline|none] [--screenshot FOLDER]\n";

// --help: the usage, what the options that the usage does not explain do, and the statuses.
constexpr const char* kHelp =
    "\n"
    "  --in-process   run the agent in this process\n"
    "\n"
    "exit status: 0 the agent completed with false, 1 it completed with true,\n"
    "             2 bad usage, a script that does not fit the session, or a part program or\n"
    "               picture that cannot be written, 3 the agent cannot be started or its\n"
    "               Initialize returned false,\n"
    "             4 the host terminated the agent before it completed,\n"
    "             5 the agent's process has ended unexpectedly, or the connection to it was\n"
    "               lost,\n"
    "             128 + N the host ended the session on signal N (SIGTERM 143, SIGHUP 129,\n"
    "               SIGINT 130): it waits for the agent 5 s at most, a second signal ends\n"
    "               that wait at once, and the part program recorded so far is written\n";

int Usage(const std::string& message) {
    std::cerr << "jantrel-host: " << message << '\n' << kUsage;
    return host::status::Misfit;
}

struct Arguments {
    host::HostOptions options;
    std::string script;
    std::string out;
    bool hasScript = false;
    bool hasOut = false;
    bool inProcess = false;
};

}  // namespace

int main(int argc, char** argv) {
    // The same bytes on every system: a line of the part program or of the trace ends in LF.
    platform::UseStandardStreamsAsBytes();
    const std::vector<std::string> args = platform::ProgramArguments(argc, argv);
    const int count = static_cast<int>(args.size());
    Arguments a;
    a.options.language = platform::GetUserDefaultLCID();
    bool infoGiven = false;

    for (int i = 1; i < count; ++i) {
        const std::string_view arg = args[i];
        // The option's value; false when there is none, or an empty one where a name must be.
        auto value = [&](std::string& out) {
            if (i + 1 >= count) return false;
            out = args[++i];
            return true;
        };
        auto name = [&](std::string& out) { return value(out) && !out.empty(); };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage << kHelp;
            return 0;
        } else if (arg == "--trace") {
            a.options.trace = true;
        } else if (arg == "--in-process") {
            a.inProcess = true;
        } else if (arg == "--command") {
            if (!value(a.options.command)) return Usage("--command needs a word");
        } else if (arg == "--language") {
            if (!value(v)) return Usage("--language needs a locale id");
            int32_t lcid = 0;
            const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), lcid);
            if (ec != std::errc() || ptr != v.data() + v.size()) {
                return Usage("--language needs a locale id such as 1033, not '" +
                             host::ShownText(v) + "'");
            }
            a.options.language = lcid;
        } else if (arg == "--info") {
            if (!name(a.options.informationFile)) return Usage("--info needs a file");
            infoGiven = true;
        } else if (arg == "--script") {
            if (!name(a.script)) return Usage("--script needs a file");
            a.hasScript = true;
        } else if (arg == "--screenshot") {
            if (!name(a.options.screenshotFolder)) return Usage("--screenshot needs a folder");
        } else if (arg == "--context") {
            if (!value(v)) return Usage("--context needs online, offline or none");
            const auto answer = host::ParseContextAnswer(v);
            if (!answer) {
                return Usage("--context needs online, offline or none, not '" + host::ShownText(v) +
                             "'");
            }
            a.options.context = *answer;
        } else if (arg == "--out") {
            if (!name(a.out)) return Usage("--out needs a file");
            a.hasOut = true;
        } else {
            return Usage("unknown argument '" + host::ShownText(arg) + "'");
        }
    }

    // The agent shows its window: on the display when there is one, else offscreen.
    platform::EventLoopApp app(argc, argv, true);
    // SIGTERM, SIGHUP (the terminal closed) and SIGINT end the session as a host Terminate
    // does, and the part program recorded so far is still written. The session waits for the
    // agent a few seconds at most after the first signal, and not at all after a second one.
    host::HostSession* running = nullptr;
    platform::OnTerminationSignal([&running](int signalNumber, bool repeated) {
        if (!running) return;
        if (repeated) running->GiveUpOnAgent();
        running->Stop(platform::kSignalStatusBase + signalNumber);
    });
    if (const std::string display = platform::UnreachableDisplay(); !display.empty()) {
        std::cerr
            << "jantrel-host: the display '" << display
            << "' cannot be reached; the windows are drawn offscreen, where nobody sees them\n";
    }
    if (!a.options.screenshotFolder.empty()) {
        const auto attributes = platform::GetFileAttributes(a.options.screenshotFolder);
        if (!attributes || (*attributes & platform::kFileAttributeDirectory) == 0)
            return Usage("--screenshot needs an existing folder, not '" +
                         host::ShownText(a.options.screenshotFolder) + "'");
    }
    // A person at a display answers message boxes; a script, or nobody, presses Enter.
    a.options.pressMessageBoxes = a.hasScript || !platform::WindowsOnDisplay();
    // The host hands the agent absolute file names (bytes, as the system has them), so that
    // an agent in another process, whatever its folder, reads the same files.
    std::string folderProblem;
    const std::optional<std::string> folder = platform::WorkingFolder(&folderProblem);
    if (!infoGiven) a.options.informationFile = "part.ini";
    if (folder)
        a.options.informationFile = hostapp::AbsolutePath(a.options.informationFile, *folder);

    std::vector<host::ScriptLine> lines;
    if (a.hasScript) {
        std::string problem;
        const auto content = platform::ReadWholeFile(a.script, &problem);
        if (!content)
            return Usage("cannot read the script '" + host::ShownText(a.script) + "': " + problem);
        try {
            lines = host::ParseScript(*content);
        } catch (const host::ScriptError& e) {
            return Usage("script '" + host::ShownText(a.script) + "': " + e.what());
        }
    }

    agent::RegisterAgentClasses(automation::ClassRegistry::Instance());

    int exitStatus = 0;
    std::vector<std::string> program;
    {
        // In the agent's own process when its class is registered with a local server (and
        // not --in-process); else linked into this one.
        // Without a working folder (it was removed, say) neither this process nor the agent's
        // can read relative names as the user meant them: the agent cannot be started.
        auto session = std::make_unique<host::HostSession>(
            a.options, std::cerr,
            folder ? hostapp::PrepareAgentLink(a.inProcess, *folder)
                   : hostapp::FailingAgentLink(folderProblem));
        if (a.hasScript) {
            session->SetOperator(
                std::make_unique<host::ScriptedOperator>(std::move(lines), *session));
        } else {
            session->SetOperator(std::make_unique<host::InteractiveOperator>(std::cerr));
        }
        // Signals reach the session until it is gone: as it goes it may still wait on the
        // agent.
        running = session.get();
        if (const int signalNumber = platform::TerminationSignalReceived())
            session->Stop(platform::kSignalStatusBase + signalNumber);
        exitStatus = session->Run();
        if (exitStatus == host::status::AgentLost) {
            std::cerr << "jantrel-host: "
                      << (session->LostDescription().empty()
                              ? std::string("the agent's process has ended unexpectedly")
                              : session->LostDescription())
                      << '\n';
        }
        program = session->Program();
        for (const std::string& problem : session->ScreenshotProblems()) {
            std::cerr << "jantrel-host: cannot write the picture " << problem << '\n';
            // A lost agent outweighs a missing picture.
            if (exitStatus != host::status::AgentLost) exitStatus = host::status::Misfit;
        }
        if (!session->MisfitMessage().empty()) {
            std::cerr << "jantrel-host: the script does not fit the session: "
                      << session->MisfitMessage() << '\n';
        }
        session.reset();
        running = nullptr;
    }

    // A signal that came as the session ended on its own still decides the status.
    if (const int signalNumber = platform::TerminationSignalReceived())
        exitStatus = platform::kSignalStatusBase + signalNumber;

    std::string text;
    for (const std::string& line : program) text += line + "\n";
    if (a.hasOut) {
        if (std::string problem; !platform::WriteFileAtomically(a.out, text, &problem)) {
            std::cerr << "jantrel-host: cannot write the part program to '"
                      << host::ShownText(a.out) << "': " << problem << '\n';
            return host::status::Misfit;
        }
    } else {
        std::cout << text << std::flush;
    }
    return exitStatus;
}
