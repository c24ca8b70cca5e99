// jantrel-host with the agent in its own process, started by a private bus: either side killed
// in the middle of a session, and a registration whose bus cannot be reached.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <csignal>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BusFixture.h"
#include "ErrorOf.h"
#include "LoopUntil.h"
#include "PollUntil.h"
#include "ProcessEnd.h"
#include "TempFolder.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/Dispatch.h"
#include "bus/Bus.h"

namespace {

constexpr const char* kRecordMove = "Jantrel.RecordMove";
// The trace line after which the agent waits for the operator's first answer.
constexpr const char* kWaitingLine = "post G$";

class AgentProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        bus = &testing_support::TestBus();
        ASSERT_FALSE(bus->Address().empty()) << "no private bus: " << bus->Problem();
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("JANTREL_REGISTRY", QString::fromStdString(folder / "registry.reg"));
        environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(bus->Address()));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder.Path()));
        environment.remove("LC_ALL");
        environment.insert("LANG", "C.UTF-8");
        QProcess regserver;
        regserver.setProcessEnvironment(environment);
        regserver.start(JANTREL_SERVER_TOOL, {"--regserver", "--services", bus->ServicesFolder()});
        ASSERT_TRUE(regserver.waitForFinished(20000));
        ASSERT_EQ(regserver.exitCode(), 0) << regserver.readAllStandardError().toStdString();
        connection = QDBusConnection::connectToBus(QString::fromStdString(bus->Address()),
                                                   QStringLiteral("agent-process-test"));
        ASSERT_TRUE(connection.isConnected());
    }

    // A host whose interactive operator never answers: the session waits at the first prompt.
    // What it has written to standard error so far goes to `err`.
    void StartWaitingHost(QProcess& hostProcess, std::string& err) {
        hostProcess.setProcessEnvironment(environment);
        hostProcess.setWorkingDirectory(QString::fromStdString(folder.Path()));
        hostProcess.start(JANTREL_HOST_TOOL, {"--trace", "--command", "SEEK"});
        ASSERT_TRUE(hostProcess.waitForStarted());
        const bool waiting = testing_support::LoopUntil([&] {
            err += hostProcess.readAllStandardError().toStdString();
            return err.find(kWaitingLine) != std::string::npos ||
                   hostProcess.state() == QProcess::NotRunning;
        });
        ASSERT_TRUE(waiting && err.find(kWaitingLine) != std::string::npos)
            << "the session does not reach its first prompt: " << err;
    }

    // The agent processes on the bus: the processes of its connections that run `jantrel`.
    std::set<int32_t> AgentPids() {
        const QDBusMessage names = connection.call(QDBusMessage::createMethodCall(
            "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames"));
        const QString server = QFileInfo(QStringLiteral(JANTREL_SERVER_TOOL)).canonicalFilePath();
        std::set<int32_t> pids;
        for (const QString& name : names.arguments().value(0).toStringList()) {
            if (!name.startsWith(':')) continue;
            QDBusMessage ask = QDBusMessage::createMethodCall(
                "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "GetConnectionUnixProcessID");
            ask << name;
            const QDBusMessage reply = connection.call(ask);
            const int32_t pid = reply.arguments().value(0).toInt();
            if (reply.type() == QDBusMessage::ReplyMessage && pid > 0 &&
                QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == server)
                pids.insert(pid);
        }
        return pids;
    }

    // The one agent process on the bus; 0 (and a failure) when there is none or more.
    int32_t AgentPid() {
        const std::set<int32_t> pids = AgentPids();
        EXPECT_EQ(pids.size(), 1u) << "agent processes on the bus";
        return pids.size() == 1 ? *pids.begin() : 0;
    }

    testing_support::PrivateBus* bus = nullptr;
    testing_support::TempFolder folder;
    QProcessEnvironment environment;
    QDBusConnection connection{QString()};
};

