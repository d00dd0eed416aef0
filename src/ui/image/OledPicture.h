#pragma once

// Turns a picture file into the black-and-white pixels of the 126 × 80 OLED screen:
// LoadOledPicture, FillTransparentWithBlack, ConvertToMonochrome, FitToOledCanvas and
// BitmapToPixelArray, in that order (ImportOledPicture runs the chain).

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace velqor {

inline constexpr int kOledWidth = 126;
inline constexpr int kOledHeight = 80;

// Larger pictures are refused.
inline constexpr int kMaxOledPictureSide = 4096;

// Loads the file, makes each pixel opaque white when its alpha is at least 128 and the integer
// mean of its red, green and blue is above 128 (else opaque black), and draws it scaled to fit,
// centred on a black 126 × 80 ARGB32 canvas. Null when the file cannot be loaded or is wider or
// higher than kMaxOledPictureSide.
QImage LoadOledPicture(const QString& path);

// Makes every fully transparent pixel opaque black.
void FillTransparentWithBlack(QImage& bitmap);

// Indexed8 bitmap of the same size with a grey colour table: index 255 where the grey value
// 0.299 R + 0.587 G + 0.114 B (truncated) is 128 or more, else 0.
QImage ConvertToMonochrome(const QImage& bitmap);

// The bitmap drawn scaled to fit, centred on a black 126 × 80 ARGB32 canvas.
QImage FitToOledCanvas(const QImage& bitmap);

// Width × height values, row by row from the top left: 1 where the red channel is not 0.
std::vector<std::int32_t> BitmapToPixelArray(const QImage& bitmap);

// The OLED pixels of a picture file; nothing when LoadOledPicture refuses it.
std::optional<std::vector<std::int32_t>> ImportOledPicture(const QString& path);

} // namespace velqor
