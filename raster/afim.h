// What makes the triangle copy exact, in one place: its affine map; the scan of its destination
// and the order of its visits; and the cell pixel that each visit reads, worked out in long
// double, in double where that is sure to give the same pixel, or in integers for a copy by
// whole steps. The copy's ways (triangulo.cpp) and the walk back through a construction's
// copies (groups/parte) both take all of it from here, so that the two cannot disagree.
#pragma once

#include "ponto.h"
#include "processador.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace tessamura {

// The affine map of a triangle copy: the source of destination pixel (X, Y) is
// (X*A + E + Y*B, X*C + F + Y*D). Each numerator is an exact integer converted to double;
// A..F are double quotients. A collinear destination has Denominador == 0 and A..F all 0.
struct Afim {
    double Denominador = 0, A = 0, B = 0, C = 0, D = 0, E = 0, F = 0;
};
Afim CoeficientesAfins(Point P1, Point P2, Point P3, Point Q1, Point Q2, Point Q3);

// ---------------------------------------------------------------------------------------------
// The scan: which destination pixels a copy visits, and in which order.

// An edge from (x0, y0) to (x1, y1), x1 >= x0: the row at column X is
// Round((y1 - y0) / (x1 - x0 + 1) * (X - x0 + 1) + y0), left to right in long double. The
// divisor is never 0; the edge reaches y1 at column x1 but is already one step along at x0, as
// if it ran from (x0 - 1, y0), and the pixels of every copy follow that lean.
class Aresta {
  public:
    Aresta() = default;
    Aresta(Point de, Point para)
        : x0_(de.X), y0_(de.Y), quociente_(static_cast<long double>(int64_t{para.Y} - de.Y) /
                                           static_cast<long double>(int64_t{para.X} - de.X + 1)) {}

    int32_t Linha(int32_t X) const {
        return Round(quociente_ * static_cast<long double>(int64_t{X} - x0_ + 1) +
                     static_cast<long double>(y0_));
    }

  private:
    int64_t x0_ = 0, y0_ = 0;
    long double quociente_ = 0;
};

// When a copy visits a pixel: in which pass, in which column, in which row. The copy visits its
// pixels in the order of these moments (Varredura::Percorre), so of two visits the later has
// the greater moment. Before any visit: passada -1.
struct Momento {
    int32_t passada = -1, X = 0, Y = 0;
    bool Houve() const { return passada >= 0; }
    friend auto operator<=>(const Momento &, const Momento &) = default;
};
// A moment after every visit of every copy.
inline constexpr Momento DepoisDeTudo{INT32_MAX, 0, 0};

// The columns that a copy onto Q1 Q2 Q3 with coefficients k scans in a cell of `largura` x
// `altura`, one at a time: its first pass goes over columns De(0) to Ate(0), its second over De(1)
// to Ate(1), left to right; the column of the middle vertex comes in both. In each column it
// visits Linhas(passada, X): rows de to ate, both inclusive, none when de > ate. Nothing (De > Ate)
// when k is collinear.
class Varredura {
  public:
    Varredura(const Afim &k, int32_t largura, int32_t altura, Point Q1, Point Q2, Point Q3);
    int32_t De(int passada) const { return de_[passada]; }
    int32_t Ate(int passada) const { return ate_[passada]; }
    // Rows from the smaller edge row to the larger, inside the cell.
    std::pair<int32_t, int32_t> Linhas(int passada, int32_t X) const {
        const int32_t y0 = (passada == 0 ? EsqCen_ : CenDir_).Linha(X), y1 = EsqDir_.Linha(X);
        return {std::max(std::min(y0, y1), 0), std::min(std::max(y0, y1), yMax_)};
    }

    // The visits in the copy's order: porColuna(X, de, ate) for every column of the first pass
    // from left to right, then for every column of the second; the column's rows de..ate (both
    // inclusive, possibly none) are visited in increasing order. Pixels outside the cell are
    // left out; leaving out whole columns and rows is the same thing, since a visit has no
    // effect but its own write. This is the order of Momento.
    template <class PorColuna> void Percorre(PorColuna &&porColuna) const {
        for (int passada = 0; passada < 2; ++passada)
            for (int32_t X = de_[passada], fim = ate_[passada]; X <= fim; ++X) {
                const auto [de, ate] = Linhas(passada, X);
                porColuna(X, de, ate);
            }
    }

