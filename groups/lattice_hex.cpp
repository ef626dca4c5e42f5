#include "lattice_hex.h"

#include "simetria_copias.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tessamura {

namespace {

// √3 with the full 64-bit mantissa: the cell's points must round the same way on every run.
long double Raiz3() {
    return sqrtl(3.0L);
}

// The cell routines copy through these, so that every copy can be noted when a record is asked
// for.
void Registra(Construcao &c, const Triangulo &fonte, const Triangulo &destino) {
    if (c.RegistroDestinos)
        c.RegistroDestinos->push_back(destino);
    if (c.Copias)
        c.Copias->push_back({fonte, destino});
}

void CopiaTriangulo(Construcao &c, Point P1, Point P2, Point P3, Point Q1, Point Q2, Point Q3) {
    tessamura::CopiaTriangulo(c.Bitmap, P1, P2, P3, Q1, Q2, Q3);
    Registra(c, {P1, P2, P3}, {Q1, Q2, Q3});
}

void TransladaTriangulo(Construcao &c, Point P1, Point P2, Point P3, Point V) {
    Registra(c, {P1, P2, P3}, tessamura::TransladaTriangulo(c.Bitmap, P1, P2, P3, V));
}

void TransladaQuadrilatero(Construcao &c, Point P1, Point P2, Point P3, Point P4, Point V) {
    const auto destinos = tessamura::TransladaQuadrilatero(c.Bitmap, P1, P2, P3, P4, V);
    Registra(c, {P1, P2, P3}, destinos[0]);
    Registra(c, {P1, P3, P4}, destinos[1]);
}

void RodaTriangulo(Construcao &c, Point P1, Point P2, Point P3, Point C, double Angulo) {
    Registra(c, {P1, P2, P3}, tessamura::RodaTriangulo(c.Bitmap, P1, P2, P3, C, Angulo));
}

void RodaQuadrilatero(Construcao &c, Point P1, Point P2, Point P3, Point P4, Point C,
                      double Angulo) {
    const auto destinos = tessamura::RodaQuadrilatero(c.Bitmap, P1, P2, P3, P4, C, Angulo);
    Registra(c, {P1, P2, P3}, destinos[0]);
    Registra(c, {P1, P3, P4}, destinos[1]);
}

// The cell is W x 2L for every hexagonal group.
QSize TamanhoDaCelula(int32_t L) {
    return QSize(Round(2.0L * L / Raiz3()), 2 * L);
}

// Side of the cell built on the largest equilateral triangle, one side on the motif's left
// edge, that fits the motif: one and a half times that triangle's side.
int32_t LadoDoTriangulo(int32_t Larg, int32_t Alt) {
    const long double r3 = Raiz3();
    if (Alt < 2.0L * Larg / r3)
        return Round(3.0L * Alt / 2);
    return Round((2.0L * Larg / r3) * 3 / 2);
}

// Side of the cell built on the largest right triangle with angles of 30 and 60 degrees, its
// short leg on the motif's left edge, that fits the motif: three times that leg.
int32_t LadoDoMeioTriangulo(int32_t Larg, int32_t Alt) {
    const long double r3 = Raiz3();
    if (Alt < Larg / r3)
        return 3 * Alt;
    return Round((Larg / r3) * 3);
}

QSize DimensionaPeloMenorLado(Tamanhos &t) {
    t.Lado = t.Alt < t.Larg ? t.Alt : t.Larg;
    return TamanhoDaCelula(t.Lado);
}

QSize DimensionaPeloTriangulo(Tamanhos &t) {
    t.Lado = LadoDoTriangulo(t.Larg, t.Alt);
    return TamanhoDaCelula(t.Lado);
}

QSize DimensionaPeloMeioTriangulo(Tamanhos &t) {
    t.Lado = LadoDoMeioTriangulo(t.Larg, t.Alt);
    return TamanhoDaCelula(t.Lado);
}

// The motif row that row Y of the three-fold cell's square shows; `desce` moves the motif down
// by a third of L.
int32_t LinhaDoMotivo333(int32_t Y, int32_t L, bool desce) {
    return desce ? Round(Y - L / 3.0L) : Y;
}

// The white cell with the motif's square of side L + 1 in its top-left corner. Every pixel of
// the square is written once, from the motif alone, so going row by row gives the same square
// as going column by column.
void ComecaCelula333(Construcao &c, bool desce) {
    c.Branqueia();
    const int32_t L = c.Lado;
    const int32_t colunas = std::min(L + 1, c.Bitmap.largura);
    for (int32_t Y = 0; Y <= L && Y < c.Bitmap.altura; ++Y)
        c.motivo.LeLinha(LinhaDoMotivo333(Y, L, desce), colunas, c.Bitmap.Linha(Y));
}

// f(n) for every n from `de` to `ate`, worked out once; outside them INT32_MIN, which no
// coordinate of a pixel equals: the tables below span every column or row that the start writes,
// so what lies outside is sought for nothing.
class Tabela {
  public:
    Tabela() = default;
    template <class F> Tabela(int32_t de, int32_t ate, F f) : de_(de) {
        for (int32_t n = de; n <= ate; ++n)
            valores_.push_back(f(n));
    }
    int32_t operator()(int32_t n) const {
        const int64_t i = int64_t{n} - de_;
        return i >= 0 && i < int64_t(valores_.size()) ? valores_[size_t(i)] : INT32_MIN;
    }

