// Speed of the text lookups and of the registry reads that the agent makes.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "platform/Files.h"
#include "settings/RegEntry.h"
#include "strings/modStringRes.h"

namespace {

// A registry store in a temporary folder, with the maker's keys and `extraKeys` more.
class BenchRegistry {
  public:
    explicit BenchRegistry(int extraKeys) {
        const std::string path = m_Folder.path().toStdString() + "/registry.reg";
        setenv("JANTREL_REGISTRY", path.c_str(), 1);
        std::string text =
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Common]\n"
            "\"InstallDirectory\"=\"/opt/hollerstam\"\n\"StartupApp\"=\"Pelmara\"\n\n";
        for (int i = 0; i < extraKeys; ++i) {
            text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Product" + std::to_string(i) +
                    "]\n\"Value\"=\"" + std::to_string(i) + "\"\n\n";
        }
        platform::WriteFileAtomically(path, text);
    }

  private:
    QTemporaryDir m_Folder;
};

void BM_GetResStringOfALoadedLibrary(benchmark::State& state) {
    modStringRes::InitStringRes();
    int32_t language = 1033;
    modStringRes::SetResLanguage(language);
    modStringRes::GetResString(45007);  // loads the library
    for (auto _ : state) benchmark::DoNotOptimize(modStringRes::GetResString(45007));
    modStringRes::CloseStringRes();
}
BENCHMARK(BM_GetResStringOfALoadedLibrary);

void BM_RegEntryOpenAndGetString(benchmark::State& state) {
    BenchRegistry registry(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RegEntry entry;
        entry.OpenKey("Common");
        benchmark::DoNotOptimize(entry.GetString("InstallDirectory"));
    }
}
BENCHMARK(BM_RegEntryOpenAndGetString)->Arg(0)->Arg(1000);

void BM_RegEntrySetString(benchmark::State& state) {
    BenchRegistry registry(static_cast<int>(state.range(0)));
    RegEntry entry;
    entry.CreateKey("Common");
    int i = 0;
    for (auto _ : state) entry.SetString("Counter", std::to_string(++i));
}
BENCHMARK(BM_RegEntrySetString)->Arg(0)->Arg(1000);

}  // namespace
BENCHMARK_MAIN();
