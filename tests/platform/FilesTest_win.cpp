// Whole-file reads and atomic writes: what Windows adds. Another process may hold the target
// open, the read-only attribute and the other attributes belong to the file, devices and pipes
// have names of their own; FilesTest.cpp holds what every system does alike.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "FilesTestSupport.h"
#include "TempFolder.h"
#include "platform/system/Files.h"
#include "platform/system/FilesForTesting.h"
#include "platform/system/SystemError.h"
#include "platform/system/Utf16.h"

namespace files_test {

// The system's own words for each error: Wine and Windows word some of them differently
// ("Access denied", "Access is denied").
std::vector<WriteFaultRow> WriteFaultRows() {
    using platform::SystemErrorText;
    using platform::WriteStep;
    return {
        {WriteStep::Create, ERROR_ACCESS_DENIED, SystemErrorText(ERROR_ACCESS_DENIED)},
        {WriteStep::Write, ERROR_DISK_FULL, SystemErrorText(ERROR_DISK_FULL)},
        {WriteStep::Sync, ERROR_WRITE_FAULT, SystemErrorText(ERROR_WRITE_FAULT)},
        {WriteStep::Close, ERROR_HANDLE_DISK_FULL, SystemErrorText(ERROR_HANDLE_DISK_FULL)},
        {WriteStep::Rename, ERROR_NOT_SAME_DEVICE, SystemErrorText(ERROR_NOT_SAME_DEVICE)},
    };
}

}  // namespace files_test

namespace {

using files_test::Entries;
using platform::ReadFailure;
using testing_support::TempFolder;

std::wstring Wide(const std::string& path) {
    return platform::WideFromUtf8(path);
}

// A handle on the file as another program holds it open: reading and writing shared, but not
// its removal or replacement (no FILE_SHARE_DELETE), as editors and viewers open files.
HANDLE HoldOpen(const std::string& path) {
    return ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Removes the retry hook when the test ends, passed or not.
struct RetryScope {
    explicit RetryScope(std::function<void(int)> hook) {
        platform::SetReplaceRetryHookForTesting(std::move(hook));
    }
    ~RetryScope() { platform::SetReplaceRetryHookForTesting({}); }
};

// Nothing is left behind either, beside the target or in the root of its drive (where Wine's
// ReplaceFileW puts the files of its own for a path written with "/"), whichever separator the
// path has.
TEST(AtomicWrite, ATargetHeldOpenWithoutDeleteSharingFailsAfterTheWaitAndKeepsTheOldFile) {
    TempFolder folder;
    const std::string root = folder.Path().substr(0, 3);
    ASSERT_EQ(root.substr(1), ":/") << folder.Path();
    const std::vector<std::string> rootBefore = Entries(root);
    std::string backslashed = folder / "store.reg";
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    for (const std::string& file : {folder / "store.reg", backslashed}) {
        SCOPED_TRACE(file);
        folder.File("store.reg", "old");
        const HANDLE holder = HoldOpen(file);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE) << ::GetLastError();
        int tries = 0;
        std::string problem;
        bool written = false;
        {
            RetryScope retry([&](int) { ++tries; });
            written = platform::WriteFileAtomically(file, "new", &problem);
        }
        ::CloseHandle(holder);
        EXPECT_FALSE(written);
        EXPECT_TRUE(problem.starts_with("the file is in use by another process: ")) << problem;
        EXPECT_GE(tries, 2) << "it tried again while waiting";
        EXPECT_EQ(platform::ReadWholeFile(file), "old");
        EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"store.reg"});
    }
    EXPECT_EQ(Entries(root), rootBefore);
}

TEST(AtomicWrite, ATargetLetGoDuringTheWaitIsReplaced) {
    TempFolder folder;
    const std::string file = folder.File("store.reg", "old");
    HANDLE holder = HoldOpen(file);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << ::GetLastError();
    int tries = 0;
    RetryScope retry([&](int attempt) {
        tries = attempt;
        if (attempt == 3) {
            ::CloseHandle(holder);
            holder = INVALID_HANDLE_VALUE;
        }
    });
    std::string problem;
    EXPECT_TRUE(platform::WriteFileAtomically(file, "new", &problem)) << problem;
    if (holder != INVALID_HANDLE_VALUE) ::CloseHandle(holder);
    EXPECT_EQ(tries, 3);
    EXPECT_EQ(platform::ReadWholeFile(file), "new");
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"store.reg"});
}

