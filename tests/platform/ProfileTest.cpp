// The private-profile routines on INI files, alike on every system; ProfileTest_posix.cpp holds
// what Linux adds (a FIFO in the file's place).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "CLocaleScope.h"
#include "TempFolder.h"
#include "platform/profile/Profile.h"
#include "platform/profile/ProfileText.h"
#include "platform/system/Files.h"
#include "platform/system/FilesForTesting.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a temporary folder of its own and a path, part.ini, inside it. Read and List wrap
// GetPrivateProfileString so that every call also checks what the routine returns against the
// buffer it fills.
class ProfileFile : public ::testing::Test {
  protected:
    // SetUp only names the file and creates nothing, so each test begins with no file; the tests
    // that need one write it with WriteFileAtomically.
    void SetUp() override { file = (folder / "part.ini").string(); }

    std::string Read(const std::string& section, const std::string& key, uint32_t size = 4096,
                     const std::string& def = "") {
        std::string buffer;
        // size is the whole room of the buffer, a terminating NUL included. For example, "abcdef"
        // read with size 4 gives "abc". The returned count must equal the buffer's length, so the
        // count leaves the NUL out.
        const uint32_t n = platform::GetPrivateProfileString(section, key, def, buffer, size, file);
        EXPECT_EQ(n, buffer.size());
        return buffer;
    }

    // A name list (null section or null key): the bytes that the count covers, and the whole
    // buffer.
    std::pair<std::string, std::string> List(const std::optional<std::string>& section,
                                             uint32_t size = 4096) {
        std::string buffer;
        // A null key asks for a name list instead of a value. The default "x" is one that no name
        // in these files has, so a test can tell when the routine gives the default instead of a
        // list.
        const uint32_t n =
            platform::GetPrivateProfileString(section, std::nullopt, "x", buffer, size, file);
        // Whatever the list holds, the routine never fills more than size bytes.
        EXPECT_LE(buffer.size(), size);
        // first holds the n bytes the count covers, and second holds the whole buffer with its
        // final NULs. For "Alpha\0beta\0Gamma\0", n is 17 and the buffer carries one more NUL.
        return {buffer.substr(0, n), buffer};
    }

    // temp must stay declared before folder. Members are initialised in declaration order, so
    // folder calls temp.Path() only after temp has been constructed.
    testing_support::TempFolder temp;
    fs::path folder = temp.Path();
    std::string file;
};

}  // namespace

TEST_F(ProfileFile, ReadsValuesWithTheRoutinesRules) {
    // "[ Last Seq ]" and "[last seq]" both match "Last Seq". The expected 7, not 11, shows that
    // the first section of that name is the one searched, and [Other] between them does not end
    // it.
    ASSERT_TRUE(platform::WriteFileAtomically(
        file,
        "; comment\n[ Last Seq ]\n  Point = 7 \nquoted=\"a b\"\nsingle='x'\nmixed=\"y'\n"
        "empty=\n[Other]\npoint=9\n[last seq]\npoint=11\n"));
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Last Seq", "Point", "7"},  // trimmed, spaces around "=" and inside [ ] dropped
        {"LAST SEQ", "POINT", "7"},  // case-insensitive, the first match wins
        {"Last Seq", "quoted", "a b"},      {"Last Seq", "single", "x"},
        {"Last Seq", "mixed", "\"y'"},  // only a matching pair is stripped
        {"Last Seq", "empty", ""},          {"Other", "point", "9"},
        {"Last Seq", "missing", "default"}, {"Missing", "Point", "default"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.section, c.key, 4096, "default"), c.value) << c.section << "/" << c.key;
    }
}

TEST_F(ProfileFile, MissingFileGivesTheDefaultAndValuesAreCutToTheBuffer) {
    // With no file, the default comes back whole.
    EXPECT_EQ(Read("S", "K", 4096, "fallback"), "fallback");
    ASSERT_TRUE(platform::WriteFileAtomically(file, "[S]\nK=abcdef\nU=\xC3\xA9\xC3\xA9\n"));
    // Size 4 leaves room for three bytes and the NUL.
    EXPECT_EQ(Read("S", "K", 4), "abc");
    // U holds two characters of two bytes each. Three bytes would cut the second one in half, so
    // only the first character is kept.
    EXPECT_EQ(Read("S", "U", 4), "\xC3\xA9") << "never splits a character";
    // Size 1 holds only the NUL, so nothing of the value fits.
    EXPECT_EQ(Read("S", "K", 1), "");
}

