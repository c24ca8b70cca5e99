// Speed of the agent's building blocks on Windows (under Wine on the build machine): a command
// round trip through a late-bound object and the event loop, the processor time of a 2-second
// wait, a text of a loaded language library and a registry read through RegEntry.
#include <windows.h>

#include <memory>
#include <string>

#include "BenchHarness.h"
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

// The maker's key with `state.range()` more keys beside it, in a key of the benchmark's own
// under HKEY_CURRENT_USER that stands in for HKEY_LOCAL_MACHINE while it runs.
class BenchRegistry {
  public:
    explicit BenchRegistry(int64_t extraKeys) {
        const std::wstring path =
            L"Software\\JantrelBench\\" + std::to_wstring(GetCurrentProcessId());
        m_Path = path;
        RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &m_Root, nullptr);
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_Root);
        HKEY common = nullptr;
        RegCreateKeyExW(m_Root, L"SOFTWARE\\Hollerstam\\Common", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &common, nullptr);
        static const wchar_t kFolder[] = L"C:\\Program Files\\Hollerstam";
        RegSetValueExW(common, L"InstallDirectory", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(kFolder), sizeof kFolder);
        RegCloseKey(common);
        for (int64_t i = 0; i < extraKeys; ++i) {
            HKEY product = nullptr;
            const std::wstring name = L"SOFTWARE\\Hollerstam\\Product" + std::to_wstring(i);
            RegCreateKeyExW(m_Root, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &product, nullptr);
            RegCloseKey(product);
        }
    }
    ~BenchRegistry() {
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        RegCloseKey(m_Root);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_Path.c_str());
    }
    BenchRegistry(const BenchRegistry&) = delete;
    BenchRegistry& operator=(const BenchRegistry&) = delete;

  private:
    std::wstring m_Path;
    HKEY m_Root = nullptr;
};

void BM_RegEntryOpenAndGetString(bench::State& state) {
    BenchRegistry registry(state.range());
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
