// The painter's tools on the engine: straight segments (Shift+click, Shift+drag, Shift+Ctrl),
// opacity, a tablet's pressure, smoothing and the recent colours; each goes through the motif as
// a stroke does, so every copy shows it, and each is one change.
#include "fixtures.h"
#include "rosetas.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace tessamura {
namespace {

using teste::EsperaQuadro;
using teste::MotivoAleatorio;
using teste::Px;
using teste::Quadro;
using teste::QuadroDe;
using teste::Sobre;
using teste::Solida;

constexpr QRgb Branco32 = 0xFFFFFFFF, Preto32 = 0xFF000000;
constexpr QSize Tela{400, 300};

// A plain stroke through `pontos` on the canvas, under pressure 1.
void Traca(Motor &m, const std::vector<QPointF> &pontos) {
    ASSERT_FALSE(m.Image2MouseDown(Botao::Esquerdo, pontos[0]));
    for (size_t i = 1; i < pontos.size(); ++i)
        ASSERT_FALSE(m.Image2MouseMove(pontos[i]));
    ASSERT_FALSE(m.Image2MouseUp());
}

// An engine on a canvas of Tela showing pattern `grupo` of `motivo`, with pen `caneta`.
std::unique_ptr<Motor> MotorCom(int grupo, const QImage &motivo, const Caneta &caneta) {
    auto m = std::make_unique<Motor>(Tela);
    EXPECT_FALSE(m->UsaMotivo(motivo.copy()));
    EXPECT_FALSE(m->Clica(grupo));
    m->DefineCaneta(caneta);
    return m;
}

// What each tool does, given an engine whose pattern is pressed; how many changes it makes.
struct Acao {
    const char *nome;
    std::function<void(Caneta &)> caneta;
    std::function<void(Motor &)> faz;
    int mudancas = 1;
};

const std::vector<QPointF> Caminho{{20, 40}, {210, 95}, {150, 260}, {390, 170}};

std::vector<Acao> Acoes() {
    return {
        {"translucent soft stroke",
         [](Caneta &c) {
             c.largura = 9;
             c.suave = true;
             c.opacidade = 40;
         },
         [](Motor &m) { Traca(m, Caminho); }},
        {"stroke under pressure", [](Caneta &c) { c.largura = 14; },
         [](Motor &m) {
             ASSERT_FALSE(m.Image2MouseDown(Botao::Esquerdo, Caminho[0], 0.1));
             const double pressoes[] = {0.6, 1.0, 0.25};
             for (size_t i = 1; i < Caminho.size(); ++i)
                 ASSERT_FALSE(m.Image2MouseMove(Caminho[i], pressoes[i - 1]));
             ASSERT_FALSE(m.Image2MouseUp());
         }},
        {"smoothed stroke",
         [](Caneta &c) {
             c.largura = 5;
             c.suavizacao = 70;
         },
         [](Motor &m) { Traca(m, Caminho); }},
        {"Shift+click after a stroke", [](Caneta &c) { c.largura = 4; },
         [](Motor &m) {
             Traca(m, {Caminho[1], Caminho[2]});
             ASSERT_FALSE(m.Image2MouseDown(Botao::Esquerdo, QPointF(250, 110), 1, Reta::Livre));
             ASSERT_FALSE(m.Image2MouseUp());
         },
         2},
        {"Shift+Ctrl drag", [](Caneta &c) { c.largura = 7; },
         [](Motor &m) {
             // Ending level through the canvas's middle, where the borders' strip and the
             // rosettes' disc lie.
             ASSERT_FALSE(m.Image2MouseDown(Botao::Esquerdo, QPointF(60, 147)));
             for (const QPointF p : {QPointF(200, 60), QPointF(380, 300), QPointF(350, 160)})
                 ASSERT_FALSE(m.Image2MouseMove(p, 1, Reta::De15Em15));
             ASSERT_FALSE(m.Image2MouseUp());
         }},
    };
}

// In every family (Toro, a rectangular group, a quarter-turn group, the hexagonal D(632), two
// borders, two rosettes), each tool writes the motif so that the canvas is the whole
// construction of the new motif, the same pixels in every copy; and each change is taken back
// and put back byte for byte.
TEST(Ferramentas, EachToolShowsTheSameMotifInEveryCopyAndIsTakenBack) {
    const int padroes[] = {
        1, 6, 11, 17, 19, 24, NumeroDaRoseta(5, false), NumeroDaRoseta(12, true)};
    uint32_t semente = 3;
    for (const int grupo : padroes)
        for (const Acao &acao : Acoes()) {
            SCOPED_TRACE(testing::Message() << "pattern " << grupo << ", " << acao.nome);
            Caneta caneta;
            caneta.cor = 0xFF1040C0;
            acao.caneta(caneta);
            const auto m = MotorCom(grupo, MotivoAleatorio(70, 55, semente++), caneta);
            const Quadro antes = QuadroDe(*m);
            acao.faz(*m);
            ASSERT_NE(m->Motivo(), antes.motivo);
            Motor inteira(Tela);
            ASSERT_FALSE(inteira.UsaMotivo(m->Motivo().copy()));
            ASSERT_FALSE(inteira.Clica(grupo));
            ASSERT_EQ(m->Tela(), inteira.Tela());
            const Quadro depois = QuadroDe(*m);
            for (int i = 0; i < acao.mudancas; ++i)
                ASSERT_FALSE(m->Desfaz());
            EsperaQuadro(*m, antes);
            for (int i = 0; i < acao.mudancas; ++i)
                ASSERT_FALSE(m->Refaz());
            EsperaQuadro(*m, depois);
        }
}

// A translucent hard pen lays its colour at the opacity's share on every pixel it covers, over
// the motif as it was before the stroke: where the stroke crosses and retraces itself it is no
// darker than one pass.
TEST(Opacidade, ATranslucentStrokeIsNeverDarkerWhereItCrossesItself) {
    Caneta caneta;
    caneta.largura = 6;
    caneta.opacidade = 40;
    const auto m = MotorCom(1, Solida(120, 90, Branco32), caneta);
    Traca(*m, {{10, 10}, {110, 80}, {110, 10}, {10, 80}, {60, 5}});
    const QRgb umaPassada = Sobre(Branco32, Preto32, int(std::nearbyint(255 * 0.4)));
    int cobertos = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            const QRgb p = Px(m->Motivo(), x, y);
            ASSERT_TRUE(p == Branco32 || p == umaPassada) << x << ", " << y;
            cobertos += p == umaPassada;
        }
    EXPECT_GT(cobertos, 1500);
    EXPECT_EQ(Px(m->Motivo(), 60, 45), umaPassada); // where the stroke crosses itself
}

