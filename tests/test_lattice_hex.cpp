// Groups 13 to 17: the side Lado and the cell, the lengths derived from Lado, where each triangle
// copy of the construction lands, the thumbnail's shading, the symmetry of the paved pattern and
// the smallest motifs.
#include "fixtures.h"
#include "lattice_hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace tessamura {
namespace {

using teste::CelulaDe;
using teste::MotivoAleatorio;
using teste::MotivoF;
using teste::MotivoGradiente;
using teste::Px;
using teste::Solida;

// ---------------------------------------------------------------------------------------------
// Lado and the cell's size from the motif's size.

TEST(LatticeHexLado, FromTheMotifSizeByEachGroupsRule) {
    struct Caso {
        const char *nome;
        int grupo;
        int larg, alt;
        int lado, w, h;
    };
    // W = Round(2·Lado/√3); where no example states it, worked by hand: 120/√3 = 69.28.
    const Caso casos[] = {
        {"S333", 13, 100, 100, 100, 115, 200},
        {"S333", 13, 101, 101, 101, 117, 202},
        {"S333", 13, 120, 100, 100, 115, 200},
        {"S333", 13, 60, 100, 60, 69, 120},
        {"D3(3)", 15, 100, 100, 100, 115, 200},
        {"D3(3)", 15, 120, 100, 100, 115, 200},
        {"D(333)", 14, 100, 100, 150, 173, 300},
        {"D(333)", 14, 100, 99, 148, 171, 296},  // 148.5 goes to the even 148
        {"D(333)", 14, 100, 101, 152, 176, 304}, // 151.5 goes to the even 152
        {"D(333)", 14, 85, 99, 147, 170, 294},   // 99 > 2·85/√3: the width rules
        {"D(333)", 14, 86, 99, 148, 171, 296},
        {"D(333)", 14, 100, 130, 173, 200, 346},
        {"S632", 16, 100, 100, 150, 173, 300},
        {"S632", 16, 100, 99, 148, 171, 296},
        {"S632", 16, 100, 101, 152, 176, 304},
        {"S632", 16, 85, 99, 147, 170, 294},
        {"S632", 16, 86, 99, 148, 171, 296},
        {"S632", 16, 60, 100, 104, 120, 208},
        {"D(632)", 17, 100, 100, 173, 200, 346},
        {"D(632)", 17, 200, 50, 150, 173, 300},
        {"D(632)", 17, 101, 101, 175, 202, 350},
        {"D(632)", 17, 100, 60, 173, 200, 346},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.nome << " on " << c.larg << " x " << c.alt);
        Motor m;
        ASSERT_FALSE(m.UsaMotivo(Solida(c.larg, c.alt, qRgb(10, 20, 30))));
        ASSERT_FALSE(m.Clica(c.grupo));
        EXPECT_EQ(m.TamanhosDoBotao().Larg, c.larg);
        EXPECT_EQ(m.TamanhosDoBotao().Alt, c.alt);
        EXPECT_EQ(m.TamanhosDoBotao().Lado, c.lado);
        EXPECT_EQ(CelulaDe(m).size(), QSize(c.w, c.h));
    }
}

