// Whole-file reads and atomic writes: what every system does alike. FilesTest_posix.cpp and
// FilesTest_win.cpp hold what one system adds (links, permissions, pipes, sharing).
#include <gtest/gtest.h>

#include <filesystem>

#include "FilesTestSupport.h"
#include "TempFolder.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Files.h"
#include "platform/system/FilesForTesting.h"
#include "platform/system/Process.h"

namespace {

using files_test::Entries;
using files_test::FaultScope;
using platform::ReadFailure;
using platform::WriteStep;
using testing_support::PathOf;
using testing_support::TempFolder;

TEST(AtomicWrite, EveryFailedStepLeavesTheOldFileAndNoTemporary) {
    // For each row, FaultScope makes only the step row.step fail with row.error and returns 0 for
    // every other step.
    for (const auto& row : files_test::WriteFaultRows()) {
        SCOPED_TRACE(row.problem);
        TempFolder folder;
        const std::string file = folder.File("part.ini", "[LastSeqUsed]\nMeasurePoint=5\n");
        FaultScope fault([&](WriteStep step) { return step == row.step ? row.error : 0; });
        std::string problem;
        // The write must fail with row.problem, keep the old bytes exactly, and leave only
        // part.ini in the folder, so no temporary file survives any failed step.
        EXPECT_FALSE(platform::WriteFileAtomically(file, "new", &problem));
        EXPECT_EQ(problem, row.problem);
        // The problem must be the system's own message: neither empty nor a bare "error N" text.
        EXPECT_FALSE(problem.empty() || problem.starts_with("error ")) << "the system's words";
        EXPECT_EQ(platform::ReadWholeFile(file), "[LastSeqUsed]\nMeasurePoint=5\n");
        EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"part.ini"});
    }
}

TEST(AtomicWrite, RefusesAFolderAsTargetAndNeedsTheFolderToExist) {
    TempFolder folder;
    folder.Folder("dir");
    std::string problem;
    // A folder as the target is refused as "not a regular file" and stays a folder. A missing
    // parent folder fails with a message. Neither attempt leaves anything behind.
    EXPECT_FALSE(platform::WriteFileAtomically(folder / "dir", "x", &problem));
    EXPECT_EQ(problem, "not a regular file");
    EXPECT_TRUE(std::filesystem::is_directory(PathOf(folder / "dir")));
    problem.clear();
    EXPECT_FALSE(platform::WriteFileAtomically(folder / "missing/file", "x", &problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"dir"});
}

// Made read-only the way of each system (no write permission for anybody; the read-only
// attribute), a file is refused whoever writes, root included.
TEST(AtomicWrite, AReadOnlyFileIsNotReplacedWhoeverWrites) {
    TempFolder folder;
    const std::string file = folder.File("part.ini", "[S]\nK=1\n");
    // The read-only state is set through SetFileAttributes, so each system applies it in its own
    // way.
    ASSERT_TRUE(platform::SetFileAttributes(file, platform::kFileAttributeReadonly));
    std::string problem;
    EXPECT_FALSE(platform::WriteFileAtomically(file, "new", &problem));
    EXPECT_EQ(problem, "the file is read-only");
    EXPECT_EQ(platform::ReadWholeFile(file), "[S]\nK=1\n");
    EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"part.ini"});
    // Writable again, it is replaced (and the folder can be removed on every system).
    ASSERT_TRUE(platform::SetFileAttributes(file, 0));
    EXPECT_TRUE(platform::WriteFileAtomically(file, "new"));
    EXPECT_EQ(platform::ReadWholeFile(file), "new");
}

