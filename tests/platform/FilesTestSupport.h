#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "TempFolder.h"
#include "platform/system/FilesForTesting.h"

// What the tests of whole-file reads and atomic writes share on every system.
namespace files_test {

// The names in a folder, sorted.
inline std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(testing_support::PathOf(folder)))
        names.push_back(testing_support::TextOf(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// Removes the injected fault when the test ends, passed or not.
struct FaultScope {
    explicit FaultScope(std::function<int(platform::WriteStep)> hook) {
        platform::SetWriteFaultForTesting(std::move(hook));
    }
    ~FaultScope() { platform::SetWriteFaultForTesting({}); }
};

// A step of an atomic write made to fail with one of the system's error numbers, and the
// problem that the write must then report.
struct WriteFaultRow {
    platform::WriteStep step;
    int error;
    std::string problem;
};

// Every step that can fail on this system, each with an error of its kind (FilesTest_posix.cpp,
// FilesTest_win.cpp).
std::vector<WriteFaultRow> WriteFaultRows();

}  // namespace files_test
