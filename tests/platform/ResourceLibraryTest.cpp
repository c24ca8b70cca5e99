/*
 * Exercises the platform's resource-library layer on both systems: LoadLibraryA opens a language
 * library by path, LoadStringA copies one string out of it into a caller's buffer, and FreeLibrary
 * releases it. The tests cover which stored language answers, how results are cut to the buffer,
 * and how handles are shared and counted through LoadedLibraryCount. They also check that
 * ParseResourceImage refuses truncated or malformed images. The language is forced through
 * StringLanguageScope, which sets the override for its own lifetime only, so each case has to
 * construct its scope before loading.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>

#include "FixtureDlls.h"
#include "ResourceLibraryTestSupport.h"
#include "TempFolder.h"
#include "platform/resources/ResourceImage.h"
#include "platform/resources/ResourceLibrary.h"
#include "platform/resources/ResourceLibraryForTesting.h"
#include "platform/system/Files.h"

using namespace platform;

using testing_support::ProgramLibrary;
using testing_support::StringLanguageScope;

namespace {

// Each call loads, reads and frees the library again, so no handle outlives it; bufferMax counts
// bytes including the terminating NUL.
std::string Load(uint32_t id, const std::string& file, int bufferMax = 1024) {
    return testing_support::LoadResourceString(id, file, bufferMax);
}

}  // namespace

TEST(ResourceLibrary, ServesTheStringsOfTheBuiltLanguageLibraries) {
    EXPECT_EQ(Load(45002, ProgramLibrary("ENU45000.DLL")), "Record Move");
    EXPECT_EQ(Load(40005, ProgramLibrary("DEU40000.DLL")), "Abbrechen");
    EXPECT_EQ(Load(40086, ProgramLibrary("FRA40000.DLL")), "Réessayer");
    EXPECT_EQ(Load(45006, ProgramLibrary("JPN45000.DLL")), "キャンセル");
    EXPECT_EQ(Load(45000, ProgramLibrary("ENU45000.DLL")), "Record Move: text %0% is missing.");
    EXPECT_EQ(Load(45009, ProgramLibrary("ENU45000.DLL")), "");  // no such string
    EXPECT_EQ(Load(1, ProgramLibrary("ENU45000.DLL")), "");      // no such block
    // A 32-bit (PE32) library reads the same as the 64-bit (PE32+) one.
    EXPECT_EQ(Load(45006, testing_support::FixtureDlls() + "/pe32/DEU45000.DLL"), "Abbrechen");
    // Backslashes are folder separators, as the program builds its paths.
    EXPECT_EQ(Load(40008, ProgramFolder() + "\\ENU40000.DLL"), "Help");
}

TEST(ResourceLibrary, EveryLanguageHasEveryTextAndThePromptHasNoAt) {
    // Each number's thousands base names its library, and the base numbers 40000 and 45000 are the
    // texts that carry the %0% placeholder.
    const uint32_t numbers[] = {40000, 40004, 40005, 40006, 40007, 40008, 40085, 40086, 40087,
                                45000, 45001, 45002, 45003, 45004, 45005, 45006, 45007};
    for (const char* language : {"ENU", "DEU", "FRA", "JPN", "PIG"}) {
        for (uint32_t n : numbers) {
            // For example, 45007 gives 45007 / 1000 * 1000 = 45000, so the file is "ENU45000.DLL"
            // for English.
            const std::string file =
                ProgramLibrary(std::string(language) + std::to_string(n / 1000 * 1000) + ".DLL");
            const std::string text = Load(n, file);
            EXPECT_FALSE(text.empty()) << language << " " << n;
            if (n % 1000 == 0) {
                EXPECT_NE(text.find("%0%"), std::string::npos) << language << n;
            }
            // The prompt of this test's name is 45007; no language's version of it may contain an
            // '@'.
            if (n == 45007) {
                EXPECT_EQ(text.find('@'), std::string::npos) << language;
            }
        }
    }
}

// The language is set through the test seam here, the same on both systems; the user's
// locale reaching the choice is tested in ResourceLibraryTest_posix.cpp and _win.cpp.
TEST(ResourceLibrary, ChoosesTheUsersLanguageElseNeutralElseTheFirst) {
    const std::string languages = testing_support::FixtureDlls() + "/Languages.DLL";
    const std::string noNeutral = testing_support::FixtureDlls() + "/NoNeutral.DLL";
    for (const auto& c : testing_support::kLanguagesCases) {
        StringLanguageScope user(c.language);
        // With 0x0411, Languages.DLL has no Japanese and answers with its neutral entry, while
        // NoNeutral.DLL has Japanese; with 0x0407, NoNeutral.DLL has neither German nor neutral
        // and answers with its first stored language, French.
        EXPECT_EQ(Load(100, languages), c.languages) << c.lang;
        EXPECT_EQ(Load(100, noNeutral), c.noNeutral) << c.lang;
    }
}

TEST(ResourceLibrary, ALanguageMissingInABlockFallsBackAsThePlatformChooses) {
    const std::string file = testing_support::FixtureDlls() + "/ManyLanguages.DLL";
    for (const auto& c : testing_support::kManyLanguagesCases) {
        StringLanguageScope user(c.language);
        // For de_AT (0x0C07) block 100 has no exact entry and no neutral one, so the primary
        // language 0x0007 answers with "Deutsch"; block 300 holds only Arabic and Catalan, so it
        // answers with Arabic.
        EXPECT_EQ(Load(100, file), c.string100) << c.lang;
        EXPECT_EQ(Load(200, file), c.string200) << c.lang;
        EXPECT_EQ(Load(300, file), c.string300) << c.lang;
    }
}

TEST(ResourceLibrary, BufferSizeZeroOrOneAndIdsBeyondSixteenBits) {
    StringLanguageScope english(0x0409);
    const ModuleHandle module = LoadLibraryA(ProgramLibrary("ENU45000.DLL"));
    ASSERT_NE(module, 0u);
    // The cases show that a zero-sized buffer returns -1 and leaves the buffer untouched. Only the
    // low 16 bits of the id select the string: 45002 + 0x10000 and 0xFFFF0000 + 45006 read the
    // same texts as 45002 and 45006.
    const struct {
        uint32_t id;
        int bufferMax;
        int result;
        std::string text;  // the buffer's text up to its first NUL
    } cases[] = {
        {45002, 0, -1, "\x7f\x7f\x7f\x7f"},  // nothing written
        {45009, 0, -1, "\x7f\x7f\x7f\x7f"},  // not even for a missing string
        {45002, 1, 0, ""},                   // only the terminating NUL
        {45002, 4, 3, "Rec"},
        {45002 + 0x10000, 1024, 11, "Record Move"},  // the low 16 bits name the string
        {45002 + 0x30000, 1024, 11, "Record Move"},
        {0xFFFF0000u + 45006, 1024, 6, "Cancel"},
    };
    for (const auto& c : cases) {
        std::array<char, 1024> buffer;
        // 0x7f marks every byte that LoadStringA did not write.
        buffer.fill('\x7f');
        buffer[4] = '\0';  // ends the untouched text of the size-0 rows
        // The result counts the copied bytes without the NUL: with bufferMax 4, "Rec" takes 3
        // bytes and the NUL takes the fourth.
        EXPECT_EQ(LoadStringA(module, c.id, buffer.data(), c.bufferMax), c.result) << c.id;
        EXPECT_EQ(std::string(buffer.data()), c.text) << c.id << " " << c.bufferMax;
    }
    FreeLibrary(module);
}

TEST(ResourceLibrary, CutsAtTheBufferWithoutSplittingACharacter) {
    const std::string file = testing_support::FixtureDlls() + "/nobase/ENU45000.DLL";
    std::string expected;
    for (int i = 0; i < 511; ++i) expected += "é";  // 1022 bytes: the 512th would need 1024
    // A 1024-byte buffer leaves 1023 bytes for text, and each "é" is 2 bytes, so 511 whole
    // characters fit and the 512th is dropped rather than split.
    EXPECT_EQ(Load(45010, file, 1024), expected);
    // Five bytes hold 4 bytes of text plus the NUL.
    EXPECT_EQ(Load(45001, file, 5), "Only");
    // "キ" is 3 UTF-8 bytes, so of the 4 usable bytes the second kana's first byte is left out.
    EXPECT_EQ(Load(45006, ProgramLibrary("JPN45000.DLL"), 5), "キ");  // 3 bytes, not 4
    // Two usable bytes cannot hold a 3-byte character, so nothing is copied.
    EXPECT_EQ(Load(45006, ProgramLibrary("JPN45000.DLL"), 3), "");
}

// A second load of the same file returns the same handle and adds no entry to the count. Only the
// matching number of frees removes the entry, after which a further free fails and a string read
// through the stale handle returns 0.
TEST(ResourceLibrary, LoadingTwiceSharesTheHandleUntilTheLastFree) {
    const std::string file = ProgramLibrary("ENU40000.DLL");
    const size_t before = LoadedLibraryCount();
    const ModuleHandle first = LoadLibraryA(file);
    const ModuleHandle second = LoadLibraryA(file);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(LoadedLibraryCount(), before + 1);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(LoadedLibraryCount(), before + 1);
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_EQ(LoadedLibraryCount(), before);
    EXPECT_FALSE(FreeLibrary(first));
    std::array<char, 16> buffer{};
    EXPECT_EQ(LoadStringA(first, 40004, buffer.data(), buffer.size()), 0);
    EXPECT_EQ(LoadLibraryA(ProgramFolder() + "/NOSUCH.DLL"), 0u);
    // A path that names no file or names a folder yields the handle 0.
    EXPECT_EQ(LoadLibraryA(ProgramFolder()), 0u);  // a folder is no library
}

TEST(ResourceLibrary, EveryPathOfOneFileNamesOneLibrary) {
    const std::string folder = ProgramFolder();
    // The folder's own name lets a path go up one level and come back in.
    const std::string folderName =
        testing_support::TextOf(testing_support::PathOf(folder).filename());
    const ModuleHandle module = LoadLibraryA(folder + "/ENU40000.DLL");
    ASSERT_NE(module, 0u);
    const size_t loaded = LoadedLibraryCount();
    const std::string paths[] = {
        folder + "\\ENU40000.DLL",
        folder + "/./ENU40000.DLL",
        folder + "//ENU40000.DLL",
        folder + "/../" + folderName + "/ENU40000.DLL",
    };
    for (const std::string& path : paths) {
        EXPECT_EQ(LoadLibraryA(path), module) << path;
        EXPECT_EQ(LoadedLibraryCount(), loaded) << path;
    }
    // A name relative to the working folder.
    const std::filesystem::path working = std::filesystem::current_path();
    // The working folder is process-wide, so it is restored right after the relative load, before
    // any check can report.
    std::filesystem::current_path(testing_support::PathOf(folder));
    const ModuleHandle relative = LoadLibraryA("ENU40000.DLL");
    std::filesystem::current_path(working);
    EXPECT_EQ(relative, module);
    // The references are the first load, the four spellings and the relative name:
    // std::size(paths) + 2 = 6 frees. Because `loaded` was taken after the first load, the count
    // afterwards is one less.
    for (size_t i = 0; i < std::size(paths) + 2; ++i) EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(LoadedLibraryCount(), loaded - 1);
}

TEST(ResourceLibrary, EveryTruncatedCopyIsRefused) {
    const auto bytes = ReadWholeFile(ProgramLibrary("DEU45000.DLL"));
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(ParseResourceImage(*bytes).has_value());
    // Every proper prefix of the file must be refused, from the empty image up to one byte short.
    for (size_t size = 0; size < bytes->size(); ++size) {
        EXPECT_FALSE(ParseResourceImage(std::string_view(*bytes).substr(0, size)).has_value())
            << "cut at " << size;
    }
    const testing_support::TempFolder folder;
    const std::string cut = folder / "CUT.DLL";
    // The same one-byte-short copy written to disk must also be refused by LoadLibraryA.
    ASSERT_TRUE(WriteFileAtomically(cut, bytes->substr(0, bytes->size() - 1)));
    EXPECT_EQ(LoadLibraryA(cut), 0u);
}

TEST(ResourceLibrary, CorruptedCopiesNeverReadOutsideTheFile) {
    const auto bytes = ReadWholeFile(ProgramLibrary("JPN45000.DLL"));
    ASSERT_TRUE(bytes);
    // Every byte set to every interesting value: the reader either refuses the file or serves
    // strings from inside it (the sanitizer builds catch any read outside).
    for (size_t at = 0; at < bytes->size(); ++at) {
        // Each byte is replaced by each of these four values in turn, one change per copy.
        for (unsigned char value : {0x00, 0x7f, 0x80, 0xff}) {
            std::string copy = *bytes;
            copy[at] = static_cast<char>(value);
            if (const auto image = ParseResourceImage(copy)) {
                // The strings found are discarded; the test passes by finishing without a read
                // outside the copy.
                for (uint32_t id = 45000; id < 45008; ++id) (void)image->FindString(id, 0x409);
            }
        }
    }
    SUCCEED();
}

TEST(ResourceLibrary, RefusesResourceTreesThatLoopOrShareTheirEntries) {
    const auto bytes = ReadWholeFile(ProgramLibrary("ENU45000.DLL"));
    ASSERT_TRUE(bytes);
    // Find the resource directory through the headers, as the reader does.
    auto u16 = [&](size_t at) {
        return static_cast<uint16_t>(static_cast<unsigned char>((*bytes)[at]) |
                                     (static_cast<unsigned char>((*bytes)[at + 1]) << 8));
    };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) | (uint32_t(u16(at + 2)) << 16); };
    // Offset 0x3C holds the PE header's position. The optional header follows the 4-byte signature
    // and the 20-byte file header, and its magic 0x20B marks PE32+.
    const size_t pe = u32(0x3C);
    const size_t optional = pe + 24;
    ASSERT_EQ(u16(optional), 0x20B);  // the build makes PE32+ (x64) libraries
    // In PE32+ the data directories start 112 bytes into the optional header, with 8 bytes each;
    // entry 2 is the resource table.
    const uint32_t resourceRva = u32(optional + 112 + 2 * 8);
    const size_t sections = optional + u16(pe + 20);
    size_t resource = 0;
    // The section headers are 40 bytes each, and their count sits at pe + 6. The section whose
    // virtual address (+12) is the resource table's gives the table's file offset from its
    // raw-data pointer (+20).
    for (size_t i = 0; i < u16(pe + 6); ++i) {
        const size_t s = sections + i * 40;
        if (u32(s + 12) == resourceRva) resource = u32(s + 20);
    }
    ASSERT_NE(resource, 0u);
    // The root's first entry is RT_STRING; point its subdirectory back at the root.
    std::string loop = *bytes;
    // A resource directory header is 16 bytes, so the first entry follows it; type 6 is RT_STRING.
    // The high bit of the entry's second word marks a subdirectory, so 0x80000000 points it at
    // offset 0, the root itself.
    const size_t entry = resource + 16;
    ASSERT_EQ(u32(entry), 6u);
    const uint32_t toRoot = 0x80000000u;
    std::memcpy(&loop[entry + 4], &toRoot, 4);
    EXPECT_FALSE(ParseResourceImage(loop).has_value());
    // A directory claiming more entries than the area holds.
    std::string crowded = *bytes;
    // Bytes 14 and 15 of the directory header hold its count of id entries, here set to 0xFFFF.
    crowded[resource + 14] = '\xff';
    crowded[resource + 15] = '\xff';
    EXPECT_FALSE(ParseResourceImage(crowded).has_value());
}
