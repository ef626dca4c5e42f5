// What each pattern has: every mirror, glide axis and turn centre listed for a pattern holds on
// its canvas (exactly for the groups built by index arithmetic, over most of the canvas to within
// two pixels for those built by copying triangles), the list is the group's own, and the
// eighteen buttons make all seventeen plane symmetry groups.
#include "fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

namespace tessamura {
namespace {

using teste::MotivoAleatorio;
using teste::Px;

// A pattern as a fresh engine makes it from a random motif: its canvas and its symmetry.
struct Feito {
    QImage tela;
    SimetriaDoPadrao simetria;
    int32_t Lado = 0;
};

Feito Faz(int grupo, QSize motivo, QSize tela, uint32_t semente) {
    Motor m(tela);
    EXPECT_FALSE(m.UsaMotivo(MotivoAleatorio(motivo.width(), motivo.height(), semente)));
    EXPECT_FALSE(m.Clica(grupo));
    Feito f{m.Tela().copy(), m.Simetria(), 0};
    // The hexagonal cells are W x 2 Lado.
    f.Lado = f.simetria.celula.height() / 2;
    return f;
}

// The image of the point (x, y) under e: a turn by `sentido` times 360/`ordem` degrees
// (counter-clockwise on the screen), or the reflection across e's line followed by its shift.
PontoR Imagem(const Elemento &e, double x, double y, int sentido = 1, int ordem = 0) {
    if (e.tipo == TipoElemento::Rotacao) {
        const double t = sentido * 2 * M_PI / (ordem ? ordem : e.ordem);
        const double dx = x - e.centro.x, dy = y - e.centro.y;
        return {e.centro.x + dx * std::cos(t) + dy * std::sin(t),
                e.centro.y - dx * std::sin(t) + dy * std::cos(t)};
    }
    const double n = std::hypot(e.ate.x - e.de.x, e.ate.y - e.de.y);
    const double ux = (e.ate.x - e.de.x) / n, uy = (e.ate.y - e.de.y) / n;
    const double px = x - e.de.x, py = y - e.de.y;
    const double a = px * ux + py * uy, b = -px * uy + py * ux;
    return {e.de.x + a * ux + b * uy + e.desloca.x, e.de.y + a * uy - b * ux + e.desloca.y};
}

Elemento Desloca(Elemento e, double dx, double dy) {
    for (PontoR *p : {&e.centro, &e.de, &e.ate}) {
        p->x += dx;
        p->y += dy;
    }
    return e;
}

std::string Nome(const Elemento &e) {
    std::ostringstream s;
    if (e.tipo == TipoElemento::Rotacao)
        s << "turn of order " << e.ordem << " at (" << e.centro.x << ", " << e.centro.y << ")";
    else
        s << (e.tipo == TipoElemento::Espelho ? "mirror" : "glide") << " (" << e.de.x << ", "
          << e.de.y << ")-(" << e.ate.x << ", " << e.ate.y << ") by (" << e.desloca.x << ", "
          << e.desloca.y << ")";
    return s.str();
}

// Whether e maps the canvas onto itself exactly: every pixel whose image stays on the canvas
// has the colour of its image, and every image is a pixel.
testing::AssertionResult Exato(const QImage &tela, const Elemento &e, long *comparados) {
    *comparados = 0;
    for (int y = 0; y < tela.height(); ++y)
        for (int x = 0; x < tela.width(); ++x) {
            const PontoR q = Imagem(e, x, y);
            const double X = std::round(q.x), Y = std::round(q.y);
            if (std::abs(q.x - X) > 1e-6 || std::abs(q.y - Y) > 1e-6)
                return testing::AssertionFailure()
                       << Nome(e) << " carries pixel (" << x << ", " << y << ") off the pixels";
            if (X < 0 || Y < 0 || X >= tela.width() || Y >= tela.height())
                continue;
            ++*comparados;
            if (Px(tela, x, y) != Px(tela, int(X), int(Y)))
                return testing::AssertionFailure() << Nome(e) << ": (" << x << ", " << y
                                                   << ") differs from (" << X << ", " << Y << ")";
        }
    return testing::AssertionSuccess();
}

// The element moved by whole cells to near the middle of the canvas, where it maps most of it.
Elemento NoMeio(const Elemento &e, QSize celula, QSize tela) {
    const int w = celula.width(), h = celula.height();
    const PontoR ref = e.tipo == TipoElemento::Rotacao
                           ? e.centro
                           : PontoR{(e.de.x + e.ate.x) / 2, (e.de.y + e.ate.y) / 2};
    const double i = std::round((tela.width() / 2.0 - ref.x) / w);
    const double j = std::round((tela.height() / 2.0 - ref.y) / h);
    return Desloca(e, i * w, j * h);
}

// Motif sizes square and not, odd and even, one a pixel higher or wider than the other.
const QSize TamanhosRetangulares[] = {{24, 24}, {25, 25}, {30, 19}, {19, 30}, {12, 13}, {13, 12}};

// Groups 1 to 12 and 18: every element of the cell, moved by whole cells to the canvas's middle
// (the paving repeats the cell exactly, so all its copies on the canvas hold if this one does),
// maps the canvas onto itself on every pixel whose image stays on it; so does every element
// listed for a canvas that a cell larger than it fills.
TEST(Simetria, EveryElementOfTheIndexGroupsHoldsExactly) {
    uint32_t semente = 1;
    for (int grupo : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 18})
        for (QSize t : TamanhosRetangulares) {
            SCOPED_TRACE(testing::Message()
                         << "group " << grupo << ", motif " << t.width() << "x" << t.height());
            const Feito f = Faz(grupo, t, {400, 360}, semente++);
            for (const Elemento &e : f.simetria.elementos) {
                long n = 0;
                ASSERT_TRUE(Exato(f.tela, NoMeio(e, f.simetria.celula, f.tela.size()), &n));
                EXPECT_GT(n, 400 * 360 / 3);
            }
        }
    // A cell larger than the canvas: its elements on the canvas, as the render tool lists them.
    for (int grupo : {2, 4, 7, 9, 11, 12, 18}) {
        SCOPED_TRACE(testing::Message() << "group " << grupo << ", motif 700x650");
        const Feito f = Faz(grupo, {700, 650}, TamanhoDaTela, semente++);
        ASSERT_GT(f.simetria.celula.width(), TamanhoDaTela.width());
        int listados = 0;
        ElementosNaArea(f.simetria, AreaDaFigura(TamanhoDaTela), [&](const Elemento &e) {
            long n = 0;
            ++listados;
            EXPECT_TRUE(Exato(f.tela, e, &n));
        });
        EXPECT_GT(listados, 0);
    }
}

// The elements of the square motif's pattern, for the sizes L x A: what groups 9 to 12 would have
// if the motif were square, turns of four demoted to half-turns (a lattice that is not square
// has no quarter-turn).
std::vector<Elemento> DoQuadrado(int grupo, double L, double A) {
    std::vector<Elemento> e;
    const auto centros = [&](double x0, double y0) {
        for (double y : {y0, y0 + A})
            for (double x : {x0, x0 + L})
                e.push_back(Centro({x, y}, 2));
    };
    centros(-0.5, -0.5);
    centros((L - 1) / 2, (A - 1) / 2);
    if (grupo == 10)
        return e; // 442: turn centres alone
    for (double x : {-0.5, L - 0.5})
        e.push_back(EspelhoVertical(x));
    for (double y : {-0.5, A - 0.5})
        e.push_back(EspelhoHorizontal(y));
    for (double x : {(L - 1) / 2, (L - 1) / 2 + L})
        e.push_back(DeslizamentoVertical(x, A));
    for (double y : {(A - 1) / 2, (A - 1) / 2 + A})
        e.push_back(DeslizamentoHorizontal(y, L));
    if (grupo == 11)
        for (double k : {0.0, L}) {
            e.push_back(EspelhoAoLongo({k, 0}, {k + 1, 1}));
            e.push_back(EspelhoAoLongo({k + L - 1, 0}, {k + L - 2, 1}));
        }
    if (grupo == 12)
        for (double k : {0.0, L}) {
            e.push_back(DeslizamentoAoLongo({k + L / 2, 0}, {k + L / 2 + 1, 1}, {L / 2, L / 2}));
            e.push_back(
                DeslizamentoAoLongo({k + L / 2 - 1, 0}, {k + L / 2 - 2, 1}, {-L / 2, L / 2}));
        }
    return e;
}

// Whether a and b are one element, up to the cell's translations: a centre at the same place
// modulo the cell, a line onto which one of them carries the other, with the same shift (a
// glide's shift is its own but for a translation along its axis).
bool MesmoElemento(const Elemento &a, const Elemento &b, QSize celula) {
    if (a.tipo != b.tipo)
        return false;
    const double w = celula.width(), h = celula.height();
    const auto inteiro = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    if (a.tipo == TipoElemento::Rotacao)
        return a.ordem == b.ordem && inteiro((a.centro.x - b.centro.x) / w) &&
               inteiro((a.centro.y - b.centro.y) / h);
    const double n = std::hypot(a.ate.x - a.de.x, a.ate.y - a.de.y);
    const double ux = (a.ate.x - a.de.x) / n, uy = (a.ate.y - a.de.y) / n;
    // Parallel, and b's points a translation of the cell away from a's line.
    for (PontoR p : {b.de, b.ate}) {
        const double d = (p.x - a.de.x) * -uy + (p.y - a.de.y) * ux;
        bool achou = false;
        for (int j = -4; j <= 4 && !achou; ++j)
            for (int i = -4; i <= 4 && !achou; ++i)
                achou = std::abs(d - (i * w * -uy + j * h * ux)) < 1e-6;
        if (!achou)
            return false;
    }
    // The shifts differ by a translation of the cell.
    return inteiro((a.desloca.x - b.desloca.x) / w) && inteiro((a.desloca.y - b.desloca.y) / h);
}

// Groups 9 to 12 with a motif that is not square, over many sizes wider and higher, odd and even:
// the elements listed hold (the test above), and each element of a square motif's pattern that is
// left out does not hold. With a square motif none is left out.
TEST(Simetria, GroupsNineToTwelveShowOnlyWhatAMotifNotSquareLeaves) {
    uint32_t semente = 100;
    std::vector<QSize> tamanhos;
    for (int L = 3; L <= 14; L += 1)
        for (int A : {L - 2, L - 1, L + 1, L + 2, L + 5, 2 * L + 1})
            if (A >= 2)
                tamanhos.emplace_back(L, A);
    for (QSize t : {QSize(40, 25), QSize(25, 40), QSize(41, 42), QSize(42, 41), QSize(9, 9)})
        tamanhos.push_back(t);
    for (int grupo = 9; grupo <= 12; ++grupo)
        for (QSize t : tamanhos) {
            SCOPED_TRACE(testing::Message()
                         << "group " << grupo << ", motif " << t.width() << "x" << t.height());
            const Feito f = Faz(grupo, t, {360, 300}, semente++);
            int deixados = 0;
            for (const Elemento &c : DoQuadrado(grupo, t.width(), t.height())) {
                // A quarter-turn centre is listed as a half-turn one too.
                const bool listado =
                    std::any_of(f.simetria.elementos.begin(), f.simetria.elementos.end(),
                                [&](const Elemento &e) {
                                    Elemento d = e;
                                    if (d.tipo == TipoElemento::Rotacao)
                                        d.ordem = 2;
                                    return MesmoElemento(d, c, f.simetria.celula);
                                });
                if (listado)
                    continue;
                ++deixados;
                long n = 0;
                EXPECT_FALSE(Exato(f.tela, NoMeio(c, f.simetria.celula, f.tela.size()), &n))
                    << Nome(c) << " holds but is not listed";
            }
            if (t.width() == t.height()) {
                EXPECT_EQ(deixados, 0);
            }
        }
}

// ---- groups 13 to 17

// How well a canvas holds e: of its pixels p (every `passo`-th across and down) whose image
// under e, rounded to a pixel, lies on the canvas, the share for which some pixel within 2 of
// that image, across and down, has p's colour. A turn is by 360/order degrees. `contados`
// receives how many pixels counted. The copies of groups 13 to 17 are turned and shifted to
// whole pixels, so their patterns are the group's up to a pixel or two; random colours make a
// false agreement rare.
double NaTela(const QImage &tela, const Elemento &e, long *contados, int passo = 1) {
    const int w = tela.width(), h = tela.height();
    std::vector<const QRgb *> linhas(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        linhas[size_t(y)] = reinterpret_cast<const QRgb *>(tela.constScanLine(y));
    long n = 0, sim = 0;
    for (int y = 0; y < h; y += passo)
        for (int x = 0; x < w; x += passo) {
            const PontoR q = Imagem(e, x, y);
            const long X = std::lround(q.x), Y = std::lround(q.y);
            if (X < 0 || Y < 0 || X >= w || Y >= h)
                continue;
            ++n;
            const QRgb cor = linhas[size_t(y)][x];
            bool igual = false;
            for (long yy = std::max(0L, Y - 2); yy <= std::min<long>(h - 1, Y + 2) && !igual; ++yy)
                for (long xx = std::max(0L, X - 2); xx <= std::min<long>(w - 1, X + 2) && !igual;
                     ++xx)
                    igual = linhas[size_t(yy)][xx] == cor;
            sim += igual;
        }
    *contados = n;
    return n ? double(sim) / n : 0;
}

// What every listed line and centre holds on, and what the same moved by 5 pixels (a line
// across itself) falls below.
constexpr double LinhaMinima = 0.6, CentroMinimo = 0.25;

// The elements of a pattern to hold against its canvas: those of a cell that fits it moved by
// whole cells to its middle, where most of their images stay on it; of a larger cell, those
// listed on the canvas whose images leave at least a quarter of it on it (a centre or a line
// near the canvas's edge carries most of it off, which tells little). A line is listed as its
// stretches between centres; each line is held once.
std::vector<Elemento> ParaMedir(const Feito &f, int passo) {
    std::vector<Elemento> elementos;
    std::set<std::tuple<int, long, long>> linhas;
    const auto poe = [&](const Elemento &e) {
        if (e.tipo != TipoElemento::Rotacao) {
            double ux = e.ate.x - e.de.x, uy = e.ate.y - e.de.y;
            const double n = std::hypot(ux, uy);
            ux /= n;
            uy /= n;
            if (uy < 0 || (uy == 0 && ux < 0)) {
                ux = -ux;
                uy = -uy;
            }
            if (!linhas
                     .insert({int(e.tipo), std::lround(std::atan2(uy, ux) * 1e4),
                              std::lround((e.de.x * uy - e.de.y * ux) * 1e3)})
                     .second)
                return;
        }
        elementos.push_back(e);
    };
    const QSize c = f.simetria.celula;
    if (c.width() <= f.tela.width() && c.height() <= f.tela.height()) {
        for (const Elemento &e : f.simetria.elementos)
            poe(NoMeio(e, c, f.tela.size()));
        return elementos;
    }
    const long todos = long(f.tela.width() / passo) * (f.tela.height() / passo);
    ElementosNaArea(f.simetria, AreaDaFigura(f.tela.size()), [&](const Elemento &e) {
        long n = 0;
        NaTela(f.tela, e, &n, passo * 4);
        if (n * 16 >= todos / 4)
            poe(e);
    });
    return elementos;
}

// Motif sizes square and not, odd and even, on a canvas of 600 x 500 (the cell repeats on it
// several times), one whose cell is larger than it, and a middling one on the window's canvas.
// (A cell whose width rounds far from 2 L/√3, as for a side of 42, is not quite of the hexagonal
// lattice: over a canvas many cells wide its turns and slanting lines drift off the pattern, and
// no place of them holds on more than a third or so of the window's canvas.)
struct CasoHexagonal {
    QSize motivo, tela;
};
const CasoHexagonal CasosHexagonais[] = {{{40, 40}, {600, 500}},   {{41, 41}, {600, 500}},
                                         {{48, 37}, {600, 500}},   {{37, 50}, {600, 500}},
                                         {{400, 400}, {600, 500}}, {{90, 90}, TamanhoDaTela}};

class Hexagonal : public testing::TestWithParam<int> {};

// Every mirror, glide axis and turn centre listed for groups 13 to 17 holds over the whole
// canvas (lines on LinhaMinima of its pixels, centres on CentroMinimo), and the same moved by 5
// pixels does not: a line placed off the pattern's axis, tilted from it, or given a wrong
// shift, or a centre off the pattern's, fails one or the other.
TEST_P(Hexagonal, EveryElementHoldsOverTheWholeCanvas) {
    const int grupo = GetParam();
    uint32_t semente = 300 + 10 * grupo;
    for (const CasoHexagonal &k : CasosHexagonais) {
        const QSize t = k.motivo;
        SCOPED_TRACE(testing::Message() << "group " << grupo << ", motif " << t.width() << "x"
                                        << t.height() << ", canvas " << k.tela.width());
        // Every second pixel across and down of the small canvas, every third of the large.
        const int passo = k.tela.width() > 600 ? 3 : 2;
        const Feito f = Faz(grupo, t, k.tela, semente++);
        const std::vector<Elemento> elementos = ParaMedir(f, passo);
        int linhas = 0;
        for (const Elemento &e : elementos) {
            SCOPED_TRACE(Nome(e));
            long n = 0;
            const double c = NaTela(f.tela, e, &n, passo);
            const auto movido = [&](double dx, double dy) {
                long m = 0;
                return NaTela(f.tela, Desloca(e, dx, dy), &m, passo);
            };
            if (e.tipo == TipoElemento::Rotacao) {
                EXPECT_GE(c, CentroMinimo);
                for (auto [dx, dy] : {std::pair{5, 0}, {-5, 0}, {0, 5}, {0, -5}})
                    EXPECT_LT(movido(dx, dy), CentroMinimo) << "moved by " << dx << ", " << dy;
                continue;
            }
            ++linhas;
            EXPECT_GE(c, LinhaMinima);
            const double comprimento = std::hypot(e.ate.x - e.de.x, e.ate.y - e.de.y);
            const double nx = (e.ate.y - e.de.y) / comprimento,
                         ny = -(e.ate.x - e.de.x) / comprimento;
            for (int s : {-5, 5})
                EXPECT_LT(movido(s * nx, s * ny), LinhaMinima) << "moved across by " << s;
        }
        // Groups 14, 15 and 17 have lines; every cell has six centres or more, and a canvas that
        // shows part of a cell a few of its elements.
        EXPECT_EQ(linhas > 0, grupo == 14 || grupo == 15 || grupo == 17);
        const bool cabe = f.simetria.celula.width() <= f.tela.width() &&
                          f.simetria.celula.height() <= f.tela.height();
        EXPECT_GE(elementos.size(), cabe ? 6u : 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Simetria, Hexagonal, testing::Range(13, 18),
                         [](const testing::TestParamInfo<int> &i) {
                             return "group" + std::to_string(i.param);
                         });

// Every mirror and glide axis of groups 14, 15 and 17 runs along a translation of the pattern,
// one of the lattice's own vectors: the cell's (W, 0) and (W/2, H/2) and their sums; a glide
// shifts by half the shortest such translation along its axis. (Held to a millionth: a line
// tilted by a hundredth of a degree drifts off the pattern across a large canvas.)
TEST(Simetria, HexagonalLinesRunAlongTheLatticesTranslations) {
    uint32_t semente = 900;
    for (int grupo : {14, 15, 17})
        for (QSize t : {QSize(40, 40), QSize(41, 41), QSize(48, 37), QSize(101, 101)}) {
            SCOPED_TRACE(testing::Message()
                         << "group " << grupo << ", motif " << t.width() << "x" << t.height());
            const Feito f = Faz(grupo, t, {600, 500}, semente++);
            const double W = f.simetria.celula.width(), L = f.simetria.celula.height() / 2.0;
            const PontoR translacoes[] = {{W, 0},     {W / 2, L},     {-W / 2, L},
                                          {0, 2 * L}, {3 * W / 2, L}, {-3 * W / 2, L}};
            int linhas = 0;
            for (const Elemento &e : f.simetria.elementos) {
                if (e.tipo == TipoElemento::Rotacao)
                    continue;
                ++linhas;
                SCOPED_TRACE(Nome(e));
                const double dx = e.ate.x - e.de.x, dy = e.ate.y - e.de.y;
                const PontoR *ao = nullptr;
                for (const PontoR &v : translacoes)
                    if (std::abs(dx * v.y - dy * v.x) <=
                        1e-6 * std::hypot(dx, dy) * std::hypot(v.x, v.y))
                        ao = &v;
                ASSERT_NE(ao, nullptr) << "along no translation";
                if (e.tipo == TipoElemento::Deslizamento) {
                    const bool metade = (std::abs(e.desloca.x - ao->x / 2) < 1e-6 &&
                                         std::abs(e.desloca.y - ao->y / 2) < 1e-6) ||
                                        (std::abs(e.desloca.x + ao->x / 2) < 1e-6 &&
                                         std::abs(e.desloca.y + ao->y / 2) < 1e-6);
                    EXPECT_TRUE(metade) << "shift (" << e.desloca.x << ", " << e.desloca.y << ")";
                } else {
                    EXPECT_EQ(e.desloca, PontoR{});
                }
            }
            EXPECT_GT(linhas, 0);
        }
}

// ---- completeness

// How many of each kind per cell: lines counted once for each line that the cell's translations
// do not carry onto another, centres by order.
struct Contagem {
    int espelhos = 0, deslizamentos = 0, centros[7] = {};
    bool operator==(const Contagem &o) const {
        return espelhos == o.espelhos && deslizamentos == o.deslizamentos &&
               std::equal(std::begin(centros), std::end(centros), std::begin(o.centros));
    }
};

std::ostream &operator<<(std::ostream &s, const Contagem &c) {
    return s << c.espelhos << " mirrors, " << c.deslizamentos
             << " glide axes, centres of order 2: " << c.centros[2] << ", 3: " << c.centros[3]
             << ", 4: " << c.centros[4] << ", 6: " << c.centros[6];
}

// The greatest common period of a and b, to a tolerance: the cells of the hexagonal groups are
// only nearly of the hexagonal lattice.
double Periodo(double a, double b, double tolerancia) {
    a = std::abs(a);
    b = std::abs(b);
    while (b > tolerancia) {
        const double r = std::fmod(a, b);
        a = b;
        b = std::min(r, b - r) > tolerancia ? r : 0;
    }
    return a;
}

// Counts the elements listed on a canvas, per cell: the centres in one cell's window inside it,
// the lines by their classes modulo the cell's translations.
Contagem Conta(const Feito &f) {
    Contagem c;
    const double w = f.simetria.celula.width(), h = f.simetria.celula.height();
    const double x0 = std::floor((f.tela.width() - w) / 2),
                 y0 = std::floor((f.tela.height() - h) / 2);
    struct Linha {
        double angulo, distancia, periodo;
    };
    std::vector<Linha> linhas[2]; // glides, mirrors
    ElementosNaArea(f.simetria, AreaDaFigura(f.tela.size()), [&](const Elemento &e) {
        if (e.tipo == TipoElemento::Rotacao) {
            if (e.centro.x >= x0 && e.centro.x < x0 + w && e.centro.y >= y0 && e.centro.y < y0 + h)
                ++c.centros[e.ordem];
            return;
        }
        // The direction of the lattice's that the line runs along (the hexagonal constructions
        // turn theirs by a fraction of a degree): a multiple of 15 degrees.
        const double angulo = std::fmod(
            std::round(std::atan2(e.ate.y - e.de.y, e.ate.x - e.de.x) * 180 / M_PI / 15) * 15 + 360,
            180);
        const double t = angulo * M_PI / 180, nx = -std::sin(t), ny = std::cos(t);
        // The distances across the line that the cell's translations make.
        const double periodo = Periodo(w * nx, h * ny, 3);
        linhas[e.tipo == TipoElemento::Espelho].push_back(
            {angulo, std::fmod(e.de.x * nx + e.de.y * ny + 1e6 * periodo, periodo), periodo});
    });
    for (int espelho : {0, 1}) {
        // Distances within three pixels, modulo the period, are one line: the hexagonal
        // constructions put the pieces of one line a pixel or two apart.
        std::vector<std::vector<Linha>> direcoes;
        for (const Linha &l : linhas[espelho]) {
            auto d = std::find_if(direcoes.begin(), direcoes.end(),
                                  [&](const auto &v) { return v.front().angulo == l.angulo; });
            if (d == direcoes.end())
                direcoes.push_back({l});
            else
                d->push_back(l);
        }
        for (const std::vector<Linha> &v : direcoes) {
            std::vector<double> ds;
            for (const Linha &l : v)
                ds.push_back(std::fmod(l.distancia, v.front().periodo));
            std::sort(ds.begin(), ds.end());
            int classes = 0;
            for (size_t i = 0; i < ds.size(); ++i)
                classes += i == 0 || ds[i] - ds[i - 1] > 3;
            if (classes > 1 && ds.front() + v.front().periodo - ds.back() <= 3)
                --classes; // the last wraps round onto the first
            (espelho ? c.espelhos : c.deslizamentos) += classes;
        }
    }
    return c;
}

// For square random motifs the list is complete: per cell, the mirrors, glide axes and centres
// of each order that the group has, worked out from its numbers per primitive cell and how many
// primitive cells the program's cell holds (a line of one direction is counted once for each
// line the cell's translations do not carry onto another). Examples: *632 has per primitive cell
// one six-fold, two three-fold and three half-turn centres, and the W x 2L cell holds two; *442's
// 2L x 2L cell holds two primitive cells of the lattice spanned by (L, L) and (L, -L).
TEST(Simetria, TheListOfASquareMotifsPatternIsTheGroupsOwn) {
    struct Caso {
        int grupo;
        Contagem esperada;
    };
    // clang-format off
    const Caso casos[] = {
        {1, {0, 0, {}}},
        {2, {2, 0, {}}},                    // **: the cell 2L x A is primitive
        {3, {0, 2, {}}},                    // ××
        {4, {0, 4, {0, 0, 4}}},             // 22×
        {5, {0, 0, {0, 0, 4}}},             // 2222
        {6, {0, 4, {0, 0, 4}}},             // 22×
        {7, {4, 0, {0, 0, 4}}},             // *2222
        {8, {2, 2, {0, 0, 4}}},             // 22*: the cell 4L x A is primitive
        {9, {4, 4, {0, 0, 8}}},             // 2*22: two primitive cells (centred by (L, A))
        {10, {0, 0, {0, 0, 4, 0, 4}}},      // 442: two primitive cells
        {11, {8, 4, {0, 0, 4, 0, 4}}},      // *442
        {12, {4, 8, {0, 0, 4, 0, 4}}},      // 4*2
        {13, {0, 0, {0, 0, 0, 6}}},         // 333: two primitive cells
        {14, {4, 4, {0, 0, 0, 6}}},         // *333
        {15, {4, 4, {0, 0, 0, 6}}},         // 3*3
        {16, {0, 0, {0, 0, 6, 4, 0, 0, 2}}}, // 632
        {17, {8, 8, {0, 0, 6, 4, 0, 0, 2}}}, // *632
        {18, {2, 2, {}}},                   // *×: two primitive cells (centred by (L, A))
    };
    // clang-format on
    uint32_t semente = 500;
    for (const Caso &c : casos)
        for (int lado :
             c.grupo >= 13 && c.grupo <= 17 ? std::vector{100, 101} : std::vector{24, 25}) {
            SCOPED_TRACE(testing::Message() << "group " << c.grupo << ", motif " << lado);
            const Feito f = Faz(c.grupo, {lado, lado}, TamanhoDaTela, semente++);
            EXPECT_EQ(Conta(f), c.esperada);
        }
}

// ---- all seventeen groups

// The group that a pattern's elements make, in orbifold notation: from its highest order of
// turn, and whether it has mirrors, glides, and centres on and off the mirrors.
std::string Classifica(const Feito &f) {
    std::vector<Elemento> espelhos, centros;
    bool deslizamentos = false;
    ElementosNaArea(f.simetria, AreaDaFigura(f.tela.size()), [&](const Elemento &e) {
        if (e.tipo == TipoElemento::Rotacao)
            centros.push_back(e);
        else if (e.tipo == TipoElemento::Espelho)
            espelhos.push_back(e);
        else
            deslizamentos = true;
    });
    const auto noEspelho = [&](const Elemento &c) {
        return std::any_of(espelhos.begin(), espelhos.end(), [&](const Elemento &m) {
            const double n = std::hypot(m.ate.x - m.de.x, m.ate.y - m.de.y);
            const double px = c.centro.x - m.de.x, py = c.centro.y - m.de.y;
            const double a = (px * (m.ate.x - m.de.x) + py * (m.ate.y - m.de.y)) / n;
            // The hexagonal constructions put a centre and the mirrors through it a pixel or two
            // apart; a centre off the mirrors lies a sixth of the cell away.
            return a >= -3 && a <= n + 3 &&
                   std::abs(px * (m.ate.y - m.de.y) - py * (m.ate.x - m.de.x)) / n < 3;
        });
    };
    int maior = 1;
    for (const Elemento &c : centros)
        maior = std::max(maior, c.ordem);
    bool algumNo = false, algumFora = false, maiorFora = false;
    for (const Elemento &c : centros) {
        (noEspelho(c) ? algumNo : algumFora) = true;
        if (c.ordem == maior && !noEspelho(c))
            maiorFora = true;
    }
    const bool m = !espelhos.empty();
    switch (maior) {
    case 1:
        return m ? (deslizamentos ? "*×" : "**") : (deslizamentos ? "××" : "o");
    case 2:
        if (!m)
            return deslizamentos ? "22×" : "2222";
        if (!algumFora)
            return "*2222";
        return algumNo ? "2*22" : "22*";
    case 3:
        if (!m)
            return "333";
        return algumFora ? "3*3" : "*333";
    case 4:
        if (!m)
            return "442";
        return maiorFora ? "4*2" : "*442";
    default:
        return m ? "*632" : "632";
    }
}

// Each button's pattern, from a random square motif, is of the group its tooltip names, and the
// eighteen buttons make all seventeen groups: Möbius and P22 make the same one.
TEST(Simetria, TheEighteenButtonsMakeAllSeventeenGroups) {
    std::map<std::string, std::vector<int>> feitos;
    uint32_t semente = 700;
    for (const Grupo &g : Grupos()) {
        const int lado = g.numero >= 13 && g.numero <= 17 ? 100 : 24;
        const Feito f = Faz(g.numero, {lado, lado}, TamanhoDaTela, semente++);
        const std::string grupo = Classifica(f);
        EXPECT_EQ(grupo, g.descricao.simetria) << "button " << g.legenda;
        feitos[grupo].push_back(g.numero);
    }
    EXPECT_EQ(feitos.size(), 17u);
    EXPECT_EQ(feitos["22×"], (std::vector<int>{4, 6}));
}

} // namespace
} // namespace tessamura
