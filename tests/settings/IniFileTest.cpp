/*
 * Checks the INI helpers CopyIniFile, ClearIniFile, GetIniKeys and GetIniSections against real
 * files in a temporary folder. Each case writes its input with the folder's File helper, runs one
 * helper, then compares the whole resulting file text. Copies merge key by key into the target,
 * and clears remove sections but keep the lines before the first one. A missing file is read back
 * as the marker "<missing>", so checks can tell an absent file from an empty one.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"
#include "platform/system/Files.h"
#include "settings/IniFile.h"

using namespace modUtilities;

namespace {

class IniFileTest : public ::testing::Test {
  protected:
    std::string Content(const std::string& path) const {
        // The optional from ReadWholeFile is empty when the file cannot be read, and that becomes
        // "<missing>".
        return platform::ReadWholeFile(path).value_or("<missing>");
    }
    testing_support::TempFolder m_Folder;
    // Both paths point into the fixture's folder; neither file exists until a case writes it.
    std::string source = m_Folder / "source.ini";
    std::string target = m_Folder / "target.ini";
};

}  // namespace

TEST_F(IniFileTest, CopyOverwritesAndAddsKeysAndKeepsTheTargetsOthers) {
    m_Folder.File("source.ini",
                  "; not copied\n[A]\nx=1\n\ny = 2\n[Empty]\n; nothing here\n[B]\nz=\n");
    m_Folder.File("target.ini", "[A]\nx=9\nw=5\n[C]\nk=v\n");
    CopyIniFile(source, target);
    // Tracing the merge: x is overwritten from 9 to 1 and w is kept. "y = 2" is added as "y=2",
    // and [C] stays in place. [Empty] and the comments are not copied, and [B] is appended at the
    // end.
    EXPECT_EQ(Content(target), "[A]\nx=1\nw=5\ny=2\n[C]\nk=v\n[B]\nz=\n");
    EXPECT_EQ(Content(source),
              "; not copied\n[A]\nx=1\n\ny = 2\n[Empty]\n; nothing here\n[B]\nz=\n");
}

// Key lists take a key that begins with ";" for a comment, so it is not copied; "#" keys are.
TEST_F(IniFileTest, CopyLeavesOutSemicolonKeysAndSectionsOfOnlyThose) {
    m_Folder.File("source.ini", "[A]\n;x=1\n#y=2\nk=3\n[B]\n ;only=1\n");
    std::vector<std::string> names;
    // ";x" is left out of the list, so A has two keys: "#y" and "k".
    EXPECT_EQ(GetIniKeys(source, "A", names), 2);
    EXPECT_EQ(names, (std::vector<std::string>{"#y", "k"}));
    CopyIniFile(source, target);
    EXPECT_EQ(Content(target), "[A]\n#y=2\nk=3\n");
}

TEST_F(IniFileTest, CopyIntoAMissingTargetCreatesItAndAMissingSourceDoesNothing) {
    m_Folder.File("source.ini", "[S]\nk=v\n");
    CopyIniFile(source, target);
    EXPECT_EQ(Content(target), "[S]\nk=v\n");
    CopyIniFile(m_Folder / "missing.ini", m_Folder / "other.ini");
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "other.ini"));
}

TEST_F(IniFileTest, ClearDeletesEverySectionAndCreatesNothing) {
    m_Folder.File("target.ini", "; header\n[A]\nx=1\n; inside A\n[B]\ny=2\n[a]\nz=3\n");
    ClearIniFile(target);
    EXPECT_EQ(Content(target), "; header\n");
    ClearIniFile(m_Folder / "missing.ini");
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "missing.ini"));
}

TEST_F(IniFileTest, NameListsEndWithTheLastNameThatFitsWhole) {
    std::string content;
    for (int i = 0; i < 300; ++i) content += "[Section" + std::to_string(10000000 + i) + "]\nk=v\n";
    m_Folder.File("source.ini", content);
    std::vector<std::string> names;
    // Each name takes 15 characters and its NUL: 4094 / 16 = 255 whole names.
    EXPECT_EQ(GetIniSections(source, names), 255);
    ASSERT_EQ(names.size(), 255u);
    EXPECT_EQ(names.front(), "Section10000000");
    EXPECT_EQ(names.back(), "Section10000254");

    // The same vector that held 255 section names ends with only the one key.
    EXPECT_EQ(GetIniKeys(source, "Section10000007", names), 1);
    EXPECT_EQ(names, std::vector<std::string>{"k"}) << "grown to the count";

    // With no section or no file, the count is 0 and the vector keeps its earlier contents.
    names = {"kept"};
    EXPECT_EQ(GetIniKeys(source, "Missing", names), 0);
    EXPECT_EQ(GetIniSections(m_Folder / "missing.ini", names), 0);
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

namespace {

// ASCII text as UTF-16LE with its byte order mark.
std::string Utf16LE(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    // Each ASCII byte becomes two bytes, the byte followed by a zero high byte.
    for (char c : ascii) out += {c, '\0'};
    return out;
}

}  // namespace

TEST_F(IniFileTest, AUtf16FileIsCopiedFromAndClearedInItsOwnEncoding) {
    m_Folder.File("source.ini", Utf16LE("; top\r\n[A]\r\nx=1\r\n[B]\r\ny=2\r\n"));
    CopyIniFile(source, target);
    // Copying from UTF-16 into a new target writes LF line ends.
    EXPECT_EQ(Content(target), "[A]\nx=1\n[B]\ny=2\n") << "a new file is UTF-8";
    ClearIniFile(source);
    // The cleared source stays UTF-16LE with its byte order mark and CRLF, and keeps only its
    // header comment.
    EXPECT_EQ(Content(source), Utf16LE("; top\r\n"));
}
