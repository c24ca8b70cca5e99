#pragma once

#include <sys/prctl.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <string>

#include "PrivateBusConfig.h"

namespace testing_support {

// A private D-Bus session bus: a dbus-daemon of its own with a configuration and a folder of
// service files of its own, never the system's or the user's bus. Start() points
// DBUS_SESSION_BUS_ADDRESS of this process at it, so that what this process starts afterwards
// uses it too (and a process connects to one session bus for its life: one bus per process).
class PrivateBus {
  public:
    PrivateBus() = default;
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    ~PrivateBus() { Stop(); }

    // Starts the daemon; false with Problem() saying why.
    bool Start() {
        if (m_Daemon.state() != QProcess::NotRunning) return true;
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            m_sProblem = "dbus-daemon is not installed (scripts/install-deps.sh installs it)";
            return false;
        }
        if (!m_Folder.isValid() || !QDir().mkpath(ServicesFolder())) {
            m_sProblem = "no folder for the private bus";
            return false;
        }
        const QString config = m_Folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            m_sProblem = "cannot write the bus configuration";
            return false;
        }
        file.write(testing_support::PrivateBusConfig(m_Folder.path(), ServicesFolder()).toUtf8());
        file.close();
        m_Daemon.setProgram(daemon);
        m_Daemon.setArguments({QStringLiteral("--config-file=") + config,
                               QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        m_Daemon.setProcessChannelMode(QProcess::SeparateChannels);
        // The daemon ends with the test process, however that ends.
        m_Daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_Daemon.start();
        QByteArray address;
        while (!address.contains('\n') && m_Daemon.waitForReadyRead(10000))
            address += m_Daemon.readAllStandardOutput();
        if (!address.contains('\n')) {
            m_sProblem =
                "dbus-daemon did not start: " + m_Daemon.readAllStandardError().toStdString();
            Stop();
            return false;
        }
        m_sAddress = address.left(address.indexOf('\n')).trimmed().toStdString();
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(m_sAddress));
        return true;
    }

    void Stop() {
        if (m_Daemon.state() == QProcess::NotRunning) return;
        m_Daemon.kill();
        m_Daemon.waitForFinished(5000);
    }

    // A service file: the bus starts `exec` when a name is first asked for.
    bool AddService(const std::string& name, const std::string& exec) {
        QFile file(ServicesFolder() + "/" + QString::fromStdString(name) + ".service");
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(("[D-BUS Service]\nName=" + name + "\nExec=" + exec + "\n").c_str());
        return file.error() == QFile::NoError;
    }

    QString ServicesFolder() const { return m_Folder.filePath(QStringLiteral("services")); }
    const std::string& Address() const { return m_sAddress; }
    const std::string& Problem() const { return m_sProblem; }

  private:
    QTemporaryDir m_Folder;
    QProcess m_Daemon;
    std::string m_sAddress;
    std::string m_sProblem;
};

// The private bus of this test process, started on first use.
inline PrivateBus& TestBus() {
    static PrivateBus bus;
    bus.Start();
    return bus;
}

}  // namespace testing_support
