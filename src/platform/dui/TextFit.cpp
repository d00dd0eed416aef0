/*
 * Chooses how a text is drawn in a rectangle by measuring it, without painting. FitText tries a
 * short list of fonts, largest first, and returns the first that fits. Without the word-break
 * style, one line in a smaller font is preferred to two lines in a larger one. When nothing fits,
 * the result keeps the caller's font and is marked as clipped.
 */
#include "platform/dui/TextFit.h"

#include "platform/dui/Markup.h"
#include "platform/dui/Render.h"

#include <QFontMetrics>
#include <QList>

namespace velqor::dui {

namespace {

// Smaller font steps a text may take before it wraps or elides, in pixels, and the floor.
constexpr int kSmallerSteps = 2;
constexpr int kSmallestPixelSize = 10;

bool FitsOneLine(const QString& text, const QFont& font, const QRect& box) {
    return QFontMetrics(font).horizontalAdvance(text) <= box.width();
}

bool FitsWrapped(const QString& text, const QFont& font, const QRect& box) {
    const QFontMetrics fm(font);
    // The height of 100000 lets only the width limit the wrapping; a word wider than the box then
    // shows as too great a width.
    const QRect need = fm.boundingRect(QRect(0, 0, box.width(), 100000),
                                       Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    return need.width() <= box.width() && need.height() <= box.height() + 2;
}

QFont Smaller(const QFont& font, int step) {
    QFont f = font;
    if (f.pixelSize() > 0)
        f.setPixelSize(f.pixelSize() - step);
    else
        f.setPointSizeF(f.pointSizeF() * (f.pointSizeF() - step) / f.pointSizeF());
    return f;
}

int PixelSize(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
}

} // namespace

int TextWidth(const QString& text, const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(text);
}

TextFit FitText(const QString& text, const QFont& font, const QRect& box, unsigned style,
                bool markup) {
    TextFit fit{font, (style & DT_WORDBREAK) != 0, false};
    if (text.isEmpty())
        return fit;
    if (markup) {
        fit.wrap = false;
        fit.clipped = TextWidth(MarkupPlainText(text), font) > box.width();
        return fit;
    }
    // One line in the control's font or a step smaller, then two lines where the box is tall.
    const bool multiline = (style & DT_WORDBREAK) != 0;
    QList<QFont> fonts;
    for (int step = 0; step <= kSmallerSteps; ++step) {
        // Step 0 is taken even below the floor. A font of 11 pixels gives 11 and 10, while 9 is
        // dropped.
        if (step == 0 || PixelSize(font) - step >= kSmallestPixelSize)
            fonts.append(Smaller(font, step));
    }
    if (!multiline) {
        for (const QFont& f : fonts) {
            if (FitsOneLine(text, f, box))
                return {f, false, false};
        }
    }
    for (const QFont& f : fonts) {
        // Without the word-break style a second line needs room: at a line spacing of 15 the box
        // must be 30 high.
        if ((multiline || box.height() >= 2 * QFontMetrics(f).lineSpacing()) &&
            FitsWrapped(text, f, box))
            return {f, true, false};
    }
    fit.clipped = true;
    return fit;
}

} // namespace velqor::dui
