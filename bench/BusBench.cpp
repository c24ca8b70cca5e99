// bus_bench: the out-of-process agent against plain QtDBus and a bare Qt Widgets process.
//
// How to run (a release build; the figures of one run are side by side):
//   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DJANTREL_WERROR=ON
//   nice ninja -C build bus_bench
//   QT_QPA_PLATFORM=offscreen build/bin/bus_bench
// bus_bench spawns its helpers from its own folder: bare_dbus_peer, bare_qt_dialog,
// bench_host_driver, and the agent's server jantrel. Every benchmark starts a private
// dbus-daemon of its own (own configuration, services folder and registry store, the agent's
// server registered there) and never touches the user's bus. Pick some with
// --benchmark_filter=REGEX. Nothing here runs under ctest.
//
// The machine may be shared: --benchmark_enable_random_interleaving=true runs the repetitions
// of all benchmarks in a shuffled order, so that a busy spell does not hit one figure only.
//
// What is measured (times are per iteration, medians over the repetitions; the counters
// median_us are the medians of the single iterations within a repetition):
//   Raw/*            two bare_dbus_peer processes: a call and its reply through the bus daemon
//                    and over a direct peer-to-peer connection; a post + callback cycle (A calls
//                    B.Post, B replies, B calls A.Complete, A replies) through the daemon, and over
//                    a direct peer-to-peer connection; Raw/NestedPeer, over the direct connection,
//                    the same messages as Agent/Command below (A calls B.Drive, B calls A.Post, A
//                    replies and calls B.Complete, B replies to both), waiting as the bridge does
//                    (asynchronous call, the loop serving calls meanwhile).
//   Agent/Command*   bench_host_driver as the host, completing every command from its loop at
//                    once; it calls the agent's InternalSendCommand, so one iteration is the
//                    host's call, the agent's CommandPost with its reply, the host's
//                    CommandComplete with its reply, and the reply to the host's call. The
//                    counter call_us is one plain call of the agent (its property Name) from
//                    the same host; cycle_us = iteration - call_us is the agent's
//                    CommandPost -> CommandComplete cycle, the figure to set beside
//                    Raw/PostCallbackPeer; the iteration itself compares with Raw/NestedPeer.
//   Agent/Start*     creation (bus activation of jantrel) to Initialize returning true; the
//                    counter prompt_ms is creation to the first prompt, by which the agent's
//                    window is shown; create_ms is the creation alone (the server started
//                    until the object is handed out). Bare/DialogStart: spawning bare_qt_dialog to
//                    its line.
//   Agent/CpuWait    the agent's CPU (utime+stime of /proc/PID/stat, and the run time of all
//                    its threads from /proc/PID/task/*/schedstat) while it waits ~2 s for the
//                    host to complete a command with its window shown, in % of one core.
//   Agent/Memory     VmRSS of the agent's process with its window shown, against
//                    Bare/DialogMemory, bare_qt_dialog with its dialog shown.
//   Session/*        whole sessions of jantrel-host with the agent registered on the bench's
//                    bus (--in-process: linked in), timed by its --trace lines as they arrive:
//                    Point, per point of a scripted move session (prompt to next prompt: two
//                    commands and the agent's calls between them); Start, spawning the host to
//                    "initialize true" (prompt_ms: to the first prompt, the window shown);
//                    Wait, the interactive operator reading a pipe that stays open, so that the
//                    agent waits in its first prompt's command: its CPU over 2 s and its memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BenchBus.h"

namespace {

using bench_support::Helper;
using bench_support::PrivateBus;
using bench_support::ProgramBeside;
using bench_support::SetupError;

// How long the agent waits for the host in Agent/CpuWait and Session/Wait.
constexpr int kCommandWaitMs = 2000;
constexpr int kRepetitions = 5;

std::vector<int64_t> ParseTimes(const std::string& line) {
    std::vector<int64_t> times;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        int64_t value = 0;
        const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (ec != std::errc() || ptr != word.data() + word.size())
            throw SetupError("not a time: '" + word + "' in '" + line.substr(0, 80) + "'");
        times.push_back(value);
    }
    return times;
}

double Median(std::vector<int64_t> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    if (values.size() % 2 == 1) return static_cast<double>(values[mid]);
    return (static_cast<double>(values[mid - 1]) + static_cast<double>(values[mid])) / 2;
}