    // The table of the n that gives each value, when no two n give the same one: one lookup
    // instead of a search. Empty when two do.
    std::optional<Tabela> Inversa() const {
        if (valores_.empty())
            return Tabela();
        const auto [menor, maior] = std::minmax_element(valores_.begin(), valores_.end());
        Tabela inversa;
        inversa.de_ = *menor;
        inversa.valores_.assign(size_t(int64_t{*maior} - *menor + 1), INT32_MIN);
        for (size_t i = 0; i < valores_.size(); ++i) {
            int32_t &n = inversa.valores_[size_t(int64_t{valores_[i]} - *menor)];
            if (n != INT32_MIN)
                return std::nullopt;
            n = de_ + int32_t(i);
        }
        return inversa;
    }

  private:
    int32_t de_ = 0;
    std::vector<int32_t> valores_;
};

// The motif rows of the square's rows, worked out once for all the pixels asked for.
template <bool Desce> ValoresIniciais ValorInicial333(const Construcao &c) {
    const int32_t L = c.Lado;
    auto linhas = std::make_shared<const Tabela>(
        0, L, [L](int32_t Y) { return LinhaDoMotivo333(Y, L, Desce); });
    return PixelAPixel([&c, L, linhas](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x > L || y > L)
            return c.Branco;
        return c.LeMotivo(x, (*linhas)(y));
    });
}

// The 120-degree and 60-degree corners of the rhombus that the three-fold cells grow from.
void PontosPadrao333(const Medidas333 &m, int32_t L, Point &P1, Point &P2, Point &P3, Point &P4) {
    P1 = {0, m.t};
    P2 = {0, L - 1};
    P3 = {m.s, m.m};
    P4 = {m.s, 0};
}

// From the rhombus P1 P2 P3 P4 to the whole cell by turns of a third of a turn about its
// corners and shifts along the lattice; S333 and D(333) differ only in what the rhombus holds.
void CompletaCelula333(Construcao &c, const Medidas333 &m, Point &P1, Point &P2, Point &P3,
                       Point &P4, Point &V) {
    const int32_t L = c.Lado;
    // Three rhombi round P3 make a hexagon; one more below it, turned about P2.
    RodaQuadrilatero(c, P1, P2, P3, P4, P3, 120);
    RodaQuadrilatero(c, P1, P2, P3, P4, P3, 240);
    RodaQuadrilatero(c, P1, P2, P3, P4, P2, 240);
    // The top corners, from triangles turned about P1 and P4.
    RodaTriangulo(c, P1, P2, P3, P1, 120);
    RodaTriangulo(c, P1, P3, P4, P4, 120);
    // One lattice step down and right, then the lower rhombus of the hexagon to the bottom
    // corners.
    V = {m.s, m.v};
    TransladaQuadrilatero(c, P1, P2, P3, P4, V);
    P1 = {m.s, m.d};
    P4 = {m.W, L - 1};
    TransladaQuadrilatero(c, P1, P2, P3, P4, V);
    V = {-m.s, m.v};
    TransladaQuadrilatero(c, P1, P2, P3, P4, V);
}

// Greys the columns from `de` to the motif's right edge: no hexagonal group reads them.
void SombreiaDireita(const Tamanhos &t, int32_t de, std::vector<FaixaCinza> &cinza) {
    for (int32_t X = de; X <= t.Larg - 1; ++X)
        cinza.push_back({X, 0, t.Alt - 1});
}

// Greys the motif's columns 0 to s from row 0 to acima(X) and from abaixo(X) to the last row,
// then the columns from s on: what is left clear is the group's fundamental region.
template <class Acima, class Abaixo>
void SombreiaEmVolta(const Tamanhos &t, int32_t s, Acima acima, Abaixo abaixo,
                     std::vector<FaixaCinza> &cinza) {
    for (int32_t X = 0; X <= s; ++X)
        cinza.push_back({X, 0, acima(X)});
    for (int32_t X = 0; X <= s; ++X)
        cinza.push_back({X, abaixo(X), t.Alt - 1});
    SombreiaDireita(t, s, cinza);
}

void SombreiaS333(const Tamanhos &t, std::vector<FaixaCinza> &cinza) {
    const long double L = t.Lado, r3 = Raiz3();
    SombreiaEmVolta(
        t, MedidasDe333(t.Lado).s, [&](int32_t X) { return Round(L / 3 - X / r3); },
        [&](int32_t X) { return Round(L - 1 - X / r3); }, cinza);
}

// S632 reads the same equilateral triangle of the motif as D(333), with the same s.
void SombreiaD333(const Tamanhos &t, std::vector<FaixaCinza> &cinza) {
    const long double L = t.Lado, r3 = Raiz3();
    SombreiaEmVolta(
        t, MedidasDe333(t.Lado).s, [&](int32_t X) { return Round(X / r3); },
        [&](int32_t X) { return Round(2 * L / 3 - 1 - X / r3); }, cinza);
}

// The lower side of the triangle is three times as steep as the upper.
void SombreiaD33(const Tamanhos &t, std::vector<FaixaCinza> &cinza) {
    const long double L = t.Lado, r3 = Raiz3();
    SombreiaEmVolta(
        t, MedidasDe333(t.Lado).s, [&](int32_t X) { return Round(L / 3 - X / r3); },
        [&](int32_t X) { return Round(L - 1 - X * r3); }, cinza);
}

