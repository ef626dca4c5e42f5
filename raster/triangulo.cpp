// The affine triangle copy and the motions built on it.
//
// This is the plain, exact version: every sum that is evaluated in extended precision is
// evaluated in `long double` (64-bit mantissa on x86-64) in the written order, and rounded with
// Round (halves to even). The scan itself (`Percorre`) is shared by CopiaTriangulo and by the
// reference enumeration VisitasDoTriangulo, so the two cannot drift apart.
#include "raster.h"

#include "processador.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace tessamura {

Afim CoeficientesAfins(Point P1, Point P2, Point P3, Point Q1, Point Q2, Point Q3) {
    // The seven numerators, exact integers, in the order Denominador, A .. F. 64 bits hold them
    // for every coordinate the cells use; they are summed in 128 bits so that no Point can
    // overflow them (the values, and so the doubles, are the same wherever 64 bits suffice).
    __extension__ typedef __int128 Inteiro;
    const Inteiro p1x = P1.X, p1y = P1.Y, p2x = P2.X, p2y = P2.Y, p3x = P3.X, p3y = P3.Y;
    const Inteiro q1x = Q1.X, q1y = Q1.Y, q2x = Q2.X, q2y = Q2.Y, q3x = Q3.X, q3y = Q3.Y;

    const Inteiro nDen = q1x * (q2y - q3y) + q2x * (q3y - q1y) + q3x * (q1y - q2y);
    Afim k;
    if (nDen == 0)
        return k; // collinear destination: no affine map, no divisions
    const Inteiro nA = p1x * (q2y - q3y) + p2x * (q3y - q1y) + p3x * (q1y - q2y);
    const Inteiro nB = p1x * (q3x - q2x) + p2x * (q1x - q3x) + p3x * (q2x - q1x);
    const Inteiro nC = p1y * (q2y - q3y) + p2y * (q3y - q1y) + p3y * (q1y - q2y);
    const Inteiro nD = p1y * (q3x - q2x) + p2y * (q1x - q3x) + p3y * (q2x - q1x);
    const Inteiro m1 = q2x * q3y - q3x * q2y;
    const Inteiro m2 = q3x * q1y - q1x * q3y;
    const Inteiro m3 = q1x * q2y - q2x * q1y;
    const Inteiro nE = p1x * m1 + p2x * m2 + p3x * m3;
    const Inteiro nF = p1y * m1 + p2y * m2 + p3y * m3;

    // Each numerator converted to double (correctly rounded), then divided in double.
    k.Denominador = static_cast<double>(nDen);
    k.A = static_cast<double>(nA) / k.Denominador;
    k.B = static_cast<double>(nB) / k.Denominador;
    k.C = static_cast<double>(nC) / k.Denominador;
    k.D = static_cast<double>(nD) / k.Denominador;
    k.E = static_cast<double>(nE) / k.Denominador;
    k.F = static_cast<double>(nF) / k.Denominador;
    return k;
}

