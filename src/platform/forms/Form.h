#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Color.h"
#include "platform/forms/ControlFont.h"
#include "platform/forms/Images.h"

namespace platform {

class Control;
class Label;
class CommandButton;
class PictureBox;
class LineControl;
class TextBox;
class CheckBox;
class ImageList;

// Why a form is asked to close.
enum class UnloadReason { CloseBox, Code };

// A dialog window with a fixed border and no minimise or maximise button. Places and sizes are
// in twips: Left, Top, Width and Height are the outer frame's, ScaleWidth and ScaleHeight the
// client area's. The window exists as long as the Form object; destroying it unloads it.
class Form {
  public:
    // clientWidth x clientHeight twips; without a control box the window has no system menu
    // and no close button.
    Form(std::string name, double clientWidth, double clientHeight, bool controlBox = true);
    ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& Name() const { return m_sName; }
    const std::string& Caption() const { return m_sCaption; }
    void SetCaption(std::string caption);
    void SetIcon(BuiltInImage icon);
    Color BackColor() const { return m_BackColor; }
    void SetBackColor(Color c);
    const ControlFont& Font() const { return m_Font; }
    void SetFontName(const std::string& name);
    void SetFontSize(double points);
    void SetFontBold(bool bold);
    void SetFontItalic(bool italic);
    int32_t HelpContextID() const { return m_lHelpContextID; }
    void SetHelpContextID(int32_t id) { m_lHelpContextID = id; }

    double Left() const { return m_Left; }
    double Top() const { return m_Top; }
    double Width() const;
    double Height() const;
    double ScaleWidth() const { return m_ScaleWidth; }
    double ScaleHeight() const { return m_ScaleHeight; }
    void SetLeft(double v) { Move(v, m_Top); }
    void SetTop(double v) { Move(m_Left, v); }
    void SetWidth(double v) { Move(m_Left, m_Top, v, Height()); }
    void SetHeight(double v) { Move(m_Left, m_Top, Width(), v); }
    void Move(double left, double top);
    // Outer size; the client area follows.
    void Move(double left, double top, double width, double height);

    int32_t hWnd() const { return m_hWnd; }
    int32_t hDC() const { return m_hDC; }

    // Controls, in the order they were added.
    const std::vector<Control*>& Controls() const { return m_ControlOrder; }
    Control* FindControl(const std::string& name, int16_t index = -1) const;
    Label& AddLabel(const std::string& name, int16_t index = -1);
    CommandButton& AddCommandButton(const std::string& name, int16_t index = -1);
    PictureBox& AddPictureBox(const std::string& name, int16_t index = -1);
    LineControl& AddLine(const std::string& name, int16_t index = -1);
    TextBox& AddTextBox(const std::string& name, int16_t index = -1);
    CheckBox& AddCheckBox(const std::string& name, int16_t index = -1);
    Control& AddTimer(const std::string& name, int16_t index = -1);
    ImageList& AddImageList(const std::string& name, int16_t index = -1);
    // Loads element `index` of a button array from its template: same size, place, font,
    // caption and tag; hidden until shown.
    CommandButton& LoadButton(const CommandButton& templ, int16_t index);

    // Width and height of `text` in the form's font, in twips (widest line; all lines).
    double TextWidth(const std::string& text) const;
    double TextHeight(const std::string& text) const;

    bool Visible() const;
    // A disabled form takes no input at all (close box, keys, mouse) in any of its controls;
    // the controls keep their own Enabled settings and their looks, as the children of a
    // window that the window system disables do. Posted clicks still arrive.
    bool Enabled() const;
    void SetEnabled(bool enabled);
    // Shows the form without waiting.
    void Show();
    // Shows the form modally: returns when it is hidden or destroyed. The loop keeps running
    // meanwhile; other windows of the program do not take input.
    void ShowModal();
    void Hide();
    void Activate();

    // Asked when the operator closes the window (close box, system menu, Alt+F4); returning
    // true keeps it open. Without a handler it closes.
    std::function<bool(UnloadReason)> onQueryUnload;
    // The operator closed the window and nothing refused it: the owner unloads the form.
    std::function<void()> onClosed;
    // The window became the active one.
    std::function<void()> onActivate;
    // The operator pressed F1 in the window.
    std::function<void()> onHelpKey;

    // Called the first time each form is shown, once it is visible and active (for pictures
    // of the windows, or a stand-in operator; nullptr: none). The observer may unload the form.
    static void SetFirstShownObserver(std::function<void(Form&)> observer);
    // The forms of this process that exist now, oldest first.
    static std::vector<Form*> OpenForms();

    struct Impl;
    Impl& Internals() const { return *m_Impl; }

  private:
    friend class Control;
    template <class T>
    T& Add(const std::string& name, int16_t index);
    void AddControl(std::unique_ptr<Control> c);
    void ApplyGeometry();

    std::string m_sName;
    std::string m_sCaption;
    Color m_BackColor;
    ControlFont m_Font;
    int32_t m_lHelpContextID = 0;
    bool m_bControlBox;
    double m_Left = 0, m_Top = 0, m_ScaleWidth = 0, m_ScaleHeight = 0;
    int32_t m_hWnd = 0;
    int32_t m_hDC = 0;
    // The identifier of the next control added: counted from 1 within the form, as a
    // dialog's control identifiers are.
    int32_t m_lNextControlId = 1;
    std::vector<std::unique_ptr<Control>> m_Controls;
    std::vector<Control*> m_ControlOrder;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace platform
