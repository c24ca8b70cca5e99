/*
 * Checks the POSIX-only paths of the resource libraries. UserLanguage rewrites the locale
 * variables for one scope, and the string tables then pick the language that the kLanguagesCases
 * and kManyLanguagesCases expect. File links and folder links must resolve to the already-loaded
 * handle, and a FIFO must be refused.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FixtureDlls.h"
#include "ResourceLibraryTestSupport.h"
#include "TempFolder.h"
#include "platform/resources/ResourceLibrary.h"
#include "platform/resources/ResourceLibraryForTesting.h"

// The resource libraries on POSIX systems: the environment names the user's language, and
// symbolic links name the same file.
using namespace platform;
using testing_support::LoadResourceString;
using testing_support::ProgramLibrary;

namespace {

// Sets LANG for the test's lifetime (the user's language of the string tables).
class UserLanguage {
  public:
    // LC_ALL and LC_MESSAGES take precedence over LANG, so both are saved and unset before LANG is
    // set; otherwise an inherited value would decide the language.
    explicit UserLanguage(const char* lang) {
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(var);
            m_Saved.push_back({var, value ? std::optional<std::string>(value) : std::nullopt});
            unsetenv(var);
        }
        setenv("LANG", lang, 1);
    }
    // Each saved variable is put back as it was, or unset again if it was absent.
    ~UserLanguage() {
        for (const auto& [var, value] : m_Saved) {
            if (value) {
                setenv(var.c_str(), value->c_str(), 1);
            } else {
                unsetenv(var.c_str());
            }
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_Saved;
};

}  // namespace

TEST(ResourceLibrary, TheUsersLanguageComesFromTheEnvironment) {
    const std::string languages = testing_support::FixtureDlls() + "/Languages.DLL";
    const std::string noNeutral = testing_support::FixtureDlls() + "/NoNeutral.DLL";
    for (const auto& c : testing_support::kLanguagesCases) {
        // The scope ends with each iteration, so the environment is restored before the next case
        // sets its own.
        UserLanguage user(c.lang);
        EXPECT_EQ(LoadResourceString(100, languages), c.languages) << c.lang;
        EXPECT_EQ(LoadResourceString(100, noNeutral), c.noNeutral) << c.lang;
    }
    const std::string many = testing_support::FixtureDlls() + "/ManyLanguages.DLL";
    for (const auto& c : testing_support::kManyLanguagesCases) {
        UserLanguage user(c.lang);
        EXPECT_EQ(LoadResourceString(100, many), c.string100) << c.lang;
        EXPECT_EQ(LoadResourceString(200, many), c.string200) << c.lang;
        EXPECT_EQ(LoadResourceString(300, many), c.string300) << c.lang;
    }
}

TEST(ResourceLibrary, ALinkToTheFileOrToAFolderOnItsPathNamesTheSameLibrary) {
    const testing_support::TempFolder folder;
    const std::string file = ProgramLibrary("ENU40000.DLL");
    const ModuleHandle module = LoadLibraryA(file);
    ASSERT_NE(module, 0u);
    // The count is taken after the first load, so every link below must leave it unchanged.
    const size_t loaded = LoadedLibraryCount();
    std::filesystem::create_symlink(file, folder / "link.dll");
    std::filesystem::create_directory_symlink(ProgramFolder(), folder / "bin");
    // A link relative to its own folder, to a link.
    std::filesystem::create_symlink("link.dll", folder / "relative.dll");
    for (const std::string& path :
         {folder / "link.dll", folder / "bin/ENU40000.DLL", folder / "relative.dll"}) {
        EXPECT_EQ(LoadLibraryA(path), module) << path;
        EXPECT_EQ(LoadedLibraryCount(), loaded) << path;
    }
    // One free is for the first load and three are for the links.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(LoadedLibraryCount(), loaded - 1);
}

TEST(ResourceLibrary, AFifoNamedAsALibraryIsRefusedWithoutWaiting) {
    const testing_support::TempFolder folder;
    const std::string fifo = folder / "FIFO.DLL";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading blocks until a writer appears, so this test can only finish if
    // the loader refuses it without such an open.
    EXPECT_EQ(LoadLibraryA(fifo), 0u);
}