namespace {

// Round, then clamp to [0, maximo]: the nearest cell pixel of a source position. fistp rounds
// in the current mode (to nearest, halves to even), as Round does, straight to a 64-bit
// integer; a value beyond its range comes back as the "integer indefinite" INT64_MIN.
inline int32_t Amostra(long double v, int32_t maximo) {
    long long r;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm("fistpll %0" : "=m"(r) : "t"(v) : "st");
#else
    const long double n = std::nearbyintl(v);
    r = n >= 0x1p62L || n <= -0x1p62L || n != n ? INT64_MIN : static_cast<long long>(n);
#endif
    if (r == INT64_MIN)
        return v > 0 ? maximo : 0;
    return r <= 0 ? 0 : (r >= maximo ? maximo : static_cast<int32_t>(r));
}

// The scan: calls porColuna(X, de, ate) for every column X of the destination inside the cell,
// from left to right (first pass, then second pass); the column's rows de..ate (both inclusive,
// possibly none) are to be visited in increasing order. Pixels outside the cell are skipped;
// skipping whole columns and rows is the same thing, since a visit has no effect but its own
// write.
template <class PorColuna>
void PercorreColunas(const Afim &k, int32_t largura, int32_t altura, Point Q1, Point Q2, Point Q3,
                     PorColuna &&porColuna) {
    const Varredura v(k, largura, altura, Q1, Q2, Q3);
    for (int passada = 0; passada < 2; ++passada)
        for (int32_t X = v.De(passada), fim = v.Ate(passada); X <= fim; ++X) {
            const auto [de, ate] = v.Linhas(passada, X);
            porColuna(X, de, ate);
        }
}

// The plain scan: calls visita(X, Y, X1, Y1) for every destination pixel (X, Y) in the order
// of the copy, where (X1, Y1) is the clamped source pixel, each sum evaluated left to right in
// long double: ((X*A + E) + Y*B). The first partial sum is the same for the whole column.
template <class Visitar>
void Percorre(const Afim &k, int32_t largura, int32_t altura, Point Q1, Point Q2, Point Q3,
              Visitar &&visita) {
    const int32_t xMax = largura - 1, yMax = altura - 1;
    const long double A = k.A, B = k.B, C = k.C, D = k.D, E = k.E, F = k.F;
    PercorreColunas(k, largura, altura, Q1, Q2, Q3, [&](int32_t X, int32_t de, int32_t ate) {
        const long double x = static_cast<long double>(X);
        const long double somaX = x * A + E;
        const long double somaY = x * C + F;
        for (int32_t Y = de; Y <= ate; ++Y) {
            const long double y = static_cast<long double>(Y);
            visita(X, Y, Amostra(somaX + y * B, xMax), Amostra(somaY + y * D, yMax));
        }
    });
}

} // namespace

std::vector<Visita> VisitasDoTriangulo(int largura, int altura, Point P1, Point P2, Point P3,
                                       Point Q1, Point Q2, Point Q3) {
    std::vector<Visita> visitas;
    Percorre(CoeficientesAfins(P1, P2, P3, Q1, Q2, Q3), largura, altura, Q1, Q2, Q3,
             [&](int32_t X, int32_t Y, int32_t X1, int32_t Y1) {
                 visitas.push_back({{X, Y}, {X1, Y1}});
             });
    return visitas;
}

namespace {

// The switch of the reference path (UsaCopiasDeReferencia); off unless a test turns it on.
bool copiasDeReferencia = false;

// Double-precision sampling, exact where it is used. The double evaluation of
// ((X*A + E) + Y*B) differs from the long double one by a few units in the last place of
// double of the largest term; while every term stays below 2^26 that is under 1e-7 of a pixel.
// So wherever the double value lies farther than Folga from half-way between two integers,
// both round to the same integer, and only positions within Folga of half-way need the long
// double evaluation.
constexpr double LimiteRapido = 0x1p26;
constexpr double Folga = 1e-6;
// Adding and subtracting 1.5 * 2^52 rounds a double below 2^51 to an integer in the current
// rounding mode: to nearest, halves to even.
constexpr double Magico = 0x1.8p52;

inline double ArredondaPar(double v) {
    return (v + Magico) - Magico;
}

inline int32_t Limita(int32_t v, int32_t maximo) {
    return v < 0 ? 0 : (v > maximo ? maximo : v);
}

// Whether every term of both sums stays below LimiteRapido over the cell.
bool CabeNoRapido(const Afim &k, int32_t largura, int32_t altura) {
    const double x = largura, y = altura;
    const double mx = std::fabs(k.A) * x + std::fabs(k.E) + std::fabs(k.B) * y;
    const double my = std::fabs(k.C) * x + std::fabs(k.F) + std::fabs(k.D) * y;
    return mx < LimiteRapido && my < LimiteRapido;
}

// One triangle copy as its paths see it: the affine map, the cell's values and the destination.
struct Trabalho {
    Afim k;
    uint32_t *base;
    qsizetype passo; // values per row
    int32_t largura, altura;
    Point Q1, Q2, Q3;