// Nothing above the triangle: its upper side is the motif's top edge.
void SombreiaD632(const Tamanhos &t, std::vector<FaixaCinza> &cinza) {
    const long double L = t.Lado, r3 = Raiz3();
    SombreiaEmVolta(
        t, MedidasDe632(t.Lado).s, [](int32_t) { return -1; },
        [&](int32_t X) { return Round(L / 3 - X / r3); }, cinza);
}

// The last of two writes to one pixel stays: a write is known by the motif pixel (X, Y) whose
// turn it is and, within that turn, by its place (0 the first write, 1 the second).
struct Escrita {
    int32_t X = -1, Y = -1, ordem = -1;
    bool operator<(const Escrita &o) const {
        return X != o.X ? X < o.X : (Y != o.Y ? Y < o.Y : ordem < o.ordem);
    }
};

// The integers n near `perto` for which f(n) == alvo, at most three of them: f is a rounded
// c - n, which every integer n moves by exactly one.
template <class F, class Faz> void Inversos(int32_t perto, int32_t alvo, const F &f, Faz faz) {
    for (int32_t n = perto - 1; n <= perto + 1; ++n)
        if (f(n) == alvo)
            faz(n);
}

// The start of the S632 cell, white but for the motif's triangle, which goes down by a third of
// L onto P1 P2 P4, and its half-turn about the middle of P2 P4 onto P2 P3 P4: together the
// rhombus. Each motif pixel of column X, row by row, is written to (X, Y), then to
// (Girada(X), LinhaGirada(Y)).
struct InicioS632 {
    long double L, r3, terco, cincoTercos;
    int32_t s;
    explicit InicioS632(int32_t Lado)
        : L(Lado), r3(Raiz3()), terco(L / 3), cincoTercos(5 * L / 3), s(MedidasDe632(Lado).s) {}
    // The quotients that do not depend on the pixel are worked out once: the same values.
    long double Recuo(int32_t X) const { return (L / r3 - X) / r3; }
    int32_t Primeira(int32_t X) const { return Round(2 * L / 3 - Recuo(X)) - 1; }
    int32_t Ultima(int32_t X) const { return Round(2 * L / 3 + Recuo(X)); }
    int32_t Girada(int32_t X) const { return Round(L / r3 - X); }
    int32_t LinhaGirada(int32_t Y) const { return Round(cincoTercos - Y); }
    int32_t LinhaDoMotivo(int32_t Y) const { return Round(Y - terco); }
};

void ComecaCelulaS632(Construcao &c) {
    c.Branqueia();
    if (c.Bitmap.Vazio())
        return;
    const InicioS632 i(c.Lado);
    for (int32_t X = 0; X <= i.s; ++X) {
        const int32_t girada = i.Girada(X);
        for (int32_t Y = i.Primeira(X), fim = i.Ultima(X); Y <= fim; ++Y) {
            const uint32_t v = c.LeMotivo(X, i.LinhaDoMotivo(Y));
            c.Bitmap.Escreve(X, Y, v);
            c.Bitmap.Escreve(girada, i.LinhaGirada(Y), v);
        }
    }
}

// InicioS632's rounded values, for the columns and rows that the start writes.
struct TabelasS632 {
    InicioS632 i;
    Tabela primeira, ultima, girada, linhaGirada, linhaDoMotivo;
    int32_t giradaDe0 = i.LinhaGirada(0); // where the inverse of linhaGirada is sought
    std::optional<Tabela> inversaGirada = girada.Inversa(),
                          inversaLinhaGirada = linhaGirada.Inversa();
    explicit TabelasS632(int32_t Lado)
        : i(Lado), primeira(0, i.s, [i = i](int32_t X) { return i.Primeira(X); }),
          ultima(0, i.s, [i = i](int32_t X) { return i.Ultima(X); }),
          girada(0, i.s, [i = i](int32_t X) { return i.Girada(X); }),
          linhaGirada(Linhas().first, Linhas().second,
                      [i = i](int32_t Y) { return i.LinhaGirada(Y); }),
          linhaDoMotivo(Linhas().first, Linhas().second,
                        [i = i](int32_t Y) { return i.LinhaDoMotivo(Y); }) {}
    std::pair<int32_t, int32_t> Linhas() const {
        int32_t de = INT32_MAX, ate = INT32_MIN;
        for (int32_t X = 0; X <= i.s; ++X) {
            de = std::min(de, primeira(X));
            ate = std::max(ate, ultima(X));
        }
        return {de, ate};
    }
};

uint32_t ValorInicialS632(const Construcao &c, const TabelasS632 &t, int32_t x, int32_t y) {
    Escrita ultima;
    if (x >= 0 && x <= t.i.s && y >= t.primeira(x) && y <= t.ultima(x))
        ultima = {x, y, 0};
    if (t.inversaGirada && t.inversaLinhaGirada) {
        // A column and a row that only one X and one Y turn to.
        const int32_t X = (*t.inversaGirada)(x), Y = (*t.inversaLinhaGirada)(y);
        if (X >= 0 && X <= t.i.s && Y >= t.primeira(X) && Y <= t.ultima(X) &&
            ultima < Escrita{X, Y, 1})
            ultima = {X, Y, 1};
        return ultima.X < 0 ? c.Branco : c.LeMotivo(ultima.X, t.linhaDoMotivo(ultima.Y));
    }
    Inversos(t.girada(0) - x, x, t.girada, [&](int32_t X) {
        if (X < 0 || X > t.i.s)
            return;
        Inversos(t.giradaDe0 - y, y, t.linhaGirada, [&](int32_t Y) {
            if (Y >= t.primeira(X) && Y <= t.ultima(X) && ultima < Escrita{X, Y, 1})
                ultima = {X, Y, 1};
        });
    });
    return ultima.X < 0 ? c.Branco : c.LeMotivo(ultima.X, t.linhaDoMotivo(ultima.Y));
}

