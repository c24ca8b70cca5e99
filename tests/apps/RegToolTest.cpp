// jantrel-reg, the registry store's command-line tool, run as a separate process.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <string>
#include <vector>

#include "RegistrySandbox.h"
#include "TempFolder.h"
#include "platform/system/FileLock.h"
#include "platform/system/Files.h"

namespace {

// The exit status of one run of a process, with everything it wrote to standard output and
// standard error.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// Each test gets its own RegistrySandbox. Run hands its store path to the tool through
// JANTREL_REGISTRY, so the tool reads and writes that store, and Fixture puts input files in the
// sandbox's folder.
class RegToolTest : public ::testing::Test {
  protected:
    // The child inherits the system environment, with JANTREL_REGISTRY replaced by the sandbox's
    // store path. Passing another program, such as sh or prlimit, lets a wrapper start the tool,
    // and the variable still reaches the tool through the inherited environment. If the run is not
    // over within 60 s, a failure is recorded, but the exit code and output read so far are still
    // returned.
    Result Run(const QStringList& args, const QString& program = JANTREL_REG_TOOL) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JANTREL_REGISTRY", QString::fromStdString(m_Registry.Path()));
        tool.setProcessEnvironment(env);
        tool.start(program, args);
        EXPECT_TRUE(tool.waitForFinished(60000));
        return {tool.exitCode(), tool.readAllStandardOutput().toStdString(),
                tool.readAllStandardError().toStdString()};
    }
    // Writes text to a file called name in the sandbox's folder and returns its path as a QString,
    // ready to pass as a tool argument.
    QString Fixture(const std::string& name, const std::string& text) {
        const std::string path = m_Registry.Folder() + "/" + name;
        platform::WriteFileAtomically(path, text);
        return QString::fromStdString(path);
    }

    testing_support::RegistrySandbox m_Registry;
};

const char* kHeader = "Windows Registry Editor Version 5.00\n\n";

}  // namespace

