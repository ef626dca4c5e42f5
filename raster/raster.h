// The raster engine: points, rounding, clamped reads, paving and the triangle copies.
// Everything here works on plain QImages (Format_RGB32) and knows nothing of widgets.
#pragma once

#include <QImage>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tessamura {

struct Point {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(Point, Point) = default;
};

// Nearest integer, an exact half going to the even neighbour (the default rounding mode).
inline int32_t Round(long double v) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // fistp converts in the current rounding mode, which is the default (to nearest, halves to
    // even) throughout the program: the same integer as nearbyintl, without the library call
    // that saves and restores the floating-point environment on every pixel.
    long long r;
    asm("fistpll %0" : "=m"(r) : "t"(v) : "st");
    return static_cast<int32_t>(r);
#else
    return static_cast<int32_t>(std::nearbyintl(v));
#endif
}

// The colour of pixel (x, y); a position outside the picture reads its nearest pixel.
// The picture must be Format_RGB32 and at least 1 x 1.
inline QRgb LePixelProximo(const QImage &img, int x, int y) {
    x = x < 0 ? 0 : (x >= img.width() ? img.width() - 1 : x);
    y = y < 0 ? 0 : (y >= img.height() ? img.height() - 1 : y);
    return reinterpret_cast<const QRgb *>(img.constScanLine(y))[x];
}

// Writes pixel (x, y); a write outside the picture is dropped.
inline void EscrevePixel(QImage &img, int x, int y, QRgb cor) {
    if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
        reinterpret_cast<QRgb *>(img.scanLine(y))[x] = cor;
}

// A new RGB32 picture for a cell. A large one is placed on huge pages where the system offers
// them: the triangle copies walk it column by column, one page per row, and with small pages
// nearly every pixel would cost a TLB miss. Null when the memory cannot be had.
QImage NovaCelula(QSize tamanho);

// Paves `tela` with copies of `Graphic` at (i*w, j*h), row by row from the top-left corner,
// cut at the edges. A picture of zero width or height draws nothing.
void Tessamura(QImage &tela, const QImage &Graphic);

// How a triangle copy evaluates the source position of each pixel. All give the same pixels:
// the fast ways work in double and fall back to long double wherever a position comes near
// half-way between two pixels, Rapida four pixels at a time where the processor has AVX2,
// RapidaEscalar always one at a time; the reference way evaluates every pixel in long double,
// and is what the fast ways are tested against.
enum class Avaliacao { Rapida, RapidaEscalar, Referencia };

// Copies the triangle P1 P2 P3 of `cell` onto its triangle Q1 Q2 Q3 by the affine map that
// carries each Qi to Pi, column by column, reading each source pixel just before the write.
void CopiaTriangulo(QImage &cell, Point P1, Point P2, Point P3, Point Q1, Point Q2, Point Q3,
                    Avaliacao avaliacao = Avaliacao::Rapida);

// The affine map of a triangle copy: the source of destination pixel (X, Y) is
// (X*A + E + Y*B, X*C + F + Y*D). Each numerator is an exact integer converted to double;
// A..F are double quotients. A collinear destination has Denominador == 0 and A..F all 0.
struct Afim {
    double Denominador = 0, A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
};
Afim CoeficientesAfins(Point P1, Point P2, Point P3, Point Q1, Point Q2, Point Q3);

// One step of a triangle copy: the destination pixel written and the cell pixel it reads
// (the rounded source position, clamped to the cell).
struct Visita {
    Point Destino, Fonte;
    friend bool operator==(const Visita &, const Visita &) = default;
};
// The visits CopiaTriangulo makes in a cell of `largura` x `altura`, in their order, without
// touching any picture. Replaying them (read Fonte, write Destino, one after the other) on the
// cell gives exactly CopiaTriangulo's result: the reference for tests and for faster paths.
std::vector<Visita> VisitasDoTriangulo(int largura, int altura, Point P1, Point P2, Point P3,
                                       Point Q1, Point Q2, Point Q3);

// The motions return the destination they computed, so callers can record it.
using Triangulo = std::array<Point, 3>;
Triangulo TransladaTriangulo(QImage &cell, Point P1, Point P2, Point P3, Point V,
                             Avaliacao avaliacao = Avaliacao::Rapida);
std::array<Triangulo, 2> TransladaQuadrilatero(QImage &cell, Point P1, Point P2, Point P3, Point P4,
                                               Point V, Avaliacao avaliacao = Avaliacao::Rapida);
Triangulo RodaTriangulo(QImage &cell, Point P1, Point P2, Point P3, Point C, double Angulo,
                        Avaliacao avaliacao = Avaliacao::Rapida);
std::array<Triangulo, 2> RodaQuadrilatero(QImage &cell, Point P1, Point P2, Point P3, Point P4,
                                          Point C, double Angulo,
                                          Avaliacao avaliacao = Avaliacao::Rapida);

} // namespace tessamura