    // The last visit of p before the moment `antes` in the order of Percorre; none when there
    // is none. A pixel is visited at most once in each pass, and the second pass comes later.
    // Always inlined: the walk back of a shown part asks it at nearly every step of every pixel,
    // and left to itself the compiler makes it a call there.
    __attribute__((always_inline)) Momento VisitaAntes(Point p,
                                                       Momento antes = DepoisDeTudo) const {
        for (int passada = 1; passada >= 0; --passada) {
            if (p.X < de_[passada] || p.X > ate_[passada])
                continue;
            const auto [de, ate] = Linhas(passada, p.X);
            const Momento m{passada, p.X, p.Y};
            if (p.Y >= de && p.Y <= ate && m < antes)
                return m;
        }
        return {};
    }

  private:
    Aresta EsqCen_, EsqDir_, CenDir_;
    int32_t yMax_;
    int32_t de_[2] = {0, 0}, ate_[2] = {-1, -1};
};

// ---------------------------------------------------------------------------------------------
// The source: the cell pixel that a visit reads.
//
// The visit of destination pixel (X, Y) reads the cell pixel
//     (Round((X*A + E) + Y*B), Round((X*C + F) + Y*D)),
// each sum evaluated left to right in long double, the result clamped to the cell. X*A + E and
// X*C + F are the same down a whole column: the scans work them out once per column (DaColuna)
// and add Y*B and Y*D row by row (Soma).
//
// The same sums in double are cheaper, and round to the same integers wherever that is sure.
// The double evaluation of (X*a + e) + Y*b rounds four times: the two products and the two
// additions. While the sizes of the terms, |X*a| + |e| + |Y*b|, stay below LimiteDoDouble =
// 2^26 over the cell, so does every partial sum, and each rounding moves the sum by at most half
// a unit in the last place of a number of that size, 2^-27 of a pixel: the four together by at
// most 2^-25, 3e-8. The long double evaluation, with 11 bits more, is closer still to the exact
// sum. So the two lie within 1e-7 of a pixel of each other, and where the double sum lies
// farther than Folga = 1e-6 from half-way between two integers, the long double sum lies on the
// same side of that point: both round to the same integer. Only the positions within Folga of
// half-way, the exact halves among them, need the long double sum. The distance is itself
// worked out without error: the double sum v and its rounding r are both whole multiples of v's
// last place, and so is v - r, which is no more than 1/2.

// The bound below which the sizes of the terms of the double sums must stay (see above).
constexpr double LimiteDoDouble = 0x1p26;
// How near half-way a double sum may lie before the long double one decides: ten times the 1e-7
// by which the two may differ, and narrow, so that only the positions at half-way or next to
// it need the long double sum.
constexpr double Folga = 1e-6;
// A double sum v, rounded to r, is sure when |v - r| < LimiteDaMetade.
constexpr double LimiteDaMetade = 0.5 - Folga;
// Adding and subtracting 1.5 * 2^52 rounds a double below 2^51 in size to an integer in the
// current rounding mode, to nearest, halves to even: the sum lies between 2^52 and 2^53, where
// the doubles are the integers, and the subtraction is exact.
constexpr double Magico = 0x1.8p52;
// The largest shift, in whole pixels, that a copy by whole steps may make (PassosInteiros): its
// E and F then fit in 32 bits with a cell coordinate added to them, and its sums, worked out in
// 64-bit integers, never come near overflowing.
constexpr double LimiteDosPassos = 0x1p30;

// v rounded (halves to even) and clamped to [0, maximo]: the nearest cell pixel of a source
// position, whatever its size.
inline int32_t Amostra(long double v, int32_t maximo) {
    const long long r = ArredondaLongo(v);
    if (r == INT64_MIN)
        return v > 0 ? maximo : 0;
    return r <= 0 ? 0 : (r >= maximo ? maximo : static_cast<int32_t>(r));
}

