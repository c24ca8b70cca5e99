/*
 * Checks how ScreenRes turns a screen width in twips and a count of twips per pixel into a scale
 * factor (the width in pixels over 640), picture and command button sizes and three font sizes,
 * and how the two aspects stretch the buttons. On screens wider than 800 pixels Initialize also
 * runs a host check. For that check, a stub context server registered under the context-server
 * ProgID answers GetContext as a ServerScript says and records each name it is asked, and a
 * registry sandbox holds the StartupApp value the check reads. SetUp gives each test a fresh
 * registration and a Common key without StartupApp. TearDown drops the registration and checks
 * that no registry key was left open.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "RegistrySandbox.h"
#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/Conversions.h"
#include "automation/Dispatch.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/TextBox.h"
#include "platform/registry/RegistryForTesting.h"
#include "ui/ContextServerNames.h"
#include "ui/ScreenRes.h"

using automation::AutomationError;
using automation::Variant;
using testing_support::RaisedError;
using ui::ScreenRes;

namespace {

// A context object that does nothing; only whether one comes back matters.
class StubContext : public automation::Dispatch {
  public:
    // Every call raises member-not-supported, so the object can only be handed back and released,
    // never used.
    Variant invoke(std::string_view, automation::Kind, automation::Args&) override {
        automation::RaiseMemberNotSupported();
    }
};

// What the stub context server answers, and what it was asked.
struct ServerScript {
    // Whether GetContext hands out an object for the online name and for the offline name; both
    // start false, so by default neither is found.
    bool online = false;
    bool offline = false;
    // GetContext raises this error number when not 0.
    int32_t raise = 0;
    // The names GetContext was called with, in call order; the tests compare it with kOnlineOnly
    // or kOnlineThenOffline to see whether the offline name was asked at all.
    std::vector<std::string> asked;
    // Weak references, so the script records each server and context without keeping it alive;
    // expired() then shows that ScreenRes released it.
    std::vector<std::weak_ptr<automation::Dispatch>> servers;
    std::vector<std::weak_ptr<automation::Dispatch>> contexts;
};

class StubContextServer : public automation::Dispatch {
  public:
    // Holds the script by reference: the fixture owns it and outlives every server, and tests
    // reset it with script = ServerScript() between rows.
    explicit StubContextServer(ServerScript& script) : m_Script(script) {}

    Variant invoke(std::string_view member, automation::Kind kind,
                   automation::Args& args) override {
        // Only a get or call of GetContext is served, with the name compared as member names are
        // compared; a property put, or any other member, raises member-not-supported.
        if (!automation::NamesEqual(member, "GetContext") || kind == automation::Kind::PropertyPut)
            automation::RaiseMemberNotSupported();
        automation::CheckArgCount(args, 1);
        // The name is recorded before the raise below, so a failing call still shows up in asked.
        const std::string name = automation::CStr(automation::RequiredArg(args, 0));
        m_Script.asked.push_back(name);
        // A nonzero raise makes every call fail with that number, which the error test expects to
        // reach the caller of Initialize unchanged (1001 in its row).
        if (m_Script.raise != 0)
            throw AutomationError(m_Script.raise, "Stub.ContextServer", "No contexts today");
        // Exact, case-sensitive match of the name, and only while its flag is set; anything else
        // gets an empty object reference rather than an error.
        const bool give = (name == "Pelmara\\Online" && m_Script.online) ||
                          (name == "Pelmara\\Offline" && m_Script.offline);
        // An empty ObjectRef inside a Variant is what ScreenRes must read as "no context".
        if (!give) return Variant(automation::ObjectRef());
        auto context = std::make_shared<StubContext>();
        m_Script.contexts.push_back(context);
        return Variant(automation::ObjectRef(context));
    }

  private:
    ServerScript& m_Script;
};

// The asked list when the online name answers: the offline name is then never asked.
const std::vector<std::string> kOnlineOnly = {"Pelmara\\Online"};
const std::vector<std::string> kOnlineThenOffline = {"Pelmara\\Online", "Pelmara\\Offline"};

class ScreenResTest : public ::testing::Test {
  protected:
    // Registers the stub and writes Common without StartupApp, the state most rows expect before
    // they change it.
    void SetUp() override {
        RegisterServer();
        SetStartupApp(std::nullopt);
    }
    void TearDown() override {
        // Drops the registration so a later test registers its own factory; the count check
        // catches a registry key that Initialize opened and never closed.
        automation::ClassRegistry::Instance().Unregister(ui::kContextServerProgID);
        EXPECT_EQ(platform::OpenRegKeyCount(), 0u);
    }

    // The stub answers as `script` says.
    void RegisterServer() {
        // The factory captures this, so each server it makes reads the fixture's current script;
        // every creation is appended to servers, which lets a test count how many servers
        // Initialize made.
        automation::ClassRegistry::Instance().Register(ui::kContextServerProgID, [this] {
            auto server = std::make_shared<StubContextServer>(script);
            script.servers.push_back(server);
            return automation::ObjectRef(server);
        });
    }
    // The key "Common" with StartupApp set to the text, or without StartupApp.
    void SetStartupApp(const std::optional<std::string>& app) {
        // Registry-file text for the sandbox; with app present it adds one quoted StartupApp
        // string value, so an empty string still writes the value and std::nullopt leaves it out.
        std::string text =
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Common]\n";
        if (app) text += "\"StartupApp\"=\"" + *app + "\"\n";
        m_Registry.Write(text);
    }
    // Writes only a sibling key, so Common is absent afterwards; the host check then fails (5001
    // in the error rows) unless an online context made it skip the registry.
    void RemoveCommonKey() {
        m_Registry.Write(
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Hollerstam\\Pelmara]\n");
    }

    ServerScript script;

  private:
    testing_support::RegistrySandbox m_Registry;
};

// Expected values of the seven size getters, in the order ExpectSizes compares them.
struct Sizes {
    int16_t picWidth, picHeight, cmdWidth, cmdHeight;
    int16_t cmdFont, titleFont, labelFont;
};

void ExpectSizes(const ScreenRes& res, const Sizes& s) {
    EXPECT_EQ(res.PicButtonWidth(), s.picWidth);
    EXPECT_EQ(res.PicButtonHeight(), s.picHeight);
    EXPECT_EQ(res.CmdButtonWidth(), s.cmdWidth);
    EXPECT_EQ(res.CmdButtonHeight(), s.cmdHeight);
    EXPECT_EQ(res.CmdButtonFontSize(), s.cmdFont);
    EXPECT_EQ(res.TitleFontSize(), s.titleFont);
    EXPECT_EQ(res.LabelFontSize(), s.labelFont);
}

}  // namespace

TEST_F(ScreenResTest, CommonScreensAt15And12TwipsPerPixel) {
    const struct {
        int16_t pixels;
        int16_t twips;
        float scale;
        Sizes sizes;
    } rows[] = {
        {640, 15, 1.0f, {2400, 840, 825, 540, 8, 18, 10}},
        {800, 15, 1.25f, {3000, 1050, 1031, 675, 12, 22, 10}},
        {1024, 15, 1.6f, {3840, 1344, 1320, 864, 14, 28, 12}},
        {1280, 15, 2.0f, {4800, 1680, 1650, 1080, 14, 28, 12}},
        // 840 x 2.1875 = 1837.5 goes to the even 1838.
        {1400, 15, 2.1875f, {5250, 1838, 1805, 1181, 14, 28, 12}},
        // 825 x 2.5 = 2062.5 goes to the even 2062.
        {1600, 15, 2.5f, {6000, 2100, 2062, 1350, 14, 28, 12}},
        {640, 12, 0.8f, {1920, 672, 660, 432, 8, 18, 10}},
        {800, 12, 1.0f, {2400, 840, 825, 540, 12, 22, 10}},
        {1024, 12, 1.28f, {3072, 1075, 1056, 691, 14, 28, 12}},
        {1280, 12, 1.6f, {3840, 1344, 1320, 864, 14, 28, 12}},
        {1400, 12, 1.75f, {4200, 1470, 1444, 945, 14, 28, 12}},
        {1600, 12, 2.0f, {4800, 1680, 1650, 1080, 14, 28, 12}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.pixels) + " pixels at " + std::to_string(row.twips));
        ScreenRes res;
        // The product is computed in int and narrowed; every row stays under 32768.
        res.Initialize(static_cast<int16_t>(row.pixels * row.twips), row.twips);
        EXPECT_EQ(res.ScreenWidthPix(), row.pixels);
        EXPECT_EQ(res.SCALEFACTOR(), row.scale);
        EXPECT_EQ(res.XAspect(), 1.0f);
        EXPECT_EQ(res.YAspect(), 1.0f);
        // A successful Initialize turns the touch-screen flag on, which is what makes the scaled
        // command sizes and fonts show.
        EXPECT_TRUE(res.TouchScreen());
        ExpectSizes(res, row.sizes);
    }
}

TEST_F(ScreenResTest, WidthInPixelsIsTheTruncatedQuotient) {
    ScreenRes res;
    // 15359 / 15 is truncated to 1023, not rounded to 1024, and the factor is that integer over
    // 640.0 narrowed to float.
    res.Initialize(15359, 15);  // 1023.93 pixels
    EXPECT_EQ(res.ScreenWidthPix(), 1023);
    EXPECT_EQ(res.SCALEFACTOR(), static_cast<float>(1023 / 640.0));
}

// Command, title and label fonts go 8/18/10 up to 640 pixels, 12/22/10 from 641 to 800, and
// 14/28/12 above 800; the boundaries themselves belong to the lower band.
TEST_F(ScreenResTest, FontBandsEndAt640And800Pixels) {
    const struct {
        int16_t pixels;
        int16_t cmdFont, titleFont, labelFont;
    } rows[] = {
        {639, 8, 18, 10}, {640, 8, 18, 10}, {641, 12, 22, 10}, {800, 12, 22, 10}, {801, 14, 28, 12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.pixels) + " pixels");
        ScreenRes res;
        res.Initialize(static_cast<int16_t>(row.pixels * 15), 15);
        EXPECT_EQ(res.CmdButtonFontSize(), row.cmdFont);
        EXPECT_EQ(res.TitleFontSize(), row.titleFont);
        EXPECT_EQ(res.LabelFontSize(), row.labelFont);
    }
}

// At exactly 800 pixels no server is even created; at 801 one server is made and asked both names,
// since the stub finds neither.
TEST_F(ScreenResTest, OnlyScreensWiderThan800PixelsAskTheContextServer) {
    ScreenRes res;
    res.Initialize(800 * 15, 15);
    EXPECT_TRUE(script.servers.empty());
    EXPECT_TRUE(script.asked.empty());
    res.Initialize(801 * 15, 15);
    EXPECT_EQ(script.servers.size(), 1u);
    EXPECT_EQ(script.asked, kOnlineThenOffline);
}

// At 1024 pixels the fonts start at 28/12. An online context stops the check at once with 22/10.
// Otherwise the offline name is asked too, and 22/10 follows when it answers or when StartupApp
// equals the one product name exactly: a different case, a longer name, another product, an empty
// value or no value all keep 28/12.
TEST_F(ScreenResTest, HostCheckOnWideScreens) {
    const struct {
        const char* name;
        bool online;
        bool offline;
        std::optional<std::string> startupApp;
        std::vector<std::string> asked;
        int16_t titleFont, labelFont;
    } rows[] = {
        {"online context", true, false, std::nullopt, kOnlineOnly, 22, 10},
        {"online and offline context", true, true, std::nullopt, kOnlineOnly, 22, 10},
        {"offline context only", false, true, std::nullopt, kOnlineThenOffline, 22, 10},
        {"no context, Orvinta starts", false, false, "Orvinta", kOnlineThenOffline, 22, 10},
        {"no context, orvinta starts", false, false, "orvinta", kOnlineThenOffline, 28, 12},
        {"no context, ORVINTA starts", false, false, "ORVINTA", kOnlineThenOffline, 28, 12},
        {"no context, Orvinta2 starts", false, false, "Orvinta2", kOnlineThenOffline, 28, 12},
        {"no context, another product", false, false, "Tessamo", kOnlineThenOffline, 28, 12},
        {"no context, empty StartupApp", false, false, "", kOnlineThenOffline, 28, 12},
        {"no context, no StartupApp", false, false, std::nullopt, kOnlineThenOffline, 28, 12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh script per row, so asked, servers and contexts hold only this row's calls; the
        // registered factory still sees it because it reads the fixture member.
        script = ServerScript();
        script.online = row.online;
        script.offline = row.offline;
        SetStartupApp(row.startupApp);
        ScreenRes res;
        res.Initialize(1024 * 15, 15);
        EXPECT_EQ(script.asked, row.asked);
        EXPECT_EQ(res.TitleFontSize(), row.titleFont);
        EXPECT_EQ(res.LabelFontSize(), row.labelFont);
        // The check changes only titles and labels.
        EXPECT_EQ(res.CmdButtonFontSize(), 14);
        EXPECT_EQ(res.CmdButtonWidth(), 1320);
        // The server and every context it gave are released by the time Initialize returns.
        ASSERT_EQ(script.servers.size(), 1u);
        EXPECT_TRUE(script.servers[0].expired());
        for (const auto& context : script.contexts) EXPECT_TRUE(context.expired());
    }
}

// With Common removed, success here shows the registry is not read once an online context answers.
TEST_F(ScreenResTest, AnOnlineContextSkipsTheRegistry) {
    script.online = true;
    RemoveCommonKey();
    ScreenRes res;
    res.Initialize(1280 * 15, 15);
    EXPECT_EQ(res.TitleFontSize(), 22);
    EXPECT_EQ(res.LabelFontSize(), 10);
}

// Each failure of the check leaves the error number to the caller: an unregistered server raises
// cannot-create-object, a GetContext failure passes its own number, and a missing Common key
// raises 5001 even when an offline context came back.
TEST_F(ScreenResTest, ErrorsOfTheHostCheckPassToTheCaller) {
    const struct {
        const char* name;
        bool registered;
        bool offline;
        int32_t raise;
        bool removeCommon;
        int32_t number;
    } rows[] = {
        {"no context server", false, false, 0, false, automation::err::CannotCreateObject},
        {"GetContext fails", true, false, 1001, false, 1001},
        // The registry is read even when an offline context came back.
        {"no key Common", true, true, 0, true, 5001},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        script = ServerScript();
        script.offline = row.offline;
        script.raise = row.raise;
        if (row.registered) {
            RegisterServer();
        } else {
            automation::ClassRegistry::Instance().Unregister(ui::kContextServerProgID);
        }
        if (row.removeCommon) {
            RemoveCommonKey();
        } else {
            SetStartupApp(std::nullopt);
        }

        ScreenRes res;
        // After the failure the object holds the width, the factor 1024 / 640 = 1.6 and the touch
        // fonts 14/28/12, but no button sizes and no touch flag. So it reads the fixed non-touch
        // values until the flag is set, and then shows sizes of 0.
        EXPECT_EQ(testing_support::ErrorOf([&] { res.Initialize(1024 * 15, 15); }), row.number);
        // The width, the factor and the fonts are set; the sizes and the flag are not.
        EXPECT_EQ(res.ScreenWidthPix(), 1024);
        EXPECT_EQ(res.SCALEFACTOR(), 1.6f);
        EXPECT_FALSE(res.TouchScreen());
        ExpectSizes(res, {0, 0, 1200, 360, 8, 10, 8});
        res.SetTouchScreen(true);
        ExpectSizes(res, {0, 0, 0, 0, 14, 28, 12});
        // Even when the check fails, the server that was created is released.
        for (const auto& server : script.servers) EXPECT_TRUE(server.expired());
    }
}

// The division is done before any server is asked, so a zero count raises error 11 with the text
// "Division by zero", leaves the width at 0 and the flag off, and creates no server.
TEST_F(ScreenResTest, ZeroTwipsPerPixelIsADivisionByZero) {
    ScreenRes res;
    const AutomationError e = RaisedError([&] { res.Initialize(15360, 0); });
    EXPECT_EQ(e.Number(), 11);
    EXPECT_EQ(e.Description(), "Division by zero");
    EXPECT_EQ(res.ScreenWidthPix(), 0);
    EXPECT_FALSE(res.TouchScreen());
    EXPECT_TRUE(script.servers.empty());
}

// -32768 / -1 is 32768, one past the largest 16-bit value, so the width itself overflows and
// Initialize stops before setting the flag.
TEST_F(ScreenResTest, AWidthOf32768PixelsOverflows) {
    ScreenRes res;
    EXPECT_EQ(testing_support::ErrorOf([&] { res.Initialize(-32768, -1); }),
              automation::err::Overflow);
    EXPECT_FALSE(res.TouchScreen());
}

// At 1600 pixels the base picture width is 6000; with an x aspect of 6 it is 36000 twips and the
// getter raises overflow, while the command width 2062 x 6 = 12372 still fits. A y aspect of 40
// takes the command height 1350 to 54000, which overflows too.
TEST_F(ScreenResTest, ASizeBeyond16BitsOverflows) {
    ScreenRes res;
    res.Initialize(1600 * 15, 15);
    res.SetXAspect(6.0f);  // 6000 x 6 twips
    EXPECT_EQ(testing_support::ErrorOf([&] { res.PicButtonWidth(); }), automation::err::Overflow);
    EXPECT_EQ(res.CmdButtonWidth(), 12372);
    res.SetYAspect(40.0f);  // 1350 x 40 twips
    EXPECT_EQ(testing_support::ErrorOf([&] { res.CmdButtonHeight(); }), automation::err::Overflow);
}

// A setter given zero, negative zero or any negative value stores 1.0, while a positive value,
// even below 1, is kept as given.
TEST_F(ScreenResTest, AspectsOfZeroOrLessBecomeOne) {
    const float values[] = {0.0f, -0.0f, -2.0f, -0.001f};
    for (const float value : values) {
        SCOPED_TRACE(value);
        ScreenRes res;
        res.SetXAspect(value);
        res.SetYAspect(value);
        EXPECT_EQ(res.XAspect(), 1.0f);
        EXPECT_EQ(res.YAspect(), 1.0f);
    }
    ScreenRes res;
    res.SetXAspect(0.25f);
    EXPECT_EQ(res.XAspect(), 0.25f);
}

// At 1024 pixels an x aspect of 1.5 widens only the widths (3840 to 5760, 1320 to 1980) and the y
// aspect only the heights. The aspect multiplies the already rounded base size, and a half is
// rounded to the even neighbour: 825 x 1.5 = 1237.5 gives 1238 and 1031 x 1.5 = 1546.5 gives 1546.
TEST_F(ScreenResTest, AspectsStretchTheButtonsAndRoundTiesToEven) {
    ScreenRes res;
    res.Initialize(1024 * 15, 15);
    res.SetXAspect(1.5f);
    EXPECT_EQ(res.PicButtonWidth(), 5760);
    EXPECT_EQ(res.CmdButtonWidth(), 1980);
    EXPECT_EQ(res.PicButtonHeight(), 1344);
    EXPECT_EQ(res.CmdButtonHeight(), 864);
    res.SetYAspect(1.5f);
    EXPECT_EQ(res.PicButtonHeight(), 2016);
    EXPECT_EQ(res.CmdButtonHeight(), 1296);

    res.Initialize(640 * 15, 15);
    EXPECT_EQ(res.XAspect(), 1.0f);  // Initialize resets both aspects
    EXPECT_EQ(res.YAspect(), 1.0f);
    res.SetXAspect(1.5f);
    EXPECT_EQ(res.CmdButtonWidth(), 1238);  // 825 x 1.5 = 1237.5
    res.Initialize(800 * 15, 15);
    res.SetXAspect(1.5f);
    EXPECT_EQ(res.CmdButtonWidth(), 1546);  // 1031 x 1.5 = 1546.5
}

// A default-constructed object reads 0 for the width, the aspects and the factor, 0 for the
// picture sizes, and the fixed non-touch values 1200 x 360 and 8/10/8 for the commands and fonts.
TEST_F(ScreenResTest, BeforeInitializeTheFixedColumnAndNoPictureSize) {
    const ScreenRes res;
    EXPECT_FALSE(res.TouchScreen());
    EXPECT_EQ(res.ScreenWidthPix(), 0);
    EXPECT_EQ(res.XAspect(), 0.0f);
    EXPECT_EQ(res.YAspect(), 0.0f);
    EXPECT_EQ(res.SCALEFACTOR(), 0.0f);
    ExpectSizes(res, {0, 0, 1200, 360, 8, 10, 8});
}

// Clearing the flag switches only the command sizes and fonts to the fixed values; the picture
// width 3840 x 2 = 7680 is kept. Setting it again brings back 1320 x 2 = 2640 by 864.
TEST_F(ScreenResTest, WithoutTheTouchScreenFlagCommandsAndFontsAreFixed) {
    ScreenRes res;
    res.Initialize(1024 * 15, 15);
    res.SetXAspect(2.0f);
    res.SetTouchScreen(false);
    EXPECT_FALSE(res.TouchScreen());
    // Picture buttons keep their scaled sizes, the aspect included.
    ExpectSizes(res, {7680, 1344, 1200, 360, 8, 10, 8});
    EXPECT_EQ(res.ScreenWidthPix(), 1024);
    EXPECT_EQ(res.SCALEFACTOR(), 1.6f);
    res.SetTouchScreen(true);
    ExpectSizes(res, {7680, 1344, 2640, 864, 14, 28, 12});
}

// The methods that apply the sizes work on real forms of the toolkit.
TEST_F(ScreenResTest, SetCommandAndSetLabelApplyTheSizes) {
    ScreenRes res;
    res.Initialize(1024 * 15, 15);
    platform::Form form("frmSizes", 6000, 4000);
    auto& button = form.AddCommandButton("cmdOk");
    button.Move(100, 200, 700, 300);
    button.SetFontSize(9);
    auto& label = form.AddLabel("lblText");
    label.Move(100, 600, 2000, 400);
    label.SetFontSize(9);

    // SetCommand applies the touch font and the scaled width and height, and leaves the position
    // alone (Left stays 100).
    res.SetCommand(button);
    EXPECT_EQ(button.Font().size, 14);
    EXPECT_EQ(button.Width(), 1320);
    EXPECT_EQ(button.Height(), 864);
    EXPECT_EQ(button.Left(), 100);

    // SetLabel changes the font size only; the label keeps its own width and height.
    res.SetLabel(label);
    EXPECT_EQ(label.Font().size, 12);
    EXPECT_EQ(label.Width(), 2000);
    EXPECT_EQ(label.Height(), 400);
}

// At 1280 pixels with a y aspect of 0.5, SetAllCommands touches only command buttons (1650 wide,
// 1080 x 0.5 = 540 high, font 14). SetAllLabels then sets the label font 12 on labels, text boxes
// and check boxes, and leaves the command button at 14 and the picture box at 9.
TEST_F(ScreenResTest, SetAllCommandsAndSetAllLabelsChangeOnlyTheirKinds) {
    ScreenRes res;
    res.Initialize(1280 * 15, 15);
    res.SetYAspect(0.5f);
    platform::Form form("frmSizes", 6000, 4000);
    auto& label = form.AddLabel("lblText");
    auto& button = form.AddCommandButton("cmdOk");
    auto& picture = form.AddPictureBox("picButton", 0);
    auto& text = form.AddTextBox("txtName");
    auto& check = form.AddCheckBox("chkSave");
    for (platform::Control* c : form.Controls()) {
        c->Move(100, 100, 500, 300);
        c->SetFontSize(9);
    }

    res.SetAllCommands(form);
    EXPECT_EQ(button.Width(), 1650);
    EXPECT_EQ(button.Height(), 540);  // 1080 x 0.5
    EXPECT_EQ(button.Font().size, 14);
    for (platform::Control* c :
         {static_cast<platform::Control*>(&label), static_cast<platform::Control*>(&picture),
          static_cast<platform::Control*>(&text), static_cast<platform::Control*>(&check)}) {
        SCOPED_TRACE(c->Name());
        EXPECT_EQ(c->Width(), 500);
        EXPECT_EQ(c->Height(), 300);
        EXPECT_EQ(c->Font().size, 9);
    }

    res.SetAllLabels(form);
    for (platform::Control* c :
         {static_cast<platform::Control*>(&label), static_cast<platform::Control*>(&text),
          static_cast<platform::Control*>(&check)}) {
        SCOPED_TRACE(c->Name());
        EXPECT_EQ(c->Font().size, 12);
        EXPECT_EQ(c->Width(), 500);
        EXPECT_EQ(c->Height(), 300);
    }
    EXPECT_EQ(button.Font().size, 14);
    EXPECT_EQ(picture.Font().size, 9);
}
