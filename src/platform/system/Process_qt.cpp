#include "platform/system/Process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace platform {

int32_t CurrentProcessId() {
    return static_cast<int32_t>(::getpid());
}

std::string ExecutableName() {
    const QFileInfo executable(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    return executable.completeBaseName().toStdString();
}

std::string ExecutablePath() {
    // The kernel names the file that it started, every link resolved; the name is checked
    // against the file itself, since a removed file's name no longer leads to it.
    const char* const self = "/proc/self/exe";
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink(self, error);
    if (error || !path.is_absolute()) return {};
    struct stat running {};
    struct stat named {};
    if (::stat(self, &running) != 0 || ::stat(path.c_str(), &named) != 0) return {};
    if (running.st_dev != named.st_dev || running.st_ino != named.st_ino) return {};
    return path.string();
}

}  // namespace platform