    int32_t xMax() const { return largura - 1; }
    int32_t yMax() const { return altura - 1; }
    // The destination's columns inside the cell, left to right (see PercorreColunas).
    template <class PorColuna> void Colunas(PorColuna &&porColuna) const {
        PercorreColunas(k, largura, altura, Q1, Q2, Q3, porColuna);
    }
};

// The paths of the copy. Each either does the whole job and returns true, or returns false
// having written nothing, and the next one tries. Each pixel reads its source just before its
// own write, in the same cell, so an overlapping copy sees the colours written earlier in the
// scan; every path keeps that order wherever it can show: one pixel at a time, down each
// column, columns left to right.

// The plain scan: every position in long double. Takes any job.
bool CopiaSimples(const Trabalho &t) {
    uint32_t *const base = t.base;
    const qsizetype passo = t.passo;
    Percorre(t.k, t.largura, t.altura, t.Q1, t.Q2, t.Q3,
             [base, passo](int32_t X, int32_t Y, int32_t X1, int32_t Y1) {
                 base[Y * passo + X] = base[Y1 * passo + X1];
             });
    return true;
}

// A pure shift by whole pixels: every source position is exact, no rounding at all.
bool Translacao(const Afim &k, int32_t *dx, int32_t *dy) {
    if (k.A != 1 || k.B != 0 || k.C != 0 || k.D != 1 || std::fabs(k.E) > 0x1p30 ||
        std::fabs(k.F) > 0x1p30 || k.E != std::trunc(k.E) || k.F != std::trunc(k.F))
        return false;
    *dx = static_cast<int32_t>(k.E);
    *dy = static_cast<int32_t>(k.F);
    return true;
}

// The destination of a shift as runs of rows, one per column scanned (two for the column that
// both passes scan), turned into one run of columns per row. Works in time that grows with the
// rows and columns, not with the pixels. Too large to keep anywhere but on the stack of one
// copy.
class CorridasDoDestino {
  public:
    static constexpr int32_t MaximoDeColunas = 8192, MaximoDeLinhas = 16384;

    // Notes down the destination's column runs; false when they are too many, or span too many
    // columns, to note down.
    bool Anota(const Trabalho &t);
    bool Vazias() const { return n_ == 0; }
    // Whether a source pixel of the shift by (dx, dy) lies in the destination.
    bool LeDoDestino(int32_t dx, int32_t dy, int32_t xMax, int32_t yMax) const;
    // Works out each row's first and last column; false when the pixels of some row are not one
    // run of columns.
    bool FormamLinhas();
    // Each row's run, from the row dy further down, dx columns further right.
    void CopiaLinhas(const Trabalho &t, int32_t dx, int32_t dy) const;

  private:
    struct Corrida {
        int32_t X, de, ate;
    };
    bool Cobre(int32_t X, int32_t y0, int32_t y1) const;
    void ContaPixels();
    int32_t Livre(int32_t Y);
    void MarcaColunas(int32_t *coluna, bool ultima);

