// The fast triangle copies (double precision with a long double fallback, four pixels at a time
// or one) against the plain long double scan, pixel for pixel.
#include "fixtures.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace tessamura {
namespace {

using teste::EstadoCom;
using teste::MotivoAleatorio;

// Random copies on random cells: overlapping ones (whose sources the scan has already
// rewritten), shifts by small vectors, turns about one of the vertices, far-off points.
TEST(CopiaRapida, EqualsThePlainScanOnRandomCopies) {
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
        // One copy, drawn at random, made each of the three ways.
        std::function<void(QImage &, Avaliacao)> copia;
        switch (caso % 4) {
        case 0: {
            const Point Q1 = ponto(), Q2 = ponto(), Q3 = ponto();
            copia = [=](QImage &c, Avaliacao a) { CopiaTriangulo(c, P1, P2, P3, Q1, Q2, Q3, a); };
            break;
        }
        case 1: {
            const Point V{num(-4, 4), num(-4, 4)};
            copia = [=](QImage &c, Avaliacao a) { TransladaTriangulo(c, P1, P2, P3, V, a); };
            break;
        }
        default: {
            const double angulos[] = {60, 120, 180, 240, -60, 90, 37.5};
            const double angulo = angulos[num(0, 6)];
            const Point C = caso % 2 ? P3 : ponto();
            copia = [=](QImage &c, Avaliacao a) { RodaTriangulo(c, P1, P2, P3, C, angulo, a); };
            break;
        }
        }
        QImage referencia = inicial.copy();
        copia(referencia, Avaliacao::Referencia);
        for (Avaliacao rapida : {Avaliacao::Rapida, Avaliacao::RapidaEscalar}) {
            SCOPED_TRACE(testing::Message() << "case " << caso << " cell " << w << "x" << h
                                            << (rapida == Avaliacao::Rapida ? "" : ", scalar"));
            QImage celula = inicial.copy();
            copia(celula, rapida);
            ASSERT_EQ(celula, referencia);
        }
    }
}

// Every hexagonal group, button and reruns, over a spread of motif sizes: the same cell, canvas
// and last colour read whichever way the copies evaluate (and the six-fold mirror cell starts).
TEST(CopiaRapida, EveryHexagonalGroupBuildsTheSameCellAsThePlainScan) {
    const QSize tamanhos[] = {{1, 1},     {2, 2},    {3, 3},     {1, 50},   {50, 1},    {7, 300},
                              {300, 7},   {13, 17},  {60, 100},  {99, 100}, {100, 100}, {101, 101},
                              {173, 150}, {200, 50}, {257, 311}, {320, 320}};
    uint32_t semente = 5;
    for (QSize t : tamanhos)
        for (int grupo = 13; grupo <= 17; ++grupo) {
            SCOPED_TRACE(testing::Message()
                         << "group " << grupo << ", motif " << t.width() << "x" << t.height());
            Estado rapido = EstadoCom(MotivoAleatorio(t.width(), t.height(), semente++));
            rapido.TamanhoTela = QSize(400, 300);
            Estado escalar = rapido, referencia = rapido;
            escalar.AvaliacaoDasCopias = Avaliacao::RapidaEscalar;
            referencia.AvaliacaoDasCopias = Avaliacao::Referencia;
            ASSERT_TRUE(Grupos()[grupo - 1].Click(referencia));
            for (Estado *s : {&rapido, &escalar}) {
                ASSERT_TRUE(Grupos()[grupo - 1].Click(*s));
                EXPECT_EQ(s->Bitmap, referencia.Bitmap);
                EXPECT_EQ(s->Image2, referencia.Image2);
                EXPECT_EQ(s->Cor, referencia.Cor);
            }
            // A rerun over the finished cell (the dispatch does not whiten it first).
            DesenvolveAtual(referencia);
            for (Estado *s : {&rapido, &escalar}) {
                DesenvolveAtual(*s);
                EXPECT_EQ(s->Bitmap, referencia.Bitmap);
            }
        }
}

} // namespace
} // namespace tessamura