TEST(LatticeHexMedidas, DerivedLengths) {
    // Known lengths for a few sides (worked out by hand from the formulas).
    struct Tres {
        int L, s, W, t, m, d, v;
    };
    for (const Tres &e : {Tres{100, 58, 115, 33, 66, 131, 98}, Tres{101, 58, 117, 34, 66, 133, 99},
                          Tres{150, 87, 173, 50, 99, 198, 148}}) {
        SCOPED_TRACE(testing::Message() << "three-fold, Lado " << e.L);
        const Medidas333 m = MedidasDe333(e.L);
        EXPECT_EQ((std::array{m.s, m.W, m.H, m.t, m.m, m.d, m.v}),
                  (std::array{e.s, e.W, 2 * e.L, e.t, e.m, e.d, e.v}));
    }
    struct Seis {
        int L, s, W, t, u, d;
    };
    for (const Seis &e : {Seis{150, 87, 173, 50, 100, 200}, Seis{151, 87, 174, 50, 101, 201},
                          Seis{152, 88, 176, 51, 101, 203}, Seis{173, 100, 200, 58, 115, 231}}) {
        SCOPED_TRACE(testing::Message() << "six-fold, Lado " << e.L);
        const Medidas632 m = MedidasDe632(e.L);
        EXPECT_EQ((std::array{m.s, m.W, m.H, m.t, m.u, m.d}),
                  (std::array{e.s, e.W, 2 * e.L, e.t, e.u, e.d}));
    }
    // All of them at every listed side, against their simplest equal forms in plain double
    // (no value here lies near a half, so the precision does not matter).
    for (int L : {100, 101, 150, 151, 152, 173}) {
        SCOPED_TRACE(testing::Message() << "Lado " << L);
        const auto r = [](double x) { return static_cast<int>(std::lround(x)); };
        const double r3 = std::sqrt(3.0);
        const Medidas333 a = MedidasDe333(L);
        EXPECT_EQ(a.s, r(L / r3));
        EXPECT_EQ(a.W, r(2 * L / r3));
        EXPECT_EQ(a.t, r(L / 3.0));
        EXPECT_EQ(a.m, r(2 * L / 3.0) - 1);
        EXPECT_EQ(a.d, r(4 * L / 3.0) - 2);
        EXPECT_EQ(a.v, L - 2);
        const Medidas632 b = MedidasDe632(L);
        EXPECT_EQ(b.s, a.s);
        EXPECT_EQ(b.W, a.W);
        EXPECT_EQ(b.H, 2 * L);
        EXPECT_EQ(b.t, r(L / 3.0));
        EXPECT_EQ(b.u, r(2 * L / 3.0));
        EXPECT_EQ(b.d, r(4 * L / 3.0));
    }
}

// ---------------------------------------------------------------------------------------------
// The built-in-sized motif: where every copy lands.

std::vector<Triangulo> Quad(Point a, Point b, Point c, Point d) {
    return {{a, b, c}, {a, c, d}};
}

std::vector<Triangulo> Junta(std::initializer_list<std::vector<Triangulo>> partes) {
    std::vector<Triangulo> todos;
    for (const auto &p : partes)
        todos.insert(todos.end(), p.begin(), p.end());
    return todos;
}

// A vertex turned about C, as a motion computes it: angle in degrees, counter-clockwise on
// screen, in extended precision, rounded half to even.
Point Gira(Point P, Point C, double Angulo) {
    const long double pi = 3.141592653589793238462643383279502884L;
    const long double th = (static_cast<long double>(Angulo) / 180) * pi;
    return {static_cast<int32_t>(
                std::nearbyintl((cosl(th) * (P.X - C.X) + C.X) - sinl(th) * (C.Y - P.Y))),
            static_cast<int32_t>(
                std::nearbyintl((cosl(th) * (P.Y - C.Y) + C.Y) - sinl(th) * (P.X - C.X)))};
}

std::vector<Triangulo> GiraQuad(Point a, Point b, Point c, Point d, Point C, double ang) {
    return Quad(Gira(a, C, ang), Gira(b, C, ang), Gira(c, C, ang), Gira(d, C, ang));
}

std::vector<Triangulo> GiraTri(Point a, Point b, Point c, Point C, double ang) {
    return {{Gira(a, C, ang), Gira(b, C, ang), Gira(c, C, ang)}};
}

struct Obra {
    std::unique_ptr<Motor> m;
    std::vector<Triangulo> destinos;
};