    Corrida corridas_[MaximoDeColunas]; // in the order of the scan, and so of column
    int n_ = 0;
    int32_t xMin_ = 0, xUltimo_ = 0; // the first and the last column scanned
    // Per column from xMin_: its first run and, for the column both passes scan, its second;
    // -1 for none.
    int32_t primeira_[MaximoDeColunas / 2], segunda_[MaximoDeColunas / 2];
    int32_t topo_ = 0, fundo_ = 0; // the first and the last row the runs reach
    // Per row: its first and last column, and how many of its pixels the runs cover.
    int32_t inicio_[MaximoDeLinhas], fim_[MaximoDeLinhas], quantas_[MaximoDeLinhas + 1];
    // Leads past the rows that MarcaColunas has already given a column.
    int32_t proxima_[MaximoDeLinhas + 1];
};

bool CorridasDoDestino::Anota(const Trabalho &t) {
    bool cabe = true;
    t.Colunas([&](int32_t X, int32_t de, int32_t ate) {
        if (de > ate)
            return;
        if (n_ == MaximoDeColunas)
            cabe = false;
        else
            corridas_[n_++] = {X, de, ate};
    });
    if (!cabe)
        return false;
    if (n_ == 0)
        return true;
    xMin_ = corridas_[0].X;
    xUltimo_ = corridas_[n_ - 1].X;
    if (xUltimo_ - xMin_ >= MaximoDeColunas / 2)
        return false;
    std::fill_n(primeira_, xUltimo_ - xMin_ + 1, -1);
    std::fill_n(segunda_, xUltimo_ - xMin_ + 1, -1);
    for (int i = 0; i < n_; ++i)
        (primeira_[corridas_[i].X - xMin_] < 0 ? primeira_ : segunda_)[corridas_[i].X - xMin_] = i;
    return true;
}

// Whether the runs cover a pixel of column X in rows y0 .. y1.
bool CorridasDoDestino::Cobre(int32_t X, int32_t y0, int32_t y1) const {
    if (X < xMin_ || X > xUltimo_)
        return false;
    for (const int32_t *qual : {primeira_, segunda_}) {
        const int i = qual[X - xMin_];
        if (i >= 0 && corridas_[i].de <= y1 && y0 <= corridas_[i].ate)
            return true;
    }
    return false;
}

bool CorridasDoDestino::LeDoDestino(int32_t dx, int32_t dy, int32_t xMax, int32_t yMax) const {
    for (int i = 0; i < n_; ++i) {
        const Corrida &c = corridas_[i];
        if (Cobre(Limita(c.X + dx, xMax), Limita(c.de + dy, yMax), Limita(c.ate + dy, yMax)))
            return true;
    }
    return false;
}

// How many pixels of each row the runs cover, the column that both passes scan counting once:
// +1 where a run starts, -1 past its end, then summed down the rows.
void CorridasDoDestino::ContaPixels() {
    topo_ = INT32_MAX;
    fundo_ = INT32_MIN;
    for (int i = 0; i < n_; ++i) {
        topo_ = std::min(topo_, corridas_[i].de);
        fundo_ = std::max(fundo_, corridas_[i].ate);
    }
    std::fill(quantas_ + topo_, quantas_ + fundo_ + 2, 0);
    auto conta = [this](int32_t de, int32_t ate) {
        ++quantas_[de];
        --quantas_[ate + 1];
    };
    for (int i = 0; i < n_; ++i) {
        const Corrida &c = corridas_[i];
        const int j = primeira_[c.X - xMin_];
        if (j == i) {
            conta(c.de, c.ate);
            continue;
        }
        // The column's second run: only the rows its first run does not cover.
        const Corrida &p = corridas_[j];
        if (c.de < p.de)
            conta(c.de, std::min(c.ate, p.de - 1));
        if (c.ate > p.ate)
            conta(std::max(c.de, p.ate + 1), c.ate);
    }
    for (int32_t Y = topo_ + 1; Y <= fundo_; ++Y)
        quantas_[Y] += quantas_[Y - 1];
}

// The first row from Y on that has no column yet, shortening the path for the next search.
int32_t CorridasDoDestino::Livre(int32_t Y) {
    int32_t r = Y;
    while (proxima_[r] != r)
        r = proxima_[r];
    while (proxima_[Y] != r) {
        const int32_t seguinte = proxima_[Y];
        proxima_[Y] = r;
        Y = seguinte;
    }
    return r;
}

// The runs come in order of column, so a row's first column is that of the first run to reach
// it, and its last that of the last: each row takes the column of the first run to reach it,
// going forwards (the first column) or backwards (the last).
void CorridasDoDestino::MarcaColunas(int32_t *coluna, bool ultima) {
    for (int32_t Y = topo_; Y <= fundo_ + 1; ++Y)
        proxima_[Y] = Y;
    for (int i = 0; i < n_; ++i) {
        const Corrida &c = corridas_[ultima ? n_ - 1 - i : i];
        for (int32_t Y = Livre(c.de); Y <= c.ate; Y = Livre(Y)) {
            coluna[Y] = c.X;
            proxima_[Y] = Y + 1;
        }
    }
}

bool CorridasDoDestino::FormamLinhas() {
    ContaPixels();
    MarcaColunas(inicio_, false);
    MarcaColunas(fim_, true);
    for (int32_t Y = topo_; Y <= fundo_; ++Y)
        if (quantas_[Y] != 0 && quantas_[Y] != fim_[Y] - inicio_[Y] + 1)
            return false;
    return true;
}

void CorridasDoDestino::CopiaLinhas(const Trabalho &t, int32_t dx, int32_t dy) const {
    uint32_t *const base = t.base;
    const qsizetype passo = t.passo;
    const int32_t xMax = t.xMax(), yMax = t.yMax();
    for (int32_t Y = topo_; Y <= fundo_; ++Y) {
        if (quantas_[Y] == 0)
            continue;
        uint32_t *destino = base + Y * passo;
        const uint32_t *fonte = base + Limita(Y + dy, yMax) * passo;
        const int32_t de = inicio_[Y], ate = fim_[Y];
        if (de + dx >= 0 && ate + dx <= xMax) {
            std::memcpy(destino + de, fonte + de + dx, sizeof(uint32_t) * (ate - de + 1));
        } else {
            for (int32_t X = de; X <= ate; ++X)
                destino[X] = fonte[Limita(X + dx, xMax)];
        }
    }
}

// A shift that reads none of the pixels it writes can be done in any order, and then row by
// row: in every row the destination is one run of columns (the shapes are triangles), which a
// single memcpy moves from the source row. That walks a tall cell's memory far better than whole
// columns do. Leaves the job when a source pixel lies in the destination, a row's columns are
// not one run, or the copy is too large to note down.
bool TransladaPorLinhas(const Trabalho &t) {
    int32_t dx = 0, dy = 0;
    if (!Translacao(t.k, &dx, &dy) || t.altura > CorridasDoDestino::MaximoDeLinhas)
        return false;
    CorridasDoDestino corridas;
    if (!corridas.Anota(t))
        return false;
    if (corridas.Vazias())
        return true;
    if (corridas.LeDoDestino(dx, dy, t.xMax(), t.yMax()) || !corridas.FormamLinhas())
        return false;
    corridas.CopiaLinhas(t, dx, dy);
    return true;
}

// Any shift, down each column in the order of the scan, reading what the scan has written.
bool TransladaPorColunas(const Trabalho &t) {
    int32_t dx = 0, dy = 0;
    if (!Translacao(t.k, &dx, &dy))
        return false;
    uint32_t *const base = t.base;
    const qsizetype passo = t.passo;
    const int32_t xMax = t.xMax(), yMax = t.yMax();
    t.Colunas([&](int32_t X, int32_t de, int32_t ate) {
        const int32_t X1 = Limita(X + dx, xMax);
        for (int32_t Y = de; Y <= ate; ++Y)
            base[Y * passo + X] = base[Limita(Y + dy, yMax) * passo + X1];
    });
    return true;
}

// Samples in double, one pixel at a time; near half-way, where the double sum may round the
// other way, in long double.
class AmostraEmDouble {
  public:
    explicit AmostraEmDouble(const Trabalho &t)
        : k_(t.k), base_(t.base), passo_(t.passo), xMax_(t.xMax()), yMax_(t.yMax()) {}

