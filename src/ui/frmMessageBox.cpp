/*
 * Builds and lays out the program's modal message box on one loaded form. Initialize clones the
 * buttons from a hidden template at element 0, chooses the default by their count, and draws or
 * hides the icon. It then sizes the window to the wrapped text and the buttons, right-aligns the
 * buttons along the bottom, centres the box and shows it modally. A button press reads back the
 * button's code, kept as text in its Tag, and unloads the form, which ends ShowModal and lets
 * Initialize return that code. All lengths are twips, rounded through CLng.
 */
#include "ui/frmMessageBox.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "automation/Conversions.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/Images.h"
#include "platform/forms/Label.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/Screen.h"
#include "platform/forms/WindowsApi.h"
#include "strings/modStringRes.h"
#include "ui/FitControlFonts.h"
#include "ui/MessageBoxButtons.h"
#include "ui/MessageBoxNames.h"
#include "ui/modMessageBox.h"

namespace ui {

namespace {

namespace mb = modMessageBox::MessageBoxOptions;

// The window as designed, in twips.
constexpr double kDesignWidth = 5430, kDesignHeight = 1830;
// Gap, in twips, between the window edges, the text, the icon and the buttons.
constexpr double kMargin = 150;
// Narrowest window width: with one 1275-twip button the button formula in SizeToText gives only
// 1575, so this floor applies.
constexpr double kMinimumWidth = 3700;
// Floor for the text band and the button band taken together.
constexpr double kMinimumBandsHeight = 1080;
// Colour treated as transparent in the icon images.
constexpr platform::Color kMaskColor = 0x00800080;

// A length rounded to whole twips, halves to the even neighbour.
double Rounded(double twips) {
    return automation::CLng(automation::Variant(twips));
}

// A 16-bit value has at most six characters ("-32768"), so eight always suffice; to_chars writes
// no terminator, so the string is built up to result.ptr.
std::string CodeText(int16_t code) {
    std::array<char, 8> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), code);
    return std::string(digits.data(), result.ptr);
}

}  // namespace

frmMessageBox::frmMessageBox() = default;

frmMessageBox::~frmMessageBox() = default;

// The steps depend on their order. SetDefaultButton needs the count from SetButtons, SizeToText
// needs bIconShown and that count, and PlaceButtons and CenterOnScreen need the final form size.
// The state is reset first because Initialize may run again on the same object after an unload.
int16_t frmMessageBox::Initialize(const std::string& text, int16_t options,
                                  const std::string& title) {
    iButtonCount = 0;
    bIconShown = false;
    Loaded().SetCaption(title);
    SetButtons(options);
    SetDefaultButton(options);
    SetIcon(options);
    SizeToText(text);
    PlaceButtons();
    CenterOnScreen();
    // The caption is set only after sizing, which measures the text on the form rather than
    // through the label.
    m_Controls.lblMsg->SetCaption(text);

    // Returns once a button press or UnloadMessageBox has unloaded the window.
    m_Form->ShowModal();
    return m_iReturnCode;
}

void frmMessageBox::Display(const std::string& text, const std::string& title) {
    // The pressed button's code is dropped, since OK is the only button.
    Initialize(text, mb::OKOnly, title);
}

bool frmMessageBox::YesNo(const std::string& text, const std::string& title) {
    // A box closed without a button returns 0, which counts as No.
    return Initialize(text, mb::YesNo, title) == modMessageBox::kYes;
}

// Loads the form on first use or after an unload, so Initialize always works on a live form.
platform::Form& frmMessageBox::Loaded() {
    if (!m_Form) Load();
    return *m_Form;
}

void frmMessageBox::Load() {
    auto form =
        std::make_unique<platform::Form>(message_box_names::kForm, kDesignWidth, kDesignHeight,
                                         /*controlBox=*/false);
    form->SetCaption("Message Box");

    Controls c;
    c.picIcon = &form->AddPictureBox("picIcon");
    c.picIcon->Move(180, 360, 510, 510);
    c.picIcon->SetAutoRedraw(true);

    c.lblMsg = &form->AddLabel(message_box_names::kMessage);
    c.lblMsg->Move(1020, 120, 4245, 1095);
    c.lblMsg->SetWordWrap(true);

    // Element 0 stays hidden as the template from which AddButton loads elements 1 and up.
    platform::CommandButton& templ = form->AddCommandButton("cmdButton", 0);
    templ.Move(4050, 1425, 1275, 345);
    templ.SetCaption("OK");
    templ.SetVisible(false);
    templ.SetDefault(true);
    c.cmdButton.push_back(&templ);

    c.imlIcons = &form->AddImageList("imlIcons");
    c.imlIcons->SetImageSize(34, 34);
    c.imlIcons->SetMaskColor(kMaskColor);
    c.imlIcons->Add("Critical", platform::BuiltInImage::Critical);
    c.imlIcons->Add("Exclamation", platform::BuiltInImage::Exclamation);
    c.imlIcons->Add("Information", platform::BuiltInImage::Information);
    c.imlIcons->Add("Question", platform::BuiltInImage::Question);

    // The handlers capture this, so the form must not outlive the object; m_Form owns it.
    form->onActivate = [this] { Form_Activate(); };
    // Without a control box the window system does not close the box; should it be closed
    // all the same, it is unloaded like any closed form.
    form->onClosed = [this] { Unload(); };

    // A window whose load handler fails is not kept.
    Form_Load(*form);
    // The members are assigned only after Form_Load returns, so a failure leaves the object
    // without a window and without control pointers into it.
    m_Form = std::move(form);
    m_Controls = std::move(c);
}

