#pragma once

// How a text is best shown in its box: as it is, on a second line where the box is tall
// enough, in a smaller font step, and only as a last resort elided.

#include <QFont>
#include <QRect>
#include <QString>

namespace velqor::dui {

struct TextFit {
    QFont font;
    bool wrap = false;    // drawn word-wrapped
    bool clipped = false; // the whole text does not fit: drawn elided (or cut, with markup)
};

// style: the TextStyle bits of the control; markup: the text carries <f>/<c> tags, which are
// measured but never wrapped or shrunk.
TextFit FitText(const QString& text, const QFont& font, const QRect& box, unsigned style,
                bool markup);
// Width of text on one line in font.
int TextWidth(const QString& text, const QFont& font);

} // namespace velqor::dui