// Shift+click lays a straight segment from where the last stroke ended to the click, as its own
// change: exactly the stroke between those two points.
TEST(Retas, ShiftClickDrawsFromTheLastStrokesEnd) {
    Caneta caneta;
    caneta.largura = 5;
    for (const int grupo : {1, 17}) {
        SCOPED_TRACE(grupo);
        const QImage motivo = MotivoAleatorio(80, 60, 9);
        const auto m = MotorCom(grupo, motivo, caneta);
        const auto esperado = MotorCom(grupo, motivo, caneta);
        Traca(*m, {{30, 30}, {120, 70}});
        const Quadro aposOTraco = QuadroDe(*m);
        ASSERT_FALSE(m->Image2MouseDown(Botao::Esquerdo, QPointF(300, 200), 1, Reta::Livre));
        ASSERT_FALSE(m->Image2MouseUp());
        Traca(*esperado, {{30, 30}, {120, 70}});
        Traca(*esperado, {{120, 70}, {300, 200}});
        EsperaQuadro(*m, QuadroDe(*esperado));
        // The segment's end is the next one's start.
        ASSERT_FALSE(m->Image2MouseDown(Botao::Esquerdo, QPointF(50, 250), 1, Reta::Livre));
        ASSERT_FALSE(m->Image2MouseUp());
        Traca(*esperado, {{300, 200}, {50, 250}});
        EsperaQuadro(*m, QuadroDe(*esperado));
        ASSERT_FALSE(m->Desfaz());
        ASSERT_FALSE(m->Desfaz());
        EsperaQuadro(*m, aposOTraco);
    }
    // With no stroke before it, Shift+click is a plain press.
    const auto m = MotorCom(1, Solida(80, 60, Branco32), caneta);
    ASSERT_FALSE(m->Image2MouseDown(Botao::Esquerdo, QPointF(40, 40), 1, Reta::Livre));
    ASSERT_FALSE(m->Image2MouseUp());
    EXPECT_EQ(m->Motivo(), Solida(80, 60, Branco32));
}

