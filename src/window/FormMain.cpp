#include "window/FormMain.h"

#include <algorithm>

#include "automation/AutomationError.h"
#include "automation/Dispatch.h"
#include "automation/IgnoreErrors.h"
#include "platform/Events.h"
#include "strings/TextId.h"
#include "strings/modStringRes.h"
#include "util/HelpFile.h"

namespace window {

using modStringRes::GetResString;

namespace {
std::vector<std::weak_ptr<FormMain>>& LoadedForms() {
    static std::vector<std::weak_ptr<FormMain>> forms;
    return forms;
}
}  // namespace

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
    if (modUtilities::FindHelpFile(lLanguageID, "OV")) m_bHelpAvailable = true;
    m_sDirections = GetResString(TextId::Directions);
    Load();
    if (bMove) {
        m_sCaption = GetResString(TextId::MoveCaption);
        m_sQuestion = GetResString(TextId::MoveQuestion);
        m_lHelpContext = HelpContext::Move;
    } else {
        m_sCaption = GetResString(TextId::SeekCaption);
        m_sQuestion = GetResString(TextId::SeekQuestion);
        m_lHelpContext = HelpContext::Seek;
    }
    m_sCancelCaption = GetResString(TextId::AgentCancel);
    m_sHelpCaption = GetResString(TextId::ButtonHelp);

    // The hidden button's click runs from the loop, once the caller has returned to it.
    platform::PostToLoop([weak = weak_from_this()] {
        if (auto self = weak.lock(); self && self->m_bLoaded) self->cmdAgentThread_Click();
    });
    return true;
}

void FormMain::Load() {
    if (m_bLoaded) return;
    m_bLoaded = true;
    LoadedForms().push_back(weak_from_this());
    m_bIsAbsolute = true;
    m_bSelected = {true, false};
}

void FormMain::Unload() {
    if (!m_bLoaded) return;
    m_bLoaded = false;
    m_bVisible = false;
    auto& forms = LoadedForms();
    const FormMain* self = this;
    forms.erase(std::remove_if(forms.begin(), forms.end(),
                               [self](const std::weak_ptr<FormMain>& w) {
                                   auto f = w.lock();
                                   return !f || f.get() == self;
                               }),
                forms.end());
    m_Agent.reset();
}

void FormMain::DisableButtons() {
    m_bButtonEnabled = {false, false};
}

void FormMain::Show() {
    Load();
    m_bVisible = true;
}

void FormMain::PostEnable() {
    m_bEnabled = true;
}

void FormMain::PostDisable() {
    m_bEnabled = false;
}

void FormMain::Terminate() {
    m_Agent.reset();
    Unload();
}

void FormMain::picButton_Click(int index) {
    if (index < 0 || index > 1 || !m_bButtonEnabled[static_cast<std::size_t>(index)]) return;
    m_bSelected[static_cast<std::size_t>(index)] = true;
    m_bSelected[static_cast<std::size_t>(1 - index)] = false;
    m_bIsAbsolute = m_bSelected[0];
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
    if (mode == UnloadMode::CloseBox) {
        cmdCancel_Click();
        return true;
    }
    return false;
}

}  // namespace window