    // Copies pixel (X, Y) of the column whose sums X*A + E and X*C + F are somaX and somaY.
    void Pixel(int32_t X, int32_t Y, double somaX, double somaY) const {
        const double y = Y;
        const double vx = somaX + y * k_.B, vy = somaY + y * k_.D;
        const double rx = ArredondaPar(vx), ry = ArredondaPar(vy);
        int32_t X1 = Limita(static_cast<int32_t>(rx), xMax_);
        int32_t Y1 = Limita(static_cast<int32_t>(ry), yMax_);
        if (std::fabs(std::fabs(vx - rx) - 0.5) <= Folga) [[unlikely]]
            X1 = Exata(X, Y, true);
        if (std::fabs(std::fabs(vy - ry) - 0.5) <= Folga) [[unlikely]]
            Y1 = Exata(X, Y, false);
        base_[Y * passo_ + X] = base_[Y1 * passo_ + X1];
    }

  private:
    // Out of line: it is rare, and the loops that call Pixel stay small.
    __attribute__((noinline)) int32_t Exata(int32_t X, int32_t Y, bool emX) const {
        const long double x = X, y = Y;
        return emX ? Amostra(x * static_cast<long double>(k_.A) + k_.E + y * k_.B, xMax_)
                   : Amostra(x * static_cast<long double>(k_.C) + k_.F + y * k_.D, yMax_);
    }