// A file that another program reads with every sharing allowed is replaced at once.
TEST(AtomicWrite, AReaderThatSharesEverythingDoesNotHoldTheWriteUp) {
    TempFolder folder;
    const std::string file = folder.File("store.reg", "old");
    const HANDLE reader = ::CreateFileW(Wide(file).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE) << ::GetLastError();
    int tries = 0;
    RetryScope retry([&](int) { ++tries; });
    std::string problem;
    EXPECT_TRUE(platform::WriteFileAtomically(file, "new", &problem)) << problem;
    ::CloseHandle(reader);
    EXPECT_EQ(tries, 0);
    EXPECT_EQ(platform::ReadWholeFile(file), "new");
}

// ReplaceFileW gives the new file the old one's attributes.
TEST(AtomicWrite, AReplacedFileKeepsItsAttributes) {
    TempFolder folder;
    const std::string file = folder.File("part.ini", "old");
    ASSERT_TRUE(::SetFileAttributesW(Wide(file).c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(platform::WriteFileAtomically(file, "new"));
    const DWORD attributes = ::GetFileAttributesW(Wide(file).c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(platform::ReadWholeFile(file), "new");
}

// A writer that ended before renaming its temporary file leaves it behind; the next write
// removes it. A living writer's file and another target's stay.
TEST(AtomicWrite, RemovesTemporariesOfWritersThatDied) {
    TempFolder folder;
    // Processes of this very program, made suspended so that they never run: one ended (its
    // handle kept, so that its identifier is not given to another process), one living.
    std::wstring self(MAX_PATH, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, self.data(), MAX_PATH));
    auto start = [&] {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        std::wstring commandLine = L"\"" + self + L"\"";
        EXPECT_TRUE(::CreateProcessW(self.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                     CREATE_SUSPENDED, nullptr, nullptr, &startup, &process));
        ::CloseHandle(process.hThread);
        return process;
    };
    const PROCESS_INFORMATION ended = start();
    const PROCESS_INFORMATION living = start();
    ASSERT_TRUE(ended.hProcess && living.hProcess);
    ::TerminateProcess(ended.hProcess, 1);
    ASSERT_EQ(::WaitForSingleObject(ended.hProcess, INFINITE), WAIT_OBJECT_0);

    const std::string dead = ".store.reg." + std::to_string(ended.dwProcessId) + "-1a2b.tmp";
    const std::string busy = ".store.reg." + std::to_string(living.dwProcessId) + "-1a2b.tmp";
    folder.File(dead, "half");
    folder.File(busy, "busy");
    folder.File(".other.reg." + std::to_string(ended.dwProcessId) + "-1a2b.tmp", "not ours");
    const bool written = platform::WriteFileAtomically(folder / "store.reg", "whole");
    ::TerminateProcess(living.hProcess, 1);
    ::WaitForSingleObject(living.hProcess, INFINITE);
    ::CloseHandle(living.hProcess);
    ::CloseHandle(ended.hProcess);

    ASSERT_TRUE(written);
    const auto names = Entries(folder.Path());
    EXPECT_EQ(std::count(names.begin(), names.end(), dead), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), busy), 1);
    EXPECT_EQ(names.size(), 3u);
}

// The system gives a freed process identifier to the next process at once (Wine gives the first
// program of a session the same one every time): a writer killed before renaming its temporary
// file often has a successor with its number, this very process included. A temporary file
// written before the process of its number started is abandoned and removed; one written since
// may be that process's own and stays.
TEST(AtomicWrite, RemovesTemporariesOfADeadWriterWhoseNumberWasGivenAgain) {
    TempFolder folder;
    // 2020-01-01, long before this process started.
    constexpr ULONGLONG kLongAgo = 132223104000000000ull;
    const auto writtenLongAgo = [](const std::string& path) {
        const HANDLE file = ::CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << ::GetLastError();
        const FILETIME time{static_cast<DWORD>(kLongAgo), static_cast<DWORD>(kLongAgo >> 32)};
        EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &time)) << ::GetLastError();
        ::CloseHandle(file);
    };
    const std::string self = std::to_string(::GetCurrentProcessId());
    const std::string predecessors = ".store.reg." + self + "-1a2b.tmp";
    const std::string current = ".store.reg." + self + "-3c4d.tmp";
    writtenLongAgo(folder.File(predecessors, "half"));
    folder.File(current, "being written");
    std::string problem;
    ASSERT_TRUE(platform::WriteFileAtomically(folder / "store.reg", "whole", &problem)) << problem;
    EXPECT_EQ(Entries(folder.Path()), (std::vector<std::string>{current, "store.reg"}));
    EXPECT_EQ(platform::ReadWholeFile(folder / "store.reg"), "whole");
}

