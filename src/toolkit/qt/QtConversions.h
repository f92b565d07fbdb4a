#pragma once

// Conversions between the toolkit's types (UTF-8 strings, ARGB colours, rectangles) and Qt's.

#include <QColor>
#include <QRect>
#include <QString>

#include <string>
#include <string_view>

#include "toolkit/Geometry.h"

namespace orvex::toolkit::qt {

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A text for a button or menu item, where Qt reads "&" as the mark of a shortcut letter.
inline QString ToButtonText(std::string_view text) { return ToQString(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

inline std::string ToUtf8String(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// QRgb is 0xAARRGGBB, the toolkit's colour layout.
inline QColor ToQColor(Argb color) { return QColor::fromRgba(color); }
inline Argb ToArgb(const QColor& color) { return color.rgba(); }

inline QRect ToQRect(const Rect& rect) { return {rect.left, rect.top, rect.Width(), rect.Height()}; }

// The position in UTF-16 code units of the character (code point) at characters of text.
inline int Utf16Offset(const QString& text, int characters) {
    int offset = 0;
    for (int character = 0; character < characters && offset < text.size(); ++character) {
        offset += text.at(offset).isHighSurrogate() && offset + 1 < text.size() ? 2 : 1;
    }
    return offset;
}

}  // namespace orvex::toolkit::qt