    const Afim k_;
    uint32_t *const base_;
    const qsizetype passo_;
    const int32_t xMax_, yMax_;
};

#ifdef TESSAMURA_AVX2
// Four pixels of a column at a time: the same double operations as AmostraEmDouble::Pixel
// (somaX + y*B, rounded by the same addition and subtraction, clamped), in four lanes. The
// reads and writes stay one pixel at a time, in the column's order, so an overlapping copy
// reads exactly what the one-pixel loop would. Stops at the first group of four in which a
// position lies within Folga of half-way, or when fewer than four rows remain, and returns
// the first row it has not copied. `base` is the cell's first pixel, `passo` its pixels per
// row; every pixel index must be below 2^31.
__attribute__((target("avx2"))) int32_t ColunaVetorial(uint32_t *base, qsizetype passo, int32_t X,
                                                       int32_t Y, int32_t ate, double somaX,
                                                       double somaY, double B, double D,
                                                       int32_t xMax, int32_t yMax) {
    const __m256d sx = _mm256_set1_pd(somaX), sy = _mm256_set1_pd(somaY);
    const __m256d vB = _mm256_set1_pd(B), vD = _mm256_set1_pd(D);
    const __m256d magico = _mm256_set1_pd(Magico), meio = _mm256_set1_pd(0.5);
    const __m256d folga = _mm256_set1_pd(Folga), quatro = _mm256_set1_pd(4);
    const __m256d semSinal = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
    const __m256d zero = _mm256_setzero_pd(), mx = _mm256_set1_pd(xMax), my = _mm256_set1_pd(yMax);
    const __m256d largura = _mm256_set1_pd(static_cast<double>(passo));
    __m256d y = _mm256_set_pd(Y + 3, Y + 2, Y + 1, Y);
    uint32_t *destino = base + Y * passo + X;
    for (; ate - Y >= 3; Y += 4, destino += 4 * passo) {
        const __m256d vx = _mm256_add_pd(sx, _mm256_mul_pd(y, vB));
        const __m256d vy = _mm256_add_pd(sy, _mm256_mul_pd(y, vD));
        __m256d rx = _mm256_sub_pd(_mm256_add_pd(vx, magico), magico);
        __m256d ry = _mm256_sub_pd(_mm256_add_pd(vy, magico), magico);
        // | |v - r| - 0.5 |, the distance from half-way, for both coordinates.
        const __m256d ex = _mm256_and_pd(
            _mm256_sub_pd(_mm256_and_pd(_mm256_sub_pd(vx, rx), semSinal), meio), semSinal);
        const __m256d ey = _mm256_and_pd(
            _mm256_sub_pd(_mm256_and_pd(_mm256_sub_pd(vy, ry), semSinal), meio), semSinal);
        if (_mm256_movemask_pd(_mm256_cmp_pd(_mm256_min_pd(ex, ey), folga, _CMP_LE_OQ)))
            break;
        y = _mm256_add_pd(y, quatro);
        rx = _mm256_min_pd(_mm256_max_pd(rx, zero), mx);
        ry = _mm256_min_pd(_mm256_max_pd(ry, zero), my);
        // Row times width plus column is an exact integer in double.
        const __m128i fonte = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(ry, largura), rx));
        destino[0] = base[static_cast<uint32_t>(_mm_cvtsi128_si32(fonte))];
        destino[passo] = base[static_cast<uint32_t>(_mm_extract_epi32(fonte, 1))];
        destino[2 * passo] = base[static_cast<uint32_t>(_mm_extract_epi32(fonte, 2))];
        destino[3 * passo] = base[static_cast<uint32_t>(_mm_extract_epi32(fonte, 3))];
    }
    return Y;
}
#endif

