// jantrel-reg, the registry store's command-line tool, run as a separate process.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <string>
#include <vector>

#include "RegistrySandbox.h"
#include "platform/Files.h"

namespace {

struct Result {
    int status;
    std::string out;
    std::string err;
};

class RegToolTest : public ::testing::Test {
  protected:
    Result Run(const QStringList& args) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JANTREL_REGISTRY", QString::fromStdString(m_Registry.Path()));
        tool.setProcessEnvironment(env);
        tool.start(JANTREL_REG_TOOL, args);
        EXPECT_TRUE(tool.waitForFinished(60000));
        return {tool.exitCode(), tool.readAllStandardOutput().toStdString(),
                tool.readAllStandardError().toStdString()};
    }
    QString Fixture(const std::string& name, const std::string& text) {
        const std::string path = m_Registry.Folder() + "/" + name;
        platform::WriteFileAtomically(path, text);
        return QString::fromStdString(path);
    }

    testing_support::RegistrySandbox m_Registry;
};

const char* kHeader = "Windows Registry Editor Version 5.00\n\n";

}  // namespace

TEST_F(RegToolTest, ImportsWithDeletionsAndExportsAKeyTree) {
    const QString first = Fixture(
        "first.reg", std::string(kHeader) +
                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Common]\n"
                         "\"InstallDirectory\"=\"/opt/hollerstam\"\n\"Old\"=\"x\"\n"
                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Gone\\Deep]\n\"A\"=\"1\"\n");
    const QString second =
        Fixture("second.reg", std::string(kHeader) +
                                  "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Gone]\n"
                                  "[HKLM\\SOFTWARE\\Hollerstam\\Common]\n\"Old\"=-\n"
                                  "\"StartupApp\"=\"Pelmara\"\n");
    EXPECT_EQ(Run({"import", first}).status, 0);
    EXPECT_EQ(Run({"import", second}).status, 0);
    const Result exported = Run({"export", "HKLM\\SOFTWARE\\Hollerstam"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, std::string(kHeader) +
                                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam]\n\n"
                                "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Common]\n"
                                "\"InstallDirectory\"=\"/opt/hollerstam\"\n"
                                "\"StartupApp\"=\"Pelmara\"\n\n");
    const QString file = QString::fromStdString(m_Registry.Folder() + "/out.reg");
    EXPECT_EQ(Run({"export", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam", file}).status, 0);
    EXPECT_EQ(platform::ReadWholeFile(file.toStdString()), exported.out);
}

TEST_F(RegToolTest, GetsSetsAndDeletesOneValue) {
    const QString key = "HKLM\\SOFTWARE\\Hollerstam\\Pelmara\\Settings";
    EXPECT_EQ(Run({"set", key, "InstallDirectory", "/opt/pelmara größe"}).status, 0);
    EXPECT_EQ(Run({"set", key, "@", "default"}).status, 0);
    EXPECT_EQ(Run({"get", key, "installdirectory"}).out, "/opt/pelmara größe\n");
    EXPECT_EQ(Run({"get", key, "@"}).out, "default\n");
    EXPECT_EQ(Run({"delete", key, "InstallDirectory"}).status, 0);
    const Result missing = Run({"get", key, "InstallDirectory"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no such value"), std::string::npos);
    EXPECT_EQ(Run({"delete", key, "InstallDirectory"}).status, 1);
    EXPECT_EQ(Run({"get", "HKLM\\SOFTWARE\\Nowhere", "x"}).status, 1);
    m_Registry.Write(std::string(kHeader) +
                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\T]\n\"N\"=dword:0000002a\n");
    EXPECT_EQ(Run({"get", "HKLM\\SOFTWARE\\T", "N"}).out, "dword:0000002a\n");
}

TEST_F(RegToolTest, BadUsageAndBadFilesAreReportedAndChangeNothing) {
    for (const QStringList& args :
         {QStringList{}, QStringList{"frobnicate"}, QStringList{"get", "HKLM\\X"},
          QStringList{"set", "HKLM\\X", "a"}}) {
        EXPECT_EQ(Run(args).status, 2) << args.join(' ').toStdString();
    }
    EXPECT_EQ(Run({"set", "NOWHERE\\X", "a", "b"}).status, 1);

    const QString bad = Fixture("bad.reg", std::string(kHeader) + "[HKLM\\SOFTWARE]\n\"A\"=\n");
    const Result refused = Run({"import", bad});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("bad.reg:4:"), std::string::npos) << refused.err;
    EXPECT_EQ(m_Registry.Text(), "");

    const std::string broken = std::string(kHeader) + "[HKLM\\SOFTWARE]\njunk\n";
    m_Registry.Write(broken);
    const QString good =
        Fixture("good.reg", std::string(kHeader) + "[HKLM\\SOFTWARE\\X]\n\"A\"=\"1\"\n");
    const Result blocked = Run({"import", good});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find(m_Registry.Path() + ":4:"), std::string::npos) << blocked.err;
    EXPECT_EQ(Run({"set", "HKLM\\SOFTWARE\\X", "A", "1"}).status, 1);
    EXPECT_EQ(m_Registry.Text(), broken);
}
