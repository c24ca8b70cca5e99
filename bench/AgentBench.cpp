// Speed of the command protocol, and the CPU that the agent uses while it waits.
#include <benchmark/benchmark.h>

#include <ctime>

#include "agent/ModStartup.h"
#include "agent/RecordMove.h"
#include "automation/ClassRegistry.h"
#include "automation/Dispatch.h"
#include "automation/Variant.h"
#include "host/ContextObject.h"
#include "host/HostSession.h"
#include "host/SimulatedMachine.h"
#include "platform/system/Events.h"
#include "window/FormMain.h"

namespace {

// A host that completes each command from the loop, or after a delay.
class BenchHost : public host::ContextEvents {
  public:
    std::shared_ptr<agent::RecordMove> agent;
    int delayMs = 0;
    int32_t OnCommandPost(const std::string&) override {
        const int32_t id = ++m_lLast;
        auto done = [a = agent, id] { a->CommandComplete(id); };
        if (delayMs > 0) {
            platform::PostToLoopAfter(delayMs, done);
        } else {
            platform::PostToLoop(done);
        }
        return id;
    }
    void OnCommandAbort(int32_t) override {}
    void OnInstruction(const std::string&, const std::string&) override {}
    void OnAgentComplete(bool) override {}
    void OnMonitorEvent(int16_t, const std::string&, const std::string&,
                        const std::string&) override {}

  private:
    int32_t m_lLast = 0;
};

struct Setup {
    BenchHost host;
    std::shared_ptr<host::SimulatedMachine> machine = host::SimulatedMachine::Create();
    std::shared_ptr<host::ContextObject> context;
    Setup() {
        agent::RegisterAgentClasses(automation::ClassRegistry::Instance());
        host::ContextSettings s{machine->ProcessValue(), machine->HandleValue(), 1033, ""};
        context = std::make_shared<host::ContextObject>(host, s);
        host::RegisterHostClasses(context);
        host.agent = agent::RecordMove::Create();
        host.agent->Initialize(context, "RECORD");
        // Keep the recording loop from starting: only the protocol is measured.
        for (auto& form : window::FormMain::OpenForms()) form->Terminate();
    }
    ~Setup() { host.agent->Terminate(); }
};

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_CommandRoundTrip(benchmark::State& state) {
    Setup setup;
    const automation::Variant command("QP");
    for (auto _ : state) {
        benchmark::DoNotOptimize(setup.host.agent->InternalSendCommand(command));
    }
}
BENCHMARK(BM_CommandRoundTrip);

// The host completes the command after 2 s; the counter is the CPU the process used meanwhile.
void MeasureTwoSecondWaits(benchmark::State& state, Setup& setup) {
    setup.host.delayMs = 2000;
    const automation::Variant command("G$ @DPR@,@wait@");
    double cpu = 0;
    for (auto _ : state) {
        const double before = ProcessCpuSeconds();
        benchmark::DoNotOptimize(setup.host.agent->InternalSendCommand(command));
        cpu += ProcessCpuSeconds() - before;
    }
    state.counters["cpu_ms_per_wait"] =
        benchmark::Counter(cpu * 1000.0 / static_cast<double>(state.iterations()));
}

void BM_CpuDuringTwoSecondWait(benchmark::State& state) {
    Setup setup;
    MeasureTwoSecondWaits(state, setup);
}
BENCHMARK(BM_CpuDuringTwoSecondWait)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// An agent whose recording loop returns at once, for a window that only shows.
class IdleAgent : public automation::Dispatch {
  public:
    automation::Variant invoke(std::string_view, automation::Kind, automation::Args&) override {
        return {};
    }
};

// The same wait with the operator window shown (painted, taking events).
void BM_CpuDuringTwoSecondWaitWindowShown(benchmark::State& state) {
    Setup setup;
    auto window = window::FormMain::Create();
    window->Initialize(std::make_shared<IdleAgent>(), true, 1033);
    window->Show();
    platform::DoEvents();
    MeasureTwoSecondWaits(state, setup);
    window->Terminate();
}
BENCHMARK(BM_CpuDuringTwoSecondWaitWindowShown)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
