// The affine triangle copy and the motions built on it.
//
// This is the plain, exact version: every sum that is evaluated in extended precision is
// evaluated in `long double` (64-bit mantissa on x86-64) in the written order, and rounded with
// Round (halves to even). The scan itself (`Percorre`) is shared by CopiaTriangulo and by the
// reference enumeration VisitasDoTriangulo, so the two cannot drift apart.
#include "raster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define TESSAMURA_AVX2 1
#endif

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

// An edge from (x0, y0) to (x1, y1), x1 >= x0 (step 3): the row at column X is
// Round((y1 - y0) / (x1 - x0 + 1) * (X - x0 + 1) + y0), left to right in long double.
class Aresta {
  public:
    Aresta(Point de, Point para)
        : x0_(de.X), y0_(de.Y), quociente_(static_cast<long double>(int64_t{para.Y} - de.Y) /
                                           static_cast<long double>(int64_t{para.X} - de.X + 1)) {}

    int32_t Linha(int32_t X) const {
        return Round(quociente_ * static_cast<long double>(int64_t{X} - x0_ + 1) +
                     static_cast<long double>(y0_));
    }

  private:
    int64_t x0_, y0_;
    long double quociente_;
};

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

// The scan (sort, edges, two passes): calls porColuna(X, de, ate) for every column X of the
// destination inside the cell, from left to right (first pass, then second pass); the column's
// rows de..ate (both inclusive, possibly none) are to be visited in increasing order. Pixels
// outside the cell are skipped; skipping whole columns and rows is the same thing, since a
// visit has no effect but its own write.
template <class PorColuna>
void PercorreColunas(const Afim &k, int32_t largura, int32_t altura, Point Q1, Point Q2, Point Q3,
                     PorColuna &&porColuna) {
    if (k.Denominador == 0 || largura <= 0 || altura <= 0)
        return;

    // Step 2: stable sort of the destination by X.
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

    const Aresta EsqCen(Esquerda, Centro), EsqDir(Esquerda, Direita), CenDir(Centro, Direita);
    const int32_t xMax = largura - 1, yMax = altura - 1;
    // One column: rows from the smaller edge row to the larger, both inclusive.
    auto coluna = [&](int32_t X, int32_t y0, int32_t y1) {
        porColuna(X, std::max(std::min(y0, y1), 0), std::min(std::max(y0, y1), yMax));
    };

    // Step 4: first pass, Esquerda.X .. Centro.X.
    for (int32_t X = std::max(Esquerda.X, 0), fim = std::min(Centro.X, xMax); X <= fim; ++X)
        coluna(X, EsqCen.Linha(X), EsqDir.Linha(X));
    // Step 5: second pass, Centro.X .. Direita.X (the column Centro.X a second time).
    for (int32_t X = std::max(Centro.X, 0), fim = std::min(Direita.X, xMax); X <= fim; ++X)
        coluna(X, CenDir.Linha(X), EsqDir.Linha(X));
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

#ifdef TESSAMURA_AVX2
// Whether this processor can run ColunaVetorial; asked once.
bool TemAvx2() {
    static const bool tem = __builtin_cpu_supports("avx2");
    return tem;
}

// Four pixels of a column at a time: the same double operations as the one-pixel loop below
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

// A pure shift by whole pixels: every source position is exact, no rounding at all.
bool Translacao(const Afim &k, int32_t *dx, int32_t *dy) {
    if (k.A != 1 || k.B != 0 || k.C != 0 || k.D != 1 || std::fabs(k.E) > 0x1p30 ||
        std::fabs(k.F) > 0x1p30 || k.E != std::trunc(k.E) || k.F != std::trunc(k.F))
        return false;
    *dx = static_cast<int32_t>(k.E);
    *dy = static_cast<int32_t>(k.F);
    return true;
}

// A shift that reads none of the pixels it writes can be done in any order, and then row by
// row: in every row the destination is one run of columns (the shapes are triangles), which a
// single memcpy moves from the source row. That walks a tall cell's memory far better than whole
// columns do. Returns false, having written nothing, when a source pixel lies in the
// destination, a row's columns are not one run, or the copy is too large to note down: the
// column scan must then do it.
template <class Linha>
bool TransladaPorLinhas(const Afim &k, int32_t largura, int32_t altura, Point Q1, Point Q2,
                        Point Q3, int32_t dx, int32_t dy, Linha &&linha) {
    constexpr int32_t MaximoDeColunas = 8192, MaximoDeLinhas = 16384;
    struct Corrida {
        int32_t X, de, ate;
    };
    Corrida corridas[MaximoDeColunas];
    int n = 0;
    bool cabe = true;
    PercorreColunas(k, largura, altura, Q1, Q2, Q3, [&](int32_t X, int32_t de, int32_t ate) {
        if (de > ate)
            return;
        if (n == MaximoDeColunas)
            cabe = false;
        else
            corridas[n++] = {X, de, ate};
    });
    if (!cabe || altura > MaximoDeLinhas)
        return false;
    if (n == 0)
        return true;

    // The rows each column covers: one run, or two for the column that both passes scan.
    const int32_t xMin = corridas[0].X, xMax = largura - 1, yMax = altura - 1;
    const int32_t xUltimo = corridas[n - 1].X;
    if (xUltimo - xMin >= MaximoDeColunas / 2)
        return false;
    int32_t primeira[MaximoDeColunas / 2], segunda[MaximoDeColunas / 2];
    std::fill_n(primeira, xUltimo - xMin + 1, -1);
    std::fill_n(segunda, xUltimo - xMin + 1, -1);
    for (int i = 0; i < n; ++i)
        (primeira[corridas[i].X - xMin] < 0 ? primeira : segunda)[corridas[i].X - xMin] = i;
    auto cobre = [&](int32_t X, int32_t y0, int32_t y1) {
        if (X < xMin || X > xUltimo)
            return false;
        for (const int32_t *qual : {primeira, segunda}) {
            const int i = qual[X - xMin];
            if (i >= 0 && corridas[i].de <= y1 && y0 <= corridas[i].ate)
                return true;
        }
        return false;
    };
    for (int i = 0; i < n; ++i) {
        const Corrida &c = corridas[i];
        if (cobre(Limita(c.X + dx, xMax), Limita(c.de + dy, yMax), Limita(c.ate + dy, yMax)))
            return false;
    }

    // Each row's first and last column, and how many of its pixels the runs cover (the column
    // that both passes scan counting once), in work that grows with the rows and columns, not
    // with the pixels.
    int32_t inicio[MaximoDeLinhas], fim[MaximoDeLinhas], quantas[MaximoDeLinhas + 1];
    int32_t topo = INT32_MAX, fundo = INT32_MIN;
    for (int i = 0; i < n; ++i) {
        topo = std::min(topo, corridas[i].de);
        fundo = std::max(fundo, corridas[i].ate);
    }
    // Counts: +1 where a run starts, -1 past its end, then summed down the rows.
    std::fill(quantas + topo, quantas + fundo + 2, 0);
    auto conta = [&](int32_t de, int32_t ate) {
        ++quantas[de];
        --quantas[ate + 1];
    };
    for (int i = 0; i < n; ++i) {
        const Corrida &c = corridas[i];
        const int j = primeira[c.X - xMin];
        if (j == i) {
            conta(c.de, c.ate);
            continue;
        }
        // The column's second run: only the rows its first run does not cover.
        const Corrida &p = corridas[j];
        if (c.de < p.de)
            conta(c.de, std::min(c.ate, p.de - 1));
        if (c.ate > p.ate)
            conta(std::max(c.de, p.ate + 1), c.ate);
    }
    for (int32_t Y = topo + 1; Y <= fundo; ++Y)
        quantas[Y] += quantas[Y - 1];
    // The runs come in order of column, so a row's first column is that of the first run to
    // reach it, and its last that of the last; `proxima` leads past the rows already given one.
    int32_t proxima[MaximoDeLinhas + 1];
    auto colunaExtrema = [&](int32_t *coluna, bool ultima) {
        for (int32_t Y = topo; Y <= fundo + 1; ++Y)
            proxima[Y] = Y;
        auto livre = [&](int32_t Y) {
            int32_t r = Y;
            while (proxima[r] != r)
                r = proxima[r];
            while (proxima[Y] != r) { // shorten the path for the next search
                const int32_t seguinte = proxima[Y];
                proxima[Y] = r;
                Y = seguinte;
            }
            return r;
        };
        for (int k = 0; k < n; ++k) {
            const Corrida &c = corridas[ultima ? n - 1 - k : k];
            for (int32_t Y = livre(c.de); Y <= c.ate; Y = livre(Y)) {
                coluna[Y] = c.X;
                proxima[Y] = Y + 1;
            }
        }
    };
    colunaExtrema(inicio, false);
    colunaExtrema(fim, true);
    for (int32_t Y = topo; Y <= fundo; ++Y)
        if (quantas[Y] != 0 && quantas[Y] != fim[Y] - inicio[Y] + 1)
            return false;

    for (int32_t Y = topo; Y <= fundo; ++Y) {
        if (quantas[Y] == 0)
            continue;
        uint32_t *destino = linha(Y);
        const uint32_t *fonte = linha(Limita(Y + dy, yMax));
        const int32_t de = inicio[Y], ate = fim[Y];
        if (de + dx >= 0 && ate + dx <= xMax) {
            std::memcpy(destino + de, fonte + de + dx, sizeof(uint32_t) * (ate - de + 1));
        } else {
            for (int32_t X = de; X <= ate; ++X)
                destino[X] = fonte[Limita(X + dx, xMax)];
        }
    }
    return true;
}

} // namespace

