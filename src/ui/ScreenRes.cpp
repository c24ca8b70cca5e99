#include "ui/ScreenRes.h"

#include <string>

#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/Conversions.h"
#include "automation/Dispatch.h"
#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "settings/RegEntry.h"
#include "ui/ContextServerNames.h"

namespace ui {

namespace {

using automation::Args;
using automation::Variant;
using platform::ControlKind;

// The design that every size is measured against: a screen 640 pixels wide at 15 twips per
// pixel. Screens up to 800 pixels wide use the middle font band.
constexpr double kDesignWidthPix = 640;
constexpr double kDesignTwipsPerPixel = 15;
constexpr int16_t kSmallBandPix = 640;
constexpr int16_t kMiddleBandPix = 800;

// Button sizes in twips on the design screen.
constexpr int16_t kPicHeightDesign = 840;
constexpr int16_t kPicWidthDesign = 2400;
constexpr int16_t kCmdHeightDesign = 540;
constexpr int16_t kCmdWidthDesign = 825;

// The fixed sizes used when the touch-screen layout is off.
constexpr int16_t kPlainCmdHeight = 360;
constexpr int16_t kPlainCmdWidth = 1200;
constexpr int16_t kPlainCmdFontSize = 8;
constexpr int16_t kPlainLabelFontSize = 8;
constexpr int16_t kPlainTitleFontSize = 10;

// The host product whose start-up makes titles and labels smaller on wide screens.
constexpr const char* kHostProduct = "Orvinta";

// base x factor, formed in double precision and rounded half to even to 16 bits; error 6
// (overflow) when the result does not fit.
int16_t Scaled(int16_t base, float factor) {
    return automation::CInt(Variant(static_cast<double>(base) * static_cast<double>(factor)));
}

bool IsObject(const Variant& v) {
    return v.Type() == automation::VarType::Object && v.AsObject() != nullptr;
}

// Asks the host's context server for a context by name; true when an object comes back. The
// object itself is released at once.
bool HasContext(const automation::ObjectRef& server, const char* name) {
    Args args{Variant(name)};
    return IsObject(automation::CallMethod(server, "GetContext", args));
}

// Whether titles and labels take the middle band's sizes on a wide screen: the host's context
// server knows the product family's online context, or else its offline context, or the host
// product is the configured start-up application. Without an online context both the offline
// question and the registry read always happen, so a missing "Common" key is an error there.
bool HostContextExists() {
    const automation::ObjectRef server = automation::CreateObject(kContextServerProgID);
    if (HasContext(server, kOnlineContextName)) return true;
    const bool offline = HasContext(server, kOfflineContextName);
    RegEntry reg;
    reg.OpenKey("Common");
    const std::string startupApp = reg.GetString("StartupApp");
    return offline || startupApp == kHostProduct;
}

}  // namespace

void ScreenRes::Initialize(int16_t iScreenWidth, int16_t iScreenTwips) {
    if (iScreenTwips == 0) automation::RaiseError(automation::err::DivisionByZero);
    // The only quotient outside 16 bits is -32768 / -1.
    const int quotient = iScreenWidth / iScreenTwips;
    if (quotient > INT16_MAX) automation::RaiseError(automation::err::Overflow);
    m_iScreenWidthPix = static_cast<int16_t>(quotient);

    m_nXAspect = 1;
    m_nYAspect = 1;
    // Left to right in double precision: pixels / 640 * twips per pixel / 15.
    m_nScaleFactor = static_cast<float>(m_iScreenWidthPix / kDesignWidthPix * iScreenTwips /
                                        kDesignTwipsPerPixel);

    if (m_iScreenWidthPix <= kSmallBandPix) {
        m_iCmdFontSize = 8;
        m_iTitleFontSize = 18;
        m_iLabelFontSize = 10;
    } else if (m_iScreenWidthPix <= kMiddleBandPix) {
        m_iCmdFontSize = 12;
        m_iTitleFontSize = 22;
        m_iLabelFontSize = 10;
    } else {
        m_iCmdFontSize = 14;
        m_iTitleFontSize = 28;
        m_iLabelFontSize = 12;
        if (HostContextExists()) {
            m_iTitleFontSize = 22;
            m_iLabelFontSize = 10;
        }
    }

    m_iPicHeightBase = Scaled(kPicHeightDesign, m_nScaleFactor);
    m_iPicWidthBase = Scaled(kPicWidthDesign, m_nScaleFactor);
    m_iCmdHeightBase = Scaled(kCmdHeightDesign, m_nScaleFactor);
    m_iCmdWidthBase = Scaled(kCmdWidthDesign, m_nScaleFactor);

    m_bTouchScreen = true;
}

int16_t ScreenRes::ScreenWidthPix() const {
    return m_iScreenWidthPix;
}

int16_t ScreenRes::PicButtonHeight() const {
    return Scaled(m_iPicHeightBase, m_nYAspect);
}

int16_t ScreenRes::PicButtonWidth() const {
    return Scaled(m_iPicWidthBase, m_nXAspect);
}

int16_t ScreenRes::CmdButtonHeight() const {
    return m_bTouchScreen ? Scaled(m_iCmdHeightBase, m_nYAspect) : kPlainCmdHeight;
}

int16_t ScreenRes::CmdButtonWidth() const {
    return m_bTouchScreen ? Scaled(m_iCmdWidthBase, m_nXAspect) : kPlainCmdWidth;
}

int16_t ScreenRes::CmdButtonFontSize() const {
    return m_bTouchScreen ? m_iCmdFontSize : kPlainCmdFontSize;
}

int16_t ScreenRes::LabelFontSize() const {
    return m_bTouchScreen ? m_iLabelFontSize : kPlainLabelFontSize;
}

int16_t ScreenRes::TitleFontSize() const {
    return m_bTouchScreen ? m_iTitleFontSize : kPlainTitleFontSize;
}

float ScreenRes::XAspect() const {
    return m_nXAspect;
}

void ScreenRes::SetXAspect(float nValue) {
    m_nXAspect = nValue;
    if (m_nXAspect <= 0) m_nXAspect = 1;
}

float ScreenRes::YAspect() const {
    return m_nYAspect;
}

void ScreenRes::SetYAspect(float nValue) {
    m_nYAspect = nValue;
    if (m_nYAspect <= 0) m_nYAspect = 1;
}

float ScreenRes::SCALEFACTOR() const {
    return m_nScaleFactor;
}

bool ScreenRes::TouchScreen() const {
    return m_bTouchScreen;
}

void ScreenRes::SetTouchScreen(bool nValue) {
    m_bTouchScreen = nValue;
}

void ScreenRes::SetCommand(platform::Control& c) {
    c.SetFontSize(CmdButtonFontSize());
    c.SetWidth(CmdButtonWidth());
    c.SetHeight(CmdButtonHeight());
}

void ScreenRes::SetLabel(platform::Control& c) {
    c.SetFontSize(LabelFontSize());
}

void ScreenRes::SetAllCommands(platform::Form& F) {
    for (platform::Control* c : F.Controls()) {
        if (c->Kind() != ControlKind::CommandButton) continue;
        c->SetWidth(CmdButtonWidth());
        c->SetHeight(CmdButtonHeight());
        c->SetFontSize(CmdButtonFontSize());
    }
}

void ScreenRes::SetAllLabels(platform::Form& F) {
    for (platform::Control* c : F.Controls()) {
        const ControlKind kind = c->Kind();
        // The toolkit's kinds of text controls; it has no frames, list, combo or option boxes.
        if (kind == ControlKind::Label || kind == ControlKind::TextBox ||
            kind == ControlKind::CheckBox) {
            c->SetFontSize(LabelFontSize());
        }
    }
}

}  // namespace ui