void frmMessageBox::Form_Load(platform::Form& form) {
    modUtilities::FitControlFonts(form);
}

// Runs on every activation. A default inside 1 to iButtonCount becomes the default button and
// takes the focus; any other value changes nothing.
void frmMessageBox::Form_Activate() {
    if (iDefaultButton < 1 || iDefaultButton > iButtonCount) return;
    platform::CommandButton& button = *m_Controls.cmdButton[iDefaultButton];
    button.SetDefault(true);
    button.SetFocus();
}

void frmMessageBox::cmdButton_Click(int16_t index) {
    // The code comes back from the Tag text that AddButton wrote with CodeText, so "6" becomes
    // kYes.
    m_iReturnCode = automation::CInt(automation::Variant(m_Controls.cmdButton[index]->Tag()));
    Unload();
}

void frmMessageBox::Unload() {
    // The toolkit lets a form go while its modal show or one of its handlers runs: the show
    // returns and the handler finishes on the window, which the loop deletes later.
    m_Controls = {};
    // Runs after the control pointers are cleared, so none of them outlives the form it points
    // into.
    m_Form.reset();
}

// Buttons are numbered from 1 in the order they are added. The vector grows so that element index
// exists, and each click handler captures its own index.
void frmMessageBox::AddButton(const std::string& caption, int16_t code) {
    ++iButtonCount;
    const int16_t index = iButtonCount;
    platform::CommandButton& button = m_Form->LoadButton(*m_Controls.cmdButton[0], index);
    m_Controls.cmdButton.resize(std::max<size_t>(m_Controls.cmdButton.size(), index + 1));
    m_Controls.cmdButton[index] = &button;
    button.SetVisible(true);
    button.SetCaption(caption);
    // The result code is stored as text in the Tag and read back by cmdButton_Click.
    button.SetTag(CodeText(code));
    button.onClick = [this, index] { cmdButton_Click(index); };
    // The Escape key presses Cancel; sets without one have no Escape key.
    if (code == modMessageBox::kCancel) button.SetCancel(true);
}

// Each button of the set takes its caption from the string resources by id, so the captions follow
// the current language.
void frmMessageBox::SetButtons(int16_t options) {
    for (const modMessageBox::MessageBoxButton& b : modMessageBox::ButtonsOfSet(options)) {
        AddButton(modStringRes::GetResString(b.captionId), b.code);
    }
}

// Falls back to button 1 when the requested button does not exist: YesNo with DefaultButton3 has
// two buttons, so button 1 stays the default.
void frmMessageBox::SetDefaultButton(int16_t options) {
    iDefaultButton = 1;
    const int field = options & mb::DefaultButtonMask;
    if (field == mb::DefaultButton2 && iButtonCount > 1) iDefaultButton = 2;
    if (field == mb::DefaultButton3 && iButtonCount > 2) iDefaultButton = 3;
}

// Only the icon field is read. Any value other than the four hides the picture box and leaves
// bIconShown false, so SizeToText starts the text at the margin.
void frmMessageBox::SetIcon(int16_t options) {
    const char* key = nullptr;
    switch (options & mb::IconMask) {
        case mb::Critical:
            key = "Critical";
            break;
        case mb::Question:
            key = "Question";
            break;
        case mb::Exclamation:
            key = "Exclamation";
            break;
        case mb::Information:
            key = "Information";
            break;
        default:
            m_Controls.picIcon->SetVisible(false);
            return;
    }
    // The image is drawn once into the picture box's device context; Load set that box to
    // AutoRedraw.
    m_Controls.imlIcons->Draw(key, m_Controls.picIcon->hDC(), 0, 0);
    bIconShown = true;
}

