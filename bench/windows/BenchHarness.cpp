#include "BenchHarness.h"

#include <windows.h>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <regex>
#include <string_view>

namespace bench {

namespace {

constexpr double kHundredNanoseconds = 1e-7;
constexpr double kDefaultMinSeconds = 0.5;
constexpr int64_t kMaxIterations = 1'000'000'000;
constexpr int kMaxGrowth = 10;

std::vector<std::unique_ptr<Benchmark>>& Registered() {
    static std::vector<std::unique_ptr<Benchmark>> benchmarks;
    return benchmarks;
}

double Seconds(const FILETIME& time) {
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return static_cast<double>(value.QuadPart) * kHundredNanoseconds;
}

struct UnitInfo {
    const char* name;
    double perSecond;
};

UnitInfo InfoOf(Unit unit) {
    switch (unit) {
        case Unit::Microsecond:
            return {"us", 1e6};
        case Unit::Millisecond:
            return {"ms", 1e3};
        case Unit::Nanosecond:
            break;
    }
    return {"ns", 1e9};
}

void PrintLine(const std::string& name, const State& state, Unit unit) {
    const UnitInfo info = InfoOf(unit);
    const double n = static_cast<double>(state.iterations());
    char line[256];
    std::snprintf(line, sizeof line, "%-50s %12.1f %s %12.1f %s %12lld", name.c_str(),
                  state.WallSeconds() / n * info.perSecond, info.name,
                  state.CpuSeconds() / n * info.perSecond, info.name,
                  static_cast<long long>(state.iterations()));
    std::cout << line;
    for (const auto& [counter, value] : state.counters) std::cout << " " << counter << "=" << value;
    std::cout << std::endl;
}

}  // namespace

double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    return Seconds(kernel) + Seconds(user);
}

State::Iterator State::begin() {
    Start();
    return Iterator(*this, m_Iterations);
}

void State::Start() {
    m_Running = true;
    m_CpuStart = ProcessCpuSeconds();
    m_WallStart = std::chrono::steady_clock::now();
}

void State::Stop() {
    if (!m_Running) return;
    m_Running = false;
    m_WallSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_WallStart).count();
    m_CpuSeconds += ProcessCpuSeconds() - m_CpuStart;
}

Benchmark* Register(std::string name, std::function<void(State&)> body) {
    Registered().push_back(std::make_unique<Benchmark>(std::move(name), std::move(body)));
    return Registered().back().get();
}

int RunBenchmarks(int argc, char** argv) {
    std::string filter = ".";
    double minSeconds = kDefaultMinSeconds;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        constexpr std::string_view kFilter = "--benchmark_filter=";
        constexpr std::string_view kMinTime = "--benchmark_min_time=";
        if (argument.starts_with(kFilter)) {
            filter = std::string(argument.substr(kFilter.size()));
        } else if (argument.starts_with(kMinTime)) {
            const std::string_view text = argument.substr(kMinTime.size());
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), minSeconds);
            if (error != std::errc() || end != text.data() + text.size() || minSeconds <= 0) {
                std::cerr << "not a number of seconds: " << argument << std::endl;
                return 2;
            }
        } else {
            std::cerr << "unknown flag " << argument
                      << " (--benchmark_filter=REGEX, --benchmark_min_time=SECONDS)" << std::endl;
            return 2;
        }
    }
    const std::regex selected(filter);
    std::printf("%-50s %15s %15s %12s\n", "Benchmark", "Time", "CPU", "Iterations");
    for (const auto& benchmark : Registered()) {
        std::vector<int64_t> arguments = benchmark->m_Arguments;
        if (arguments.empty()) arguments.push_back(0);
        for (const int64_t argument : arguments) {
            std::string name = benchmark->m_Name;
            if (!benchmark->m_Arguments.empty()) name += "/" + std::to_string(argument);
            if (!std::regex_search(name, selected)) continue;
            int64_t iterations =
                benchmark->m_FixedIterations > 0 ? benchmark->m_FixedIterations : 1;
            for (;;) {
                State state(iterations, argument);
                benchmark->m_Body(state);
                const bool fixed = benchmark->m_FixedIterations > 0;
                if (fixed || state.WallSeconds() >= minSeconds || iterations >= kMaxIterations) {
                    PrintLine(name, state, benchmark->m_Unit);
                    break;
                }
                // Grow towards the minimum time, at most tenfold a round.
                const double factor =
                    state.WallSeconds() > 0 ? minSeconds * 1.4 / state.WallSeconds() : kMaxGrowth;
                iterations = std::min<int64_t>(
                    kMaxIterations,
                    std::max<int64_t>(iterations + 1,
                                      static_cast<int64_t>(static_cast<double>(iterations) *
                                                           std::min<double>(factor, kMaxGrowth))));
            }
        }
    }
    return 0;
}

}  // namespace bench
