#include "lattice_rect.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessamura {

namespace {

// One coordinate of a cell position, linear in the motif pixel (X, Y) being copied and in the
// motif's size: x·X + y·Y + l·Larg + a·Alt + k. The tables below are written with it so that
// each row reads like the formula it stands for.
struct Termo {
    int x = 0, y = 0, l = 0, a = 0, k = 0;
};

constexpr Termo operator+(Termo p, Termo q) {
    return {p.x + q.x, p.y + q.y, p.l + q.l, p.a + q.a, p.k + q.k};
}
constexpr Termo operator-(Termo p, Termo q) {
    return {p.x - q.x, p.y - q.y, p.l - q.l, p.a - q.a, p.k - q.k};
}
constexpr Termo operator+(Termo p, int n) {
    return {p.x, p.y, p.l, p.a, p.k + n};
}
constexpr Termo operator-(Termo p, int n) {
    return p + -n;
}
constexpr Termo operator*(int n, Termo p) {
    return {n * p.x, n * p.y, n * p.l, n * p.a, n * p.k};
}

struct Posicao {
    Termo coluna, linha;
};

namespace tabela {

constexpr Termo X{1, 0, 0, 0, 0};
constexpr Termo Y{0, 1, 0, 0, 0};
constexpr Termo Larg{0, 0, 1, 0, 0};
constexpr Termo Alt{0, 0, 0, 1, 0};

// Each table lists, in write order, the cell positions that receive the motif pixel (X, Y).

constexpr std::array<Posicao, 2> Anel{{
    {X, Y},
    {2 * Larg - 1 - X, Y},
}};

constexpr std::array<Posicao, 2> Klein{{
    {X, Y},
    {Larg + X, Alt - 1 - Y},
}};

constexpr std::array<Posicao, 4> Mobius{{
    {X, Y},
    {Larg + X, Alt - 1 - Y},
    {Larg - 1 - X, Alt + Y},
    {2 * Larg - 1 - X, 2 * Alt - 1 - Y},
}};

constexpr std::array<Posicao, 2> S2222{{
    {X, Y},
    {2 * Larg - 1 - X, Alt - 1 - Y},
}};

constexpr std::array<Posicao, 4> P22{{
    {X, Y},
    {2 * Larg - 1 - X, Alt - 1 - Y},
    {Larg - 1 - X, Alt + Y},
    {Larg + X, 2 * Alt - 1 - Y},
}};

constexpr std::array<Posicao, 4> D2222{{
    {X, Y},
    {2 * Larg - 1 - X, Y},
    {X, 2 * Alt - 1 - Y},
    {2 * Larg - 1 - X, 2 * Alt - 1 - Y},
}};

constexpr std::array<Posicao, 4> D22{{
    {X, Y},
    {2 * Larg - 1 - X, Y},
    {2 * Larg + X, Alt - 1 - Y},
    {4 * Larg - 1 - X, Alt - 1 - Y},
}};

constexpr std::array<Posicao, 8> D222{{
    {X, Y},
    {Larg - 1 - X, Alt - 1 - Y},
    {Larg + X, Alt - 1 - Y},
    {2 * Larg - 1 - X, Y},
    {Larg + X, Alt + Y},
    {2 * Larg - 1 - X, 2 * Alt - 1 - Y},
    {X, 2 * Alt - 1 - Y},
    {Larg - 1 - X, Alt + Y},
}};

constexpr std::array<Posicao, 8> S442{{
    {X, Y},
    {Larg - 1 - X, Alt - 1 - Y},
    {2 * Larg - 1 - Y, X},
    {Larg + Y, Alt - 1 - X},
    {Larg + X, Alt + Y},
    {2 * Larg - 1 - X, 2 * Alt - 1 - Y},
    {Larg - 1 - Y, Alt + X},
    {Y, 2 * Alt - 1 - X},
}};

constexpr std::array<Posicao, 16> D442{{
    {X, Y},
    {Y, X},
    {Larg - 1 - X, Alt - 1 - Y},
    {Larg - 1 - Y, Alt - 1 - X},
    {2 * Larg - 1 - X, Y},
    {2 * Larg - 1 - Y, X},
    {Larg + X, Alt - 1 - Y},
    {Larg + Y, Alt - 1 - X},
    {X, 2 * Alt - 1 - Y},
    {Y, 2 * Alt - 1 - X},
    {Larg - 1 - X, Alt + Y},
    {Larg - 1 - Y, Alt + X},
    {2 * Larg - 1 - X, 2 * Alt - 1 - Y},
    {2 * Larg - 1 - Y, 2 * Alt - 1 - X},
    {Larg + X, Alt + Y},
    {Larg + Y, Alt + X},
}};

constexpr std::array<Posicao, 16> D42{{
    {X, Y},
    {Larg - 1 - Y, X},
    {Larg - 1 - X, Alt - 1 - Y},
    {Y, Alt - 1 - X},
    {2 * Larg - 1 - X, Y},
    {Larg + Y, X},
    {Larg + X, Alt - 1 - Y},
    {2 * Larg - 1 - Y, Alt - 1 - X},
    {X, 2 * Alt - 1 - Y},
    {Larg - 1 - Y, 2 * Alt - 1 - X},
    {Larg - 1 - X, Alt + Y},
    {Y, Alt + X},
    {2 * Larg - 1 - X, 2 * Alt - 1 - Y},
    {Larg + Y, 2 * Alt - 1 - X},
    {Larg + X, Alt + Y},
    {2 * Larg - 1 - Y, Alt + X},
}};

} // namespace tabela

// The part of the motif that a group reads: columns 0 to UltimaColuna, and in column X the
// rows that LinhasDaColuna gives; or, the same pixels by rows, rows 0 to Alt - 1 and in row Y
// the columns 0 to UltimaColunaDaLinha. All bounds are inclusive.
enum class Regiao {
    Tudo,      // the whole motif
    Triangulo, // on and below the diagonal from the top-left corner: Y >= X
    Quarto,    // the left quarter between both diagonals: X <= Y <= Alt - 1 - X
};

struct Intervalo {
    int primeira, ultima;
};

int UltimaColuna(Regiao r, int Larg) {
    return r == Regiao::Quarto ? Larg / 2 : Larg - 1;
}

Intervalo LinhasDaColuna(Regiao r, int X, int Alt) {
    switch (r) {
    case Regiao::Tudo:
        return {0, Alt - 1};
    case Regiao::Triangulo:
        return {X, Alt - 1};
    case Regiao::Quarto:
        return {X, Alt - 1 - X};
    }
    return {0, -1};
}

int UltimaColunaDaLinha(Regiao r, int Y, int Larg, int Alt) {
    switch (r) {
    case Regiao::Tudo:
        return Larg - 1;
    case Regiao::Triangulo:
        return std::min(Y, Larg - 1);
    case Regiao::Quarto:
        return std::min({Y, Alt - 1 - Y, Larg / 2});
    }
    return -1;
}

// The values of t in [de, ate] for which c0 + sinal·t lies in [0, n).
Intervalo DentroDe(int de, int ate, int c0, int sinal, int n) {
    if (sinal > 0)
        return {std::max(de, -c0), std::min(ate, n - 1 - c0)};
    return {std::max(de, c0 - n + 1), std::min(ate, c0)};
}

// Copies n pixels of `origem` to `destino`, forwards or (sinal < 0) running leftwards from it.
// The backward copy goes four pixels to a store where SSE2 is there (every x86-64), since
// with one store per pixel it, not memory, would set the pace.
template <int sinal> void CopiaCorrida(QRgb *destino, const QRgb *origem, int n) {
    if constexpr (sinal > 0) {
        std::copy_n(origem, n, destino);
    } else {
        int i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= n; i += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(origem + i));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(destino - i - 3),
                             _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)));
        }