TEST_F(AgentProcessTest, AHostKilledMidSessionTakesItsAgentWithIt) {
    const int rounds = qEnvironmentVariableIntValue("JANTREL_KILL_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("JANTREL_KILL_ROUNDS")
                           : 50;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QProcess hostProcess;
        std::string err;
        ASSERT_NO_FATAL_FAILURE(StartWaitingHost(hostProcess, err));
        const int32_t agent = AgentPid();
        ASSERT_GT(agent, 0) << "no process serves " << kRecordMove;
        ASSERT_NE(agent, hostProcess.processId()) << "the agent runs inside the host";
        ::kill(static_cast<pid_t>(hostProcess.processId()), SIGKILL);
        hostProcess.waitForFinished(5000);
        EXPECT_TRUE(testing_support::WaitForProcessEnd(agent, 2000))
            << "the agent still runs 2 s after its host was killed";
    }
}

TEST_F(AgentProcessTest, AnAgentKilledMidSessionEndsTheHostWithStatus5) {
    QProcess hostProcess;
    std::string err;
    ASSERT_NO_FATAL_FAILURE(StartWaitingHost(hostProcess, err));
    const int32_t agent = AgentPid();
    ASSERT_GT(agent, 0);
    ::kill(agent, SIGKILL);
    // The host sees it without waiting for any timeout of its own (a bound against a hang).
    ASSERT_TRUE(hostProcess.waitForFinished(10000)) << "the host still runs";
    EXPECT_EQ(hostProcess.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(hostProcess.exitCode(), 5);
    err += hostProcess.readAllStandardError().toStdString();
    // (after the interactive operator's prompt "> ", which ends no line)
    EXPECT_NE(err.find("agent-lost\n"), std::string::npos) << err;
    EXPECT_NE(err.find("jantrel-host: the agent's process has ended unexpectedly\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("\nterminate\n"), std::string::npos) << "the lost agent was called: " << err;
}

// Both classes of the server, created by this process through the bus, live in one agent
// process; Application answers Initialize and Terminate, and the process ends with the last
// release.
TEST_F(AgentProcessTest, BothClassesLiveInOneAgentProcess) {
    qputenv("JANTREL_REGISTRY", environment.value("JANTREL_REGISTRY").toUtf8());
    bus::InitClient({});
    bus::InstallActivator();
    int32_t agent = 0;
    {
        // Created as the registration says, as the host creates its agent.
        const automation::ObjectRef application = automation::CreateObject("Jantrel.Application");
        ASSERT_TRUE(bus::IsRemote(application));
        agent = AgentPid();
        ASSERT_GT(agent, 0);
        const automation::ObjectRef recordMove = automation::CreateObject(kRecordMove);
        ASSERT_TRUE(bus::IsRemote(recordMove));
        EXPECT_EQ(AgentPid(), agent) << "a second server was started";
        automation::Args none;
        EXPECT_EQ(automation::CallMethod(application, "Initialize", none).Type(),
                  automation::VarType::Empty);
        EXPECT_EQ(automation::CallMethod(application, "Terminate", none).Type(),
                  automation::VarType::Empty);
        EXPECT_EQ(testing_support::ErrorOf(
                      [&] { automation::CallMethod(application, "NoSuchMember", none); }),
                  automation::err::MemberNotSupported);
    }
    EXPECT_TRUE(testing_support::WaitForProcessEnd(agent, 10000))
        << "the agent still runs after its last object was released";
}

// Each host gets an agent process of its own: a second host on the same bus does not reach
// the first one's agent (its windows, folder and environment).
TEST_F(AgentProcessTest, EachHostHasAnAgentProcessOfItsOwn) {
    QProcess first, second;
    std::string err1, err2;
    ASSERT_NO_FATAL_FAILURE(StartWaitingHost(first, err1));
    ASSERT_NO_FATAL_FAILURE(StartWaitingHost(second, err2));
    const std::set<int32_t> agents = AgentPids();
    EXPECT_EQ(agents.size(), 2u) << "two hosts share one agent process";
    for (QProcess* host : {&first, &second}) {
        ::kill(static_cast<pid_t>(host->processId()), SIGKILL);
        host->waitForFinished(5000);
    }
    for (const int32_t agent : agents) EXPECT_TRUE(testing_support::WaitForProcessEnd(agent, 2000));
}

// Hosts started together in folders of their own: each agent works in its own host's folder
// (the bus's environment for the servers it starts is shared, and changed by each host).
TEST_F(AgentProcessTest, HostsStartedTogetherKeepTheirOwnFolders) {
    constexpr int kHosts = 8;
    constexpr int kRounds = 2;
    constexpr int kPointsPerSession = 3;  // examples/teach.script
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::unique_ptr<QProcess>> hosts;
        for (int k = 0; k < kHosts; ++k) {
            const QString dir = QString::fromStdString(folder / ("host" + std::to_string(k)));
            QDir().mkpath(dir);
            auto& host = hosts.emplace_back(std::make_unique<QProcess>());
            host->setProcessEnvironment(environment);
            host->setWorkingDirectory(dir);
            host->start(JANTREL_HOST_TOOL,
                        {"--command", "SEEK", "--info", "part.ini", "--script",
                         QStringLiteral(JANTREL_SOURCE_DIR "/examples/teach.script")});
        }
        for (auto& host : hosts) {
            ASSERT_TRUE(host->waitForFinished(60000));
            EXPECT_EQ(host->exitCode(), 0) << host->readAllStandardError().toStdString();
        }
    }
    for (int k = 0; k < kHosts; ++k) {
        QFile ini(QString::fromStdString(folder / ("host" + std::to_string(k) + "/part.ini")));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << "host " << k << " wrote no part.ini";
        EXPECT_TRUE(ini.readAll().contains(
            ("MeasurePoint=" + std::to_string(kRounds * kPointsPerSession)).c_str()))
            << "host " << k;
    }
}

// A program that took the agent's bus name before the agent: the host does not hand it its
// environment and classes, and says who holds the name.
TEST_F(AgentProcessTest, ANameHeldByAnotherProgramIsNotTakenForTheAgent) {
    QProcess squatter;
    squatter.setProcessEnvironment(environment);
    squatter.start(JANTREL_BUS_TEST_SQUATTER, {QString::fromLatin1(kRecordMove)});
    ASSERT_TRUE(squatter.waitForReadyRead(20000)) << squatter.readAllStandardError().toStdString();
    ASSERT_EQ(squatter.readLine().trimmed(), "ready");

    QProcess hostProcess;
    hostProcess.setProcessEnvironment(environment);
    hostProcess.setWorkingDirectory(QString::fromStdString(folder.Path()));
    hostProcess.start(JANTREL_HOST_TOOL,
                      {"--command", "SEEK", "--script",
                       QStringLiteral(JANTREL_SOURCE_DIR "/examples/teach.script")});
    ASSERT_TRUE(hostProcess.waitForFinished(60000));
    const std::string err = hostProcess.readAllStandardError().toStdString();
    EXPECT_EQ(hostProcess.exitCode(), 3) << err;
    EXPECT_NE(err.find("the bus name is held by '" +
                       QFileInfo(JANTREL_BUS_TEST_SQUATTER).canonicalFilePath().toStdString() +
                       "', not by the registered server"),
              std::string::npos)
        << err;
    squatter.closeWriteChannel();
    squatter.waitForFinished(5000);
}

// The registration names a server, but there is no bus: a clear failure, never the linked
// agent in its place; --in-process runs the linked one.
TEST_F(AgentProcessTest, ARegisteredAgentWithoutABusIsAnErrorUnlessInProcess) {
    environment.insert("DBUS_SESSION_BUS_ADDRESS",
                       QString::fromStdString("unix:path=" + (folder / "no-bus")));
    const std::string script = folder / "end.script";
    {
        QFile file(QString::fromStdString(script));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("answer R\n");
    }
    for (const bool inProcess : {false, true}) {
        SCOPED_TRACE(inProcess ? "in process" : "out of process");
        QProcess hostProcess;
        hostProcess.setProcessEnvironment(environment);
        hostProcess.setWorkingDirectory(QString::fromStdString(folder.Path()));
        QStringList args{"--trace", "--command", "SEEK", "--script",
                         QString::fromStdString(script)};
        if (inProcess) args << "--in-process";
        hostProcess.start(JANTREL_HOST_TOOL, args);
        ASSERT_TRUE(hostProcess.waitForFinished(30000));
        const std::string err = hostProcess.readAllStandardError().toStdString();
        if (inProcess) {
            EXPECT_EQ(hostProcess.exitCode(), 0) << err;
            EXPECT_EQ(err.rfind("initialize true\n", 0), 0u) << err;
        } else {
            EXPECT_EQ(hostProcess.exitCode(), 3) << err;
            EXPECT_NE(err.find("jantrel-host: the agent cannot be started: "), std::string::npos)
                << err;
            EXPECT_NE(err.find("initialize false"), std::string::npos) << err;
        }
    }
}

// ---- Signals: the session ends as a host Terminate does, and the points so far are kept ----

// Two points, then the operator leaves the third capture waiting.
constexpr const char* kTwoPointsThenWait = "answer\nat 1 2 3\nanswer\nat 4 5 6\nanswer\nwait\n";
constexpr const char* kTwoPoints = "SK X1,Y2,Z3\nSF _PNT1\nSK X4,Y5,Z6\nSF _PNT2\n";
// The trace lines of a prompt and of a capture (the script waits at the third capture).
constexpr const char* kPrompt = "post G$";
constexpr const char* kCapture = "post QP";

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class SignalTest : public AgentProcessTest {
  protected:
    // Starts a scripted seek session (the agent in process or in its own) and waits until it
    // waits at its third capture.
    void StartStoppableHost(QProcess& hostProcess, std::string& err, bool inProcess,
                            const QStringList& extra = {}) {
        const std::string script = folder / "wait.script";
        {
            QFile file(QString::fromStdString(script));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(kTwoPointsThenWait);
        }
        QStringList args{"--trace",
                         "--command",
                         "SEEK",
                         "--info",
                         "part.ini",
                         "--script",
                         QString::fromStdString(script)};
        if (inProcess) args << "--in-process";
        hostProcess.setProcessEnvironment(environment);
        hostProcess.setWorkingDirectory(QString::fromStdString(folder.Path()));
        hostProcess.start(JANTREL_HOST_TOOL, args + extra);
        ASSERT_TRUE(hostProcess.waitForStarted());
        testing_support::LoopUntil([&] {
            err += hostProcess.readAllStandardError().toStdString();
            return Occurrences(err, kCapture) == 3 || hostProcess.state() == QProcess::NotRunning;
        });
        ASSERT_EQ(Occurrences(err, kCapture), 3) << "the session does not wait: " << err;
    }

    std::string Counter() {
        QFile ini(QString::fromStdString(folder / "part.ini"));
        if (!ini.open(QIODevice::ReadOnly)) return "(no part.ini)";
        return ini.readAll().toStdString();
    }
};

TEST_F(SignalTest, EachSignalWritesThePointsSoFarAndEndsTheAgent) {
    const struct {
        int signalNumber;
        bool inProcess;
        bool toFile;  // --out, else standard output
    } rows[] = {
        {SIGTERM, false, false}, {SIGHUP, false, true}, {SIGINT, false, false},
        {SIGTERM, true, true},   {SIGHUP, true, false}, {SIGINT, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(strsignal(row.signalNumber)) +
                     (row.inProcess ? ", in process" : ", out of process") +
                     (row.toFile ? ", --out" : ", standard output"));
        QFile::remove(QString::fromStdString(folder / "part.ini"));
        const std::string out = folder / "program.txt";
        QFile::remove(QString::fromStdString(out));
        QProcess hostProcess;
        std::string err;
        ASSERT_NO_FATAL_FAILURE(StartStoppableHost(
            hostProcess, err, row.inProcess,
            row.toFile ? QStringList{"--out", QString::fromStdString(out)} : QStringList{}));
        const std::set<int32_t> agents = AgentPids();
        EXPECT_EQ(agents.size(), row.inProcess ? 0u : 1u) << "agent processes on the bus";
        ::kill(static_cast<pid_t>(hostProcess.processId()), row.signalNumber);
        ASSERT_TRUE(hostProcess.waitForFinished(20000)) << "the host still runs";
        err += hostProcess.readAllStandardError().toStdString();
        EXPECT_EQ(hostProcess.exitStatus(), QProcess::NormalExit) << "killed by the signal";
        EXPECT_EQ(hostProcess.exitCode(), 128 + row.signalNumber) << err;
        std::string program = hostProcess.readAllStandardOutput().toStdString();
        if (row.toFile) {
            EXPECT_EQ(program, "");
            QFile file(QString::fromStdString(out));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "no --out file";
            program = file.readAll().toStdString();
        }
        EXPECT_EQ(program, kTwoPoints);
        EXPECT_NE(Counter().find("MeasurePoint=2"), std::string::npos) << Counter();
        // As a host Terminate: the agent is terminated, and nothing is lost.
        EXPECT_TRUE(err.ends_with("\nterminate\n")) << err;
        for (const int32_t agent : agents)
            EXPECT_TRUE(testing_support::WaitForProcessEnd(agent, 10000))
                << "the agent still runs after its host ended on the signal";
    }
}

// The agent's process, stopped (SIGSTOP) for the test's length, and resumed at its end however
// the test ends; the test waits until the system shows it stopped.
class StoppedProcess {
  public:
    explicit StoppedProcess(int32_t pid) : m_Pid(pid) { ::kill(m_Pid, SIGSTOP); }
    ~StoppedProcess() { ::kill(m_Pid, SIGCONT); }
    StoppedProcess(const StoppedProcess&) = delete;
    StoppedProcess& operator=(const StoppedProcess&) = delete;

    // Whether /proc shows the process stopped (state T) within the bound.
    bool Stopped() const {
        return testing_support::PollUntil([this] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(m_Pid));
            if (!stat.open(QIODevice::ReadOnly)) return false;
            // "PID (NAME) STATE ...": the name may hold spaces and parentheses.
            const QByteArray text = stat.readAll();
            const qsizetype close = text.lastIndexOf(')');
            return close >= 0 && text.mid(close + 2, 1) == "T";
        });
    }

  private:
    int32_t m_Pid;
};

