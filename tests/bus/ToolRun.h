/*
 * Runs a command line tool found on the PATH and keeps its exit code and both output streams.
 * status stays -1 when the tool is missing or does not exit normally; a missing tool also gets a
 * reason in err.
 */
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <string>

namespace testing_support {

// What a command line tool prints and how it exits.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline ToolRun RunTool(const QString& tool, const QStringList& arguments) {
    ToolRun run;
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty()) {
        run.err = tool.toStdString() + " is not installed (scripts/install-deps.sh installs it)";
        return run;
    }
    QProcess process;
    process.start(path, arguments);
    // Waits at most 20 seconds for the tool to finish.
    process.waitForFinished(20000);
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

}  // namespace testing_support