// Runs a group's button on a random 100 x 100 motif, and its construction once more on the
// motif's colours, recording the copies' destinations.
Obra Constroi(int grupo) {
    Obra o{std::make_unique<Motor>(), {}};
    EXPECT_FALSE(o.m->UsaMotivo(MotivoAleatorio(100, 100, 7)));
    EXPECT_FALSE(o.m->Clica(grupo));
    const Grupo &g = o.m->GrupoAtual();
    Tamanhos t = o.m->TamanhosDoBotao();
    QImage celula = Solida(g.Dimensiona(t).width(), g.Dimensiona(t).height(), Branco);
    const QImage &motivo = o.m->Motivo();
    Construcao c;
    c.motivo = {reinterpret_cast<const uint32_t *>(motivo.constBits()), motivo.width(),
                motivo.height(), motivo.bytesPerLine() / 4};
    c.Bitmap = Plano(celula);
    c.Branco = Branco;
    c.Larg = t.Larg;
    c.Alt = t.Alt;
    c.Lado = t.Lado;
    c.RegistroDestinos = &o.destinos;
    g.Desenvolve(c);
    return o;
}

std::string Texto(Point p) {
    return "(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")";
}

// One line per triangle, so that a mismatch shows which copy went astray.
std::string Texto(const std::vector<Triangulo> &destinos) {
    std::string texto;
    for (const Triangulo &t : destinos)
        texto += Texto(t[0]) + " " + Texto(t[1]) + " " + Texto(t[2]) + "\n";
    return texto;
}

// Cell pixel (cx, cy) holds motif pixel (mx, my): the motif copy put it there and no later copy
// covers it.
void EsperaDoMotivo(Motor &m, int cx, int cy, int mx, int my) {
    EXPECT_EQ(Px(CelulaDe(m), cx, cy), Px(m.Motivo(), mx, my))
        << "cell (" << cx << ", " << cy << ") against motif (" << mx << ", " << my << ")";
}

// Where S333's turns land, which D3(3) repeats.
std::vector<Triangulo> S333Passos4a8() {
    return Junta({
        {{{{58, 133}, {116, 100}, {58, 66}}}, {{{58, 133}, {58, 66}, {1, 99}}}},
        {{{{116, 32}, {58, -1}, {58, 66}}}, {{{116, 32}, {58, 66}, {115, 99}}}},
        {{{{57, 132}, {0, 99}, {0, 166}}}, {{{57, 132}, {0, 166}, {57, 199}}}},
        {{{{0, 33}, {57, 0}, {0, -34}}}},
        {{{{116, 34}, {115, -33}, {58, 0}}}},
    });
}

TEST(LatticeHexExemplo, S333) {
    Obra c = Constroi(13);
    const auto esperado = Junta({S333Passos4a8(), Quad({58, 131}, {58, 197}, {116, 164}, {116, 98}),
                                 Quad({116, 229}, {58, 197}, {116, 164}, {173, 197}),
                                 Quad({0, 229}, {-58, 197}, {0, 164}, {57, 197})});
    EXPECT_EQ(Texto(c.destinos), Texto(esperado));
    EsperaDoMotivo(*c.m, 10, 50, 10, 50);
}

TEST(LatticeHexExemplo, D333) {
    Obra c = Constroi(14);
    const Point P1{0, 50}, P2{0, 149}, P3{87, 99}, P4{87, 0};
    const auto esperado = Junta({
        {{P1, P4, P3}}, // the mirror image across P1 P3
        GiraQuad(P1, P2, P3, P4, P3, 120),
        GiraQuad(P1, P2, P3, P4, P3, 240),
        GiraQuad(P1, P2, P3, P4, P2, 240),
        GiraTri(P1, P2, P3, P1, 120),
        GiraTri(P1, P3, P4, P4, 120),
        Quad({87, 198}, {87, 297}, {174, 247}, {174, 148}),
        Quad({174, 346}, {87, 297}, {174, 247}, {260, 297}),
        Quad({0, 346}, {-87, 297}, {0, 247}, {86, 297}),
    });
    EXPECT_EQ(Texto(c.destinos), Texto(esperado));
    // The motif goes down by t = 50.
    EsperaDoMotivo(*c.m, 20, 100, 20, 50);
}