// The start of the D(632) cell, white but for the motif's right triangle, which goes down by two
// thirds of L, and its mirror image across the row 2L/3 above it: together the triangle P1 P2 P3.
// Each motif pixel of column X, row by row, is written to (X, Y), then to (X, LinhaEspelhada(Y)).
struct Inicio632 {
    long double L, r3, doisTercos, quatroTercos;
    int32_t s, u;
    explicit Inicio632(int32_t Lado)
        : L(Lado), r3(Raiz3()), doisTercos(2 * L / 3), quatroTercos(4 * L / 3),
          s(MedidasDe632(Lado).s), u(MedidasDe632(Lado).u) {}
    int32_t Primeira() const { return u - 1; }
    int32_t Ultima(int32_t X) const { return Round(2 * L / 3 + (L / r3 - X) / r3); }
    int32_t LinhaEspelhada(int32_t Y) const { return Round(quatroTercos - Y); }
    int32_t LinhaDoMotivo(int32_t Y) const { return Round(Y - doisTercos); }
};

void ComecaCelula632(Construcao &c) {
    c.Branqueia();
    if (c.Bitmap.Vazio())
        return;
    const Inicio632 i(c.Lado);
    for (int32_t X = 0; X <= i.s; ++X) {
        for (int32_t Y = i.Primeira(), fim = i.Ultima(X); Y <= fim; ++Y) {
            const uint32_t v = c.LeMotivo(X, i.LinhaDoMotivo(Y));
            c.Bitmap.Escreve(X, Y, v);
            c.Bitmap.Escreve(X, i.LinhaEspelhada(Y), v);
        }
    }
}

// Inicio632's rounded values, for the columns and rows that the start writes.
struct Tabelas632 {
    Inicio632 i;
    Tabela ultima, linhaEspelhada, linhaDoMotivo;
    int32_t espelhadaDe0 = i.LinhaEspelhada(0); // where the inverse of linhaEspelhada is sought
    std::optional<Tabela> inversaEspelhada = linhaEspelhada.Inversa();
    explicit Tabelas632(int32_t Lado)
        : i(Lado), ultima(0, i.s, [i = i](int32_t X) { return i.Ultima(X); }),
          linhaEspelhada(i.Primeira(), i.Ultima(0),
                         [i = i](int32_t Y) { return i.LinhaEspelhada(Y); }),
          linhaDoMotivo(i.Primeira(), i.Ultima(0),
                        [i = i](int32_t Y) { return i.LinhaDoMotivo(Y); }) {}
};

uint32_t ValorInicial632(const Construcao &c, const Tabelas632 &t, int32_t x, int32_t y) {
    if (x < 0 || x > t.i.s)
        return c.Branco;
    const int32_t de = t.i.Primeira(), fim = t.ultima(x);
    if (t.inversaEspelhada) {
        // A row that only one Y mirrors to. The later of the two writes stays: the one of the
        // larger Y, the mirrored one on a tie.
        const int32_t Y = (*t.inversaEspelhada)(y);
        const bool espelhada = Y >= de && Y <= fim, direta = y >= de && y <= fim;
        if (!espelhada && !direta)
            return c.Branco;
        return c.LeMotivo(x, t.linhaDoMotivo(espelhada && (!direta || Y >= y) ? Y : y));
    }
    Escrita ultima;
    if (y >= de && y <= fim)
        ultima = {x, y, 0};
    Inversos(t.espelhadaDe0 - y, y, t.linhaEspelhada, [&](int32_t Y) {
        if (Y >= de && Y <= fim && ultima < Escrita{x, Y, 1})
            ultima = {x, Y, 1};
    });
    return ultima.X < 0 ? c.Branco : c.LeMotivo(x, t.linhaDoMotivo(ultima.Y));
}

// The start's constants are worked out once for all the pixels asked for.
ValoresIniciais ValorInicialS632(const Construcao &c) {
    return PixelAPixel([&c, t = std::make_shared<const TabelasS632>(c.Lado)](int32_t x, int32_t y) {
        return ValorInicialS632(c, *t, x, y);
    });
}

ValoresIniciais ValorInicial632(const Construcao &c) {
    return PixelAPixel([&c, t = std::make_shared<const Tabelas632>(c.Lado)](int32_t x, int32_t y) {
        return ValorInicial632(c, *t, x, y);
    });
}

} // namespace

Medidas333 MedidasDe333(int32_t Lado) {
    const long double L = Lado;
    const long double r3 = Raiz3();
    Medidas333 m{};
    m.s = Round(L / r3);
    m.W = Round(2 * L / r3);
    m.H = 2 * Lado;
    m.t = Round(L / 3);
    m.m = Round(L - 1 - L / 3);
    m.d = Round(2 * (L - 1 - L / 3));
    m.v = Round(2 * (L - 1 - L / 3) - L / 3);
    return m;
}

