/*
 * Checks that tinting replaces the colour of visible pixels, keeps their alpha and leaves fully
 * transparent pixels and null images as they are.
 */
#include "ui/image/TintBitmap.h"

#include <gtest/gtest.h>

namespace velqor {
namespace {

TEST(TintBitmap, RecoloursVisiblePixelsAndKeepsTheOutline) {
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(1, 2, 3, 0));
    image.setPixel(1, 0, qRgba(200, 100, 50, 1));
    image.setPixel(2, 0, qRgba(200, 100, 50, 255));
    // The tint's own alpha is ignored: the first colour has alpha 0, yet pixels stay visible. The
    // second pass recolours the result of the first.
    for (const QRgb colour : {qRgba(10, 20, 30, 0), qRgba(40, 50, 60, 255)}) {
        TintBitmap(image, colour);
        EXPECT_EQ(image.pixel(0, 0), qRgba(1, 2, 3, 0));
        EXPECT_EQ(image.pixel(1, 0), qRgba(qRed(colour), qGreen(colour), qBlue(colour), 1));
        EXPECT_EQ(image.pixel(2, 0), qRgba(qRed(colour), qGreen(colour), qBlue(colour), 255));
    }
    QImage null;
    TintBitmap(null, qRgb(1, 2, 3));
    EXPECT_TRUE(null.isNull());
}

} // namespace
} // namespace velqor
