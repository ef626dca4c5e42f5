#include "lattice_rect.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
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

// Anel's top row above the motif mirrored across its middle column and moved down by Alt, with
// the motif itself moved by (Larg, Alt) beside it: the rows of mirror images are shifted by half
// a cell against each other.
constexpr std::array<Posicao, 4> Dx{{
    {X, Y},
    {2 * Larg - 1 - X, Y},
    {Larg - 1 - X, Alt + Y},
    {Larg + X, Alt + Y},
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

// The seven borders (groups 19 to 25). Each strip is one cell high; the cell repeats along it.

constexpr std::array<Posicao, 1> Hop{{
    {X, Y},
}};

// A pattern turned upside down each copy along: a glide along the strip's middle.
constexpr std::array<Posicao, 2> Step{{
    {X, Y},
    {Larg + X, Alt - 1 - Y},
}};

constexpr std::array<Posicao, 2> Sidle{{
    {X, Y},
    {2 * Larg - 1 - X, Y},
}};

constexpr std::array<Posicao, 2> SpinningHop{{
    {X, Y},
    {2 * Larg - 1 - X, Alt - 1 - Y},
}};

constexpr std::array<Posicao, 4> SpinningSidle{{
    {X, Y},
    {2 * Larg - 1 - X, Y},
    {2 * Larg + X, Alt - 1 - Y},
    {4 * Larg - 1 - X, Alt - 1 - Y},
}};

constexpr std::array<Posicao, 2> Jump{{
    {X, Y},
    {X, 2 * Alt - 1 - Y},
}};

constexpr std::array<Posicao, 4> SpinningJump{{
    {X, Y},
    {2 * Larg - 1 - X, Y},
    {X, 2 * Alt - 1 - Y},
    {2 * Larg - 1 - X, 2 * Alt - 1 - Y},
}};

} // namespace tabela

// The part of the motif that a group reads: columns 0 to UltimaColuna, and in column X the
// rows that LinhasDaColuna gives. All bounds are inclusive.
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

// The motif columns or rows v for which t (with `Larg`, `Alt` and the other coordinate left out)
// falls in 0 .. limite - 1: t is ±v plus a constant.
Intervalo Alcance(Termo t, int coeficiente, int Larg, int Alt, int limite) {
    const int64_t c = int64_t{t.l} * Larg + int64_t{t.a} * Alt + t.k;
    const int64_t de = coeficiente > 0 ? -c : c - limite + 1;
    const int64_t ate = coeficiente > 0 ? limite - 1 - c : c;
    auto corta = [](int64_t v) {
        return int(std::clamp<int64_t>(v, INT32_MIN + 1, INT32_MAX - 1));
    };
    return {corta(de), corta(ate)};
}

Intervalo Corta(Intervalo a, Intervalo b) {
    return {std::max(a.primeira, b.primeira), std::min(a.ultima, b.ultima)};
}

// For one table entry, the motif pixels (X, Y) whose write lands on the plane: a rectangle.
struct Retangulo {
    Intervalo X, Y;
};

template <std::size_t N>
std::array<Retangulo, N> Alcances(const std::array<Posicao, N> &tabela, int Larg, int Alt,
                                  int largura, int altura) {
    std::array<Retangulo, N> r;
    for (std::size_t k = 0; k < N; ++k) {
        r[k] = {{INT32_MIN + 1, INT32_MAX - 1}, {INT32_MIN + 1, INT32_MAX - 1}};
        for (const auto &[t, limite] :
             {std::pair{tabela[k].coluna, largura}, std::pair{tabela[k].linha, altura}}) {
            Intervalo &v = t.x != 0 ? r[k].X : r[k].Y;
            v = Corta(v, Alcance(t, t.x != 0 ? t.x : t.y, Larg, Alt, limite));
        }
    }
    return r;
}

// A table entry with the motif's size put in: the cell position of motif pixel (X, Y) is
// (cx·X + cy·Y + c0, rx·X + ry·Y + r0).
struct Linear {
    int cx, cy, c0, rx, ry, r0;
};

// Copies each motif pixel of the region to its positions, X ascending, then Y ascending, then
// in table order: where two writes meet, the later one stays. Positions off the plane are
// dropped, and so neither the motif pixels all of whose positions fall off it nor the positions
// of a column that all fall off it are worked out: a plane that holds only the top-left part of
// a large cell costs what that part holds.
template <const auto &T> void PorTabela(Construcao &c, Regiao regiao) {
    const int Larg = c.Larg, Alt = c.Alt;
    constexpr std::size_t N = std::tuple_size_v<std::remove_cvref_t<decltype(T)>>;
    std::array<Linear, N> linear;
    for (std::size_t k = 0; k < N; ++k) {
        const Termo col = T[k].coluna, lin = T[k].linha;
        linear[k] = {col.x, col.y, col.l * Larg + col.a * Alt + col.k,
                     lin.x, lin.y, lin.l * Larg + lin.a * Alt + lin.k};
    }
    const auto alcances = Alcances(T, Larg, Alt, c.Bitmap.largura, c.Bitmap.altura);
    Intervalo colunas{INT32_MAX, INT32_MIN};
    for (const Retangulo &r : alcances)
        if (r.X.primeira <= r.X.ultima && r.Y.primeira <= r.Y.ultima)
            colunas = {std::min(colunas.primeira, r.X.primeira),
                       std::max(colunas.ultima, r.X.ultima)};
    colunas = Corta(colunas, {0, UltimaColuna(regiao, Larg)});
    std::array<const Linear *, N> ativas;
    for (int X = colunas.primeira; X <= colunas.ultima; ++X) {
        // The entries that write some row of this column onto the plane, in table order, and
        // those rows.
        const Intervalo lidas = LinhasDaColuna(regiao, X, Alt);
        std::size_t n = 0;
        Intervalo linhas{INT32_MAX, INT32_MIN};
        for (std::size_t k = 0; k < N; ++k) {
            const Retangulo &r = alcances[k];
            const Intervalo y = Corta(r.Y, lidas);
            if (X >= r.X.primeira && X <= r.X.ultima && y.primeira <= y.ultima) {
                ativas[n++] = &linear[k];
                linhas = {std::min(linhas.primeira, y.primeira), std::max(linhas.ultima, y.ultima)};
            }
        }
        const auto [primeira, ultima] = linhas;
        for (int Y = primeira; Y <= ultima; ++Y) {
            const uint32_t cor = c.LeMotivo(X, Y);
            for (std::size_t i = 0; i < n; ++i) {
                const Linear &e = *ativas[i];
                c.Bitmap.Escreve(e.cx * X + e.cy * Y + e.c0, e.rx * X + e.ry * Y + e.r0, cor);
            }
        }
    }
}

// The pixels strictly above the diagonal from the top-left corner (column 0 gets none). The
// bound on Y does not involve Alt, so a motif wider than high is greyed below its last row too.
void SombreiaAcimaDaDiagonal(const Tamanhos &t, std::vector<FaixaCinza> &cinza) {
    for (int32_t X = 0; X < t.Larg; ++X)
        cinza.push_back({X, 0, X - 1});
}

// The pixels with X + Y >= Alt, strictly below the other diagonal.
void SombreiaAbaixoDaOutraDiagonal(const Tamanhos &t, std::vector<FaixaCinza> &cinza) {
    for (int32_t X = 0; X < t.Larg; ++X)
        cinza.push_back({X, t.Alt - X, t.Alt - 1});
}

void SombreiaQuarto(const Tamanhos &t, std::vector<FaixaCinza> &cinza) {
    SombreiaAcimaDaDiagonal(t, cinza);
    SombreiaAbaixoDaOutraDiagonal(t, cinza);
}

QSize CelulaDoisPorUm(Tamanhos &t) {
    return {2 * t.Larg, t.Alt};
}
QSize CelulaDoisPorDois(Tamanhos &t) {
    return {2 * t.Larg, 2 * t.Alt};
}
QSize CelulaQuatroPorUm(Tamanhos &t) {
    return {4 * t.Larg, t.Alt};
}
QSize CelulaUmPorUm(Tamanhos &t) {
    return {t.Larg, t.Alt};
}
QSize CelulaUmPorDois(Tamanhos &t) {
    return {t.Larg, 2 * t.Alt};
}

// The elements of one cell, for the motif of t. Each is the line, glide or centre that the
// table's writes make, as the Parts read them: between two columns at Larg - 1/2, through a
// motif's middle at (Larg - 1)/2. A pattern whose motif is not square keeps only some of those
// of a square one (tested pixel by pixel against the canvas).

struct Medidas {
    double L, A; // Larg and Alt
    bool quadrado, maisLargo;
    explicit Medidas(const Tamanhos &t)
        : L(t.Larg), A(t.Alt), quadrado(t.Larg == t.Alt), maisLargo(t.Larg > t.Alt) {}
};

// The mirrors along the borders between the copies of the motif, x = i Larg - 1/2, in a cell two
// copies wide, and (with `horizontais`) y = j Alt - 1/2 in one two copies high.
void EspelhosNasJuntas(const Medidas &m, bool horizontais, std::vector<Elemento> &e) {
    e.push_back(EspelhoVertical(-0.5));
    e.push_back(EspelhoVertical(m.L - 0.5));
    if (horizontais) {
        e.push_back(EspelhoHorizontal(-0.5));
        e.push_back(EspelhoHorizontal(m.A - 0.5));
    }
}

// Turn centres at the corners of the copies of the motif (i Larg - 1/2, j Alt - 1/2) of a cell
// two copies wide and high.
void CentrosNosCantos(const Medidas &m, int ordem, std::vector<Elemento> &e) {
    for (double y : {-0.5, m.A - 0.5})
        for (double x : {-0.5, m.L - 0.5})
            e.push_back(Centro({x, y}, ordem));
}

// Turn centres at the middles of the copies of the motif ((Larg - 1)/2 + i Larg, (Alt - 1)/2 +
// j Alt).
void CentrosNosMeios(const Medidas &m, int ordem, std::vector<Elemento> &e) {
    for (double y : {(m.A - 1) / 2, (m.A - 1) / 2 + m.A})
        for (double x : {(m.L - 1) / 2, (m.L - 1) / 2 + m.L})
            e.push_back(Centro({x, y}, ordem));
}

// Glide axes through the middles of the copies of the motif, upright by Alt (`verticais`) and
// level by Larg (`horizontais`).
void DeslizamentosNosMeios(const Medidas &m, bool verticais, bool horizontais,
                           std::vector<Elemento> &e) {
    if (verticais)
        for (double x : {(m.L - 1) / 2, (m.L - 1) / 2 + m.L})
            e.push_back(DeslizamentoVertical(x, m.A));
    if (horizontais)
        for (double y : {(m.A - 1) / 2, (m.A - 1) / 2 + m.A})
            e.push_back(DeslizamentoHorizontal(y, m.L));
}

void SimetriaAnel(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    EspelhosNasJuntas(Medidas(t), false, e);
}

void SimetriaKlein(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    const Medidas m(t);
    for (double y : {(m.A - 1) / 2, m.A - 0.5})
        e.push_back(DeslizamentoHorizontal(y, m.L));
}

void SimetriaMobius(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    const Medidas m(t);
    DeslizamentosNosMeios(m, true, true, e);
    CentrosNosCantos(m, 2, e);
}

void SimetriaS2222(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    const Medidas m(t);
    for (double y : {-0.5, (m.A - 1) / 2})
        for (double x : {-0.5, m.L - 0.5})
            e.push_back(Centro({x, y}, 2));
}

void SimetriaP22(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    const Medidas m(t);
    for (double y : {(m.A - 1) / 2, (m.A - 1) / 2 + m.A})
        for (double x : {-0.5, m.L - 0.5})
            e.push_back(Centro({x, y}, 2));
    DeslizamentosNosMeios(m, true, false, e);
    for (double y : {-0.5, m.A - 0.5})
        e.push_back(DeslizamentoHorizontal(y, m.L));
}

void SimetriaD2222(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    const Medidas m(t);
    EspelhosNasJuntas(m, true, e);
    CentrosNosCantos(m, 2, e);
}

// The cell is four copies of the motif wide.
void SimetriaD22(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    const Medidas m(t);
    for (double x : {m.L - 0.5, 3 * m.L - 0.5})
        e.push_back(EspelhoVertical(x));
    for (double y : {-0.5, (m.A - 1) / 2}) {
        for (double x : {-0.5, 2 * m.L - 0.5})
            e.push_back(Centro({x, y}, 2));
        e.push_back(DeslizamentoHorizontal(y, 2 * m.L));
    }
}

// Whatever the motif's shape: its copies are mirror images of one another across the borders,
// and the half-turn in each copy holds as the overlapping writes fall.
void SimetriaD222(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    const Medidas m(t);
    EspelhosNasJuntas(m, true, e);
    CentrosNosCantos(m, 2, e);
    CentrosNosMeios(m, 2, e);
    DeslizamentosNosMeios(m, true, true, e);
}

// A motif that is not square has no quarter-turn left; the half-turns at the corners stay, and
// a wider one keeps those at the middles.
void SimetriaS442(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    const Medidas m(t);
    CentrosNosCantos(m, m.quadrado ? 4 : 2, e);
    if (m.quadrado || m.maisLargo)
        CentrosNosMeios(m, 2, e);
}

// A motif that is not square keeps the mirrors along the borders and the half-turns where they
// cross; a wider one, or one a single pixel higher than wide, also the half-turns at the middles
// and the glides through them.
void SimetriaD442(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    const Medidas m(t);
    EspelhosNasJuntas(m, true, e);
    CentrosNosCantos(m, m.quadrado ? 4 : 2, e);
    if (m.quadrado || m.maisLargo || m.A == m.L + 1) {
        CentrosNosMeios(m, 2, e);
        DeslizamentosNosMeios(m, true, true, e);
    }
    if (m.quadrado)
        for (double k : {0.0, m.L}) {
            // The diagonals of each copy of the motif.
            e.push_back(EspelhoAoLongo({k, 0}, {k + 1, 1}));
            e.push_back(EspelhoAoLongo({k + m.L - 1, 0}, {k + m.L - 2, 1}));
        }
}

// A motif that is not square keeps the mirrors along the borders and the half-turns where they
// cross; a wider one also the half-turns at the middles and the glides through them.
void SimetriaD42(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    const Medidas m(t);
    EspelhosNasJuntas(m, true, e);
    CentrosNosCantos(m, 2, e);
    if (m.quadrado || m.maisLargo) {
        CentrosNosMeios(m, m.quadrado ? 4 : 2, e);
        DeslizamentosNosMeios(m, true, true, e);
    }
    if (m.quadrado)
        for (double k : {0.0, m.L}) {
            // Slanting glides halfway between the quarter-turn centres: what the quarter-turns
            // and the mirrors make together.
            e.push_back(
                DeslizamentoAoLongo({k + m.L / 2, 0}, {k + m.L / 2 + 1, 1}, {m.L / 2, m.L / 2}));
            e.push_back(DeslizamentoAoLongo({k + m.L / 2 - 1, 0}, {k + m.L / 2 - 2, 1},
                                            {-m.L / 2, m.L / 2}));
        }
}

void SimetriaDx(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    const Medidas m(t);
    EspelhosNasJuntas(m, false, e);
    DeslizamentosNosMeios(m, true, false, e);
}

// The elements of one cell of a border, in the cell's coordinates: a strip one cell high, which
// repeats only along itself. Its mirrors across run the strip's height, `altura`; a mirror or a
// glide along it runs the picture's width.

// Mirrors across the strip, one at each x of `em`.
void EspelhosAtravessados(double altura, std::initializer_list<double> em,
                          std::vector<Elemento> &e) {
    for (double x : em) {
        Elemento espelho = EspelhoVertical(x);
        espelho.de = {x, -0.5};
        espelho.ate = {x, altura - 0.5};
        espelho.reta = false;
        e.push_back(espelho);
    }
}

void SimetriaStep(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    const Medidas m(t);
    e.push_back(DeslizamentoHorizontal((m.A - 1) / 2, m.L));
}

void SimetriaSidle(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    const Medidas m(t);
    EspelhosAtravessados(m.A, {-0.5, m.L - 0.5}, e);
}

void SimetriaSpinningHop(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    const Medidas m(t);
    for (double x : {-0.5, m.L - 0.5})
        e.push_back(Centro({x, (m.A - 1) / 2}, 2));
}

// The cell is four copies of the motif long: mirrors between the first two and the last two,
// half-turns halfway between the mirrors, and the glide that the two make together.
void SimetriaSpinningSidle(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    const Medidas m(t);
    EspelhosAtravessados(m.A, {m.L - 0.5, 3 * m.L - 0.5}, e);
    for (double x : {-0.5, 2 * m.L - 0.5})
        e.push_back(Centro({x, (m.A - 1) / 2}, 2));
    e.push_back(DeslizamentoHorizontal((m.A - 1) / 2, 2 * m.L));
}

void SimetriaJump(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    e.push_back(EspelhoHorizontal(Medidas(t).A - 0.5));
}

void SimetriaSpinningJump(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    const Medidas m(t);
    EspelhosAtravessados(2 * m.A, {-0.5, m.L - 0.5}, e);
    e.push_back(EspelhoHorizontal(m.A - 0.5));
    for (double x : {-0.5, m.L - 0.5})
        e.push_back(Centro({x, m.A - 0.5}, 2));
}

// The cell routine of a group of this family (DesenvolveAnel ... DesenvolveD42): its table and
// the part of the motif it reads.
template <const auto &T, Regiao R> void Desenvolve(Construcao &c) {
    PorTabela<T>(c, R);
}

} // namespace

