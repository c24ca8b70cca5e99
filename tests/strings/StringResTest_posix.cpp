#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "StringResFixture.h"
#include "TempFolder.h"
#include "platform/system/FilesForTesting.h"
#include "strings/modStringRes.h"

// The string resources with the Linux registry store: a store file that cannot be parsed is a
// registry error. The system's registry of Windows has no file of ours to break.
using namespace modStringRes;

TEST_F(StringResTest, ARegistryErrorReachesTheCaller) {
    const testing_support::TempFolder empty;
    platform::SetProgramFolderOverride(empty.Path());
    m_Registry.Write("not a registry file\n");
    EXPECT_EQ(testing_support::ErrorOf([] { GetResString(45002); }), 5000);
}
