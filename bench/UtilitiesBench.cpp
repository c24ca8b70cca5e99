// The utilities: a wait that sleeps in the event loop, directory listings, INI name lists and
// replacing in long texts.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "platform/system/Files.h"
#include "settings/IniFile.h"
#include "strings/ReplaceAll.h"
#include "util/FileHelpers.h"
#include "util/WaitSeconds.h"

namespace {

// Real time and the process's CPU time of a one-second wait: the CPU time shows that the wait
// does not spin.
void BM_WaitSecondsOneSecond(benchmark::State& state) {
    for (auto _ : state) modUtilities::WaitSeconds(1.0f);
}
BENCHMARK(BM_WaitSecondsOneSecond)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// A folder of n files and n / 10 subfolders.
struct Folder {
    explicit Folder(int n) {
        path = dir.path().toStdString();
        for (int i = 0; i < n; ++i) {
            platform::WriteFileAtomically(path + "/file" + std::to_string(i) + ".txt", "x");
        }
        for (int i = 0; i < n / 10; ++i) {
            QDir(dir.path()).mkdir(QString("sub%1").arg(i));
        }
    }
    QTemporaryDir dir;
    std::string path;
};

void BM_FileExistsPattern(benchmark::State& state) {
    Folder folder(static_cast<int>(state.range(0)));
    const std::string pattern = folder.path + "\\file9*.txt";
    for (auto _ : state) benchmark::DoNotOptimize(modUtilities::FileExists(pattern));
}
BENCHMARK(BM_FileExistsPattern)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ListSubfolders(benchmark::State& state) {
    Folder folder(static_cast<int>(state.range(0)));
    std::vector<std::string> names;
    for (auto _ : state) benchmark::DoNotOptimize(modUtilities::ListSubfolders(folder.path, names));
}
BENCHMARK(BM_ListSubfolders)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_GetIniSections(benchmark::State& state) {
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/big.ini";
    std::string content;
    for (int i = 0; i < 250; ++i) {
        content += "[Section" + std::to_string(i) + "]\nkey=value\nother=1\n";
    }
    platform::WriteFileAtomically(file, content);
    std::vector<std::string> names;
    for (auto _ : state) benchmark::DoNotOptimize(modUtilities::GetIniSections(file, names));
}
BENCHMARK(BM_GetIniSections)->Unit(benchmark::kMicrosecond);

void BM_ReplaceAll(benchmark::State& state) {
    std::string text;
    while (text.size() < 30000) text += "G$ @DPR@,@wait@ ";
    for (auto _ : state) benchmark::DoNotOptimize(modUtilities::ReplaceAll(text, "@", "%"));
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMicrosecond);

}  // namespace
