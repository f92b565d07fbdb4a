/*
 * Gives the application its look in a fixed order: a Fusion proxy style that draws check box
 * indicators, a palette for what the style sheet misses, the font, and last the style sheet from
 * the resource folder with its @names replaced by the scheme's colours. The scheme is remembered
 * for CurrentColours before the sheet is read.
 */
#include "toolkit/qt/ApplicationStyle.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QPalette>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QStyleOption>

#include <optional>
#include <string>
#include <utility>

#include "platform/Trace.h"
#include "toolkit/qt/QtConversions.h"

namespace orvex::toolkit::qt {
namespace {

constexpr int kFontPixels = 12;

// Starts at the dark scheme so CurrentColours has an answer before any ApplyApplicationStyle call.
const look::Colours* currentColours = &look::ColoursOf(ColourScheme::Dark);

// Fusion, drawing the indicators of check boxes, which a style sheet cannot: a chevron for a
// section header (style class "section"), pointing right while the section is closed and down
// while it is open, a rounded check mark for the others.
class OrvexStyle final : public QProxyStyle {
public:
    explicit OrvexStyle(const look::Colours& colours)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), colours_(colours) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_IndicatorCheckBox) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        } else if (widget != nullptr && widget->property("orvexStyle").toString() == QStringLiteral("section")) {
            // State_On, the checked state, means open: an open section gets a downward chevron in
            // the accent colour, a closed one a rightward chevron in the muted colour.
            const bool open = (option->state & State_On) != 0;
            look::DrawChevron(*painter, option->rect, open ? look::Pointing::Down : look::Pointing::Right,
                              open ? colours_.accent : colours_.muted);
        } else {
            look::DrawCheckMark(*painter, option->rect, option->state, colours_);
        }
    }

private:
    // A reference into the scheme's colours, which have to outlive the style; each
    // ApplyApplicationStyle call installs a new style bound to its own scheme.
    const look::Colours& colours_;
};

// The colours of what the style sheet does not reach (standard dialogs, tooltips of Qt's own).
QPalette PaletteOf(const look::Colours& colours) {
    const std::pair<QPalette::ColorRole, QColor> roles[] = {
        {QPalette::Window, colours.background},   {QPalette::WindowText, colours.text},
        {QPalette::Base, colours.surface},        {QPalette::AlternateBase, colours.background},
        {QPalette::Text, colours.text},           {QPalette::Button, colours.surface},
        {QPalette::ButtonText, colours.text},     {QPalette::ToolTipBase, colours.surface},
        {QPalette::ToolTipText, colours.text},    {QPalette::Highlight, colours.accent},
        {QPalette::HighlightedText, colours.onAccent}, {QPalette::PlaceholderText, colours.disabled},
    };
    QPalette palette;
    for (const auto& [role, color] : roles) {
        palette.setColor(role, color);
    }
    // Disabled text in all three text roles gets the disabled colour, so greyed widgets stand
    // apart outside the sheet too.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, colours.disabled);
    }
    return palette;
}

// The style sheet with each @name replaced by that colour; nothing, with the name in unknown,
// when it names a colour the scheme lacks.
std::optional<QString> FillInColours(const QString& sheet, const look::Colours& colours, std::string& unknown) {
    // Names are letters only: "@accent2" is read as the name accent followed by the character 2.
    static const QRegularExpression kColourName(QStringLiteral("@([A-Za-z]+)"));
    QString filled;
    qsizetype copied = 0;
    for (const QRegularExpressionMatch& match : kColourName.globalMatch(sheet)) {
        const std::string name = ToUtf8String(match.captured(1));
        const std::optional<QColor> colour = look::ColourNamed(colours, name);
        if (!colour) {
            unknown = name;
            return std::nullopt;
        }
        // Appends the text since the previous match, then the colour as #rrggbb without alpha:
        // "color: @text;" with a white text colour becomes "color: #ffffff;".
        filled += sheet.mid(copied, match.capturedStart() - copied) + colour->name(QColor::HexRgb);
        copied = match.capturedEnd();
    }
    // The tail after the last match; a sheet without any @names comes back unchanged.
    return filled + sheet.mid(copied);
}

}  // namespace

bool ApplyApplicationStyle(QApplication& application, const std::filesystem::path& resourceFolder, ColourScheme scheme) {
    const look::Colours& colours = look::ColoursOf(scheme);
    currentColours = &colours;
    // QApplication takes ownership of the new style and deletes the one it replaces.
    QApplication::setStyle(new OrvexStyle(colours));
    QApplication::setPalette(PaletteOf(colours));
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(kFontPixels);
    QApplication::setFont(font);

    const std::filesystem::path path = resourceFolder / kStyleSheetFile;
    QFile file(ToQString(path.string()));
    // A failed read returns false with style, palette and font already changed and the previous
    // sheet still set, since setStyleSheet is never reached.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        platform::Trace("style: cannot read " + path.string());
        return false;
    }
    std::string unknown;
    const std::optional<QString> sheet = FillInColours(QString::fromUtf8(file.readAll()), colours, unknown);
    if (!sheet) {
        platform::Trace("style: " + path.string() + " names the colour @" + unknown + ", which no scheme has");
        return false;
    }
    application.setStyleSheet(*sheet);
    return true;
}

const look::Colours& CurrentColours() { return *currentColours; }

}  // namespace orvex::toolkit::qt