// Shift while dragging: the stroke is one straight segment from the press to the mouse, laid
// anew as the mouse moves (what the last move laid is taken back) and kept at release.
TEST(Retas, ShiftDragShowsOneSegmentFromThePressAsItMoves) {
    Caneta caneta;
    caneta.largura = 8;
    caneta.suave = true;
    for (const int grupo : {1, 10, 17, NumeroDaRoseta(7, false)}) {
        SCOPED_TRACE(grupo);
        const QImage motivo = MotivoAleatorio(90, 70, 4);
        const auto m = MotorCom(grupo, motivo, caneta);
        const Quadro antes = QuadroDe(*m);
        const QPointF inicio(60, 50);
        ASSERT_FALSE(m->Image2MouseDown(Botao::Esquerdo, inicio));
        // A freehand start, then Shift held: the freehand part goes too.
        ASSERT_FALSE(m->Image2MouseMove(QPointF(90, 120)));
        for (const QPointF p : {QPointF(200, 80), QPointF(330, 260), QPointF(250, 150)}) {
            ASSERT_FALSE(m->Image2MouseMove(p, 1, Reta::Livre));
            const auto esperado = MotorCom(grupo, motivo, caneta);
            Traca(*esperado, {inicio, p});
            EsperaQuadro(*m, QuadroDe(*esperado));
        }
        ASSERT_FALSE(m->Image2MouseUp());
        ASSERT_FALSE(m->Desfaz());
        EsperaQuadro(*m, antes);
    }
}

// Shift+Ctrl holds the segment to the nearest multiple of 15 degrees, as far along as the mouse.
TEST(Retas, ShiftCtrlHoldsTheSegmentToMultiplesOf15Degrees) {
    Caneta caneta;
    caneta.largura = 3;
    const QImage motivo = Solida(400, 300, Branco32);
    const QPointF inicio(200, 150);
    for (const QPointF mouse : {QPointF(290, 162), QPointF(215, 60), QPointF(110, 140),
                                QPointF(150, 250), QPointF(330, 90)}) {
        SCOPED_TRACE(testing::Message() << mouse.x() << ", " << mouse.y());
        const auto m = MotorCom(1, motivo, caneta);
        ASSERT_FALSE(m->Image2MouseDown(Botao::Esquerdo, inicio));
        ASSERT_FALSE(m->Image2MouseMove(mouse, 1, Reta::De15Em15));
        ASSERT_FALSE(m->Image2MouseUp());
        // The angle rounded to 15 degrees, the mouse projected onto that direction.
        const double dx = mouse.x() - inicio.x(), dy = mouse.y() - inicio.y();
        const double passo = std::numbers::pi / 12;
        const double angulo = std::round(std::atan2(dy, dx) / passo) * passo;
        const double ao = dx * std::cos(angulo) + dy * std::sin(angulo);
        const QPointF fim = inicio + ao * QPointF(std::cos(angulo), std::sin(angulo));
        const auto esperado = MotorCom(1, motivo, caneta);
        Traca(*esperado, {inicio, fim});
        // Equal to the pixel, but for a pen edge's pixel where the two end points' last bits
        // differ.
        int diferentes = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                diferentes += Px(m->Motivo(), x, y) != Px(esperado->Motivo(), x, y);
        EXPECT_LE(diferentes, 2);
        EXPECT_NE(m->Motivo(), motivo);
    }
}

