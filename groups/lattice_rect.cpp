#include "lattice_rect.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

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

// The part of the motif that a group reads when it does not read all of it: columns 0 to
// UltimaColuna, and in column X the rows that LinhasDaColuna gives, all bounds inclusive.
enum class Regiao {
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
    case Regiao::Triangulo:
        return {X, Alt - 1};
    case Regiao::Quarto:
        return {X, Alt - 1 - X};
    }
    return {0, -1};
}

// Writes motif pixels to every position of table T, in table order. The table is a template
// argument so that its coefficients (0 or ±1) fold into the index arithmetic.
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
    // i-th read by `le(i)`; returns the last colour, or `cor` when n is 0.
    template <int dX, int dY, typename Le> QRgb Trecho(int X, int Y, int n, Le le, QRgb cor) const {
        if (n <= 0)
            return cor;
        if (Dentro(X, Y) && Dentro(X + (n - 1) * dX, Y + (n - 1) * dY))
            return Copia<false, dX, dY>(X, Y, n, le, cor);
        return Copia<true, dX, dY>(X, Y, n, le, cor);
    }

  private:
    QRgb *pixels;
    qsizetype passo; // pixels per scan line
    int largura, altura;
    std::array<int, N> coluna0{}, linha0{};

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
};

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
};

// Copies each motif pixel of the region to its positions, X ascending, then Y ascending, then
// in table order: where two writes meet, the later one stays.
template <const auto &T, bool Recorta>
QRgb PorColunas(const Escritor<T> &e, const Motivo<Recorta> &m, Regiao regiao, int Larg, int Alt,
                QRgb cor) {
    const int ultimaColuna = UltimaColuna(regiao, Larg);
    for (int X = 0; X <= ultimaColuna; ++X) {
        const auto [primeira, ultima] = LinhasDaColuna(regiao, X, Alt);
        const int xm = m.Coluna(X);
        const auto le = [&](int i) { return m.Linha(primeira + i)[xm]; };
        cor = e.template Trecho<0, 1>(X, primeira, ultima - primeira + 1, le, cor);
    }
    return cor;
}

// The same copy row by row of the motif, for the groups whose positions never meet: the
// order of writes then cannot show, and both pictures are walked along their scan lines.
template <const auto &T, bool Recorta>
QRgb PorLinhas(const Escritor<T> &e, const Motivo<Recorta> &m, int Larg, int Alt, QRgb cor) {
    for (int Y = 0; Y < Alt; ++Y) {
        const QRgb *origem = m.Linha(Y);
        cor = e.template Trecho<1, 0>(
            0, Y, Larg, [&](int X) { return origem[m.Coluna(X)]; }, cor);
    }
    return cor;
}

// Runs `copia(escritor, motivo)` on the cell and the motif; returns the last colour read (`Cor`
// when nothing was read).
template <const auto &T, typename Copia> QRgb ComCelulaEMotivo(Estado &s, Copia copia) {
    const QImage &motivo = s.Image3;
    if (s.Bitmap.isNull() || motivo.isNull() || s.Larg <= 0 || s.Alt <= 0)
        return s.Cor;
    const Escritor<T> e(s.Bitmap, s.Larg, s.Alt);
    const uchar *bits = motivo.constBits();
    const qsizetype bytesPorLinha = motivo.bytesPerLine();
    if (s.Larg <= motivo.width() && s.Alt <= motivo.height())
        return copia(e, Motivo<false>{bits, bytesPorLinha, motivo.width(), motivo.height()});
    return copia(e, Motivo<true>{bits, bytesPorLinha, motivo.width(), motivo.height()});
}

// For the groups that read the whole motif and whose positions never meet.
template <const auto &T> QRgb CopiaMotivo(Estado &s) {
    return ComCelulaEMotivo<T>(s, [&s](const Escritor<T> &e, const auto &m) {
        return PorLinhas(e, m, s.Larg, s.Alt, s.Cor);
    });
}

// For the groups that read part of the motif and write some cell pixels more than once.
template <const auto &T> QRgb CopiaRegiao(Estado &s, Regiao regiao) {
    return ComCelulaEMotivo<T>(s, [&s, regiao](const Escritor<T> &e, const auto &m) {
        return PorColunas(e, m, regiao, s.Larg, s.Alt, s.Cor);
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
    s.Cor = CopiaRegiao<tabela::D222>(s, Regiao::Triangulo);
    Tessamura(s, s.Bitmap);
}

void DesenvolveS442(Estado &s) {
    CopiaRegiao<tabela::S442>(s, Regiao::Triangulo);
    Tessamura(s, s.Bitmap);
}

void DesenvolveD442(Estado &s) {
    s.Cor = CopiaRegiao<tabela::D442>(s, Regiao::Quarto);
    Tessamura(s, s.Bitmap);
}

void DesenvolveD42(Estado &s) {
    s.Cor = CopiaRegiao<tabela::D42>(s, Regiao::Quarto);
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
