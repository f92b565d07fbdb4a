#pragma once

// The program's look as the code draws it: the colours of the style sheet res/style/orvex.qss
// (which names them in its header) and the marks a style sheet cannot draw.

#include <QColor>
#include <QRectF>
#include <QStyle>

class QPainter;

namespace orvex::toolkit::qt::look {

inline const QColor kBackground{0x16, 0x18, 0x1D};
inline const QColor kSurface{0x1E, 0x21, 0x28};
inline const QColor kText{0xE8, 0xEA, 0xF0};
inline const QColor kMuted{0x8C, 0x93, 0xA1};
inline const QColor kDisabled{0x5A, 0x60, 0x6C};
inline const QColor kBorder{0x4A, 0x51, 0x60};
inline const QColor kAccent{0x00, 0xC2, 0xFF};

enum class Pointing { Right, Down };

// A chevron of the size of rect's shorter side, centred in it.
void DrawChevron(QPainter& painter, const QRectF& rect, Pointing pointing, const QColor& color);
// A check box's mark: a rounded box, filled with the accent colour and ticked while checked.
void DrawCheckMark(QPainter& painter, const QRectF& rect, QStyle::State state);

}  // namespace orvex::toolkit::qt::look
