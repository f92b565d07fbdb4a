#include "toolkit/qt/ApplicationStyle.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <utility>

#include "platform/Trace.h"
#include "toolkit/qt/Look.h"
#include "toolkit/qt/QtConversions.h"

namespace orvex::toolkit::qt {
namespace {

constexpr int kFontPixels = 12;

// Fusion, drawing the indicators of check boxes, which a style sheet cannot: a chevron for a
// section header (style class "section"), pointing right while the section is closed and down
// while it is open, a rounded check mark for the others.
class OrvexStyle final : public QProxyStyle {
public:
    OrvexStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_IndicatorCheckBox) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        } else if (widget != nullptr && widget->property("orvexStyle").toString() == QStringLiteral("section")) {
            const bool open = (option->state & State_On) != 0;
            look::DrawChevron(*painter, option->rect, open ? look::Pointing::Down : look::Pointing::Right,
                              open ? look::kAccent : look::kMuted);
        } else {
            look::DrawCheckMark(*painter, option->rect, option->state);
        }
    }
};

// The colours of what the style sheet does not reach (standard dialogs, tooltips of Qt's own).
QPalette DarkPalette() {
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::Window, look::kBackground},   {QPalette::WindowText, look::kText},
        {QPalette::Base, look::kSurface},        {QPalette::AlternateBase, look::kBackground},
        {QPalette::Text, look::kText},           {QPalette::Button, look::kSurface},
        {QPalette::ButtonText, look::kText},     {QPalette::ToolTipBase, look::kSurface},
        {QPalette::ToolTipText, look::kText},    {QPalette::Highlight, look::kAccent},
        {QPalette::HighlightedText, look::kBackground}, {QPalette::PlaceholderText, look::kDisabled},
    };
    QPalette palette;
    for (const auto& [role, color] : roles) {
        palette.setColor(role, color);
    }
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, look::kDisabled);
    }
    return palette;
}

}  // namespace

bool ApplyApplicationStyle(QApplication& application, const std::filesystem::path& resourceFolder) {
    QApplication::setStyle(new OrvexStyle);
    QApplication::setPalette(DarkPalette());
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(kFontPixels);
    QApplication::setFont(font);

    const std::filesystem::path path = resourceFolder / kStyleSheetFile;
    QFile file(ToQString(path.string()));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        platform::Trace("style: cannot read " + path.string());
        return false;
    }
    application.setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}

}  // namespace orvex::toolkit::qt