TEST(LatticeHexExemplo, D33) {
    Obra c = Constroi(15);
    const auto s333 = S333Passos4a8();
    const auto esperado = Junta({
        {{{{58, 66}, {0, 99}, {58, 0}}}},
        {s333[6]},
        {s333.begin(), s333.begin() + 4},
        Quad({58, 131}, {58, 197}, {116, 164}, {116, 98}),
        {{{{116, 166}, {58, 199}, {116, 231}}}},
        {{{{116, -34}, {58, -1}, {116, 31}}}},
        Quad({0, 99}, {0, 230}, {57, 198}, {57, 132}),
    });
    EXPECT_EQ(Texto(c.destinos), Texto(esperado));
    EsperaDoMotivo(*c.m, 10, 50, 10, 50);
}

TEST(LatticeHexExemplo, S632) {
    Obra c = Constroi(16);
    const auto esperado = Junta({
        {{{{0, 50}, {86, 99}, {173, 50}}}, {{{0, 50}, {173, 50}, {87, 0}}}},
        {{{{0, 50}, {86, 0}, {0, -50}}}},
        {{{{86, 198}, {0, 149}, {-1, 249}}}},
        {{{{87, 200}, {173, 151}, {174, 50}}}, {{{87, 200}, {174, 50}, {87, 100}}}},
        {{{{87, 0}, {174, 51}, {174, -49}}}},
        Quad({87, 199}, {87, 298}, {174, 349}, {174, 249}),
        {{{{87, 199}, {174, 149}, {174, 249}}}},
        Quad({86, 198}, {86, 297}, {0, 348}, {0, 248}),
    });
    EXPECT_EQ(Texto(c.destinos), Texto(esperado));
    // Down by L/3 = 50, and the half-turn about the middle of P2 P4 to
    // (Round(86.60 - X), Round(250 - Y)).
    EsperaDoMotivo(*c.m, 20, 100, 20, 50);
    EsperaDoMotivo(*c.m, 67, 150, 20, 50);
}

TEST(LatticeHexExemplo, D632) {
    Obra c = Constroi(17);
    const auto esperado = Junta({
        {{{{99, 0}, {1, 57}, {100, 115}}}},
        {{{{99, 0}, {1, 57}, {100, 115}}}, {{{99, 0}, {100, 115}, {200, 58}}}},
        {{{{200, 172}, {200, 58}, {100, 115}}}, {{{200, 172}, {100, 115}, {100, 230}}}},
        {{{{199, 57}, {101, 0}, {100, 115}}}, {{{199, 57}, {100, 115}, {200, 172}}}},
        {{{{101, 230}, {199, 173}, {100, 115}}}, {{{101, 230}, {100, 115}, {0, 173}}}},
        Quad({100, 231}, {100, 345}, {0, 404}, {0, 173}),
        Quad({100, -115}, {100, -1}, {0, 58}, {0, -173}),
        Quad({100, 231}, {100, 345}, {200, 404}, {200, 173}),
        Quad({100, -115}, {100, -1}, {200, 58}, {200, -173}),
    });
    EXPECT_EQ(Texto(c.destinos), Texto(esperado));
    // Down by 2L/3 = 115.33, and mirrored across that row to Round(230.67 - Y).
    EsperaDoMotivo(*c.m, 20, 130, 20, 15);
    EsperaDoMotivo(*c.m, 20, 101, 20, 15);
}

// ---------------------------------------------------------------------------------------------
// The thumbnail's shading for the built-in-sized motif.