#endif
        for (; i < n; ++i)
            destino[-i] = origem[i];
    }
}

// The motif's scan lines. Reads outside the motif (after a smaller motif was loaded, while
// Larg and Alt still hold the old size) take the nearest motif pixel; `Recorta` is false when
// no read can fall outside, and the reads then go straight to the pixel.
template <bool Recorta> struct Motivo {
    const uchar *bits;
    qsizetype bytesPorLinha;
    int largura, altura;

    const QRgb *Linha(int y) const {
        if constexpr (Recorta)
            y = std::min(y, altura - 1);
        return reinterpret_cast<const QRgb *>(bits + y * bytesPorLinha);
    }
    int Coluna(int x) const {
        if constexpr (Recorta)
            return std::min(x, largura - 1);
        return x;
    }
    // Pixels X = de ... ate of row `linha`, in order, into `destino`.
    void LeCorrida(const QRgb *linha, int de, int ate, QRgb *destino) const {
        for (int X = de; X <= ate; ++X)
            *destino++ = linha[Coluna(X)];
    }
};

// Writes motif pixels to the positions of table T. The table is a template argument so that
// its coefficients (0 or ±1) fold into the index arithmetic.
//
// Every row of the tables either carries motif rows to cell rows (its column follows X and its
// row follows Y: a "direct" row) or motif columns to cell rows (column follows Y, row follows
// X: a "turned" row). That is what lets `Faixas` copy whole runs of pixels at a time.
template <const auto &T> class Escritor {
  public:
    static constexpr std::size_t N = std::tuple_size_v<std::remove_cvref_t<decltype(T)>>;

    Escritor(QImage &celula, int Larg, int Alt)
        : pixels(reinterpret_cast<QRgb *>(celula.bits())),
          passo(celula.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb))),
          largura(celula.width()), altura(celula.height()) {
        for (std::size_t k = 0; k < N; ++k) {
            coluna0[k] = Constante(T[k].coluna, Larg, Alt);
            linha0[k] = Constante(T[k].linha, Larg, Alt);
        }
    }

    // Copies the motif pixels (X, Y), ..., (X + (n-1)·dX, Y + (n-1)·dY) in that order, the
    // i-th read by `le(i)`, each to all its positions in table order; returns the last colour,
    // or `cor` when n is 0.
    template <int dX, int dY, typename Le> QRgb Trecho(int X, int Y, int n, Le le, QRgb cor) const {
        if (n <= 0)
            return cor;
        if (Dentro(X, Y) && Dentro(X + (n - 1) * dX, Y + (n - 1) * dY))
            return Copia<false, dX, dY>(X, Y, n, le, cor);
        return Copia<true, dX, dY>(X, Y, n, le, cor);
    }

    // Copies every pixel of the region to all its positions, in an order that walks both
    // pictures along their scan lines: each motif row in turn for the direct rows of the table,
    // then each motif column in turn for the turned ones. Which write comes last where two meet is
    // then not the plain order's; the caller puts that right.
    template <bool Recorta> void Faixas(const Motivo<Recorta> &m, Regiao r, int Larg, int Alt) {
        [&]<std::size_t... k>(std::index_sequence<k...>) {
            if constexpr ((Direta<k>() || ...))
                PorLinhas<Recorta, k...>(m, r, Larg, Alt);
            if constexpr ((!Direta<k>() || ...))
                PorColunasViradas<Recorta, k...>(m, r, Larg, Alt);
        }
        (std::make_index_sequence<N>{});
    }

    // Lists, in the order of the cell's memory, the cell pixels that two or more writes reach,
    // each with the motif pixel whose write the plain order (X, then Y, then table order)
    // leaves last. Row by row: each table row writes an interval of the row's columns (the
    // image of one motif row, or of one motif column), and between consecutive ends of those
    // intervals the same table rows cover every pixel. Neighbouring pixels whose last writes
    // come from the same table row have neighbouring motif pixels: they make one run.
    void Disputas(std::vector<TrechoDisputado> &lista, Regiao r, int Larg, int Alt) const {
        lista.clear();
        [&]<std::size_t... k>(std::index_sequence<k...>) {
            for (int linha = 0; linha < altura; ++linha) {
                const std::array<Intervalo, N> faixas{ColunasNaLinha<k>(linha, r, Larg, Alt)...};
                std::array<int, 2 * N> cortes;
                std::size_t n = 0;
                for (const Intervalo &f : faixas)
                    if (f.primeira <= f.ultima) {
                        cortes[n++] = f.primeira;
                        cortes[n++] = f.ultima + 1;
                    }
                std::sort(cortes.begin(), cortes.begin() + n);
                for (std::size_t i = 0; i + 1 < n; ++i) {
                    const int de = cortes[i], ate = cortes[i + 1] - 1;
                    const auto cobre = [&](const Intervalo &f) {
                        return de <= ate && f.primeira <= de && ate <= f.ultima;
                    };
                    if (std::count_if(faixas.begin(), faixas.end(), cobre) < 2)
                        continue;
                    for (int coluna = de; coluna <= ate; ++coluna) {
                        TrechoDisputado t{coluna, linha, 1, -1, -1, 0, 0};
                        (Ultima<k>(cobre(faixas[k]), t), ...);
                        Junta(lista, t);
                    }
                }
            }
        }
        (std::make_index_sequence<N>{});
    }

    // Gives each pixel of run t, which lies on the cell, its motif pixel.
    template <bool Recorta> void Escreve(const TrechoDisputado &t, const Motivo<Recorta> &m) {
        QRgb *destino = pixels + t.linha * passo + t.coluna;
        for (int i = 0; i < t.n; ++i)
            destino[i] = m.Linha(t.Y + i * t.dY)[m.Coluna(t.X + i * t.dX)];
    }

  private:
    QRgb *pixels;
    qsizetype passo; // pixels per scan line
    int largura, altura;
    std::array<int, N> coluna0{}, linha0{};

    // Pixels read into a buffer at a time where a run is not read straight from the motif.
    static constexpr int PixelsPorCorrida = 256;

    static constexpr bool Unitario(int c) { return c == 1 || c == -1; }
    template <std::size_t k> static constexpr bool Direta() {
        constexpr Posicao p = T[k];
        static_assert(
            (Unitario(p.coluna.x) && p.coluna.y == 0 && p.linha.x == 0 && Unitario(p.linha.y)) ||
                (p.coluna.x == 0 && Unitario(p.coluna.y) && Unitario(p.linha.x) && p.linha.y == 0),
            "each table position is (±X, ±Y) or (±Y, ±X) plus constants");
        return p.coluna.x != 0;
    }

    static int Constante(Termo t, int Larg, int Alt) { return t.l * Larg + t.a * Alt + t.k; }

    template <std::size_t k> int Coluna(int X, int Y) const {
        return coluna0[k] + T[k].coluna.x * X + T[k].coluna.y * Y;
    }
    template <std::size_t k> int Linha(int X, int Y) const {
        return linha0[k] + T[k].linha.x * X + T[k].linha.y * Y;
    }
    bool Dentro(int X, int Y) const {
        return [&]<std::size_t... k>(std::index_sequence<k...>) {
            return ((static_cast<unsigned>(Coluna<k>(X, Y)) < static_cast<unsigned>(largura) &&
                     static_cast<unsigned>(Linha<k>(X, Y)) < static_cast<unsigned>(altura)) &&
                    ...);
        }
        (std::make_index_sequence<N>{});
    }

    // The cell columns that table row k writes on cell row `linha`, cut to the cell.
    template <std::size_t k>
    Intervalo ColunasNaLinha(int linha, Regiao r, int Larg, int Alt) const {
        Intervalo t{0, -1}; // the motif's X (direct) or Y (turned) along the row
        int sinal;
        if constexpr (Direta<k>()) {
            const int Y = (linha - linha0[k]) * T[k].linha.y;
            if (Y >= 0 && Y < Alt)
                t = {0, UltimaColunaDaLinha(r, Y, Larg, Alt)};
            sinal = T[k].coluna.x;
        } else {
            const int X = (linha - linha0[k]) * T[k].linha.x;
            if (X >= 0 && X <= UltimaColuna(r, Larg))
                t = LinhasDaColuna(r, X, Alt);
            sinal = T[k].coluna.y;
        }
        t = DentroDe(t.primeira, t.ultima, coluna0[k], sinal, largura);
        if (t.ultima < t.primeira)
            return t;
        const int a = coluna0[k] + sinal * t.primeira, b = coluna0[k] + sinal * t.ultima;
        return {std::min(a, b), std::max(a, b)};
    }

    // When table row k writes on the one-pixel run t, makes its motif pixel t's last write if
    // it comes after the one held (rows are taken in table order, so at a tie the later row
    // wins), with the step in the motif that the next cell column would take.
    template <std::size_t k> void Ultima(bool escreve, TrechoDisputado &t) const {
        if (!escreve)
            return;
        int X, Y;
        if constexpr (Direta<k>()) {
            X = (t.coluna - coluna0[k]) * T[k].coluna.x;
            Y = (t.linha - linha0[k]) * T[k].linha.y;
        } else {
            X = (t.linha - linha0[k]) * T[k].linha.x;
            Y = (t.coluna - coluna0[k]) * T[k].coluna.y;
        }
        if (std::pair(X, Y) >= std::pair(t.X, t.Y)) {
            t = {t.coluna, t.linha, 1, X, Y, T[k].coluna.x, T[k].coluna.y};
        }
    }

    // Adds the one-pixel run t to the list, as the next pixel of the last run if it is.
    static void Junta(std::vector<TrechoDisputado> &lista, const TrechoDisputado &t) {
        if (!lista.empty()) {
            TrechoDisputado &u = lista.back();
            if (u.linha == t.linha && u.coluna + u.n == t.coluna && u.dX == t.dX && u.dY == t.dY &&
                u.X + u.n * u.dX == t.X && u.Y + u.n * u.dY == t.Y) {
                ++u.n;
                return;
            }
        }
        lista.push_back(t);
    }

    // Positions are affine in X and Y: when they all lie inside the cell at both ends of the
    // run they do all along it, and the writes go unchecked. Otherwise those outside are
    // dropped one by one.
    template <bool Verifica, int dX, int dY, typename Le>
    QRgb Copia(int X, int Y, int n, Le le, QRgb cor) const {
        return [&]<std::size_t... k>(std::index_sequence<k...>) {
            std::array<int, N> coluna{Coluna<k>(X, Y)...}, linha{Linha<k>(X, Y)...};
            QRgb *const base = pixels;
            const qsizetype p = passo;
            const unsigned w = largura, h = altura;
            for (int i = 0; i < n; ++i) {
                cor = le(i);
                ((!Verifica || (static_cast<unsigned>(coluna[k]) < w &&
                                static_cast<unsigned>(linha[k]) < h)
                      ? void(base[linha[k] * p + coluna[k]] = cor)
                      : void()),
                 ...);
                ((coluna[k] += T[k].coluna.x * dX + T[k].coluna.y * dY), ...);
                ((linha[k] += T[k].linha.x * dX + T[k].linha.y * dY), ...);
            }
            return cor;
        }
        (std::make_index_sequence<N>{});
    }

    // Pixels t = de ... ate of `corrida` (which holds pixel `de` first) to the cell's row
    // `linha`, at columns c0 + sinal·t; those off the cell are dropped.
    template <int sinal>
    void Corrida(int linha, int c0, int de, int ate, const QRgb *corrida) const {
        if (static_cast<unsigned>(linha) >= static_cast<unsigned>(altura))
            return;
        const Intervalo t = DentroDe(de, ate, c0, sinal, largura);
        if (t.ultima < t.primeira)
            return;
        CopiaCorrida<sinal>(pixels + linha * passo + c0 + sinal * t.primeira,
                            corrida + (t.primeira - de), t.ultima - t.primeira + 1);
    }

    // Direct rows: motif row Y goes, forwards or backwards, to one cell row per table row.
    template <bool Recorta, std::size_t... k>
    void PorLinhas(const Motivo<Recorta> &m, Regiao r, int Larg, int Alt) const {
        for (int Y = 0; Y < Alt; ++Y) {
            const int fim = UltimaColunaDaLinha(r, Y, Larg, Alt);
            if (fim < 0)
                continue;
            const QRgb *linha = m.Linha(Y);
            if constexpr (Recorta) {
                // Only after a smaller motif was loaded: read the row once, clamped.
                QRgb corrida[PixelsPorCorrida];
                for (int de = 0; de <= fim; de += PixelsPorCorrida) {
                    const int ate = std::min(fim, de + PixelsPorCorrida - 1);
                    m.LeCorrida(linha, de, ate, corrida);
                    (CorridaDireta<k>(Y, de, ate, corrida), ...);
                }
            } else {
                (CorridaDireta<k>(Y, 0, fim, linha), ...);
            }
        }
    }
    template <std::size_t k> void CorridaDireta(int Y, int de, int ate, const QRgb *corrida) const {
        if constexpr (Direta<k>())
            Corrida<T[k].coluna.x>(Linha<k>(0, Y), coluna0[k], de, ate, corrida);
    }

    // Turned rows: motif column X goes, downwards or upwards, to one cell row per table row.
    // The column is read in runs of a few hundred pixels into a buffer, from cache lines that
    // the previous column brought in; the cell rows are written from end to end.
    template <bool Recorta, std::size_t... k>
    void PorColunasViradas(const Motivo<Recorta> &m, Regiao r, int Larg, int Alt) const {
        const int ultimaColuna = UltimaColuna(r, Larg);
        QRgb corrida[PixelsPorCorrida];
        for (int X = 0; X <= ultimaColuna; ++X) {
            const Intervalo linhas = LinhasDaColuna(r, X, Alt);
            const int xm = m.Coluna(X);
            for (int de = linhas.primeira; de <= linhas.ultima; de += PixelsPorCorrida) {
                const int ate = std::min(linhas.ultima, de + PixelsPorCorrida - 1);
                for (int Y = de; Y <= ate; ++Y)
                    corrida[Y - de] = m.Linha(Y)[xm];
                (CorridaVirada<k>(X, de, ate, corrida), ...);
            }
        }
    }
    template <std::size_t k> void CorridaVirada(int X, int de, int ate, const QRgb *corrida) const {
        if constexpr (!Direta<k>())
            Corrida<T[k].coluna.y>(Linha<k>(X, 0), coluna0[k], de, ate, corrida);
    }
};

