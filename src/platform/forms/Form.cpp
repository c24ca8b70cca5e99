// The parts of Form that are the same for every toolkit back end: making the controls, loading
// a copy of a button, measuring text in the form's font. The back end (Form_qt.cpp,
// Form_win.cpp) gives each new control its window and identifier (Form::AddControl).
#include "platform/forms/Form.h"

#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/Label.h"
#include "platform/forms/LineControl.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/TextMetrics.h"

namespace platform {

template <class T>
T& Form::Add(const std::string& name, int16_t index) {
    auto control = std::make_unique<T>(*this, name, index);
    T& ref = *control;
    AddControl(std::move(control));
    return ref;
}

Label& Form::AddLabel(const std::string& name, int16_t index) {
    return Add<Label>(name, index);
}
CommandButton& Form::AddCommandButton(const std::string& name, int16_t index) {
    return Add<CommandButton>(name, index);
}
PictureBox& Form::AddPictureBox(const std::string& name, int16_t index) {
    return Add<PictureBox>(name, index);
}
LineControl& Form::AddLine(const std::string& name, int16_t index) {
    return Add<LineControl>(name, index);
}
TextBox& Form::AddTextBox(const std::string& name, int16_t index) {
    return Add<TextBox>(name, index);
}
CheckBox& Form::AddCheckBox(const std::string& name, int16_t index) {
    return Add<CheckBox>(name, index);
}
ImageList& Form::AddImageList(const std::string& name, int16_t index) {
    return Add<ImageList>(name, index);
}

Control& Form::AddTimer(const std::string& name, int16_t index) {
    // A timer has no window and nothing to show; the form keeps it among its controls.
    class Timer : public Control {
      public:
        Timer(Form& parent, std::string n, int16_t i)
            : Control(parent, ControlKind::Timer, std::move(n), i) {}
    };
    return Add<Timer>(name, index);
}

CommandButton& Form::LoadButton(const CommandButton& templ, int16_t index) {
    CommandButton& b = AddCommandButton(templ.Name(), index);
    b.SetCaption(templ.Caption());
    b.SetTag(templ.Tag());
    b.SetFontName(templ.Font().name);
    b.SetFontSize(templ.Font().size);
    b.SetFontBold(templ.Font().bold);
    b.SetFontItalic(templ.Font().italic);
    b.SetEnabled(templ.Enabled());
    b.SetVisible(false);
    b.Move(templ.Left(), templ.Top(), templ.Width(), templ.Height());
    return b;
}

double Form::TextWidth(const std::string& text) const {
    // As the text drawing measures it: the widest line.
    return MeasureText(m_Font, text, 1 << 20, false).right * TwipsPerPixelX();
}

double Form::TextHeight(const std::string& text) const {
    return MeasureText(m_Font, text, 1 << 20, false).bottom * TwipsPerPixelY();
}

}  // namespace platform