// The pen under a tablet's pressure p: the curve p^gamma, the width from its least share of the
// pen's to all of it, the opacity from none to the pen's; a switch off leaves that one as set.
TEST(Pressao, ThePenNarrowsAndFadesThroughTheCurve) {
    struct Caso {
        double p;
        bool largura, opacidade;
        int minima;
        double gama;
    };
    const Caso casos[] = {{1, true, true, 20, 1},    {0.5, true, true, 20, 1},
                          {0, true, true, 20, 1},    {0.25, true, true, 50, 0.5},
                          {0.25, true, true, 10, 2}, {0.4, false, true, 20, 1},
                          {0.4, true, false, 20, 1}, {0.7, false, false, 20, 3}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << "p " << c.p << ", gamma " << c.gama);
        Caneta caneta;
        caneta.largura = 30;
        caneta.opacidade = 80;
        caneta.pressao = {c.largura, c.opacidade, c.minima, c.gama};
        const Ponta ponta = caneta.NaPressao(c.p);
        const double curva = std::pow(c.p, c.gama);
        const double largura =
            c.largura ? std::max(1.0, 30 * (c.minima / 100.0 + (1 - c.minima / 100.0) * curva))
                      : 30;
        EXPECT_NEAR(ponta.largura, largura, 1e-9);
        EXPECT_NEAR(ponta.opacidade, 0.8 * (c.opacidade ? curva : 1), 1e-12);
    }
    // At full pressure the pen is exactly the pen as set, whatever its options.
    Caneta caneta;
    caneta.largura = 37;
    caneta.opacidade = 63;
    caneta.pressao = {true, true, 7, 2.9};
    EXPECT_EQ(caneta.NaPressao(1), (Ponta{37.0, 0.63}));
}

// Along a segment from a light touch to a full one, each column of a hard pen covers the pixels
// within half the width there, the width going from one end's to the other's.
TEST(Pressao, TheWidthGoesFromOneEndsToTheOthersAlongTheSegment) {
    Caneta caneta;
    caneta.largura = 24;
    caneta.pressao.naOpacidade = false;
    const auto m = MotorCom(1, Solida(220, 100, Branco32), caneta);
    ASSERT_FALSE(m->Image2MouseDown(Botao::Esquerdo, QPointF(20, 50), 0));
    ASSERT_FALSE(m->Image2MouseMove(QPointF(200, 50), 1));
    ASSERT_FALSE(m->Image2MouseUp());
    const double w0 = 24 * 0.2, w1 = 24;
    for (int x = 20; x <= 200; ++x) {
        const double t = (x - 20) / 180.0;
        const double meia = (w0 + (w1 - w0) * t) / 2;
        for (int y = 0; y < 100; ++y) {
            // Away from the rounding's edge, where the test's arithmetic and the pen's may part.
            if (std::abs(std::abs(y - 50) - meia) < 1e-9)
                continue;
            const bool dentro = std::abs(y - 50) <= meia;
            ASSERT_EQ(Px(m->Motivo(), x, y), dentro ? Preto32 : Branco32) << x << ", " << y;
        }
    }
}