// Feeds the iterations' times, measured by a helper, to the benchmark as manual time.
void ReportTimes(benchmark::State& state, const std::vector<int64_t>& times) {
    std::size_t next = 0;
    for (auto _ : state) {
        state.SetIterationTime(static_cast<double>(times.at(next++)) * 1e-9);
    }
    state.counters["median_us"] = Median(times) / 1e3;
}

// Runs a benchmark body; a set-up that fails skips the benchmark with the reason.
void Guarded(benchmark::State& state, const std::function<void()>& body) {
    try {
        body();
    } catch (const SetupError& e) {
        state.SkipWithError(e.what());
    }
}

// ---- 1. Raw QtDBus between two bare processes -------------------------------------------------

void RawBench(benchmark::State& state, const std::string& command) {
    Guarded(state, [&] {
        PrivateBus bus;
        Helper b(ProgramBeside("bare_dbus_peer"), {QStringLiteral("serve")}, bus.Environment());
        b.ReadLineStarting("ready");
        Helper a(ProgramBeside("bare_dbus_peer"), {QStringLiteral("drive")}, bus.Environment());
        // A first round warms both ends up (and opens the direct connection).
        a.Send(command + " 50");
        a.ReadLine();
        a.Send(command + " " + std::to_string(state.max_iterations));
        ReportTimes(state, ParseTimes(a.ReadLine()));
    });
}

void BM_RawPingPongBus(benchmark::State& state) {
    RawBench(state, "ping");
}
void BM_RawPingPongPeer(benchmark::State& state) {
    RawBench(state, "ping-peer");
}
void BM_RawNestedPeer(benchmark::State& state) {
    RawBench(state, "nest-peer");
}
void BM_RawPostCallbackBus(benchmark::State& state) {
    RawBench(state, "cycle-bus");
}
void BM_RawPostCallbackPeer(benchmark::State& state) {
    RawBench(state, "cycle-peer");
}

// ---- 2. The agent's command cycle -------------------------------------------------------------

// The environment of a host on `bus`, with the agent's server registered there.
QProcessEnvironment RegisteredEnvironment(const PrivateBus& bus) {
    bus.RegisterAgent();
    return bus.Environment();
}

// A host (bench_host_driver) with the agent created and Initialized, its own loop ended at the
// first prompt with the window shown.
struct AgentSession {
    PrivateBus bus;
    Helper host;
    std::vector<int64_t> start;  // INIT_NS PROMPT_NS CREATE_NS

    explicit AgentSession(bool inProcess)
        : host(ProgramBeside("bench_host_driver"),
               inProcess ? QStringList{QStringLiteral("--in-process")} : QStringList{},
               RegisteredEnvironment(bus)) {
        Start();
    }
    void Start() {
        host.Send("start");
        const std::string line = host.ReadLine();
        if (line.rfind("started ", 0) != 0) throw SetupError("the host says: " + line);
        start = ParseTimes(line.substr(8));
    }
    void Stop() {
        host.Send("stop");
        if (host.ReadLine() != "stopped") throw SetupError("the agent did not stop");
    }
    std::vector<int64_t> Times(const std::string& what, int64_t count) {
        host.Send(what + " " + std::to_string(count));
        return ParseTimes(host.ReadLine());
    }
};

void CommandBench(benchmark::State& state, bool inProcess) {
    Guarded(state, [&] {
        AgentSession session(inProcess);
        // Warm-up of both ends.
        session.Times("cycle", 50);
        const std::vector<int64_t> calls = session.Times("call", state.max_iterations);
        const std::vector<int64_t> cycles = session.Times("cycle", state.max_iterations);
        ReportTimes(state, cycles);
        state.counters["call_us"] = Median(calls) / 1e3;
        state.counters["cycle_us"] = (Median(cycles) - Median(calls)) / 1e3;
    });
}

void BM_AgentCommand(benchmark::State& state) {
    CommandBench(state, false);
}
void BM_AgentCommandInProcess(benchmark::State& state) {
    CommandBench(state, true);
}

// ---- 3. Start-up ------------------------------------------------------------------------------

void BM_AgentStart(benchmark::State& state) {
    Guarded(state, [&] {
        AgentSession session(false);  // the first start warms the disk cache up
        std::vector<int64_t> init;
        std::vector<int64_t> prompt;
        std::vector<int64_t> create;
        for (auto _ : state) {
            session.Stop();
            session.Start();
            init.push_back(session.start.at(0));
            prompt.push_back(session.start.at(1));
            create.push_back(session.start.at(2));
            state.SetIterationTime(static_cast<double>(session.start.at(0)) * 1e-9);
        }
        state.counters["median_us"] = Median(init) / 1e3;
        state.counters["prompt_ms"] = Median(prompt) / 1e6;
        state.counters["create_ms"] = Median(create) / 1e6;
    });
}