TEST_F(ProfileFile, WritesReplaceInPlaceAppendKeysAndSectionsAndKeepOtherLines) {
    ASSERT_TRUE(platform::WriteFileAtomically(
        file,
        "; keep me\r\n[LastSeqUsed]\r\nMeasurePoint=41\r\nOther = x\r\n\r\n[Next]\r\nA=1\r\n"));
    // Section and key are matched without case. The replaced line keeps the file's spelling
    // "MeasurePoint" and its CR LF line end.
    ASSERT_TRUE(platform::WritePrivateProfileString("lastseqused", "measurepoint", "42", file));
    // A new key goes after the section's last key line, which is "Other = x", and before the blank
    // line that precedes [Next].
    ASSERT_TRUE(platform::WritePrivateProfileString("LastSeqUsed", "New", "v", file));
    // A new section is appended at the end of the file, with the file's CR LF line ends.
    ASSERT_TRUE(platform::WritePrivateProfileString("Added", "K", "1", file));
    EXPECT_EQ(platform::ReadWholeFile(file),
              "; keep me\r\n[LastSeqUsed]\r\nMeasurePoint=42\r\nOther = x\r\nNew=v\r\n\r\n"
              "[Next]\r\nA=1\r\n[Added]\r\nK=1\r\n");
}

TEST_F(ProfileFile, WriteCreatesAMissingFileButNotItsFolder) {
    ASSERT_TRUE(platform::WritePrivateProfileString("LastSeqUsed", "MeasurePoint", "1", file));
    // A file created from nothing gets LF line ends and no byte order mark.
    EXPECT_EQ(platform::ReadWholeFile(file), "[LastSeqUsed]\nMeasurePoint=1\n");
    const std::string nested = (folder / "no" / "part.ini").string();
    // The routine creates the file but never a missing folder: the call fails and leaves no folder
    // behind.
    EXPECT_FALSE(platform::WritePrivateProfileString("S", "K", "1", nested));
    EXPECT_FALSE(fs::exists(folder / "no"));
}

TEST_F(ProfileFile, AtomicWriteLeavesNoTemporaryFilesAndKeepsTheBom) {
    // The file starts with the UTF-8 byte order mark, and the rewritten file must keep it ahead of
    // the header.
    ASSERT_TRUE(platform::WriteFileAtomically(file, "\xEF\xBB\xBF[S]\nK=1\n"));
    ASSERT_TRUE(platform::WritePrivateProfileString("S", "K", "2", file));
    EXPECT_EQ(platform::ReadWholeFile(file), "\xEF\xBB\xBF[S]\nK=2\n");
    // Only part.ini may remain in the folder. Any file the atomic write used on the way must be
    // gone once the call returns.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(ProfileFile, WriteFailsAndChangesNothingWhenThePathCannotBeRead) {
    // A folder where the file should be: it exists but cannot be read as a file.
    fs::create_directories(file);
    // The path exists but cannot be read as a file. The write fails instead of replacing the
    // folder, and a later read still gives the default.
    EXPECT_FALSE(platform::WritePrivateProfileString("S", "K", "2", file));
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(Read("S", "K", 4096, "none"), "none");
}

TEST_F(ProfileFile, NullSectionListsSectionsAndNullKeyListsKeysOnceEach) {
    // With no file, the section list is empty (a count of 0), not the default.
    EXPECT_EQ(List(std::nullopt).first, "") << "missing file";
    ASSERT_TRUE(platform::WriteFileAtomically(
        file, "[Alpha]\nx=1\n; note\nY = 2\nx=3\n[beta]\n[ALPHA]\nz=4\n[Gamma]\nw\n"));
    using namespace std::string_literals;
    // Sections come in the order they first appear, each under its first spelling. [ALPHA] repeats
    // "Alpha", so it is left out.
    EXPECT_EQ(List(std::nullopt).first, "Alpha\0beta\0Gamma\0"s);
    EXPECT_EQ(List(std::nullopt).second, "Alpha\0beta\0Gamma\0\0"s) << "a final NUL";
    // Only the first [Alpha] is listed. The second "x" is a duplicate and is dropped, z=4 belongs
    // to the later [ALPHA], and the "; note" line is no key.
    EXPECT_EQ(List("alpha"s).first, "x\0Y\0"s) << "the first section of the name";
    // A section without keys lists none, and gives the default ("x") as a value instead.
    EXPECT_EQ(List("Gamma"s), std::pair("x"s, "x"s)) << "a line without = is no key";
    EXPECT_EQ(List("beta"s), std::pair("x"s, "x"s));
    EXPECT_EQ(List("Missing"s), std::pair("x"s, "x"s));
}