// The double sampling, four rows at a time where the processor has AVX2 (ColunaVetorial), one
// at a time where a group of four lies near half-way and for a column's last few rows.
bool CopiaVetorial(const Trabalho &t) {
#ifdef TESSAMURA_AVX2
    if (!CabeNoRapido(t.k, t.largura, t.altura) || t.passo * t.altura > qsizetype{INT32_MAX} ||
        !TemAvx2())
        return false;
    const Afim k = t.k;
    uint32_t *const base = t.base;
    const qsizetype passo = t.passo;
    const int32_t xMax = t.xMax(), yMax = t.yMax();
    const AmostraEmDouble amostra(t);
    t.Colunas([&](int32_t X, int32_t de, int32_t ate) {
        const double x = X;
        const double somaX = x * k.A + k.E, somaY = x * k.C + k.F;
        for (int32_t Y = de; Y <= ate;) {
            Y = ColunaVetorial(base, passo, X, Y, ate, somaX, somaY, k.B, k.D, xMax, yMax);
            for (const int32_t fim = std::min(Y + 3, ate); Y <= fim; ++Y)
                amostra.Pixel(X, Y, somaX, somaY);
        }
    });
    return true;
#else
    (void)t;
    return false;
#endif
}

// The double sampling one pixel at a time, wherever the terms are small enough for it.
bool CopiaEmDouble(const Trabalho &t) {
    if (!CabeNoRapido(t.k, t.largura, t.altura))
        return false;
    const Afim k = t.k;
    const AmostraEmDouble amostra(t);
    t.Colunas([&](int32_t X, int32_t de, int32_t ate) {
        const double x = X;
        const double somaX = x * k.A + k.E, somaY = x * k.C + k.F;
        for (int32_t Y = de; Y <= ate; ++Y)
            amostra.Pixel(X, Y, somaX, somaY);
    });
    return true;
}

// The paths in the order they are tried, the plain scan last: it takes whatever the faster
// ones leave, a map too large for doubles among them.
using Caminho = bool (*)(const Trabalho &);
constexpr Caminho Caminhos[] = {TransladaPorLinhas, TransladaPorColunas, CopiaVetorial,
                                CopiaEmDouble, CopiaSimples};

} // namespace

bool UsaCopiasDeReferencia(bool usa) {
    return std::exchange(copiasDeReferencia, usa);
}

void CopiaTriangulo(Plano cell, Point P1, Point P2, Point P3, Point Q1, Point Q2, Point Q3) {
    // All coefficients before any pixel is touched.
    const Afim k = CoeficientesAfins(P1, P2, P3, Q1, Q2, Q3);
    if (k.Denominador == 0 || cell.Vazio())
        return; // collinear destination: nothing is copied
    const Trabalho t{k, cell.base, cell.passo, cell.largura, cell.altura, Q1, Q2, Q3};
    if (copiasDeReferencia) {
        CopiaSimples(t);
        return;
    }
    for (const Caminho caminho : Caminhos)
        if (caminho(t))
            return;
}

Triangulo TransladaTriangulo(Plano cell, Point P1, Point P2, Point P3, Point V) {
    auto move = [V](Point P) {
        return Point{static_cast<int32_t>(int64_t{P.X} + V.X),
                     static_cast<int32_t>(int64_t{P.Y} + V.Y)};
    };
    const Triangulo Q{move(P1), move(P2), move(P3)};
    CopiaTriangulo(cell, P1, P2, P3, Q[0], Q[1], Q[2]);
    return Q;
}

