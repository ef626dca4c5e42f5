// The affine triangle copy and the motions built on it.
//
// The copy is a chain of ways, each exact: every source position is the one that the long
// double sums give (afim.h says how each way is sure of it). The plain scan (`Percorre`) is
// shared by the last way and by the reference enumeration VisitasDoTriangulo, so the two cannot
// drift apart.
#include "triangulo.h"

#include "afim.h"
#include "processador.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace tessamura {

namespace {

// The plain scan: calls visita(X, Y, X1, Y1) for every destination pixel (X, Y) in the order
// of the copy, where (X1, Y1) is its source from the long double sums.
template <class Visitar>
void Percorre(const Varredura &varredura, const FonteDaCopia &fonte, Visitar &&visita) {
    const Coordenada cx = fonte.X(), cy = fonte.Y(); // copies, which no write to the cell can touch
    varredura.Percorre([&](int32_t X, int32_t de, int32_t ate) {
        const long double colunaX = cx.DaColuna<long double>(X);
        const long double colunaY = cy.DaColuna<long double>(X);
        for (int32_t Y = de; Y <= ate; ++Y)
            visita(X, Y, cx.Exata(colunaX, Y), cy.Exata(colunaY, Y));
    });
}

} // namespace

std::vector<Visita> VisitasDoTriangulo(int largura, int altura, Point P1, Point P2, Point P3,
                                       Point Q1, Point Q2, Point Q3) {
    std::vector<Visita> visitas;
    const Afim k = CoeficientesAfins(P1, P2, P3, Q1, Q2, Q3);
    Percorre(Varredura(k, largura, altura, Q1, Q2, Q3), FonteDaCopia(k, largura, altura),
             [&](int32_t X, int32_t Y, int32_t X1, int32_t Y1) {
                 visitas.push_back({{X, Y}, {X1, Y1}});
             });
    return visitas;
}

namespace {

// The switch of the reference path (UsaCopiasDeReferencia); off unless a test turns it on.
bool copiasDeReferencia = false;

// One triangle copy as its paths see it: the cell's values, the destination's scan and where
// each of its pixels reads.
struct Trabalho {
    uint32_t *base;
    qsizetype passo; // values per row
    int32_t largura, altura;
    Varredura varredura;
    FonteDaCopia fonte;

