#include <gtest/gtest.h>

#include <string>

#include "FixtureDlls.h"
#include "ResourceLibraryTestSupport.h"
#include "platform/resources/ResourceLibrary.h"
#include "platform/resources/ResourceLibraryForTesting.h"
#include "platform/system/Locale.h"

// The resource libraries on Windows: the system's regional settings name the user's language
// (under Wine, LC_ALL), and file names compare without regard to letter case.
using namespace platform;
using testing_support::LoadResourceString;
using testing_support::ProgramLibrary;
using testing_support::StringLanguageScope;

TEST(ResourceLibrary, TheUsersLanguageIsTheSystemsUserLocale) {
    const auto user = static_cast<uint16_t>(GetUserDefaultLCID() & 0xFFFF);
    const std::string languages = testing_support::FixtureDlls() + "/Languages.DLL";
    const std::string noNeutral = testing_support::FixtureDlls() + "/NoNeutral.DLL";
    const std::string many = testing_support::FixtureDlls() + "/ManyLanguages.DLL";
    // Each text read in the user's language is the one that the seam gives for that language ...
    for (const auto& [file, id] :
         {std::pair{languages, 100}, std::pair{noNeutral, 100}, std::pair{many, 100},
          std::pair{many, 200}, std::pair{many, 300}}) {
        const std::string text = LoadResourceString(id, file);
        StringLanguageScope chosen(user);
        EXPECT_EQ(text, LoadResourceString(id, file)) << file << " " << id << " " << user;
    }
    // ... and the table's own, for a language that the table has (German in the German run).
    for (const auto& c : testing_support::kManyLanguagesCases) {
        if (c.language != user) continue;
        EXPECT_EQ(LoadResourceString(100, many), c.string100) << c.lang;
        EXPECT_EQ(LoadResourceString(200, many), c.string200) << c.lang;
        EXPECT_EQ(LoadResourceString(300, many), c.string300) << c.lang;
    }
}

TEST(ResourceLibrary, NamesThatDifferInLetterCaseNameTheSameLibrary) {
    const ModuleHandle module = LoadLibraryA(ProgramLibrary("ENU40000.DLL"));
    ASSERT_NE(module, 0u);
    const size_t loaded = LoadedLibraryCount();
    EXPECT_EQ(LoadLibraryA(ProgramLibrary("enu40000.dll")), module);
    EXPECT_EQ(LoadedLibraryCount(), loaded);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(LoadedLibraryCount(), loaded - 1);
}
