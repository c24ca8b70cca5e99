#pragma once

#include <sys/prctl.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <string>

#include "PrivateBusConfig.h"

// What bus_bench needs around a benchmark: a private D-Bus session bus of its own (the approach
// of tests/BusFixture.h, with the environment that the bus hands to the servers it starts) and
// helper processes that talk one line at a time.
namespace bench_support {

// How long a helper may take to answer one line before the benchmark gives up.
inline constexpr int kLineTimeoutMs = 60 * 1000;

// A failure of the bench's own set-up; the benchmark reports it and skips.
class SetupError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A program beside bus_bench (the build puts every executable in one folder).
inline QString ProgramBeside(const char* name) {
    return QCoreApplication::applicationDirPath() + "/" + QString::fromLatin1(name);
}

// A private session bus: its own dbus-daemon, configuration, services folder and registry store.
// Servers it starts get QT_QPA_PLATFORM=offscreen and JANTREL_REGISTRY of the store.
class PrivateBus {
  public:
    PrivateBus() {
        if (!m_Folder.isValid() || !QDir().mkpath(ServicesFolder()))
            throw SetupError("no folder for the private bus");
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            throw SetupError("dbus-daemon is not installed (scripts/install-deps.sh installs it)");
        const QString config = m_Folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            throw SetupError("cannot write the bus configuration");
        file.write(testing_support::PrivateBusConfig(m_Folder.path(), ServicesFolder()).toUtf8());
        file.close();
        m_Daemon.setProgram(daemon);
        m_Daemon.setArguments({QStringLiteral("--config-file=") + config,
                               QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("JANTREL_REGISTRY"), RegistryStore());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_Daemon.setProcessEnvironment(env);
        // The daemon ends with the bench, however that ends.
        m_Daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_Daemon.start();
        QByteArray address;
        while (!address.contains('\n') && m_Daemon.waitForReadyRead(10000))
            address += m_Daemon.readAllStandardOutput();
        if (!address.contains('\n')) {
            const std::string why = m_Daemon.readAllStandardError().toStdString();
            m_Daemon.kill();
            m_Daemon.waitForFinished(5000);
            throw SetupError("dbus-daemon did not start: " + why);
        }
        m_Address = QString::fromUtf8(address.left(address.indexOf('\n')).trimmed());
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    ~PrivateBus() {
        m_Daemon.kill();
        m_Daemon.waitForFinished(5000);
    }

    // The environment of a process on this bus.
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_Address);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("JANTREL_REGISTRY"), RegistryStore());
        return env;
    }

    // Registers the agent's server with this bus and in this bus's registry store.
    void RegisterAgent() const {
        QProcess reg;
        reg.setProcessEnvironment(Environment());
        reg.start(ProgramBeside("jantrel"),
                  {QStringLiteral("--regserver"), QStringLiteral("--services"), ServicesFolder()});
        if (!reg.waitForFinished(30000) || reg.exitStatus() != QProcess::NormalExit ||
            reg.exitCode() != 0)
            throw SetupError("jantrel --regserver failed: " +
                             reg.readAllStandardError().toStdString());
    }

    const QString& Address() const { return m_Address; }
    QString ServicesFolder() const { return m_Folder.filePath(QStringLiteral("services")); }
    QString RegistryStore() const { return m_Folder.filePath(QStringLiteral("registry.reg")); }
    QString Folder() const { return m_Folder.path(); }

  private:
    QTemporaryDir m_Folder;
    QProcess m_Daemon;
    QString m_Address;
};

// A helper program on a bus, driven one line at a time through its standard input and output.
// Closing its input ends it.
class Helper {
  public:
    Helper(const QString& program, const QStringList& args, const QProcessEnvironment& env,
           QProcess::ProcessChannel lines = QProcess::StandardOutput) {
        m_Process.setProcessEnvironment(env);
        m_Process.setReadChannel(lines);
        m_Process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_Process.start(program, args);
        if (!m_Process.waitForStarted(30000))
            throw SetupError("cannot start " + program.toStdString());
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;
    ~Helper() {
        m_Process.closeWriteChannel();
        if (!m_Process.waitForFinished(10000)) {
            m_Process.kill();
            m_Process.waitForFinished(5000);
        }
    }

    void Send(const std::string& line) {
        m_Process.write(QByteArray::fromStdString(line + "\n"));
        m_Process.waitForBytesWritten(kLineTimeoutMs);
    }

    // The next line, without its end; SetupError when the helper ends or says nothing in time.
    std::string ReadLine(int timeoutMs = kLineTimeoutMs) {
        QElapsedTimer waited;
        waited.start();
        while (!m_Process.canReadLine()) {
            const qint64 left = timeoutMs - waited.elapsed();
            if (left <= 0 || !m_Process.waitForReadyRead(static_cast<int>(left))) {
                throw SetupError(m_Process.program().toStdString() +
                                 " said nothing more: " + OtherChannel());
            }
        }
        return m_Process.readLine().trimmed().toStdString();
    }

    // Reads lines until one starts with `prefix`; returns it.
    std::string ReadLineStarting(const std::string& prefix, int timeoutMs = kLineTimeoutMs) {
        for (;;) {
            std::string line = ReadLine(timeoutMs);
            if (line.rfind(prefix, 0) == 0) return line;
        }
    }

    void CloseInput() { m_Process.closeWriteChannel(); }
    bool WaitForEnd(int timeoutMs) { return m_Process.waitForFinished(timeoutMs); }
    qint64 Pid() const { return m_Process.processId(); }

  private:
    std::string OtherChannel() {
        const QProcess::ProcessChannel lines = m_Process.readChannel();
        m_Process.setReadChannel(lines == QProcess::StandardOutput ? QProcess::StandardError
                                                                   : QProcess::StandardOutput);
        std::string text = m_Process.readAll().toStdString();
        m_Process.setReadChannel(lines);
        return text;
    }

    QProcess m_Process;
};

}  // namespace bench_support