void BM_BareDialogStart(benchmark::State& state) {
    Guarded(state, [&] {
        PrivateBus bus;  // not used by the dialog; the same set-up cost as the agent's bench
        std::vector<int64_t> times;
        auto once = [&] {
            QElapsedTimer timer;
            timer.start();
            Helper dialog(ProgramBeside("bare_qt_dialog"), {}, bus.Environment());
            dialog.ReadLineStarting("shown");
            const int64_t ns = timer.nsecsElapsed();
            dialog.WaitForEnd(10000);
            return ns;
        };
        once();  // warms the disk cache up
        for (auto _ : state) {
            times.push_back(once());
            state.SetIterationTime(static_cast<double>(times.back()) * 1e-9);
        }
        state.counters["median_us"] = Median(times) / 1e3;
    });
}

// ---- 4. and 5. The agent's process: CPU while it waits, memory -------------------------------

// The agent's process on the bus: the one connection whose process runs `jantrel` (a server
// gives its bus names back once its creator has claimed it, so it is found by its program).
qint64 AgentPidOnBus(const PrivateBus& bus) {
    static std::atomic<int> next{0};
    const QString connectionName = QStringLiteral("bus-bench-%1").arg(next++);
    const QString server = QFileInfo(ProgramBeside("jantrel")).canonicalFilePath();
    qint64 pid = 0;
    {
        QDBusConnection connection = QDBusConnection::connectToBus(bus.Address(), connectionName);
        const QStringList names = connection.isConnected()
                                      ? connection.interface()->registeredServiceNames().value()
                                      : QStringList();
        for (const QString& name : names) {
            if (!name.startsWith(QLatin1Char(':'))) continue;
            const qint64 candidate = connection.interface()->servicePid(name).value();
            if (candidate > 0 &&
                QFileInfo(QStringLiteral("/proc/%1/exe").arg(candidate)).canonicalFilePath() ==
                    server)
                pid = candidate;
        }
    }
    QDBusConnection::disconnectFromBus(connectionName);
    if (pid <= 0) throw SetupError("no agent process on the bus");
    return pid;
}

// utime + stime of a process, in clock ticks.
int64_t CpuTicks(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) throw SetupError("cannot read /proc/PID/stat");
    const QByteArray text = file.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Fields 14 and 15 of the line; the list starts at field 3.
    if (fields.size() < 13) throw SetupError("/proc/PID/stat has too few fields");
    return fields.at(11).toLongLong() + fields.at(12).toLongLong();
}

// Nanoseconds that all threads of a process have run.
int64_t RunNanoseconds(qint64 pid) {
    int64_t total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task) + QStringLiteral("/schedstat"));
        if (!file.open(QIODevice::ReadOnly)) continue;  // a thread that has just ended
        total += file.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

// A field of /proc/PID/status in kB.
int64_t StatusKb(qint64 pid, const QByteArray& field) {
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) throw SetupError("cannot read /proc/PID/status");
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    throw SetupError("no " + field.toStdString() + " in /proc/PID/status");
}

void BM_AgentCpuWait(benchmark::State& state) {
    Guarded(state, [&] {
        AgentSession session(false);
        const qint64 pid = AgentPidOnBus(session.bus);
        const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
        double statSeconds = 0;
        double runSeconds = 0;
        double wallSeconds = 0;
        for (auto _ : state) {
            session.host.Send("wait " + std::to_string(kCommandWaitMs));
            session.host.ReadLineStarting("posted");
            QElapsedTimer wall;
            wall.start();
            const int64_t ticks = CpuTicks(pid);
            const int64_t run = RunNanoseconds(pid);
            session.host.ReadLineStarting("completing");
            const double seconds = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
            statSeconds += static_cast<double>(CpuTicks(pid) - ticks) / ticksPerSecond;
            runSeconds += static_cast<double>(RunNanoseconds(pid) - run) * 1e-9;
            wallSeconds += seconds;
            state.SetIterationTime(seconds);
            session.host.ReadLineStarting("done");
        }
        state.counters["stat_cpu_pct"] = 100.0 * statSeconds / wallSeconds;
        state.counters["run_cpu_pct"] = 100.0 * runSeconds / wallSeconds;
    });
}

