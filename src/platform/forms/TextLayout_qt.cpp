/*
 * Lays text out line by line with QTextLayout for both measuring and drawing, so the drawn lines
 * match the measured size. ForEachLine splits the text at line ends and, with word breaks, wraps
 * each piece to the width. It stacks the lines downward and keeps the widest natural line width,
 * returning both rounded up. LaidOutTextSize passes no visitor; DrawLaidOutText passes one that
 * draws each line offset into the rectangle.
 */
#include "platform/forms/TextLayout.h"

#include <QRegularExpression>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <functional>

namespace platform {

namespace {

// Lays out each paragraph and hands every line, with its top, to `visit`; returns the size.
QSize ForEachLine(const QFont& font, const QString& text, int width, bool wordBreak,
                  const std::function<void(const QTextLine&)>& visit) {
    QTextOption option;
    // Breaks inside a word only when the word alone does not fit the line.
    option.setWrapMode(wordBreak ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    qreal top = 0;
    qreal widest = 0;
    // CR LF, a lone LF and a lone CR each end a line.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // Empty text splits into one empty piece, and a trailing line end adds one, each still adding
    // a line's height.
    for (const QString& line : text.split(lineEnd)) {
        QTextLayout layout(line, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            // At least 1 pixel, so a zero or negative width still lays out; without word breaks,
            // 1e6 keeps each piece on one line.
            l.setLineWidth(wordBreak ? std::max(width, 1) : 1e6);
            // `top` runs across all pieces, so each line's position is relative to the whole text.
            l.setPosition(QPointF(0, top));
            top += l.height();
            widest = std::max(widest, l.naturalTextWidth());
        }
        layout.endLayout();
        if (visit) {
            for (int i = 0; i < layout.lineCount(); ++i) visit(layout.lineAt(i));
        }
    }
    // Rounded up so nothing is cut: a widest line of 12.3 pixels gives 13.
    return QSize(static_cast<int>(std::ceil(widest)), static_cast<int>(std::ceil(top)));
}

}  // namespace

QSize LaidOutTextSize(const QFont& font, const QString& text, int width, bool wordBreak) {
    return ForEachLine(font, text, width, wordBreak, nullptr);
}

void DrawLaidOutText(QPainter& painter, const QFont& font, const QRect& rect, const QString& text,
                     Qt::Alignment horizontal, bool wordBreak) {
    painter.save();
    painter.setFont(font);
    // The clip keeps lines wider or taller than the rectangle inside it.
    painter.setClipRect(rect);
    ForEachLine(font, text, rect.width(), wordBreak, [&](const QTextLine& line) {
        qreal x = rect.left();
        const qreal spare = rect.width() - line.naturalTextWidth();
        // `spare` is negative for a line wider than the rectangle, so centring and right alignment
        // then shift it left.
        if (horizontal & Qt::AlignHCenter) x += spare / 2;
        if (horizontal & Qt::AlignRight) x += spare;
        // Each line already holds its own top, so drawing at the rectangle's top places it.
        line.draw(&painter, QPointF(x, rect.top()));
    });
    painter.restore();
}

}  // namespace platform
