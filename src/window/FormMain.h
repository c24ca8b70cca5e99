#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "automation/Variant.h"

namespace window {

// The help file's topics of the window, one per mode.
namespace HelpContext {
inline constexpr int32_t Move = 30021;
inline constexpr int32_t Seek = 30022;
}  // namespace HelpContext

// Why the window is asked to close.
enum class UnloadMode { CloseBox, Code };

// The agent's operator window: a question, the Absolute and Incremental picture buttons,
// directions, Cancel and Help, and a hidden button whose posted click starts the agent's
// recording loop.
class FormMain : public std::enable_shared_from_this<FormMain> {
  public:
    static std::shared_ptr<FormMain> Create();

    // Loads the window for the agent `obj` in move or seek mode; posts the hidden click.
    bool Initialize(automation::ObjectRef obj, bool bMove, int32_t lLanguageID);
    bool IsAbsolute() const { return m_bIsAbsolute; }
    void DisableButtons();
    void Show();
    void PostEnable();
    void PostDisable();
    // Releases the agent and unloads the window.
    void Terminate();

    // Event handlers: what the operator's clicks run.
    void picButton_Click(int index);
    void cmdCancel_Click();
    void cmdHelp_Click();
    void cmdAgentThread_Click();
    // Returns true when closing is refused; the close box acts as Cancel.
    bool QueryUnload(UnloadMode mode);

    const std::string& Caption() const { return m_sCaption; }
    const std::string& Question() const { return m_sQuestion; }
    const std::string& Directions() const { return m_sDirections; }
    const std::string& CancelCaption() const { return m_sCancelCaption; }
    const std::string& HelpCaption() const { return m_sHelpCaption; }
    int32_t HelpContext() const { return m_lHelpContext; }
    bool HelpAvailable() const { return m_bHelpAvailable; }
    // The window's handle; 0 while the window has no native window of its own.
    int32_t hWnd() const { return 0; }
    bool Loaded() const { return m_bLoaded; }
    bool Visible() const { return m_bVisible; }
    bool Enabled() const { return m_bEnabled; }
    bool ButtonEnabled(int index) const { return m_bButtonEnabled.at(index); }
    bool Selected(int index) const { return m_bSelected.at(index); }

    // The windows that are loaded now, oldest first.
    static std::vector<std::shared_ptr<FormMain>> OpenForms();

  private:
    FormMain() = default;
    void Load();
    void Unload();

    automation::ObjectRef m_Agent;
    bool m_bHelpAvailable = false;
    int32_t m_lHelpContext = 0;
    std::array<bool, 2> m_bSelected{};
    bool m_bIsAbsolute = false;
    std::array<bool, 2> m_bButtonEnabled{true, true};

    std::string m_sCaption;
    std::string m_sQuestion;
    std::string m_sDirections;
    std::string m_sCancelCaption;
    std::string m_sHelpCaption;
    bool m_bLoaded = false;
    bool m_bVisible = false;
    bool m_bEnabled = true;
};

}  // namespace window
