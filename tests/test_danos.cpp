// A stroke rebuilds and asks to paint only what its segment changed: the canvas must come out
// exactly as the whole rebuild makes it, and every pixel that changed must lie where the move
// says it changed.
#include "fixtures.h"

#include <gtest/gtest.h>
#include <random>

namespace tessamura {
namespace {

using teste::MotivoAleatorio;

// The first pixel of `depois` that differs from `antes` outside `regiao`, or "" when none does.
std::string MudouFora(const QImage &antes, const QImage &depois, const QRegion &regiao) {
    for (int y = 0; y < depois.height(); ++y)
        for (int x = 0; x < depois.width(); ++x)
            if (teste::Px(antes, x, y) != teste::Px(depois, x, y) && !regiao.contains(QPoint(x, y)))
                return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
    return "";
}

// The buttons' groups, the borders and some rosettes, C and D, of orders small and large.
std::vector<int> Numeros() {
    std::vector<int> n;
    for (const Grupo &g : Grupos())
        n.push_back(g.numero);
    for (int k = 19; k <= 25; ++k)
        n.push_back(k);
    for (int k : {101, 103, 105, 201, 212, 260})
        n.push_back(k);
    return n;
}

struct Caso {
    QSize motivo, tela;
};

TEST(Danos, AStrokeRebuildsExactlyAndSaysWhereTheCanvasChanged) {
    const Caso casos[] = {
        {{100, 100}, {1200, 1000}}, // cells that fit the canvas, repeated across it
        {{37, 23}, {301, 207}},     // odd sizes, cut at the canvas's edges
        {{3, 2}, {200, 150}},       // so small that every tile of the canvas changes
        {{260, 240}, {320, 240}},   // cells larger than the canvas: only their corner shows
        {{90, 400}, {130, 90}},
    };
    std::mt19937 aleatorio(25);
    uint32_t semente = 1;
    for (const Caso &c : casos)
        for (int grupo : Numeros()) {
            SCOPED_TRACE(testing::Message() << "group " << grupo << ", motif " << c.motivo.width()
                                            << "x" << c.motivo.height() << ", canvas "
                                            << c.tela.width() << "x" << c.tela.height());
            Motor m(c.tela), inteira(c.tela);
            const QImage motivo = MotivoAleatorio(c.motivo.width(), c.motivo.height(), semente++);
            ASSERT_FALSE(m.UsaMotivo(motivo));
            ASSERT_FALSE(m.Clica(grupo));
            ASSERT_FALSE(inteira.UsaMotivo(motivo));
            ASSERT_FALSE(inteira.Clica(grupo));
            const auto em = [&](int n) {
                return std::uniform_int_distribution<int>(-3, n + 2)(aleatorio);
            };
            const QPoint inicio(em(c.motivo.width()), em(c.motivo.height()));
            for (Motor *k : {&m, &inteira})
                k->Image1MouseDown(Botao::Esquerdo, inicio.x(), inicio.y());
            for (int passo = 0; passo < 6; ++passo) {
                SCOPED_TRACE(passo);
                const QImage tela = m.Tela().copy(), miniatura = m.Miniatura().copy();
                // Short segments, as a pen makes them, and one across the whole motif.
                const int x = passo == 3 ? c.motivo.width() - 1 : em(c.motivo.width());
                const int y = passo == 3 ? c.motivo.height() - 1 : em(c.motivo.height());
                ASSERT_FALSE(m.Image1MouseMove(x, y));
                ASSERT_FALSE(inteira.Image1MouseMove(x, y));
                ASSERT_FALSE(inteira.DesenvolveAtual()); // the whole rebuild
                ASSERT_EQ(m.Motivo(), inteira.Motivo());
                ASSERT_TRUE(m.Tela() == inteira.Tela())
                    << "the canvas differs from the whole rebuild";
                ASSERT_EQ(MudouFora(tela, m.Tela(), m.UltimaMudancaNaTela()), "");
                ASSERT_EQ(MudouFora(miniatura, m.Miniatura(), QRegion(m.UltimoRisco())), "");
            }
            // A move that draws nothing changes nothing.
            m.Image1MouseUp();
            const QImage tela = m.Tela().copy();
            ASSERT_FALSE(m.Image1MouseMove(5, 5));
            EXPECT_TRUE(m.UltimaMudancaNaTela().isEmpty());
            EXPECT_TRUE(m.UltimoRisco().isEmpty());
            EXPECT_TRUE(m.Tela() == tela);
        }
}

// A short stroke on a motif that repeats many times asks for a small part of the canvas.
TEST(Danos, AShortStrokeAsksForLittleOfTheCanvas) {
    for (int grupo : {1, 7, 17}) {
        SCOPED_TRACE(grupo);
        Motor m;
        ASSERT_FALSE(m.Clica(grupo));
        m.Image1MouseDown(Botao::Esquerdo, 40, 40);
        ASSERT_FALSE(m.Image1MouseMove(42, 41));
        qint64 area = 0;
        for (const QRect &r : m.UltimaMudancaNaTela())
            area += qint64(r.width()) * r.height();
        EXPECT_GT(area, 0);
        EXPECT_LT(area, qint64(TamanhoDaTela.width()) * TamanhoDaTela.height() / 4);
    }
}

// The first move paves a canvas that was not there: all of it is new.
TEST(Danos, TheMoveThatMakesTheCanvasChangesAllOfIt) {
    Motor m;
    ASSERT_FALSE(m.Image1MouseMove(10, 10));
    EXPECT_EQ(m.UltimaMudancaNaTela(), QRegion(QRect(QPoint(0, 0), TamanhoDaTela)));
}

} // namespace
} // namespace tessamura
