#pragma once

// Lines of a text as the toolkit measures and draws it (internal to the toolkit): line ends
// always break; with word breaks, lines break between words to fit the width, and a word
// longer than a whole line breaks inside, so that no text is cut off.
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

namespace platform {

// Width of the widest line and height of all lines, in pixels.
QSize LaidOutTextSize(const QFont& font, const QString& text, int width, bool wordBreak);
// Draws the lines into `rect` from its top, each aligned left, centred or right.
void DrawLaidOutText(QPainter& painter, const QFont& font, const QRect& rect, const QString& text,
                     Qt::Alignment horizontal, bool wordBreak);

}  // namespace platform
