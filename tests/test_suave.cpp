// Smooth turns on the canvas, held against the sampler's own definition worked out pixel by
// pixel: however the engine gets there (points kept from press to press, a stroke's partial
// rebuild, a motif of another size under the same press), every pixel must be the one that reading
// the motif with Amostrador::Em at its copy's point, as floats, gives.
#include "copias.h"
#include "disposicao.h"
#include "fixtures.h"
#include "rosetas.h"
#include "suave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace tessamura {
namespace {

// The points of the part of the pattern that the canvas repeats, by each pixel's copy: NaN where
// the pixel shows no copy or one by whole steps, as the smooth sampler leaves it.
struct PontosDeReferencia {
    QSize unidade;
    std::vector<float> x, y;
};

PontosDeReferencia PontosDe(Motor &m) {
    const QSize tela = m.Tela().size();
    // A wallpaper pattern repeats its cell from the corner; a rosette is laid out on the canvas.
    const QSize periodo =
        m.GrupoAtual().disposicao == Disposicao::Pavimento ? teste::CelulaDe(m).size() : tela;
    PontosDeReferencia p;
    p.unidade = periodo.boundedTo(tela);
    const auto copias = CopiasDoGrupo(m.GrupoAtual(), m.TamanhosDoBotao(), tela);
    EXPECT_TRUE(copias);
    const size_t n = size_t(p.unidade.width()) * size_t(p.unidade.height());
    p.x.assign(n, std::numeric_limits<float>::quiet_NaN());
    p.y.assign(n, std::numeric_limits<float>::quiet_NaN());
    for (int y = 0; copias && y < p.unidade.height(); ++y)
        for (int x = 0; x < p.unidade.width(); ++x) {
            const std::optional<Movimento> mov = copias->NoPixel(x, y);
            if (!mov || PorPassosInteiros(*mov))
                continue;
            const PontoR q = (*mov)({double(x), double(y)});
            p.x[size_t(y) * p.unidade.width() + x] = float(q.x);
            p.y[size_t(y) * p.unidade.width() + x] = float(q.y);
        }
    return p;
}

// Holds m's smooth canvas against the exact canvas of the same motif and pattern with, at each
// pixel whose point rounds inside the motif, Em at that point. Returns how many pixels were
// sampled.
int ConfereSuave(Motor &m, Familia f, const PontosDeReferencia &p) {
    const QImage suave = m.Tela().copy();
    EXPECT_FALSE(m.DefineSuave(f, false));
    QImage esperado = m.Tela().copy();
    EXPECT_FALSE(m.DefineSuave(f, true));
    EXPECT_EQ(m.Tela(), suave) << "the smooth canvas comes back";
    const Amostrador amostra = AmostradorDe(m.Motivo());
    const float w = float(m.Motivo().width()) - 0.5f, h = float(m.Motivo().height()) - 0.5f;
    int amostrados = 0, diferentes = 0;
    for (int y = 0; y < esperado.height(); ++y)
        for (int x = 0; x < esperado.width(); ++x) {
            const size_t i =
                size_t(y % p.unidade.height()) * p.unidade.width() + size_t(x % p.unidade.width());
            if (!(p.x[i] >= -0.5f && p.y[i] >= -0.5f && p.x[i] < w && p.y[i] < h))
                continue;
            ++amostrados;
            esperado.setPixel(x, y, amostra.Em(p.x[i], p.y[i]));
            if (diferentes < 5 && suave.pixel(x, y) != esperado.pixel(x, y)) {
                ++diferentes;
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << suave.pixel(x, y)
                              << " instead of " << esperado.pixel(x, y);
            }
        }
    EXPECT_EQ(suave, esperado);
    return amostrados;
}

// A hexagonal group's points along a row, worked out for only the few pixels about the
// triangles' edges, are NoPixel's pixel by pixel to the bit: over cells of several sizes, rows
// that start anywhere in a cell, and a row that runs through several cells.
TEST(SmoothTurns, TheCopiesPointsAlongARowAreEachPixelsOwn) {
    for (const QSize motivo : {QSize(61, 47), QSize(150, 150), QSize(333, 290)})
        for (int numero = 13; numero <= 17; ++numero) {
            SCOPED_TRACE(testing::Message() << "pattern " << numero << ", motif " << motivo.width()
                                            << " x " << motivo.height());
            Motor m(QSize(64, 64));
            ASSERT_FALSE(m.NovoMotivo(motivo));
            ASSERT_FALSE(m.Clica(numero));
            const auto copias =
                CopiasDoGrupo(m.GrupoAtual(), m.TamanhosDoBotao(), QSize(1200, 1000));
            ASSERT_TRUE(copias);
            const auto iguais = [](float a, float b) {
                return std::memcmp(&a, &b, sizeof(float)) == 0;
            };
            const int64_t largura = 2 * teste::CelulaDe(m).width() + 37;
            std::vector<float> x(static_cast<size_t>(largura)), y(x.size()), xr(x.size()),
                yr(x.size());
            int turnos = 0;
            for (int64_t linha = -3; linha < 2 * motivo.height(); linha += 7) {
                const int64_t de = (linha * 13) % 29 - 11;
                copias->Pontos(linha, de, de + largura, x.data(), y.data());
                copias->CopiasDoPadrao::Pontos(linha, de, de + largura, xr.data(), yr.data());
                for (size_t i = 0; i < x.size(); ++i) {
                    ASSERT_TRUE(iguais(x[i], xr[i]) && iguais(y[i], yr[i]))
                        << "pixel " << de + int64_t(i) << ", " << linha << ": " << x[i] << ", "
                        << y[i] << " instead of " << xr[i] << ", " << yr[i];
                    turnos += !std::isnan(xr[i]);
                }
            }
            EXPECT_GT(turnos, 1000);
        }
}

// The points made ready and mixed, eight at a time and one at a time, against Em itself: on
// pictures of one pixel, one row, one column and a few, at points on the edges and the corners, on
// pixels' centres, a hair short of the next pixel (where Em's weight rounds to 65536), just
// outside, NaN, and anywhere about.
TEST(SmoothTurns, TheRowSamplerIsEmToTheBit) {
    const QRgb antes = 0xFF123456;
    for (const QSize t : {QSize(1, 1), QSize(9, 1), QSize(1, 7), QSize(5, 4), QSize(33, 20)}) {
        SCOPED_TRACE(testing::Message() << t.width() << " x " << t.height());
        const QImage motivo = teste::MotivoAleatorio(t.width(), t.height(), 5);
        const Amostrador a = AmostradorDe(motivo);
        const auto marcos = [](int lado) {
            const float l = float(lado);
            return std::vector<float>{-0.5f,
                                      std::nextafter(-0.5f, -1.0f),
                                      -0.25f,
                                      -1e-30f,
                                      0,
                                      0.25f,
                                      0.5f,
                                      std::nextafter(1.0f, 0.0f),
                                      0.99999f,
                                      1.5f,
                                      l - 1.5f,
                                      l - 1,
                                      std::nextafter(l - 1, 0.0f),
                                      l - 0.75f,
                                      std::nextafter(l - 0.5f, 0.0f),
                                      l - 0.5f,
                                      l,
                                      std::numeric_limits<float>::quiet_NaN()};
        };
        std::vector<float> px, py;
        for (const float x : marcos(t.width()))
            for (const float y : marcos(t.height())) {
                px.push_back(x);
                py.push_back(y);
            }
        std::mt19937 aleatorio(7);
        std::uniform_real_distribution<float> dx(-1, float(t.width())), dy(-1, float(t.height()));
        for (int i = 0; i < 1001; ++i) {
            px.push_back(dx(aleatorio));
            py.push_back(dy(aleatorio));
        }
        const int32_t n = int32_t(px.size());
        std::vector<QRgb> esperado(px.size(), antes);
        const float w = float(t.width()) - 0.5f, h = float(t.height()) - 0.5f;
        int dentro = 0;
        for (size_t i = 0; i < px.size(); ++i)
            if (px[i] >= -0.5f && py[i] >= -0.5f && px[i] < w && py[i] < h) {
                esperado[i] = a.Em(px[i], py[i]);
                ++dentro;
            }
        EXPECT_GT(dentro, 300);
        std::vector<uint32_t> indices(px.size()), pesos(px.size());
        PreparaAmostras(a, px.data(), py.data(), n, indices.data(), pesos.data());
        std::vector<QRgb> emOito(px.size(), antes), umAUm(px.size(), antes);
        Amostra(a, indices.data(), pesos.data(), n, emOito.data());
        AmostraUmAUm(a, indices.data(), pesos.data(), n, umAUm.data());
        for (size_t i = 0; i < px.size(); ++i) {
            ASSERT_EQ(emOito[i], esperado[i]) << "at " << px[i] << ", " << py[i];
            ASSERT_EQ(umAUm[i], esperado[i]) << "at " << px[i] << ", " << py[i];
        }
    }
}

// Every hexagonal group, with a cell that the canvas holds whole and, for D(632), one it shows
// only part of; rosettes of several orders, with and without mirrors. After the press, after a
// stroke on the canvas (which rebuilds only what it changed), and after a motif of another size
// that keeps the press's sizes.
TEST(SmoothTurns, EveryPixelIsTheSamplerAtItsCopysPoint) {
    struct Caso {
        int numero;
        QSize motivo;
    };
    const Caso casos[] = {{13, {61, 47}},
                          {14, {61, 47}},
                          {15, {61, 47}},
                          {16, {61, 47}},
                          {17, {61, 47}},
                          {17, {230, 190}},
                          {NumeroDaRoseta(5, false), {61, 47}},
                          {NumeroDaRoseta(7, false), {80, 80}},
                          {NumeroDaRoseta(6, true), {80, 64}},
                          {NumeroDaRoseta(12, true), {90, 70}},
                          {NumeroDaRoseta(60, false), {61, 47}}};
    const QSize tela(300, 240);
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.numero << ", motif " << c.motivo.width()
                                        << " x " << c.motivo.height());
        Motor m(tela);
        const Familia f = *FamiliaDe(*GrupoDe(c.numero));
        ASSERT_FALSE(m.DefineSuave(f, true));
        ASSERT_FALSE(m.UsaMotivo(
            teste::MotivoAleatorio(c.motivo.width(), c.motivo.height(), uint32_t(c.numero))));
        ASSERT_FALSE(m.Clica(c.numero));
        const PontosDeReferencia p = PontosDe(m);
        EXPECT_GT(ConfereSuave(m, f, p), 5000);

        Caneta caneta;
        caneta.cor = Preto;
        caneta.largura = 5;
        m.DefineCaneta(caneta);
        ASSERT_FALSE(m.Image2MouseDown(Botao::Esquerdo, QPointF(40.5, 200.25)));
        ASSERT_FALSE(m.Image2MouseMove(QPointF(150, 30)));
        ASSERT_FALSE(m.Image2MouseMove(QPointF(270.75, 180)));
        m.Image2MouseUp();
        EXPECT_GT(ConfereSuave(m, f, p), 5000);

        // Narrower and taller than the motif of the press: points near the edges now read
        // pixels held at the new edge.
        ASSERT_FALSE(
            m.UsaMotivo(teste::MotivoAleatorio(c.motivo.width() - 17, c.motivo.height() + 9, 3)));
        EXPECT_GT(ConfereSuave(m, f, p), 4000);
    }
}

} // namespace
} // namespace tessamura
