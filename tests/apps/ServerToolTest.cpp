// jantrel, the agent's server executable: registration with the bus (service files) and in the
// registry store, run as a separate process.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RegistrySandbox.h"
#include "TempFolder.h"
#include "automation/ClassRegistry.h"
#include "platform/registry/RegKey.h"
#include "platform/registry/RegistryStore.h"
#include "platform/system/Files.h"
#include "settings/RegEntry.h"

namespace {

// The two names the server registers, each with its class identifier, and the one type library
// that both classes name. ExpectRegistered checks them against the store.
constexpr const char* kRecordMove = "Jantrel.RecordMove";
constexpr const char* kApplication = "Jantrel.Application";
constexpr const char* kRecordMoveClass = "{86F0DC93-BFCC-40DF-A56E-1FECB785FDCB}";
constexpr const char* kApplicationClass = "{417CE64E-A4AE-4584-AB00-EFC5D6B34923}";
constexpr const char* kTypeLibrary = "{72DCC59E-CDD1-4301-B944-1A5ABEE4DD0E}";

// The exit status of one run of a process, with everything it wrote to standard output and
// standard error.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// Environment variables for a run: a value, or std::nullopt to remove the variable.
using Environment = std::map<QString, std::optional<QString>>;

// The default value of a key below HKEY_CLASSES_ROOT; std::nullopt when the key is missing.
std::optional<std::string> ClassesDefault(const std::string& path) {
    // A key that exists but has no default value gives "", so a missing key and an empty default
    // stay distinct.
    const auto key = platform::RegKey::Open(platform::kHkeyClassesRoot, path);
    if (!key) return std::nullopt;
    return key.Text("").value_or("");
}

bool Exists(const std::string& path) {
    std::error_code ignored;
    // symlink_status makes a dangling link count as existing. Any error fills the ignored error
    // code, and the path then counts as absent.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

std::string ServiceFile(const std::string& progID, const std::string& execWord) {
    // Example: ServiceFile("Jantrel.RecordMove", "/x/jantrel") gives "[D-BUS
    // Service]\nName=Jantrel.RecordMove\nExec=/x/jantrel -Embedding\n". execWord goes in exactly
    // as given, so a caller passes it already quoted where quoting is needed.
    return "[D-BUS Service]\nName=" + progID + "\nExec=" + execWord + " -Embedding\n";
}

// Each test has its own store sandbox, reached by the server through JANTREL_REGISTRY, and its own
// temporary folder for service files and other fixtures. m_Server is the path a registration is
// expected to record.
class ServerToolTest : public ::testing::Test {
  protected:
    Result Run(const QStringList& args, const Environment& environment = {},
               const QString& program = JANTREL_SERVER_TOOL) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JANTREL_REGISTRY", QString::fromStdString(m_Store.Path()));
        // Entries from the test's map are applied after JANTREL_REGISTRY, so they can also
        // override it. A std::nullopt value removes the variable from the child's environment.
        for (const auto& [name, value] : environment) {
            if (value) {
                env.insert(name, *value);
            } else {
                env.remove(name);
            }
        }
        tool.setProcessEnvironment(env);
        tool.start(program, args);
        EXPECT_TRUE(tool.waitForFinished(60000)) << "jantrel did not end";
        return {tool.exitCode(), tool.readAllStandardOutput().toStdString(),
                tool.readAllStandardError().toStdString()};
    }
    // Passing --services sends the service files to a folder of the test instead of the session
    // bus's usual folder.
    Result Register(const std::string& services) {
        return Run({"--regserver", "--services", QString::fromStdString(services)});
    }
    Result Unregister(const std::string& services) {
        return Run({"--unregserver", "--services", QString::fromStdString(services)});
    }

    // Where the two service files are expected inside the test folder's services folder.
    std::string RecordMoveFile() const { return m_Folder / "services/Jantrel.RecordMove.service"; }
    std::string ApplicationFile() const {
        return m_Folder / "services/Jantrel.Application.service";
    }

    // Every key and value of a complete registration of the server at `server`.
    void ExpectRegistered(const std::string& server) {
        const std::string recordMoveKey = std::string("CLSID\\") + kRecordMoveClass;
        const std::string applicationKey = std::string("CLSID\\") + kApplicationClass;
        // Pairs of a key path under HKEY_CLASSES_ROOT and its expected default value. Each name's
        // key names itself, and its Clsid subkey gives the class. Each class key names the name,
        // its LocalServer32 gives the server path, its ProgID points back to the name, and its
        // TypeLib gives the library. The library's 1.0 key is named Jantrel.
        const std::vector<std::pair<std::string, std::string>> values = {
            {kRecordMove, kRecordMove},
            {std::string(kRecordMove) + "\\Clsid", kRecordMoveClass},
            {recordMoveKey, kRecordMove},
            {recordMoveKey + "\\LocalServer32", server},
            {recordMoveKey + "\\ProgID", kRecordMove},
            {recordMoveKey + "\\TypeLib", kTypeLibrary},
            {kApplication, kApplication},
            {std::string(kApplication) + "\\Clsid", kApplicationClass},
            {applicationKey, kApplication},
            {applicationKey + "\\LocalServer32", server},
            {applicationKey + "\\ProgID", kApplication},
            {applicationKey + "\\TypeLib", kTypeLibrary},
            {std::string("TypeLib\\") + kTypeLibrary + "\\1.0", "Jantrel"},
        };
        for (const auto& [key, value] : values) {
            EXPECT_EQ(ClassesDefault(key), value) << "HKEY_CLASSES_ROOT\\" << key;
        }
        // The server path must also come back through RegEntry().GetServer and
        // automation::RegisteredLocalServer, not only from the raw keys.
        EXPECT_EQ(RegEntry().GetServer(kRecordMove), server);
        EXPECT_EQ(RegEntry().GetServer(kApplication), server);
        EXPECT_EQ(automation::RegisteredLocalServer(kRecordMove), server);
        EXPECT_EQ(automation::RegisteredLocalServer(kApplication), server);
    }
    void ExpectNotRegistered() {
        // None of the five top keys of a registration may exist. An empty string from
        // RegisteredLocalServer stands for no registered server.
        for (const std::string& key :
             {std::string(kRecordMove), std::string(kApplication),
              std::string("CLSID\\") + kRecordMoveClass, std::string("CLSID\\") + kApplicationClass,
              std::string("TypeLib\\") + kTypeLibrary}) {
            EXPECT_EQ(ClassesDefault(key), std::nullopt) << "HKEY_CLASSES_ROOT\\" << key;
        }
        EXPECT_EQ(automation::RegisteredLocalServer(kRecordMove), "");
    }

    testing_support::RegistrySandbox m_Store;
    testing_support::TempFolder m_Folder;
    // The path that the server registers: its own, every link resolved.
    const std::string m_Server =
        QFileInfo(QString(JANTREL_SERVER_TOOL)).canonicalFilePath().toStdString();
};

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
// Keys of other programs, which registering and unregistering leave alone.
const std::string kOtherKeys = kHeader +
                               "[HKEY_CLASSES_ROOT\\Other.Class]\n@=\"Other.Class\"\n\n"
                               "[HKEY_CLASSES_ROOT\\CLSID\\{00000000-1111-2222-3333-444444444444}"
                               "\\LocalServer32]\n@=\"/usr/bin/other\"\n\n"
                               "[HKEY_CLASSES_ROOT\\TypeLib\\{00000000-9999-2222-3333-444444444444}"
                               "\\1.0]\n@=\"Other\"\n\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Common]\n"
                               "\"InstallDirectory\"=\"/opt/hollerstam\"\n\n";

}  // namespace

