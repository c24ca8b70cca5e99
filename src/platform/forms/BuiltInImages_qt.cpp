#include "platform/forms/BuiltInImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <initializer_list>
#include <map>
#include <tuple>

namespace platform {

namespace {

// Colours of the standard 16-colour palette: the pictures are 16-colour images, drawn
// without antialiasing so that every pixel has one of these exactly. The mask colour (the
// palette's purple) marks the pixels that are not drawn.
const QColor kMask(128, 0, 128);
const QColor kBlack(0, 0, 0);
const QColor kMaroon(128, 0, 0);
const QColor kNavy(0, 0, 128);
const QColor kTeal(0, 128, 128);
const QColor kGrey(128, 128, 128);
const QColor kSilver(192, 192, 192);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);

// Offset of the grey shadow behind the message icons.
constexpr int kShadow = 2;

// A painter on the picture with crisp edges.
class Pen {
  public:
    explicit Pen(QImage& picture) : m_Painter(&picture) {
        m_Painter.setRenderHint(QPainter::Antialiasing, false);
    }
    // A filled shape with an outline of one pixel (no outline when outline is invalid).
    QPainter& Shape(const QColor& fill, const QColor& outline = QColor()) {
        m_Painter.setBrush(fill);
        if (outline.isValid()) {
            m_Painter.setPen(QPen(outline, 1));
        } else {
            m_Painter.setPen(Qt::NoPen);
        }
        return m_Painter;
    }
    // Thick lines with square ends.
    QPainter& Stroke(const QColor& color, int width) {
        m_Painter.setBrush(Qt::NoBrush);
        m_Painter.setPen(QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        return m_Painter;
    }
    // Fills the rectangles with a colour, pixel by pixel: for letters and marks.
    void Blocks(const QColor& color, std::initializer_list<QRect> rects) {
        for (const QRect& r : rects) m_Painter.fillRect(r, color);
    }

  private:
    QPainter m_Painter;
};

void DrawCheck(QImage& picture) {
    Pen pen(picture);
    const QPolygon mark({QPoint(7, 17), QPoint(13, 23), QPoint(25, 9)});
    pen.Stroke(kNavy, 5).drawPolyline(mark.translated(1, 1));
    pen.Stroke(kBlue, 4).drawPolyline(mark);
}

// A box with an arrow that leaves it (outward) or enters it, towards or from the top right.
void DrawBoxAndArrow(QImage& picture, bool outward) {
    Pen pen(picture);
    pen.Shape(kWhite, kBlack).drawRect(3, 11, 17, 17);
    pen.Shape(kSilver).drawRect(5, 13, 14, 14);
    const QPoint inside(11, 20), outside(27, 4);
    const QPoint from = outward ? inside : outside;
    const QPoint to = outward ? outside : inside;
    pen.Stroke(kTeal, 3).drawLine(from, to);
    // The arrow head at `to`: a triangle along the diagonal.
    const int d = outward ? 1 : -1;
    const QPolygon head(
        {to + QPoint(d * 2, -d * 2), to + QPoint(-d * 8, -d * 1), to + QPoint(d * 1, d * 8)});
    pen.Shape(kTeal, kBlack).drawPolygon(head);
}

// The agent's icon: the probe of a measuring machine over the grid of a part.
void DrawAgentIcon(QImage& picture) {
    Pen pen(picture);
    // The part: a white plate with a grid.
    pen.Shape(kWhite, kBlack).drawRect(2, 20, 27, 9);
    pen.Stroke(kSilver, 1);
    for (int x = 6; x < 29; x += 4) pen.Stroke(kSilver, 1).drawLine(x, 21, x, 28);
    pen.Stroke(kSilver, 1).drawLine(3, 24, 28, 24);
    // The probe: a head, a shaft and a red ball at its tip, with a grey shadow on the plate.
    pen.Shape(kGrey, kBlack).drawRect(11, 1, 9, 6);
    pen.Shape(kSilver, kBlack).drawRect(14, 7, 3, 8);
    pen.Shape(kGrey).drawEllipse(16, 22, 5, 3);
    pen.Shape(kRed, kMaroon).drawEllipse(12, 14, 6, 6);
}

void DrawCritical(QImage& picture) {
    Pen pen(picture);
    const QRect disc(1, 1, 29, 29);
    pen.Shape(kGrey).drawEllipse(disc.translated(kShadow, kShadow));
    pen.Shape(kRed, kMaroon).drawEllipse(disc);
    pen.Stroke(kWhite, 4).drawLine(11, 11, 20, 20);
    pen.Stroke(kWhite, 4).drawLine(20, 11, 11, 20);
}

void DrawExclamation(QImage& picture) {
    Pen pen(picture);
    const QPolygon triangle({QPoint(15, 1), QPoint(30, 29), QPoint(0, 29)});
    pen.Shape(kGrey).drawPolygon(triangle.translated(kShadow, kShadow));
    pen.Shape(kYellow, kBlack).drawPolygon(triangle);
    pen.Blocks(kBlack, {QRect(14, 9, 3, 12), QRect(14, 23, 3, 3)});
}

// A white speech bubble with its tail at the bottom left, on its grey shadow.
void DrawBubble(Pen& pen) {
    const QRect body(1, 1, 29, 23);
    const QPolygon tail({QPoint(7, 20), QPoint(4, 30), QPoint(15, 22)});
    pen.Shape(kGrey).drawEllipse(body.translated(kShadow, kShadow));
    pen.Shape(kGrey).drawPolygon(tail.translated(kShadow, kShadow));
    pen.Shape(kWhite, kBlack).drawPolygon(tail);
    pen.Shape(kWhite, kBlack).drawEllipse(body);
    // The body covers the tail's top edge, so the two are one outline.
    pen.Shape(kWhite).drawPolygon(QPolygon({QPoint(8, 21), QPoint(14, 21), QPoint(8, 23)}));
}

void DrawInformation(QImage& picture) {
    Pen pen(picture);
    DrawBubble(pen);
    pen.Blocks(kBlue,
               {QRect(14, 5, 3, 3), QRect(13, 10, 4, 2), QRect(14, 12, 3, 7), QRect(13, 19, 5, 2)});
}

void DrawQuestion(QImage& picture) {
    Pen pen(picture);
    DrawBubble(pen);
    pen.Blocks(kBlue, {QRect(12, 4, 7, 2), QRect(10, 6, 3, 3), QRect(18, 6, 3, 5),
                       QRect(16, 11, 3, 2), QRect(14, 13, 3, 3), QRect(14, 18, 3, 3)});
}

}  // namespace

QImage DrawBuiltInImage(BuiltInImage image) {
    const bool large = image == BuiltInImage::Critical || image == BuiltInImage::Exclamation ||
                       image == BuiltInImage::Information || image == BuiltInImage::Question;
    QImage picture(large ? 34 : 32, large ? 34 : 32, QImage::Format_RGB32);
    picture.fill(kMask);
    switch (image) {
        case BuiltInImage::Default:
            break;
        case BuiltInImage::Check:
            DrawCheck(picture);
            break;
        case BuiltInImage::External:
            DrawBoxAndArrow(picture, true);
            break;
        case BuiltInImage::Internal:
            DrawBoxAndArrow(picture, false);
            break;
        case BuiltInImage::AgentIcon:
            DrawAgentIcon(picture);
            break;
        case BuiltInImage::Critical:
            DrawCritical(picture);
            break;
        case BuiltInImage::Exclamation:
            DrawExclamation(picture);
            break;
        case BuiltInImage::Information:
            DrawInformation(picture);
            break;
        case BuiltInImage::Question:
            DrawQuestion(picture);
            break;
    }
    return picture;
}

const QImage& TransparentBuiltInImage(BuiltInImage image, QSize size, QRgb mask) {
    static std::map<std::tuple<int, int, int, QRgb>, QImage> pictures;
    const auto key =
        std::make_tuple(static_cast<int>(image), size.width(), size.height(), mask & 0x00FFFFFF);
    auto it = pictures.find(key);
    if (it != pictures.end()) return it->second;
    QImage picture = DrawBuiltInImage(image).scaled(size).convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < picture.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
        for (int col = 0; col < picture.width(); ++col)
            if ((line[col] & 0x00FFFFFF) == (mask & 0x00FFFFFF)) line[col] = 0;
    }
    return pictures.emplace(key, std::move(picture)).first->second;
}

}  // namespace platform