void BM_AgentMemory(benchmark::State& state) {
    Guarded(state, [&] {
        AgentSession session(false);
        const qint64 pid = AgentPidOnBus(session.bus);
        int64_t rss = 0;
        for (auto _ : state) {
            rss = StatusKb(pid, "VmRSS");
            state.SetIterationTime(1e-9);
        }
        state.counters["rss_MiB"] = static_cast<double>(rss) / 1024.0;
        state.counters["hwm_MiB"] = static_cast<double>(StatusKb(pid, "VmHWM")) / 1024.0;
    });
}

void BM_BareDialogMemory(benchmark::State& state) {
    Guarded(state, [&] {
        PrivateBus bus;
        Helper dialog(ProgramBeside("bare_qt_dialog"), {QStringLiteral("--stay")},
                      bus.Environment());
        dialog.ReadLineStarting("shown");
        int64_t rss = 0;
        for (auto _ : state) {
            rss = StatusKb(dialog.Pid(), "VmRSS");
            state.SetIterationTime(1e-9);
        }
        state.counters["rss_MiB"] = static_cast<double>(rss) / 1024.0;
        state.counters["hwm_MiB"] = static_cast<double>(StatusKb(dialog.Pid(), "VmHWM")) / 1024.0;
    });
}

// ---- The same in whole sessions of jantrel-host -------------------------------------------

// Trace lines of jantrel-host.
constexpr const char* kInitializedLine = "initialize true";
constexpr const char* kPromptLine = "post G$";

// jantrel-host on a private bus with the agent registered there (and not running), its trace
// read line by line; in its own folder, where its information file goes.
struct HostSession {
    PrivateBus bus;
    QElapsedTimer sinceStart;
    std::unique_ptr<Helper> host;

    // script: the operator's lines, or empty for the interactive operator on standard input.
    HostSession(bool inProcess, const std::string& script) {
        bus.RegisterAgent();
        QStringList args{QStringLiteral("--trace"), QStringLiteral("--info"),
                         bus.Folder() + QStringLiteral("/part.ini")};
        if (!script.empty()) {
            const QString file = bus.Folder() + QStringLiteral("/session.script");
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) ||
                out.write(QByteArray::fromStdString(script)) != static_cast<qint64>(script.size()))
                throw SetupError("cannot write the script");
            args << QStringLiteral("--script") << file;
        }
        if (inProcess) args << QStringLiteral("--in-process");
        sinceStart.start();
        host = std::make_unique<Helper>(ProgramBeside("jantrel-host"), args, bus.Environment(),
                                        QProcess::StandardError);
    }
};

// A script of `points` points; the operator then answers R.
std::string PointsScript(int64_t points) {
    std::string script = "start 10 20 30\n";
    for (int64_t i = 0; i < points; ++i)
        script += "answer\nat " + std::to_string(i % 100) + ".5 2 3\n";
    return script + "answer R\n";
}

// Per point of a session: the time from the first prompt's CommandPost to the last, as the
// host's trace shows them, over the points between. A point of a move session is two commands
// (the prompt, the position) and the agent's calls between them: the answer, three registers,
// the instruction. Trace lines come through a pipe, several at once, so the single intervals
// say little: every iteration gets the mean.
void SessionPoints(benchmark::State& state, bool inProcess) {
    Guarded(state, [&] {
        const int64_t points = state.max_iterations;
        HostSession session(inProcess, PointsScript(points + 1));
        session.host->ReadLineStarting(kPromptLine);
        const int64_t first = session.sinceStart.nsecsElapsed();
        for (int64_t i = 0; i < points; ++i) session.host->ReadLineStarting(kPromptLine);
        const double perPoint = static_cast<double>(session.sinceStart.nsecsElapsed() - first) /
                                static_cast<double>(points);
        for (auto _ : state) state.SetIterationTime(perPoint * 1e-9);
        session.host->WaitForEnd(30000);
    });
}

void BM_SessionPoint(benchmark::State& state) {
    SessionPoints(state, false);
}
void BM_SessionPointInProcess(benchmark::State& state) {
    SessionPoints(state, true);
}

// Spawning jantrel-host to its trace line "initialize true" (the agent activated by the bus and
// Initialized); the counter prompt_ms is spawning to the first prompt, when the window shows.
void SessionStart(benchmark::State& state, bool inProcess) {
    Guarded(state, [&] {
        std::vector<int64_t> init;
        std::vector<int64_t> prompt;
        auto once = [&] {
            HostSession session(inProcess, PointsScript(0));
            session.host->ReadLineStarting(kInitializedLine);
            init.push_back(session.sinceStart.nsecsElapsed());
            session.host->ReadLineStarting(kPromptLine);
            prompt.push_back(session.sinceStart.nsecsElapsed());
            session.host->WaitForEnd(30000);
        };
        once();  // warms the disk cache up
        init.clear();
        prompt.clear();
        for (auto _ : state) {
            once();
            state.SetIterationTime(static_cast<double>(init.back()) * 1e-9);
        }
        state.counters["median_us"] = Median(init) / 1e3;
        state.counters["prompt_ms"] = Median(prompt) / 1e6;
    });
}