TEST_F(ServerToolTest, RegistersAndUnregistersTheServiceFilesAndTheClassesTwice) {
    // The expected service files put m_Server into the Exec line unquoted. That only matches when
    // the path needs no quoting; the blanks-and-quotes test covers the quoted case.
    ASSERT_EQ(m_Server.find_first_of(" \t\n'\"\\"), std::string::npos)
        << "this test expects a build folder whose path has no blanks, quotes or backslashes: "
        << m_Server;
    m_Store.Write(kOtherKeys);
    // The store as it writes itself.
    ASSERT_EQ(platform::ChangeRegistry([](platform::RegTree&) { return true; }),
              platform::StoreStatus::Ok);
    // The store's text after a change that alters nothing, so it is in the store's own written
    // form. After every unregister the store must be back to exactly this text.
    const std::string others = m_Store.Text();
    const std::string services = m_Folder / "services";
    // Each round registers twice, so a second registration over a first one must give the same
    // files and keys. The second round shows that a registration can be made again after an
    // unregister.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int again = 0; again < 2; ++again) {
            const Result registered = Register(services);
            ASSERT_EQ(registered.status, 0) << registered.err;
            // A successful registration prints nothing on stderr.
            EXPECT_EQ(registered.err, "");
            EXPECT_EQ(platform::ReadWholeFile(RecordMoveFile()),
                      ServiceFile(kRecordMove, m_Server));
            EXPECT_EQ(platform::ReadWholeFile(ApplicationFile()),
                      ServiceFile(kApplication, m_Server));
            ExpectRegistered(m_Server);
        }
        // The other program's class key is still in place after registering.
        EXPECT_EQ(ClassesDefault("Other.Class"), "Other.Class");

        const Result unregistered = Unregister(services);
        ASSERT_EQ(unregistered.status, 0) << unregistered.err;
        EXPECT_EQ(unregistered.err, "");
        EXPECT_FALSE(Exists(RecordMoveFile()));
        EXPECT_FALSE(Exists(ApplicationFile()));
        ExpectNotRegistered();
        // What is left is the other programs' keys, and the two keys that hold classes and
        // type libraries.
        EXPECT_EQ(m_Store.Text(), others);
    }
    // Nothing registered: unregistering again is no error.
    const Result again = Unregister(services);
    EXPECT_EQ(again.status, 0) << again.err;
}