// The second file removes a whole subtree with a leading "-" in the key line, deletes a value with
// "=-", and adds a value, and it names the root as HKLM where the first file spells it out. The
// export must then use the long root name, list the parent key as an empty section, and show
// neither the removed subtree nor the deleted value.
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
    // With no file argument, export writes the .reg text to standard output. The three-argument
    // form below must write the same text to the named file.
    const Result exported = Run({"export", "HKLM\\SOFTWARE\\Hollerstam"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    // Each key is its bracketed line, then its values, then a blank line. The parent key has no
    // values and still gets a section.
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
    // The value has a blank and non-ASCII letters and is passed as a single argument.
    EXPECT_EQ(Run({"set", key, "InstallDirectory", "/opt/pelmara größe"}).status, 0);
    // "@" names the key's default value.
    EXPECT_EQ(Run({"set", key, "@", "default"}).status, 0);
    // The name is looked up in a different case than it was set with, so value names match without
    // regard to case. get prints the data followed by a newline.
    EXPECT_EQ(Run({"get", key, "installdirectory"}).out, "/opt/pelmara größe\n");
    EXPECT_EQ(Run({"get", key, "@"}).out, "default\n");
    EXPECT_EQ(Run({"delete", key, "InstallDirectory"}).status, 0);
    // A missing value gives status 1 and "no such value" on stderr. Deleting it a second time, or
    // reading from a key that does not exist, also gives status 1.
    const Result missing = Run({"get", key, "InstallDirectory"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no such value"), std::string::npos);
    EXPECT_EQ(Run({"delete", key, "InstallDirectory"}).status, 1);
    EXPECT_EQ(Run({"get", "HKLM\\SOFTWARE\\Nowhere", "x"}).status, 1);
    // The store is written directly with a dword value. get prints a non-string value in its .reg
    // form, not as plain text.
    m_Registry.Write(std::string(kHeader) +
                     "[HKEY_LOCAL_MACHINE\\SOFTWARE\\T]\n\"N\"=dword:0000002a\n");
    EXPECT_EQ(Run({"get", "HKLM\\SOFTWARE\\T", "N"}).out, "dword:0000002a\n");
}

TEST_F(RegToolTest, BadUsageAndBadFilesAreReportedAndChangeNothing) {
    // No command, an unknown command, or a command short of arguments is a usage error with status
    // 2. Status 1 is kept for requests that are well formed but fail.
    for (const QStringList& args :
         {QStringList{}, QStringList{"frobnicate"}, QStringList{"get", "HKLM\\X"},
          QStringList{"set", "HKLM\\X", "a"}}) {
        EXPECT_EQ(Run(args).status, 2) << args.join(' ').toStdString();
    }
    // A root name the tool does not know is status 1, not a usage error.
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

TEST_F(RegToolTest, AFullDiskIsReportedWithTheReasonAndChangesNothing) {
    // The store lives on a tmpfs of 64 KiB, filled up, in a mount namespace of its own.
    testing_support::TempFolder mountPoint;
    // $1 is the tool and $2 the mount point. The "sh" that follows the script fills $0. Exit codes
    // 97 and 98 mark a failed setup, which the exit-code assertion then reports. The first set
    // makes the store while there is room. The 200000-byte filler cannot fit in 64 KiB, so head's
    // error is discarded. The later set, with 8000 x's, and the export then meet a full device.
    // Their stderr goes into stdout, so all messages arrive as one stream in script order.
    const QString script = R"sh(
        mount -t tmpfs -o size=64k none "$2" || { echo "NO MOUNT"; exit 97; }
        export JANTREL_REGISTRY="$2/registry.reg"
        "$1" set 'HKLM\SOFTWARE\Full' Before 1 || { echo "NO FIRST SET"; exit 98; }
        head -c 200000 /dev/zero > "$2/filler" 2>/dev/null
        echo "before:$(cat "$2/registry.reg")"
        "$1" set 'HKLM\SOFTWARE\Full' After "$(head -c 8000 /dev/zero | tr '\0' x)" 2>&1
        echo "set:$?"
        echo "after:$(cat "$2/registry.reg")"
        "$1" export 'HKLM\SOFTWARE' "$2/export.reg" 2>&1
        echo "export:$?"
        ls "$2"
    )sh";
    QProcess shell;
    shell.start("unshare", {"-rm", "sh", "-c", script, "sh", JANTREL_REG_TOOL,
                            QString::fromStdString(mountPoint.Path())});
    ASSERT_TRUE(shell.waitForStarted(60000)) << "unshare cannot be started";
    ASSERT_TRUE(shell.waitForFinished(60000));
    const std::string out = shell.readAllStandardOutput().toStdString();
    const std::string err = shell.readAllStandardError().toStdString();
    // Any other exit status means the script did not get as far as the tool's checks, for example
    // 97 when the mount fails.
    ASSERT_EQ(shell.exitCode(), 0)
        << "this test needs unshare -rm and a tmpfs mount in a user namespace: " << out << err;

    const std::string store = mountPoint.Path() + "/registry.reg";
    EXPECT_NE(out.find("jantrel-reg: nothing was changed: " + store +
                       " cannot be written: No space left on device"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("set:1\n"), std::string::npos) << out;
    const auto before = out.find("before:");
    // The set's message is the first "jantrel-reg" at the start of a line. The export's message is
    // the first one after "after:".
    const auto set = out.find("\njantrel-reg");
    const auto after = out.find("after:");
    const auto exported = out.find("jantrel-reg", after);
    ASSERT_TRUE(before != std::string::npos && after != std::string::npos &&
                set != std::string::npos && exported != std::string::npos)
        << out;
    EXPECT_NE(out.find("\"Before\"=\"1\""), std::string::npos) << out;
    // The same store before and after the failed change.
    EXPECT_EQ(out.substr(before + 7, out.find('\n', out.find("[HKEY", before)) - before - 7),
              out.substr(after + 6, out.find('\n', out.find("[HKEY", after)) - after - 6));
    EXPECT_EQ(out.find("\"After\""), std::string::npos) << out;
    EXPECT_NE(out.find("jantrel-reg: " + mountPoint.Path() +
                       "/export.reg cannot be written: No space left on device"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("export:1\n"), std::string::npos) << out;
    // The last thing the script runs is ls of the mount point. No listed name may contain ".tmp".
    EXPECT_EQ(out.find(".tmp"), std::string::npos) << "a temporary file was left: " << out;
}

TEST_F(RegToolTest, TextThatIsNotUtf8IsRefusedAndTheStoreStaysUsable) {
    const QString key = "HKLM\\SOFTWARE\\A";
    ASSERT_EQ(Run({"set", key, "Good", "1"}).status, 0);
    const std::string before = m_Registry.Text();
    // The shell hands the tool the byte FF, which no QString argument can carry.
    const QString script = R"sh(
        b=$(printf 'bad\377')
        k='HKLM\SOFTWARE\A'
        case "$1" in
            1) exec "$0" set "$k" "$b" 2 ;;
            2) exec "$0" set "$k" N "$b" ;;
            3) exec "$0" set "$k\\$b" N 2 ;;
            4) exec "$0" get "$k" "$b" ;;
            5) exec "$0" delete "$k" "$b" ;;
        esac
        exit 99
    )sh";
    for (const char* row : {"1", "2", "3", "4", "5"}) {
        const Result refused = Run({"-c", script, JANTREL_REG_TOOL, row}, "sh");
        EXPECT_EQ(refused.status, 1) << "row " << row;
        EXPECT_NE(refused.err.find("is not UTF-8 text"), std::string::npos)
            << "row " << row << ": " << refused.err;
    }
    // No refused run changed the store, and later set and get still work on it.
    EXPECT_EQ(m_Registry.Text(), before);
    EXPECT_EQ(Run({"set", key, "Later", "2"}).status, 0);
    EXPECT_EQ(Run({"get", key, "Later"}).out, "2\n");
}

