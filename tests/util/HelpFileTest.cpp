/*
 * Tests how the help module finds a help file and starts its viewer. The fixture points the
 * program folder at a temporary folder and clears the stored help file around each test.
 * RegisterInstallation writes an install directory into a sandboxed registry, which makes its Bin
 * folder a second place to search. FindHelpFile is judged by the path it stores, and each launcher
 * by the arguments a stub viewer records under the process id it returns.
 */
#include <gtest/gtest.h>

#include <set>

#include "HelpViewerStub.h"
#include "RegistrySandbox.h"
#include "TempFolder.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Files.h"
#include "platform/system/FilesForTesting.h"
#include "util/HelpFile.h"
#include "util/HelpFileForTesting.h"

using namespace modUtilities;
using Arguments = std::vector<std::string>;

namespace {

// The DEU-prefixed files below are this language's own; the English ENU files are the fallback for
// any language.
constexpr int32_t kGerman = 1031;
// A language with no prefix of its own: the case table shows it finding the English file as its
// very first candidate.
constexpr int32_t kUnlisted = 0x0C7F;

// A program folder and an installation, each of the test's own.
class HelpFileTest : public ::testing::Test {
  protected:
    // The override is set before anything reads the program folder. Emptying the stored help file
    // keeps an earlier test's value out.
    void SetUp() override {
        m_Program = m_Root.Folder("program");
        m_Install = m_Root.Folder("install");
        m_Root.Folder("install/Bin");
        platform::SetProgramFolderOverride(m_Program);
        SetProgramHelpFile("");
    }
    // Undoing the override and the stored file keeps later tests from seeing this test's folders.
    void TearDown() override {
        platform::SetProgramFolderOverride(std::nullopt);
        SetProgramHelpFile("");
    }
    // The install path is written with spaces on both sides, so the lookup must trim it to reach
    // install/Bin.
    void RegisterInstallation() const {
        m_Registry.Write(
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Pelmara\\Settings]\n"
            "\"InstallDirectory\"=\"  " +
            m_Install + " \"\n");
    }
    // What FindHelpFile reports for a candidate: the folder as it is joined with the name.
    std::string InProgram(const std::string& name) const { return m_Program + "\\" + name; }
    std::string InBin(const std::string& name) const { return m_Install + "\\Bin\\" + name; }

    // Made before SetUp moves the program folder, where the recording viewer is.
    testing_support::HelpViewerStub m_Viewer;
    testing_support::RegistrySandbox m_Registry;
    testing_support::TempFolder m_Root;
    std::string m_Program;
    std::string m_Install;
};

}  // namespace