TEST(LatticeHexMiniatura, ClearPixelsOfTheBuiltInSizedMotif) {
    struct Caso {
        const char *nome;
        int grupo;
        int claros;
        int x0, x1, y0, y1; // the box that holds the clear pixels, inclusive
    };
    const Caso casos[] = {
        {"S333", 13, 3750, 0, 57, 1, 98},   {"D(333)", 14, 4208, 0, 84, 1, 98},
        {"D3(3)", 15, 1843, 0, 55, 3, 98},  {"S632", 16, 4208, 0, 84, 1, 98},
        {"D(632)", 17, 2910, 0, 99, 0, 57},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Red and blue only: no motif pixel is the shading grey.
        Motor m;
        ASSERT_FALSE(m.UsaMotivo(MotivoF(100, 100)));
        ASSERT_FALSE(m.Clica(c.grupo));
        int claros = 0, x0 = 100, x1 = -1, y0 = 100, y1 = -1;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (Px(m.Miniatura(), x, y) != Cinza) {
                    ++claros;
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                    EXPECT_EQ(Px(m.Miniatura(), x, y), Px(m.Motivo(), x, y));
                }
        EXPECT_EQ(claros, c.claros);
        EXPECT_EQ(x0, c.x0);
        EXPECT_EQ(x1, c.x1);
        EXPECT_EQ(y0, c.y0);
        EXPECT_EQ(y1, c.y1);
    }
}

// ---------------------------------------------------------------------------------------------
// The pattern's rotation centres.

// The share of canvas pixels within `raio` of C whose colour, in every channel within
// `tolerancia`, is found again when the canvas is turned by `graus` about C: at the turned
// position or up to two pixels from it, since the cell's corners are rounded to whole pixels
// and colours jump across the sides of the copied triangles. Pixels turned off the canvas are
// left out.
double ParteInvariante(const QImage &tela, Point C, double graus, int raio, int tolerancia) {
    const double th = graus * M_PI / 180;
    const double co = std::cos(th), si = std::sin(th);
    const auto perto = [tolerancia](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= tolerancia &&
               std::abs(qGreen(a) - qGreen(b)) <= tolerancia &&
               std::abs(qBlue(a) - qBlue(b)) <= tolerancia;
    };
    const auto dentro = [&tela](int x, int y) {
        return x >= 0 && y >= 0 && x < tela.width() && y < tela.height();
    };
    long iguais = 0, total = 0;
    for (int y = C.Y - raio; y <= C.Y + raio; ++y)
        for (int x = C.X - raio; x <= C.X + raio; ++x) {
            const int dx = x - C.X, dy = y - C.Y;
            if (dx * dx + dy * dy > raio * raio || !dentro(x, y))
                continue;
            const int xr = static_cast<int>(std::lround(C.X + dx * co + dy * si));
            const int yr = static_cast<int>(std::lround(C.Y - dx * si + dy * co));
            if (!dentro(xr, yr))
                continue;
            ++total;
            bool achou = false;
            for (int ey = -2; ey <= 2 && !achou; ++ey)
                for (int ex = -2; ex <= 2 && !achou; ++ex)
                    achou = dentro(xr + ex, yr + ey) &&
                            perto(Px(tela, x, y), Px(tela, xr + ex, yr + ey));
            iguais += achou;
        }
    return total ? static_cast<double>(iguais) / total : 0;
}

TEST(LatticeHexSimetria, TurnAboutACentreLeavesThePatternNearlyUnchanged) {
    struct Caso {
        const char *nome;
        int grupo;
        Point centro; // in the cell, for the 100 x 100 motif
        int ordem;
    };
    const Caso casos[] = {
        {"S333", 13, {58, 66}, 3},     // P3
        {"D(333)", 14, {87, 99}, 3},   // P3
        {"D3(3)", 15, {0, 99}, 3},     // P2, on three mirror lines
        {"S632", 16, {0, 50}, 6},      // P1
        {"D(632)", 17, {100, 115}, 6}, // P3
    };
    const int raio = 240, tolerancia = 24;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        Motor m;
        ASSERT_FALSE(m.UsaMotivo(MotivoGradiente(100, 100)));
        ASSERT_FALSE(m.Clica(c.grupo));
        const int W = CelulaDe(m).width(), H = CelulaDe(m).height();
        // The same centre in a copy of the cell near the middle of the canvas.
        const Point C{c.centro.X + 600 / W * W, c.centro.Y + 500 / H * H};
        const double angulo = 360.0 / c.ordem;
        EXPECT_GE(ParteInvariante(m.Tela(), C, angulo, raio, tolerancia), 0.99);
        // A wrong angle or a wrong centre must fail the same measure.
        EXPECT_LT(ParteInvariante(m.Tela(), C, angulo + 30, raio, tolerancia), 0.5);
        EXPECT_LT(ParteInvariante(m.Tela(), {C.X + W / 4, C.Y}, angulo, raio, tolerancia), 0.5);
    }
}