// The whole list is "ABC\0DEF\0éé\0\0", which is 3+1+3+1+4+1+1 = 14 bytes. A smaller size keeps at
// most size - 2 bytes of names, never splits a character, and ends with two NULs.
TEST_F(ProfileFile, AListThatDoesNotFitIsCutToTheSizeLessTwo) {
    using namespace std::string_literals;
    ASSERT_TRUE(platform::WriteFileAtomically(file, "[ABC]\n[DEF]\n[\xC3\xA9\xC3\xA9]\n"));
    const struct {
        uint32_t size;
        std::string kept;
    } cases[] = {
        {14, "ABC\0DEF\0\xC3\xA9\xC3\xA9\0"s},  // fits with its final NUL
        {13, "ABC\0DEF\0\xC3\xA9"s},            // 11 bytes would split a character: 10 are kept
        {12, "ABC\0DEF\0\xC3\xA9"s},            // size - 2, the last name without its NUL
        {6, "ABC\0"s},
        {5, "ABC"},
        {2, ""},
        {0, ""},
    };
    for (const auto& c : cases) {
        // Example: size 13 allows 11 bytes. 11 bytes would split the second "é", so "ABC\0DEF\0é"
        // (10 bytes) is kept.
        const auto [kept, buffer] = List(std::nullopt, c.size);
        EXPECT_EQ(kept, c.kept) << c.size;
        // Only for sizes 2 to 13 do the two NULs follow what is kept. Size 14 fits whole, and
        // below 2 no NUL pair fits.
        if (c.size >= 2 && c.size < 14) {
            EXPECT_EQ(buffer, c.kept + "\0\0"s) << c.size;
        }
    }
}

TEST_F(ProfileFile, NullKeyDeletesTheSectionAndNullValueTheKey) {
    ASSERT_TRUE(
        platform::WriteFileAtomically(file, "; top\n[A]\nx=1\ny=2\nX=3\n[B]\nz=1\n[a]\nw=5\n"));
    // Both x=1 and X=3 go, so every line of that key name in [A] is removed, whatever its case.
    // y=2 and the other sections stay.
    ASSERT_TRUE(platform::WritePrivateProfileString("A", "x", std::nullopt, file));
    EXPECT_EQ(platform::ReadWholeFile(file), "; top\n[A]\ny=2\n[B]\nz=1\n[a]\nw=5\n");
    // Both [A] (still holding y=2) and [a] with w=5 are removed, headers and key lines together.
    // The top comment and [B] stay.
    ASSERT_TRUE(platform::WritePrivateProfileString("a", std::nullopt, std::nullopt, file));
    EXPECT_EQ(platform::ReadWholeFile(file), "; top\n[B]\nz=1\n") << "every section of the name";
    // Deleting what is not there changes nothing, and a null section writes nothing and fails.
    ASSERT_TRUE(platform::WritePrivateProfileString("B", "missing", std::nullopt, file));
    ASSERT_TRUE(platform::WritePrivateProfileString("Missing", std::nullopt, std::nullopt, file));
    EXPECT_FALSE(platform::WritePrivateProfileString(std::nullopt, "k", "v", file));
    // None of the three calls above changed the file.
    EXPECT_EQ(platform::ReadWholeFile(file), "; top\n[B]\nz=1\n");
}

