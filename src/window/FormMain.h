#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "automation/Variant.h"

namespace platform {
class CommandButton;
class Form;
class ImageList;
class Label;
class LineControl;
class PictureBox;
}  // namespace platform

namespace ui {
class ScreenRes;
}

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
    ~FormMain();
    FormMain(const FormMain&) = delete;
    FormMain& operator=(const FormMain&) = delete;

    // Loads the window for the agent `obj` in move or seek mode; posts the hidden click.
    // A screen too wide for the scaling object raises overflow (6).
    bool Initialize(automation::ObjectRef obj, bool bMove, int32_t lLanguageID);
    bool IsAbsolute() const { return m_bIsAbsolute; }
    // Disables both picture buttons and repaints them at once.
    void DisableButtons();
    // Shows the window without waiting, loading it first when needed.
    void Show();
    // Enable or disable the whole window.
    void PostEnable();
    void PostDisable();
    // Releases the scaling object and the agent and unloads the window.
    void Terminate();

    // Event handlers: what the operator's clicks run. picButton_Click ignores a disabled box,
    // as the window system gives such a box no clicks.
    void picButton_Click(int index);
    void cmdCancel_Click();
    void cmdHelp_Click();
    void cmdAgentThread_Click();
    // Returns true when closing is refused; the close box acts as Cancel.
    bool QueryUnload(UnloadMode mode);

    // Texts and state, read from the window (empty, false or 0 while it is not loaded).
    const std::string& Caption() const;
    const std::string& Question() const;
    const std::string& Directions() const;
    const std::string& CancelCaption() const;
    const std::string& HelpCaption() const;
    int32_t HelpContext() const { return m_lHelpContext; }
    bool HelpAvailable() const { return m_bHelpAvailable; }
    // The window's handle; 0 while it is not loaded.
    int32_t hWnd() const;
    bool Loaded() const { return m_Form != nullptr; }
    bool Visible() const;
    bool Enabled() const;
    bool ButtonEnabled(int index) const;
    bool Selected(int index) const { return m_bSelected.at(static_cast<std::size_t>(index)); }
    // The picture buttons' pressed look and mouse capture.
    bool PressedLook() const { return m_bPressedLook; }
    bool MouseCaptured() const { return m_bMouseCaptured; }

    // The window and its controls; nullptr while it is not loaded.
    platform::Form* Window() const { return m_Form.get(); }
    platform::PictureBox* PictureButton(int index) const;
    platform::CommandButton* CancelButton() const { return m_cmdCancel; }
    platform::CommandButton* HelpButton() const { return m_cmdHelp; }
    platform::CommandButton* AgentThreadButton() const { return m_cmdAgentThread; }
    platform::LineControl* Separator(int index) const;

    // The windows that are loaded now, oldest first.
    static std::vector<std::shared_ptr<FormMain>> OpenForms();

  private:
    FormMain();
    // Makes the window and its controls as designed, then runs the load handler.
    void Load();
    void CreateControls();
    void ConnectHandlers();
    void Form_Load();
    void Unload();

    // The picture buttons (FormMainButtons.cpp).
    void picButton_MouseDown(int index);
    void picButton_MouseMove(int index, double x, double y);
    void picButton_MouseUp(int index);
    void picButton_Paint(int index);
    void DrawButtonFace(platform::PictureBox& box, bool bPressed, bool bSelected);
    void RefreshButtons();

    automation::ObjectRef m_Agent;
    std::unique_ptr<ui::ScreenRes> m_ScreenRes;
    bool m_bHelpAvailable = false;
    int32_t m_lHelpContext = 0;
    std::array<bool, 2> m_bSelected{};
    bool m_bIsAbsolute = false;
    bool m_bPressedLook = false;
    bool m_bMouseCaptured = false;

    std::unique_ptr<platform::Form> m_Form;
    platform::Label* m_lblQuestion = nullptr;
    std::array<platform::PictureBox*, 2> m_picButton{};
    platform::Label* m_lblDirections = nullptr;
    std::array<platform::LineControl*, 2> m_Line1{};
    platform::CommandButton* m_cmdCancel = nullptr;
    platform::CommandButton* m_cmdHelp = nullptr;
    platform::CommandButton* m_cmdAgentThread = nullptr;
    platform::ImageList* m_imlIcons = nullptr;
};

}  // namespace window