// Runs `copia(escritor, motivo)` on the cell and the motif; returns the last colour read (`Cor`
// when nothing was read).
template <const auto &T, typename Copia> QRgb ComCelulaEMotivo(Estado &s, Copia copia) {
    const QImage &motivo = s.Image3;
    if (s.Bitmap.isNull() || motivo.isNull() || s.Larg <= 0 || s.Alt <= 0)
        return s.Cor;
    Escritor<T> e(s.Bitmap, s.Larg, s.Alt);
    const uchar *bits = motivo.constBits();
    const qsizetype bytesPorLinha = motivo.bytesPerLine();
    if (s.Larg <= motivo.width() && s.Alt <= motivo.height())
        return copia(e, Motivo<false>{bits, bytesPorLinha, motivo.width(), motivo.height()});
    return copia(e, Motivo<true>{bits, bytesPorLinha, motivo.width(), motivo.height()});
}

// The last pixel that the plain order reads: the last row of the last column that has any.
template <bool Recorta>
QRgb UltimaCor(const Motivo<Recorta> &m, Regiao r, int Larg, int Alt, QRgb cor) {
    for (int X = UltimaColuna(r, Larg); X >= 0; --X) {
        const Intervalo linhas = LinhasDaColuna(r, X, Alt);
        if (linhas.primeira <= linhas.ultima)
            return m.Linha(linhas.ultima)[m.Coluna(X)];
    }
    return cor;
}