TEST_F(ServerToolTest, WithoutAFolderGivenTheServiceFilesGoWhereTheSessionBusLooks) {
    const QString data = QString::fromStdString(m_Folder / "data");
    const QString home = QString::fromStdString(m_Folder / "home");
    const std::string inData = m_Folder / "data/dbus-1/services";
    const std::string inHome = m_Folder / "home/.local/share/dbus-1/services";
    // A usable XDG_DATA_HOME gives $XDG_DATA_HOME/dbus-1/services. When it is unset, empty or
    // relative, the files go to $HOME/.local/share/dbus-1/services instead.
    const struct {
        const char* what;
        std::optional<QString> dataHome;
        std::string folder;
    } rows[] = {
        {"XDG_DATA_HOME", data, inData},
        {"XDG_DATA_HOME unset", std::nullopt, inHome},
        {"XDG_DATA_HOME empty", QString(""), inHome},
        {"XDG_DATA_HOME relative", QString("relative/data"), inHome},
    };
    for (const auto& row : rows) {
        // HOME always points to the test's home folder. A std::nullopt entry removes
        // XDG_DATA_HOME.
        const Environment env = {{"XDG_DATA_HOME", row.dataHome}, {"HOME", home}};
        const Result registered = Run({"--regserver"}, env);
        ASSERT_EQ(registered.status, 0) << row.what << ": " << registered.err;
        EXPECT_EQ(platform::ReadWholeFile(row.folder + "/Jantrel.RecordMove.service"),
                  ServiceFile(kRecordMove, m_Server))
            << row.what;
        const Result unregistered = Run({"--unregserver"}, env);
        ASSERT_EQ(unregistered.status, 0) << row.what << ": " << unregistered.err;
        EXPECT_FALSE(Exists(row.folder + "/Jantrel.RecordMove.service")) << row.what;
        EXPECT_FALSE(Exists(row.folder + "/Jantrel.Application.service")) << row.what;
    }
    EXPECT_FALSE(Exists(m_Folder / "relative")) << "a relative XDG_DATA_HOME is not used";

    // With both variables removed there is no folder to use: status 1, a message naming both
    // variables, and no class registration left in the store.
    const Result nowhere =
        Run({"--regserver"}, {{"XDG_DATA_HOME", std::nullopt}, {"HOME", std::nullopt}});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.err.find("neither XDG_DATA_HOME nor HOME"), std::string::npos) << nowhere.err;
    ExpectNotRegistered();
}

