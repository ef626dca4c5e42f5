// The map: every rebuild gathers the motif through it, and the result must be what the plain
// construction on colours gives, for every group, motif size and sequence of events. And the
// fast triangle copies, with which the maps are made, against the plain long double scan.
#include "fixtures.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace tessamura {
namespace {

using teste::CelulaDe;
using teste::ExecucaoSimples;
using teste::MotivoAleatorio;

// Random copies on random planes: overlapping ones (whose sources the scan has already
// rewritten), shifts by small vectors, turns about one of the vertices, far-off points.
TEST(TrianguloRapido, EqualsThePlainScanOnRandomCopies) {
    std::mt19937 g(77);
    auto num = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(g); };
    for (int caso = 0; caso < 2500; ++caso) {
        const int w = num(1, caso % 10 == 0 ? 600 : 90), h = num(1, caso % 7 == 0 ? 700 : 90);
        const QImage inicial = MotivoAleatorio(w, h, caso + 1);
        auto ponto = [&] {
            const int margem = caso % 5 == 0 ? 200 : 3;
            return Point{num(-margem, w + margem), num(-margem, h + margem)};
        };
        const Point P1 = ponto(), P2 = ponto(), P3 = ponto();
        // One copy, drawn at random, made both ways.
        std::function<void(Plano)> copia;
        switch (caso % 4) {
        case 0: {
            const Point Q1 = ponto(), Q2 = ponto(), Q3 = ponto();
            copia = [=](Plano c) { CopiaTriangulo(c, P1, P2, P3, Q1, Q2, Q3); };
            break;
        }
        case 1: {
            const Point V{num(-4, 4), num(-4, 4)};
            copia = [=](Plano c) { TransladaTriangulo(c, P1, P2, P3, V); };
            break;
        }
        default: {
            const double angulos[] = {60, 120, 180, 240, -60, 90, 37.5};
            const double angulo = angulos[num(0, 6)];
            const Point C = caso % 2 ? P3 : ponto();
            copia = [=](Plano c) { RodaTriangulo(c, P1, P2, P3, C, angulo); };
            break;
        }
        }
        QImage referencia = inicial.copy(), rapida = inicial.copy();
        {
            const teste::CopiasDeReferencia simples;
            copia(referencia);
        }
        copia(rapida);
        ASSERT_EQ(rapida, referencia) << "case " << caso << " cell " << w << "x" << h;
    }
}

// The gather eight pixels at a time against the one-pixel loop: random maps over random motifs,
// with fill values and runs among them, any width (the last few pixels of a row go one by one)
// and the map and the destination each with rows longer than the rectangle.
TEST(Recolhe, EqualsTheOnePixelLoop) {
    std::mt19937 g(11);
    auto num = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(g); };
    for (int caso = 0; caso < 300; ++caso) {
        const int w = num(1, 150), h = num(1, 150);
        const int mw = num(1, 90), mh = num(1, 90);
        const QImage motivo = MotivoAleatorio(mw, mh, caso + 1);
        const qsizetype passoMapa = w + num(0, 9);
        // Scattered values, as a turn gives, and runs of neighbouring motif pixels to the right
        // or to the left, as copies, shifts and mirrors give, cut short anywhere.
        std::vector<uint32_t> mapa(passoMapa * h);
        const int n = mw * mh;
        for (size_t k = 0; k < mapa.size();) {
            const int passo = num(-1, 1), comprimento = num(1, 30);
            uint32_t v = num(0, 5) == 0 ? IndiceVazio : uint32_t(num(1, n));
            for (int j = 0; j < comprimento && k < mapa.size(); ++j, ++k) {
                mapa[k] = v;
                const int64_t seguinte = int64_t(v) + passo;
                v = passo == 0 || v == IndiceVazio || seguinte < 1 || seguinte > n
                        ? uint32_t(num(0, 5) == 0 ? 0 : num(1, n))
                        : uint32_t(seguinte);
            }
        }
        QImage rapida(w + num(0, 9), h, QImage::Format_RGB32), simples = rapida.copy();
        rapida.fill(0xFF123456u);
        simples.fill(0xFF123456u);
        const auto *m = reinterpret_cast<const QRgb *>(motivo.constBits());
        Recolhe(mapa.data(), passoMapa, m, reinterpret_cast<QRgb *>(rapida.bits()),
                rapida.bytesPerLine() / 4, w, h, Branco);
        RecolheSimples(mapa.data(), passoMapa, m, reinterpret_cast<QRgb *>(simples.bits()),
                       simples.bytesPerLine() / 4, w, h, Branco);
        ASSERT_EQ(rapida, simples) << "case " << caso;
        // And the one-pixel loop is what the map says.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t v = mapa[y * passoMapa + x];
                ASSERT_EQ(simples.pixel(x, y), v == IndiceVazio ? Branco : m[v - 1]);
            }
    }
}

