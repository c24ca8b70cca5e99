// jantrel-host run as a separate process: its pictures of the windows (--screenshot), its
// options and its help.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <string>

#include "FixedScreen.h"
#include "RegistrySandbox.h"
#include "TempFolder.h"
#include "platform/system/Files.h"

namespace {

struct Result {
    int status;
    std::string out;
    std::string err;
};

class HostToolTest : public ::testing::Test {
  protected:
    // Runs a scripted session in `m_Run`; the test process's fixed offscreen screen is passed on.
    Result Run(const std::string& script, const QStringList& args) {
        return Run(script, args, QProcessEnvironment::systemEnvironment());
    }
    Result Run(const std::string& script, const QStringList& args, QProcessEnvironment env) {
        platform::WriteFileAtomically(m_Run / "script", script);
        QProcess host;
        env.insert("JANTREL_REGISTRY", QString::fromStdString(m_Registry.Path()));
        host.setProcessEnvironment(env);
        host.setWorkingDirectory(QString::fromStdString(m_Run.Path()));
        host.start(JANTREL_HOST_TOOL, QStringList{"--script", "script"} + args);
        EXPECT_TRUE(host.waitForFinished(60000));
        crashed = host.exitStatus() == QProcess::CrashExit;
        return {host.exitCode(), host.readAllStandardOutput().toStdString(),
                host.readAllStandardError().toStdString()};
    }

    testing_support::RegistrySandbox m_Registry;
    testing_support::TempFolder m_Run;
    bool crashed = false;
};

const char* kOnePoint = "answer\nat 1 2 3\nanswer R\n";

}  // namespace

TEST_F(HostToolTest, PicturesOfTheWindowWhenShownAndAfterTheFirstPoint) {
    const QString shots = QString::fromStdString(m_Run / "shots");
    ASSERT_TRUE(QDir().mkpath(shots));
    const Result r = Run(kOnePoint, {"--screenshot", shots});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "AM X1,Y2,Z3\n");
    const QImage shown(shots + "/agent-window.png");
    const QImage disabled(shots + "/agent-window-disabled.png");
    ASSERT_FALSE(shown.isNull());
    ASSERT_FALSE(disabled.isNull());
    // The client area: 6180 twips wide at 15 twips per pixel.
    EXPECT_EQ(shown.width(), 412);
    EXPECT_EQ(shown.size(), disabled.size());
    EXPECT_NE(shown, disabled) << "the picture buttons' captions turn grey after the first point";
    EXPECT_FALSE(QFile::exists(shots + "/message-box.png"));
}

TEST_F(HostToolTest, APictureOfTheMessageBox) {
    const QString shots = QString::fromStdString(m_Run / "shots");
    ASSERT_TRUE(QDir().mkpath(shots));
    // A folder in the information file's place: the point counter cannot be stored.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(m_Run / "part.ini")));
    const Result r =
        Run(kOnePoint, {"--command", "SEEK", "--info", "part.ini", "--screenshot", shots});
    ASSERT_EQ(r.status, 1) << r.err;
    const QImage box(shots + "/message-box.png");
    ASSERT_FALSE(box.isNull());
    EXPECT_GE(box.width(), 3700 / 15);
}