std::array<Triangulo, 2> TransladaQuadrilatero(Plano cell, Point P1, Point P2, Point P3, Point P4,
                                               Point V) {
    const Triangulo primeiro = TransladaTriangulo(cell, P1, P2, P3, V);
    const Triangulo segundo = TransladaTriangulo(cell, P1, P3, P4, V);
    return {primeiro, segundo};
}

Triangulo RodaTriangulo(Plano cell, Point P1, Point P2, Point P3, Point C, double Angulo) {
    // θ = (Angulo / 180) × π, the division first, all in long double.
    const long double teta =
        (static_cast<long double>(Angulo) / 180.0L) * std::numbers::pi_v<long double>;
    const long double cosseno = std::cos(teta); // the long double overloads: cosl, sinl
    const long double seno = std::sin(teta);
    auto gira = [&](Point P) {
        const long double dx = static_cast<long double>(int64_t{P.X} - C.X);
        const long double dy = static_cast<long double>(int64_t{P.Y} - C.Y);
        const long double cy = static_cast<long double>(int64_t{C.Y} - P.Y);
        const long double cX = static_cast<long double>(C.X);
        const long double cY = static_cast<long double>(C.Y);
        return Point{Round((cosseno * dx + cX) - seno * cy),
                     Round((cosseno * dy + cY) - seno * dx)};
    };
    const Triangulo Q{gira(P1), gira(P2), gira(P3)};
    CopiaTriangulo(cell, P1, P2, P3, Q[0], Q[1], Q[2]);
    return Q;
}

std::array<Triangulo, 2> RodaQuadrilatero(Plano cell, Point P1, Point P2, Point P3, Point P4,
                                          Point C, double Angulo) {
    const Triangulo primeiro = RodaTriangulo(cell, P1, P2, P3, C, Angulo);
    const Triangulo segundo = RodaTriangulo(cell, P1, P3, P4, C, Angulo);
    return {primeiro, segundo};
}

} // namespace tessamura

namespace tessamura {

Varredura::Varredura(const Afim &k, int32_t largura, int32_t altura, Point Q1, Point Q2, Point Q3)
    : yMax_(altura - 1) {
    if (k.Denominador == 0 || largura <= 0 || altura <= 0)
        return;
    // The vertices by X, equal X keeping the order Q1, Q2, Q3: which of two vertices in one
    // column is Esquerda decides the edges, and so the pixels.
    Point Esquerda, Centro, Direita;
    if (Q2.X < Q1.X) {
        Esquerda = Q2;
        Direita = Q1;
    } else {
        Esquerda = Q1;
        Direita = Q2;
    }
    if (Q3.X < Esquerda.X) {
        Centro = Esquerda;
        Esquerda = Q3;
    } else if (Q3.X < Direita.X) {
        Centro = Q3;
    } else {
        Centro = Direita;
        Direita = Q3;
    }
    EsqCen_ = Aresta(Esquerda, Centro);
    EsqDir_ = Aresta(Esquerda, Direita);
    CenDir_ = Aresta(Centro, Direita);
    const int32_t xMax = largura - 1;
    // First pass, Esquerda.X .. Centro.X, between the edges that leave Esquerda. Second pass,
    // Centro.X .. Direita.X, between the edges that reach Direita. The column Centro.X comes a
    // second time, so an overlapping copy sees its first writes there.
    de_[0] = std::max(Esquerda.X, 0);
    ate_[0] = std::min(Centro.X, xMax);
    de_[1] = std::max(Centro.X, 0);
    ate_[1] = std::min(Direita.X, xMax);
}

Point FonteDaCopia(const Afim &k, int32_t largura, int32_t altura, int32_t X, int32_t Y) {
    // As Percorre evaluates it: ((X*A + E) + Y*B) in long double.
    const long double x = X, y = Y;
    const long double somaX = x * static_cast<long double>(k.A) + k.E;
    const long double somaY = x * static_cast<long double>(k.C) + k.F;
    return {Amostra(somaX + y * k.B, largura - 1), Amostra(somaY + y * k.D, altura - 1)};
}

} // namespace tessamura