// The host's standard output, or its --out file when `out` is given.
std::string ProgramOf(QProcess& hostProcess, const std::string& out = std::string()) {
    std::string program = hostProcess.readAllStandardOutput().toStdString();
    if (out.empty()) return program;
    EXPECT_EQ(program, "") << "the part program went to standard output as well";
    QFile file(QString::fromStdString(out));
    if (!file.open(QIODevice::ReadOnly)) return "(no --out file)";
    return file.readAll().toStdString();
}

// An agent whose process is stopped cannot answer Terminate: the host ending on a signal waits
// for it only a few seconds, then writes the points so far and exits with the signal's status.
TEST_F(SignalTest, AStoppedAgentDoesNotHoldAHostEndingOnASignal) {
    QProcess hostProcess;
    std::string err;
    ASSERT_NO_FATAL_FAILURE(StartStoppableHost(hostProcess, err, false));
    const int32_t agent = AgentPid();
    ASSERT_GT(agent, 0);
    {
        const StoppedProcess stopped(agent);
        ASSERT_TRUE(stopped.Stopped()) << "the agent's process does not stop";
        ::kill(static_cast<pid_t>(hostProcess.processId()), SIGTERM);
        // A bound against a hang, far above the host's own bound on its wait for the agent.
        const bool ended = hostProcess.waitForFinished(60000);
        err += hostProcess.readAllStandardError().toStdString();
        ASSERT_TRUE(ended) << "the stopped agent holds the host: " << err;
    }
    EXPECT_EQ(hostProcess.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(hostProcess.exitCode(), 128 + SIGTERM) << err;
    EXPECT_EQ(ProgramOf(hostProcess), kTwoPoints);
    EXPECT_TRUE(err.ends_with("\nterminate\n")) << err;
    EXPECT_TRUE(testing_support::WaitForProcessEnd(agent, 10000))
        << "the agent still runs after its host ended";
}

// A second signal while the host ends on the first (here: it waits for a stopped agent's answer
// to Terminate) ends that wait at once; the points so far are still written, and the status is
// the first one's.
TEST_F(SignalTest, ASecondSignalWhileEndingEndsTheHostAtOnce) {
    QProcess hostProcess;
    std::string err;
    ASSERT_NO_FATAL_FAILURE(StartStoppableHost(hostProcess, err, false));
    const int32_t agent = AgentPid();
    ASSERT_GT(agent, 0);
    {
        const StoppedProcess stopped(agent);
        ASSERT_TRUE(stopped.Stopped()) << "the agent's process does not stop";
        ::kill(static_cast<pid_t>(hostProcess.processId()), SIGTERM);
        ASSERT_TRUE(testing_support::LoopUntil([&] {
            err += hostProcess.readAllStandardError().toStdString();
            return err.find("\nterminate\n") != std::string::npos ||
                   hostProcess.state() == QProcess::NotRunning;
        }));
        ASSERT_NE(err.find("\nterminate\n"), std::string::npos) << err;
        EXPECT_EQ(hostProcess.state(), QProcess::Running) << "the stopped agent answered";
        ::kill(static_cast<pid_t>(hostProcess.processId()), SIGINT);
        ASSERT_TRUE(hostProcess.waitForFinished(20000)) << "the second signal did not end the host";
    }
    EXPECT_EQ(hostProcess.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(hostProcess.exitCode(), 128 + SIGTERM);
    EXPECT_EQ(ProgramOf(hostProcess), kTwoPoints);
    EXPECT_TRUE(testing_support::WaitForProcessEnd(agent, 10000))
        << "the agent still runs after its host ended";
}

// Two signals sent back to back (as `timeout` sends its signal to the host and to its process
// group): the second is no reason to lose the points. The status is that of the signal that
// the host took first: two signals sent together may be taken by two of its threads at once, so
// of two kinds either may be the first (and two of one kind may merge into one).
TEST_F(SignalTest, TwoSignalsBackToBackStillWriteThePoints) {
    const struct {
        int first;
        int second;
        bool inProcess;
        bool toFile;  // --out, else standard output
    } rows[] = {
        {SIGTERM, SIGTERM, false, false}, {SIGHUP, SIGHUP, false, true},
        {SIGINT, SIGTERM, false, false},  {SIGTERM, SIGTERM, true, true},
        {SIGINT, SIGINT, true, false},    {SIGHUP, SIGTERM, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(strsignal(row.first)) + " and " + strsignal(row.second) +
                     (row.inProcess ? ", in process" : ", out of process") +
                     (row.toFile ? ", --out" : ", standard output"));
        QFile::remove(QString::fromStdString(folder / "part.ini"));
        const std::string out = folder / "program.txt";
        QFile::remove(QString::fromStdString(out));
        QProcess hostProcess;
        std::string err;
        ASSERT_NO_FATAL_FAILURE(StartStoppableHost(
            hostProcess, err, row.inProcess,
            row.toFile ? QStringList{"--out", QString::fromStdString(out)} : QStringList{}));
        const std::set<int32_t> agents = AgentPids();
        const auto host = static_cast<pid_t>(hostProcess.processId());
        ::kill(host, row.first);
        ::kill(host, row.second);
        ASSERT_TRUE(hostProcess.waitForFinished(20000)) << "the host still runs";
        err += hostProcess.readAllStandardError().toStdString();
        EXPECT_EQ(hostProcess.exitStatus(), QProcess::NormalExit) << "killed by a signal";
        const int status = hostProcess.exitCode();
        EXPECT_TRUE(status == 128 + row.first || status == 128 + row.second)
            << "status " << status << ": " << err;
        EXPECT_EQ(ProgramOf(hostProcess, row.toFile ? out : std::string()), kTwoPoints) << err;
        EXPECT_NE(Counter().find("MeasurePoint=2"), std::string::npos) << Counter();
        EXPECT_TRUE(err.ends_with("\nterminate\n")) << err;
        for (const int32_t agent : agents)
            EXPECT_TRUE(testing_support::WaitForProcessEnd(agent, 10000))
                << "the agent still runs after its host ended on the signals";
    }
}

// An interactive session whose terminal closes (SIGHUP) keeps its points as well; the end of
// input alone still answers R.
TEST_F(SignalTest, AClosedTerminalKeepsThePointsOfAnInteractiveSession) {
    for (const bool inProcess : {false, true}) {
        SCOPED_TRACE(inProcess ? "in process" : "out of process");
        QFile::remove(QString::fromStdString(folder / "part.ini"));
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0) << "no pseudo-terminal: " << std::strerror(errno);
        // The host must not hold this end too, or closing it would not hang the terminal up.
        ASSERT_EQ(::fcntl(master, F_SETFD, FD_CLOEXEC), 0);
        ASSERT_EQ(::grantpt(master), 0);
        ASSERT_EQ(::unlockpt(master), 0);
        const std::string terminal = ::ptsname(master);
        QProcess hostProcess;
        hostProcess.setProcessEnvironment(environment);
        hostProcess.setWorkingDirectory(QString::fromStdString(folder.Path()));
        // The terminal is the host's standard input and controlling terminal, as in a login
        // session: a new session's leader that opens a terminal takes it as its own. Only the
        // host opens it, so that closing the other end hangs it up.
        hostProcess.setInputChannelMode(QProcess::ForwardedInputChannel);
        hostProcess.setChildProcessModifier([name = terminal.c_str()] {
            ::setsid();
            const int fd = ::open(name, O_RDWR);
            if (fd < 0) ::_exit(1);
            ::dup2(fd, STDIN_FILENO);
            ::close(fd);
        });
        QStringList args{"--trace", "--command", "SEEK", "--info", "part.ini"};
        if (inProcess) args << "--in-process";
        hostProcess.start(JANTREL_HOST_TOOL, args);
        ASSERT_TRUE(hostProcess.waitForStarted());
        std::string err;
        auto reach = [&](int prompts) {
            return testing_support::LoopUntil([&] {
                err += hostProcess.readAllStandardError().toStdString();
                return Occurrences(err, kPrompt) == prompts ||
                       hostProcess.state() == QProcess::NotRunning;
            });
        };
        ASSERT_TRUE(reach(1));
        const std::string typed = "\n1 2 3\n";
        ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
        ASSERT_TRUE(reach(2));
        ASSERT_EQ(Occurrences(err, kPrompt), 2) << err;
        ::close(master);
        const bool ended = hostProcess.waitForFinished(20000);
        err += hostProcess.readAllStandardError().toStdString();
        ASSERT_TRUE(ended) << "the host still runs: " << err;
        EXPECT_EQ(hostProcess.exitStatus(), QProcess::NormalExit) << "killed by SIGHUP";
        EXPECT_EQ(hostProcess.exitCode(), 128 + SIGHUP) << err;
        EXPECT_EQ(hostProcess.readAllStandardOutput().toStdString(), "SK X1,Y2,Z3\nSF _PNT1\n");
    }
}

// ---- A lost bus is told as such ----

TEST_F(AgentProcessTest, ALostBusIsToldAsALostConnectionNotAsTheAgentsEnd) {
    // A bus of this test's own, since it is killed; this process keeps the shared one.
    testing_support::PrivateBus ownBus;
    const QByteArray shared = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const bool started = ownBus.Start();
    qputenv("DBUS_SESSION_BUS_ADDRESS", shared);
    ASSERT_TRUE(started) << ownBus.Problem();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(ownBus.Address()));
    QProcess regserver;
    regserver.setProcessEnvironment(environment);
    regserver.start(JANTREL_SERVER_TOOL, {"--regserver", "--services", ownBus.ServicesFolder()});
    ASSERT_TRUE(regserver.waitForFinished(20000));
    ASSERT_EQ(regserver.exitCode(), 0) << regserver.readAllStandardError().toStdString();

    QProcess hostProcess;
    std::string err;
    ASSERT_NO_FATAL_FAILURE(StartWaitingHost(hostProcess, err));
    ownBus.Stop();
    ASSERT_TRUE(hostProcess.waitForFinished(20000)) << "the host still runs";
    err += hostProcess.readAllStandardError().toStdString();
    EXPECT_EQ(hostProcess.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(hostProcess.exitCode(), 5) << err;
    EXPECT_NE(err.find("agent-lost\n"), std::string::npos) << err;
    EXPECT_NE(err.find("jantrel-host: the connection to the agent was lost: the session bus has "
                       "closed; the agent's process (PID "),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("the agent's process has ended unexpectedly"), std::string::npos) << err;
}

}  // namespace
