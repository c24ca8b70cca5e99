// Speed of the agent's building blocks on Windows (under Wine on the build machine): a command
// round trip through a late-bound object and the event loop, the processor time of a 2-second
// wait, a text of a loaded language library and a registry read through RegEntry.
#include <memory>
#include <string>

#include "BenchHarness.h"
#include "BenchRegistry.h"
#include "automation/Dispatch.h"
#include "automation/Variant.h"
#include "platform/system/Events.h"
#include "settings/RegEntry.h"
#include "strings/modStringRes.h"

namespace {

// A host stand-in: CommandPost answers at once and completes the command from the loop, as the
// simulated machine does.
class CompletingHost : public automation::Dispatch {
  public:
    bool complete = false;
    automation::Variant invoke(std::string_view member, automation::Kind,
                               automation::Args&) override {
        if (!automation::NamesEqual(member, "CommandPost")) return {};
        complete = false;
        platform::PostToLoop([this] { complete = true; });
        return automation::Variant(int32_t{1});
    }
};

void WaitUntil(const bool& flag) {
    while (!flag) platform::WaitForEvents();
}

void BM_CommandRoundTripInProcess(bench::State& state) {
    const auto host = std::make_shared<CompletingHost>();
    const automation::ObjectRef object = host;
    for (auto _ : state) {
        automation::Args args{automation::Variant("QP")};
        bench::DoNotOptimize(automation::CallMethod(object, "CommandPost", args));
        WaitUntil(host->complete);
    }
}
BENCHMARK(BM_CommandRoundTripInProcess);

// The loop waits 2 s for a timer; the counter is the processor time used meanwhile.
void BM_CpuDuringTwoSecondWait(bench::State& state) {
    constexpr int kWaitMs = 2000;
    double cpu = 0;
    for (auto _ : state) {
        bool done = false;
        const double before = bench::ProcessCpuSeconds();
        platform::PostToLoopAfter(kWaitMs, [&done] { done = true; });
        WaitUntil(done);
        cpu += bench::ProcessCpuSeconds() - before;
    }
    state.counters["cpu_ms_per_wait"] = cpu * 1000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CpuDuringTwoSecondWait)->Iterations(2)->TimeUnit(bench::Unit::Millisecond);

void BM_GetResStringOfALoadedLibrary(bench::State& state) {
    modStringRes::InitStringRes();
    int32_t language = 1033;
    modStringRes::SetResLanguage(language);
    modStringRes::GetResString(45007);  // loads the library
    for (auto _ : state) bench::DoNotOptimize(modStringRes::GetResString(45007));
    modStringRes::CloseStringRes();
}
BENCHMARK(BM_GetResStringOfALoadedLibrary);

void BM_RegEntryOpenAndGetString(bench::State& state) {
    bench::BenchRegistry registry(state.range());
    for (auto _ : state) {
        RegEntry entry;
        entry.OpenKey("Common");
        bench::DoNotOptimize(entry.GetString("InstallDirectory"));
    }
}
BENCHMARK(BM_RegEntryOpenAndGetString)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(10000)
    ->TimeUnit(bench::Unit::Microsecond);

}  // namespace

int main(int argc, char** argv) {
    platform::EventLoopApp app(argc, argv);
    return bench::RunBenchmarks(argc, argv);
}