// Copies each motif pixel of the region to its positions, X ascending, then Y ascending, then
// in table order: where two writes meet, the later one stays.
template <const auto &T, bool Recorta>
QRgb PorColunas(const Escritor<T> &e, const Motivo<Recorta> &m, Regiao regiao, int Larg, int Alt,
                QRgb cor) {
    const int ultimaColuna = UltimaColuna(regiao, Larg);
    for (int X = 0; X <= ultimaColuna; ++X) {
        const auto [primeira, ultima] = LinhasDaColuna(regiao, X, Alt);
        const int xm = m.Coluna(X);
        const auto le = [&m, xm, p = primeira](int i) { return m.Linha(p + i)[xm]; };
        cor = e.template Trecho<0, 1>(X, primeira, ultima - primeira + 1, le, cor);
    }
    return cor;
}

// For the groups that read the whole motif and whose positions never meet: each table row
// fills its own quadrant or block of the cell, for any size of motif, so the order of the
// writes cannot show.
template <const auto &T> QRgb CopiaMotivo(Estado &s) {
    return ComCelulaEMotivo<T>(s, [&s](Escritor<T> &e, const auto &m) {
        e.Faixas(m, Regiao::Tudo, s.Larg, s.Alt);
        return UltimaCor(m, Regiao::Tudo, s.Larg, s.Alt, s.Cor);
    });
}

