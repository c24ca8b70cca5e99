/*
 * Tests the timed wait, the settings read from the registry and the install folder helpers. The
 * wait tests replace the tick count source with their own function, and the fixture restores the
 * default in tear-down. The registry tests write whole registry-file texts into a sandbox and read
 * them back through the helpers. Each import replaces what the one before it left, which is why an
 * empty import can stand for "no keys at all". ErrorOf gives the error number that a call raised,
 * so refusals are checked by their numbers.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "ErrorOf.h"
#include "RegistrySandbox.h"
#include "SeparatorScope.h"
#include "platform/system/Events.h"
#include "platform/system/EventsForTesting.h"
#include "util/InstallFolders.h"
#include "util/RegistrySettings.h"
#include "util/WaitSeconds.h"

using namespace modUtilities;
using testing_support::ErrorOf;

namespace {

// Milliseconds of the steady clock cut to 32 bits, so the count wraps as a system tick count does.
uint32_t ClockTicks() {
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

class WaitSecondsTest : public ::testing::Test {
  protected:
    void TearDown() override { platform::SetTickCountSource({}); }
};

}  // namespace

TEST_F(WaitSecondsTest, WaitsUntilTheTicksHaveAdvancedEvenAcrossTheWrap) {
    // A tick count that starts 16 ms before the 32-bit wrap and follows the clock.
    const uint32_t offset = 0xFFFFFFF0u - ClockTicks();
    platform::SetTickCountSource([offset] { return ClockTicks() + offset; });
    const uint32_t start = platform::GetTickCount();
    WaitSeconds(0.05f);
    // The difference is taken in uint32_t, so across the wrap it still measures the time passed:
    // 0x00000022 - 0xFFFFFFF0 gives 0x32, which is 50.
    EXPECT_GE(static_cast<uint32_t>(platform::GetTickCount() - start), 50u);
}

TEST_F(WaitSecondsTest, KeepsTheLoopRunningWhileItWaits) {
    bool ran = false;
    // A task posted before the wait can only run if the wait pumps the event loop; the flag proves
    // that it did.
    platform::PostToLoop([&ran] { ran = true; });
    WaitSeconds(0.02f);
    EXPECT_TRUE(ran);
}

TEST_F(WaitSecondsTest, NothingToWaitForReturnsAtOnceAndTooLongRaises6) {
    // With the ticks standing still, any wait that did not end at once would never end.
    platform::SetTickCountSource([] { return 1234u; });
    // Zero, negative and sub-millisecond waits must return without needing a later tick.
    WaitSeconds(0.0f);
    WaitSeconds(-2.5f);
    WaitSeconds(0.0004f);  // 0.4 ms rounds to none
    EXPECT_EQ(ErrorOf([] { WaitSeconds(3.0e6f); }), 6) << "3e9 ms leave the 32-bit range";
}

namespace {

class RegistrySettingsTest : public ::testing::Test {
  protected:
    // Prefixes the header that a registry file needs, so each case passes only its keys and
    // values.
    void Import(const std::string& body) const {
        m_Registry.Write("Windows Registry Editor Version 5.00\n\n" + body);
    }
    testing_support::RegistrySandbox m_Registry;
};

// Opening bracket and root path of the settings keys; each case appends its subkey and the closing
// bracket.
constexpr const char* kBase = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam";

}  // namespace

TEST_F(RegistrySettingsTest, NoticeLinesFollowNumLinesAndSkipEveryError) {
    // The scope sets the decimal separator to a point so that "1.5" below reads as a number, which
    // yields two lines.
    testing_support::SeparatorScope point(".");  // "NumLines"="1.5" below
    EXPECT_TRUE(GetNoticeLines().empty()) << "no key";
    const struct {
        const char* values;
        std::vector<std::string> lines;
    } cases[] = {
        {"\"NumLines\"=\"2\"\n\"Line1\"=\"(c) Hollerstam\"\n", {"(c) Hollerstam", ""}},
        {"\"NumLines\"=\"3\"\n\"Line1\"=\"a\"\n\"Line2\"=\"b\"\n\"Line3\"=\"c\"\n"
         "\"Line4\"=\"d\"\n",
         {"a", "b", "c"}},
        {"\"NumLines\"=\"two\"\n\"Line1\"=\"a\"\n", {}},
        {"\"NumLines\"=\"99999\"\n\"Line1\"=\"a\"\n", {}},
        {"\"Line1\"=\"a\"\n", {}},
        {"\"NumLines\"=\"1.5\"\n\"Line1\"=\"a\"\n\"Line2\"=\"b\"\n", {"a", "b"}},
    };
    for (const auto& c : cases) {
        Import(std::string(kBase) + "\\Copyright]\n" + c.values);
        EXPECT_EQ(GetNoticeLines(), c.lines) << c.values;
    }
}

TEST_F(RegistrySettingsTest, RepositoryRootPrefersTheMostSpecificNonEmptyValue) {
    const std::string base = kBase;
    // The cases show the lookup order. Two applications take the root of a user key: one named by
    // LastUser under Users, the other named by the user value under its own key. Another
    // application takes its Settings key. Anything else takes Common. Names match
    // case-sensitively, and an empty name falls back to StartupApp.
    const std::string full =
        base + "\\Common]\n\"RepositoryRoot\"=\"C:\\\\Common\"\n\"StartupApp\"=\"Pelmara\"\n" +
        base + "\\Pelmara\\Settings]\n\"RepositoryRoot\"=\"C:\\\\Product\"\n" + base +
        "\\Users]\n\"LastUser\"=\"anna\"\n" + base +
        "\\Users\\anna]\n\"RepositoryRoot\"=\"C:\\\\Anna\"\n" + base +
        "\\Ostrevin]\n\"OstrevinUser\"=\"Ostrevin\\\\bert\"\n" + base +
        "\\Ostrevin\\bert]\n\"RepositoryRoot\"=\"C:\\\\Bert\"\n";
    Import(full);
    const struct {
        const char* application;
        const char* root;
    } cases[] = {
        {"Orvinta", "C:\\Anna"}, {"Pelmara", "C:\\Product"}, {"Corvanel", "C:\\Bert"},
        {"Other", "C:\\Common"}, {"orvinta", "C:\\Common"},  // compared exactly
        {"", "C:\\Product"},                                 // StartupApp
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetRepositoryRoot(c.application), c.root) << c.application;

    // Empty values do not replace the common root; a missing user or product key is skipped.
    Import(base + "\\Common]\n\"RepositoryRoot\"=\"C:\\\\Common\"\n" + base +
           "\\Pelmara\\Settings]\n\"RepositoryRoot\"=\"\"\n" + base +
           "\\Users]\n\"LastUser\"=\"anna\"\n" + base +
           "\\Users\\anna]\n\"RepositoryRoot\"=\"\"\n" + base +
           "\\Ostrevin]\n\"OstrevinUser\"=\"Nobody\"\n");
    // Here the user key's value is empty and the second user key does not exist; both lookups fall
    // back to the common root.
    EXPECT_EQ(GetRepositoryRoot("Orvinta"), "C:\\Common");
    EXPECT_EQ(GetRepositoryRoot("Corvanel"), "C:\\Common");
    Import(base + "\\Common]\n\"RepositoryRoot\"=\"C:\\\\Common\"\n");
    EXPECT_EQ(GetRepositoryRoot("Pelmara"), "C:\\Common") << "its key is tested first";

    // Keys opened without a test raise 5001.
    for (const char* application : {"Orvinta", "Corvanel"}) {
        // With only Common imported, the Users key and the other user-naming key are absent.
        // Unlike a missing user subkey, that raises 5001 instead of falling back.
        EXPECT_EQ(ErrorOf([&] { GetRepositoryRoot(application); }), 5001) << application;
    }
    Import("");
    EXPECT_EQ(ErrorOf([] { GetRepositoryRoot("Other"); }), 5001) << "no Common key";
}

TEST_F(RegistrySettingsTest, InstallAndBinFoldersComeFromTheSettingsKey) {
    // Without the Settings key, both folder helpers raise 5001.
    EXPECT_EQ(ErrorOf([] { GetInstallDirectory(); }), 5001);
    EXPECT_EQ(ErrorOf([] { GetBinDirectory(); }), 5001);
    Import(std::string(kBase) + "\\Pelmara\\Settings]\n");
    EXPECT_EQ(GetInstallDirectory(), "");
    // With no InstallDirectory value, the install folder is empty and the bin folder is that empty
    // string joined to "\Bin".
    EXPECT_EQ(GetBinDirectory(), "\\Bin");
    Import(std::string(kBase) + "\\Pelmara\\Settings]\n\"InstallDirectory\"=\"  \topt\\\\ \"\n");
    EXPECT_EQ(GetInstallDirectory(), "\topt\\") << "spaces go, a tab stays";
    EXPECT_EQ(GetBinDirectory(), "\topt\\\\Bin") << "joined as they stand";
}