TEST_F(ServerToolTest, AServicesFolderThatCannotBeWrittenLeavesNothingBehind) {
    m_Store.Write(kOtherKeys);
    const std::string store = m_Store.Text();
    const std::string services = m_Folder / "services";
    // A plain file in the temp folder, used where a folder is expected.
    const std::string blocker = m_Folder.File("plain-file");
    // What stands where the second service file goes: nothing, a folder (refused before any
    // file is written), or a link into a folder that does not exist (the write fails after
    // the first file was written).
    enum class Second { Nothing, Folder, LinkToNowhere };
    // Each row gives the services folder to pass, an optional earlier RecordMove service file,
    // what stands where the Application file goes, and the reason the error must quote after
    // "cannot register: ".
    const struct {
        const char* what;
        std::string folder;
        std::optional<std::string> recordMoveBefore;  // a service file there before
        Second second;
        std::string reason;
    } rows[] = {
        {"a file in place of the folder", blocker, std::nullopt, Second::Nothing,
         "the services folder " + blocker + " is not a folder"},
        {"a folder below a file", blocker + "/services", std::nullopt, Second::Nothing,
         "the services folder " + blocker + "/services cannot be made: Not a directory"},
        {"a folder in place of a service file", services, std::nullopt, Second::Folder,
         services + "/Jantrel.Application.service cannot be replaced: not a regular file"},
        {"the second file cannot be written", services, std::nullopt, Second::LinkToNowhere,
         services + "/Jantrel.Application.service cannot be written: "},
        {"the first file was there before", services, "[D-BUS Service]\nName=old\n",
         Second::LinkToNowhere, services + "/Jantrel.Application.service cannot be written: "},
    };
    for (const auto& row : rows) {
        // Every row starts from a fresh, empty services folder.
        std::filesystem::remove_all(services);
        std::filesystem::create_directory(services);
        if (row.recordMoveBefore)
            platform::WriteFileAtomically(RecordMoveFile(), *row.recordMoveBefore);
        if (row.second == Second::Folder) std::filesystem::create_directory(ApplicationFile());
        if (row.second == Second::LinkToNowhere) {
            std::filesystem::create_symlink(m_Folder / "missing/Jantrel.Application.service",
                                            ApplicationFile());
        }
        const Result refused = Register(row.folder);
        EXPECT_EQ(refused.status, 1) << row.what;
        EXPECT_NE(refused.err.find("jantrel: cannot register: " + row.reason), std::string::npos)
            << row.what << ": " << refused.err;
        EXPECT_NE(refused.err.find("nothing was registered"), std::string::npos) << refused.err;
        // Whatever the failure, the store keeps its text. The RecordMove file is back to its
        // earlier text, or absent if there was none, so a file written before the failure does not
        // remain.
        EXPECT_EQ(m_Store.Text(), store) << row.what;
        if (row.recordMoveBefore) {
            EXPECT_EQ(platform::ReadWholeFile(RecordMoveFile()), *row.recordMoveBefore) << row.what;
        } else {
            EXPECT_FALSE(Exists(RecordMoveFile())) << row.what;
        }
    }
}

TEST_F(ServerToolTest, AStoreThatCannotBeChangedLeavesTheServiceFilesAsTheyWere) {
    const std::string services = m_Folder / "services";
    // An existing RecordMove service file with an older Exec line, which a failed registration
    // must leave as it is.
    const std::string old = "[D-BUS Service]\nName=Jantrel.RecordMove\nExec=/old/jantrel\n";
    m_Folder.File("services/Jantrel.RecordMove.service", old);
    const std::string unparsable = kHeader + "[HKEY_CLASSES_ROOT\\X]\njunk\n";
    const struct {
        const char* what;
        bool block;
        std::string store;
        std::string reason;
    } rows[] = {
        {"the store cannot be written", true, kOtherKeys,
         "the class registrations cannot be written: " + m_Store.Path() + ".lock: "},
        {"the store cannot be read", false, unparsable,
         "the registry store cannot be read: " + m_Store.Path() + ":4: "},
    };
    for (const auto& row : rows) {
        m_Store.Write(row.store);
        const std::string before = m_Store.Text();
        if (row.block) {
            ASSERT_TRUE(m_Store.BlockWrites()) << "the store cannot be blocked";
        }
        const Result refused = Register(services);
        EXPECT_EQ(refused.status, 1) << row.what;
        EXPECT_NE(refused.err.find("jantrel: cannot register: " + row.reason), std::string::npos)
            << row.what << ": " << refused.err;
        // Neither the store nor the old RecordMove file changes, and no Application file appears.
        EXPECT_EQ(m_Store.Text(), before) << row.what;
        EXPECT_EQ(platform::ReadWholeFile(RecordMoveFile()), old) << row.what;
        EXPECT_FALSE(Exists(ApplicationFile())) << row.what;
        // Clears whatever stands at the lock path, so the next row starts without a block.
        std::filesystem::remove_all(m_Store.Path() + ".lock");
    }
}

