/*
 * Exercises the registry store's file on POSIX through the Win32-style calls and the RegKey
 * wrapper. The fixture's m_Registry supplies the file's path, folder and text, and can rewrite or
 * block the file. Several tests change the file behind the calls' back: edited in place, given a
 * restored timestamp, replaced by a FIFO, made read-only. Each then checks that the next call sees
 * the change or reports it. Other tests start the reg tool as separate processes, some through a
 * symbolic link, and check that concurrent writes all survive. Testing hooks for write faults and
 * lock waits are set just around the call they affect and cleared right after it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RegistryFixture.h"
#include "platform/registry/RegKey.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryForTesting.h"
#include "platform/registry/RegistryStore.h"
#include "platform/system/FileLock.h"
#include "platform/system/FilesForTesting.h"

// The registry store's file on Linux: every call reads the current file, other processes write
// it under a lock, a file that cannot be read or written is reported and never replaced. The
// system's registry of Windows has no such file.
using namespace platform;

namespace {

using RegistryStoreTest = testing_support::RegistryFixture;

}  // namespace

TEST_F(RegistryStoreTest, EveryCallReadsTheCurrentFile) {
    // The key is created before the file is replaced, so its handle must stay usable across a
    // rewrite it did not make.
    const RegKeyHandle key = Create("SOFTWARE\\Shared");
    m_Registry.Write(
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Shared]\n"
        "\"FromElsewhere\"=\"yes\"\n");
    uint32_t size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "FromElsewhere", nullptr, nullptr, &size), kErrorSuccess);
    // "yes" has three characters, and with its terminating NUL the ANSI query reports 4 bytes.
    EXPECT_EQ(size, 4u);
    // An editor that rewrites the file in place, keeping its inode.
    QFile file(QString::fromStdString(m_Registry.Path()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Shared]\n"
        "\"Edited\"=\"in place\"\n");
    file.close();
    // The value read before the edit is gone and the new one is found through the same handle, so
    // nothing is answered from an older reading of the file.
    EXPECT_EQ(RegQueryValueExA(key, "FromElsewhere", nullptr, nullptr, &size), kErrorFileNotFound);
    EXPECT_EQ(RegQueryValueExA(key, "Edited", nullptr, nullptr, &size), kErrorSuccess);
    RegCloseKey(key);
}

// Another process's version of the file can look like the one read last: same inode (a rename
// frees one that the next file may get), same size, and a modification time in the same clock
// step. A change writes the tree back, so it must start from the file's real contents.
TEST_F(RegistryStoreTest, AChangeStartsFromTheFileEvenWhenAnotherVersionLooksAlike) {
    const RegKeyHandle key = Create("SOFTWARE\\Shared");
    ASSERT_EQ(SetText(key, "Counter", "1"), kErrorSuccess);
    struct stat before {};
    // This stat is taken after the first write, and its times are what the forged version will
    // copy.
    ASSERT_EQ(::stat(m_Registry.Path().c_str(), &before), 0);
    // Another writer's version: same length, same inode, the same modification time.
    std::string text = m_Registry.Text();
    const auto at = text.find("\"Counter\"=\"1\"");
    ASSERT_NE(at, std::string::npos);
    // Index 11 is the digit: the quoted name takes positions 0 to 8, "=" is 9 and the opening
    // quote 10, so "1" becomes "2" and the length stays the same.
    text[at + 11] = '2';
    QFile file(QString::fromStdString(m_Registry.Path()));
    // ReadWrite without Truncate overwrites the bytes in place, keeping both the inode and the
    // size.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.write(text.data(), qint64(text.size())), qint64(text.size()));
    file.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    // Restoring both the access and the modification time makes a new stat match the one taken
    // before.
    ASSERT_EQ(::utimensat(AT_FDCWD, m_Registry.Path().c_str(), times, 0), 0);

    // SetText writes the whole tree back, so a start from the earlier reading would put Counter
    // back to 1.
    ASSERT_EQ(SetText(key, "Other", "x"), kErrorSuccess);
    EXPECT_NE(m_Registry.Text().find("\"Counter\"=\"2\""), std::string::npos)
        << "the other writer's value was lost:\n"
        << m_Registry.Text();
    RegCloseKey(key);
}

TEST_F(RegistryStoreTest, AnUnparsableFileIsReportedAndNeverOverwritten) {
    const std::string broken =
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n"
        "\"Path\"=\"C:\\Temp\"\n";
    // The backslash in "C:\Temp" is not escaped. The reader refuses it on the fourth line, after
    // the header, the blank line and the key.
    m_Registry.Write(broken);
    RegKeyHandle key = 0;
    EXPECT_EQ(RegOpenKeyExA(kHkeyLocalMachine, "SOFTWARE", 0, 0, &key), kErrorBaddb);
    EXPECT_EQ(RegCreateKeyExA(kHkeyLocalMachine, "SOFTWARE\\New", 0, 0, &key, nullptr),
              kErrorBaddb);
    // A size of 2 is the text "1" and its NUL.
    EXPECT_EQ(
        RegSetValueExA(kHkeyLocalMachine, "x", kRegSz, reinterpret_cast<const uint8_t*>("1"), 2),
        kErrorBaddb);
    EXPECT_EQ(m_Registry.Text(), broken);
    // rfind from position 0 can only match at the start, so this checks that the message begins
    // with the path and line number 4.
    EXPECT_EQ(RegistryProblem().rfind(m_Registry.Path() + ":4: ", 0), 0u) << RegistryProblem();
}

TEST_F(RegistryStoreTest, AFailedWriteLeavesTheFileAsItWas) {
    const RegKeyHandle key = Create("SOFTWARE\\Safe");
    ASSERT_EQ(SetText(key, "A", "1"), kErrorSuccess);
    const std::string before = m_Registry.Text();
    ASSERT_TRUE(m_Registry.BlockWrites());
    EXPECT_EQ(SetText(key, "B", "2"), kErrorAccessDenied);
    // The failed change leaves the file byte for byte as it was, and value A is still read from
    // it.
    EXPECT_EQ(m_Registry.Text(), before);
    uint32_t size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "A", nullptr, nullptr, &size), kErrorSuccess);
    RegCloseKey(key);
}

TEST_F(RegistryStoreTest, ConcurrentWritersFromOtherProcessesLoseNothing) {
    constexpr int kWriters = 12;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int i = 0; i < kWriters; ++i) {
        auto process = std::make_unique<QProcess>();
        // Each writer is its own process setting one value named WriterN. They are not waited for
        // here, so they overlap with the local writes below.
        process->start(JANTREL_REG_TOOL,
                       {"set", "HKLM\\SOFTWARE\\Race", QString("Writer%1").arg(i), "done"});
        writers.push_back(std::move(process));
    }
    // This process writes at the same time.
    const RegKeyHandle key = Create("SOFTWARE\\Race");
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(SetText(key, "Local" + std::to_string(i), "done"), kErrorSuccess);
    }
    for (auto& process : writers) {
        // Each process gets up to 60000 ms, and its standard error is shown when the exit code is
        // not 0.
        ASSERT_TRUE(process->waitForFinished(60000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    int count = 0;
    // Enumeration ends at the first index that does not succeed, so count is the number of values
    // in the key. A 64-byte buffer holds names like Writer11 and Local19.
    for (uint32_t i = 0;; ++i) {
        std::array<char, 64> name{};
        uint32_t cch = name.size();
        if (RegEnumValueA(key, i, name.data(), &cch, nullptr, nullptr, nullptr) != kErrorSuccess)
            break;
        ++count;
    }
    // 12 writers plus 20 local values make 32, so none of the concurrent writes was lost.
    EXPECT_EQ(count, kWriters + 20);
    RegCloseKey(key);
}

TEST_F(RegistryStoreTest, AFailedWriteSaysWhyAndLeavesTheFileAsItWas) {
    RegKey key = RegKey::Create(kHkeyLocalMachine, "SOFTWARE\\Full");
    ASSERT_EQ(key.SetText("A", "1"), kErrorSuccess);
    const std::string before = m_Registry.Text();
    // The hook is asked at each write step and returns the errno to fail with. Only the Write step
    // fails here, with ENOSPC.
    SetWriteFaultForTesting([](WriteStep step) { return step == WriteStep::Write ? ENOSPC : 0; });
    const int32_t status = key.SetText("B", "2");
    // The hook is cleared before any check, so it cannot reach the reads and any later writes of
    // this test.
    SetWriteFaultForTesting({});
    EXPECT_EQ(status, kErrorAccessDenied);
    EXPECT_EQ(RegistryProblem(), m_Registry.Path() + " cannot be written: No space left on device");
    EXPECT_EQ(m_Registry.Text(), before);
    EXPECT_EQ(key.Text("A"), "1");
    EXPECT_EQ(key.Text("B"), std::nullopt);
}

TEST_F(RegistryStoreTest, WritersThroughALinkTakeTheLockOfTheFileItLeadsTo) {
    RegKey key = RegKey::Create(kHkeyLocalMachine, "SOFTWARE\\Linked");
    ASSERT_EQ(key.SetText("Real", "1"), kErrorSuccess);
    const std::string link = m_Registry.Folder() + "/link.reg";
    // The relative target is resolved in the link's own folder, so the link leads to registry.reg
    // beside it.
    std::filesystem::create_symlink("registry.reg", link);
    // From here on the calls take the link as the store's path.
    setenv("JANTREL_REGISTRY", link.c_str(), 1);
    EXPECT_EQ(key.SetText("ThroughTheLink", "1"), kErrorSuccess);
    EXPECT_TRUE(std::filesystem::exists(m_Registry.Path() + ".lock"));
    // The lock file sits beside the file the link leads to, not beside the link, so writers by
    // either path share one lock.
    EXPECT_FALSE(std::filesystem::exists(link + ".lock"));

    // A holder of the real file's lock keeps writers through the link out.
    FileLock holder;
    // With zero wait, taking the lock must succeed at once, since nothing else holds it.
    ASSERT_TRUE(holder.Lock(m_Registry.Path() + ".lock", std::chrono::milliseconds(0), nullptr));
    // The registry's own wait is cut to 50 ms so that the blocked write fails quickly. That figure
    // reappears in the message checked below.
    SetRegistryLockWaitForTesting(std::chrono::milliseconds(50));
    const int32_t status = key.SetText("Blocked", "1");
    SetRegistryLockWaitForTesting(std::nullopt);
    // Both the path and the wait are put back before the checks, so the later writes in this test
    // use the real path and the normal wait.
    setenv("JANTREL_REGISTRY", m_Registry.Path().c_str(), 1);
    EXPECT_EQ(status, kErrorAccessDenied);
    EXPECT_EQ(RegistryProblem(), m_Registry.Path() + ".lock: the lock was not free within 50 ms");
    EXPECT_EQ(key.Text("Blocked"), std::nullopt);
    holder.Unlock();
    EXPECT_EQ(key.SetText("Free", "1"), kErrorSuccess);
    // Read through the real path, the value written through the link shows that both paths reach
    // the same file.
    EXPECT_EQ(key.Text("ThroughTheLink"), "1");
}

TEST_F(RegistryStoreTest, ConcurrentWritersThroughALinkAndTheRealPathLoseNothing) {
    const std::string link = m_Registry.Folder() + "/link.reg";
    // Unlike the test above, the link's target here is the absolute path.
    std::filesystem::create_symlink(m_Registry.Path(), link);
    constexpr int kWriters = 16;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int i = 0; i < kWriters; ++i) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("JANTREL_REGISTRY",
                   QString::fromStdString(i % 2 == 0 ? link : m_Registry.Path()));
        process->setProcessEnvironment(env);
        process->start(JANTREL_REG_TOOL,
                       {"set", "HKLM\\SOFTWARE\\Race", QString("Writer%1").arg(i), "done"});
        writers.push_back(std::move(process));
    }
    for (auto& process : writers) {
        ASSERT_TRUE(process->waitForFinished(60000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }
    const RegKey key = RegKey::Open(kHkeyLocalMachine, "SOFTWARE\\Race");
    ASSERT_TRUE(key);
    for (int i = 0; i < kWriters; ++i) {
        EXPECT_EQ(key.Text("Writer" + std::to_string(i)), "done") << i;
    }
}

TEST_F(RegistryStoreTest, AStoreThatIsNotARegularFileIsRefusedWithoutWaiting) {
    // mkfifo succeeds only where nothing exists yet, so the store's path is a FIFO from the start.
    // Opening a FIFO for reading can block until a writer appears, and the test would hang if the
    // store waited on it.
    ASSERT_EQ(::mkfifo(m_Registry.Path().c_str(), 0600), 0);
    int32_t status = kErrorSuccess;
    EXPECT_FALSE(RegKey::Open(kHkeyLocalMachine, "SOFTWARE", &status));
    EXPECT_EQ(status, kErrorBaddb);
    EXPECT_EQ(RegistryProblem(),
              m_Registry.Path() + ": the file cannot be read: not a regular file");
    EXPECT_FALSE(RegKey::Create(kHkeyLocalMachine, "SOFTWARE\\X", &status));
    EXPECT_EQ(status, kErrorBaddb);
}

TEST_F(RegistryStoreTest, AReadOnlyStoreIsNotReplaced) {
    const RegKeyHandle key = Create("SOFTWARE\\Kept");
    ASSERT_EQ(SetText(key, "Value", "1"), kErrorSuccess);
    const std::string before = m_Registry.Text();
    // Mode 0444 leaves the file readable and unwritable, while the folder's permissions are
    // untouched.
    ASSERT_EQ(::chmod(m_Registry.Path().c_str(), 0444), 0);
    EXPECT_EQ(SetText(key, "Value", "2"), kErrorAccessDenied);
    EXPECT_EQ(RegistryProblem(), m_Registry.Path() + " cannot be written: the file is read-only");
    // The refused change leaves the old contents in place, not a new file.
    EXPECT_EQ(m_Registry.Text(), before);
    RegCloseKey(key);
}
