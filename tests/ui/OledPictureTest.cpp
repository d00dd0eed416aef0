/*
 * Writes small pictures into a temporary folder and follows them through the loader to a canvas of
 * 126 by 80 pixels that is opaque black or white. The loading tests go through a real file, so
 * decoding, scaling, centring and thresholding are checked together. The helpers
 * FillTransparentWithBlack, ConvertToMonochrome and FitToOledCanvas are also called directly on
 * images in memory, where exact values can be set. ImportOledPicture is checked last, as the flat
 * list of zeros and ones in row order.
 */
#include "ui/image/OledPicture.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace velqor {
namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;

class OledPicture : public testing::Test {
protected:
    // Calls without a name overwrite the same picture.png, so load one picture before saving the
    // next. PNG is lossless, which lets the tests rely on exact colour and alpha values after the
    // round trip.
    QString Save(const QImage& image, const QString& name = QStringLiteral("picture.png")) {
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    static QImage Filled(int width, int height, QRgb colour) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    }

    // The bounding box of the canvas pixels that are not black.
    static QRect LitArea(const QImage& canvas) {
        // Uniting with a null rectangle gives the other one, so the first lit pixel sets the box
        // and an all-black canvas returns a null QRect.
        QRect area;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                if (canvas.pixel(x, y) != kBlack) {
                    area |= QRect(x, y, 1, 1);
                }
            }
        }
        return area;
    }

    QTemporaryDir dir_;
};

TEST_F(OledPicture, ScalesToFitAndCentres) {
    struct Case {
        QSize picture;
        QRect lit;
    };
    // The scale is the smaller of 126 / width and 80 / height, and the rest is split evenly. For
    // 100x100 that is min(1.26, 0.8) = 0.8, so 80x80 at x = (126 - 80) / 2 = 23. For 252x40 it is
    // 0.5, so 126x20 at y = (80 - 20) / 2 = 30.
    const Case cases[] = {
        {{252, 160}, {0, 0, 126, 80}}, // halved, fills the canvas
        {{100, 100}, {23, 0, 80, 80}}, // 0.8, black on both sides
        {{10, 10}, {23, 0, 80, 80}},   // enlarged 8 times
        {{126, 80}, {0, 0, 126, 80}},  {{252, 40}, {0, 30, 126, 20}},
    };
    for (const Case& c : cases) {
        const QImage canvas =
            LoadOledPicture(Save(Filled(c.picture.width(), c.picture.height(), kWhite)));
        ASSERT_FALSE(canvas.isNull());
        EXPECT_EQ(canvas.size(), QSize(kOledWidth, kOledHeight));
        EXPECT_EQ(canvas.format(), QImage::Format_ARGB32);
        EXPECT_EQ(LitArea(canvas), c.lit) << c.picture.width() << "x" << c.picture.height();
        EXPECT_EQ(canvas.pixel(c.lit.center()), kWhite);
    }
}

TEST_F(OledPicture, ThresholdsAlphaAndMeanBrightness) {
    struct Case {
        QRgb pixel;
        QRgb expected;
    };
    // Alpha must reach 128, and the plain mean of the channels must come out above 128: 255, 130,
    // 0 gives 128.33 and stays dark, 255, 133, 0 gives 129.33 and lights up. A weighted grey would
    // be about 152 for the first of these, so the pair also tells the two formulas apart.
    const Case cases[] = {
        {qRgba(255, 255, 255, 127), kBlack}, {qRgba(255, 255, 255, 128), kWhite},
        {qRgb(128, 128, 128), kBlack},       {qRgb(129, 129, 129), kWhite},
        {qRgb(255, 130, 0), kBlack},         {qRgb(255, 133, 0), kWhite},
        {qRgba(0, 0, 0, 0), kBlack},
    };
    // At the canvas size nothing is scaled, so every pixel is thresholded on its own.
    QImage picture = Filled(kOledWidth, kOledHeight, kBlack);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        picture.setPixel(i, 0, cases[i].pixel);
    }
    const QImage canvas = LoadOledPicture(Save(picture));
    ASSERT_FALSE(canvas.isNull());
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        EXPECT_EQ(canvas.pixel(i, 0), cases[i].expected) << "case " << i;
    }
}