// ---------------------------------------------------------------------------------------------
// The smallest motifs.

TEST(LatticeHexMinimo, TinyAndEmptyMotifsRunToTheEnd) {
    struct Grupo {
        const char *nome;
        int grupo;
        int lado[4]; // for 1 x 1, 2 x 2, 1 x 50, 50 x 1
    };
    const Grupo grupos[] = {
        {"S333", 13, {1, 2, 1, 1}}, {"D(333)", 14, {2, 3, 2, 2}}, {"D3(3)", 15, {1, 2, 1, 1}},
        {"S632", 16, {2, 3, 2, 2}}, {"D(632)", 17, {2, 3, 2, 3}},
    };
    const QSize motivos[] = {{1, 1}, {2, 2}, {1, 50}, {50, 1}};
    const QSize celula[] = {{0, 0}, {1, 2}, {2, 4}, {3, 6}}; // by Lado
    const QRgb cor = qRgb(200, 30, 40);
    for (const Grupo &g : grupos) {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message()
                         << g.nome << " on " << motivos[i].width() << " x " << motivos[i].height());
            Motor m;
            ASSERT_FALSE(m.UsaMotivo(Solida(motivos[i].width(), motivos[i].height(), cor)));
            ASSERT_FALSE(m.Clica(g.grupo));
            ASSERT_EQ(m.TamanhosDoBotao().Lado, g.lado[i]);
            const QImage bitmap = CelulaDe(m);
            ASSERT_EQ(bitmap.size(), celula[m.TamanhosDoBotao().Lado]);
            bool temMotivo = false;
            for (int y = 0; y < bitmap.height(); ++y)
                for (int x = 0; x < bitmap.width(); ++x)
                    temMotivo = temMotivo || Px(bitmap, x, y) == cor;
            EXPECT_TRUE(temMotivo);
            // The canvas is paved with the cell.
            ASSERT_EQ(m.Tela().size(), QSize(1200, 1000));
            bool pavimentado = true;
            for (int y = 0; y < 1000 && pavimentado; ++y)
                for (int x = 0; x < 1200; ++x)
                    if (Px(m.Tela(), x, y) != Px(bitmap, x % bitmap.width(), y % bitmap.height())) {
                        pavimentado = false;
                        break;
                    }
            EXPECT_TRUE(pavimentado);
        }
        // A motif without pixels gives a side of 0 and no cell; the construction handed no cell
        // writes nothing, and an engine never takes such a motif.
        SCOPED_TRACE(testing::Message() << g.nome << " on an empty motif");
        const tessamura::Grupo &grupo = *GrupoDe(g.grupo);
        Tamanhos t{0, 0, 0};
        EXPECT_TRUE(grupo.Dimensiona(t).isEmpty());
        EXPECT_EQ(t.Lado, 0);
        Construcao c;
        c.Lado = 0;
        grupo.Desenvolve(c);
        Motor m;
        const Retrato antes = teste::RetratoDe(m);
        EXPECT_TRUE(m.UsaMotivo(QImage()));
        teste::EsperaMesmoEstado(m, antes);
    }
}

} // namespace
} // namespace tessamura
