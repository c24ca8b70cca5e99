// bench_host_driver: a host for bus_bench. It hands the real agent a real context object on a
// simulated machine (host::ContextObject) and completes every command the agent posts from the
// loop at once, as the replacement host does for a script. The agent is created through the
// bus (the bus starts the registered `jantrel` server; calls go over the direct connection),
// or linked in with --in-process.
//
// Commands on standard input, one a line; each is answered with one line:
//   start      create the agent and Initialize it; its own loop runs to the first prompt,
//              which the operator answers "R", so the loop ends with the window shown.
//              -> "started INIT_NS PROMPT_NS CREATE_NS": creation to Initialize returning
//              true, creation to the first prompt's CommandPost (the window is shown by then),
//              and creation alone (out of process: the bus starting the server until the
//              object is handed out)
//   cycle N    N times the agent's InternalSendCommand("QP"), completed at once
//              -> N times in nanoseconds
//   call N     N times the agent's property Name (one call and its reply) -> N times
//   wait MS    one InternalSendCommand of a prompt that the host completes MS later; prints
//              "posted" when the CommandPost arrives, "completing" just before it calls
//              CommandComplete, then "done"
//   stop       Terminate and release the agent; out of process, waits until its server has
//              left the bus -> "stopped"
#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "agent/HostNames.h"
#include "agent/ModStartup.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/Conversions.h"
#include "automation/Dispatch.h"
#include "automation/Variant.h"
#include "bus/Bus.h"
#include "host/ContextObject.h"
#include "host/HostSession.h"
#include "host/Operator.h"
#include "host/SimulatedMachine.h"
#include "platform/system/Events.h"

namespace {

using automation::Args;
using automation::Variant;
using Clock = std::chrono::steady_clock;

constexpr int kBadUsage = 2;
constexpr int kFailed = 1;
// The operator's answer that ends the agent's loop at its first prompt.
constexpr const char* kEndAnswer = "R";
constexpr const char* kCommandCycled = "QP";
constexpr const char* kWaitPrompt = "G$ @DPR@,@wait@";

int64_t NanosecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

class Driver : public host::ContextEvents {
  public:
    explicit Driver(bool inProcess) : m_bInProcess(inProcess) {
        host::ContextSettings settings;
        settings.process = m_Machine->ProcessValue();
        settings.handle = m_Machine->HandleValue();
        m_Context = std::make_shared<host::ContextObject>(*this, settings);
        host::RegisterHostClasses(m_Context);
        if (m_bInProcess) {
            // The agent linked in, whatever the registration says.
            automation::SetActivationPolicy(automation::ActivationPolicy::LinkedOnly);
            agent::RegisterAgentClasses(automation::ClassRegistry::Instance());
        } else {
            bus::ClientSettings client;
            // The agent makes its machine-language object and context server here, in the host.
            client.providedClasses = {agent::kZedraProgID, agent::kContextServerProgID};
            bus::InitClient(client);
        }
    }

    std::string Start() {
        m_bAgentComplete = false;
        m_bPrompted = false;
        const auto start = Clock::now();
        m_Agent = m_bInProcess ? automation::CreateObject(agent::kRecordMoveProgID)
                               : bus::CreateRemoteObject(agent::kRecordMoveProgID);
        const int64_t createNs = NanosecondsSince(start);
        Args args{Variant(std::static_pointer_cast<automation::Dispatch>(m_Context)),
                  std::string("RECORD")};
        const bool initialized =
            automation::CBool(automation::CallMethod(m_Agent, "Initialize", args));
        const int64_t initNs = NanosecondsSince(start);
        if (!initialized) throw std::runtime_error("Initialize returned false");
        while (!m_bPrompted) platform::WaitForEvents();
        const int64_t promptNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(m_PromptedAt - start).count();
        while (!m_bAgentComplete) platform::WaitForEvents();
        return "started " + std::to_string(initNs) + " " + std::to_string(promptNs) + " " +
               std::to_string(createNs);
    }

    std::string Times(const std::string& what, long count) {
        std::string times;
        const Variant command(kCommandCycled);
        for (long i = 0; i < count; ++i) {
            const auto start = Clock::now();
            if (what == "cycle") {
                Args args{command};
                if (!automation::CBool(
                        automation::CallMethod(m_Agent, "InternalSendCommand", args)))
                    throw std::runtime_error("InternalSendCommand returned false");
            } else {
                automation::GetProperty(m_Agent, "Name");
            }
            times += std::to_string(NanosecondsSince(start));
            times += i + 1 < count ? " " : "";
        }
        return times;
    }