TEST_F(OledPicture, RefusesWhatItCannotLoadOrWhatIsTooLarge) {
    // The .png name must not be enough, because the content is no picture.
    QFile text(dir_.filePath(QStringLiteral("not-a-picture.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text");
    text.close();
    EXPECT_TRUE(LoadOledPicture(text.fileName()).isNull());
    EXPECT_TRUE(LoadOledPicture(dir_.filePath(QStringLiteral("missing.png"))).isNull());
    EXPECT_FALSE(ImportOledPicture(text.fileName()).has_value());
    // A FIFO is refused at once, not waited on.
    const QString fifo = dir_.filePath(QStringLiteral("fifo.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer appears, so the load runs on its
    // own thread and the test can time it.
    auto load = std::async(std::launch::async, [&] { return LoadOledPicture(fifo).isNull(); });
    // A load that is still stuck would also block get() below. Opening the write end releases the
    // reader, so the test ends with a failure and does not hang.
    if (load.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
        ADD_FAILURE() << "waits on the FIFO";
        ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY));
    }
    EXPECT_TRUE(load.get());

    // The limit itself is still accepted and one pixel more is refused, for width and height
    // separately.
    EXPECT_FALSE(LoadOledPicture(Save(Filled(kMaxOledPictureSide, 1, kWhite))).isNull());
    EXPECT_TRUE(LoadOledPicture(Save(Filled(kMaxOledPictureSide + 1, 1, kWhite))).isNull());
    EXPECT_TRUE(LoadOledPicture(Save(Filled(1, kMaxOledPictureSide + 1, kWhite))).isNull());
}

TEST_F(OledPicture, FillTransparentWithBlackTouchesOnlyFullyTransparentPixels) {
    // ARGB32 is not premultiplied, so the colour survives under alpha 0 and the test can see it
    // replaced by opaque black. Alpha 1 is the nearest value that must stay untouched.
    QImage image = Filled(3, 1, qRgba(10, 20, 30, 0));
    image.setPixel(1, 0, qRgba(10, 20, 30, 1));
    image.setPixel(2, 0, kWhite);
    FillTransparentWithBlack(image);
    EXPECT_EQ(image.pixel(0, 0), kBlack);
    EXPECT_EQ(image.pixel(1, 0), qRgba(10, 20, 30, 1));
    EXPECT_EQ(image.pixel(2, 0), kWhite);
}

TEST_F(OledPicture, ConvertToMonochromeThresholdsTheGreyValue) {
    // G · 0.587 + R · 0.299 + B · 0.114 in double precision, truncated: grey 128 comes out just
    // below 128 and stays dark.
    const QRgb colours[] = {qRgb(0, 0, 0),      qRgb(128, 128, 128), qRgb(129, 129, 129),
                            qRgb(0, 218, 0),    qRgb(0, 219, 0),     qRgb(255, 0, 255),
                            qRgb(255, 255, 255)};
    // Around the threshold, green 218 gives 127.97 and green 219 gives 128.55. Magenta reaches
    // only 255 · (0.299 + 0.114) = 105.3 and stays dark.
    const uchar expected[] = {0, 0, 255, 0, 255, 0, 255};
    // Seven RGB888 pixels take 21 bytes, which QImage pads to 24 per row. Colours in the second
    // row therefore expose code that ignores the padding. The first row is never filled, so
    // nothing may be expected of it.
    QImage image(static_cast<int>(std::size(colours)), 2, QImage::Format_RGB888);
    for (int x = 0; x < image.width(); ++x) {
        image.setPixel(x, 1, colours[x]);
    }
    const QImage mono = ConvertToMonochrome(image);
    ASSERT_EQ(mono.format(), QImage::Format_Indexed8);
    EXPECT_EQ(mono.size(), image.size());
    EXPECT_EQ(mono.colorTable().size(), 256);
    // The colour table is a full grey ramp, although the pixels checked here use just the indexes
    // 0 and 255.
    EXPECT_EQ(mono.color(200), qRgb(200, 200, 200));
    for (int x = 0; x < image.width(); ++x) {
        EXPECT_EQ(mono.pixelIndex(x, 1), expected[x]) << "column " << x;
    }
}

TEST_F(OledPicture, FitToOledCanvasCentresWithDoublePrecision) {
    // The height decides the scale: 80 / 160 = 0.5 gives 20x80, placed at x = (126 - 20) / 2 = 53.
    // The input is indexed, so its white comes from entry 1 of the colour table.
    QImage tall(40, 160, QImage::Format_Indexed8);
    tall.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    tall.fill(1);
    const QImage canvas = FitToOledCanvas(tall);
    EXPECT_EQ(canvas.size(), QSize(kOledWidth, kOledHeight));
    EXPECT_EQ(LitArea(canvas), QRect(53, 0, 20, 80));
}

TEST_F(OledPicture, ImportGivesOneValuePerCanvasPixel) {
    // Left half white, right half transparent: 63 lit columns of 80 rows.
    QImage picture = Filled(kOledWidth, kOledHeight, qRgba(255, 255, 255, 0));
    for (int y = 0; y < kOledHeight; ++y) {
        for (int x = 0; x < kOledWidth / 2; ++x) {
            picture.setPixel(x, y, kWhite);
        }
    }
    const auto pixels = ImportOledPicture(Save(picture));
    ASSERT_TRUE(pixels.has_value());
    ASSERT_EQ(pixels->size(), static_cast<std::size_t>(kOledWidth * kOledHeight));
    // Values run row by row: 62 is the last lit column of the first row, 63 the first dark one,
    // and kOledWidth + 62 repeats the edge one row down.
    EXPECT_EQ((*pixels)[0], 1);
    EXPECT_EQ((*pixels)[62], 1);
    EXPECT_EQ((*pixels)[63], 0);
    EXPECT_EQ((*pixels)[kOledWidth + 62], 1);
    EXPECT_EQ(std::accumulate(pixels->begin(), pixels->end(), 0), 63 * kOledHeight);
}

} // namespace
} // namespace velqor