Medidas632 MedidasDe632(int32_t Lado) {
    // s, W, H and t are those of the three-fold cells.
    const Medidas333 a = MedidasDe333(Lado);
    const long double L = Lado;
    return {a.s, a.W, a.H, a.t, Round(2 * L / 3), Round(4 * L / 3)};
}

namespace {

void DesenvolveS333(Construcao &c) {
    const Medidas333 m = MedidasDe333(c.Lado);
    ComecaCelula333(c, false);
    // This group keeps its points to itself.
    Point P1, P2, P3, P4, V;
    PontosPadrao333(m, c.Lado, P1, P2, P3, P4);
    CompletaCelula333(c, m, P1, P2, P3, P4, V);
}

void DesenvolveD333(Construcao &c) {
    const Medidas333 m = MedidasDe333(c.Lado);
    // The motif's triangle lands on P1 P2 P3; its mirror image across P1 P3 completes the
    // rhombus.
    ComecaCelula333(c, true);
    Point P1, P2, P3, P4, V;
    PontosPadrao333(m, c.Lado, P1, P2, P3, P4);
    CopiaTriangulo(c, P1, P2, P3, P1, P4, P3);
    CompletaCelula333(c, m, P1, P2, P3, P4, V);
}

void DesenvolveD33(Construcao &c) {
    const int32_t L = c.Lado;
    const Medidas333 m = MedidasDe333(L);
    Point P1, P2, P3, P4, V;
    ComecaCelula333(c, false);
    PontosPadrao333(m, L, P1, P2, P3, P4);
    // The triangle P1 P2 P4 mirrored across its long side completes the rhombus.
    CopiaTriangulo(c, P1, P2, P4, P3, P2, P4);
    RodaTriangulo(c, P1, P2, P3, P1, 120);
    RodaQuadrilatero(c, P1, P2, P3, P4, P3, 120);
    RodaQuadrilatero(c, P1, P2, P3, P4, P3, 240);
    V = {m.s, m.v};
    TransladaQuadrilatero(c, P1, P2, P3, P4, V);
    // The left half of the hexagon's lower rhombus to the right-hand corners.
    P1 = {m.s, m.m};
    P3 = {m.s, m.d};
    V = {m.s, L};
    TransladaTriangulo(c, P1, P2, P3, V);
    V = {m.s, -L};
    TransladaTriangulo(c, P1, P2, P3, V);
    // The right half of the hexagon to the lower left, below P2.
    P1 = {m.s, 0};
    P2 = {m.s, m.d};
    P3 = {m.W, L - 1};
    P4 = {m.W, m.t};
    V = {-m.s, L - 1};
    TransladaQuadrilatero(c, P1, P2, P3, P4, V);
}

// The points that the six-fold cells start from: P1 and P2 on the left edge, at a third of
// Lado and at Lado - 1.
void PontosPadrao632(const Medidas632 &m, int32_t Lado, Point &P1, Point &P2) {
    P1 = {0, m.t};
    P2 = {0, Lado - 1};
}

void DesenvolveS632(Construcao &c) {
    const int32_t Lado = c.Lado;
    const Medidas632 m = MedidasDe632(Lado);
    ComecaCelulaS632(c);
    Point P1, P2, P3{m.s, m.d}, P4{m.s, m.u}, V;
    PontosPadrao632(m, Lado, P1, P2);

    RodaQuadrilatero(c, P1, P2, P3, P4, P1, 60);
    RodaTriangulo(c, P1, P2, P4, P1, 120);
    RodaTriangulo(c, P1, P2, P4, P2, 240);
    RodaQuadrilatero(c, P1, P2, P3, P4, P4, 120);
    V = {m.s, 1 - Lado};
    TransladaTriangulo(c, P2, P3, P4, V);
    V = {m.s, Lado - 1};
    TransladaQuadrilatero(c, P1, P2, P3, P4, V);
    P2 = {m.s, 0};
    TransladaTriangulo(c, P1, P2, P4, V);
    P1 = {m.W, m.t};
    P2 = {m.W, Lado - 1};
    V = {-m.s, Lado - 2};
    TransladaQuadrilatero(c, P1, P2, P3, P4, V);
}

void DesenvolveD632(Construcao &c) {
    const int32_t Lado = c.Lado;
    const long double L = Lado;
    const long double r3 = Raiz3();
    const Medidas632 m = MedidasDe632(Lado);
    ComecaCelula632(c);
    Point P1, P2, P3{m.s, m.u}, P4{m.s, 0}, V;
    PontosPadrao632(m, Lado, P1, P2);

    // Six turns about P3 fill the hexagon round it.
    RodaTriangulo(c, P1, P2, P3, P3, -60);
    RodaQuadrilatero(c, P1, P2, P3, P4, P3, -60);
    RodaQuadrilatero(c, P1, P2, P3, P4, P3, 180);
    RodaQuadrilatero(c, P1, P2, P3, P4, P3, 240);
    RodaQuadrilatero(c, P1, P2, P3, P4, P3, 120);
    // Its right half to the left-hand corners, its left half to the right-hand ones.
    P1 = {m.W, m.t};
    P2 = {m.W, Lado - 1};
    P3 = {m.s, m.d};
    V = {Round(-L / r3), Lado};
    TransladaQuadrilatero(c, P1, P2, P3, P4, V);
    V = {-m.s, -Lado};
    TransladaQuadrilatero(c, P1, P2, P3, P4, V);
    P1 = {0, m.t};
    P2 = {0, Lado - 1};
    V = {m.s, Lado};
    TransladaQuadrilatero(c, P1, P2, P3, P4, V);
    V = {m.s, -Lado};
    TransladaQuadrilatero(c, P1, P2, P3, P4, V);
}

// What the patterns have, read off the copies (see simetria_copias.h). The ideal elements lie on
// the triangles of turn centres of side 2 L/3: with s = L/√3, the centres are the points
// (i s, j L/3) with i + j odd; a mirror or a glide between two of them, or between the middles
// of two pairs, is written with their indices.

// A point (I/2 s, J/2 L/3) of the ideal lattice, in halves so that middles are whole too.
struct Meio {
    int I, J;
    auto operator<=>(const Meio &) const = default;
    Meio operator+(Meio o) const { return {I + o.I, J + o.J}; }
    Meio operator-(Meio o) const { return {I - o.I, J - o.J}; }
};

// Builds an ideal plan over the cell and the cells around it.
class Plano333 {
  public:
    explicit Plano333(int32_t Lado) : s_(Lado / sqrtl(3)), terco_(Lado / 3.0L) {}
    PlanoIdeal plano;

