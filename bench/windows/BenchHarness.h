#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// A small benchmark harness for the Windows programs, where Google Benchmark has no build: the
// same loop shape (`for (auto _ : state)`), the same columns (Time, CPU, Iterations, counters)
// and the flags --benchmark_filter=REGEX, --benchmark_min_time=SECONDS,
// --benchmark_repetitions=N (then a NAME_median line for each: the repetition of the median
// time) and --benchmark_enable_random_interleaving=true (each repetition runs every benchmark
// once, in a random order). Wall time from the steady clock, processor time of the whole process
// from the system.
namespace bench {

class State {
  public:
    State(int64_t iterations, int64_t argument) : m_Iterations(iterations), m_Argument(argument) {}

    class Iterator {
      public:
        Iterator(State& state, int64_t left) : m_State(state), m_Left(left) {}
        // The loop variable carries nothing; its type is marked so that it may stay unused.
        struct [[gnu::unused]] Value {};
        Value operator*() const { return {}; }
        Iterator& operator++() {
            --m_Left;
            return *this;
        }
        bool operator!=(const Iterator&) const {
            if (m_Left > 0) return true;
            m_State.Stop();
            return false;
        }

      private:
        State& m_State;
        int64_t m_Left;
    };
    Iterator begin();
    Iterator end() { return Iterator(*this, 0); }

    int64_t iterations() const { return m_Iterations; }
    // Leaves out of the figures what runs between the two calls (set-up, clean-up).
    void PauseTiming() { Stop(); }
    void ResumeTiming() { Start(); }
    int64_t range(int index = 0) const { return index == 0 ? m_Argument : 0; }
    std::map<std::string, double> counters;

    double WallSeconds() const { return m_WallSeconds; }
    double CpuSeconds() const { return m_CpuSeconds; }

  private:
    void Start();
    void Stop();

    int64_t m_Iterations;
    int64_t m_Argument;
    std::chrono::steady_clock::time_point m_WallStart{};
    double m_CpuStart = 0;
    double m_WallSeconds = 0;
    double m_CpuSeconds = 0;
    bool m_Running = false;
};

// The processor time (user and kernel) that this process has used, in seconds.
double ProcessCpuSeconds();

// Keeps the compiler from dropping a result that nothing reads.
template <class T>
void DoNotOptimize(T&& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

enum class Unit { Nanosecond, Microsecond, Millisecond };

class Benchmark {
  public:
    Benchmark(std::string name, std::function<void(State&)> body)
        : m_Name(std::move(name)), m_Body(std::move(body)) {}
    Benchmark* Arg(int64_t argument) {
        m_Arguments.push_back(argument);
        return this;
    }
    // A fixed number of iterations instead of as many as fill the minimum time.
    Benchmark* Iterations(int64_t count) {
        m_FixedIterations = count;
        return this;
    }
    Benchmark* TimeUnit(Unit unit) {
        m_Unit = unit;
        return this;
    }

    const std::string& Name() const { return m_Name; }
    const std::vector<int64_t>& Arguments() const { return m_Arguments; }
    int64_t FixedIterations() const { return m_FixedIterations; }
    Unit TimeUnitOf() const { return m_Unit; }
    void Run(State& state) const { m_Body(state); }

  private:
    std::string m_Name;
    std::function<void(State&)> m_Body;
    std::vector<int64_t> m_Arguments;
    int64_t m_FixedIterations = 0;
    Unit m_Unit = Unit::Nanosecond;
};

Benchmark* Register(std::string name, std::function<void(State&)> body);

// Runs the registered benchmarks that the flags select and prints a line for each; 0 when every
// flag was understood, 2 otherwise.
int RunBenchmarks(int argc, char** argv);

}  // namespace bench

#define JANTREL_BENCH_CONCAT2(a, b) a##b
#define JANTREL_BENCH_CONCAT(a, b) JANTREL_BENCH_CONCAT2(a, b)
#define BENCHMARK(function)                                                              \
    [[maybe_unused]] static ::bench::Benchmark* JANTREL_BENCH_CONCAT(bench_, __LINE__) = \
        ::bench::Register(#function, function)
