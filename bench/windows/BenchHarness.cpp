/*
 * Implements the harness that the header declares. BENCHMARK adds each function to one static list
 * through Register, and RunBenchmarks reads the flags. It expands each benchmark into one instance
 * per argument, keeps the names that the regex finds, runs each kept instance through RunOnce and
 * prints one line per run. State does the timing: begin starts the wall and CPU clocks, and the
 * iterator's end check stops them when the count runs out. PauseTiming and ResumeTiming stop and
 * restart the clocks in between, and each timed span is added to the totals.
 */
#include "BenchHarness.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <random>
#include <regex>
#include <string_view>

namespace bench {

namespace {

// A FILETIME counts 100-nanosecond units, so multiplying by 1e-7 gives seconds.
constexpr double kHundredNanoseconds = 1e-7;
constexpr double kDefaultMinSeconds = 0.5;
// kMaxIterations caps the iteration count that RunOnce can reach, and kMaxGrowth is the largest
// factor by which one round may multiply the count.
constexpr int64_t kMaxIterations = 1'000'000'000;
constexpr int kMaxGrowth = 10;

// A function-local static is built on first use, so the static initializers that BENCHMARK expands
// to can call Register from any file, in any initialization order.
std::vector<std::unique_ptr<Benchmark>>& Registered() {
    static std::vector<std::unique_ptr<Benchmark>> benchmarks;
    return benchmarks;
}

// Joins the two 32-bit halves into one 64-bit count. For example, high 0 and low 10,000,000 give
// 1.0 second.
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

// Nanosecond, and any value not listed, falls through to "ns" at 1e9 per second.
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

// Divides each total by the iteration count and scales it to the unit. For example, 0.6 s of wall
// time over 3 iterations in milliseconds prints 200.0 ms. Counters follow as name=value, in the
// map's key order.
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

// Only kernel and user time are summed; this covers every thread of the process, not just the
// caller.
double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    return Seconds(kernel) + Seconds(user);
}

// The clocks start when the range-for first calls begin, so set-up done before the loop is never
// timed.
State::Iterator State::begin() {
    Start();
    return Iterator(*this, m_Iterations);
}

void State::Start() {
    m_Running = true;
    m_CpuStart = ProcessCpuSeconds();
    m_WallStart = std::chrono::steady_clock::now();
}

// The m_Running check makes a second Stop do nothing, so a span is never added twice, for example
// by the end check and then PauseTiming.
void State::Stop() {
    if (!m_Running) return;
    m_Running = false;
    m_WallSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_WallStart).count();
    m_CpuSeconds += ProcessCpuSeconds() - m_CpuStart;
}

// Returns the stored pointer so that BENCHMARK can chain Arg, Iterations and TimeUnit on it. The
// unique_ptr elements keep each Benchmark at the same address as the vector grows.
Benchmark* Register(std::string name, std::function<void(State&)> body) {
    Registered().push_back(std::make_unique<Benchmark>(std::move(name), std::move(body)));
    return Registered().back().get();
}

namespace {

// One benchmark with one argument, and what its runs measured.
struct Instance {
    // The iterations field is 0 until the first run of the instance settles on a count.
    Benchmark* benchmark;
    int64_t argument;
    std::string name;
    int64_t iterations = 0;
    std::vector<State> runs;
};

// Runs the instance with as many iterations as fill the minimum time (or its fixed count); the
// later runs of a repetition use the count that the first one found.
State RunOnce(Instance& instance, double minSeconds) {
    const Benchmark& benchmark = *instance.benchmark;
    // The starting count is the one found by an earlier repetition, else the fixed count, else 1.
    int64_t iterations = instance.iterations > 0           ? instance.iterations
                         : benchmark.FixedIterations() > 0 ? benchmark.FixedIterations()
                                                           : 1;
    for (;;) {
        State state(iterations, instance.argument);
        benchmark.Run(state);
        const bool fixed = benchmark.FixedIterations() > 0 || instance.iterations > 0;
        // A run counts once the iteration count is fixed, the wall time reaches the minimum, or
        // the cap is reached. Its count is stored so that later repetitions reuse it.
        if (fixed || state.WallSeconds() >= minSeconds || iterations >= kMaxIterations) {
            instance.iterations = iterations;
            return state;
        }
        // Grow towards the minimum time, at most tenfold a round.
        const double factor =
            state.WallSeconds() > 0 ? minSeconds * 1.4 / state.WallSeconds() : kMaxGrowth;
        // The max with iterations + 1 makes the count always grow, even when the product truncates
        // back to the same count.
        iterations = std::min<int64_t>(
            kMaxIterations,
            std::max<int64_t>(iterations + 1,
                              static_cast<int64_t>(static_cast<double>(iterations) *
                                                   std::min<double>(factor, kMaxGrowth))));
    }
}

// The run whose time per iteration is the median one (of an even number, the lower middle).
const State& MedianRun(const std::vector<State>& runs) {
    // Sorts pointers, so the runs themselves keep their order, and the reference returned points
    // into the caller's vector. With 4 runs the index is (4-1)/2 = 1, the second fastest. It is
    // only called when repetitions > 1, so runs is never empty.
    std::vector<const State*> order;
    for (const State& run : runs) order.push_back(&run);
    const auto perIteration = [](const State* s) {
        return s->WallSeconds() / static_cast<double>(s->iterations());
    };
    std::sort(order.begin(), order.end(),
              [&](const State* a, const State* b) { return perIteration(a) < perIteration(b); });
    return *order[(order.size() - 1) / 2];
}

// A prefix match: value receives the rest of the argument, which may be empty.
bool ReadFlag(std::string_view argument, std::string_view flag, std::string_view& value) {
    if (!argument.starts_with(flag)) return false;
    value = argument.substr(flag.size());
    return true;
}

}  // namespace