    int32_t xMax() const { return largura - 1; }
    int32_t yMax() const { return altura - 1; }
    // The destination's columns inside the cell, in the order of the copy (Varredura::Percorre).
    template <class PorColuna> void Colunas(PorColuna &&porColuna) const {
        varredura.Percorre(porColuna);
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
    Percorre(t.varredura, t.fonte, [base, passo](int32_t X, int32_t Y, int32_t X1, int32_t Y1) {
        base[Y * passo + X] = base[Y1 * passo + X1];
    });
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
    // A pure shift by whole pixels: every source position is exact, no rounding at all.
    const std::optional<Point> v = t.fonte.Deslocamento();
    if (!v || t.altura > CorridasDoDestino::MaximoDeLinhas)
        return false;
    const int32_t dx = v->X, dy = v->Y;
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
    const std::optional<Point> v = t.fonte.Deslocamento();
    if (!v)
        return false;
    const int32_t dx = v->X, dy = v->Y;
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

// Copies pixel (X, Y) of a column whose sums' column parts in double are colunaX and colunaY:
// from the double sums where they are sure, else from the long double ones.
inline void CopiaPixelEmDouble(uint32_t *base, qsizetype passo, const FonteDaCopia &fonte,
                               int32_t X, int32_t Y, double colunaX, double colunaY) {
    const int32_t X1 = fonte.X().Rapida(colunaX, X, Y), Y1 = fonte.Y().Rapida(colunaY, X, Y);
    base[Y * passo + X] = base[Y1 * passo + X1];
}

#ifdef TESSAMURA_AVX2
// Four pixels of a column at a time: the double sums, their rounding and the half-way rule of
// CopiaPixelEmDouble in four lanes (afim.h), clamped. The reads and writes stay one pixel at a
// time, in the column's order, so an overlapping copy reads exactly what the one-pixel loop
// would. Stops at the first group of four in which a position lies too near half-way, or when
// fewer than four rows remain, and returns the first row it has not copied. `base` is the
// cell's first pixel, `passo` its pixels per row; every pixel index must be below 2^31.
__attribute__((target("avx2"))) int32_t ColunaVetorial(uint32_t *base, qsizetype passo,
                                                       const FonteDaCopia &fonte, int32_t X,
                                                       int32_t Y, int32_t ate, double colunaX,
                                                       double colunaY) {
    const __m256d cx = _mm256_set1_pd(colunaX), cy = _mm256_set1_pd(colunaY);
    const __m256d B = _mm256_set1_pd(fonte.X().b), D = _mm256_set1_pd(fonte.Y().b);
    const __m256d quatro = _mm256_set1_pd(4), zero = _mm256_setzero_pd();
    const __m256d mx = _mm256_set1_pd(fonte.X().maximo), my = _mm256_set1_pd(fonte.Y().maximo);
    const __m256d largura = _mm256_set1_pd(static_cast<double>(passo));
    __m256d y = _mm256_set_pd(Y + 3, Y + 2, Y + 1, Y);
    uint32_t *destino = base + Y * passo + X;
    for (; ate - Y >= 3; Y += 4, destino += 4 * passo) {
        const __m256d vx = SomaEmQuatro(cx, y, B), vy = SomaEmQuatro(cy, y, D);
        __m256d rx = ArredondaParEmQuatro(vx), ry = ArredondaParEmQuatro(vy);
        if (_mm256_movemask_pd(
                _mm256_and_pd(LongeDaMetadeEmQuatro(vx, rx), LongeDaMetadeEmQuatro(vy, ry))) != 0xF)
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

// The double sampling of every column: four rows at a time where `Vetorial` (ColunaVetorial),
// then one at a time where a group of four lies near half-way and for a column's last few rows;
// else one at a time all down the column.
template <bool Vetorial> void ColunasEmDouble(const Trabalho &t) {
    uint32_t *const base = t.base;
    const qsizetype passo = t.passo;
    const FonteDaCopia fonte = t.fonte;
    t.Colunas([&](int32_t X, int32_t de, int32_t ate) {
        const double colunaX = fonte.X().DaColuna<double>(X);
        const double colunaY = fonte.Y().DaColuna<double>(X);
        for (int32_t Y = de; Y <= ate;) {
            int32_t fim = ate;
#ifdef TESSAMURA_AVX2
            if constexpr (Vetorial) {
                Y = ColunaVetorial(base, passo, fonte, X, Y, ate, colunaX, colunaY);
                fim = std::min(Y + 3, ate);
            }
#endif
            for (; Y <= fim; ++Y)
                CopiaPixelEmDouble(base, passo, fonte, X, Y, colunaX, colunaY);
        }
    });
}

// The double sampling, four rows at a time, where the processor has AVX2.
bool CopiaVetorial(const Trabalho &t) {
#ifdef TESSAMURA_AVX2
    if (!t.fonte.EmDouble() || t.passo * t.altura > qsizetype{INT32_MAX} || !TemAvx2())
        return false;
    ColunasEmDouble<true>(t);
    return true;
#else
    (void)t;
    return false;
#endif
}

// The double sampling one pixel at a time, wherever the terms are small enough for it.
bool CopiaEmDouble(const Trabalho &t) {
    if (!t.fonte.EmDouble())
        return false;
    ColunasEmDouble<false>(t);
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
    const Trabalho t{cell.base,
                     cell.passo,
                     cell.largura,
                     cell.altura,
                     Varredura(k, cell.largura, cell.altura, Q1, Q2, Q3),
                     FonteDaCopia(k, cell.largura, cell.altura)};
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
