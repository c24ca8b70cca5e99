#include "platform/forms/LineControl.h"

#include <algorithm>
#include <cmath>

// The part of LineControl that is the same for every toolkit back end: its end points. The
// back end draws the line (LineControl::Apply).

namespace platform {

void LineControl::SetPoints(double x1, double y1, double x2, double y2) {
    m_X1 = x1;
    m_Y1 = y1;
    m_X2 = x2;
    m_Y2 = y2;
    Move(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}

}  // namespace platform