TEST_F(HelpFileTest, CandidatesAreTriedInTheirOrder) {
    // Eight candidates alternate between the program folder and Bin, in the order own .chm,
    // English .chm, own .hlp, English .hlp. Each row places its files so that the named candidate
    // is the first to match.
    const struct {
        const char* what;
        int32_t language;
        std::vector<std::string> programFiles;
        std::vector<std::string> binFiles;
        int candidate;  // 0: none found
        std::string name;
    } cases[] = {
        {"own .chm here", kGerman, {"DEUOV.chm", "ENUOV.chm"}, {"DEUOV.chm"}, 1, "DEUOV.chm"},
        {"own .chm in Bin", kGerman, {"ENUOV.chm"}, {"DEUOV.chm"}, 2, "DEUOV.chm"},
        {"English .chm here", kGerman, {"ENUOV.chm", "DEUOV.hlp"}, {}, 3, "ENUOV.chm"},
        {"English .chm before own .hlp", kGerman, {"DEUOV.hlp"}, {"ENUOV.chm"}, 4, "ENUOV.chm"},
        {"own .hlp here", kGerman, {"DEUOV.hlp", "ENUOV.hlp"}, {"DEUOV.hlp"}, 5, "DEUOV.hlp"},
        {"own .hlp in Bin", kGerman, {"ENUOV.hlp"}, {"DEUOV.hlp"}, 6, "DEUOV.hlp"},
        {"English .hlp here", kGerman, {"ENUOV.hlp"}, {"ENUOV.hlp"}, 7, "ENUOV.hlp"},
        {"English .hlp in Bin", kGerman, {"FRAOV.chm"}, {"ENUOV.hlp"}, 8, "ENUOV.hlp"},
        {"unlisted language", kUnlisted, {"ENUOV.chm"}, {}, 1, "ENUOV.chm"},
        {"nothing", kGerman, {"DEUXY.chm", "DEUOV.txt"}, {"OV.chm"}, 0, ""},
    };
    // This is registered once so that every row can reach the Bin candidates.
    RegisterInstallation();
    for (const auto& c : cases) {
        for (const auto& name : c.programFiles) m_Root.File("program/" + name);
        for (const auto& name : c.binFiles) m_Root.File("install/Bin/" + name);
        // Stored before each search so that a failed search can be seen to leave the earlier value
        // untouched.
        SetProgramHelpFile("earlier.chm");
        EXPECT_EQ(FindHelpFile(c.language, "OV"), c.candidate != 0) << c.what;
        // Odd candidates lie in the program folder and even ones in Bin. For example, candidate 4
        // gives InBin("ENUOV.chm").
        const std::string expected = c.candidate == 0       ? "earlier.chm"
                                     : c.candidate % 2 == 1 ? InProgram(c.name)
                                                            : InBin(c.name);
        EXPECT_EQ(ProgramHelpFile(), expected) << c.what;
        // Removing each row's files lets the next row start from empty folders.
        for (const auto& name : c.programFiles) std::filesystem::remove(m_Program + "/" + name);
        for (const auto& name : c.binFiles) std::filesystem::remove(m_Install + "/Bin/" + name);
    }
}

TEST_F(HelpFileTest, WithoutTheSettingsKeyOnlyTheFirstCandidateIsTried) {
    m_Root.File("program/ENUOV.chm");
    // Without the registered installation, Bin is unknown and the English .chm in the program
    // folder is never reached.
    EXPECT_FALSE(FindHelpFile(kGerman, "OV")) << "the search ends at candidate 2";
    EXPECT_EQ(ProgramHelpFile(), "");
    m_Root.File("program/DEUOV.chm");
    EXPECT_TRUE(FindHelpFile(kGerman, "OV"));
    EXPECT_EQ(ProgramHelpFile(), InProgram("DEUOV.chm"));
}

TEST_F(HelpFileTest, AFolderOrAHiddenFileIsNoHelpFile) {
    RegisterInstallation();
    // A folder named like a help file is skipped, as is a dot-prefixed file, so the search falls
    // through to the English .hlp in Bin.
    m_Root.Folder("program/DEUOV.chm");
    m_Root.File("install/Bin/.DEUOV.chm");
    m_Root.File("install/Bin/ENUOV.hlp");
    EXPECT_TRUE(FindHelpFile(kGerman, "OV"));
    EXPECT_EQ(ProgramHelpFile(), InBin("ENUOV.hlp"));
}

// ".chm" in any letter case at the very end means HTML Help. A trailing space or a further suffix
// does not count, and text shorter than four characters, such as "chm", never does.
TEST_F(HelpFileTest, IsHtmlHelpLooksAtTheLastFourCharacters) {
    const struct {
        const char* file;
        bool html;
    } cases[] = {
        {"C:\\x.chm", true}, {"x.CHM", true}, {"x.cHm", true}, {".chm", true},
        {"x.hlp", false},    {"", false},     {"chm", false},  {"x.chm.bak", false},
        {"x.chm ", false},   {"xchm", false},
    };
    for (const auto& c : cases) {
        SetProgramHelpFile(c.file);
        EXPECT_EQ(IsHtmlHelp(), c.html) << c.file;
    }
}