// Pressure on opacity alone: a hard pen's middle row fades from none at the light end to full.
TEST(Pressao, TheOpacityFollowsThePressureAlongTheSegment) {
    Caneta caneta;
    caneta.largura = 9;
    caneta.pressao.naLargura = false;
    const auto m = MotorCom(1, Solida(220, 100, Branco32), caneta);
    ASSERT_FALSE(m->Image2MouseDown(Botao::Esquerdo, QPointF(20, 50), 0));
    ASSERT_FALSE(m->Image2MouseMove(QPointF(200, 50), 1));
    ASSERT_FALSE(m->Image2MouseUp());
    for (int x = 20; x <= 200; x += 9) {
        const int a = int(std::nearbyint(255 * (x - 20) / 180.0));
        const QRgb esperado = Sobre(Branco32, Preto32, a);
        EXPECT_NEAR(qRed(Px(m->Motivo(), x, 50)), qRed(esperado), 1) << x;
    }
    // The switches off, pressure changes nothing: the stroke of a mouse.
    caneta.pressao.naOpacidade = false;
    const auto semPressao = MotorCom(1, Solida(220, 100, Branco32), caneta);
    ASSERT_FALSE(semPressao->Image2MouseDown(Botao::Esquerdo, QPointF(20, 50), 0));
    ASSERT_FALSE(semPressao->Image2MouseMove(QPointF(200, 50), 0.3));
    ASSERT_FALSE(semPressao->Image2MouseUp());
    const auto mouse = MotorCom(1, Solida(220, 100, Branco32), caneta);
    Traca(*mouse, {{20, 50}, {200, 50}});
    EXPECT_EQ(semPressao->Motivo(), mouse->Motivo());
}

// Smoothing steadies a shaky line: the pen follows the average of the mouse's recent positions,
// so a zigzag's stroke keeps to a narrower band about its middle, and at release it catches up
// with the mouse.
TEST(Suavizacao, AShakyLineIsSteadiedAndTheStrokeEndsAtTheMouse) {
    std::vector<QPointF> zigue;
    for (int i = 0; i <= 70; ++i)
        zigue.emplace_back(10 + 4 * i, i % 2 ? 58 : 42);
    const auto faixa = [](const QImage &motivo) {
        int maior = 0;
        for (int y = 0; y < motivo.height(); ++y)
            for (int x = 60; x < 240; ++x)
                if (Px(motivo, x, y) != Branco32)
                    maior = std::max(maior, std::abs(y - 50));
        return maior;
    };
    Caneta caneta;
    caneta.largura = 3;
    const auto cru = MotorCom(1, Solida(300, 100, Branco32), caneta);
    Traca(*cru, zigue);
    caneta.suavizacao = 60;
    const auto suave = MotorCom(1, Solida(300, 100, Branco32), caneta);
    Traca(*suave, zigue);
    EXPECT_GE(faixa(cru->Motivo()), 8);
    EXPECT_LE(faixa(suave->Motivo()), 4);
    // The last mouse point is reached.
    EXPECT_EQ(Px(suave->Motivo(), 290, 42), Preto32);
}

// At smoothing 0 and full pressure the pen follows the mouse exactly, as it always has: on a white
// motif in Toro, each pixel of a soft stroke is black at the largest coverage that the tests' own
// formula gives it, 1 within width / 2 - 1/2 of a segment, falling to 0 over the pen's last pixel.
TEST(Suavizacao, AtZeroTheStrokeIsThePensOwnFootprint) {
    Caneta caneta;
    caneta.largura = 7;
    caneta.suave = true;
    caneta.suavizacao = 0;
    const auto m = MotorCom(1, Solida(160, 120, Branco32), caneta);
    const std::vector<QPointF> pontos{{12.5, 20}, {90, 33.25}, {140, 100}, {30, 95}};
    ASSERT_FALSE(m->Image2MouseDown(Botao::Esquerdo, pontos[0], 1));
    for (size_t i = 1; i < pontos.size(); ++i)
        ASSERT_FALSE(m->Image2MouseMove(pontos[i], 1));
    ASSERT_FALSE(m->Image2MouseUp());
    const auto distancia = [](QPointF p, QPointF a, QPointF b) {
        const QPointF d = b - a;
        const double t =
            std::clamp(QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
        const QPointF e = p - (a + t * d);
        return std::sqrt(QPointF::dotProduct(e, e));
    };
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            int a = 0;
            for (size_t i = 1; i < pontos.size(); ++i) {
                const double v = 3.5 + 0.5 - distancia(QPointF(x, y), pontos[i - 1], pontos[i]);
                a = std::max(a, v <= 0 ? 0 : (v >= 1 ? 255 : int(std::nearbyint(v * 255))));
            }
            ASSERT_EQ(Px(m->Motivo(), x, y), Sobre(Branco32, Preto32, a)) << x << ", " << y;
        }
}