std::span<const Grupo> GruposRetangulares() {
    using namespace tabela;
    constexpr Regiao Tudo = Regiao::Tudo, Triangulo = Regiao::Triangulo, Quarto = Regiao::Quarto;
    // The quarter-turns carry the motif's width onto its height. D2(22) reads the triangle on
    // and below the diagonal, which with its half-turn covers the motif only when it is square:
    // a wider motif leaves the rest white, a higher one gives copies that overlap.
    constexpr const char *Quadrado = "a motif that is not square gives an incomplete pattern";
    constexpr const char *MaisLargo = "a motif wider than high leaves part of the pattern white";
    // Two buttons make the same kind of pattern; the last button makes the one kind that the
    // others miss.
    constexpr const char *MesmoQueP22 =
        "Möbius and P22 make the same kind of pattern (22×), with the motif placed differently; "
        "D(×) completes the seventeen groups.";
    // clang-format off
    static const Grupo grupos[]{
        {2, "Anel", "Anel", {40, 31, 4},
         {"**", "parallel mirror lines"},
         SimetriaAnel,
         CelulaDoisPorUm, Desenvolve<Anel, Tudo>, nullptr},
        {3, "Klein", "Klein", {75, 30, 1},
         {"××", "parallel glide reflections"},
         SimetriaKlein,
         CelulaDoisPorUm, Desenvolve<Klein, Tudo>, nullptr},
        {4, "Mobius", "Möbius", {110, 30, 2},
         {"22×", "glide reflections in two directions, half-turns", nullptr, MesmoQueP22},
         SimetriaMobius,
         CelulaDoisPorDois, Desenvolve<Mobius, Tudo>, nullptr},
        {5, "S2222", "S2222", {145, 30, 5},
         {"2222", "four kinds of half-turn centre"},
         SimetriaS2222,
         CelulaDoisPorUm, Desenvolve<S2222, Tudo>, nullptr},
        {6, "P22", "P22", {180, 30, 6},
         {"22×", "half-turns and glide reflections"},
         SimetriaP22,
         CelulaDoisPorDois, Desenvolve<P22, Tudo>, nullptr},
        {7, "D2222", "D(2222)", {215, 30, 7},
         {"*2222", "mirrors in two directions, half-turns where they cross"},
         SimetriaD2222,
         CelulaDoisPorDois, Desenvolve<D2222, Tudo>, nullptr},
        {8, "D22", "D22", {250, 30, 8},
         {"22*", "mirrors in one direction, half-turns between them"},
         SimetriaD22,
         CelulaQuatroPorUm, Desenvolve<D22, Tudo>, nullptr},
        {9, "D222", "D2(22)", {285, 28, 9},
         {"2*22", "mirrors in two directions and half-turns off them", MaisLargo},
         SimetriaD222,
         CelulaDoisPorDois, Desenvolve<D222, Triangulo>, SombreiaAcimaDaDiagonal},
        {10, "S442", "S442", {320, 30, 3},
         {"442", "quarter-turns and half-turns", Quadrado},
         SimetriaS442,
         CelulaDoisPorDois, Desenvolve<S442, Triangulo>, SombreiaAcimaDaDiagonal},
        {11, "D442", "D(442)", {355, 30, 10},
         {"*442", "the mirrors of a square: every turn centre on a mirror", Quadrado},
         SimetriaD442,
         CelulaDoisPorDois, Desenvolve<D442, Quarto>, SombreiaQuarto},
        {12, "D42", "D4(2)", {390, 31, 11},
         {"4*2", "quarter-turns off the mirrors, half-turns on them", Quadrado},
         SimetriaD42,
         CelulaDoisPorDois, Desenvolve<D42, Quarto>, SombreiaQuarto},
        {18, "Dx", "D(×)", {713, 30, 17},
         {"*×", "parallel mirror lines with glide reflections halfway between them"},
         SimetriaDx,
         CelulaDoisPorDois, Desenvolve<Dx, Tudo>, nullptr},
    };
    // clang-format on
    return grupos;
}

