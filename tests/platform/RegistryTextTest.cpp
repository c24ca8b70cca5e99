/*
 * Tests the text form of the registry. ParseRegText turns a .reg file into sections,
 * RegTree::Apply merges them into a tree of keys whose values are keyed by FoldRegName, and
 * RegTree::Export writes a tree back as text. The helpers parse and apply in one step and look
 * values up by folded name, so tests compare stored bytes: text is UTF-16 with a two-byte NUL. The
 * cases cover UTF-16 and REGEDIT4 input, round trips through Export, deletions on import, error
 * lines and messages, the 512-level depth limit and trees far deeper than that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/registry/RegistryStore.h"
#include "platform/registry/RegistryText.h"
#include "platform/system/Files.h"

using namespace platform;

namespace {

// The sections are applied in order to a fresh tree. On a parse failure the expectation reports
// the line and message, and an empty tree is returned so the test goes on.
RegTree TreeOf(const std::string& text) {
    const auto parsed = ParseRegText(text);
    EXPECT_TRUE(parsed.text.has_value()) << parsed.error.line << ": " << parsed.error.message;
    RegTree tree;
    if (parsed.text) tree.Apply(*parsed.text);
    return tree;
}

const RegValueData* ValueOf(RegTree& tree, const std::vector<std::string>& key,
                            const std::string& name) {
    RegKeyNode* node = tree.Find(key);
    if (node == nullptr) return nullptr;
    // Values are stored under their folded name, so a lookup in any case finds them. The result is
    // null when either the key or the value is missing.
    const auto it = node->values.find(FoldRegName(name));
    return it == node->values.end() ? nullptr : &it->second.data;
}

std::string Sz(const std::string& text) {
    // The two zero bytes are one UTF-16 NUL, the terminator that stored text carries.
    return Utf8ToUtf16Bytes(text) + std::string(2, '\0');
}

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Paths start with the hive's full name, which the tree holds as its first level.
const std::vector<std::string> kCommon = {"HKEY_LOCAL_MACHINE", "SOFTWARE", "Hollerstam", "Common"};

}  // namespace

// Names fold one character at a time to its capital, alike on every system (Qt's case mapping
// on Linux, the system's on Windows); a character whose capital is several stays.
TEST(RegistryText, NamesFoldToCapitalsCharacterByCharacter) {
    const struct {
        const char* name;
        const char* folded;
    } cases[] = {
        {"Hollerstam", "HOLLERSTAM"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},                // été
        {"stra\xC3\x9F\x65", "STRA\xC3\x9F\x45"},                  // straße
        {"\xCF\x89\xCE\xB4\xCE\xAE", "\xCE\xA9\xCE\x94\xCE\x89"},  // ωδή
        {"\xD0\xB4\xD0\xB0", "\xD0\x94\xD0\x90"},                  // да
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},  // 日本
        {"", ""},
    };
    // The empty name folds to itself.
    for (const auto& c : cases) EXPECT_EQ(FoldRegName(c.name), c.folded) << c.name;
}

TEST(RegistryText, ReadsARegeditExportInUtf16) {
    // The fixture is read as raw bytes, so the parser itself has to recognise the UTF-16 encoding.
    const auto bytes = ReadWholeFile(JANTREL_TEST_FIXTURES "/regedit-export.reg");
    ASSERT_TRUE(bytes);
    RegTree tree = TreeOf(*bytes);

    struct Case {
        std::string name;
        RegValueData data;
    };
    // 48 bytes, 0x00 through 0x2F in order.
    const std::string longData = [] {
        std::string s;
        for (int i = 0; i < 0x30; ++i) s += static_cast<char>(i);
        return s;
    }();
    // Some names differ in case from the file, so finding them relies on folding. The empty name
    // is the key's default value.
    const Case cases[] = {
        {"InstallDirectory", {kRegSz, Sz("C:\\Program Files\\Hollerstam")}},
        {"startupapp", {kRegSz, Sz("Pelmara")}},
        {"Quoted", {kRegSz, Sz("say \"hi\"")}},
        {"ÜBERSICHT", {kRegSz, Sz("Grüße")}},
        {"", {kRegSz, Sz("default text")}},
        {"Count", {kRegDword, std::string("\x2a\0\0\0", 4)}},
        {"Blob", {kRegBinary, std::string("\x00\x01\x02\xfe\xff", 5)}},
        {"Path", {kRegExpandSz, Sz("%TEMP%\\x")}},
        {"List", {kRegMultiSz, std::string("a\0\0\0b\0c\0\0\0\0\0", 12)}},
        {"Long", {kRegBinary, longData}},
    };
    for (const auto& c : cases) {
        const RegValueData* value = ValueOf(tree, kCommon, c.name);
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_EQ(*value, c.data) << c.name;
    }
    // A path in mixed case finds the key as well, since key names fold the same way.
    EXPECT_NE(tree.Find({"HKEY_LOCAL_MACHINE", "software", "HOLLERSTAM", "Pelmara", "Settings"}),
              nullptr);
    EXPECT_EQ(*ValueOf(tree, {"HKEY_CLASSES_ROOT", "Jantrel.RecordMove", "Clsid"}, ""),
              (RegValueData{kRegSz, Sz("{6F1B2C3D-0000-4000-8000-00AA00BB00CC}")}));
}

TEST(RegistryText, ReadsRegedit4WithTextInTheAnsiCodePage) {
    // This REGEDIT4 text uses CRLF and the short hive name HKLM, which lands under
    // HKEY_LOCAL_MACHINE.
    RegTree tree = TreeOf(
        "REGEDIT4\r\n\r\n[HKLM\\SOFTWARE\\Hollerstam\\Common]\r\n"
        "\"Name\"=\"Wert\"\r\n\"Path\"=hex(2):25,54,25,00\r\n");
    EXPECT_EQ(ValueOf(tree, kCommon, "Name")->bytes, Sz("Wert"));
    // REGEDIT4 hex(2) data hold one byte per character. The four bytes read as "%T%" with its NUL
    // and are stored widened to UTF-16.
    EXPECT_EQ(ValueOf(tree, kCommon, "Path")->bytes, Sz("%T%"));
}

TEST(RegistryText, ExportReadsBackToTheSameTree) {
    RegTree tree;
    // FindOrAdd returns the named child and creates it when it is absent, so the chain builds the
    // path one level at a time.
    RegKeyNode& common = tree.root.FindOrAdd("HKEY_LOCAL_MACHINE")
                             .FindOrAdd("SOFTWARE")
                             .FindOrAdd("Hollerstam")
                             .FindOrAdd("Common");
    const std::string binary(300, '\x5a');
    // Each entry covers something export must escape or encode. These include quotes and
    // backslashes in names and text, line breaks, text without its NUL, and data too short for its
    // type. They also include a bare type number (11) and a name that looks like the start of
    // wrapped hex data.
    const std::pair<std::string, RegValueData> values[] = {
        {"", {kRegSz, Sz("default")}},
        {"Plain", {kRegSz, Sz("a \\ b \" c ; d = e [f]")}},
        {"Unicode", {kRegSz, Sz("日本語 Grüße")}},
        {"NoTerminator", {kRegSz, Utf8ToUtf16Bytes("abc")}},
        {"TwoLines", {kRegSz, Sz("one\r\ntwo")}},
        {"Empty", {kRegSz, Sz("")}},
        {"Dword", {kRegDword, std::string("\x01\x02\x03\x04", 4)}},
        {"ShortDword", {kRegDword, std::string("\x01", 1)}},
        {"Binary", {kRegBinary, binary}},
        {"Qword", {11, std::string(8, '\x7f')}},
        {"None", {kRegNone, ""}},
        {"Name \"with\" quotes\\", {kRegSz, Sz("x")}},
        {"a=\"=hex:", {kRegBinary, binary}},  // an "=" in the name before wrapped hex data
    };
    // Each value is keyed by its folded name and keeps the name as written, the same layout the
    // parser produces.
    for (const auto& [name, data] : values) common.values[FoldRegName(name)] = {name, data};
    // A key with neither values nor subkeys must still be written, or it would vanish on reading
    // back.
    common.FindOrAdd("Empty Subkey");
    tree.root.FindOrAdd("HKEY_CLASSES_ROOT").FindOrAdd("CLSID");

    const std::string text = tree.Export({});
    RegTree again = TreeOf(text);
    for (const auto& [name, data] : values) {
        const RegValueData* value = ValueOf(again, kCommon, name);
        ASSERT_NE(value, nullptr) << name;
        EXPECT_EQ(*value, data) << name;
    }
    EXPECT_NE(
        again.Find({"HKEY_LOCAL_MACHINE", "SOFTWARE", "Hollerstam", "Common", "Empty Subkey"}),
        nullptr);
    EXPECT_NE(again.Find({"HKEY_CLASSES_ROOT", "CLSID"}), nullptr);
    // Exporting the tree read back gives the same text, so a second round trip changes nothing.
    EXPECT_EQ(again.Export({}), text);
    // In quoted text only the backslash and the quote are escaped, while ";", "=" and the brackets
    // stay as they are.
    EXPECT_NE(text.find("\"Plain\"=\"a \\\\ b \\\" c ; d = e [f]\""), std::string::npos) << text;
    // The four bytes 01 02 03 04 print last byte first, as dword:04030201.
    EXPECT_NE(text.find("\"Dword\"=dword:04030201"), std::string::npos);
}

TEST(RegistryText, ImportDeletesKeysAndValues) {
    RegTree tree = TreeOf(
        "Windows Registry Editor Version 5.00\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Common]\n\"A\"=\"1\"\n\"B\"=\"2\"\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Old\\Deeper]\n\"C\"=\"3\"\n");
    // The deletion names the key as "old", in a different case, and still removes Old together
    // with its subkey Deeper. "a"=- removes A while "D" is added.
    const auto parsed = ParseRegText(
        "Windows Registry Editor Version 5.00\n"
        "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\old]\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Common]\n\"a\"=-\n\"D\"=\"4\"\n");
    ASSERT_TRUE(parsed.text);
    tree.Apply(*parsed.text);
    EXPECT_EQ(tree.Find({"HKEY_LOCAL_MACHINE", "SOFTWARE", "Hollerstam", "Old"}), nullptr);
    EXPECT_EQ(ValueOf(tree, kCommon, "A"), nullptr);
    EXPECT_NE(ValueOf(tree, kCommon, "B"), nullptr);
    EXPECT_NE(ValueOf(tree, kCommon, "D"), nullptr);
}

TEST(RegistryText, NamesTheLineOfWhatItCannotRead) {
    const std::string header = "Windows Registry Editor Version 5.00\n";
    const std::string key = "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n";
    struct Case {
        std::string text;
        int line;
        std::string words;
    };
    const Case cases[] = {
        {"Registry 5\n", 1, "first line"},
        {header + "\"A\"=\"1\"\n", 2, "before the first [key]"},
        {header + "[HKEY_NOWHERE\\X]\n", 2, "unknown hive"},
        {header + "[HKEY_LOCAL_MACHINE\\\\X]\n", 2, "empty key name"},
        {header + "[HKEY_LOCAL_MACHINE\\X\n", 2, "must end with ]"},
        {header + key + "\"A\"=\"open\n", 3, "closing quote"},
        {header + key + "\"A\"=\"C:\\Temp\"\n", 3, "backslash"},
        {header + key + "\"A\"=dword:123456789\n", 3, "dword"},
        {header + key + "\"A\"=hex:0g\n", 3, "hex data"},
        {header + key + "\"A\"=hex(zz):00\n", 3, "type number"},
        {header + key + "\"A\"=word:1\n", 3, "a value must be"},
        {header + key + "\"A\"\n", 3, "without ="},
        {header + key + "just words\n", 3, "neither"},
        {header + key + "\"A\"=\"1\" trailing\n", 3, "after the closing quote"},
        {header + key + "\n\"A\"=hex:01,\\\n  02,zz\n", 4, "hex data"},
        {header + key + "\"A\"=\"\xff\xfe\"\n", 3, "neither UTF-8 nor UTF-16"},
        {std::string("\xff\xfe\x41", 3), 1, "odd number"},
        {header + key + "\"A\"=\"\xed\xa0\x80\"\n", 3, "neither UTF-8 nor UTF-16"},  // surrogate
        {header + key + "\"A\"=\"\xc0\x80\"\n", 3, "neither UTF-8 nor UTF-16"},      // overlong
        // UTF-16 with a high surrogate that no low one follows: refused, not turned into U+FFFD.
        {std::string("\xff\xfe") + Utf8ToUtf16Bytes(header + key + "\"A\"=\"") +
             std::string("\x00\xd8", 2) + Utf8ToUtf16Bytes("\"\n"),
         3, "UTF-16"},
        {header + "[HKEY_LOCAL_MACHINE" + Repeat("\\A", 513) + "]\n", 2, "deeper than 512"},
        {header + key + "[-HKEY_LOCAL_MACHINE" + Repeat("\\A", 513) + "]\n", 3, "deeper than 512"},
        // Many keys written on one line read as one path of that many levels: refused for its
        // depth before it is split.
        {header + Repeat("[HKEY_LOCAL_MACHINE\\A]", 600) + "\n", 2, "deeper than 512"},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseRegText(c.text);
        EXPECT_FALSE(parsed.text.has_value()) << c.text;
        EXPECT_EQ(parsed.error.line, c.line) << c.text;
        EXPECT_NE(parsed.error.message.find(c.words), std::string::npos)
            << c.text << " -> " << parsed.error.message;
    }
}

TEST(RegistryText, AnEmptyFileIsAnEmptyRegistry) {
    // Neither empty text, blank lines nor a lone UTF-8 byte order mark yields a section.
    for (const std::string text : {"", "\n\r\n", "\xEF\xBB\xBF"}) {
        const auto parsed = ParseRegText(text);
        ASSERT_TRUE(parsed.text.has_value());
        EXPECT_TRUE(parsed.text->sections.empty());
    }
}

TEST(RegistryText, AKeyAtTheDepthLimitIsRead) {
    // 512 levels below the hive is the deepest accepted, and with the hive the split path has 513
    // parts.
    const auto parsed = ParseRegText("Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE" +
                                     Repeat("\\A", 512) + "]\n");
    ASSERT_TRUE(parsed.text.has_value()) << parsed.error.message;
    EXPECT_EQ(SplitKeyPath(parsed.text->sections.at(0).path).size(), 513u);
}

TEST(RegistryText, ALongNameWithAMultiLineTextReadsBackTheSame) {
    // A 131000-character name and 1000 numbered lines of text.
    const std::string name(131000, 'n');
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\r\n";
    RegTree tree;
    RegKeyNode& key = tree.root.FindOrAdd("HKEY_LOCAL_MACHINE").FindOrAdd("SOFTWARE");
    key.values[FoldRegName(name)] = RegNamedValue{name, RegValueData{kRegSz, Sz(text)}};
    const std::string file = tree.Export({});
    // The text holds line breaks, so it is written as hex(1) over many continuation lines.
    EXPECT_NE(file.find("=hex(1):"), std::string::npos);
    // More than 500 line breaks show that the hex data are wrapped rather than written on one
    // line.
    EXPECT_GT(std::count(file.begin(), file.end(), '\n'), 500);
    RegTree back = TreeOf(file);
    const RegValueData* value = ValueOf(back, {"HKEY_LOCAL_MACHINE", "SOFTWARE"}, name);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, (RegValueData{kRegSz, Sz(text)}));
    EXPECT_EQ(back.Export({}), file);
}

TEST(RegistryText, TreesOfAnyDepthAreCopiedExportedAndDestroyedWithoutRecursion) {
    // 200000 levels is far past the read limit. A recursive walk over that many levels would risk
    // overflowing the stack, so copying, exporting and destroying must all stay non-recursive.
    constexpr int kLevels = 200000;
    auto tree = std::make_unique<RegTree>();
    RegKeyNode* key = &tree->root.FindOrAdd("HKEY_LOCAL_MACHINE");
    for (int i = 0; i < kLevels; ++i) key = &key->FindOrAdd("k");
    key->values[FoldRegName("Deepest")] = RegNamedValue{"Deepest", {kRegSz, Sz("x")}};

    // The copy constructor has to reproduce every level.
    auto copy = std::make_unique<RegTree>(*tree);
    const RegKeyNode* copied = &copy->root;
    int depth = -1;  // the hive is level 0
    // Each level has exactly one subkey, so following the first subkey reaches the deepest key.
    while (!copied->subkeys.empty()) {
        copied = &copied->subkeys.begin()->second;
        ++depth;
    }
    EXPECT_EQ(depth, kLevels);
    EXPECT_EQ(copied->values.size(), 1u);

    // The export holds what a reader takes back: the keys down to the depth limit.
    const std::string text = copy->Export({});
    // Each exported key is one bracketed section header, and no name here holds "[". So 512
    // brackets show that the export stops at the depth limit rather than writing all 200000
    // levels.
    EXPECT_EQ(std::count(text.begin(), text.end(), '['), 512);
    // The capped export parses, so it stays within what the reader accepts.
    EXPECT_TRUE(ParseRegText(text).text.has_value());

    *copy = *tree;  // assigning over a deep tree destroys the old one
    // Both deep trees are destroyed here, and the test passes only if neither destruction crashes.
    copy.reset();
    tree.reset();
}
