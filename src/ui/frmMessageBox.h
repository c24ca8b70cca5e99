#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class CommandButton;
class Form;
class ImageList;
class Label;
class PictureBox;
}  // namespace platform

namespace ui {

// The program's own message box: an optional icon, a word-wrapped text that the box is sized
// to, and a row of one to three buttons captioned in the current language. Options and result
// codes are those of the standard message box. The window is loaded on first use and unloaded
// by a button press; a later call loads it afresh.
class frmMessageBox {
  public:
    frmMessageBox();
    ~frmMessageBox();
    frmMessageBox(const frmMessageBox&) = delete;
    frmMessageBox& operator=(const frmMessageBox&) = delete;

    // Lays the box out for the text, the options word and the title, shows it modally and
    // returns the code of the pressed button (0 when it was closed without one).
    int16_t Initialize(const std::string& text, int16_t options, const std::string& title);
    int16_t ReturnCode() const { return m_iReturnCode; }
    void SetReturnCode(int16_t code) { m_iReturnCode = code; }
    // A message with an OK button and no icon.
    void Display(const std::string& text, const std::string& title);
    // A question with Yes and No; true when Yes was pressed.
    bool YesNo(const std::string& text, const std::string& title);

    // The window while it is loaded, nullptr otherwise.
    platform::Form* Window() const { return m_Form.get(); }
    // Unloads the window; a modal show of it returns.
    void Unload();

    // The layout's state: the number of shown buttons, the element number of the default one,
    // and whether an icon was drawn.
    int16_t ButtonCount() const { return iButtonCount; }
    int16_t DefaultButton() const { return iDefaultButton; }
    bool IconShown() const { return bIconShown; }

  private:
    // The loaded window and its controls.
    struct Controls {
        platform::PictureBox* picIcon = nullptr;
        platform::Label* lblMsg = nullptr;
        // Element 0 is the hidden template; shown buttons are elements 1 to iButtonCount.
        std::vector<platform::CommandButton*> cmdButton;
        platform::ImageList* imlIcons = nullptr;
    };

    platform::Form& Loaded();
    void Load();
    void Form_Load(platform::Form& form);
    void Form_Activate();
    void cmdButton_Click(int16_t index);

    void AddButton(const std::string& caption, int16_t code);
    void SetButtons(int16_t options);
    void SetDefaultButton(int16_t options);
    void SetIcon(int16_t options);
    void SizeToText(const std::string& text);
    void PlaceButtons();
    void CenterOnScreen();

    int16_t iButtonCount = 0;
    int16_t iDefaultButton = 0;
    bool bIconShown = false;
    int16_t m_iReturnCode = 0;

    std::unique_ptr<platform::Form> m_Form;
    Controls m_Controls;
};

}  // namespace ui