struct Sequencia {
    QSize motivo;
    QSize tela; // the canvas: smaller than the cell takes the path that gathers only what shows
};

// Every group with a construction, each motif size, through a button press, a stroke, a load of a
// smaller and of a larger motif without pressing again, and reruns: cell and canvas equal the
// plain run's after each step (for groups 13 to 17, with the seams closed).
TEST(Mapa, GatherEqualsThePlainRunThroughEverySequence) {
    const Sequencia casos[] = {
        {{1, 1}, {1200, 1000}},
        {{2, 2}, {1200, 1000}},
        {{3, 3}, {40, 30}},
        {{1, 50}, {1200, 1000}},
        {{50, 1}, {1200, 1000}},
        {{7, 300}, {1200, 1000}},
        {{300, 7}, {1200, 1000}},
        {{13, 17}, {1200, 1000}},
        {{60, 100}, {150, 130}},
        {{99, 100}, {1200, 1000}},
        {{100, 100}, {97, 1000}},
        {{101, 101}, {1200, 131}},
        {{173, 150}, {301, 256}},
        {{200, 50}, {1200, 1000}},
        {{257, 311}, {1200, 1000}},
        // Cells many times the canvas: their pixels are followed back, and the loads that keep
        // the cell read the new motif through where those pixels came from.
        {{257, 311}, {40, 30}},
        {{173, 150}, {64, 48}},
        {{90, 400}, {33, 70}},
    };
    uint32_t semente = 1;
    for (const Sequencia &c : casos)
        for (int grupo = 2; grupo <= int(Grupos().size()); ++grupo) {
            const int w = c.motivo.width(), h = c.motivo.height();
            SCOPED_TRACE(testing::Message()
                         << "group " << grupo << ", motif " << w << "x" << h << ", canvas "
                         << c.tela.width() << "x" << c.tela.height());
            Motor m(c.tela);
            ASSERT_FALSE(m.UsaMotivo(MotivoAleatorio(w, h, semente++)));
            m.Clica(grupo);
            ASSERT_EQ(m.GrupoAtual().numero, grupo);
            ExecucaoSimples simples;
            simples.Clica(m);
            const auto confere = [&](const char *passo) {
                SCOPED_TRACE(passo);
                ASSERT_EQ(CelulaDe(m), simples.mostrada);
                ASSERT_EQ(m.Tela(), simples.tela);
            };
            ASSERT_NO_FATAL_FAILURE(confere("button"));

            m.Image1MouseDown(Botao::Esquerdo, 0, h / 2);
            m.Image1MouseMove(w - 1, h / 3);
            m.Image1MouseUp();
            simples.Refaz(m);
            ASSERT_NO_FATAL_FAILURE(confere("stroke"));

            for (QSize novo : {QSize((w + 1) / 2, (h + 2) / 3), QSize(w + 5, h + 2)}) {
                ASSERT_FALSE(m.UsaMotivo(MotivoAleatorio(novo.width(), novo.height(), semente++)));
                m.Image1MouseMove(3, 3);
                simples.Refaz(m);
                ASSERT_NO_FATAL_FAILURE(confere("another motif, not pressed again"));
            }
            m.Image1MouseMove(4, 4);
            simples.Refaz(m);
            ASSERT_NO_FATAL_FAILURE(confere("rerun"));
        }
}

