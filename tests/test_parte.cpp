// The map of the part of the cell that the canvas shows, made without the cell, against the
// same corner of the whole cell's map, value for value.
#include "fixtures.h"
#include "parte.h"

#include <memory>

#include <gtest/gtest.h>
#include <random>

namespace tessamura {
namespace {

using teste::MotivoAleatorio;

// An engine that has pressed `grupo` with `motivo` on a canvas as large as the cell, so that its
// map is the whole cell's.
std::unique_ptr<Motor> Inteiro(int grupo, const QImage &motivo) {
    QSize celula;
    {
        Motor pequeno(QSize(1, 1));
        EXPECT_FALSE(pequeno.UsaMotivo(motivo));
        EXPECT_FALSE(pequeno.Clica(grupo));
        celula = SondaDoMotor::MapaAtual(pequeno)->celula;
    }
    auto m = std::make_unique<Motor>(celula);
    EXPECT_FALSE(m->UsaMotivo(motivo));
    EXPECT_FALSE(m->Clica(grupo));
    const auto mapa = SondaDoMotor::MapaAtual(*m);
    EXPECT_EQ(QSize(mapa->indices.largura(), mapa->indices.altura()), celula);
    return m;
}

// A motif whose pixels all have colours of their own, none white: a colour names its pixel.
QImage MotivoNumerado(int largura, int altura) {
    QImage imagem(largura, altura, QImage::Format_RGB32);
    for (int y = 0; y < altura; ++y)
        for (int x = 0; x < largura; ++x)
            reinterpret_cast<QRgb *>(imagem.scanLine(y))[x] =
                0xFF000000u | uint32_t(y * largura + x);
    return imagem;
}

// The first place where the part's rows differ from the whole map's corner gathered from
// `motivo`, or "" when nowhere.
std::string Diferenca(const ParteMostrada &parte, const Mapa &inteiro, const QImage &motivo) {
    std::vector<QRgb> linha(size_t(parte.largura()));
    const auto *cores = reinterpret_cast<const QRgb *>(motivo.constBits());
    for (int y = 0; y < parte.altura(); ++y) {
        parte.Linha(y, linha.data());
        for (int x = 0; x < parte.largura(); ++x) {
            const uint32_t indice = inteiro.indices.Linha(y)[x];
            const QRgb esperada = indice == IndiceVazio ? Branco : cores[indice - 1];
            if (linha[size_t(x)] != esperada)
                return "(" + std::to_string(x) + ", " + std::to_string(y) +
                       "): " + std::to_string(linha[size_t(x)]) + " instead of " +
                       std::to_string(esperada);
        }
    }
    return "";
}

// Every group, motifs square, wide, tall, narrow and odd; parts one pixel short of the cell in
// either direction or both, thin strips, and parts of random sizes, which cut through the
// triangles and the seams anywhere.
TEST(MapaDaParte, EqualsTheCornerOfTheWholeMap) {
    const QSize motivos[] = {{13, 17},  {60, 100}, {100, 60}, {101, 101},
                             {137, 91}, {91, 137}, {30, 210}, {210, 30}};
    std::mt19937 aleatorio(16);
    // One memory for every case, as a press keeps it: what one case leaves there must not show
    // in the next.
    Memoria memoria;
    for (QSize t : motivos)
        for (int grupo = 2; grupo <= int(Grupos().size()); ++grupo) {
            const QImage motivo = MotivoNumerado(t.width(), t.height());
            const std::unique_ptr<Motor> m = Inteiro(grupo, motivo);
            const std::shared_ptr<const Mapa> inteiro = SondaDoMotor::MapaAtual(*m);
            const QSize c = inteiro->celula;
            auto ate = [&](int n) { return std::uniform_int_distribution<int>(1, n)(aleatorio); };
            const QSize partes[] = {{c.width() - 1, c.height()},
                                    {c.width(), c.height() - 1},
                                    {c.width() - 1, c.height() - 1},
                                    {1, c.height() - 2},
                                    {c.width() - 3, 1},
                                    {ate(c.width()), ate(c.height())},
                                    {ate(c.width()), ate(c.height())}};
            // The part's map is what an engine whose canvas shows less than the part makes for a
            // picture of the part's size; its colours name the motif pixels one to one.
            Motor pequeno(QSize(1, 1));
            ASSERT_FALSE(pequeno.UsaMotivo(motivo));
            ASSERT_FALSE(pequeno.Clica(grupo));
            for (QSize p : partes) {
                SCOPED_TRACE(testing::Message()
                             << "group " << grupo << ", motif " << t.width() << "x" << t.height()
                             << ", cell " << c.width() << "x" << c.height() << ", part "
                             << p.width() << "x" << p.height());
                ParteMostrada parte;
                ASSERT_FALSE(pequeno.ParteQueMostra(p.width(), p.height(), &parte));
                ASSERT_EQ(QSize(parte.largura(), parte.altura()), p.boundedTo(c));
                ASSERT_EQ(Diferenca(parte, *inteiro, motivo), "");
                // And followed back pixel by pixel, whatever the sizes.
                const Tamanhos tb = m->TamanhosDoBotao();
                Construcao k;
                k.motivo = {nullptr, motivo.width(), motivo.height(), motivo.bytesPerLine() / 4};
                k.Branco = IndiceVazio;
                k.Larg = tb.Larg;
                k.Alt = tb.Alt;
                k.Lado = tb.Lado;
                Matriz mp = Matriz::Nova(parte.largura(), parte.altura());
                ConstroiParte(Grupos()[grupo - 1], k, c, mp.plano(), &memoria, true);
                for (int y = 0; y < mp.altura(); ++y)
                    for (int x = 0; x < mp.largura(); ++x)
                        ASSERT_EQ(mp.Linha(y)[x], inteiro->indices.Linha(y)[x])
                            << "followed back, at (" << x << ", " << y << ")";
            }
        }
}

// The canvas of a press with a motif whose cells are larger than the canvas, in every group, is
// the whole cell paved: the part is gathered and paved as the cell would be.
TEST(MapaDaParte, TheCanvasIsTheWholeCellPaved) {
    const QSize motivos[] = {{1300, 1100}, {2000, 900}, {700, 2100}};
    uint32_t semente = 3;
    for (QSize t : motivos) {
        const QImage motivo = MotivoAleatorio(t.width(), t.height(), semente++);
        for (int grupo = 2; grupo <= int(Grupos().size()); ++grupo) {
            SCOPED_TRACE(testing::Message()
                         << "group " << grupo << ", motif " << t.width() << "x" << t.height());
            Motor m;
            ASSERT_FALSE(m.UsaMotivo(motivo));
            ASSERT_FALSE(m.Clica(grupo));
            ASSERT_EQ(m.GrupoAtual().numero, grupo);
            const QImage celula = teste::CelulaDe(m);
            ASSERT_FALSE(celula.isNull());
            QImage tela = teste::Solida(1200, 1000, Branco);
            Tessamura(tela, celula);
            ASSERT_TRUE(m.Tela() == tela);
        }
    }
}

// A construction whose start leaves the fill everywhere but a small patch far from the part,
// and no copies: the seams to close are far wider than any first margin, so the part must come
// out as the closing of the whole cell gives it all the same.
const Grupo &GrupoDeUmaMancha() {
    static const Grupo g = [] {
        Grupo r{99, "Mancha", "Mancha", {}, {}, nullptr, nullptr, nullptr, nullptr, true, nullptr};
        r.ValorInicial = [](const Construcao &c) {
            return PixelAPixel([&c](int32_t x, int32_t y) {
                return x >= 150 && x < 153 && y >= 100 && y < 103 ? c.LeMotivo(x - 150, y - 100)
                                                                  : c.Branco;
            });
        };
        r.Desenvolve = [](Construcao &c) {
            c.Branqueia();
            const auto valor = GrupoDeUmaMancha().ValorInicial(c);
            for (int32_t y = 0; y < c.Bitmap.altura; ++y)
                for (int32_t x = 0; x < c.Bitmap.largura; ++x) {
                    const Point p{x, y};
                    valor(&p, 1, &c.Bitmap.Linha(y)[x]);
                }
        };
        return r;
    }();
    return g;
}

// A construction of more copies than the walk back follows: a patch of the motif copied forty
// times across the cell, with and without the seams closed. The part comes out as the corner of
// the whole construction all the same.
template <bool Fecha> const Grupo &GrupoDeMuitasCopias() {
    static const Grupo g = [] {
        Grupo r{98, "Muitas", "Muitas", {}, {}, nullptr, nullptr, nullptr, nullptr, Fecha, nullptr};
        r.ValorInicial = [](const Construcao &c) {
            return PixelAPixel([&c](int32_t x, int32_t y) {
                return x < 12 && y < 12 ? c.LeMotivo(x, y) : c.Branco;
            });
        };
        r.Desenvolve = [](Construcao &c) {
            c.Branqueia();
            for (int32_t y = 0; y < 12 && y < c.Bitmap.altura; ++y)
                for (int32_t x = 0; x < 12 && x < c.Bitmap.largura; ++x)
                    c.Bitmap.Linha(y)[x] = c.LeMotivo(x, y);
            for (int32_t k = 0; k < 40; ++k) {
                // Each copy reads what the ones before it wrote: a chain across the cell.
                const Point V{7 * (k % 8) + 3, 9 * (k / 8) + k % 3};
                const Triangulo fonte{Point{0, 0}, Point{11, 0}, Point{0, 11}};
                const Triangulo destino =
                    TransladaTriangulo(c.Bitmap, fonte[0], fonte[1], fonte[2], V);
                if (c.Copias)
                    c.Copias->push_back({fonte, destino});
            }
        };
        return r;
    }();
    return g;
}

TEST(MapaDaParte, AConstructionOfManyCopiesIsBuiltWholeAndCut) {
    const QSize celula(90, 70);
    Construcao c;
    c.motivo = {nullptr, 12, 12, 12};
    c.Branco = IndiceVazio;
    for (const Grupo *g : {&GrupoDeMuitasCopias<true>(), &GrupoDeMuitasCopias<false>()}) {
        Matriz inteira = Matriz::Nova(celula.width(), celula.height());
        ConstroiParte(*g, c, celula, inteira.plano());
        for (QSize p : {QSize(30, 20), QSize(89, 70), QSize(5, 69)}) {
            SCOPED_TRACE(testing::Message() << "seams closed " << g->FechaCosturas << ", part "
                                            << p.width() << "x" << p.height());
            Matriz parte = Matriz::Nova(p.width(), p.height());
            ConstroiParte(*g, c, celula, parte.plano(), nullptr, true);
            for (int y = 0; y < p.height(); ++y)
                for (int x = 0; x < p.width(); ++x)
                    ASSERT_EQ(parte.Linha(y)[x], inteira.Linha(y)[x]) << x << ", " << y;
        }
    }
}

TEST(MapaDaParte, SeamsWiderThanTheMarginAreClosedAsOnTheWholeCell) {
    const QSize celula(211, 157);
    Construcao c;
    c.motivo = {nullptr, 3, 3, 3};
    c.Branco = IndiceVazio;
    Matriz inteira = Matriz::Nova(celula.width(), celula.height());
    ConstroiParte(GrupoDeUmaMancha(), c, celula, inteira.plano());
    for (QSize p : {QSize(40, 30), QSize(1, 1), QSize(200, 20), QSize(20, 150)}) {
        SCOPED_TRACE(testing::Message() << "part " << p.width() << "x" << p.height());
        Matriz parte = Matriz::Nova(p.width(), p.height());
        ConstroiParte(GrupoDeUmaMancha(), c, celula, parte.plano(), nullptr, true);
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) {
                ASSERT_NE(parte.Linha(y)[x], IndiceVazio);
                ASSERT_EQ(parte.Linha(y)[x], inteira.Linha(y)[x]) << x << ", " << y;
            }
    }
}

} // namespace
} // namespace tessamura
