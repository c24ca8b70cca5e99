/*
 * Wraps Qt file access for whole-file reads, atomic writes, and the current and program folders.
 * The program folder can be replaced through a process-wide override that ProgramFolder checks
 * first.
 */
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/FilesForTesting.h"

namespace platform {

namespace {
std::optional<std::string>& ProgramFolderOverride() {
    static std::optional<std::string> folder;
    return folder;
}
}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    // A missing or unopenable file gives nullopt, while an empty file gives an empty string.
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // A read error after opening is also nullopt, so partial bytes are never returned.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes.toStdString();
}

bool WriteFileAtomically(const std::string& path, const std::string& content) {
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    const auto size = static_cast<qint64>(content.size());
    // A short write discards the temporary file, which leaves the target as it was.
    if (file.write(content.data(), size) != size) {
        file.cancelWriting();
        return false;
    }
    // commit is the step that replaces the target, and its result is the return value.
    return file.commit();
}

std::string CurrentFolder() {
    return QDir::currentPath().toStdString();
}

std::string ProgramFolder() {
    if (const auto& folder = ProgramFolderOverride()) return *folder;
    // Resolves the /proc/self/exe link to the executable's real path and keeps only its folder.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath().toStdString();
}

void SetProgramFolderOverride(std::optional<std::string> folder) {
    ProgramFolderOverride() = std::move(folder);
}

}  // namespace platform
