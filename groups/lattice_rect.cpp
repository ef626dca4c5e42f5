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

// Copies each motif pixel of the region to its positions, X ascending, then Y ascending, then
// in table order: where two writes meet, the later one stays. Positions off the cell are
// dropped. Returns the value read last (`cor` when nothing is read).
template <const auto &T> uint32_t PorTabela(Construcao &c, Regiao regiao, uint32_t cor) {
    const int Larg = c.Larg, Alt = c.Alt;
    // The table is a template argument so that its coefficients (0 or ±1) fold into the
    // arithmetic.
    const auto escreve = [&]<std::size_t... k>(std::index_sequence<k...>, int X, int Y) {
        constexpr auto valor = [](Termo t, int X, int Y, int Larg, int Alt) {
            return t.x * X + t.y * Y + t.l * Larg + t.a * Alt + t.k;
        };
        (c.Bitmap.Escreve(valor(T[k].coluna, X, Y, Larg, Alt), valor(T[k].linha, X, Y, Larg, Alt),
                          cor),
         ...);
    };
    constexpr auto todas =
        std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(T)>>>{};
    for (int X = 0; X <= UltimaColuna(regiao, Larg); ++X) {
        const auto [primeira, ultima] = LinhasDaColuna(regiao, X, Alt);
        for (int Y = primeira; Y <= ultima; ++Y) {
            cor = c.LeMotivo(X, Y);
            escreve(todas, X, Y);
        }
    }
    return cor;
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

// The cell routine of a group of this family (DesenvolveAnel ... DesenvolveD42): its table, the
// part of the motif it reads, and whether it leaves the value read last in the shared Cor
// (Klein, Möbius, D2(22), D(442) and D4(2) do; the others keep theirs to themselves).
template <const auto &T, Regiao R, bool GuardaCor> void Desenvolve(Construcao &c) {
    const uint32_t cor = PorTabela<T>(c, R, c.Cor);
    if (GuardaCor)
        c.Cor = cor;
}

} // namespace

const std::array<Grupo, 11> &GruposRetangulares() {
    using namespace tabela;
    constexpr Regiao Tudo = Regiao::Tudo, Triangulo = Regiao::Triangulo, Quarto = Regiao::Quarto;
    // The quarter-turns carry the motif's width onto its height. D2(22) reads the triangle on
    // and below the diagonal, which with its half-turn covers the motif only when it is square:
    // a wider motif leaves the rest white, a higher one gives copies that overlap.
    constexpr const char *Quadrado = "a motif that is not square gives an incomplete pattern";
    constexpr const char *MaisLargo = "a motif wider than high leaves part of the pattern white";
    // clang-format off
    static const std::array<Grupo, 11> grupos{{
        {2, "Anel", "Anel", {"**", "parallel mirror lines"},
         CelulaDoisPorUm, Desenvolve<Anel, Tudo, false>, nullptr},
        {3, "Klein", "Klein", {"××", "parallel glide reflections"},
         CelulaDoisPorUm, Desenvolve<Klein, Tudo, true>, nullptr},
        {4, "Mobius", "Möbius", {"22×", "glide reflections in two directions, half-turns"},
         CelulaDoisPorDois, Desenvolve<Mobius, Tudo, true>, nullptr},
        {5, "S2222", "S2222", {"2222", "four kinds of half-turn centre"},
         CelulaDoisPorUm, Desenvolve<S2222, Tudo, false>, nullptr},
        {6, "P22", "P22", {"22×", "half-turns and glide reflections"},
         CelulaDoisPorDois, Desenvolve<P22, Tudo, false>, nullptr},
        {7, "D2222", "D(2222)", {"*2222", "mirrors in two directions, half-turns where they cross"},
         CelulaDoisPorDois, Desenvolve<D2222, Tudo, false>, nullptr},
        {8, "D22", "D22", {"22*", "mirrors in one direction, half-turns between them"},
         CelulaQuatroPorUm, Desenvolve<D22, Tudo, false>, nullptr},
        {9, "D222", "D2(22)",
         {"2*22", "mirrors in two directions and half-turns off them", MaisLargo},
         CelulaDoisPorDois, Desenvolve<D222, Triangulo, true>, SombreiaAcimaDaDiagonal},
        {10, "S442", "S442", {"442", "quarter-turns and half-turns", Quadrado},
         CelulaDoisPorDois, Desenvolve<S442, Triangulo, false>, SombreiaAcimaDaDiagonal},
        {11, "D442", "D(442)",
         {"*442", "the mirrors of a square: every turn centre on a mirror", Quadrado},
         CelulaDoisPorDois, Desenvolve<D442, Quarto, true>, SombreiaQuarto},
        {12, "D42", "D4(2)",
         {"4*2", "quarter-turns off the mirrors, half-turns on them", Quadrado},
         CelulaDoisPorDois, Desenvolve<D42, Quarto, true>, SombreiaQuarto},
    }};
    // clang-format on
    return grupos;
}

} // namespace tessamura
