/*
 * Converts to unpremultiplied ARGB32 first, so that each scan line reads as one QRgb per pixel and
 * the colour bits can be replaced without rescaling by alpha.
 */
#include "ui/image/TintBitmap.h"

namespace velqor {

void TintBitmap(QImage& bitmap, QRgb colour) {
    if (bitmap.isNull()) {
        return;
    }
    bitmap.convertTo(QImage::Format_ARGB32);
    const QRgb rgb = colour & RGB_MASK;
    for (int y = 0; y < bitmap.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                line[x] = (line[x] & ~RGB_MASK) | rgb;
            }
        }
    }
}

} // namespace velqor