TEST_F(HostToolTest, AFolderThatCannotTakeThePicturesIsReported) {
    const Result missing = Run(kOnePoint, {"--screenshot", "no-such-folder"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("--screenshot needs an existing folder, not 'no-such-folder'"),
              std::string::npos)
        << missing.err;

    // A file where a picture goes: the session runs, the failure is said and the status is 2.
    const QString shots = QString::fromStdString(m_Run / "shots");
    ASSERT_TRUE(QDir().mkpath(shots + "/agent-window.png"));
    const Result blocked = Run(kOnePoint, {"--screenshot", shots});
    EXPECT_EQ(blocked.status, 2);
    EXPECT_EQ(blocked.out, "AM X1,Y2,Z3\n");
    EXPECT_NE(blocked.err.find("jantrel-host: cannot write the picture '" + shots.toStdString() +
                               "/agent-window.png'"),
              std::string::npos)
        << blocked.err;
}

// Without --trace the person at the terminal sees nothing of the trace: when the agent cannot
// start, its reason must still reach standard error, not only the exit status.
TEST_F(HostToolTest, AnAgentThatCannotStartSaysWhyWithoutTrace) {
    // No context answers and the registry has no key "Common": the scaling object of the
    // window cannot read "StartupApp" on this screen, wider than 800 pixels.
    ASSERT_TRUE(testing_support::FixedScreen());
    const Result r = Run(kOnePoint, {"--context", "none"});
    ASSERT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Unable to open key"), std::string::npos)
        << "standard error: '" << r.err << "'";
}

// A DISPLAY that names no running X server (a stale one left in the environment): the session
// must not crash. It may run offscreen or end with a message about the display.
TEST_F(HostToolTest, ADisplayWithoutAServerIsNoCrash) {
    const char* display = ":9357";
    ASSERT_FALSE(QFile::exists("/tmp/.X11-unix/X9357"))
        << "an X server runs on display " << display << "; the test needs one that does not";
    // QT_QPA_PLATFORM unset, or set to nothing, which chooses no window system either.
    for (const bool emptyPlatform : {false, true}) {
        SCOPED_TRACE(emptyPlatform ? "QT_QPA_PLATFORM empty" : "QT_QPA_PLATFORM unset");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QT_QPA_PLATFORM");
        if (emptyPlatform) env.insert("QT_QPA_PLATFORM", "");
        env.remove("WAYLAND_DISPLAY");
        env.insert("DISPLAY", display);
        const Result r = Run(kOnePoint, {}, env);
        ASSERT_FALSE(crashed) << "jantrel-host crashed; standard error: '" << r.err << "'";
        if (r.status == 0) {
            EXPECT_EQ(r.out, "AM X1,Y2,Z3\n");
        } else {
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_NE(r.err.find(display), std::string::npos) << r.err;
        }
    }
}

TEST_F(HostToolTest, InProcessRunsTheSameSessionAndTheHelpTellsEveryExitStatus) {
    const Result plain = Run(kOnePoint, {"--trace"});
    const Result inProcess = Run(kOnePoint, {"--trace", "--in-process"});
    ASSERT_EQ(inProcess.status, 0) << inProcess.err;
    EXPECT_EQ(inProcess.out, "AM X1,Y2,Z3\n");
    EXPECT_EQ(inProcess.err, plain.err);

    const Result help = Run(kOnePoint, {"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* said :
         {"--in-process", "0 the agent completed with false", "1 it completed with true",
          "2 bad usage", "3 the agent cannot be started", "4 the host terminated the agent",
          "5 the agent's process has ended unexpectedly",
          "128 + N the host ended the session on signal N", "a second signal ends"}) {
        EXPECT_NE(help.out.find(said), std::string::npos) << said << " in:\n" << help.out;
    }
}

// Options whose values cannot serve are bad usage, said before the session starts: nothing is
// recorded and no information file is written.
TEST_F(HostToolTest, AnOptionValueThatCannotServeIsBadUsageBeforeTheSessionStarts) {
    const std::string folder = m_Run / "folder";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string missing = m_Run / "no-such.script";
    const struct {
        QStringList args;
        std::string message;
    } rows[] = {
        {{"--info", ""}, "jantrel-host: --info needs a file\n"},
        {{"--out", ""}, "jantrel-host: --out needs a file\n"},
        {{"--script", ""}, "jantrel-host: --script needs a file\n"},
        {{"--screenshot", ""}, "jantrel-host: --screenshot needs a folder\n"},
        {{"--script", QString::fromStdString(missing)},
         "jantrel-host: cannot read the script '" + missing + "': No such file or directory\n"},
        {{"--script", QString::fromStdString(folder)},
         "jantrel-host: cannot read the script '" + folder + "': is a folder\n"},
        // Control characters are shown escaped: the message stays whole.
        {{"--language",
          "10\x01"
          "33"},
         "jantrel-host: --language needs a locale id such as 1033, not '10\\x0133'\n"},
        {{"--bell\x07"}, "jantrel-host: unknown argument '--bell\\x07'\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args.join(' ').toStdString());
        QFile::remove(QString::fromStdString(m_Run / "part.ini"));
        const Result r = Run(kOnePoint, QStringList{"--trace"} + row.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(row.message + "usage: jantrel-host "), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("initialize"), std::string::npos) << "the session started: " << r.err;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(m_Run / "part.ini")));
    }
}
