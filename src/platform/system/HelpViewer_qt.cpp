#include "platform/system/HelpViewer.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <cstdlib>
#include <optional>

#include "platform/system/FileSystem.h"

namespace platform {

namespace {

// The viewer's word for a command; std::nullopt for a command it does not know.
std::optional<QString> HtmlHelpWord(uint32_t command) {
    switch (command) {
        case kHhHelpContext:
            return QStringLiteral("context");
        case kHhDisplayToc:
            return QStringLiteral("contents");
        case kHhDisplayIndex:
            return QStringLiteral("index");
        case kHhDisplaySearch:
            return QStringLiteral("search");
        case kHhCloseAll:
            return QStringLiteral("close");
        default:
            return std::nullopt;
    }
}

std::optional<QString> WinHelpWord(uint32_t command) {
    switch (command) {
        case kHelpContext:
            return QStringLiteral("context");
        case kHelpContents:
            return QStringLiteral("contents");
        case kHelpFinder:
            return QStringLiteral("index");
        case kHelpPartialkey:
            return QStringLiteral("search");
        case kHelpHelponhelp:
            return QStringLiteral("helponhelp");
        default:
            return std::nullopt;
    }
}

int32_t Start(const QString& program, const QStringList& arguments) {
    qint64 pid = 0;
    if (!QProcess::startDetached(program, arguments, QString(), &pid)) return 0;
    return static_cast<int32_t>(pid);
}

int32_t ShowHelp(const std::optional<QString>& word, const std::string& file, int32_t data) {
    if (!word) return 0;
    const bool closing = *word == QLatin1String("close");
    const QString native = QString::fromStdString(NativePath(file));
    if (!closing && !QFileInfo(native).isFile()) return 0;

    const char* viewer = std::getenv("JANTREL_HELP_VIEWER");
    if (viewer && *viewer) {
        return Start(QString::fromLocal8Bit(viewer), {*word, native, QString::number(data)});
    }
    // The desktop's own viewer only opens a file; it has no pages to choose or windows to close.
    if (closing || *word == QLatin1String("helponhelp")) return 0;
    // An absolute path, so that a name such as "-x.chm" cannot be read as an option.
    return Start(QStringLiteral("xdg-open"), {QFileInfo(native).absoluteFilePath()});
}

}  // namespace

int32_t HtmlHelp(int32_t /*hwndCaller*/, const std::string& file, uint32_t command, int32_t data) {
    return ShowHelp(HtmlHelpWord(command), file, data);
}

int32_t WinHelp(int32_t /*hwndMain*/, const std::string& file, uint32_t command, int32_t data) {
    return ShowHelp(WinHelpWord(command), file, data);
}

}  // namespace platform
