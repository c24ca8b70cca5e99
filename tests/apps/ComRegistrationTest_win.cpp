// jantrel.exe's registration with COM (Windows only: the system's registry and type library
// functions), in the test's own registry (RegistrySandbox_win.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "EnvironmentScope.h"
#include "RegistrySandbox_win.h"
#include "TempFolder.h"
#include "agent/ClassIds.h"
#include "agent/ModStartup.h"
#include "automation/ClassRegistry.h"
#include "automation/Dispatch.h"
#include "com/DispatchObject.h"
#include "com/TypeLibrary.h"
#include "jantrel/ComRegistration.h"
#include "platform/registry/RegKey.h"

namespace {

using testing_support::EnvironmentScope;
using testing_support::RegistrySandbox;
using testing_support::TempFolder;

// A path of the test's folder in the system's form.
std::string Backslashed(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The default value of a key, std::nullopt when the key or the value is missing.
std::optional<std::string> DefaultOf(platform::RegKeyHandle hive, const std::string& path) {
    const platform::RegKey key = platform::RegKey::Open(hive, path);
    if (!key) return std::nullopt;
    return key.Text("");
}

// The keys that a real system has before any registration, so that an export after
// /UnregServer can be compared with one before.
void MakeSystemKeys() {
    for (const auto& [hive, path] :
         {std::pair{platform::kHkeyLocalMachine, "Software\\Classes\\CLSID"},
          std::pair{platform::kHkeyCurrentUser, "Software\\Classes\\CLSID"},
          std::pair{platform::kHkeyClassesRoot, "TypeLib"},
          std::pair{platform::kHkeyClassesRoot, "Interface"}}) {
        ASSERT_TRUE(platform::RegKey::Create(hive, path)) << path;
    }
}

struct PlaceCase {
    const char* name;
    bool perUser;
    platform::RegKeyHandle hive;
    platform::RegKeyHandle otherHive;
};

class ComRegistrationTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ComRegistrationTest, RegistersAllAndUnregistersToNothing) {
    const PlaceCase& place = GetParam();
    RegistrySandbox sandbox;
    MakeSystemKeys();
    TempFolder temp;
    EnvironmentScope environment;
    environment.Set("LOCALAPPDATA", Backslashed(temp.Folder("local app data")));
    if (place.perUser) environment.Set("JANTREL_TEST_PER_USER_CLASSES", "1");
    const std::string executable = Backslashed(temp.Folder("Program Files")) + "\\jantrel.exe";
    const std::string expectedLibrary =
        place.perUser ? Backslashed(temp / "local app data") + "\\Hollerstam\\Jantrel\\Jantrel.tlb"
                      : Backslashed(temp / "Program Files") + "\\Jantrel.tlb";
    const std::string before = sandbox.Text();

    std::ostringstream err;
    ASSERT_EQ(server_app::RegisterComServer(executable, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");

    const std::string classes = "Software\\Classes\\";
    for (const agent::AgentClass& c : agent::kAgentClasses) {
        const std::string classKey = classes + "CLSID\\" + c.classId;
        EXPECT_EQ(DefaultOf(place.hive, classes + c.progID + "\\CLSID"), c.classId);
        EXPECT_EQ(DefaultOf(place.hive, classKey + "\\ProgID"), c.progID);
        EXPECT_EQ(DefaultOf(place.hive, classKey + "\\LocalServer32"), "\"" + executable + "\"");
        EXPECT_EQ(DefaultOf(place.hive, classKey + "\\TypeLib"), agent::kTypeLibraryId);
        EXPECT_EQ(DefaultOf(place.hive, classKey + "\\Version"), agent::kTypeLibraryVersion);
        EXPECT_FALSE(platform::RegKey::Open(place.otherHive, classes + c.progID)) << c.progID;
    }
    EXPECT_EQ(com::RegisteredTypeLibraryPath(agent::kTypeLibraryId, 1, 0), expectedLibrary);
    EXPECT_TRUE(std::filesystem::is_regular_file(testing_support::PathOf(expectedLibrary)));

    ASSERT_EQ(server_app::UnregisterComServer(err), 0) << err.str();
    EXPECT_EQ(sandbox.Text(), before);
    EXPECT_FALSE(std::filesystem::exists(testing_support::PathOf(expectedLibrary)));
}

INSTANTIATE_TEST_SUITE_P(Places, ComRegistrationTest,
                         ::testing::Values(PlaceCase{"Machine", false, platform::kHkeyLocalMachine,
                                                     platform::kHkeyCurrentUser},
                                           PlaceCase{"User", true, platform::kHkeyCurrentUser,
                                                     platform::kHkeyLocalMachine}),
                         [](const auto& info) { return std::string(info.param.name); });

// A registration that fails midway (the type library's folder cannot be made: a file is in its
// place) says why and takes back the keys that it had written.
TEST(ComRegistration, FailureMidwayLeavesNothing) {
    RegistrySandbox sandbox;
    MakeSystemKeys();
    TempFolder temp;
    EnvironmentScope environment;
    environment.Set("JANTREL_TEST_PER_USER_CLASSES", "1");
    environment.Set("LOCALAPPDATA", Backslashed(temp.File("not a folder")));
    const std::string before = sandbox.Text();

    std::ostringstream err;
    EXPECT_EQ(server_app::RegisterComServer(Backslashed(temp / "jantrel.exe"), err), 1);
    EXPECT_NE(err.str().find("cannot register: the folder of"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("nothing was registered"), std::string::npos) << err.str();
    EXPECT_EQ(sandbox.Text(), before);
}

// The type library, loaded back, names every member of each class with the dispatch ids in
// the order of the class's member table.
TEST(ComRegistration, TypeLibraryListsEveryMember) {
    RegistrySandbox sandbox;
    MakeSystemKeys();
    TempFolder temp;
    const std::string executable = Backslashed(temp / "jantrel.exe");
    std::ostringstream err;
    ASSERT_EQ(server_app::RegisterComServer(executable, err), 0) << err.str();
    const std::string library = Backslashed(temp / "Jantrel.tlb");

    automation::ClassRegistry registry;
    agent::RegisterAgentClasses(registry);
    for (const agent::AgentClass& c : agent::kAgentClasses) {
        std::string problem;
        const auto members = com::ReadTypeLibraryMembers(library, c.interfaceId, &problem);
        ASSERT_TRUE(members) << problem;
        const std::vector<std::string> names = registry.Create(c.progID)->MemberNames();
        ASSERT_FALSE(names.empty()) << c.progID;
        std::vector<com::LoadedMember> expected;
        for (size_t i = 0; i < names.size(); ++i) {
            expected.push_back({names[i], static_cast<int32_t>(i + 1)});
        }
        EXPECT_EQ(*members, expected) << c.progID;

        // A late-bound caller that asks the object itself gets the library's ids: a client that
        // read the library and one that asks by name call the same members.
        IDispatch* object = com::DispatchObject::Wrap(registry.Create(c.progID));
        ASSERT_NE(object, nullptr);
        for (const com::LoadedMember& member : expected) {
            std::wstring wide(member.name.begin(), member.name.end());
            LPOLESTR name = wide.data();
            DISPID id = DISPID_UNKNOWN;
            EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK)
                << member;
            EXPECT_EQ(id, member.dispatchId) << member;
        }
        object->Release();
    }
    EXPECT_EQ(server_app::UnregisterComServer(err), 0) << err.str();
}

}  // namespace