TEST_F(ServerToolTest, UnregisteringSaysWhatCouldNotBeRemoved) {
    const std::string services = m_Folder / "services";
    ASSERT_EQ(Register(services).status, 0);

    // The store cannot be changed: the registration stays whole, service files included.
    ASSERT_TRUE(m_Store.BlockWrites()) << "the store cannot be blocked";
    const Result blocked = Unregister(services);
    EXPECT_EQ(blocked.status, 1);
    // The message names the first key that cannot be removed and the lock path of the store.
    EXPECT_NE(blocked.err.find("jantrel: cannot unregister: HKEY_CLASSES_ROOT\\Jantrel.RecordMove "
                               "cannot be removed: " +
                               m_Store.Path() + ".lock: "),
              std::string::npos)
        << blocked.err;
    EXPECT_NE(blocked.err.find("the service files were left in place"), std::string::npos)
        << blocked.err;
    ExpectRegistered(m_Server);
    EXPECT_TRUE(Exists(RecordMoveFile()));
    EXPECT_TRUE(Exists(ApplicationFile()));
    std::filesystem::remove_all(m_Store.Path() + ".lock");

    // A service file that is not a file is reported; everything else goes.
    std::filesystem::remove(RecordMoveFile());
    m_Folder.File("services/Jantrel.RecordMove.service/inside");
    const Result folder = Unregister(services);
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("jantrel: cannot unregister: " + RecordMoveFile() +
                              " is a folder, not a service file"),
              std::string::npos)
        << folder.err;
    EXPECT_FALSE(Exists(ApplicationFile()));
    ExpectNotRegistered();
}

TEST_F(ServerToolTest, APathWithBlanksAndQuotesIsOneWordOfTheBusExecLine) {
    // Both bus tools must be installed. The test stops here if either is missing.
    for (const char* tool : {"dbus-run-session", "dbus-send"}) {
        ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
            << "this test needs " << tool << " (scripts/install-deps.sh installs it)";
    }
    // The server under a folder whose name has a blank, both quotes and a backslash; its own
    // path is what it registers, so it has to be the file there, not a link to it.
    const std::string folder = m_Folder.Folder("it's a \"server\" \\ here");
    const std::string server = folder + "/jantrel";
    std::error_code error;
    // A copy is used when a hard link cannot be made, for example across file systems.
    std::filesystem::create_hard_link(JANTREL_SERVER_TOOL, server, error);
    if (error) std::filesystem::copy_file(JANTREL_SERVER_TOOL, server);
    const std::string services = m_Folder / "services";
    const Result registered = Run({"--regserver", "--services", QString::fromStdString(services)},
                                  {}, QString::fromStdString(server));
    ASSERT_EQ(registered.status, 0) << registered.err;
    // The store records the raw path. Quoting appears only in the service file's Exec line.
    ExpectRegistered(server);
    // Single quotes for the shell's rules, a ' as '\'', and each backslash doubled for the
    // file's own escapes.
    const std::string execWord =
        "'" + m_Folder.Path() + "/it'\\\\''s a \"server\" \\\\ here/jantrel'";
    EXPECT_EQ(platform::ReadWholeFile(services + "/Jantrel.RecordMove.service"),
              ServiceFile(kRecordMove, execWord));

    // A private bus reads the service file and starts what its Exec line names: a script in
    // the server's place records the arguments it was given, and fails, so that the bus
    // answers at once (a server that exits 0 may have gone on in a child of its own).
    std::filesystem::remove(server);
    platform::WriteFileAtomically(
        server, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"${0%/*}/arguments\"\nexit 3\n");
    // owner_all makes the script executable, so the bus can run it.
    std::filesystem::permissions(server, std::filesystem::perms::owner_all);
    // A session-type bus that listens on a socket in the temp folder, reads services from the
    // test's services folder, and allows all sends and names.
    const std::string config = m_Folder.File(
        "bus.conf",
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n  <type>session</type>\n  <listen>unix:tmpdir=" +
            m_Folder.Path() + "</listen>\n  <servicedir>" + services +
            "</servicedir>\n"
            "  <policy context=\"default\">\n"
            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
            "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n"
            "</busconfig>\n");
    QProcess bus;
    // dbus-run-session starts the private bus and runs dbus-send in it. dbus-send asks the bus to
    // start Jantrel.RecordMove by name, so the bus runs the Exec line of that service file.
    bus.start("dbus-run-session",
              {"--config-file", QString::fromStdString(config), "--", "dbus-send", "--session",
               "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
               "org.freedesktop.DBus.StartServiceByName", "string:Jantrel.RecordMove", "uint32:0"});
    ASSERT_TRUE(bus.waitForFinished(60000)) << "the private bus did not end";
    const std::string said =
        bus.readAllStandardOutput().toStdString() + bus.readAllStandardError().toStdString();
    // The script's own path must arrive whole as $0, with -Embedding as the only other argument.
    // That shows the quoted Exec word was split back into one argument. The bus's reply is shown
    // only on failure.
    EXPECT_EQ(platform::ReadWholeFile(folder + "/arguments"), server + "\n-Embedding\n")
        << "what the bus said: " << said;
}

