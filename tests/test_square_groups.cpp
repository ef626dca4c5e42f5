// Groups 9 to 12 take the motif to be square. What a motif that is not square gives in them
// is told in the manual; these hold it to that.
#include "fixtures.h"

#include <gtest/gtest.h>

namespace tessamura {
namespace {

// The share of the cell that no copy of the motif reached: the motif has no white pixel, and
// the button whitens the cell before the copies go in.
double ParteBranca(const QImage &celula) {
    qint64 brancos = 0;
    for (int y = 0; y < celula.height(); ++y) {
        const auto *linha = reinterpret_cast<const QRgb *>(celula.constScanLine(y));
        for (int x = 0; x < celula.width(); ++x)
            brancos += linha[x] == Branco;
    }
    return double(brancos) / (double(celula.width()) * celula.height());
}

struct Caso {
    int32_t grupo;
    int largura, altura;
    double minimo, maximo; // the white share
};

class NonSquareMotif : public testing::TestWithParam<Caso> {};

TEST_P(NonSquareMotif, GivesACellTwiceItsSidesWithTheWhiteShareTheReadmeGives) {
    const Caso &c = GetParam();
    Motor m;
    ASSERT_FALSE(m.UsaMotivo(teste::Solida(c.largura, c.altura, qRgb(40, 60, 90))));
    m.Clica(c.grupo);
    ASSERT_EQ(m.GrupoAtual().numero, c.grupo);
    const QImage celula = teste::CelulaDe(m);
    EXPECT_EQ(celula.size(), QSize(2 * c.largura, 2 * c.altura));
    const double branca = ParteBranca(celula);
    EXPECT_GE(branca, c.minimo);
    EXPECT_LE(branca, c.maximo);
}

INSTANTIATE_TEST_SUITE_P(
    Groups9To12, NonSquareMotif,
    testing::Values(
        // D2(22): its triangle and the triangle's half-turn cover a square motif, leave
        // 1 - height / width of a wider one white (a third at 137 x 91, 44 % at 16 : 9) and
        // overlap on a higher one.
        Caso{9, 91, 91, 0, 0}, Caso{9, 137, 91, 0.32, 0.34}, Caso{9, 160, 90, 0.43, 0.44},
        Caso{9, 91, 137, 0, 0},
        // A square motif: every cell pixel is written.
        Caso{10, 91, 91, 0, 0}, Caso{11, 91, 91, 0, 0}, Caso{12, 91, 91, 0, 0},
        // Wider than high: a third to two fifths of the cell stays white.
        Caso{10, 137, 91, 0.32, 0.42}, Caso{11, 137, 91, 0.32, 0.42}, Caso{12, 137, 91, 0.32, 0.42},
        // Higher than wide: a sixth in S442; in the other two the copies overlap instead.
        Caso{10, 91, 137, 0.15, 0.18}, Caso{11, 91, 137, 0, 0}, Caso{12, 91, 137, 0, 0}),
    [](const testing::TestParamInfo<Caso> &info) {
        return "Group" + std::to_string(info.param.grupo) + "_" +
               std::to_string(info.param.largura) + "x" + std::to_string(info.param.altura);
    });

} // namespace
} // namespace tessamura
