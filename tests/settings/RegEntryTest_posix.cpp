#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "RegistrySandbox.h"
#include "automation/AutomationError.h"
#include "platform/registry/RegistryForTesting.h"
#include "settings/RegEntry.h"

// RegEntry's errors for a registry that cannot be written, forced on the Linux store through a
// lock file that cannot be taken (RegistrySandbox::BlockWrites). The system's registry of
// Windows has no such lock, and a test's own keys are always writable there.
using automation::AutomationError;

namespace {

class RegEntryStoreTest : public ::testing::Test {
  protected:
    void TearDown() override { EXPECT_EQ(platform::OpenRegKeyCount(), 0u); }

    static AutomationError Raised(const std::function<void()>& f) {
        return testing_support::RaisedError(f);
    }

    testing_support::RegistrySandbox m_Registry;
};

}  // namespace

TEST_F(RegEntryStoreTest, CreateKeyRaises5000NamingTheSegment) {
    RegEntry entry;
    entry.CreateKey("Common");
    ASSERT_TRUE(m_Registry.BlockWrites());
    const AutomationError inner = Raised([&] { entry.CreateKey("New\\Deeper"); });
    EXPECT_EQ(inner.Number(), 5000);
    EXPECT_EQ(inner.Source(), "RegEntry.CreateInternal");
    EXPECT_EQ(inner.Description(), "Unable to create key: New");
    EXPECT_EQ(entry.CurrentKey(), 0u);
    const AutomationError last = Raised([&] { entry.CreateKey("Common\\Last"); });
    EXPECT_EQ(last.Number(), 5000);
    EXPECT_EQ(last.Description(), "Unable to open key: Last");
}

TEST_F(RegEntryStoreTest, AFailedSetStringRaises5002) {
    RegEntry entry;
    entry.CreateKey("Common");
    ASSERT_TRUE(m_Registry.BlockWrites());
    const AutomationError e = Raised([&] { entry.SetString("Blocked", "x"); });
    EXPECT_EQ(e.Number(), 5002);
    EXPECT_EQ(e.Source(), "RegEntry.SetValue");
    EXPECT_EQ(e.Description(), "Unable to set: Blocked");
    entry.DeleteValue("Anything");  // failures are ignored
}

TEST_F(RegEntryStoreTest, DeleteKeyStopsOnASubkeyThatCannotBeDeleted) {
    RegEntry entry;
    entry.CreateKey("Top\\Stuck\\Inner");
    entry.OpenKey("Top");
    ASSERT_TRUE(m_Registry.BlockWrites());
    const AutomationError e = Raised([&] { entry.DeleteKey("Stuck"); });
    EXPECT_EQ(e.Number(), 5003);
    EXPECT_EQ(e.Source(), "RegEntry.DeleteInternal");
    EXPECT_EQ(e.Description(), "Unable to delete key: Inner");
}
