// Generator of the built-in motif (motivo.jpg), the application icon (tessamura.ico) and the
// same icon as PNG files for the desktop's icon theme (icons/hicolor/NxN/apps/tessamura.png).
//
// Usage: tessamura-art OUTDIR
//
// Both pictures are rendered per pixel from the same small scene description: four glass
// marbles on a dark ground, shaded with plain arithmetic and supersampled for smooth edges.
// Nothing depends on fonts, a display or the clock, so the output is the same on every run.

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Rgb operator*(Rgb a, double k) {
    return {a.r * k, a.g * k, a.b * k};
}
Rgb mix(Rgb a, Rgb b, double t) {
    return a * (1.0 - t) + b * t;
}

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

double smoothstep(double e0, double e1, double x) {
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}

// Integer hash to [0, 1): the ground texture must not depend on any library random generator.
double hash2(int x, int y, uint32_t salt) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^
                 salt * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return static_cast<double>(h) / 4294967296.0;
}

// Smooth value noise: bilinear interpolation of hashed lattice values with a smoothstep fade.
double valueNoise(double x, double y, uint32_t salt) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = smoothstep(0.0, 1.0, x - fx), ty = smoothstep(0.0, 1.0, y - fy);
    const double a = hash2(ix, iy, salt), b = hash2(ix + 1, iy, salt);
    const double c = hash2(ix, iy + 1, salt), d = hash2(ix + 1, iy + 1, salt);
    return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
}

struct Marble {
    double cx, cy, radius; // in scene units, the scene being the unit square
    Rgb colour;
    double swirlPhase; // so the four inner ribbons do not look stamped from one mould
};

struct Scene {
    std::array<Marble, 4> marbles;
    // The icon is a rounded tile with transparent corners; the motif fills its square.
    bool roundedTile = false;
    double tileMargin = 0.0;
    double tileCorner = 0.0;
    double bevel = 0.0;
    double textureScale = 1.0; // ground grain cells per scene unit
};

// Light comes from the upper left, slightly in front of the picture.
struct Lighting {
    double lx, ly, lz; // unit vector towards the light
    double hx, hy, hz; // half vector between light and viewer
};

Lighting makeLighting() {
    const double x = -0.55, y = -0.68, z = 0.80;
    const double n = std::sqrt(x * x + y * y + z * z);
    Lighting l{x / n, y / n, z / n, 0, 0, 0};
    const double hx = l.lx, hy = l.ly, hz = l.lz + 1.0;
    const double hn = std::sqrt(hx * hx + hy * hy + hz * hz);
    l.hx = hx / hn;
    l.hy = hy / hn;
    l.hz = hz / hn;
    return l;
}

Rgb groundColour(const Scene &scene, double x, double y) {
    // Deep blue-grey felt: darker towards the edges, a faint pool of light at the upper left.
    const Rgb base{0.10, 0.108, 0.145};
    const double ex = x - 0.5, ey = y - 0.5;
    const double vignette = 1.0 - 0.62 * std::min(1.0, (ex * ex + ey * ey) * 2.0);
    const double px = x - 0.32, py = y - 0.28;
    const double pool = 0.05 * std::exp(-(px * px + py * py) / 0.09);
    const double s = scene.textureScale;
    const double grain = 0.55 * valueNoise(x * s, y * s, 1) +
                         0.30 * valueNoise(x * s * 2.3, y * s * 2.3, 2) +
                         0.15 * hash2(static_cast<int>(std::floor(x * s * 6)),
                                      static_cast<int>(std::floor(y * s * 6)), 3);
    Rgb g = base * (vignette * (0.86 + 0.28 * grain)) + Rgb{pool * 0.8, pool * 0.85, pool};

    // Each marble darkens the ground below and to the right of it with a soft-edged shadow.
    for (const Marble &m : scene.marbles) {
        const double sx = (x - (m.cx + 0.30 * m.radius)) / (1.02 * m.radius);
        const double sy = (y - (m.cy + 0.40 * m.radius)) / (0.95 * m.radius);
        const double q = std::sqrt(sx * sx + sy * sy);
        const double shadow = std::pow(clamp01((1.32 - q) / 0.62), 2.0);
        g = g * (1.0 - 0.72 * shadow);
    }
    return g;
}

