// Speed of the text lookups and of the registry reads that the agent makes.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/registry/RegistryStore.h"
#include "platform/registry/RegistryText.h"
#include "platform/system/Files.h"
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
    {
        // The first read parses the file (BM_ParseStoreOfKeys measures that); the reads timed
        // here find it unchanged, as the agent's reads do.
        RegEntry entry;
        entry.OpenKey("Common");
    }
    for (auto _ : state) {
        RegEntry entry;
        entry.OpenKey("Common");
        benchmark::DoNotOptimize(entry.GetString("InstallDirectory"));
    }
}
BENCHMARK(BM_RegEntryOpenAndGetString)->Arg(0)->Arg(1000)->Arg(100000);

void BM_RegEntrySetString(benchmark::State& state) {
    BenchRegistry registry(static_cast<int>(state.range(0)));
    RegEntry entry;
    entry.CreateKey("Common");
    int i = 0;
    for (auto _ : state) entry.SetString("Counter", std::to_string(++i));
}
BENCHMARK(BM_RegEntrySetString)->Arg(0)->Arg(1000)->Arg(100000);

// A store of `keys` keys of one value each, as the store writes it.
std::string StoreOfKeys(int64_t keys) {
    std::string text = "Windows Registry Editor Version 5.00\n\n";
    for (int64_t i = 0; i < keys; ++i) {
        text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Product" + std::to_string(i) +
                "]\n\"Value\"=\"" + std::to_string(i) + "\"\n\n";
    }
    return text;
}

// Times reading the text into a tree, the way the store reads its file; N is the benchmark's
// range.
void ParseAndApply(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        const auto parsed = platform::ParseRegText(text);
        platform::RegTree tree;
        tree.Apply(*parsed.text);
        benchmark::DoNotOptimize(tree);
    }
    state.SetComplexityN(state.range(0));
}

// Reading a store: parsing and building its tree, against the number of keys.
void BM_ParseStoreOfKeys(benchmark::State& state) {
    const std::string text = StoreOfKeys(state.range(0));
    ParseAndApply(state, text);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseStoreOfKeys)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

// One key with many values.
void BM_ParseKeyOfValues(benchmark::State& state) {
    std::string text = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n";
    for (int64_t i = 0; i < state.range(0); ++i) {
        text += "\"Value" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\"\n";
    }
    ParseAndApply(state, text);
}
BENCHMARK(BM_ParseKeyOfValues)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

// A value with a long name whose text holds line breaks: written as hex(1) over many
// continuation lines, their number growing with the text.
void BM_ParseLongNameWithContinuationLines(benchmark::State& state) {
    platform::RegTree source;
    const std::string name(131000, 'n');
    std::string value;
    for (int64_t i = 0; i < state.range(0); ++i) value += "line\r\n";
    platform::RegKeyNode& key = source.root.FindOrAdd("HKEY_LOCAL_MACHINE").FindOrAdd("SOFTWARE");
    key.values[platform::FoldRegName(name)] = platform::RegNamedValue{
        name, {platform::kRegSz, platform::Utf8ToUtf16Bytes(value) + std::string(2, '\0')}};
    const std::string text = source.Export({});
    for (auto _ : state) {
        const auto parsed = platform::ParseRegText(text);
        platform::RegTree tree;
        tree.Apply(*parsed.text);
        benchmark::DoNotOptimize(tree);
    }
    state.SetComplexityN(int64_t(text.size()));
    state.counters["lines"] = double(std::count(text.begin(), text.end(), '\n'));
}
BENCHMARK(BM_ParseLongNameWithContinuationLines)
    ->RangeMultiplier(4)
    ->Range(64, 16384)
    ->Complexity(benchmark::oN);

}  // namespace
BENCHMARK_MAIN();