// The width lies between a floor set by the buttons and a ceiling of the screen width less 3000
// twips. The height is measured by the window system's word wrap at that width. With three
// 1275-twip buttons the floor is 3 × (1275 + 150) + 150 = 4425 twips.
void frmMessageBox::SizeToText(const std::string& text) {
    platform::Form& form = *m_Form;
    platform::Label& label = *m_Controls.lblMsg;
    platform::PictureBox& icon = *m_Controls.picIcon;
    const platform::CommandButton& templ = *m_Controls.cmdButton[0];

    const double widthLimit = Rounded(platform::ScreenWidthTwips() - 3000);
    const double topMargin = label.Top();
    const double minimumWidth =
        std::max(Rounded(iButtonCount * (templ.Width() + kMargin) + kMargin), kMinimumWidth);

    // The form measures text as the label shows it.
    form.SetFontSize(label.Font().size);
    // Four pixels, converted to twips, are added to the measured width as slack.
    double textWidth = Rounded(form.TextWidth(text) + 4 * platform::TwipsPerPixelX());

    double iconEdge = 0;
    double textLeft = kMargin;
    if (bIconShown) {
        iconEdge = Rounded(icon.Left() + icon.Width());
        textLeft = kMargin + iconEdge;
    }
    if (textLeft + textWidth + kMargin < minimumWidth) textWidth = minimumWidth - 2 * kMargin;
    // When the floor and the ceiling both apply, the ceiling is checked last and wins.
    if (textLeft + textWidth + kMargin > widthLimit)
        textWidth = widthLimit - iconEdge - 2 * kMargin;

    // Title bar and borders, and the margin above the text.
    const double frameAndMargin = Rounded(form.Height() - form.ScaleHeight() + topMargin);

    // The text's height when wrapped at the label's width, as the window system draws it.
    const auto twipsPerPixelX = automation::CLng(automation::Variant(platform::TwipsPerPixelX()));
    platform::PixelRect rect;
    // With DT_CALCRECT, DrawTextA only computes the rectangle: given the right edge as the width
    // in pixels and DT_WORDBREAK, it returns the wrapped height in rect.bottom without drawing
    // anything.
    rect.right = automation::CLng(automation::Variant(textWidth)) / twipsPerPixelX;
    platform::DrawTextA(form.hDC(), text, rect, platform::kDtCalcrect | platform::kDtWordbreak);
    // The pixel height is turned back into twips, and the frame and top margin are added, so
    // textHeight counts from the window's outer top.
    const double textHeight = Rounded(rect.bottom * platform::TwipsPerPixelY() + frameAndMargin);

    double buttonBand = Rounded(templ.Height() + 2 * kMargin);
    // A short text gets a taller button band instead, so the window is at least 1080 twips high.
    if (textHeight + buttonBand < kMinimumBandsHeight) buttonBand = kMinimumBandsHeight;

    // The width is the icon edge, the text and two margins; the height is the text band plus the
    // button band.
    form.Move(form.Left(), form.Top(), iconEdge + textWidth + 2 * kMargin, textHeight + buttonBand);
    label.Move(textLeft, topMargin, textWidth, textHeight);

    if (bIconShown) {
        // The icon is centred against the text band but never placed above the top margin.
        double iconTop = Rounded((textHeight - icon.Height()) / 2 - topMargin);
        if (iconTop < topMargin) iconTop = topMargin;
        icon.Move(icon.Left(), iconTop, icon.Width(), icon.Height());
    }
}

// Buttons are right-aligned, spaced by the first button's width. The last button ends one margin
// from the right edge, and each earlier one sits one step further left. With 1275-twip buttons the
// step is 1425, so in a 4425-twip form with three buttons the last starts at 3000 and the first at
// 150.
void frmMessageBox::PlaceButtons() {
    const platform::Form& form = *m_Form;
    const platform::CommandButton& first = *m_Controls.cmdButton[1];
    const double step = Rounded(first.Width() + kMargin);
    const double x = Rounded(form.Width() - first.Width() - kMargin);
    // form.Height includes the title bar and borders, as the frame term in SizeToText shows, so
    // the bottom offset is three margins rather than one.
    const double y = Rounded(form.Height() - first.Height() - 3 * kMargin);

    for (int16_t i = 1; i <= iButtonCount; ++i) {
        platform::CommandButton& button = *m_Controls.cmdButton[i];
        button.Move(x - (iButtonCount - i) * step, y, button.Width(), button.Height());
    }
}

// Uses the final size, so it must follow SizeToText; the two-argument Move changes only the
// position.
void frmMessageBox::CenterOnScreen() {
    platform::Form& form = *m_Form;
    form.Move((platform::ScreenWidthTwips() - form.Width()) / 2,
              (platform::ScreenHeightTwips() - form.Height()) / 2);
}

}  // namespace ui