void BM_SessionStart(benchmark::State& state) {
    SessionStart(state, false);
}
void BM_SessionStartInProcess(benchmark::State& state) {
    SessionStart(state, true);
}

// A session whose interactive operator reads a pipe that stays open: the agent waits in its
// first prompt's command with its window shown. Over 2 s: the agent's CPU, and its memory.
void BM_SessionWait(benchmark::State& state) {
    Guarded(state, [&] {
        HostSession session(false, "");
        session.host->ReadLineStarting(kPromptLine);
        const qint64 pid = AgentPidOnBus(session.bus);
        const double ticksPerSecond = static_cast<double>(sysconf(_SC_CLK_TCK));
        double statSeconds = 0;
        double runSeconds = 0;
        double wallSeconds = 0;
        for (auto _ : state) {
            QElapsedTimer wall;
            wall.start();
            const int64_t ticks = CpuTicks(pid);
            const int64_t run = RunNanoseconds(pid);
            // The measuring interval: the loop of this process idles until the timer.
            QEventLoop interval;
            QTimer::singleShot(kCommandWaitMs, Qt::PreciseTimer, &interval, &QEventLoop::quit);
            interval.exec();
            statSeconds += static_cast<double>(CpuTicks(pid) - ticks) / ticksPerSecond;
            runSeconds += static_cast<double>(RunNanoseconds(pid) - run) * 1e-9;
            const double seconds = static_cast<double>(wall.nsecsElapsed()) * 1e-9;
            wallSeconds += seconds;
            state.SetIterationTime(seconds);
        }
        state.counters["stat_cpu_pct"] = 100.0 * statSeconds / wallSeconds;
        state.counters["run_cpu_pct"] = 100.0 * runSeconds / wallSeconds;
        state.counters["rss_MiB"] = static_cast<double>(StatusKb(pid, "VmRSS")) / 1024.0;
        state.counters["hwm_MiB"] = static_cast<double>(StatusKb(pid, "VmHWM")) / 1024.0;
        // The operator's input ends: the session answers R and ends.
        session.host->CloseInput();
        session.host->WaitForEnd(30000);
    });
}

constexpr int64_t kCallIterations = 2000;
constexpr int64_t kStartIterations = 10;
constexpr int64_t kPointIterations = 300;

BENCHMARK(BM_RawPingPongBus)
    ->Name("Raw/PingPongBus")
    ->Iterations(kCallIterations)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawPingPongPeer)
    ->Name("Raw/PingPongPeer")
    ->Iterations(kCallIterations)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawPostCallbackBus)
    ->Name("Raw/PostCallbackBus")
    ->Iterations(kCallIterations)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawPostCallbackPeer)
    ->Name("Raw/PostCallbackPeer")
    ->Iterations(kCallIterations)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawNestedPeer)
    ->Name("Raw/NestedPeer")
    ->Iterations(kCallIterations)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AgentCommand)
    ->Name("Agent/Command")
    ->Iterations(kCallIterations)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AgentCommandInProcess)
    ->Name("Agent/CommandInProcess")
    ->Iterations(kCallIterations)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AgentStart)
    ->Name("Agent/Start")
    ->Iterations(kStartIterations)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDialogStart)
    ->Name("Bare/DialogStart")
    ->Iterations(kStartIterations)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgentCpuWait)
    ->Name("Agent/CpuWait")
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionPoint)
    ->Name("Session/Point")
    ->Iterations(kPointIterations)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionPointInProcess)
    ->Name("Session/PointInProcess")
    ->Iterations(kPointIterations)
    ->Repetitions(kRepetitions)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionStart)
    ->Name("Session/Start")
    ->Iterations(kStartIterations)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionStartInProcess)
    ->Name("Session/StartInProcess")
    ->Iterations(kStartIterations)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SessionWait)
    ->Name("Session/Wait")
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgentMemory)->Name("Agent/Memory")->Iterations(1)->UseManualTime();
BENCHMARK(BM_BareDialogMemory)->Name("Bare/DialogMemory")->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    // Processes, files and the bus connection that asks for the agent's pid; no windows here.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