// One engine pressing every group in turn, and some again, keeps the memory of the maps it
// replaces for the next ones: what one map left there must never show in another. Each canvas
// equals the one a fresh engine makes.
TEST(Mapa, PressesOneAfterAnotherEqualFreshOnes) {
    const int ordem[] = {17, 12, 9, 16, 2, 13, 10, 17, 11, 14, 3, 15, 9, 5, 16, 13, 4, 17, 6, 7, 8};
    const QSize casos[][2] = {{{257, 311}, {40, 30}}, {{173, 150}, {1200, 1000}}};
    uint32_t semente = 11;
    for (const auto &[motivo, tela] : casos) {
        const QImage imagem = MotivoAleatorio(motivo.width(), motivo.height(), semente++);
        Motor m(tela);
        ASSERT_FALSE(m.UsaMotivo(imagem));
        for (int grupo : ordem) {
            SCOPED_TRACE(testing::Message() << "group " << grupo << ", motif " << motivo.width()
                                            << "x" << motivo.height());
            ASSERT_FALSE(m.Clica(grupo));
            Motor novo(tela);
            ASSERT_FALSE(novo.UsaMotivo(imagem));
            ASSERT_FALSE(novo.Clica(grupo));
            ASSERT_EQ(m.Tela(), novo.Tela());
        }
    }
}

// The maps made with the fast triangle copies equal those made with the plain scan.
TEST(Mapa, FastCopiesMakeTheSameMapAsThePlainScan) {
    const QSize tamanhos[] = {{1, 1},     {2, 2},    {3, 3},     {1, 50},   {50, 1},    {7, 300},
                              {300, 7},   {13, 17},  {60, 100},  {99, 100}, {100, 100}, {101, 101},
                              {173, 150}, {200, 50}, {257, 311}, {320, 320}};
    uint32_t semente = 5;
    for (QSize t : tamanhos)
        for (int grupo = 13; grupo <= 17; ++grupo) {
            SCOPED_TRACE(testing::Message()
                         << "group " << grupo << ", motif " << t.width() << "x" << t.height());
            const QImage motivo = MotivoAleatorio(t.width(), t.height(), semente++);
            Motor rapido(QSize(400, 300)), referencia(QSize(400, 300));
            ASSERT_FALSE(rapido.UsaMotivo(motivo));
            ASSERT_FALSE(referencia.UsaMotivo(motivo));
            {
                const teste::CopiasDeReferencia simples;
                ASSERT_FALSE(referencia.Clica(grupo));
            }
            ASSERT_FALSE(rapido.Clica(grupo));
            QImage celulaReferencia;
            {
                const teste::CopiasDeReferencia simples;
                ASSERT_FALSE(referencia.CelulaCompleta(&celulaReferencia));
            }
            EXPECT_EQ(CelulaDe(rapido), celulaReferencia);
            EXPECT_EQ(rapido.Tela(), referencia.Tela());
        }
}

// A motif of one colour gives a cell and a canvas of that colour alone in every hexagonal
// group: no seam is left white where two copies meet.
TEST(Costuras, OneColourMotifGivesAPatternOfThatColourAlone) {
    const QSize tamanhos[] = {{1, 1},     {2, 2},     {3, 5},    {7, 3},    {50, 50},
                              {100, 100}, {200, 200}, {101, 57}, {57, 101}, {310, 290}};
    const QRgb cor = qRgb(30, 140, 90);
    for (QSize t : tamanhos)
        for (int grupo = 13; grupo <= 17; ++grupo) {
            SCOPED_TRACE(testing::Message()
                         << "group " << grupo << ", motif " << t.width() << "x" << t.height());
            Motor m;
            ASSERT_FALSE(m.UsaMotivo(teste::Solida(t.width(), t.height(), cor)));
            m.Clica(grupo);
            const QImage celula = CelulaDe(m);
            ASSERT_FALSE(celula.isNull());
            for (const QImage *img : {&celula, &m.Tela()})
                for (int y = 0; y < img->height(); ++y)
                    for (int x = 0; x < img->width(); ++x)
                        ASSERT_EQ(img->pixel(x, y), cor) << "at (" << x << ", " << y << ")";
        }
}