// The contested pixels for this group and the present sizes: kept from the last run when
// nothing changed, else worked out anew. Null when there is no room for the list.
template <const auto &T>
const std::vector<TrechoDisputado> *Disputas(Estado &s, const Escritor<T> &e, int32_t grupo,
                                             Regiao regiao) {
    DisputasDaCelula &d = s.Disputas;
    const QSize celula = s.Bitmap.size();
    if (d.grupo == grupo && d.Larg == s.Larg && d.Alt == s.Alt && d.celula == celula)
        return &d.trechos;
    d.grupo = 0;
    try {
        e.Disputas(d.trechos, regiao, s.Larg, s.Alt);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    d.grupo = grupo;
    d.Larg = s.Larg;
    d.Alt = s.Alt;
    d.celula = celula;
    return &d.trechos;
}

// For the groups that read part of the motif and write some cell pixels more than once: the
// region is copied along scan lines, which may leave the wrong write last on a pixel written
// twice, and then each such pixel gets the write that the plain order (X, then Y, then table
// order) leaves last. Every other pixel has just one write, which order cannot change. Without
// room for the list, the copy goes in the plain order.
template <const auto &T> QRgb CopiaRegiao(Estado &s, int32_t grupo, Regiao regiao) {
    return ComCelulaEMotivo<T>(s, [&](Escritor<T> &e, const auto &m) {
        const std::vector<TrechoDisputado> *disputas = Disputas<T>(s, e, grupo, regiao);
        if (!disputas)
            return PorColunas(e, m, regiao, s.Larg, s.Alt, s.Cor);
        e.Faixas(m, regiao, s.Larg, s.Alt);
        for (const TrechoDisputado &t : *disputas)
            e.Escreve(t, m);
        return UltimaCor(m, regiao, s.Larg, s.Alt, s.Cor);
    });
}

// Greys thumbnail pixel (X, Y) for X from 0 to Larg - 1 and Y from primeira(X) to ultima(X),
// inclusive; pixels outside the thumbnail are dropped.
template <typename Linhas> void SombreiaColunas(Estado &s, Linhas linhas) {
    QImage &mini = s.Image1;
    const int largura = std::min(s.Larg, mini.width());
    if (largura <= 0 || mini.height() <= 0)
        return;
    uchar *bits = mini.bits();
    const qsizetype bytesPorLinha = mini.bytesPerLine();
    for (int X = 0; X < largura; ++X) {
        const auto [primeira, ultima] = linhas(X);
        const int de = std::max(primeira, 0);
        const int ate = std::min(ultima, mini.height() - 1);
        for (int Y = de; Y <= ate; ++Y)
            reinterpret_cast<QRgb *>(bits + Y * bytesPorLinha)[X] = Cinza;
    }
}

// The pixels strictly above the diagonal from the top-left corner (column 0 gets none). The
// bound on Y does not involve Alt, so a motif wider than high is greyed below its last row too.
void SombreiaAcimaDaDiagonal(Estado &s) {
    SombreiaColunas(s, [](int X) { return std::pair{0, X - 1}; });
}

// The pixels with X + Y >= Alt, strictly below the other diagonal.
void SombreiaAbaixoDaOutraDiagonal(Estado &s) {
    SombreiaColunas(s, [Alt = s.Alt](int X) { return std::pair{Alt - X, Alt - 1}; });
}

void SombreiaQuarto(Estado &s) {
    SombreiaAcimaDaDiagonal(s);
    SombreiaAbaixoDaOutraDiagonal(s);
}

QSize CelulaDoisPorUm(Estado &s) {
    return {2 * s.Larg, s.Alt};
}
QSize CelulaDoisPorDois(Estado &s) {
    return {2 * s.Larg, 2 * s.Alt};
}
QSize CelulaQuatroPorUm(Estado &s) {
    return {4 * s.Larg, s.Alt};
}

} // namespace