int RunBenchmarks(int argc, char** argv) {
    // "." matches any name that has at least one character, so by default every benchmark is run.
    std::string filter = ".";
    double minSeconds = kDefaultMinSeconds;
    int repetitions = 1;
    bool interleave = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::string_view text;
        if (ReadFlag(argument, "--benchmark_filter=", text)) {
            filter = std::string(text);
        } else if (ReadFlag(argument, "--benchmark_min_time=", text)) {
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), minSeconds);
            // The whole text must parse, so "0.5s" is rejected. The minimum must also be positive.
            if (error != std::errc() || end != text.data() + text.size() || minSeconds <= 0) {
                std::cerr << "not a number of seconds: " << argument << std::endl;
                return 2;
            }
        } else if (ReadFlag(argument, "--benchmark_repetitions=", text)) {
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), repetitions);
            if (error != std::errc() || end != text.data() + text.size() || repetitions < 1) {
                std::cerr << "not a number of repetitions: " << argument << std::endl;
                return 2;
            }
        } else if (ReadFlag(argument, "--benchmark_enable_random_interleaving=", text) &&
                   (text == "true" || text == "false")) {
            interleave = text == "true";
        } else {
            std::cerr << "unknown flag " << argument
                      << " (--benchmark_filter=REGEX, --benchmark_min_time=SECONDS, "
                         "--benchmark_repetitions=N, "
                         "--benchmark_enable_random_interleaving=true|false)"
                      << std::endl;
            return 2;
        }
    }
    // Built after all flags are read. A malformed pattern makes std::regex throw regex_error.
    const std::regex selected(filter);
    std::vector<Instance> instances;
    for (const auto& benchmark : Registered()) {
        std::vector<int64_t> arguments = benchmark->Arguments();
        // A benchmark without Arg gets one instance with argument 0 and its plain name. One with
        // arguments gets names such as "BM_ListSubfolders/1000". regex_search matches a part of
        // the name, not the whole.
        if (arguments.empty()) arguments.push_back(0);
        for (const int64_t argument : arguments) {
            std::string name = benchmark->Name();
            if (!benchmark->Arguments().empty()) name += "/" + std::to_string(argument);
            if (std::regex_search(name, selected))
                instances.push_back(Instance{benchmark.get(), argument, name, 0, {}});
        }
    }
    std::printf("%-50s %15s %15s %12s\n", "Benchmark", "Time", "CPU", "Iterations");
    if (!interleave) {
        // Each benchmark's repetitions one after the other.
        for (Instance& instance : instances) {
            for (int r = 0; r < repetitions; ++r) {
                instance.runs.push_back(RunOnce(instance, minSeconds));
                PrintLine(instance.name, instance.runs.back(), instance.benchmark->TimeUnitOf());
            }
        }
    } else {
        // Every repetition runs each benchmark once, in an order of its own, so that a change in
        // the machine's load meets them all alike.
        std::mt19937 random(std::random_device{}());
        std::vector<size_t> order(instances.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        for (int r = 0; r < repetitions; ++r) {
            // Reshuffled every repetition, so each repetition uses its own order.
            std::shuffle(order.begin(), order.end(), random);
            for (const size_t i : order) {
                Instance& instance = instances[i];
                instance.runs.push_back(RunOnce(instance, minSeconds));
                PrintLine(instance.name, instance.runs.back(), instance.benchmark->TimeUnitOf());
            }
        }
    }
    // A median line is printed only when there is more than one run to choose from.
    if (repetitions > 1) {
        for (const Instance& instance : instances)
            PrintLine(instance.name + "_median", MedianRun(instance.runs),
                      instance.benchmark->TimeUnitOf());
    }
    return 0;
}

}  // namespace bench