// The recent colours: the colours drawn with, newest first, each once, eight at most; the eraser
// and a click that draws nothing add none.
TEST(CoresRecentes, TheLastEightColoursDrawnWithNewestFirst) {
    const auto m = MotorCom(1, Solida(100, 100, Branco32), Caneta{});
    EXPECT_TRUE(m->CanetaAtual().recentes.empty());
    const auto desenhaCom = [&](QRgb cor) {
        Caneta c = m->CanetaAtual();
        c.cor = cor;
        m->DefineCaneta(c);
        Traca(*m, {{10, 10}, {60, 40}});
    };
    std::vector<QRgb> cores;
    for (uint32_t i = 0; i < 10; ++i)
        cores.push_back(0xFF000000u | (i * 0x151515u));
    for (const QRgb c : cores)
        desenhaCom(c);
    desenhaCom(cores[5]);
    const std::vector<QRgb> esperado{cores[5], cores[9], cores[8], cores[7],
                                     cores[6], cores[4], cores[3], cores[2]};
    EXPECT_EQ(m->CanetaAtual().recentes, esperado);
    Caneta c = m->CanetaAtual();
    c.cor = 0xFF123456;
    c.borracha = true;
    m->DefineCaneta(c);
    Traca(*m, {{10, 10}, {60, 40}});
    c.borracha = false;
    m->DefineCaneta(c);
    ASSERT_FALSE(m->Image2MouseDown(Botao::Esquerdo, QPointF(5, 5)));
    ASSERT_FALSE(m->Image2MouseUp());
    EXPECT_EQ(m->CanetaAtual().recentes, esperado);
    // A fill's colour is one drawn with.
    ASSERT_FALSE(m->PreencheNaTela(QPointF(90, 90), OpcoesDePreenchimento{}));
    EXPECT_EQ(m->CanetaAtual().recentes.front(), 0xFF123456);
}

// Every setting of the pen goes into a document and comes back with it.
TEST(Ferramentas, ThePensSettingsGoIntoADocumentAndComeBack) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    Caneta c;
    c.cor = 0xFF336699;
    c.largura = 17;
    c.suave = true;
    c = ComFerramenta(c, Ferramenta::Balde);
    c.opacidade = 35;
    c.pressao = {false, true, 45, 1.75};
    c.suavizacao = 42;
    c.recentes = {0xFF112233, 0xFFAABBCC, 0xFF000000};
    c.preenchimento = {40, 3, 6};
    const auto m = MotorCom(17, MotivoAleatorio(50, 40, 2), c);
    const QString nome = pasta.filePath(QStringLiteral("pen.ora"));
    ASSERT_FALSE(m->SalvaDocumento(nome));
    Motor aberto(Tela);
    ASSERT_FALSE(aberto.Abre(nome));
    EXPECT_EQ(aberto.CanetaAtual(), c);
    // Out of range in the file, held to the limits.
    c.opacidade = 0;
    c.pressao.gama = 9;
    c.preenchimento.fechaFendas = 99;
    m->DefineCaneta(c);
    EXPECT_EQ(m->CanetaAtual().opacidade, Caneta::OpacidadeMinima);
    EXPECT_EQ(m->CanetaAtual().pressao.gama, AjustesDePressao::GamaMaximo);
    EXPECT_EQ(m->CanetaAtual().preenchimento.fechaFendas, OpcoesDePreenchimento::FechaFendasMaximo);
}

} // namespace
} // namespace tessamura
