/*
 * Reduces a picture file to a fixed grid of ones and zeros. Loading already thresholds, scales and
 * centres the picture, so within ImportOledPicture the later steps receive a black-and-white image
 * of screen size and leave its look unchanged. Each step also accepts other bitmaps, which is why
 * the scaling and the grey test occur again.
 */
#include "ui/image/OledPicture.h"

#include "model/FileIo.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <filesystem>

namespace velqor {
namespace {

constexpr QRgb kOpaqueBlack = 0xFF000000;
constexpr QRgb kOpaqueWhite = 0xFFFFFFFF;

bool TooLarge(QSize size) {
    return size.width() > kMaxOledPictureSide || size.height() > kMaxOledPictureSide;
}

QImage BlackCanvas() {
    QImage canvas(kOledWidth, kOledHeight, QImage::Format_ARGB32);
    canvas.fill(kOpaqueBlack);
    return canvas;
}

QImage DrawnOnCanvas(const QImage& picture, int width, int height) {
    QImage canvas = BlackCanvas();
    QPainter painter(&canvas);
    // Integer division puts an odd spare pixel on the right or bottom: a width of 107 leaves 9
    // columns on the left and 10 on the right.
    painter.drawImage(QRect((kOledWidth - width) / 2, (kOledHeight - height) / 2, width, height),
                      picture);
    return canvas;
}

void Threshold(QImage& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        // Reading a line as QRgb needs a 32-bit format, so callers convert to ARGB32 first.
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = line[x];
            // The mean is truncated: (128, 128, 130) gives 386 / 3 = 128 and stays dark.
            const bool lit = qAlpha(p) >= 128 && (qRed(p) + qGreen(p) + qBlue(p)) / 3 > 128;
            line[x] = lit ? kOpaqueWhite : kOpaqueBlack;
        }
    }
}

} // namespace

QImage LoadOledPicture(const QString& path) {
    // Only a regular file: a FIFO or a device chosen in the dialog is never waited on.
    QByteArray bytes;
    if (!ReadWholeFile(std::filesystem::path(QFile::encodeName(path).toStdString()), bytes)) {
        return {};
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Testing the announced size first avoids decoding an oversized picture. A format that cannot
    // tell its size reports -1 by -1 and passes, so the decoded size is tested again below.
    if (TooLarge(reader.size())) {
        return {};
    }
    QImage picture = reader.read();
    if (picture.isNull() || TooLarge(picture.size())) {
        return {};
    }
    picture.convertTo(QImage::Format_ARGB32);
    // Thresholding precedes scaling, and the painter's default scaling picks pixels without
    // blending, so the canvas holds pure black and white.
    Threshold(picture);

    const int w = picture.width();
    const int h = picture.height();
    // The smaller ratio makes both sides fit: 252 × 80 gives min(0.5, 1) = 0.5 and a drawn size of
    // 126 × 40.
    const float scale = std::min(static_cast<float>(kOledWidth) / static_cast<float>(w),
                                 static_cast<float>(kOledHeight) / static_cast<float>(h));
    return DrawnOnCanvas(picture, static_cast<int>(static_cast<float>(w) * scale),
                         static_cast<int>(static_cast<float>(h) * scale));
}

void FillTransparentWithBlack(QImage& bitmap) {
    if (!bitmap.hasAlphaChannel()) {
        return;
    }
    bitmap.convertTo(QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        // Only alpha 0 is replaced; a pixel with alpha 1 keeps its colour and its alpha.
        std::replace_if(
            line, line + bitmap.width(), [](QRgb p) { return qAlpha(p) == 0; }, kOpaqueBlack);
    }
}

QImage ConvertToMonochrome(const QImage& bitmap) {
    if (bitmap.isNull()) {
        return {};
    }
    const QImage source = bitmap.convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_Indexed8);
    QList<QRgb> greys(256);
    for (int i = 0; i < 256; ++i) {
        greys[i] = qRgb(i, i, i);
    }
    result.setColorTable(greys);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = result.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            // For (200, 100, 50) the sum is 58.7 + 59.8 + 5.7 = 124.2, so the pixel becomes black.
            // Alpha plays no part, hence transparent pixels are filled beforehand.
            const int grey = static_cast<int>(qGreen(in[x]) * 0.587 + qRed(in[x]) * 0.299 +
                                              qBlue(in[x]) * 0.114);
            out[x] = grey >= 128 ? 255 : 0;
        }
    }
    return result;
}

QImage FitToOledCanvas(const QImage& bitmap) {
    // This also keeps the divisions below from meeting a zero size.
    if (bitmap.isNull()) {
        return BlackCanvas();
    }
    const double w = bitmap.width();
    const double h = bitmap.height();
    const double byWidth = kOledWidth / w;
    const double byHeight = kOledHeight / h;
    const double scale = byHeight > byWidth ? byWidth : byHeight;
    return DrawnOnCanvas(bitmap, static_cast<int>(w * scale), static_cast<int>(h * scale));
}

std::vector<std::int32_t> BitmapToPixelArray(const QImage& bitmap) {
    const QImage source = bitmap.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::int32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(source.width()) *
                   static_cast<std::size_t>(source.height()));
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // Red stands for all channels, which holds for grey input; even a red of 1 counts as
            // lit.
            pixels.push_back(qRed(line[x]) != 0 ? 1 : 0);
        }
    }
    return pixels;
}

std::optional<std::vector<std::int32_t>> ImportOledPicture(const QString& path) {
    QImage picture = LoadOledPicture(path);
    // A refused file must stop here, since FitToOledCanvas would turn a null image into a black
    // canvas that looks like a valid picture.
    if (picture.isNull()) {
        return std::nullopt;
    }
    FillTransparentWithBlack(picture);
    return BitmapToPixelArray(FitToOledCanvas(ConvertToMonochrome(picture)));
}

} // namespace velqor
