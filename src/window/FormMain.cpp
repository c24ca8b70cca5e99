#include "window/FormMain.h"

#include <algorithm>

#include "automation/AutomationError.h"
#include "automation/Conversions.h"
#include "automation/Dispatch.h"
#include "automation/IgnoreErrors.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/Label.h"
#include "platform/forms/LineControl.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "strings/TextId.h"
#include "strings/modStringRes.h"
#include "ui/FitControlFonts.h"
#include "ui/PostButtonClick.h"
#include "ui/ScreenRes.h"
#include "util/HelpFile.h"

namespace window {

using modStringRes::GetResString;

namespace {

// Room left between the separator, the buttons and the window's lower edge, in twips.
constexpr double kButtonGap = 120;

std::vector<std::weak_ptr<FormMain>>& LoadedForms() {
    static std::vector<std::weak_ptr<FormMain>> forms;
    return forms;
}

const std::string& NoText() {
    static const std::string empty;
    return empty;
}

}  // namespace

FormMain::FormMain() = default;
FormMain::~FormMain() = default;

std::shared_ptr<FormMain> FormMain::Create() {
    return std::shared_ptr<FormMain>(new FormMain);
}

std::vector<std::shared_ptr<FormMain>> FormMain::OpenForms() {
    std::vector<std::shared_ptr<FormMain>> forms;
    for (const auto& weak : LoadedForms()) {
        if (auto form = weak.lock()) forms.push_back(std::move(form));
    }
    return forms;
}

bool FormMain::Initialize(automation::ObjectRef obj, bool bMove, int32_t lLanguageID) {
    m_Agent = std::move(obj);
    m_bHelpAvailable = false;

    m_ScreenRes = std::make_unique<ui::ScreenRes>();
    const int16_t iScreenWidth = automation::CInt(platform::ScreenWidthTwips());
    const int16_t iScreenTwips = automation::CInt(platform::TwipsPerPixelX());
    m_ScreenRes->Initialize(iScreenWidth, iScreenTwips);

    if (modUtilities::FindHelpFile(lLanguageID, "OV")) m_bHelpAvailable = true;

    // The first use of a control loads the window; the load handler finds the scaling object
    // made above.
    Load();
    m_lblDirections->SetCaption(GetResString(TextId::Directions));

    if (bMove) {
        m_Form->SetCaption(GetResString(TextId::MoveCaption));
        m_lblQuestion->SetCaption(GetResString(TextId::MoveQuestion));
        m_Form->SetHelpContextID(HelpContext::Move);
        m_lHelpContext = HelpContext::Move;
    } else {
        m_Form->SetCaption(GetResString(TextId::SeekCaption));
        m_lblQuestion->SetCaption(GetResString(TextId::SeekQuestion));
        m_Form->SetHelpContextID(HelpContext::Seek);
        m_lHelpContext = HelpContext::Seek;
    }
    m_cmdCancel->SetCaption(GetResString(TextId::AgentCancel));
    m_cmdHelp->SetCaption(GetResString(TextId::ButtonHelp));

    // The hidden button's click starts the agent's loop from the event loop, once the host's
    // call has returned. A failed post is not noticed: the loop then never starts.
    modUtilities::PostButtonClick(*m_cmdAgentThread);
    return true;
}

void FormMain::Load() {
    if (m_Form) return;
    CreateControls();
    LoadedForms().push_back(weak_from_this());
    try {
        Form_Load();
    } catch (const automation::AutomationError&) {
        // A window whose load failed is not kept half made.
        Unload();
        throw;
    }
}

void FormMain::Form_Load() {
    modUtilities::FitControlFonts(*m_Form);

    if (!m_ScreenRes) automation::RaiseError(automation::err::ObjectNotSet);
    m_ScreenRes->SetAllCommands(*m_Form);
    m_ScreenRes->SetAllLabels(*m_Form);
    const int16_t iFontSize = m_ScreenRes->CmdButtonFontSize();
    m_picButton[0]->SetFontSize(iFontSize);
    m_picButton[1]->SetFontSize(iFontSize);

    // Help at the right end of the separator and Cancel to its left, both below it; the
    // window ends the same distance below them.
    const platform::LineControl& separator = *m_Line1[1];
    m_cmdHelp->SetLeft(separator.X2() - m_cmdHelp->Width());
    m_cmdHelp->SetTop(separator.Y2() + kButtonGap);
    m_cmdCancel->SetLeft(m_cmdHelp->Left() - m_cmdHelp->Width() - kButtonGap);
    m_cmdCancel->SetTop(m_cmdHelp->Top());
    m_Form->SetHeight(m_cmdHelp->Top() + m_cmdHelp->Height() + kButtonGap +
                      (m_Form->Height() - m_Form->ScaleHeight()));

    m_Form->Move((platform::ScreenWidthTwips() - m_Form->Width()) / 2,
                 (platform::ScreenHeightTwips() - m_Form->Height()) / 2);

    m_bIsAbsolute = true;
    m_bSelected = {true, false};
}

void FormMain::Unload() {
    m_Agent.reset();
    if (!m_Form) return;
    auto& forms = LoadedForms();
    const FormMain* self = this;
    forms.erase(std::remove_if(forms.begin(), forms.end(),
                               [self](const std::weak_ptr<FormMain>& w) {
                                   auto f = w.lock();
                                   return !f || f.get() == self;
                               }),
                forms.end());

    m_lblQuestion = nullptr;
    m_picButton = {};
    m_lblDirections = nullptr;
    m_Line1 = {};
    m_cmdCancel = nullptr;
    m_cmdHelp = nullptr;
    m_cmdAgentThread = nullptr;
    m_imlIcons = nullptr;
    m_bPressedLook = false;
    if (m_bMouseCaptured) {
        platform::PictureBox::ReleaseCapture();
        m_bMouseCaptured = false;
    }
    // Destroying the form closes the window; the toolkit lets go of its widgets only once
    // control is back in the event loop, so this may run inside one of the window's handlers.
    m_Form.reset();
}

void FormMain::DisableButtons() {
    for (platform::PictureBox* box : m_picButton) {
        if (box) box->SetEnabled(false);
    }
    RefreshButtons();
}

void FormMain::Show() {
    Load();
    m_Form->Show();
}

void FormMain::PostEnable() {
    if (m_Form) m_Form->SetEnabled(true);
}

void FormMain::PostDisable() {
    if (m_Form) m_Form->SetEnabled(false);
}

void FormMain::Terminate() {
    m_ScreenRes.reset();
    m_Agent.reset();
    Unload();
}

void FormMain::cmdCancel_Click() {
    if (!m_Agent) return;
    automation::PutProperty(m_Agent, "Cancel", true);
}

void FormMain::cmdHelp_Click() {
    // Without a help file of the host's language the button does nothing.
    if (m_bHelpAvailable) modUtilities::ShowHelpContext(hWnd(), m_lHelpContext);
}

void FormMain::cmdAgentThread_Click() {
    // Keep the agent alive for the whole loop, even if the window lets go of it meanwhile.
    automation::ObjectRef agent = m_Agent;
    if (!agent) return;
    // The loop reports its own errors; an agent without the member has nothing to run.
    automation::IgnoreAutomationErrors([&agent] {
        automation::Args none;
        automation::CallMethod(agent, "MainThread", none);
    });
}

bool FormMain::QueryUnload(UnloadMode mode) {
    if (mode != UnloadMode::CloseBox) return false;
    // The operator never closes the window: the close box presses Cancel.
    if (m_cmdCancel) {
        m_cmdCancel->RaiseClick();
    } else {
        cmdCancel_Click();
    }
    return true;
}

const std::string& FormMain::Caption() const {
    return m_Form ? m_Form->Caption() : NoText();
}

const std::string& FormMain::Question() const {
    return m_lblQuestion ? m_lblQuestion->Caption() : NoText();
}

const std::string& FormMain::Directions() const {
    return m_lblDirections ? m_lblDirections->Caption() : NoText();
}

const std::string& FormMain::CancelCaption() const {
    return m_cmdCancel ? m_cmdCancel->Caption() : NoText();
}

const std::string& FormMain::HelpCaption() const {
    return m_cmdHelp ? m_cmdHelp->Caption() : NoText();
}

int32_t FormMain::hWnd() const {
    return m_Form ? m_Form->hWnd() : 0;
}

bool FormMain::Visible() const {
    return m_Form && m_Form->Visible();
}

bool FormMain::Enabled() const {
    return m_Form && m_Form->Enabled();
}

bool FormMain::ButtonEnabled(int index) const {
    const platform::PictureBox* box = PictureButton(index);
    return box && box->Enabled();
}

platform::PictureBox* FormMain::PictureButton(int index) const {
    if (index < 0 || index > 1) return nullptr;
    return m_picButton[static_cast<std::size_t>(index)];
}

platform::LineControl* FormMain::Separator(int index) const {
    if (index < 0 || index > 1) return nullptr;
    return m_Line1[static_cast<std::size_t>(index)];
}

}  // namespace window