TEST_F(RegToolTest, GetPrintsExactlyWhatSetWasGiven) {
    const QString key = "HKLM\\SOFTWARE\\Exact";
    struct Case {
        std::u16string text;
        std::string utf8;
    };
    // The cases are U+FEFF at the start and in the middle, the noncharacters U+FFFE and U+FFFF, a
    // character outside the BMP (a surrogate pair in UTF-16), and non-ASCII Latin and CJK text,
    // each with the UTF-8 bytes it must come back as. "e" is a separate literal because a hex
    // escape takes every hex digit that follows, so "\x9fe" would be one out-of-range escape.
    const Case cases[] = {
        {u"\xFEFFHello", "\xef\xbb\xbfHello"},
        {u"Hel\xFEFFlo", "Hel\xef\xbb\xbflo"},
        {u"\xFFFEHello", "\xef\xbf\xbeHello"},
        {u"\xFFFF", "\xef\xbf\xbf"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},
        {u"Grüße",
         "Gr\xc3\xbc\xc3\x9f"
         "e"},
        {u"日本", "\xe6\x97\xa5\xe6\x9c\xac"},
    };
    int i = 0;
    for (const auto& c : cases) {
        // Value names V0, V1, and so on, one per case, all under the same key.
        const QString name = QString("V%1").arg(i++);
        // Built from its UTF-16 units: no conversion may take the U+FEFF for a byte-order mark.
        const QString text(reinterpret_cast<const QChar*>(c.text.data()), qsizetype(c.text.size()));
        ASSERT_EQ(Run({"set", key, name, text}).status, 0) << c.utf8;
        // The output must be exactly the case's UTF-8 bytes and a newline, with no byte-order mark
        // added or removed.
        EXPECT_EQ(Run({"get", key, name}).out, c.utf8 + "\n");
    }
}

TEST_F(RegToolTest, AWriterThatHoldsTheLockTooLongMakesTheToolGiveUpAfterTenSeconds) {
    // What a writer stopped with its lock held (kill -STOP) looks like to the others.
    ASSERT_EQ(Run({"set", "HKLM\\SOFTWARE\\A", "First", "1"}).status, 0);
    const std::string before = m_Registry.Text();
    // The test takes the store's lock file, the store path plus ".lock", without waiting, and
    // holds it while the tool runs. The tool must give up with status 1, name the lock file and
    // the 10 s it waited, and leave the store unchanged.
    platform::FileLock holder;
    ASSERT_TRUE(holder.Lock(m_Registry.Path() + ".lock", std::chrono::milliseconds(0), nullptr));
    const Result blocked = Run({"set", "HKLM\\SOFTWARE\\A", "Second", "2"});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find(m_Registry.Path() + ".lock: the lock was not free within 10 s"),
              std::string::npos)
        << blocked.err;
    EXPECT_NE(blocked.err.find("nothing was changed"), std::string::npos) << blocked.err;
    EXPECT_EQ(m_Registry.Text(), before);
    // Once the lock is released, the same set succeeds.
    holder.Unlock();
    EXPECT_EQ(Run({"set", "HKLM\\SOFTWARE\\A", "Second", "2"}).status, 0);
}

// The kernel's file size limit makes a write fail: the tool reports it like a full disk, rather
// than being ended by the signal that the limit sends by default.
TEST_F(RegToolTest, AFileSizeLimitIsReportedWithTheReasonAndChangesNothing) {
    const QString key = "HKLM\\SOFTWARE\\Limited";
    ASSERT_EQ(Run({"set", key, "Before", "1"}).status, 0);
    const auto before = platform::ReadWholeFile(m_Registry.Path());
    ASSERT_TRUE(before);
    // prlimit sets the tool's file size limit to the store's size plus 10 bytes and then runs the
    // tool. Example: a store of N bytes gets a limit of N+10, and a 2000-character value cannot
    // fit. Status 1 is required, not death by a signal.
    const Result limited = Run({"--fsize=" + QString::number(before->size() + 10), JANTREL_REG_TOOL,
                                "set", key, "After", QString(2000, 'x')},
                               "prlimit");
    EXPECT_EQ(limited.status, 1) << "ended by a signal, or failed without saying so: "
                                 << limited.err;
    EXPECT_NE(limited.err.find("cannot be written: File too large"), std::string::npos)
        << limited.err;
    // Compares the whole optional result, so the store must still be readable and byte for byte
    // the same.
    EXPECT_EQ(platform::ReadWholeFile(m_Registry.Path()), before);
    const Result next = Run({"set", key, "Next", "2"});
    EXPECT_EQ(next.status, 0) << next.err;

    // A new key fits and is made; its long value does not: the message says what happened.
    const auto grown = platform::ReadWholeFile(m_Registry.Path());
    ASSERT_TRUE(grown);
    // This time the limit is the grown store's size plus 60 bytes. The message must say that the
    // key was made and the value was not, and must not claim that nothing changed.
    const Result halfway = Run({"--fsize=" + QString::number(grown->size() + 60), JANTREL_REG_TOOL,
                                "set", "HKLM\\SOFTWARE\\New", "Long", QString(2000, 'x')},
                               "prlimit");
    EXPECT_EQ(halfway.status, 1) << halfway.err;
    EXPECT_NE(halfway.err.find("jantrel-reg: the key was made, but the value was not written: "),
              std::string::npos)
        << halfway.err;
    EXPECT_EQ(halfway.err.find("nothing was changed: "), std::string::npos) << halfway.err;
}