// Klein, Möbius, D2(22), D(442) and D4(2) leave the last colour read in the shared Cor; the
// other routines keep theirs to themselves.

void DesenvolveAnel(Estado &s) {
    CopiaMotivo<tabela::Anel>(s);
    Tessamura(s, s.Bitmap);
}

void DesenvolveKlein(Estado &s) {
    s.Cor = CopiaMotivo<tabela::Klein>(s);
    Tessamura(s, s.Bitmap);
}

void DesenvolveMobius(Estado &s) {
    s.Cor = CopiaMotivo<tabela::Mobius>(s);
    Tessamura(s, s.Bitmap);
}

void DesenvolveS2222(Estado &s) {
    CopiaMotivo<tabela::S2222>(s);
    Tessamura(s, s.Bitmap);
}

void DesenvolveP22(Estado &s) {
    CopiaMotivo<tabela::P22>(s);
    Tessamura(s, s.Bitmap);
}

void DesenvolveD2222(Estado &s) {
    CopiaMotivo<tabela::D2222>(s);
    Tessamura(s, s.Bitmap);
}

void DesenvolveD22(Estado &s) {
    CopiaMotivo<tabela::D22>(s);
    Tessamura(s, s.Bitmap);
}

void DesenvolveD222(Estado &s) {
    s.Cor = CopiaRegiao<tabela::D222>(s, 9, Regiao::Triangulo);
    Tessamura(s, s.Bitmap);
}

