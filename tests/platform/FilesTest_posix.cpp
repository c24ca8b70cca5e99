// Whole-file reads and atomic writes: what Linux adds. Symbolic links, permission bits,
// owners, FIFOs and devices, the file size limit, forked writers and the sync of the folder are
// Linux's; FilesTest.cpp holds what every system does alike.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "FilesTestSupport.h"
#include "TempFolder.h"
#include "platform/system/Files.h"
#include "platform/system/FilesForTesting.h"

namespace files_test {

// Each step fails with a different error number, so the problem text a write reports shows which
// step's error it passed on; the texts are the system's words for those numbers.
std::vector<WriteFaultRow> WriteFaultRows() {
    using platform::WriteStep;
    return {
        {WriteStep::Create, EACCES, "Permission denied"},
        {WriteStep::Write, ENOSPC, "No space left on device"},
        {WriteStep::Sync, EIO, "Input/output error"},
        {WriteStep::Close, EDQUOT, "Disk quota exceeded"},
        {WriteStep::Rename, EXDEV, "Invalid cross-device link"},
    };
}

}  // namespace files_test

namespace {

using files_test::Entries;
using files_test::FaultScope;
using platform::ReadFailure;
using platform::WriteStep;
using testing_support::TempFolder;

// The hook returns 0 for every step but the folder sync, so only that step fails; unlike the rows
// of WriteFaultRows, its problem carries a prefix naming the folder.
TEST(AtomicWrite, AFolderThatCannotBeSyncedIsReported) {
    TempFolder folder;
    const std::string file = folder / "store.reg";
    FaultScope fault([](WriteStep step) { return step == WriteStep::SyncFolder ? EIO : 0; });
    std::string problem;
    EXPECT_FALSE(platform::WriteFileAtomically(file, "data", &problem));
    EXPECT_EQ(problem, "the folder could not be synced: Input/output error");
}

// A real write failure from the kernel: the file size limit makes write() fail with EFBIG
// once the temporary file reaches it (the signal that would end the process is ignored).
TEST(AtomicWrite, AKernelWriteFailureKeepsTheOldFile) {
    // The old 10000 bytes already pass the 4096-byte limit set below; the limit only stops the new
    // 20000 bytes from being written, so the old contents must survive untouched.
    TempFolder folder;
    const std::string old(10000, 'o');
    const std::string file = folder.File("store.reg", old);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Left at its default, SIGXFSZ would end the test process at the limit instead of letting
    // write() return EFBIG.
    auto* const savedHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered and the hard one stays, so setting the saved limits back
    // needs no privilege.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string problem;
    const bool written = platform::WriteFileAtomically(file, std::string(20000, 'n'), &problem);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, savedHandler);
    // The limit and the handler were put back before any check, so the reads below and later tests
    // run without them.
    EXPECT_FALSE(written);
    EXPECT_EQ(problem, "File too large");
    EXPECT_EQ(platform::ReadWholeFile(file), old);
    // The temporary file that reached the limit was removed, leaving only the target.
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"store.reg"});
}

// chain.ini leads by an absolute path to relative.ini, which leads by a path relative to its own
// folder to data/real.ini; both links must survive and the real file keep its mode.
TEST(AtomicWrite, WritesThroughLinksAndKeepsPermissions) {
    TempFolder folder;
    const std::string real = folder.File("data/real.ini", "old");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    std::filesystem::create_symlink("data/real.ini", folder / "relative.ini");
    std::filesystem::create_symlink(folder / "relative.ini", folder / "chain.ini");
    std::filesystem::create_symlink(folder / "data/later.ini", folder / "dangling.ini");

    EXPECT_EQ(platform::ResolveLinks(folder / "chain.ini"), folder.Path() + "/data/real.ini");
    ASSERT_TRUE(platform::WriteFileAtomically(folder / "chain.ini", "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "chain.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "relative.ini"));
    EXPECT_EQ(platform::ReadWholeFile(real), "new");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    // The mask keeps the permission bits with setuid, setgid and sticky and drops the file type
    // bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A dangling link is written through too: the file it names is created in the existing data
    // folder, and the link stays.
    ASSERT_TRUE(platform::WriteFileAtomically(folder / "dangling.ini", "made"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "dangling.ini"));
    EXPECT_EQ(platform::ReadWholeFile(folder / "data/later.ini"), "made");
}