// Shades one point of a marble; (dx, dy) is the point relative to the centre in radii.
Rgb marbleColour(const Marble &m, const Lighting &light, double dx, double dy) {
    const double r2 = dx * dx + dy * dy;
    const double rr = std::sqrt(r2);
    const double z = std::sqrt(std::max(0.0, 1.0 - r2));
    const Rgb c = m.colour;
    const Rgb white{1, 1, 1};

    // Body: a little direct light on the lit side...
    const double diffuse = std::max(0.0, dx * light.lx + dy * light.ly + z * light.lz);
    Rgb col = c * (0.16 + 0.42 * diffuse);

    // ...and the light refracted through the glass gathering on the far side, bright and
    // saturated, which is what makes it read as glass rather than as a painted ball.
    const double gx = dx - 0.34, gy = dy - 0.40;
    const double glow = std::exp(-(gx * gx + gy * gy) / 0.20);
    col = col + mix(c, white, 0.18) * (0.80 * glow);

    // A faint twisted ribbon inside, like the vane of a cat's-eye marble.
    const double theta = std::atan2(dy, dx);
    const double t = std::sin(2.0 * theta + 6.5 * rr + m.swirlPhase);
    const double band =
        std::exp(-(t * t) / 0.035) * smoothstep(0.08, 0.25, rr) * (1.0 - smoothstep(0.45, 0.8, rr));
    col = mix(col, mix(c, white, 0.55), 0.16 * band);

    // Darker rim: the glass is seen through its thickest part there.
    col = col * (1.0 - 0.62 * smoothstep(0.55, 1.0, rr));

    // A thin cool reflection along the rim (Fresnel), stronger on the side facing the light;
    // it keeps the outline crisp against the dark ground.
    const double fresnel = std::pow(1.0 - z, 4.0);
    col = col + Rgb{0.55, 0.6, 0.7} * (fresnel * (0.08 + 0.22 * clamp01(-dy * 1.4 + 0.2)));

    // Highlight: a sharp core inside a soft halo.
    const double nh = std::max(0.0, dx * light.hx + dy * light.hy + z * light.hz);
    const double shine = 0.95 * std::pow(nh, 90.0) + 0.20 * std::pow(nh, 14.0);
    col = col + white * shine;
    return col;
}

// Colour and opacity of one sample point of the scene.
struct Sample {
    Rgb colour;
    double alpha;
};

// Signed distance from (x, y) to the edge of the icon's rounded tile, negative inside.
double tileDistance(const Scene &scene, double x, double y) {
    const double half = 0.5 - scene.tileMargin - scene.tileCorner;
    const double qx = std::abs(x - 0.5) - half, qy = std::abs(y - 0.5) - half;
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - scene.tileCorner;
}

Sample shade(const Scene &scene, const Lighting &light, double x, double y) {
    double edge = 1.0;
    if (scene.roundedTile) {
        edge = tileDistance(scene, x, y);
        if (edge > 0.0)
            return {{0, 0, 0}, 0.0};
    }
    for (const Marble &m : scene.marbles) {
        const double dx = (x - m.cx) / m.radius, dy = (y - m.cy) / m.radius;
        if (dx * dx + dy * dy < 1.0)
            return {marbleColour(m, light, dx, dy), 1.0};
    }
    Rgb g = groundColour(scene, x, y);
    // A faint bevel along the tile's edge, lit from above, so it stands apart from a dark
    // desktop.
    if (scene.roundedTile && edge > -scene.bevel)
        g = g + Rgb{0.10, 0.11, 0.14} * (y < 0.5 ? 1.0 : 0.45);
    return {g, 1.0};
}

// Renders the scene into a size × size ARGB32 image with n × n samples per pixel.
QImage render(const Scene &scene, int size, int n) {
    const Lighting light = makeLighting();
    QImage image(size, size, QImage::Format_ARGB32);
    for (int py = 0; py < size; ++py) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(py));
        for (int px = 0; px < size; ++px) {
            Rgb sum;
            double alphaSum = 0.0;
            for (int sy = 0; sy < n; ++sy) {
                for (int sx = 0; sx < n; ++sx) {
                    const double x = (px + (sx + 0.5) / n) / size;
                    const double y = (py + (sy + 0.5) / n) / size;
                    const Sample s = shade(scene, light, x, y);
                    sum = sum + s.colour * s.alpha;
                    alphaSum += s.alpha;
                }
            }
            const double a = alphaSum / (n * n);
            const Rgb c = alphaSum > 0.0 ? sum * (1.0 / alphaSum) : Rgb{};
            auto to8 = [](double v) { return static_cast<int>(std::lround(clamp01(v) * 255.0)); };
            // Fully transparent pixels carry black so the icon's AND mask composes cleanly.
            line[px] = a > 0.0 ? qRgba(to8(c.r), to8(c.g), to8(c.b), to8(a)) : qRgba(0, 0, 0, 0);
        }
    }
    return image;
}

// The icon's sizes: those of the icon file, which are also the usual hicolor theme sizes.
constexpr std::array<int, 6> iconSizes{256, 128, 64, 48, 32, 16};

std::array<Marble, 4> fourMarbles(double inset, double radius) {
    const double a = inset, b = 1.0 - inset;
    return {{
        {a, a, radius, {0.14, 0.36, 0.98}, 0.0}, // blue, top left
        {b, a, radius, {0.12, 0.78, 0.26}, 1.7}, // green, top right
        {a, b, radius, {0.98, 0.80, 0.10}, 3.1}, // yellow, bottom left
        {b, b, radius, {0.94, 0.13, 0.11}, 4.6}, // red, bottom right
    }};
}