    static bool Vertice(Meio m) {
        return m.I % 2 == 0 && m.J % 2 == 0 && (m.I / 2 + m.J / 2) % 2 != 0;
    }
    // The three kinds of centre on the lattice of side 2 L/3: 1 holds P1 (0, L/3), 3 holds P2
    // and P4, 5 holds P3.
    static int Classe(Meio m) { return (((m.J / 2 - 3 * (m.I / 2)) % 6) + 6) % 6; }

    template <class F> void ParaCada(F f) const {
        for (int I = -4; I <= 8; ++I)
            for (int J = -12; J <= 24; ++J)
                f(Meio{I, J});
    }
    PontoR Ponto(Meio m) const { return {double(m.I * s_ / 2), double(m.J * terco_ / 2)}; }
    int Poe(Meio m, int ordem, double angulo) {
        indice_[m] = int(plano.centros.size());
        plano.centros.push_back(Centro(Ponto(m), ordem, angulo));
        return indice_[m];
    }
    int Indice(Meio m) const {
        const auto i = indice_.find(m);
        return i == indice_.end() ? -1 : i->second;
    }
    // A line from the centre p (or the middle of p and p2) to q (or the middle of q and q2),
    // when all are centres; a glide shifts by `desloca` along it.
    void Linha(TipoElemento tipo, Meio p, Meio p2, Meio q, Meio q2, double desloca = 0) {
        const int a = Indice(p), b = Indice(p2), c = Indice(q), d = Indice(q2);
        if (a < 0 || b < 0 || c < 0 || d < 0)
            return;
        const PontoR de = Media(p, p2), ate = Media(q, q2);
        const double n = std::hypot(ate.x - de.x, ate.y - de.y);
        plano.linhas.push_back(
            {tipo, {a, b}, {c, d}, {desloca * (ate.x - de.x) / n, desloca * (ate.y - de.y) / n}});
    }
    PontoR Media(Meio p, Meio q) const {
        const PontoR a = Ponto(p), b = Ponto(q);
        return {(a.x + b.x) / 2, (a.y + b.y) / 2};
    }