TEST_F(ServerToolTest, SwitchesTakeEveryFormOfTheirNameAndBadArgumentsAreRefused) {
    const QString services = QString::fromStdString(m_Folder / "services");
    // Single-dash, slash and double-dash forms, in mixed and in upper case, are all accepted.
    for (const QStringList& forms :
         {QStringList{"-RegServer", "/UnregServer"}, QStringList{"/REGSERVER", "--UNREGSERVER"}}) {
        const Result registered = Run({forms[0], "--services", services});
        EXPECT_EQ(registered.status, 0) << forms[0].toStdString() << ": " << registered.err;
        EXPECT_TRUE(Exists(RecordMoveFile())) << forms[0].toStdString();
        const Result unregistered = Run({forms[1], "--services", services});
        EXPECT_EQ(unregistered.status, 0) << forms[1].toStdString() << ": " << unregistered.err;
        EXPECT_FALSE(Exists(RecordMoveFile())) << forms[1].toStdString();
    }

    // --help prints the usage text to stdout and returns 0.
    const Result help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: jantrel"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--regserver [--services DIR]"), std::string::npos) << help.out;

    // Each row must give status 2, its message after "jantrel: " and the usage text on stderr. An
    // empty folder counts the same as a missing one, and --services alone or with -Embedding is
    // refused.
    const struct {
        QStringList args;
        const char* message;
    } rows[] = {
        {{"--frobnicate"}, "unknown argument '--frobnicate'"},
        {{"server"}, "unknown argument 'server'"},
        {{"--regserver", "--unregserver"}, "give only one of"},
        {{"--regserver", "--services"}, "--services needs a folder"},
        {{"--regserver", "--services", ""}, "--services needs a folder"},
        {{"--services", services}, "--services goes with --regserver or --unregserver"},
        {{"-Embedding", "--services", services}, "--services goes with"},
    };
    for (const auto& row : rows) {
        const Result refused = Run(row.args);
        EXPECT_EQ(refused.status, 2) << row.args.join(' ').toStdString();
        EXPECT_NE(refused.err.find(std::string("jantrel: ") + row.message), std::string::npos)
            << refused.err;
        EXPECT_NE(refused.err.find("usage: jantrel"), std::string::npos) << refused.err;
    }
    // None of the refused runs left a service file or a registration.
    EXPECT_FALSE(Exists(m_Folder / "services/Jantrel.RecordMove.service"));
    ExpectNotRegistered();
}

TEST_F(ServerToolTest, StartedWithoutABusTheServerSaysWhyAndEnds) {
    // The session bus address points at a socket path that does not exist, and
    // DBUS_STARTER_ADDRESS is removed from the environment. The server must end with status 1 and
    // print a reason on stderr.
    const Result alone = Run(
        {"-Embedding"},
        {{"DBUS_SESSION_BUS_ADDRESS", QString::fromStdString("unix:path=" + (m_Folder / "no-bus"))},
         {"DBUS_STARTER_ADDRESS", std::nullopt}});
    EXPECT_EQ(alone.status, 1);
    EXPECT_NE(alone.err, "");
}
