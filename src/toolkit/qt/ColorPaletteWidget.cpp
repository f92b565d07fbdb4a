/*
 * Holds a colour as hue 0..359 and saturation and value 0..255, drawn as a field and a hue strip
 * whose rectangles both derive from StripRect, so the field gets whatever height the strip leaves.
 * A press chooses by its position whether the whole drag edits the hue or the field, and PickAt
 * maps the pointer back to values, reporting only when the resulting RGB colour changes.
 */
#include "toolkit/qt/ColorPaletteWidget.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvex::toolkit::qt {
namespace {

constexpr int kMaxHue = 359;
constexpr int kMaxLevel = 255;
constexpr int kGap = 4;
constexpr qreal kCornerRadius = 4.0;
// The markers are drawn whole: the surfaces keep this far from the widget's edges.
constexpr int kMarkerRadius = 4;
constexpr int kMargin = kMarkerRadius + 1;

// The position of value in [0, maximum] along length pixels, and back.
int ToPixel(int value, int maximum, int length) { return length <= 1 ? 0 : value * (length - 1) / maximum; }
int FromPixel(int pixel, int length, int maximum) {
    // Clamping pins a drag outside the surface at 0 or maximum; on a 101-pixel strip x = 50 gives
    // hue 50*359/100 = 179.
    return length <= 1 ? 0 : std::clamp(pixel, 0, length - 1) * maximum / (length - 1);
}

void DrawMarker(QPainter& painter, const QPoint& centre) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 3));
    painter.drawEllipse(centre, kMarkerRadius, kMarkerRadius);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(centre, kMarkerRadius, kMarkerRadius);
}

}  // namespace

ColorPaletteWidget::ColorPaletteWidget(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::CrossCursor);
}

void ColorPaletteWidget::SetColor(const QColor& color) {
    if (color.rgb() == Color().rgb()) {
        return;
    }
    int hue = 0;
    color.getHsv(&hue, &saturation_, &value_);
    // getHsv reports -1 as the hue of a grey; hue_ never takes it, so it stays in 0..359.
    hue_ = hue >= 0 ? hue : hue_;
    update();
}

QRect ColorPaletteWidget::StripRect() const {
    const QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // A sixth of the inner height, held between 6 and 12 pixels: 60 inner pixels give a strip 10
    // high.
    const int height = std::clamp(area.height() / 6, 6, 12);
    return {area.left(), area.bottom() + 1 - height, area.width(), height};
}

QRect ColorPaletteWidget::FieldRect() const {
    const QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    return {area.left(), area.top(), area.width(), std::max(1, StripRect().top() - kGap - area.top())};
}

void ColorPaletteWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect field = FieldRect();
    const QRect strip = StripRect();

    QPainterPath fieldShape;
    fieldShape.addRoundedRect(field, kCornerRadius, kCornerRadius);
    painter.fillPath(fieldShape, QColor::fromHsv(hue_, kMaxLevel, kMaxLevel));
    QLinearGradient whiteToHue(field.topLeft(), field.topRight());
    whiteToHue.setColorAt(0, Qt::white);
    whiteToHue.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(fieldShape, whiteToHue);
    QLinearGradient clearToBlack(field.topLeft(), field.bottomLeft());
    clearToBlack.setColorAt(0, QColor(0, 0, 0, 0));
    clearToBlack.setColorAt(1, Qt::black);
    painter.fillPath(fieldShape, clearToBlack);

    QPainterPath stripShape;
    stripShape.addRoundedRect(strip, kCornerRadius, kCornerRadius);
    QLinearGradient hues(strip.topLeft(), strip.topRight());
    constexpr int kHueStops = 6;
    for (int stop = 0; stop <= kHueStops; ++stop) {
        // Seven stops at hues 0, 60, ... 300 and then 0 again, so the strip ends in red as it
        // starts.
        hues.setColorAt(static_cast<qreal>(stop) / kHueStops, QColor::fromHsv((stop % kHueStops) * 60, kMaxLevel, kMaxLevel));
    }
    painter.fillPath(stripShape, hues);

    DrawMarker(painter, {field.left() + ToPixel(saturation_, kMaxLevel, field.width()),
                         field.top() + ToPixel(kMaxLevel - value_, kMaxLevel, field.height())});
    DrawMarker(painter, {strip.left() + ToPixel(hue_, kMaxHue, strip.width()), strip.center().y()});
}

void ColorPaletteWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    // Fixed for the rest of the drag, so moving from the field into the strip keeps editing
    // saturation and value.
    pickingHue_ = point.y() >= StripRect().top() - kGap / 2;
    PickAt(point);
}

void ColorPaletteWidget::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) != 0) {
        PickAt(event->position().toPoint());
    }
}

void ColorPaletteWidget::PickAt(const QPoint& point) {
    const QColor before = Color();
    if (pickingHue_) {
        const QRect strip = StripRect();
        hue_ = FromPixel(point.x() - strip.left(), strip.width(), kMaxHue);
    } else {
        const QRect field = FieldRect();
        saturation_ = FromPixel(point.x() - field.left(), field.width(), kMaxLevel);
        value_ = kMaxLevel - FromPixel(point.y() - field.top(), field.height(), kMaxLevel);
    }
    update();
    if (Color().rgb() != before.rgb() && onPick_) {
        onPick_(Color());
    }
}

}  // namespace orvex::toolkit::qt