std::span<const Grupo> Frisos() {
    using namespace tabela;
    constexpr Regiao Tudo = Regiao::Tudo;
    constexpr Disposicao Faixa = Disposicao::Faixa;
    // They have no button of their own: their place in the panel is not used.
    constexpr Lugar Nenhum{0, 0, 0};
    // clang-format off
    static const Grupo frisos[]{
        {19, "hop", "∞∞", Nenhum,
         {"∞∞", "hop: translations only"},
         nullptr,
         CelulaUmPorUm, Desenvolve<Hop, Tudo>, nullptr, false, nullptr, Faixa, "p1"},
        {20, "step", "∞×", Nenhum,
         {"∞×", "step: a glide along the strip"},
         SimetriaStep,
         CelulaDoisPorUm, Desenvolve<Step, Tudo>, nullptr, false, nullptr, Faixa, "p11g"},
        {21, "sidle", "*∞∞", Nenhum,
         {"*∞∞", "sidle: mirrors across the strip"},
         SimetriaSidle,
         CelulaDoisPorUm, Desenvolve<Sidle, Tudo>, nullptr, false, nullptr, Faixa, "p1m1"},
        {22, "spinning-hop", "22∞", Nenhum,
         {"22∞", "spinning hop: half-turns"},
         SimetriaSpinningHop,
         CelulaDoisPorUm, Desenvolve<SpinningHop, Tudo>, nullptr, false, nullptr, Faixa, "p2"},
        {23, "spinning-sidle", "2*∞", Nenhum,
         {"2*∞", "spinning sidle: mirrors across, half-turns and a glide along"},
         SimetriaSpinningSidle,
         CelulaQuatroPorUm, Desenvolve<SpinningSidle, Tudo>, nullptr, false, nullptr, Faixa,
         "p2mg"},
        {24, "jump", "∞*", Nenhum,
         {"∞*", "jump: a mirror along the strip"},
         SimetriaJump,
         CelulaUmPorDois, Desenvolve<Jump, Tudo>, nullptr, false, nullptr, Faixa, "p11m"},
        {25, "spinning-jump", "*22∞", Nenhum,
         {"*22∞", "spinning jump: mirrors along and across, half-turns"},
         SimetriaSpinningJump,
         CelulaDoisPorDois, Desenvolve<SpinningJump, Tudo>, nullptr, false, nullptr, Faixa,
         "p2mm"},
    };
    // clang-format on
    return frisos;
}

} // namespace tessamura