void CopiaTriangulo(Plano cell, Point P1, Point P2, Point P3, Point Q1, Point Q2, Point Q3) {
    // All coefficients before any pixel is touched.
    const Afim k = CoeficientesAfins(P1, P2, P3, Q1, Q2, Q3);
    if (k.Denominador == 0 || cell.Vazio())
        return; // collinear destination: nothing is copied

    uint32_t *const base = cell.base;
    const qsizetype passo = cell.passo;
    const int32_t largura = cell.largura, altura = cell.altura;
    const int32_t xMax = largura - 1, yMax = altura - 1;
    auto linha = [base, passo](int32_t Y) { return base + Y * passo; };
    // Each pixel reads its source just before its own write, in the same cell, so an
    // overlapping copy sees the colours written earlier in the scan. Every path below keeps
    // that order: one pixel at a time, down each column, columns left to right.
    // The plain scan: every position in long double.
    auto simples = [&] {
        Percorre(k, largura, altura, Q1, Q2, Q3, [&](int32_t X, int32_t Y, int32_t X1, int32_t Y1) {
            linha(Y)[X] = linha(Y1)[X1];
        });
    };
    if (cell.referencia)
        return simples();

    int32_t dx = 0, dy = 0;
    if (Translacao(k, &dx, &dy)) {
        if (TransladaPorLinhas(k, largura, altura, Q1, Q2, Q3, dx, dy, linha))
            return;
        PercorreColunas(k, largura, altura, Q1, Q2, Q3, [&](int32_t X, int32_t de, int32_t ate) {
            const int32_t X1 = Limita(X + dx, xMax);
            for (int32_t Y = de; Y <= ate; ++Y)
                linha(Y)[X] = linha(Limita(Y + dy, yMax))[X1];
        });
        return;
    }

    if (!CabeNoRapido(k, largura, altura))
        return simples();

    // Near half-way the double sum may round the other way: there, the long double one.
    auto exata = [&](int32_t X, int32_t Y, bool emX) __attribute__((noinline)) {
        const long double x = X, y = Y;
        return emX ? Amostra(x * static_cast<long double>(k.A) + k.E + y * k.B, xMax)
                   : Amostra(x * static_cast<long double>(k.C) + k.F + y * k.D, yMax);
    };
    auto pixel = [&](int32_t X, int32_t Y, double somaX, double somaY) {
        const double y = Y;
        const double vx = somaX + y * k.B, vy = somaY + y * k.D;
        const double rx = ArredondaPar(vx), ry = ArredondaPar(vy);
        int32_t X1 = Limita(static_cast<int32_t>(rx), xMax);
        int32_t Y1 = Limita(static_cast<int32_t>(ry), yMax);
        if (std::fabs(std::fabs(vx - rx) - 0.5) <= Folga) [[unlikely]]
            X1 = exata(X, Y, true);
        if (std::fabs(std::fabs(vy - ry) - 0.5) <= Folga) [[unlikely]]
            Y1 = exata(X, Y, false);
        linha(Y)[X] = linha(Y1)[X1];
    };
#ifdef TESSAMURA_AVX2
    const bool vetores = passo * altura <= qsizetype{INT32_MAX} && TemAvx2();
#endif
    PercorreColunas(k, largura, altura, Q1, Q2, Q3, [&](int32_t X, int32_t de, int32_t ate) {
        const double x = X;
        const double somaX = x * k.A + k.E, somaY = x * k.C + k.F;
        int32_t Y = de;
#ifdef TESSAMURA_AVX2
        if (vetores)
            while (Y <= ate) {
                Y = ColunaVetorial(base, passo, X, Y, ate, somaX, somaY, k.B, k.D, xMax, yMax);
                // Four pixels (or the column's last few) near half-way: one at a time.
                for (const int32_t fim = std::min(Y + 3, ate); Y <= fim; ++Y)
                    pixel(X, Y, somaX, somaY);
            }
#endif
        for (; Y <= ate; ++Y)
            pixel(X, Y, somaX, somaY);
    });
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

void ColunasDaCopia(const Afim &k, int32_t largura, int32_t altura, Point Q1, Point Q2, Point Q3,
                    const std::function<void(int32_t X, int32_t de, int32_t ate)> &porColuna) {
    PercorreColunas(k, largura, altura, Q1, Q2, Q3, porColuna);
}

Point FonteDaCopia(const Afim &k, int32_t largura, int32_t altura, int32_t X, int32_t Y) {
    // As Percorre evaluates it: ((X*A + E) + Y*B) in long double.
    const long double x = X, y = Y;
    const long double somaX = x * static_cast<long double>(k.A) + k.E;
    const long double somaY = x * static_cast<long double>(k.C) + k.F;
    return {Amostra(somaX + y * k.B, largura - 1), Amostra(somaY + y * k.D, altura - 1)};
}

} // namespace tessamura
