#pragma once

// Drawing helpers shared by the controls: colours, images (SVG or PNG, cached per size) and
// text with alignment, elision and markup.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace velqor::dui {

class CPaintManagerUI;

// Text alignment bits of labels.
enum TextStyle : unsigned {
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_TOP = 0x0,
    DT_BOTTOM = 0x8,
    DT_SINGLELINE = 0x20,
    DT_WORDBREAK = 0x10,
    DT_END_ELLIPSIS = 0x8000,
};

inline QColor ToQColor(quint32 argb) {
    return QColor::fromRgba(argb);
}

// Draws a named image (in-memory image, else a file under the resource folder) fitted into
// dest keeping its aspect ratio. False when the image cannot be found or read.
bool DrawImage(QPainter& painter, const QString& image, const QRect& dest);
// Whether an image name can be drawn (used by the builder to refuse missing files).
bool ImageExists(const QString& image);

void DrawText(QPainter& painter, CPaintManagerUI* manager, const QRect& rc, const QString& text,
              quint32 color, int font, unsigned style, bool markup);
// Plain text in a given font; elided at the end when the style asks and it is one line.
void DrawPlainText(QPainter& painter, const QRect& rc, const QString& text, quint32 color,
                   const QFont& font, unsigned style);

} // namespace velqor::dui