// A symbolic link is written through: the link stays and leads to the new contents.
TEST(AtomicWrite, WritesThroughASymbolicLink) {
    TempFolder folder;
    const std::string real = folder.File("data/real.ini", "old");
    const std::string link = folder / "link.ini";
    const bool made = ::CreateSymbolicLinkW(Wide(link).c_str(), L"data\\real.ini",
                                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const DWORD attributes = ::GetFileAttributesW(Wide(link).c_str());
    if (!made || attributes == INVALID_FILE_ATTRIBUTES) {
        // Windows makes links for administrators and in developer mode; Wine 8 reports success
        // and makes none.
        GTEST_SKIP() << "this system made no symbolic link (error " << ::GetLastError() << ")";
    }
    ASSERT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_TRUE(std::filesystem::equivalent(testing_support::PathOf(platform::ResolveLinks(link)),
                                            testing_support::PathOf(real)));
    ASSERT_TRUE(platform::WriteFileAtomically(link, "new"));
    EXPECT_TRUE(::GetFileAttributesW(Wide(link).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(platform::ReadWholeFile(real), "new");
}

// The final name of a file as the system gives it, every link followed; empty when it does not
// open.
std::string FinalNameOf(const std::string& path) {
    const HANDLE file =
        ::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::wstring name(32768, L'\0');
    name.resize(::GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS));
    ::CloseHandle(file);
    return platform::Utf8FromWide(name);
}

// Wine shows a symbolic link of the Unix file system as the file that it leads to, not as a
// reparse point; the build makes one (tests/windows/CMakeLists.txt). Written through, it stays
// a link and the file that it leads to gets the new contents.
TEST(AtomicWrite, WritesThroughALinkThatWineShowsAsTheFileItself) {
    if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr) {
        GTEST_SKIP() << "a link of the Unix file system exists under Wine only";
    }
    const std::string folder = JANTREL_UNIX_LINK_FIXTURE;
    const std::string link = folder + "/link.ini";
    const std::string real = folder + "/data/real.ini";
    const std::string realName = FinalNameOf(real);
    ASSERT_FALSE(realName.empty()) << real << " is missing: build platform_tests again";
    ASSERT_EQ(FinalNameOf(link), realName)
        << link << " is no link to " << real << ": build platform_tests again";
    const std::string content = "written by process " + std::to_string(::GetCurrentProcessId());
    std::string problem;
    ASSERT_TRUE(platform::WriteFileAtomically(link, content, &problem)) << problem;
    EXPECT_EQ(platform::ReadWholeFile(real), content);
    EXPECT_EQ(FinalNameOf(link), realName) << "the link stays a link";
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"data", "link.ini"}));
    EXPECT_EQ(Entries(folder + "/data"), std::vector<std::string>{"real.ini"});
}

// A device is no file to replace, under whatever folder it is named.
TEST(AtomicWrite, RefusesADevice) {
    TempFolder folder;
    for (const std::string& device : {std::string("NUL"), folder / "NUL"}) {
        SCOPED_TRACE(device);
        std::string problem;
        EXPECT_FALSE(platform::WriteFileAtomically(device, "x", &problem));
        EXPECT_EQ(problem, "not a regular file");
    }
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{});
}

// A device or a pipe in a file's place is refused before any read, which could wait.
TEST(RegularFileRead, RefusesADeviceAndAPipeWithoutWaiting) {
    const std::wstring pipeName =
        L"\\\\.\\pipe\\jantrel-files-test-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE pipe = ::CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND,
                                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << ::GetLastError();
    for (const std::string& path : {std::string("NUL"), platform::Utf8FromWide(pipeName)}) {
        SCOPED_TRACE(path);
        ReadFailure failure = ReadFailure::None;
        std::string problem;
        EXPECT_EQ(platform::ReadRegularFile(path, &failure, &problem), std::nullopt);
        EXPECT_EQ(failure, ReadFailure::NotRegular);
        EXPECT_EQ(problem, "not a regular file");
    }
    ::CloseHandle(pipe);
}

// A device reads whole like a file; what cannot be read is told in the system's words.
TEST(WholeFileRead, ReadsWhatOpensAndSaysWhyTheRestCannotBeRead) {
    TempFolder folder;
    const std::string file = folder.File("a.script", "abc");
    const struct {
        std::string path;
        std::optional<std::string> bytes;
        std::string problem;
    } rows[] = {
        {"NUL", "", ""},
        {folder / "missing.script", std::nullopt, platform::SystemErrorText(ERROR_FILE_NOT_FOUND)},
        {folder / "nowhere/a.script", std::nullopt,
         platform::SystemErrorText(ERROR_PATH_NOT_FOUND)},
        {file + "/below", std::nullopt, platform::SystemErrorText(ERROR_PATH_NOT_FOUND)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        std::string problem;
        EXPECT_EQ(platform::ReadWholeFile(row.path, &problem), row.bytes);
        EXPECT_EQ(problem, row.problem);
    }
}

}  // namespace
