#pragma once

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "LoopUntil.h"
#include "TempFolder.h"

namespace testing_support {

// A help viewer that records how it was called: each run leaves a file "call.<pid>" with one
// argument per line. It is named by $JANTREL_HELP_VIEWER while the stub lives; as "xdg-open"
// it can also stand first on a PATH of the test's own.
class HelpViewerStub {
  public:
    HelpViewerStub() {
        m_Calls = m_Folder.Folder("calls");
        m_Program =
            m_Folder.File("bin/viewer",
                          "#!/bin/sh\n"
                          "tmp=\"" +
                              m_Calls +
                              "/.partial.$$\"\n"
                              ": > \"$tmp\"\n"
                              "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$tmp\"; done\n"
                              "mv \"$tmp\" \"" +
                              m_Calls + "/call.$$\"\n");
        QFile::setPermissions(QString::fromStdString(m_Program), QFileDevice::ReadOwner |
                                                                     QFileDevice::WriteOwner |
                                                                     QFileDevice::ExeOwner);
        QFile::link(QString::fromStdString(m_Program),
                    QString::fromStdString(m_Folder / "bin/xdg-open"));
        Remember("JANTREL_HELP_VIEWER");
        Remember("PATH");
        setenv("JANTREL_HELP_VIEWER", m_Program.c_str(), 1);
    }
    ~HelpViewerStub() {
        for (const auto& [name, value] : m_Saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    HelpViewerStub(const HelpViewerStub&) = delete;
    HelpViewerStub& operator=(const HelpViewerStub&) = delete;

    // No viewer is set; "xdg-open" is the stub.
    void UseDesktopOpener() {
        unsetenv("JANTREL_HELP_VIEWER");
        const std::string path = (m_Folder / "bin") + ":" + m_Saved["PATH"].value_or("");
        setenv("PATH", path.c_str(), 1);
    }

    // Waits (in the event loop) until `count` calls have been recorded; their arguments by
    // process id.
    std::map<int32_t, std::vector<std::string>> WaitForCalls(std::size_t count) {
        QFileSystemWatcher watcher({QString::fromStdString(m_Calls)});
        LoopUntil([&] { return static_cast<std::size_t>(Names().size()) >= count; });
        std::map<int32_t, std::vector<std::string>> calls;
        for (const QString& name : Names()) {
            QFile file(QString::fromStdString(m_Calls) + "/" + name);
            file.open(QIODevice::ReadOnly);
            std::vector<std::string> arguments;
            for (const QByteArray& line : file.readAll().split('\n')) {
                arguments.push_back(line.toStdString());
            }
            arguments.pop_back();  // after the last line end
            calls[name.mid(5).toInt()] = arguments;
        }
        return calls;
    }

  private:
    QStringList Names() const {
        return QDir(QString::fromStdString(m_Calls)).entryList({"call.*"}, QDir::Files);
    }
    void Remember(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        m_Saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }

    TempFolder m_Folder;
    std::string m_Calls;
    std::string m_Program;
    std::map<std::string, std::optional<std::string>> m_Saved;
};

}  // namespace testing_support