void DesenvolveS442(Estado &s) {
    CopiaRegiao<tabela::S442>(s, 10, Regiao::Triangulo);
    Tessamura(s, s.Bitmap);
}

void DesenvolveD442(Estado &s) {
    s.Cor = CopiaRegiao<tabela::D442>(s, 11, Regiao::Quarto);
    Tessamura(s, s.Bitmap);
}

void DesenvolveD42(Estado &s) {
    s.Cor = CopiaRegiao<tabela::D42>(s, 12, Regiao::Quarto);
    Tessamura(s, s.Bitmap);
}

bool AnelClick(Estado &s) {
    return CliqueDeGrupo(s, 2, CelulaDoisPorUm, DesenvolveAnel, nullptr);
}
bool KleinClick(Estado &s) {
    return CliqueDeGrupo(s, 3, CelulaDoisPorUm, DesenvolveKlein, nullptr);
}
bool MobiusClick(Estado &s) {
    return CliqueDeGrupo(s, 4, CelulaDoisPorDois, DesenvolveMobius, nullptr);
}
bool S2222Click(Estado &s) {
    return CliqueDeGrupo(s, 5, CelulaDoisPorUm, DesenvolveS2222, nullptr);
}
bool P22Click(Estado &s) {
    return CliqueDeGrupo(s, 6, CelulaDoisPorDois, DesenvolveP22, nullptr);
}
bool D2222Click(Estado &s) {
    return CliqueDeGrupo(s, 7, CelulaDoisPorDois, DesenvolveD2222, nullptr);
}
bool D22Click(Estado &s) {
    return CliqueDeGrupo(s, 8, CelulaQuatroPorUm, DesenvolveD22, nullptr);
}
bool D222Click(Estado &s) {
    return CliqueDeGrupo(s, 9, CelulaDoisPorDois, DesenvolveD222, SombreiaAcimaDaDiagonal);
}
bool S442Click(Estado &s) {
    return CliqueDeGrupo(s, 10, CelulaDoisPorDois, DesenvolveS442, SombreiaAcimaDaDiagonal);
}
bool D442Click(Estado &s) {
    return CliqueDeGrupo(s, 11, CelulaDoisPorDois, DesenvolveD442, SombreiaQuarto);
}
bool D42Click(Estado &s) {
    return CliqueDeGrupo(s, 12, CelulaDoisPorDois, DesenvolveD42, SombreiaQuarto);
}

} // namespace tessamura