inline int32_t Limita(int32_t v, int32_t maximo) {
    return v < 0 ? 0 : (v > maximo ? maximo : v);
}

inline double ArredondaPar(double v) {
    return (v + Magico) - Magico;
}

// The half-way rule: whether the double sum v, rounded to r, rounds as the long double does.
inline bool LongeDaMetade(double v, double r) {
    return std::fabs(v - r) < LimiteDaMetade;
}

// One coordinate of the source: the sum (X*a + e) + Y*b, with a, b, e = A, B, E for the column
// and C, D, F for the row, clamped to [0, maximo], the cell's last column or row.
struct Coordenada {
    double a = 0, b = 0, e = 0;
    int32_t maximo = 0;

    // X*a + e, the same for the whole column X: in long double, or in double.
    template <class T> T DaColuna(int32_t X) const {
        return static_cast<T>(X) * static_cast<T>(a) + static_cast<T>(e);
    }
    // And that plus Y*b, for row Y.
    template <class T> T Soma(T daColuna, int32_t Y) const {
        return daColuna + static_cast<T>(Y) * static_cast<T>(b);
    }
    // The coordinate as the copy defines it: the long double sum, rounded and clamped.
    int32_t Exata(long double daColuna, int32_t Y) const {
        return Amostra(Soma(daColuna, Y), maximo);
    }
    // Out of line: the fast loops that fall back on it now and then stay small.
    __attribute__((noinline)) int32_t Exata(int32_t X, int32_t Y) const {
        return Exata(DaColuna<long double>(X), Y);
    }
    // The same from the double sum, for a copy whose terms stay below LimiteDoDouble: false
    // where the double sum lies too near half-way to be sure, and then `r` is not the answer.
    bool EmDouble(double daColuna, int32_t Y, int32_t &r) const {
        const double v = Soma(daColuna, Y), arredondado = ArredondaPar(v);
        r = Limita(static_cast<int32_t>(arredondado), maximo);
        return LongeDaMetade(v, arredondado);
    }
    // The coordinate from the double sum where it is sure, else from the long double one.
    int32_t Rapida(double daColuna, int32_t X, int32_t Y) const {
        int32_t r;
        if (EmDouble(daColuna, Y, r)) [[likely]]
            return r;
        return Exata(X, Y);
    }
};

// A copy by whole steps: a shift, a half-turn, a quarter turn, a mirror along a row or a
// column. A..D are each -1, 0 or 1 and E, F whole numbers no larger than LimiteDosPassos, so
// its sums are whole numbers, exact in any precision: its source is worked out in integers.
struct PassosInteiros {
    int32_t a, b, c, d, e, f;

    // The steps of k; none when k does not move pixels by whole steps.
    static std::optional<PassosInteiros> De(const Afim &k) {
        auto passo = [](double v) { return v == -1 || v == 0 || v == 1; };
        auto inteiro = [](double v) {
            return v == std::trunc(v) && std::fabs(v) <= LimiteDosPassos;
        };
        if (!passo(k.A) || !passo(k.B) || !passo(k.C) || !passo(k.D) || !inteiro(k.E) ||
            !inteiro(k.F))
            return std::nullopt;
        return PassosInteiros{int32_t(k.A), int32_t(k.B), int32_t(k.C),
                              int32_t(k.D), int32_t(k.E), int32_t(k.F)};
    }
    // Whether it only shifts pixels, by (e, f).
    bool Translacao() const { return a == 1 && b == 0 && c == 0 && d == 1; }
    // The cell pixel that the visit of p reads, in a cell whose last column and row are xMax
    // and yMax.
    Point Fonte(Point p, int32_t xMax, int32_t yMax) const {
        return {int32_t(std::clamp<int64_t>(int64_t{a} * p.X + int64_t{b} * p.Y + e, 0, xMax)),
                int32_t(std::clamp<int64_t>(int64_t{c} * p.X + int64_t{d} * p.Y + f, 0, yMax))};
    }
};