  private:
    long double s_, terco_;
    std::map<Meio, int> indice_;
};

// The neighbours of a centre on the lattice of side 2 L/3, each pair once: above-below and the
// two slanting ways to the right.
constexpr Meio Vizinhos[] = {{0, 4}, {2, 2}, {2, -2}};

// The triangles of the lattice, each once: the corner v with two neighbours.
constexpr std::pair<Meio, Meio> Triangulos[] = {{{0, 4}, {2, 2}}, {{2, -2}, {2, 2}}};

// Each of the three middle lines of the triangle a b c, as a glide by `desloca`.
void Meios(Plano333 &p, Meio a, Meio b, Meio c, double desloca) {
    p.Linha(TipoElemento::Deslizamento, a, b, a, c, desloca);
    p.Linha(TipoElemento::Deslizamento, b, a, b, c, desloca);
    p.Linha(TipoElemento::Deslizamento, c, a, c, b, desloca);
}

PlanoIdeal IdealS333(int32_t Lado) {
    Plano333 p(Lado);
    p.ParaCada([&](Meio m) {
        if (Plano333::Vertice(m))
            p.Poe(m, 3, 0);
    });
    return p.plano;
}

// Every side of the triangles of centres is a mirror; the middle lines of the triangles are the
// glides, by L, between them.
PlanoIdeal IdealD333(int32_t Lado) {
    Plano333 p(Lado);
    p.ParaCada([&](Meio m) {
        if (Plano333::Vertice(m))
            p.Poe(m, 3, 0);
    });
    p.ParaCada([&](Meio m) {
        if (!Plano333::Vertice(m))
            return;
        for (Meio v : Vizinhos)
            p.Linha(TipoElemento::Espelho, m, m, m + v, m + v);
        for (const auto &[b, c] : Triangulos)
            Meios(p, m, m + b, m + c, Lado);
    });
    return p.plano;
}

// The mirrors join the centres of P2's and P4's kind, two lattice steps apart: the sides of
// triangles twice as large, whose middle lines are the glides, by half the cell's width.
PlanoIdeal IdealD33(int32_t Lado) {
    Plano333 p(Lado);
    // Their marks point along the mirrors.
    p.ParaCada([&](Meio m) {
        if (Plano333::Vertice(m))
            p.Poe(m, 3, -90);
    });
    const double meioPeriodo = double(Lado / sqrtl(3));
    constexpr Meio Grandes[] = {{4, 0}, {2, 6}, {2, -6}};
    p.ParaCada([&](Meio m) {
        if (!Plano333::Vertice(m) || Plano333::Classe(m) != 3)
            return;
        for (Meio v : Grandes)
            p.Linha(TipoElemento::Espelho, m, m, m + v, m + v);
        Meios(p, m, m + Grandes[0], m + Grandes[1], meioPeriodo);
        Meios(p, m, m + Grandes[2], m + Grandes[0], meioPeriodo);
    });
    return p.plano;
}

// The six-fold centres are those of class `seis`; half-turn centres lie midway between
// neighbouring ones.
constexpr Meio EntreSeis[] = {{2, 0}, {1, 3}, {-1, 3}, {-2, 0}, {-1, -3}, {1, -3}};

void Centros632(Plano333 &p, int seis) {
    // Each half-turn centre with the way its lens lies: along the line between its two six-fold
    // centres.
    std::map<Meio, double> meios;
    p.ParaCada([&](Meio m) {
        if (!Plano333::Vertice(m))
            return;
        const bool seisVezes = Plano333::Classe(m) == seis;
        p.Poe(m, seisVezes ? 6 : 3, 0);
        if (seisVezes)
            for (Meio v : EntreSeis) {
                const PontoR d = p.Ponto(v);
                meios[m + v] = std::atan2(-d.y, d.x) * 180 / M_PI;
            }
    });
    for (const auto &[m, angulo] : meios)
        p.Poe(m, 2, angulo);
}

PlanoIdeal IdealS632(int32_t Lado) {
    Plano333 p(Lado);
    Centros632(p, 1);
    return p.plano;
}

// The mirrors are the sides of the triangles with corners at a six-fold, a three-fold and a
// half-turn centre; the glides join neighbouring half-turn centres off the mirrors, by the
// distance between them.
PlanoIdeal IdealD632(int32_t Lado) {
    Plano333 p(Lado);
    Centros632(p, 5);
    const auto ordem = [&](Meio m) {
        const int i = p.Indice(m);
        return i < 0 ? 0 : p.plano.centros[size_t(i)].ordem;
    };
    p.ParaCada([&](Meio m) {
        const int o = ordem(m);
        const auto espelho = [&](Meio v, int outra) {
            if (ordem(m + v) == outra)
                p.Linha(TipoElemento::Espelho, m, m, m + v, m + v);
        };
        if (o == 6) {
            for (Meio v :
                 {Meio{0, 4}, Meio{0, -4}, Meio{2, 2}, Meio{2, -2}, Meio{-2, 2}, Meio{-2, -2}})
                espelho(v, 3);
            for (Meio v : EntreSeis)
                espelho(v, 2);
        } else if (o == 3) {
            for (Meio v :
                 {Meio{0, 2}, Meio{0, -2}, Meio{1, 1}, Meio{1, -1}, Meio{-1, 1}, Meio{-1, -1}})
                espelho(v, 2);
        } else if (o == 2) {
            for (Meio v :
                 {Meio{2, 0}, Meio{1, 3}, Meio{-1, 3}, Meio{0, 6}, Meio{3, 3}, Meio{-3, 3}})
                if (ordem(m + v) == 2) {
                    const PontoR a = p.Ponto(m), b = p.Ponto(m + v);
                    p.Linha(TipoElemento::Deslizamento, m, m, m + v, m + v,
                            std::hypot(b.x - a.x, b.y - a.y));
                }
        }
    });
    return p.plano;
}

std::vector<PecaInicial> PecasIniciaisS333(int32_t L) {
    const Medidas333 m = MedidasDe333(L);
    Point P1, P2, P3, P4;
    PontosPadrao333(m, L, P1, P2, P3, P4);
    return {{{P1, P2, P3}, {}}, {{P1, P3, P4}, {}}};
}

std::vector<PecaInicial> PecasIniciaisD333(int32_t L) {
    return {PecasIniciaisS333(L)[0]};
}

std::vector<PecaInicial> PecasIniciaisD33(int32_t L) {
    const Medidas333 m = MedidasDe333(L);
    Point P1, P2, P3, P4;
    PontosPadrao333(m, L, P1, P2, P3, P4);
    return {{{P1, P2, P4}, {}}};
}

// The motif's triangle, and its half-turn about the middle of P2 P4. The start writes the pixel
// of column X and row Y also to (Round(L/√3 - X), Round(5 L/3 - Y)), that is to
// (Round(L/√3) - X, Round(5 L/3) - Y): the half-turn about the middle of those whole numbers.
std::vector<PecaInicial> PecasIniciaisS632(int32_t L) {
    const Medidas632 m = MedidasDe632(L);
    const Point P1{0, m.t}, P2{0, L - 1}, P3{m.s, m.d}, P4{m.s, m.u};
    const InicioS632 i(L);
    return {{{P1, P2, P4}, {}},
            {{P2, P3, P4},
             {-1, 0, 0, -1, (long double)(i.Girada(0)), (long double)(i.LinhaGirada(0))},
             true}};
}

// The motif's right triangle, and its mirror image across the row 2 L/3 above it: row Y also
// goes to Round(4 L/3 - Y) = Round(4 L/3) - Y.
std::vector<PecaInicial> PecasIniciaisD632(int32_t L) {
    const Medidas632 m = MedidasDe632(L);
    const Point P1{0, m.t}, P2{0, L - 1}, P3{m.s, m.u}, meio{0, m.u};
    const Inicio632 i(L);
    return {{{meio, P2, P3}, {}},
            {{P1, meio, P3},
             Movimento::EspelhoHorizontal((long double)(i.LinhaEspelhada(0)) / 2),
             true}};
}

const ConstrucaoPorCopias CopiasS333{DesenvolveS333, TamanhoDaCelula, PecasIniciaisS333, IdealS333};
const ConstrucaoPorCopias CopiasD333{DesenvolveD333, TamanhoDaCelula, PecasIniciaisD333, IdealD333};
const ConstrucaoPorCopias CopiasD33{DesenvolveD33, TamanhoDaCelula, PecasIniciaisD33, IdealD33};
const ConstrucaoPorCopias CopiasS632{DesenvolveS632, TamanhoDaCelula, PecasIniciaisS632, IdealS632};
const ConstrucaoPorCopias CopiasD632{DesenvolveD632, TamanhoDaCelula, PecasIniciaisD632, IdealD632};

void SimetriaS333(const Tamanhos &t, const Padrao *padrao, std::vector<Elemento> &e) {
    SimetriaPelasCopias(CopiasS333, t.Lado, padrao, e);
}
void SimetriaD333(const Tamanhos &t, const Padrao *padrao, std::vector<Elemento> &e) {
    SimetriaPelasCopias(CopiasD333, t.Lado, padrao, e);
}
void SimetriaD33(const Tamanhos &t, const Padrao *padrao, std::vector<Elemento> &e) {
    SimetriaPelasCopias(CopiasD33, t.Lado, padrao, e);
}
void SimetriaS632(const Tamanhos &t, const Padrao *padrao, std::vector<Elemento> &e) {
    SimetriaPelasCopias(CopiasS632, t.Lado, padrao, e);
}
void SimetriaD632(const Tamanhos &t, const Padrao *padrao, std::vector<Elemento> &e) {
    SimetriaPelasCopias(CopiasD632, t.Lado, padrao, e);
}

// Where the start of each cell puts the motif: the motion from the cell to the motif on the
// first piece of the start, a shift down by the rows that the start's rounding moves it.
Movimento DoInicio(int32_t numero, int32_t Lado) {
    const long double L = Lado;
    switch (numero) {
    case 14: // D(333): down by a third of L (LinhaDoMotivo333)
    case 16: // S632: InicioS632::LinhaDoMotivo
        return Movimento::Translacao(0, -(L / 3));
    case 17: // D(632): Inicio632::LinhaDoMotivo
        return Movimento::Translacao(0, -(2 * L / 3));
    default: // S333 and D3(3) read the motif where it lies
        return {};
    }
}

const ConstrucaoPorCopias *ConstrucaoDe(int32_t numero) {
    switch (numero) {
    case 13:
        return &CopiasS333;
    case 14:
        return &CopiasD333;
    case 15:
        return &CopiasD33;
    case 16:
        return &CopiasS632;
    case 17:
        return &CopiasD632;
    default:
        return nullptr;
    }
}

} // namespace