bool writeMotif(const QString &path) {
    const Scene scene{fourMarbles(0.25, 0.205), false, 0.0, 0.0, 0.0, 34.0};
    QImage image = render(scene, 100, 6).convertToFormat(QImage::Format_RGB32);
    // 2835 dots per metre is 72 dpi in the JFIF header.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(90);
    writer.setOptimizedWrite(false);
    writer.setProgressiveScanWrite(false);
    if (!writer.write(image)) {
        std::fprintf(stderr, "tessamura-art: %s\n", qPrintable(writer.errorString()));
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// One image of the icon as a 32-bit DIB: header with doubled height, bottom-up BGRA rows,
// then the 1-bit AND mask (set where the pixel is fully transparent), rows padded to 32 bits.
QByteArray iconDib(const QImage &image) {
    const int w = image.width(), h = image.height();
    const int maskStride = ((w + 31) / 32) * 4;
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << quint32(40) << qint32(w) << qint32(2 * h) << quint16(1) << quint16(32) << quint32(0)
      << quint32(w * h * 4 + maskStride * h) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    for (int y = h - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            s << quint8(qBlue(line[x])) << quint8(qGreen(line[x])) << quint8(qRed(line[x]))
              << quint8(qAlpha(line[x]));
    }
    for (int y = h - 1; y >= 0; --y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        std::vector<quint8> row(maskStride, 0);
        for (int x = 0; x < w; ++x)
            if (qAlpha(line[x]) == 0)
                row[x / 8] |= quint8(0x80 >> (x % 8));
        for (quint8 b : row)
            s << b;
    }
    return out;
}

QByteArray iconPng(const QImage &image) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return out;
}

// The icon's images, largest first. At the small sizes the tile margin and corner would round
// to nothing or to mush, so they are set per size in whole pixels.
std::vector<QImage> iconImages() {
    std::vector<QImage> images;
    for (int size : iconSizes) {
        const double px = 1.0 / size;
        const double margin = std::max(1.0 * px, 0.02);
        const double corner = std::max(3.0 * px, 0.17);
        const double bevel = std::max(1.0 * px, 0.025);
        const Scene scene{fourMarbles(0.275, 0.205), true, margin, corner, bevel, 22.0};
        const int samples = size >= 128 ? 4 : 8;
        images.push_back(render(scene, size, samples));
    }
    return images;
}

bool writeIcon(const QString &path, const std::vector<QImage> &images) {
    std::vector<QByteArray> payloads;
    for (const QImage &image : images) {
        const QByteArray payload = image.width() == 256 ? iconPng(image) : iconDib(image);
        if (payload.isEmpty())
            return false;
        payloads.push_back(payload);
    }

    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << quint16(0) << quint16(1) << quint16(images.size());
    quint32 offset = 6 + 16 * images.size();
    for (size_t i = 0; i < images.size(); ++i) {
        const int size = images[i].width();
        const quint8 dim = size >= 256 ? 0 : quint8(size); // 0 means 256
        s << dim << dim << quint8(0) << quint8(0) << quint16(1) << quint16(32)
          << quint32(payloads[i].size()) << offset;
        offset += payloads[i].size();
    }
    for (const QByteArray &p : payloads)
        s.writeRawData(p.constData(), p.size());

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size())
        return false;
    return file.commit();
}

// The same images as PNG files in the freedesktop icon theme layout,
// icons/hicolor/NxN/apps/tessamura.png, for the desktop entry to name.
bool writeThemeIcons(const QDir &dir, const std::vector<QImage> &images) {
    for (const QImage &image : images) {
        const QString sub = QStringLiteral("icons/hicolor/%1x%1/apps").arg(image.width());
        const QString path = dir.filePath(sub + QStringLiteral("/tessamura.png"));
        const QByteArray png = iconPng(image);
        QSaveFile file(path);
        if (!dir.mkpath(sub) || png.isEmpty() || !file.open(QIODevice::WriteOnly) ||
            file.write(png) != png.size() || !file.commit()) {
            std::fprintf(stderr, "tessamura-art: cannot write %s\n", qPrintable(path));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessamura-art OUTDIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.exists()) {
        std::fprintf(stderr, "tessamura-art: no such directory: %s\n", argv[1]);
        return 1;
    }
    const QString motif = dir.filePath(QStringLiteral("motivo.jpg"));
    const QString icon = dir.filePath(QStringLiteral("tessamura.ico"));
    if (!writeMotif(motif)) {
        std::fprintf(stderr, "tessamura-art: cannot write %s\n", qPrintable(motif));
        return 1;
    }
    const std::vector<QImage> images = iconImages();
    if (!writeIcon(icon, images)) {
        std::fprintf(stderr, "tessamura-art: cannot write %s\n", qPrintable(icon));
        return 1;
    }
    return writeThemeIcons(dir, images) ? 0 : 1;
}