    std::string Wait(int delayMs) {
        m_iDelayMs = delayMs;
        Args args{Variant(kWaitPrompt)};
        automation::CallMethod(m_Agent, "InternalSendCommand", args);
        m_iDelayMs = 0;
        return "done";
    }

    std::string Stop() {
        bool gone = m_bInProcess;
        if (!m_bInProcess) bus::WatchServer(m_Agent, [&gone] { gone = true; });
        Args none;
        automation::CallMethod(m_Agent, "Terminate", none);
        m_Agent.reset();
        while (!gone) platform::WaitForEvents();
        return "stopped";
    }

    // ContextEvents
    int32_t OnCommandPost(const std::string& command) override {
        const int32_t id = ++m_lLastId;
        const host::CommandKind kind = host::Classify(command);
        if (kind == host::CommandKind::Start) m_Machine->ReportStart();
        if (kind == host::CommandKind::Prompt) {
            if (!m_bPrompted) {
                m_bPrompted = true;
                m_PromptedAt = Clock::now();
            }
            m_Machine->ReportAnswer(kEndAnswer);
        }
        if (kind == host::CommandKind::Position) m_Machine->ReportPosition({1, 2, 3});
        automation::ObjectRef agent = m_Agent;
        if (m_iDelayMs > 0) {
            std::cout << "posted" << std::endl;
            platform::PostToLoopAfter(m_iDelayMs, [agent, id] {
                std::cout << "completing" << std::endl;
                Complete(agent, id);
            });
        } else {
            platform::PostToLoop([agent, id] { Complete(agent, id); });
        }
        return id;
    }
    void OnCommandAbort(int32_t) override {}
    void OnInstruction(const std::string&, const std::string&) override {}
    void OnAgentComplete(bool) override { m_bAgentComplete = true; }
    void OnMonitorEvent(int16_t, const std::string&, const std::string&,
                        const std::string& description) override {
        std::cerr << "bench_host_driver: the agent reports: " << description << '\n';
    }

  private:
    static void Complete(const automation::ObjectRef& agent, int32_t id) {
        Args args{id};
        automation::CallMethod(agent, "CommandComplete", args);
    }

    bool m_bInProcess;
    std::shared_ptr<host::SimulatedMachine> m_Machine = host::SimulatedMachine::Create();
    std::shared_ptr<host::ContextObject> m_Context;
    automation::ObjectRef m_Agent;
    int32_t m_lLastId = 0;
    int m_iDelayMs = 0;
    bool m_bPrompted = false;
    bool m_bAgentComplete = false;
    Clock::time_point m_PromptedAt;
};

}  // namespace

int main(int argc, char** argv) {
    const bool inProcess = argc == 2 && std::string(argv[1]) == "--in-process";
    if (argc > 2 || (argc == 2 && !inProcess)) {
        std::cerr << "usage: bench_host_driver [--in-process]\n";
        return kBadUsage;
    }
    // As jantrel-host: an application that can show windows (the agent's, when it is linked in).
    platform::EventLoopApp app(argc, argv, true);
    try {
        Driver driver(inProcess);
        std::string line;
        while (std::getline(std::cin, line)) {
            std::istringstream in(line);
            std::string command;
            long number = 0;
            in >> command >> number;
            std::string answer;
            if (command == "start") {
                answer = driver.Start();
            } else if ((command == "cycle" || command == "call") && number > 0) {
                answer = driver.Times(command, number);
            } else if (command == "wait" && number > 0) {
                answer = driver.Wait(static_cast<int>(number));
            } else if (command == "stop") {
                answer = driver.Stop();
            } else {
                std::cerr << "bench_host_driver: unknown command '" << line << "'\n";
                return kBadUsage;
            }
            std::cout << answer << std::endl;
        }
    } catch (const automation::AutomationError& e) {
        std::cerr << "bench_host_driver: error " << e.Number() << ": " << e.Description() << '\n';
        return kFailed;
    } catch (const std::runtime_error& e) {
        std::cerr << "bench_host_driver: " << e.what() << '\n';
        return kFailed;
    }
    return 0;
}
