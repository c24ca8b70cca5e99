#pragma once

// The Windows build redirects the system's hives instead (RegistrySandbox_win.h).
#if defined(_WIN32)
#include "RegistrySandbox_win.h"
#else

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "platform/system/Files.h"

namespace testing_support {

// A registry store of the test's own, in a temporary folder, for the test's lifetime.
class RegistrySandbox {
  public:
    RegistrySandbox() {
        m_Path = (m_Folder.path() + "/registry.reg").toStdString();
        m_Previous = std::getenv("JANTREL_REGISTRY") ? std::getenv("JANTREL_REGISTRY") : "";
        setenv("JANTREL_REGISTRY", m_Path.c_str(), 1);
    }
    ~RegistrySandbox() { setenv("JANTREL_REGISTRY", m_Previous.c_str(), 1); }
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

    const std::string& Path() const { return m_Path; }
    // Whether nothing has been written to the registry: the store's file was never made.
    bool Untouched() const { return Text().empty(); }
    std::string Folder() const { return m_Folder.path().toStdString(); }
    std::string Text() const { return platform::ReadWholeFile(m_Path).value_or(""); }
    void Write(const std::string& text) const { platform::WriteFileAtomically(m_Path, text); }
    // Makes every later change of the store fail, for any user (root included): a folder
    // takes the place of the lock file. False when that cannot be arranged.
    bool BlockWrites() const {
        const QString lock = QString::fromStdString(m_Path + ".lock");
        QFile::remove(lock);
        return QDir().mkdir(lock);
    }

  private:
    QTemporaryDir m_Folder;
    std::string m_Path;
    std::string m_Previous;
};

}  // namespace testing_support

#endif