// Paths are UTF-8 texts: names in any script are written, replaced, read and listed.
TEST(AtomicWrite, NamesInAnyScriptAreWrittenReplacedAndRead) {
    TempFolder folder;
    // Both the folder name and the file name hold non-ASCII bytes. "\xBC" "fungen" is split
    // because 'f' would be read as one more hex digit.
    const std::string german = folder.Folder(
                                   "Pr\xC3\xBC"
                                   "fungen") +
                               "/Gr\xC3\xBC\xC3\x9F"
                               "e.ini";
    const std::string japanese = folder / "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.ini";
    for (const std::string& file : {german, japanese}) {
        SCOPED_TRACE(file);
        std::string problem;
        ASSERT_TRUE(platform::WriteFileAtomically(file, "first", &problem)) << problem;
        // The second write replaces an existing file, which is a different path through the atomic
        // write from creating one.
        ASSERT_TRUE(platform::WriteFileAtomically(file, "second", &problem)) << problem;
        EXPECT_EQ(platform::ReadWholeFile(file), "second");
        EXPECT_EQ(platform::ReadRegularFile(file), "second");
        EXPECT_TRUE(std::filesystem::is_regular_file(PathOf(file)));
    }
    // The listings show only the final names; no temporary is left beside either file.
    EXPECT_EQ(Entries(folder / "Pr\xC3\xBC"
                               "fungen"),
              std::vector<std::string>{"Gr\xC3\xBC\xC3\x9F"
                                       "e.ini"});
    EXPECT_EQ(Entries(folder.Path()),
              (std::vector<std::string>{"Pr\xC3\xBC"
                                        "fungen",
                                        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.ini"}));
}

// A name of the longest length that every system takes (255 bytes; Linux counts bytes, Windows
// UTF-16 units) is written and replaced like any other: the temporary file beside it must fit
// the same limit.
TEST(AtomicWrite, NamesOfTheLongestLengthAreWrittenAndReplaced) {
    std::string kanji;
    // 85 copies of a three-byte character make 255 bytes (85 × 3), and 251 'a' plus ".ini" make
    // 255 too.
    for (int i = 0; i < 85; ++i) kanji += "\xE6\x97\xA5";
    for (const std::string& name : {std::string(251, 'a') + ".ini", kanji}) {
        SCOPED_TRACE(name.size());
        ASSERT_EQ(name.size(), 255u);
        TempFolder folder;
        const std::string file = folder / name;
        std::string problem;
        ASSERT_TRUE(platform::WriteFileAtomically(file, "first", &problem)) << problem;
        ASSERT_TRUE(platform::WriteFileAtomically(file, "second", &problem)) << problem;
        EXPECT_EQ(platform::ReadWholeFile(file), "second");
        // Only the name itself remains, so the temporary that had to fit the same limit is gone
        // after each write.
        EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{name});
    }
}

TEST(RegularFileRead, TellsMissingAndFolderApartFromAFile) {
    TempFolder folder;
    const std::string file = folder.File("a.ini", "abc");
    folder.Folder("dir");
    const struct {
        std::string path;
        ReadFailure failure;
        std::optional<std::string> bytes;
    } rows[] = {
        {file, ReadFailure::None, "abc"},
        {folder / "missing.ini", ReadFailure::Missing, std::nullopt},
        {folder / "dir", ReadFailure::NotRegular, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        // failure starts as Unreadable, a value no row expects, so each row proves the call wrote
        // it, None included.
        ReadFailure failure = ReadFailure::Unreadable;
        std::string problem;
        EXPECT_EQ(platform::ReadRegularFile(row.path, &failure, &problem), row.bytes);
        EXPECT_EQ(failure, row.failure);
        if (row.failure == ReadFailure::NotRegular) {
            EXPECT_EQ(problem, "not a regular file");
        }
        if (row.failure == ReadFailure::Missing) {
            EXPECT_FALSE(problem.empty());
        }
    }
}

TEST(WholeFileRead, ReadsAFileAndNamesAFolder) {
    TempFolder folder;
    // 14 bytes with CR LF, an embedded NUL and 0xFF, built with an explicit length so the NUL is
    // kept. The read must return them unchanged.
    const std::string bytes("line\r\n\0binary\xFF", 14);
    const std::string file = folder.File("a.script", bytes);
    folder.Folder("dir");
    std::string problem;
    EXPECT_EQ(platform::ReadWholeFile(file, &problem), bytes);
    // The problem stays empty on success. A folder gives nullopt and "is a folder", which differs
    // from the "not a regular file" of ReadRegularFile.
    EXPECT_EQ(problem, "");
    EXPECT_EQ(platform::ReadWholeFile(folder / "dir", &problem), std::nullopt);
    EXPECT_EQ(problem, "is a folder");
}

TEST(Folders, TheWorkingFolderIsTheProcesssAndTheProgramFolderHoldsTheExecutable) {
    const auto working = platform::WorkingFolder();
    ASSERT_TRUE(working);
    EXPECT_TRUE(std::filesystem::equivalent(PathOf(*working), std::filesystem::current_path()));
    // CurrentFolder must give the same text as WorkingFolder.
    EXPECT_EQ(platform::CurrentFolder(), *working);

    const std::string program = platform::ProgramFolder();
    ASSERT_FALSE(program.empty());
    // ProgramFolder has no trailing separator and is the executable's parent folder.
    EXPECT_NE(program.back(), '/');
    EXPECT_NE(program.back(), '\\');
    EXPECT_TRUE(std::filesystem::equivalent(PathOf(program),
                                            PathOf(platform::ExecutablePath()).parent_path()));
    // The override is returned as given, even a relative name; nullopt clears it and the real
    // folder comes back.
    platform::SetProgramFolderOverride("elsewhere");
    EXPECT_EQ(platform::ProgramFolder(), "elsewhere");
    platform::SetProgramFolderOverride(std::nullopt);
    EXPECT_EQ(platform::ProgramFolder(), program);
}

// The working folder is told in UTF-8 whatever script its name is in.
TEST(Folders, AWorkingFolderWithAJapaneseNameIsToldInUtf8) {
    TempFolder folder;
    const std::string japanese = folder.Folder("\xE4\xBD\x9C\xE6\xA5\xAD");  // "work"
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(PathOf(japanese));
    const auto working = platform::WorkingFolder();
    // The old working folder is restored before any assertion, so a failing ASSERT cannot leave
    // the process inside a folder that is about to be removed.
    std::filesystem::current_path(previous);
    ASSERT_TRUE(working);
    // The answer must end with the Japanese bytes as given and name the same folder.
    EXPECT_TRUE(working->ends_with("\xE4\xBD\x9C\xE6\xA5\xAD")) << *working;
    EXPECT_TRUE(std::filesystem::equivalent(PathOf(*working), PathOf(japanese)));
}

}  // namespace
