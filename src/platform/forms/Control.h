#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/forms/Color.h"
#include "platform/forms/ControlFont.h"

namespace platform {

class Form;

enum class ControlKind {
    Label,
    CommandButton,
    PictureBox,
    Line,
    TextBox,
    CheckBox,
    Timer,
    ImageList
};

// A control on a form. Places and sizes are in twips of the form's client area; the toolkit
// turns them into pixels with the screen's twips per pixel. Properties that a kind of control
// does not show (a line's font, a timer's place) are kept and have no effect.
class Control {
  public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind Kind() const { return m_Kind; }
    const std::string& Name() const { return m_sName; }
    // The element number in a control array, -1 for a control of its own.
    int16_t Index() const { return m_iIndex; }
    Form& Parent() const { return m_Parent; }

    double Left() const { return m_Left; }
    double Top() const { return m_Top; }
    double Width() const { return m_Width; }
    double Height() const { return m_Height; }
    void SetLeft(double v) { Move(v, m_Top, m_Width, m_Height); }
    void SetTop(double v) { Move(m_Left, v, m_Width, m_Height); }
    void SetWidth(double v) { Move(m_Left, m_Top, v, m_Height); }
    void SetHeight(double v) { Move(m_Left, m_Top, m_Width, v); }
    void Move(double left, double top, double width, double height);

    bool Visible() const { return m_bVisible; }
    void SetVisible(bool visible);
    // A line and an image list have no enabled state: their Enabled is kept and has no effect.
    bool HasEnabledState() const;
    bool Enabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled);
    Color BackColor() const { return m_BackColor; }
    void SetBackColor(Color c);
    Color ForeColor() const { return m_ForeColor; }
    void SetForeColor(Color c);

    // A line, a timer and an image list have no font.
    bool HasFont() const;
    const ControlFont& Font() const { return m_Font; }
    void SetFontName(const std::string& name);
    void SetFontSize(double points);
    void SetFontBold(bool bold);
    void SetFontItalic(bool italic);

    const std::string& Tag() const { return m_sTag; }
    void SetTag(std::string tag) { m_sTag = std::move(tag); }

    // The control's window handle; 0 for a control without a window of its own (label, line,
    // timer, image list).
    int32_t hWnd() const { return m_hWnd; }
    // The identifier that the form's command messages carry for this control: 1, 2, ... in
    // the order the controls were added to their form; other forms use the same numbers.
    int32_t ControlId() const { return m_lControlId; }

    void SetFocus();
    // Repaints the control at once.
    void Refresh();

    struct Impl;
    Impl& Internals() const { return *m_Impl; }

  protected:
    Control(Form& parent, ControlKind kind, std::string name, int16_t index);
    // Called after a property changed, so that the control shows it.
    virtual void Apply();

  private:
    friend class Form;
    Form& m_Parent;
    ControlKind m_Kind;
    std::string m_sName;
    int16_t m_iIndex;
    double m_Left = 0, m_Top = 0, m_Width = 0, m_Height = 0;
    bool m_bVisible = true;
    bool m_bEnabled = true;
    Color m_BackColor;
    Color m_ForeColor;
    ControlFont m_Font;
    std::string m_sTag;
    int32_t m_hWnd = 0;
    int32_t m_lControlId = 0;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace platform