// Where a copy with coefficients k reads in a cell of `largura` x `altura`: the source of every
// destination pixel, worked out the cheapest way that is sure to give the long double result.
class FonteDaCopia {
  public:
    FonteDaCopia(const Afim &k, int32_t largura, int32_t altura)
        : x_{k.A, k.B, k.E, largura - 1}, y_{k.C, k.D, k.F, altura - 1},
          emDouble_(Cabe(k.A, k.B, k.E, largura, altura) && Cabe(k.C, k.D, k.F, largura, altura)),
          passos_(PassosInteiros::De(k)) {}

    // The column of the source, and its row.
    const Coordenada &X() const { return x_; }
    const Coordenada &Y() const { return y_; }
    // Whether the double sums may be used: every term of both stays below LimiteDoDouble over
    // the cell.
    bool EmDouble() const { return emDouble_; }
    // The copy's steps, when it moves pixels by whole steps.
    const std::optional<PassosInteiros> &Passos() const { return passos_; }
    // How far the copy shifts pixels, when that is all it does; none for any other copy.
    std::optional<Point> Deslocamento() const {
        if (!passos_ || !passos_->Translacao())
            return std::nullopt;
        return Point{passos_->e, passos_->f};
    }

    // The source of (X, Y) from the long double sums: what the plain scan does.
    Point Exata(int32_t X, int32_t Y) const { return {x_.Exata(X, Y), y_.Exata(X, Y)}; }
    // The same, in integers for a copy by whole steps, else from the double sums where they
    // are sure, else from the long double ones.
    Point Pixel(Point p) const {
        if (passos_)
            return PixelInteiro(p);
        if (emDouble_) {
            int32_t X1, Y1;
            if (x_.EmDouble(x_.DaColuna<double>(p.X), p.Y, X1) &&
                y_.EmDouble(y_.DaColuna<double>(p.X), p.Y, Y1))
                return {X1, Y1};
        }
        return Exata(p.X, p.Y);
    }
    // Pixel, for a copy by whole steps.
    Point PixelInteiro(Point p) const { return passos_->Fonte(p, x_.maximo, y_.maximo); }
    // Pixel of (X[j], Y[j]) into (QX[j], QY[j]), for j below n: from the double sums four at a
    // time where the processor has AVX2.
    void Pixeis(const int32_t *X, const int32_t *Y, size_t n, int32_t *QX, int32_t *QY) const;

  private:
    static bool Cabe(double a, double b, double e, int32_t largura, int32_t altura) {
        return std::fabs(a) * largura + std::fabs(e) + std::fabs(b) * altura < LimiteDoDouble;
    }

    Coordenada x_, y_;
    bool emDouble_;
    std::optional<PassosInteiros> passos_;
};

#ifdef TESSAMURA_AVX2
// The double sums and the half-way rule four pixels at a time, lane by lane the very operations
// of Coordenada's, for the loops that keep their pixels in vectors: the copy's columns four rows
// at a time, the walk back's runs of pixels.
__attribute__((target("avx2"))) inline __m256d DaColunaEmQuatro(__m256d X, __m256d a, __m256d e) {
    return _mm256_add_pd(_mm256_mul_pd(X, a), e);
}
__attribute__((target("avx2"))) inline __m256d SomaEmQuatro(__m256d daColuna, __m256d Y,
                                                            __m256d b) {
    return _mm256_add_pd(daColuna, _mm256_mul_pd(Y, b));
}
__attribute__((target("avx2"))) inline __m256d ArredondaParEmQuatro(__m256d v) {
    const __m256d magico = _mm256_set1_pd(Magico);
    return _mm256_sub_pd(_mm256_add_pd(v, magico), magico);
}
// All ones in the lanes where v, rounded to r, rounds as the long double sum does.
__attribute__((target("avx2"))) inline __m256d LongeDaMetadeEmQuatro(__m256d v, __m256d r) {
    const __m256d distancia = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(v, r));
    return _mm256_cmp_pd(distancia, _mm256_set1_pd(LimiteDaMetade), _CMP_LT_OQ);
}
#endif

} // namespace tessamura
