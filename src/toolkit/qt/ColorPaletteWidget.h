#pragma once

// ColorPaletteWidget: a colour picking surface. The field shows the chosen hue with saturation
// growing left to right and brightness falling top to bottom; the strip below it chooses the
// hue. Pressing or dragging in either picks a colour and reports it.

#include <QColor>
#include <QWidget>

#include <functional>

namespace orvex::toolkit::qt {

class ColorPaletteWidget final : public QWidget {
public:
    explicit ColorPaletteWidget(QWidget* parent);

    [[nodiscard]] QColor Color() const { return QColor::fromHsv(hue_, saturation_, value_); }
    // Shows color without reporting it. A grey keeps the hue shown so far.
    void SetColor(const QColor& color);
    // Called with each colour the user picks that differs from the one shown.
    void SetPickHandler(std::function<void(const QColor&)> handler) { onPick_ = std::move(handler); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] QRect FieldRect() const;
    [[nodiscard]] QRect StripRect() const;
    void PickAt(const QPoint& point);

    int hue_ = 0;
    int saturation_ = 0;
    int value_ = 0;
    bool pickingHue_ = false;
    std::function<void(const QColor&)> onPick_;
};

}  // namespace orvex::toolkit::qt
