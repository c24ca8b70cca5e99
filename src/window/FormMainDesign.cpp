// The window as designed: its own properties and its controls, in the order of the form's
// control collection, and the event handlers that connect them to FormMain.
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/Label.h"
#include "platform/forms/LineControl.h"
#include "platform/forms/PictureBox.h"
#include "window/FormMain.h"
#include "window/FormMainNames.h"

namespace window {

namespace {

constexpr platform::Color kFormGrey = 0x00C0C0C0;
constexpr platform::Color kImageMask = 0x00800080;
constexpr int32_t kImageSize = 32;

// The face and size that every control has on the design surface before the load handler
// fits and scales the fonts.
constexpr const char* kDesignFace = "MS Sans Serif";
constexpr double kDesignSize = 8.25;
constexpr double kLabelSize = 9.75;

void DesignFont(platform::Control& c, double size = kDesignSize) {
    c.SetFontName(kDesignFace);
    c.SetFontSize(size);
}

platform::Label& AddCentredLabel(platform::Form& form, const std::string& name, double left,
                                 double top, double width, double height) {
    platform::Label& label = form.AddLabel(name);
    label.Move(left, top, width, height);
    label.SetAlignment(platform::Alignment::Center);
    label.SetBackColor(kFormGrey);
    DesignFont(label, kLabelSize);
    return label;
}

platform::PictureBox& AddPictureButton(platform::Form& form, int16_t index, double left, double top,
                                       double width, double height, std::string tag) {
    platform::PictureBox& box = form.AddPictureBox(names::kPictureButton, index);
    box.Move(left, top, width, height);
    box.SetBackColor(platform::SystemColor::ButtonFace);
    box.SetTag(std::move(tag));
    DesignFont(box);
    return box;
}

platform::CommandButton& AddButton(platform::Form& form, const std::string& name,
                                   std::string caption, double left, double top, double width,
                                   double height) {
    platform::CommandButton& button = form.AddCommandButton(name);
    button.Move(left, top, width, height);
    button.SetCaption(std::move(caption));
    DesignFont(button);
    return button;
}

}  // namespace

void FormMain::CreateControls() {
    m_Form = std::make_unique<platform::Form>(names::kForm, 6180, 3975, true);
    platform::Form& form = *m_Form;
    form.Move(1200, 1575);
    form.SetBackColor(kFormGrey);
    form.SetIcon(platform::BuiltInImage::AgentIcon);
    form.SetFontName(kDesignFace);
    form.SetFontSize(kDesignSize);

    m_lblQuestion = &AddCentredLabel(form, "lblQuestion", 120, 120, 5925, 585);
    m_picButton[0] = &AddPictureButton(form, 0, 105, 870, 2400, 1000, "Absolute");
    m_picButton[1] = &AddPictureButton(form, 1, 3660, 870, 2400, 1005, "Incremental");
    m_lblDirections = &AddCentredLabel(form, "lblDirections", 120, 2070, 5925, 615);

    // An etched separator: a shadow line with a highlight line one pixel below it.
    m_Line1[0] = &form.AddLine("Line1", 0);
    m_Line1[0]->SetPoints(90, 2790, 6060, 2790);
    m_Line1[0]->SetBorderColor(platform::SystemColor::ButtonShadow);
    m_Line1[1] = &form.AddLine("Line1", 1);
    m_Line1[1]->SetPoints(90, 2805, 6060, 2805);
    m_Line1[1]->SetBorderColor(platform::SystemColor::Highlight3D);

    m_cmdCancel = &AddButton(form, names::kCancel, "Cancel", 3720, 2880, 1125, 345);
    m_cmdCancel->SetCancel(true);
    m_cmdHelp = &AddButton(form, names::kHelp, "Help", 4950, 2880, 1125, 345);
    m_cmdAgentThread = &AddButton(form, "cmdAgentThread", "Agent Thread", 120, 2940, 1365, 435);
    m_cmdAgentThread->SetVisible(false);

    m_imlIcons = &form.AddImageList("imlIcons");
    m_imlIcons->SetImageSize(kImageSize, kImageSize);
    m_imlIcons->SetMaskColor(kImageMask);
    m_imlIcons->Add("Default", platform::BuiltInImage::Default);
    m_imlIcons->Add("Check", platform::BuiltInImage::Check);
    m_imlIcons->Add("External", platform::BuiltInImage::External);
    m_imlIcons->Add("Internal", platform::BuiltInImage::Internal);

    ConnectHandlers();
}

void FormMain::ConnectHandlers() {
    // Each handler holds the window object only while it runs: the agent's loop runs inside
    // the hidden button's click, and the host may end the agent, and with it this window,
    // before that click returns.
    const std::weak_ptr<FormMain> weak = weak_from_this();
    auto run = [weak](auto&& handler) {
        return [weak, handler](auto&&... args) {
            if (const auto self = weak.lock()) handler(*self, args...);
        };
    };

    m_Form->onQueryUnload = [weak](platform::UnloadReason reason) {
        const auto self = weak.lock();
        if (!self) return false;
        return self->QueryUnload(reason == platform::UnloadReason::CloseBox ? UnloadMode::CloseBox
                                                                            : UnloadMode::Code);
    };
    m_Form->onClosed = run([](FormMain& f) { f.Unload(); });
    // F1 asks for the mode's help topic, as the Help button does.
    m_Form->onHelpKey = run([](FormMain& f) { f.cmdHelp_Click(); });

    for (int index = 0; index < 2; ++index) {
        platform::PictureBox& box = *m_picButton[static_cast<std::size_t>(index)];
        box.onMouseDown = run([index](FormMain& f, int16_t, int16_t, double, double) {
            f.picButton_MouseDown(index);
        });
        box.onMouseMove = run([index](FormMain& f, int16_t, int16_t, double x, double y) {
            f.picButton_MouseMove(index, x, y);
        });
        box.onMouseUp = run(
            [index](FormMain& f, int16_t, int16_t, double, double) { f.picButton_MouseUp(index); });
        box.onClick = run([index](FormMain& f) { f.picButton_Click(index); });
        box.onPaint = run([index](FormMain& f) { f.picButton_Paint(index); });
    }
    m_cmdCancel->onClick = run([](FormMain& f) { f.cmdCancel_Click(); });
    m_cmdHelp->onClick = run([](FormMain& f) { f.cmdHelp_Click(); });
    m_cmdAgentThread->onClick = run([](FormMain& f) { f.cmdAgentThread_Click(); });
}

}  // namespace window