TEST_F(ProfileFile, DeletingFromAMissingFileCreatesNothing) {
    // Both deletions report success, yet no file is created for them.
    EXPECT_TRUE(platform::WritePrivateProfileString("S", std::nullopt, std::nullopt, file));
    EXPECT_TRUE(platform::WritePrivateProfileString("S", "K", std::nullopt, file));
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(ProfileFile, BackslashesInTheFileNameAreSeparators) {
    // The path joins its last part with a backslash, as a Windows program would write it.
    const std::string windowsStyle = (folder / "nested").string() + "\\part.ini";
    fs::create_directories(folder / "nested");
    ASSERT_TRUE(platform::WritePrivateProfileString("S", "K", "1", windowsStyle));
    // The value lands in nested/part.ini, so the backslash was taken as a folder separator on this
    // system too.
    EXPECT_EQ(platform::ReadWholeFile((folder / "nested" / "part.ini").string()), "[S]\nK=1\n");
}

// Qt sets the C library's locale from the environment. Under Turkish rules "i" and "I" are no
// pair, but section and key names fold their ASCII letters only: the counter is found and
// replaced where it stands.
TEST_F(ProfileFile, NamesMatchWhateverTheCLibrarysLocale) {
    testing_support::CLocaleScope locale;
    // Set is given two locale names to try. If neither can be set, the test fails here instead of
    // passing quietly under the default locale.
    ASSERT_TRUE(locale.Set({"tr_TR.UTF-8", "Turkish_Turkey.1254"}));
    ASSERT_TRUE(platform::WriteFileAtomically(file, "[LASTSEQUSED]\nMEASUREPOINT=5\n"));
    EXPECT_EQ(Read("LastSeqUsed", "MeasurePoint"), "5");
    EXPECT_EQ(Read("lastseqused", "measurepoint"), "5");
    ASSERT_TRUE(platform::WritePrivateProfileString("LastSeqUsed", "MeasurePoint", "6", file));
    // Only the value changes; the file's upper-case header and key stay as they were.
    EXPECT_EQ(platform::ReadWholeFile(file), "[LASTSEQUSED]\nMEASUREPOINT=6\n");
    // The two keys differ only in case, so they count as one name.
    ASSERT_TRUE(platform::WriteFileAtomically(file, "[S]\nMeasurePoint=1\nMEASUREPOINT=2\n"));
    using namespace std::string_literals;
    // The name is listed once, spelled as its first line spells it.
    EXPECT_EQ(List("s"s).first, "MeasurePoint\0"s) << "a name is listed once";
}

namespace {

using namespace std::string_literals;

// One call of a profile routine on a file, and what it gives and leaves.
struct ProfileCase {
    const char* name;
    std::optional<std::string> before;  // the file before the call; std::nullopt: no file
    // The call chooses the routine: Get calls GetPrivateProfileString, Write calls
    // WritePrivateProfileString.
    enum { Get, Write } call;
    std::optional<std::string> section, key;
    std::optional<std::string> value;  // the value written, or the default read
    std::string result;                // Get: the buffer; Write: "ok" or "failed"
    std::optional<std::string> after;  // the file after the call; std::nullopt: no file
};

// Lets the case tables write null in any optional field, which stands for "no file", a null
// section or key, or a deleting write.
constexpr std::nullopt_t null = std::nullopt;

// ASCII text as UTF-16 with its byte order mark.
std::string Utf16LE(const std::string& ascii) {
    // Each ASCII byte is followed by a zero byte after the FF FE mark. This holds only for ASCII:
    // a byte above 0x7F would not become its UTF-16 unit.
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += {c, '\0'};
    return out;
}
std::string Utf16BE(const std::string& ascii) {
    // The big-endian form puts the zero byte first, after the FE FF mark.
    std::string out = "\xFE\xFF";
    for (char c : ascii) out += {'\0', c};
    return out;
}

// Runs one ProfileCase at a time against the fixture's file. A table of cases can then state each
// call with its file before and after.
class ProfileTable : public ProfileFile {
  protected:
    void Check(const ProfileCase& c) {
        SCOPED_TRACE(c.name);
        // The file from the previous case is removed, so every case starts from its own before. A
        // null before leaves no file at all.
        std::filesystem::remove(file);
        if (c.before) {
            // An ASSERT in this helper ends only this Check, and the loop goes on with the next
            // case.
            ASSERT_TRUE(platform::WriteFileAtomically(file, *c.before));
        }
        std::string result;
        if (c.call == ProfileCase::Get) {
            // The returned count is ignored, and the whole 4096-byte buffer is compared. A list
            // case therefore expects its final NULs, as in "k\0\0".
            platform::GetPrivateProfileString(c.section, c.key, c.value.value_or(""), result, 4096,
                                              file);
        } else {
            result = platform::WritePrivateProfileString(c.section, c.key, c.value, file)
                         ? "ok"
                         : "failed";
        }
        EXPECT_EQ(result, c.result);
        // An after of null expects no file. Otherwise the file's bytes must equal after exactly,
        // line ends and encoding included.
        EXPECT_EQ(platform::ReadWholeFile(file), c.after);
    }
};

}  // namespace

// The everyday behaviour of the Windows routines (checked against them, see
// tests/reference/README.md).
TEST_F(ProfileTable, BehavesAsTheWindowsRoutines) {
    // A null section lists sections and a null key lists keys. A missing file gives "\0" for a
    // section list, but the default for a key list. A header such as "[a]b] x" names "a]b": it
    // ends at its last ']', and the text after it is ignored. Keys before the first header belong
    // to section "", and they win over a later "[]".
    const ProfileCase cases[] = {
        {"default loses its trailing spaces", "[s]\nk=1\n", ProfileCase::Get, "s", "x", "abc  ",
         "abc", "[s]\nk=1\n"},
        {"a default of spaces keeps one", "[s]\nk=1\n", ProfileCase::Get, "s", "x", "   ", " ",
         "[s]\nk=1\n"},
        {"keys of a missing file: the default", null, ProfileCase::Get, "s", null, "def", "def",
         null},
        {"keys of a missing section: the default", "[a]\nk=1\n", ProfileCase::Get, "s", null, "def",
         "def", "[a]\nk=1\n"},
        {"keys of a section without keys: the default", "[s]\nw\n[a]\nk=1\n", ProfileCase::Get, "s",
         null, "def", "def", "[s]\nw\n[a]\nk=1\n"},
        {"sections of a missing file: an empty list", null, ProfileCase::Get, null, null, "def",
         "\0"s, null},
        {"a null section writes nothing and fails", "[s]\nk=1\n", ProfileCase::Write, null, "k",
         "v", "failed", "[s]\nk=1\n"},
        {"the value a line holds already leaves it alone", "[s]\n k = 1 \n", ProfileCase::Write,
         "s", "k", "1", "ok", "[s]\n k = 1 \n"},
        {"a quoted value is rewritten", "[s]\nk=\"1\"\n", ProfileCase::Write, "s", "k", "1", "ok",
         "[s]\nk=1\n"},
        {"'[' without ']' is no header", "[s\nk=1\n", ProfileCase::Get, "s", "k", "def", "def",
         "[s\nk=1\n"},
        {"'[' without ']' lists no section", "[s\nk=1\n", ProfileCase::Get, null, null, "def",
         "\0"s, "[s\nk=1\n"},
        {"a header names up to its last ']'", "[a]b] x\nk=1\n", ProfileCase::Get, "a]b", "k", "def",
         "1", "[a]b] x\nk=1\n"},
        {"... and is listed so", "[a]b]\nk=1\n", ProfileCase::Get, null, null, "def", "a]b\0\0"s,
         "[a]b]\nk=1\n"},
        {"a key before the first header: section \"\"", "k=1\n[s]\nj=2\n", ProfileCase::Get, "",
         "k", "def", "1", "k=1\n[s]\nj=2\n"},
        {"... listed under \"\"", "[s\nk=1\n[t]\nj=2\n", ProfileCase::Get, "", null, "def",
         "k\0\0"s, "[s\nk=1\n[t]\nj=2\n"},
        {"... written at the top", "[s]\nj=2\n", ProfileCase::Write, "", "k", "v", "ok",
         "k=v\n[s]\nj=2\n"},
        {"... after the keys there", "k=1\n[s]\nj=2\n", ProfileCase::Write, "", "n", "v", "ok",
         "k=1\nn=v\n[s]\nj=2\n"},
        {"[] comes after the top lines, which win", "[]\nk=1\n", ProfileCase::Get, "", "k", "def",
         "def", "[]\nk=1\n"},
        {"a line without '=' is not found", "[s]\nw\n", ProfileCase::Get, "s", "w", "def", "def",
         "[s]\nw\n"},
        {"... nor listed", "[s]\nw\nk=1\n", ProfileCase::Get, "s", null, "def", "k\0\0"s,
         "[s]\nw\nk=1\n"},
        {"';' begins an ordinary key", "[s]\n;x=1\n", ProfileCase::Get, "s", ";x", "def", "1",
         "[s]\n;x=1\n"},
        {"'#' begins an ordinary key", "[s]\n#x=1\n", ProfileCase::Get, "s", "#x", "def", "1",
         "[s]\n#x=1\n"},
        {"a ';' key is a comment to key lists, a '#' key is not", "[s]\n;x=1\n#y=2\nk=3\n",
         ProfileCase::Get, "s", null, "def", "#y\0k\0\0"s, "[s]\n;x=1\n#y=2\nk=3\n"},
        {"... after blanks too", "[s]\n ;x=1\nk=3\n", ProfileCase::Get, "s", null, "def", "k\0\0"s,
         "[s]\n ;x=1\nk=3\n"},
        {"... in the top lines too", ";x=1\nk=2\n[s]\n", ProfileCase::Get, "", null, "def",
         "k\0\0"s, ";x=1\nk=2\n[s]\n"},
        {"... so a section of ';' keys lists none: the default", "[s]\n;x=1\n", ProfileCase::Get,
         "s", null, "def", "def", "[s]\n;x=1\n"},
        {"... but is found by its name", "[s]\n ;x = 1\n", ProfileCase::Get, "s", ";x", "def", "1",
         "[s]\n ;x = 1\n"},
        {"';' inside a name is no comment", "[s]\nx;y=1\nk=3\n", ProfileCase::Get, "s", null, "def",
         "x;y\0k\0\0"s, "[s]\nx;y=1\nk=3\n"},
        {"';' and '#' sections are listed", "[;s]\nk=1\n[#t]\nj=2\n[u]\n", ProfileCase::Get, null,
         null, "def", ";s\0#t\0u\0\0"s, "[;s]\nk=1\n[#t]\nj=2\n[u]\n"},
        {"... and list their keys", "[;s]\nk=1\n", ProfileCase::Get, ";s", null, "def", "k\0\0"s,
         "[;s]\nk=1\n"},
        {"a ';' key is replaced in place", "[s]\n;x=1\n", ProfileCase::Write, "s", ";x", "2", "ok",
         "[s]\n;x=2\n"},
        {"... added", "[s]\nk=1\n", ProfileCase::Write, "s", ";x", "2", "ok", "[s]\nk=1\n;x=2\n"},
        {"... and deleted", "[s]\n;x=1\nk=2\n", ProfileCase::Write, "s", ";x", null, "ok",
         "[s]\nk=2\n"},
        {"an empty value is found", "[s]\nk=\n", ProfileCase::Get, "s", "k", "def", "",
         "[s]\nk=\n"},
        {"deleting the only section empties the file", "[s]\nk=1\n", ProfileCase::Write, "s", null,
         null, "ok", ""},
    };
    // Each case runs on its own file, so a failed case leaves the others to report.
    for (const auto& c : cases) Check(c);
}

// A line "=v" is a key with the empty name.
TEST_F(ProfileTable, TheEmptyKeyNameIsAKeyLikeAnyOther) {
    // A key name is trimmed before it is matched, both in the file and in the call, so "  " finds
    // the line "=1" just as "" does.
    const ProfileCase cases[] = {
        {"the empty key name finds '=v'", "[s]\nk=1\n=v\n", ProfileCase::Get, "s", "", "def", "v",
         "[s]\nk=1\n=v\n"},
        {"... trimmed, as is the name asked for", "[s]\n = v \n", ProfileCase::Get, "s", "  ",
         "def", "v", "[s]\n = v \n"},
        {"... in the top lines", "=v\n[s]\nk=1\n", ProfileCase::Get, "", "", "def", "v",
         "=v\n[s]\nk=1\n"},
        {"... and gives the default where no line has it", "[s]\nk=1\n", ProfileCase::Get, "s", "",
         "def", "def", "[s]\nk=1\n"},
        {"it is written as '=v'", "[s]\nk=1\n", ProfileCase::Write, "s", "", "v", "ok",
         "[s]\nk=1\n=v\n"},
        {"... in place", "[s]\n=1\nk=2\n", ProfileCase::Write, "s", "  ", "v", "ok",
         "[s]\n=v\nk=2\n"},
        {"... and deleted", "[s]\n=1\nk=2\n", ProfileCase::Write, "s", "", null, "ok",
         "[s]\nk=2\n"},
    };
    for (const auto& c : cases) Check(c);
}

// A key list leaves the empty name out: listed, it would end the list where it stands (Wine
// lists it, and so loses the names after it, or all of them when it comes first).
TEST_F(ProfileTable, KeyListsLeaveTheEmptyNameOut) {
    // With a null key, the empty name is skipped wherever it stands. Alone, it leaves the list
    // empty, and the default comes back.
    const ProfileCase cases[] = {
        {"first", "[s]\n=v\nk=1\n", ProfileCase::Get, "s", null, "def", "k\0\0"s, "[s]\n=v\nk=1\n"},
        {"last", "[s]\nk=1\n=v\n", ProfileCase::Get, "s", null, "def", "k\0\0"s, "[s]\nk=1\n=v\n"},
        {"alone: no key, the default", "[s]\n=v\n", ProfileCase::Get, "s", null, "def", "def",
         "[s]\n=v\n"},
    };
    for (const auto& c : cases) Check(c);
}

// A written value loses its leading blanks, as Windows writes it; its trailing ones stay.
TEST_F(ProfileTable, AWrittenValueLosesItsLeadingBlanks) {
    // Blanks are stripped from the front of the value only, and only ASCII ones. When the stripped
    // value equals what the line holds already, the line is left untouched, spaces and all.
    const ProfileCase cases[] = {
        {"leading spaces", "[s]\nk=1\n", ProfileCase::Write, "s", "k", "  spaced  ", "ok",
         "[s]\nk=spaced  \n"},
        {"... of a new key", "[s]\nk=1\n", ProfileCase::Write, "s", "j", "  spaced  ", "ok",
         "[s]\nk=1\nj=spaced  \n"},
        {"... of the empty key name", "[s]\n=1\n", ProfileCase::Write, "s", "", "  v  ", "ok",
         "[s]\n=v  \n"},
        {"... of a new file", null, ProfileCase::Write, "s", "k", " v", "ok", "[s]\nk=v\n"},
        {"leading tabs", "[s]\nk=1\n", ProfileCase::Write, "s", "k", "\t\tv\t", "ok",
         "[s]\nk=v\t\n"},
        {"every ASCII blank", "[s]\nk=1\n", ProfileCase::Write, "s", "k", " \t\v\f\r\n v", "ok",
         "[s]\nk=v\n"},
        {"not a no-break space", "[s]\nk=1\n", ProfileCase::Write, "s", "k", "\xC2\xA0v", "ok",
         "[s]\nk=\xC2\xA0v\n"},
        {"only spaces: an empty value", "[s]\nk=1\n", ProfileCase::Write, "s", "k", "   ", "ok",
         "[s]\nk=\n"},
        {"only tabs: an empty value", "[s]\nk=1\n", ProfileCase::Write, "s", "k", "\t\t", "ok",
         "[s]\nk=\n"},
        {"only spaces where the value is empty: no change", "[s]\n k = \n", ProfileCase::Write, "s",
         "k", "   ", "ok", "[s]\n k = \n"},
        {"the value held, after spaces: no change", "[s]\nk=v\n", ProfileCase::Write, "s", "k",
         "  v", "ok", "[s]\nk=v\n"},
    };
    for (const auto& c : cases) Check(c);
}

// Encodings and line ends: each file is read in its own and written back in it.
TEST_F(ProfileTable, ReadsAndWritesEveryEncodingAndLineEnd) {
    // The first line end found becomes the file's line end for new lines. A file that cannot be
    // read as text (UTF-16 of an odd length, a lone surrogate, or NUL bytes without a mark) reads
    // as empty, and a write to it fails without touching it.
    const ProfileCase cases[] = {
        {"CR: read", "[s]\rk=1\rj=2\r", ProfileCase::Get, "s", "j", "def", "2", "[s]\rk=1\rj=2\r"},
        {"CR: replaced in place", "[s]\rk=1\r", ProfileCase::Write, "s", "k", "2", "ok",
         "[s]\rk=2\r"},
        {"CR: a new key", "[s]\rk=1\r", ProfileCase::Write, "s", "j", "2", "ok", "[s]\rk=1\rj=2\r"},
        {"CR LF: a new section", "[s]\r\nk=1\r\n", ProfileCase::Write, "t", "j", "2", "ok",
         "[s]\r\nk=1\r\n[t]\r\nj=2\r\n"},
        {"the first line end is the file's", "[s]\r\nk=1\nx=0\r", ProfileCase::Write, "s", "j", "2",
         "ok", "[s]\r\nk=1\nx=0\rj=2\r\n"},
        {"a last line without an end gets one", "[s]\nk=1", ProfileCase::Write, "s", "j", "2", "ok",
         "[s]\nk=1\nj=2\n"},
        {"a replaced last line keeps having none", "[s]\nk=1", ProfileCase::Write, "s", "k", "2",
         "ok", "[s]\nk=2"},
        {"UTF-8 with a BOM", "\xEF\xBB\xBF[s]\nk=1\n", ProfileCase::Write, "s", "k", "2", "ok",
         "\xEF\xBB\xBF[s]\nk=2\n"},
        {"UTF-8 with a BOM: read", "\xEF\xBB\xBF[s]\nk=1\n", ProfileCase::Get, "s", "k", "def", "1",
         "\xEF\xBB\xBF[s]\nk=1\n"},
        {"UTF-16LE: read", Utf16LE("[s]\r\nk=1\r\n"), ProfileCase::Get, "s", "k", "def", "1",
         Utf16LE("[s]\r\nk=1\r\n")},
        {"UTF-16LE: written back", Utf16LE("[s]\r\nk=1\r\n"), ProfileCase::Write, "s", "k", "2",
         "ok", Utf16LE("[s]\r\nk=2\r\n")},
        {"UTF-16LE with CR: a new key", Utf16LE("[s]\rk=1\r"), ProfileCase::Write, "s", "j", "2",
         "ok", Utf16LE("[s]\rk=1\rj=2\r")},
        {"UTF-16BE: read", Utf16BE("[s]\nk=1\n"), ProfileCase::Get, null, null, "def", "s\0\0"s,
         Utf16BE("[s]\nk=1\n")},
        {"UTF-16BE: written back", Utf16BE("[s]\nk=1\n"), ProfileCase::Write, "s", "k", "2", "ok",
         Utf16BE("[s]\nk=2\n")},
        {"UTF-16 beyond ASCII and the basic plane",
         "\xFF\xFE[\0s\0]\0\n\0k\0=\0\xE9\0\x3D\xD8\x00\xDE\n\0"s, ProfileCase::Get, "s", "k",
         "def", "\xC3\xA9\xF0\x9F\x98\x80",
         "\xFF\xFE[\0s\0]\0\n\0k\0=\0\xE9\0\x3D\xD8\x00\xDE\n\0"s},
        {"UTF-16 of an odd length: read as empty", Utf16LE("[s]\nk=1\n") + "x", ProfileCase::Get,
         "s", "k", "def", "def", Utf16LE("[s]\nk=1\n") + "x"},
        {"... and never rewritten", Utf16LE("[s]\nk=1\n") + "x", ProfileCase::Write, "s", "k", "2",
         "failed", Utf16LE("[s]\nk=1\n") + "x"},
        {"UTF-16 with a lone surrogate is never rewritten", Utf16LE("[s]\nk=") + "\x3D\xD8"s,
         ProfileCase::Write, "s", "k", "2", "failed", Utf16LE("[s]\nk=") + "\x3D\xD8"s},
        // UTF-16 without its mark holds NUL bytes: its lines cannot be found, so it must not be
        // appended to in another encoding.
        {"NUL bytes without a mark: read as empty", Utf16LE("[s]\r\nk=7\r\n").substr(2),
         ProfileCase::Get, "s", "k", "def", "def", Utf16LE("[s]\r\nk=7\r\n").substr(2)},
        {"... and never rewritten", Utf16LE("[s]\r\nk=7\r\n").substr(2), ProfileCase::Write, "s",
         "k", "1", "failed", Utf16LE("[s]\r\nk=7\r\n").substr(2)},
        // A U+FEFF after the byte order mark is text of the file: an edit elsewhere keeps it.
        {"UTF-16LE text that begins with U+FEFF keeps it",
         "\xFF\xFE\xFF\xFE"s + Utf16LE("x\n[s]\nk=1\n").substr(2), ProfileCase::Write, "s", "k",
         "2", "ok", "\xFF\xFE\xFF\xFE"s + Utf16LE("x\n[s]\nk=2\n").substr(2)},
        {"UTF-16BE text that begins with U+FEFF keeps it",
         "\xFE\xFF\xFE\xFF"s + Utf16BE("x\n[s]\nk=1\n").substr(2), ProfileCase::Write, "s", "k",
         "2", "ok", "\xFE\xFF\xFE\xFF"s + Utf16BE("x\n[s]\nk=2\n").substr(2)},
        {"a new file is UTF-8 with LF", null, ProfileCase::Write, "s", "k", "v", "ok",
         "[s]\nk=v\n"},
        {"an edit changes only its line", "[s]\r\n a = 1 \r\nk=1\n", ProfileCase::Write, "s", "k",
         "2", "ok", "[s]\r\n a = 1 \r\nk=2\n"},
    };
    // Every case must come back in its own encoding, so each after is built the same way as its
    // before.
    for (const auto& c : cases) Check(c);
}

// A file that cannot be replaced: the call fails and the file stays.
TEST_F(ProfileFile, WriteFailsWhenTheFileCannotBeReplaced) {
    ASSERT_TRUE(platform::WriteFileAtomically(file, "[S]\nK=1\n"));
    // The hook returns an error number for a chosen step of the atomic write. Here only the rename
    // fails, with EIO, and every other step goes through.
    platform::SetWriteFaultForTesting(
        [](platform::WriteStep step) { return step == platform::WriteStep::Rename ? EIO : 0; });
    EXPECT_FALSE(platform::WritePrivateProfileString("S", "K", "2", file));
    // The empty hook switches faults off again. EXPECT does not return early, so this line always
    // runs and later tests are not affected.
    platform::SetWriteFaultForTesting({});
    EXPECT_EQ(platform::ReadWholeFile(file), "[S]\nK=1\n");
}

TEST_F(ProfileFile, AReadOnlyFileIsNotReplaced) {
    ASSERT_TRUE(platform::WriteFileAtomically(file, "[S]\nK=1\n"));
    // Owner-read only, so the file cannot be replaced, and the unchanged content shows that the
    // failed write left it whole.
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_FALSE(platform::WritePrivateProfileString("S", "K", "2", file));
    EXPECT_EQ(platform::ReadWholeFile(file), "[S]\nK=1\n");
    // Writable again, so that the folder can be removed on every system.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}
