#pragma once

#include <cstdint>

namespace platform {
class Control;
class Form;
}  // namespace platform

namespace ui {

// Sizes of buttons and fonts for the screen: they grow with the screen's width measured
// against a 640-pixel design. All sizes are twips, font sizes points.
class ScreenRes {
  public:
    // iScreenWidth: the screen's width in twips; iScreenTwips: twips per pixel.
    void Initialize(int16_t iScreenWidth, int16_t iScreenTwips);

    int16_t ScreenWidthPix() const;
    int16_t PicButtonHeight() const;
    int16_t PicButtonWidth() const;
    int16_t CmdButtonHeight() const;
    int16_t CmdButtonWidth() const;
    int16_t CmdButtonFontSize() const;
    int16_t LabelFontSize() const;
    int16_t TitleFontSize() const;
    float XAspect() const;
    void SetXAspect(float nValue);
    float YAspect() const;
    void SetYAspect(float nValue);
    float SCALEFACTOR() const;
    bool TouchScreen() const;
    void SetTouchScreen(bool nValue);

    void SetCommand(platform::Control& c);
    void SetLabel(platform::Control& c);
    void SetAllCommands(platform::Form& F);
    void SetAllLabels(platform::Form& F);

  private:
    int16_t m_iTitleFontSize = 0;
    int16_t m_iLabelFontSize = 0;
    int16_t m_iCmdFontSize = 0;
    int16_t m_iCmdHeightBase = 0;
    int16_t m_iCmdWidthBase = 0;
    int16_t m_iPicHeightBase = 0;
    int16_t m_iPicWidthBase = 0;
    int16_t m_iScreenWidthPix = 0;
    float m_nXAspect = 0;
    float m_nYAspect = 0;
    float m_nScaleFactor = 0;
    bool m_bTouchScreen = false;
};

}  // namespace ui