TEST(AtomicWrite, RefusesTargetsThatAreNotRegularFiles) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    folder.Folder("dir");
    for (const char* name : {"fifo", "dir"}) {
        SCOPED_TRACE(name);
        std::string problem;
        EXPECT_FALSE(platform::WriteFileAtomically(folder / name, "x", &problem));
        EXPECT_EQ(problem, "not a regular file");
    }
    // The FIFO is still a FIFO: the refusal left it in place instead of replacing it with a
    // regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(folder / "fifo"));
    EXPECT_FALSE(platform::WriteFileAtomically(folder / "missing/file", "x"));
}

// A run by root must not take a user's file away from the user; any other writer cannot give
// a file away and replaces it as its own.
TEST(AtomicWrite, AReplacedFileKeepsItsOwnerWhenTheWriterMayGiveIt) {
    TempFolder folder;
    const std::string file = folder.File("registry.reg", "old");
    // Only root may give a file away, so as root the file first goes to owner and group 65534 and
    // must stay theirs; any other writer expects its own ids.
    const bool privileged = ::geteuid() == 0;
    const uid_t owner = privileged ? 65534 : ::geteuid();
    const gid_t group = privileged ? 65534 : ::getegid();
    if (privileged) {
        ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
    }
    ASSERT_TRUE(platform::WriteFileAtomically(file, "new"));
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(info.st_gid, group);
    EXPECT_EQ(platform::ReadWholeFile(file), "new");
}

TEST(AtomicWrite, RemovesTemporariesOfWritersThatDied) {
    TempFolder folder;
    // The child exits at once and is reaped, so its process number belongs to no living process
    // when the write looks at the temporaries.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string dead = ".store.reg." + std::to_string(child) + "-1a2b.tmp";
    // The test process's parent stands for a living writer, whose temporary must stay.
    const std::string living = ".store.reg." + std::to_string(::getppid()) + "-1a2b.tmp";
    folder.File(dead, "half");
    folder.File(living, "busy");
    // A dead writer's temporary for another target is not this write's to remove.
    folder.File(".other.reg." + std::to_string(child) + "-1a2b.tmp", "not ours");
    ASSERT_TRUE(platform::WriteFileAtomically(folder / "store.reg", "whole"));
    const auto names = Entries(folder.Path());
    EXPECT_EQ(std::count(names.begin(), names.end(), dead), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), living), 1);
    // Three names remain: the living writer's temporary, the other target's, and store.reg itself.
    EXPECT_EQ(names.size(), 3u);
}

TEST(RegularFileRead, TellsMissingUnreadableAndNotRegularApart) {
    TempFolder folder;
    const std::string file = folder.File("a.ini", "abc");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    folder.Folder("dir");
    const struct {
        std::string path;
        ReadFailure failure;
        std::optional<std::string> bytes;
    } rows[] = {
        {file, ReadFailure::None, "abc"},
        {folder / "missing.ini", ReadFailure::Missing, std::nullopt},
        {folder / "fifo", ReadFailure::NotRegular, std::nullopt},  // must not wait for a writer
        {folder / "dir", ReadFailure::NotRegular, std::nullopt},
        {"/dev/null", ReadFailure::NotRegular, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        // Starting at Unreadable, which no row expects, shows that the call sets the failure on
        // success too.
        ReadFailure failure = ReadFailure::Unreadable;
        std::string problem;
        EXPECT_EQ(platform::ReadRegularFile(row.path, &failure, &problem), row.bytes);
        EXPECT_EQ(failure, row.failure);
        // Only NotRegular has fixed words; the other problems are left unchecked.
        if (row.failure == ReadFailure::NotRegular) {
            EXPECT_EQ(problem, "not a regular file");
        }
    }
}

// Any file that opens is read whole (a device, a pipe); one that cannot be read says why.
TEST(WholeFileRead, ReadsWhatOpensAndSaysWhyTheRestCannotBeRead) {
    TempFolder folder;
    const std::string file = folder.File("a.script", "abc");
    folder.Folder("dir");
    const struct {
        std::string path;
        std::optional<std::string> bytes;
        std::string problem;
    } rows[] = {
        {file, "abc", ""},
        {"/dev/null", "", ""},
        {folder / "missing.script", std::nullopt, "No such file or directory"},
        {folder / "dir", std::nullopt, "is a folder"},
        {file + "/below", std::nullopt, "Not a directory"},
    };
    // /dev/null reads as an empty string rather than no result, and a successful read leaves the
    // problem empty; a folder gets the function's own words, while a file used as a folder gets
    // the system's text.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        std::string problem;
        EXPECT_EQ(platform::ReadWholeFile(row.path, &problem), row.bytes);
        EXPECT_EQ(problem, row.problem);
    }
}

}  // namespace