std::span<const Grupo> GruposHexagonais() {
    // clang-format off
    static const Grupo tabela[]{
        {13, "S333", "S333", {425, 30, 12},
         {"333", "three kinds of third-turn centre"},
         SimetriaS333,
         DimensionaPeloMenorLado, DesenvolveS333, SombreiaS333, true, ValorInicial333<false>},
        {14, "D333", "D(333)", {460, 30, 13},
         {"*333", "mirrors of an equilateral triangle"},
         SimetriaD333,
         DimensionaPeloTriangulo, DesenvolveD333, SombreiaD333, true, ValorInicial333<true>},
        {15, "D33", "D3(3)", {495, 27, 14},
         {"3*3", "third-turns off the mirrors as well as on them"},
         SimetriaD33,
         DimensionaPeloMenorLado, DesenvolveD33, SombreiaD33, true, ValorInicial333<false>},
        {16, "S632", "S632", {530, 30, 15},
         {"632", "sixth-turns, third-turns and half-turns"},
         SimetriaS632,
         DimensionaPeloTriangulo, DesenvolveS632, SombreiaD333, true, ValorInicialS632},
        {17, "D632", "D(632)", {565, 30, 16},
         {"*632", "the full symmetry of the hexagonal lattice"},
         SimetriaD632,
         DimensionaPeloMeioTriangulo, DesenvolveD632, SombreiaD632, true, ValorInicial632},
    };
    // clang-format on
    return tabela;
}

} // namespace tessamura

namespace tessamura {

std::unique_ptr<CopiasDoPadrao> CopiasHexagonais(int32_t numero, const Tamanhos &t) {
    const ConstrucaoPorCopias *k = ConstrucaoDe(numero);
    if (!k || t.Lado <= 0)
        return nullptr;
    // Handed an empty cell, the construction writes nothing and notes its copies.
    std::vector<CopiaDeTriangulo> copias;
    Construcao c;
    c.Lado = t.Lado;
    c.Larg = t.Larg;
    c.Alt = t.Alt;
    c.Copias = &copias;
    k->Desenvolve(c);
    return CopiasPorTriangulos(copias, k->Inicio(t.Lado), DoInicio(numero, t.Lado),
                               k->Celula(t.Lado));
}

} // namespace tessamura
