/*
 * Holds the two colour schemes as fixed Colours tables and paints the marks a style sheet leaves
 * to code. ColoursOf picks a table, ColourNamed looks a field up by its style-sheet name through
 * kNames, and ContrastRatio compares two colours by relative luminance. DrawChevron and
 * DrawCheckMark paint on the caller's painter and put its state back before returning, so either
 * can be called in the middle of any paint routine.
 */
#include "toolkit/qt/Look.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace orvex::toolkit::qt::look {
namespace {

// The colours of the dark scheme, which ColoursOf returns for every scheme but Light.
const Colours kDark{
    .background = QColor(0x16, 0x18, 0x1D),
    .surface = QColor(0x1E, 0x21, 0x28),
    .raised = QColor(0x26, 0x2A, 0x33),
    .raisedHover = QColor(0x2E, 0x33, 0x3D),
    .rowHover = QColor(0x23, 0x27, 0x30),
    .field = QColor(0x10, 0x12, 0x16),
    .cardLine = QColor(0x2C, 0x30, 0x39),
    .line = QColor(0x35, 0x3A, 0x45),
    .strongLine = QColor(0x4A, 0x51, 0x60),
    .disabledLine = QColor(0x2A, 0x2E, 0x37),
    .selection = QColor(0x12, 0x3A, 0x4A),
    .text = QColor(0xE8, 0xEA, 0xF0),
    .brightText = QColor(0xFF, 0xFF, 0xFF),
    .noticeText = QColor(0xC9, 0xCE, 0xD8),
    .iconText = QColor(0xB4, 0xBA, 0xC6),
    .muted = QColor(0x8C, 0x93, 0xA1),
    .disabled = QColor(0x5A, 0x60, 0x6C),
    .primaryDisabled = QColor(0x1F, 0x47, 0x56),
    .primaryDisabledText = QColor(0x8E, 0x98, 0xA5),
    .accent = QColor(0x00, 0xC2, 0xFF),
    .accentHover = QColor(0x3D, 0xD2, 0xFF),
    .accentPressed = QColor(0x00, 0x97, 0xC7),
    .onAccent = QColor(0x0B, 0x0D, 0x11),
    .danger = QColor(0xFF, 0x4D, 0x5E),
    .dangerText = QColor(0xFF, 0x6B, 0x79),
    .onDanger = QColor(0x0B, 0x0D, 0x11),
    .handle = QColor(0xFF, 0xFF, 0xFF),
};

// The same parts on light surfaces: the accent and danger colours darkened so that text in them
// stays readable on white.
const Colours kLight{
    .background = QColor(0xEE, 0xF0, 0xF4),
    .surface = QColor(0xFF, 0xFF, 0xFF),
    .raised = QColor(0xF3, 0xF5, 0xF8),
    .raisedHover = QColor(0xE6, 0xE9, 0xEF),
    .rowHover = QColor(0xF0, 0xF3, 0xF7),
    .field = QColor(0xF8, 0xF9, 0xFB),
    .cardLine = QColor(0xDC, 0xE0, 0xE7),
    .line = QColor(0xCD, 0xD2, 0xDB),
    .strongLine = QColor(0x9A, 0xA2, 0xAF),
    .disabledLine = QColor(0xE3, 0xE6, 0xEC),
    .selection = QColor(0xD9, 0xF0, 0xFA),
    .text = QColor(0x1B, 0x1E, 0x24),
    .brightText = QColor(0x0B, 0x0D, 0x11),
    .noticeText = QColor(0x3A, 0x40, 0x4B),
    .iconText = QColor(0x4A, 0x51, 0x5E),
    .muted = QColor(0x5C, 0x63, 0x70),
    .disabled = QColor(0xA3, 0xA9, 0xB4),
    .primaryDisabled = QColor(0xC4, 0xDE, 0xEC),
    .primaryDisabledText = QColor(0x5C, 0x6B, 0x78),
    .accent = QColor(0x00, 0x73, 0xB0),
    .accentHover = QColor(0x00, 0x64, 0x9A),
    .accentPressed = QColor(0x00, 0x55, 0x82),
    .onAccent = QColor(0xFF, 0xFF, 0xFF),
    .danger = QColor(0xD7, 0x26, 0x3D),
    .dangerText = QColor(0xC4, 0x1E, 0x33),
    .onDanger = QColor(0xFF, 0xFF, 0xFF),
    .handle = QColor(0xFF, 0xFF, 0xFF),
};

// Each style-sheet name paired with a pointer to the Colours member it reads, so one table serves
// either scheme. A new colour needs a member in Colours, a value in both schemes and an entry
// here, with the array's count raised to match.
constexpr std::array<std::pair<std::string_view, QColor Colours::*>, 27> kNames{{
    {"background", &Colours::background},
    {"surface", &Colours::surface},
    {"raised", &Colours::raised},
    {"raisedHover", &Colours::raisedHover},
    {"rowHover", &Colours::rowHover},
    {"field", &Colours::field},
    {"cardLine", &Colours::cardLine},
    {"line", &Colours::line},
    {"strongLine", &Colours::strongLine},
    {"disabledLine", &Colours::disabledLine},
    {"selection", &Colours::selection},
    {"text", &Colours::text},
    {"brightText", &Colours::brightText},
    {"noticeText", &Colours::noticeText},
    {"iconText", &Colours::iconText},
    {"muted", &Colours::muted},
    {"disabled", &Colours::disabled},
    {"primaryDisabled", &Colours::primaryDisabled},
    {"primaryDisabledText", &Colours::primaryDisabledText},
    {"accent", &Colours::accent},
    {"accentHover", &Colours::accentHover},
    {"accentPressed", &Colours::accentPressed},
    {"onAccent", &Colours::onAccent},
    {"danger", &Colours::danger},
    {"dangerText", &Colours::dangerText},
    {"onDanger", &Colours::onDanger},
    {"handle", &Colours::handle},
}};

// The share of light a colour channel gives, linearised from its sRGB value.
double LinearChannel(double value) {
    // Below the threshold the curve is a straight line, above it a power of 2.4: 0.02 gives 0.02 /
    // 12.92 ≈ 0.0015, while 0.5 gives (0.555 / 1.055)^2.4 ≈ 0.21.
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// Weighs the linear channels by how bright each looks, green most and blue least; white gives 1,
// black 0.
double RelativeLuminance(const QColor& color) {
    return 0.2126 * LinearChannel(color.redF()) + 0.7152 * LinearChannel(color.greenF()) +
           0.0722 * LinearChannel(color.blueF());
}

}  // namespace

const Colours& ColoursOf(ColourScheme scheme) { return scheme == ColourScheme::Light ? kLight : kDark; }

std::optional<QColor> ColourNamed(const Colours& colours, std::string_view name) {
    // A linear, case-sensitive search of the names; only an exact match counts.
    const auto found = std::find_if(kNames.begin(), kNames.end(), [name](const auto& entry) { return entry.first == name; });
    return found == kNames.end() ? std::nullopt : std::optional<QColor>(colours.*(found->second));
}

double ContrastRatio(const QColor& first, const QColor& second) {
    const double one = RelativeLuminance(first);
    const double other = RelativeLuminance(second);
    // The 0.05 added to both sides keeps black from dividing by zero and caps the ratio: white
    // against black gives 1.05 / 0.05 = 21, and swapping the two colours gives the same result.
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

void DrawChevron(QPainter& painter, const QRectF& rect, Pointing pointing, const QColor& color) {
    // The chevron spans 0.6 of the rect's shorter side: a 20 by 10 rect gives size 6, so a down
    // chevron is 6 wide and 3 tall, a right one 3 wide and 6 tall.
    const qreal size = std::min(rect.width(), rect.height()) * 0.6;
    const QPointF centre = rect.center();
    // Both shapes are open polylines of three points around the centre, the down one a V and the
    // right one the same V turned a quarter.
    const QPolygonF chevron = pointing == Pointing::Down
                                  ? QPolygonF{centre + QPointF(-size / 2, -size / 4), centre + QPointF(0, size / 4),
                                              centre + QPointF(size / 2, -size / 4)}
                                  : QPolygonF{centre + QPointF(-size / 4, -size / 2), centre + QPointF(size / 4, 0),
                                              centre + QPointF(-size / 4, size / 2)};
    // Save and restore keep the caller's pen, brush and render hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(chevron);
    painter.restore();
}

void DrawCheckMark(QPainter& painter, const QRectF& rect, QStyle::State state, const Colours& colours) {
    const bool checked = (state & QStyle::State_On) != 0;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const bool hovered = (state & QStyle::State_MouseOver) != 0;
    // A pen straddles the outline it draws, so insetting by half the 1-wide pen keeps the whole
    // edge inside rect.
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    // Unchecked boxes take the surface colour whatever their state; checked ones the accent
    // colour, or the disabled colour when disabled.
    const QColor fill = !checked ? colours.surface : (enabled ? colours.accent : colours.disabled);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A checked box's edge matches its fill; an unchecked one turns the accent colour only when
    // hovered and enabled, and shows the strong line otherwise.
    painter.setPen(QPen(checked ? fill : (hovered && enabled ? colours.accent : colours.strongLine), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 3, 3);
    if (checked) {
        // The tick is laid out on a grid 14 units across the box's width, so it scales with the
        // box: a 15-wide rect gives a 14-wide box, unit 1, a pen 2 wide and points at (3.5, 7),
        // (6, 9.5) and (10.5, 4.5) from the box's corner.
        const qreal unit = box.width() / 14;
        painter.setPen(QPen(colours.onAccent, 2 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF{box.topLeft() + QPointF(3.5 * unit, 7 * unit), box.topLeft() + QPointF(6 * unit, 9.5 * unit),
                                       box.topLeft() + QPointF(10.5 * unit, 4.5 * unit)});
    }
    painter.restore();
}

}  // namespace orvex::toolkit::qt::look
