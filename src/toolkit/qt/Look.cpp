#include "toolkit/qt/Look.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace orvex::toolkit::qt::look {

void DrawChevron(QPainter& painter, const QRectF& rect, Pointing pointing, const QColor& color) {
    const qreal size = std::min(rect.width(), rect.height()) * 0.6;
    const QPointF centre = rect.center();
    const QPolygonF chevron = pointing == Pointing::Down
                                  ? QPolygonF{centre + QPointF(-size / 2, -size / 4), centre + QPointF(0, size / 4),
                                              centre + QPointF(size / 2, -size / 4)}
                                  : QPolygonF{centre + QPointF(-size / 4, -size / 2), centre + QPointF(size / 4, 0),
                                              centre + QPointF(-size / 4, size / 2)};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(chevron);
    painter.restore();
}

void DrawCheckMark(QPainter& painter, const QRectF& rect, QStyle::State state) {
    const bool checked = (state & QStyle::State_On) != 0;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const bool hovered = (state & QStyle::State_MouseOver) != 0;
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = !checked ? kSurface : (enabled ? kAccent : kDisabled);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(checked ? fill : (hovered && enabled ? kAccent : kBorder), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 3, 3);
    if (checked) {
        const qreal unit = box.width() / 14;
        painter.setPen(QPen(kBackground, 2 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF{box.topLeft() + QPointF(3.5 * unit, 7 * unit), box.topLeft() + QPointF(6 * unit, 9.5 * unit),
                                       box.topLeft() + QPointF(10.5 * unit, 4.5 * unit)});
    }
    painter.restore();
}

}  // namespace orvex::toolkit::qt::look