TEST_F(HelpFileTest, LaunchersCallNothingWithoutAHelpFile) {
    SetProgramHelpFile("");
    // With no help file, each launcher returns 0 instead of a process id.
    EXPECT_EQ(ShowHelpContext(1, 30021), 0);
    EXPECT_EQ(ShowHelpContents(1), 0);
    EXPECT_EQ(ShowHelpIndex(1), 0);
    EXPECT_EQ(ShowHelpSearch(1), 0);
    EXPECT_EQ(ShowHelpOnHelp(1), 0);
    EXPECT_EQ(ShowHelpFileContext(1, "", 5), 0);
    EXPECT_EQ(CloseAllHelp(), 0);
}

TEST_F(HelpFileTest, HtmlHelpLaunchersOpenTheProgramHelpFile) {
    const std::string chm = m_Root.File("program/ENUOV.chm");
    const std::string hlp = m_Root.File("program/other.hlp");
    SetProgramHelpFile(chm);
    // The viewer gets each file as NativePath gives it.
    const std::string file = platform::NativePath(chm);
    const std::string other = platform::NativePath(hlp);

    // Each launcher returns the id of the viewer process it started, and the stub keys the
    // recorded call by that id.
    const int32_t context = ShowHelpContext(1, 30021);
    const int32_t index = ShowHelpIndex(1);
    const int32_t search = ShowHelpSearch(1);                  // contents, search, then topic 902
    EXPECT_EQ(ShowHelpOnHelp(1), 0);                           // contents, then topic 900
    const int32_t otherFile = ShowHelpFileContext(1, hlp, 7);  // still HTML Help
    const int32_t close = CloseAllHelp();
    for (const int32_t pid : {context, index, search, otherFile, close}) ASSERT_GT(pid, 0);

    // Nine calls in all: search adds a contents call and topic 902, and help on help makes two
    // calls while returning 0.
    const auto calls = m_Viewer.WaitForCalls(9);
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls.at(context), (Arguments{"context", file, "30021"}));
    EXPECT_EQ(calls.at(index), (Arguments{"index", file, "0"}));
    EXPECT_EQ(calls.at(search), (Arguments{"search", file, "0"}));
    EXPECT_EQ(calls.at(otherFile), (Arguments{"context", other, "7"}));
    EXPECT_EQ(calls.at(close), (Arguments{"close", "", "0"}));
    // The multiset compares every argument list regardless of order, including the calls without a
    // returned id, with contents expected twice.
    std::multiset<Arguments> all;
    for (const auto& [pid, arguments] : calls) all.insert(arguments);
    const std::multiset<Arguments> expected = {
        {"context", file, "30021"}, {"index", file, "0"},     {"contents", file, "0"},
        {"search", file, "0"},      {"context", file, "902"}, {"contents", file, "0"},
        {"context", file, "900"},   {"context", other, "7"},  {"close", "", "0"},
    };
    EXPECT_EQ(all, expected);
}

// With a .hlp file each launcher starts exactly one viewer call, and help on help uses its own
// verb instead of topics.
TEST_F(HelpFileTest, WinHelpLaunchersMakeOneCallEach) {
    const std::string hlp = m_Root.File("program/ENUOV.hlp");
    SetProgramHelpFile(hlp);
    const std::string file = platform::NativePath(hlp);  // as the viewer gets it
    const int32_t context = ShowHelpContext(1, 30022);
    const int32_t contents = ShowHelpContents(1);
    const int32_t index = ShowHelpIndex(1);
    const int32_t search = ShowHelpSearch(1);
    const int32_t helpOnHelp = ShowHelpOnHelp(1);
    EXPECT_EQ(CloseAllHelp(), 0) << "only HTML Help closes its windows";
    const std::map<int32_t, Arguments> expected = {
        {context, {"context", file, "30022"}},   {contents, {"contents", file, "0"}},
        {index, {"index", file, "0"}},           {search, {"search", file, "0"}},
        {helpOnHelp, {"helponhelp", file, "0"}},
    };
    // The record must match exactly, so no call from CloseAllHelp is allowed.
    EXPECT_EQ(m_Viewer.WaitForCalls(5), expected);
}
