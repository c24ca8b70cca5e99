#pragma once

#include "platform/forms/Control.h"

namespace platform {

// A straight line drawn on the form between two points (twips), one pixel wide.
class LineControl : public Control {
  public:
    LineControl(Form& parent, std::string name, int16_t index);
    double X1() const { return m_X1; }
    double Y1() const { return m_Y1; }
    double X2() const { return m_X2; }
    double Y2() const { return m_Y2; }
    void SetPoints(double x1, double y1, double x2, double y2);
    Color BorderColor() const { return BackColor(); }
    void SetBorderColor(Color c) { SetBackColor(c); }

  protected:
    void Apply() override;

  private:
    double m_X1 = 0, m_Y1 = 0, m_X2 = 0, m_Y2 = 0;
};

}  // namespace platform
