// The canvas's size: every family laid out for it as on a canvas made at that size from the
// start, the saved canvas at that size, and a size that cannot be had changing nothing. And the
// pen between pixels, as a zoomed view lands it.
#include "engine.h"
#include "fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessamura {
namespace {

using teste::Px;

struct CasoDeTamanho {
    const char *grupo;
    QSize tamanho;
};

class TamanhoDaTelaTeste : public testing::TestWithParam<CasoDeTamanho> {};

// The wallpaper groups, a border and a rosette, on a landscape and a portrait canvas and on one
// smaller than their cells.
INSTANTIATE_TEST_SUITE_P(
    Familias, TamanhoDaTelaTeste,
    testing::Values(CasoDeTamanho{"Toro", {1920, 1080}}, CasoDeTamanho{"D442", {1080, 1920}},
                    CasoDeTamanho{"D632", {2560, 1440}}, CasoDeTamanho{"S333", {100, 90}},
                    CasoDeTamanho{"p2mg", {1170, 2532}}, CasoDeTamanho{"hop", {333, 64}},
                    CasoDeTamanho{"C5", {1920, 1080}}, CasoDeTamanho{"D12", {480, 900}}),
    [](const testing::TestParamInfo<CasoDeTamanho> &i) {
        return std::string(i.param.grupo) + "_" + std::to_string(i.param.tamanho.width()) + "x" +
               std::to_string(i.param.tamanho.height());
    });

TEST_P(TamanhoDaTelaTeste, LaysThePatternOutAsACanvasMadeAtThatSize) {
    const CasoDeTamanho caso = GetParam();
    const Grupo *g = AchaGrupo(QString::fromLatin1(caso.grupo));
    ASSERT_TRUE(g);
    const QImage motivo = teste::MotivoAleatorio(120, 90, 7);

    Motor mudado;
    ASSERT_FALSE(mudado.UsaMotivo(motivo));
    ASSERT_FALSE(mudado.Clica(g->numero));
    ASSERT_FALSE(mudado.MudaTamanhoDaTela(caso.tamanho));
    EXPECT_EQ(mudado.TamanhoDaTelaAtual(), caso.tamanho);
    ASSERT_EQ(mudado.Tela().size(), caso.tamanho);

    Motor desdeOInicio(caso.tamanho);
    ASSERT_FALSE(desdeOInicio.UsaMotivo(motivo));
    ASSERT_FALSE(desdeOInicio.Clica(g->numero));
    EXPECT_TRUE(mudado.Tela() == desdeOInicio.Tela());
    EXPECT_EQ(mudado.Simetria().elementos.size(), desdeOInicio.Simetria().elementos.size());

    // The saved canvas has the new size, and is the canvas.
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString nome = pasta.filePath(QStringLiteral("tela.bmp"));
    ASSERT_FALSE(mudado.SalvaTela(nome));
    const QImage salva = QImage(nome).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(salva.size(), caso.tamanho);
    EXPECT_TRUE(salva == mudado.Tela());

    // A stroke on the canvas of the new size reaches the motif, and its copies follow.
    mudado.Image2MouseDown(Botao::Esquerdo, caso.tamanho.width() / 2, caso.tamanho.height() / 2);
    EXPECT_FALSE(mudado.Image2MouseMove(caso.tamanho.width() / 2 + 3, caso.tamanho.height() / 2));
    mudado.Image2MouseUp();
    EXPECT_FALSE(mudado.Motivo() == motivo);
    Motor depois(caso.tamanho);
    ASSERT_FALSE(depois.UsaMotivo(mudado.Motivo()));
    ASSERT_FALSE(depois.Clica(g->numero));
    EXPECT_TRUE(mudado.Tela() == depois.Tela());
}

// Toro paves the canvas of any size with the motif from its top-left corner.
TEST(TamanhoDaTela, ToroIsTheMotifTiled) {
    const QImage motivo = teste::MotivoAleatorio(70, 45, 3);
    Motor m;
    ASSERT_FALSE(m.UsaMotivo(motivo));
    ASSERT_FALSE(m.Clica(1));
    const QSize tamanho(1171, 2533);
    ASSERT_FALSE(m.MudaTamanhoDaTela(tamanho));
    const QImage &tela = m.Tela();
    ASSERT_EQ(tela.size(), tamanho);
    for (int y = 0; y < tamanho.height(); y += 7)
        for (int x = 0; x < tamanho.width(); x += 5)
            ASSERT_EQ(Px(tela, x, y), Px(motivo, x % 70, y % 45)) << x << ", " << y;
    ASSERT_EQ(Px(tela, tamanho.width() - 1, tamanho.height() - 1),
              Px(motivo, (tamanho.width() - 1) % 70, (tamanho.height() - 1) % 45));
}

// A change of size is no change to the motif: undo takes back the stroke before it and leaves the
// size; a size out of bounds is refused in one line and changes nothing.
TEST(TamanhoDaTela, UndoLeavesItAndASizeOutOfBoundsChangesNothing) {
    Motor m;
    ASSERT_FALSE(m.Clica(11));
    m.Image1MouseDown(Botao::Esquerdo, 10, 10);
    m.Image1MouseMove(60, 30);
    m.Image1MouseUp();
    const QImage motivoComTraco = m.Motivo().copy();
    ASSERT_FALSE(m.MudaTamanhoDaTela({640, 480}));
    ASSERT_FALSE(m.Desfaz());
    EXPECT_EQ(m.TamanhoDaTelaAtual(), QSize(640, 480));
    EXPECT_EQ(m.Tela().size(), QSize(640, 480));
    EXPECT_FALSE(m.Motivo() == motivoComTraco);
    ASSERT_FALSE(m.Refaz());
    EXPECT_TRUE(m.Motivo() == motivoComTraco);
    // The pattern on the new canvas is that of the motif as it now is.
    Motor novo(QSize(640, 480));
    ASSERT_FALSE(novo.UsaMotivo(m.Motivo()));
    ASSERT_FALSE(novo.Clica(11));
    EXPECT_TRUE(novo.Tela() == m.Tela());

    const QImage antes = m.Tela().copy();
    for (QSize t : {QSize(15, 400), QSize(400, 16385), QSize(0, 0), QSize(-5, 100)}) {
        const Falha f = m.MudaTamanhoDaTela(t);
        ASSERT_TRUE(f) << t.width() << " x " << t.height();
        EXPECT_FALSE(f->contains(QLatin1Char('\n')));
        EXPECT_TRUE(f->contains(QStringLiteral("16 to 16384"))) << f->toStdString();
        EXPECT_EQ(m.TamanhoDaTelaAtual(), QSize(640, 480));
        EXPECT_TRUE(m.Tela() == antes);
    }
}

// Before the first press the canvas stays blank at its new size: nothing is paved yet.
TEST(TamanhoDaTela, ABlankCanvasStaysBlank) {
    Motor m;
    ASSERT_TRUE(m.Tela().isNull());
    ASSERT_FALSE(m.MudaTamanhoDaTela({300, 200}));
    EXPECT_TRUE(m.Tela().isNull());
    ASSERT_FALSE(m.Clica(5));
    EXPECT_EQ(m.Tela().size(), QSize(300, 200));
}

// Between pixels: a thin pen draws the pixels the points lie in, exactly as from those pixels'
// middles; a wide soft pen measures from the points themselves.
TEST(PenBetweenPixels, ThinPenDrawsThePixelsThePointsLieIn) {
    const auto traco = [](QPointF de, QPointF ate) {
        Motor m;
        EXPECT_FALSE(m.NovoMotivo(QSize(200, 200)));
        EXPECT_FALSE(m.Clica(1));
        m.Image2MouseDown(Botao::Esquerdo, de);
        EXPECT_FALSE(m.Image2MouseMove(ate));
        m.Image2MouseUp();
        return m.Motivo().copy();
    };
    EXPECT_TRUE(traco({10.4, 20.45}, {50.49, 31.3}) == traco(QPointF(10, 20), QPointF(50, 31)));
    EXPECT_TRUE(traco({9.5, 19.5}, {49.5, 30.5}) == traco(QPointF(10, 20), QPointF(50, 31)));
    EXPECT_FALSE(traco({9.49, 20}, {50, 31}) == traco(QPointF(10, 20), QPointF(50, 31)));

    const auto suave = [](QPointF de, QPointF ate) {
        Motor m;
        EXPECT_FALSE(m.NovoMotivo(QSize(200, 200)));
        EXPECT_FALSE(m.Clica(1));
        Caneta c;
        c.largura = 6;
        c.suave = true;
        m.DefineCaneta(c);
        m.Image2MouseDown(Botao::Esquerdo, de);
        EXPECT_FALSE(m.Image2MouseMove(ate));
        m.Image2MouseUp();
        return m.Motivo().copy();
    };
    // A quarter of a pixel lower moves the soft edge's shades.
    EXPECT_FALSE(suave({20, 40}, {80, 40}) == suave({20, 40.25}, {80, 40.25}));
    EXPECT_TRUE(suave({20, 40}, {80, 40}) == suave(QPointF(20, 40), QPointF(80, 40)));
}

} // namespace
} // namespace tessamura