// Where the construction leaves the fill, and only there, the mended cell differs from it. The
// numbers of such pixels, with a motif of one colour, are those of the plain construction.
TEST(Costuras, OnlyThePixelsThatHeldTheFillChange) {
    struct Caso {
        QSize motivo;
        int vazios[5]; // groups 13 to 17
    };
    const Caso casos[] = {
        {{100, 100}, {4, 4, 60, 24, 76}},
        {{200, 200}, {316, 7, 770, 22, 696}},
        {{50, 50}, {50, 75, 180, 148, 50}},
    };
    for (const Caso &c : casos)
        for (int grupo = 13; grupo <= 17; ++grupo) {
            SCOPED_TRACE(testing::Message() << "group " << grupo << ", motif " << c.motivo.width()
                                            << "x" << c.motivo.height());
            Motor uma;
            ASSERT_FALSE(uma.UsaMotivo(
                teste::Solida(c.motivo.width(), c.motivo.height(), qRgb(200, 10, 10))));
            uma.Clica(grupo);
            ExecucaoSimples simples;
            simples.Clica(uma);
            int vazios = 0;
            for (int y = 0; y < simples.celula.height(); ++y)
                for (int x = 0; x < simples.celula.width(); ++x)
                    vazios += simples.celula.pixel(x, y) == Branco;
            EXPECT_EQ(vazios, c.vazios[grupo - 13]);

            Motor m;
            ASSERT_FALSE(m.UsaMotivo(MotivoAleatorio(c.motivo.width(), c.motivo.height(), grupo)));
            m.Clica(grupo);
            simples.Clica(m);
            const QImage celula = CelulaDe(m);
            int mudados = 0;
            for (int y = 0; y < celula.height(); ++y)
                for (int x = 0; x < celula.width(); ++x) {
                    const QRgb antes = simples.celula.pixel(x, y);
                    if (antes == Branco) {
                        ++mudados;
                        ASSERT_NE(celula.pixel(x, y), Branco) << "(" << x << ", " << y << ")";
                    } else {
                        ASSERT_EQ(celula.pixel(x, y), antes) << "(" << x << ", " << y << ")";
                    }
                }
            EXPECT_EQ(mudados, c.vazios[grupo - 13]);
        }
}

// The rule on small planes whose answers can be worked by hand: the order of the neighbours,
// a pass that sees the plane as it began, the wrap around the edges, and a plane of fill alone.
TEST(Costuras, TheRuleOnSmallPlanes) {
    constexpr uint32_t _ = IndiceVazio;
    struct Caso {
        const char *nome;
        int w, h;
        std::vector<uint32_t> antes, depois;
    };
    const Caso casos[] = {
        {"left comes first", 3, 1, {5, _, 7}, {5, 5, 7}},
        {"then right", 3, 2, {_, _, 7, 1, 2, 3}, {7, 7, 7, 1, 2, 3}},
        {"then above, then below", 1, 3, {4, _, 6}, {4, 4, 6}},
        {"below last", 2, 3, {1, _, 2, _, 3, 4}, {1, 1, 2, 2, 3, 4}},
        // (1, 0) does not take the value that (0, 0) receives in the same pass.
        {"a pass sees the plane as it began", 4, 1, {_, _, 5, 8}, {8, 5, 5, 8}},
        {"wraps left to right", 3, 1, {_, 1, 2}, {2, 1, 2}},
        {"wraps top to bottom", 1, 3, {_, 1, 2}, {2, 1, 2}},
        {"passes go on until none is left", 5, 1, {3, _, _, _, _}, {3, 3, 3, 3, 3}},
        {"only fill stays fill", 2, 2, {_, _, _, _}, {_, _, _, _}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        std::vector<uint32_t> v = c.antes;
        FechaCosturas(Plano(v.data(), c.w, c.h, c.w));
        EXPECT_EQ(v, c.depois);
    }
}

} // namespace
} // namespace tessamura
