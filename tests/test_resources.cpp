// The built-in motif and the application icon compiled into the program.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPoint>
#include <QSize>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Checks two pictures compiled in as Qt resources, each in two ways: decoded through Qt's image
// classes, and as stored bytes walked by hand. The decoded side covers size, colour and
// transparency; the byte side covers what decoding hides, such as the JPEG frame type and which
// icon entry is a PNG. ReadResource supplies the bytes and gives an empty array when the resource
// can't be opened, so the size assertions that follow it must come before any indexing.
QByteArray ReadResource(const char *path) {
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Mean colour of the (2r+1)² block around (cx, cy).
void MeanAround(const QImage &img, int cx, int cy, int r, int &red, int &green, int &blue) {
    // The whole block must lie inside the image, and r must not be negative or n stays 0 and the
    // divisions fail. With r = 2 the corner at (97, 97) reads 95 to 99, just reaching the last
    // pixel of a 100-pixel side.
    int sr = 0, sg = 0, sb = 0, n = 0;
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            const QRgb p = img.pixel(x, y);
            sr += qRed(p);
            sg += qGreen(p);
            sb += qBlue(p);
            ++n;
        }
    red = sr / n;
    green = sg / n;
    blue = sb / n;
}

TEST(BuiltInMotif, IsA100By100ColourPictureWithFourMarblesOnADarkGround) {
    const QImage m(QStringLiteral(":/motivo.jpg"));
    ASSERT_FALSE(m.isNull());
    EXPECT_EQ(m.size(), QSize(100, 100));
    EXPECT_FALSE(m.isGrayscale());
    // 72 dpi in the file's header.
    EXPECT_NEAR(m.dotsPerMeterX(), 2835, 1);
    // 72 / 0.0254 is about 2834.6, so the tolerance of 1 accepts it rounded or truncated.
    EXPECT_NEAR(m.dotsPerMeterY(), 2835, 1);

    struct Bola {
        const char *onde;
        int x, y;
        bool (*confere)(int r, int g, int b);
    };
    const Bola bolas[] = {
        {"blue, top left", 25, 25,
         [](int r, int g, int b) { return b > 120 && b > r + 50 && b > g + 30; }},
        {"green, top right", 75, 25,
         [](int r, int g, int b) { return g > 100 && g > r + 50 && g > b + 50; }},
        {"yellow, bottom left", 25, 75,
         [](int r, int g, int b) { return r > 100 && g > 80 && r > b + 60 && g > b + 50; }},
        {"red, bottom right", 75, 75,
         [](int r, int g, int b) { return r > 100 && r > g + 60 && r > b + 60; }},
    };
    int r, g, b;
    for (const Bola &bola : bolas) {
        // Averaging 7 x 7 = 49 pixels keeps a highlight or compression noise in one pixel from
        // deciding the colour.
        MeanAround(m, bola.x, bola.y, 3, r, g, b);
        EXPECT_TRUE(bola.confere(r, g, b)) << bola.onde << ": " << r << ", " << g << ", " << b;
    }
    for (QPoint corner : {QPoint(2, 2), QPoint(97, 2), QPoint(2, 97), QPoint(97, 97)}) {
        MeanAround(m, corner.x(), corner.y(), 2, r, g, b);
        EXPECT_LT(std::max({r, g, b}), 50) << "corner " << corner.x() << ", " << corner.y();
    }
}

TEST(BuiltInMotif, IsABaselineJpegWithThreeComponents) {
    const QByteArray d = ReadResource(":/motivo.jpg");
    ASSERT_GE(d.size(), 4);
    ASSERT_EQ(quint8(d[0]), 0xFF);
    ASSERT_EQ(quint8(d[1]), 0xD8);
    // Walk the marker segments up to the first start-of-frame.
    qsizetype i = 2;
    // The bound covers the furthest byte read below, the component count at i + 9: marker 2,
    // length 2, precision 1, height 2, width 2.
    while (i + 9 < d.size()) {
        ASSERT_EQ(quint8(d[i]), 0xFF) << "at byte " << i;
        const quint8 marker = quint8(d[i + 1]);
        // C4, C8 and CC fall within the range but are not frame headers: Huffman tables, a
        // reserved code and arithmetic conditioning.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            EXPECT_EQ(marker, 0xC0) << "not a baseline frame";
            EXPECT_EQ(quint8(d[i + 9]), 3) << "component count";
            return;
        }
        // The big-endian length counts its own two bytes but not the marker's: a segment at 2 with
        // length 16 leads to 20.
        i += 2 + qFromBigEndian<quint16>(d.constData() + i + 2);
    }
    FAIL() << "no start-of-frame marker";
}

TEST(Icon, HoldsSixImagesTheLargestStoredAsPng) {
    QImageReader reader(QStringLiteral(":/tessamura.ico"), "ico");
    ASSERT_EQ(reader.imageCount(), 6) << qPrintable(reader.errorString());
    std::vector<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << "image " << i << ": " << qPrintable(reader.errorString());
        EXPECT_EQ(img.width(), img.height());
        sizes.push_back(img.width());
        // A rounded tile: transparent corners, opaque middle.
        EXPECT_TRUE(img.hasAlphaChannel());
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << img.width();
        EXPECT_EQ(qAlpha(img.pixel(img.width() / 2, img.height() / 2)), 255) << img.width();
    }
    // The order matters too: the 256-pixel image comes first, which the PNG check on entry 0
    // relies on.
    EXPECT_EQ(sizes, (std::vector<int>{256, 128, 64, 48, 32, 16}));

    // Directory: 6-byte header, 16-byte entries; every entry 32 bits per pixel.
    const QByteArray d = ReadResource(":/tessamura.ico");
    ASSERT_GE(d.size(), 6 + 6 * 16);
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(d.constData() + at); };
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(d.constData() + at); };
    EXPECT_EQ(u16(2), 1);
    EXPECT_EQ(u16(4), 6);
    for (int e = 0; e < 6; ++e) {
        // Entry 1 starts at byte 22; within an entry, bits per pixel are at 6, the data's length
        // at 8 and its offset at 12.
        const qsizetype entry = 6 + 16 * e;
        EXPECT_EQ(u16(entry + 6), 32) << "entry " << e;
        const quint32 offset = u32(entry + 12);
        // Both values are widened before adding, so the sum of two 32-bit numbers isn't computed
        // in 32 unsigned bits, where it could wrap and pass.
        ASSERT_LE(qsizetype(offset) + qsizetype(u32(entry + 8)), d.size()) << "entry " << e;
        const bool png = d.mid(offset, 4) == QByteArray("\x89PNG", 4);
        EXPECT_EQ(png, e == 0) << "entry " << e;
    }
}

} // namespace
