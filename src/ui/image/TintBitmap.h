#pragma once

#include <QImage>

namespace velqor {

// Gives every pixel that is not fully transparent the colour's red, green and blue, keeping its
// alpha, so the picture keeps its outline. The colour's alpha is ignored. The bitmap becomes
// ARGB32; a null bitmap stays null.
void TintBitmap(QImage& bitmap, QRgb colour);

} // namespace velqor
