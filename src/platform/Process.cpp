/*
 * Reports this process's identifier and the executable's name without its last suffix, resolved
 * through /proc/self/exe.
 */
#include "platform/Process.h"

#include <unistd.h>

#include <QFileInfo>

namespace platform {

int32_t CurrentProcessId() {
    return static_cast<int32_t>(::getpid());
}

std::string ExecutableName() {
    const QFileInfo executable(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    return executable.completeBaseName().toStdString();
}

}  // namespace platform
