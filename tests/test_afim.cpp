// The one home of the triangle copy's exactness: every way of working out a visit's source (in
// integers, in double with the half-way rule, four pixels at a time) against the long double
// sums that define it, above all near half-way; and the two forms of the visits' order, the
// scan's and the moments', against each other.
#include "afim.h"
#include "triangulo.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace tessamura {
namespace {

struct Caso {
    const char *nome;
    Point P1, P2, P3, Q1, Q2, Q3;
};

// Copies whose sources are worked out each of the ways: by whole steps (inside the cell and far
// outside it, where the source is clamped), sums that fall on exact halves everywhere (a copy
// that doubles or halves the size), sums that miss half-way by a few units in the last place of
// double, in the column and in the row, turned copies with coefficients of every kind, and sums
// too large for double.
const Caso Casos[] = {
    {"shift", {5, 7}, {30, 7}, {5, 40}, {9, 2}, {34, 2}, {9, 35}},
    {"shift far out", {-900, 30}, {-870, 30}, {-900, 60}, {10, 5}, {40, 5}, {10, 35}},
    {"half-turn", {10, 10}, {40, 10}, {10, 40}, {50, 50}, {20, 50}, {50, 20}},
    {"quarter turn", {3, 4}, {33, 4}, {3, 34}, {40, 10}, {40, 40}, {10, 10}},
    {"mirror", {0, 0}, {30, 0}, {0, 30}, {60, 0}, {30, 0}, {60, 30}},
    {"twice the size", {10, 0}, {14, 0}, {10, 4}, {0, 0}, {8, 0}, {0, 8}},
    {"half the size", {0, 0}, {60, 0}, {0, 60}, {1, 1}, {31, 1}, {1, 31}},
    {"a hair past half-way", {25, 24}, {0, 40}, {5, 26}, {43, 47}, {31, 41}, {42, 44}},
    {"a hair short of half-way", {46, 32}, {30, 58}, {38, 13}, {4, 59}, {4, 17}, {12, 11}},
    {"a third of a turn", {30, 20}, {40, 20}, {30, 30}, {15, 11}, {10, 3}, {24, 6}},
    {"slanting", {7, 3}, {51, 17}, {12, 60}, {2, 9}, {60, 1}, {33, 58}},
    {"sums too large for double",
     {-1806427359, 1110346408},
     {-960186102, -809413577},
     {507947782, 1233966900},
     {15, -1},
     {-1, 4},
     {0, 3}},
};

constexpr int Largura = 64, Altura = 64;

// Every way of FonteDaCopia, one pixel at a time and four at a time, gives for every pixel of the
// cell the source of the long double sums, the sum rounded half to even and clamped to the cell.
TEST(FonteDaCopia, EveryWayGivesTheLongDoubleSource) {
    for (const Caso &c : Casos) {
        SCOPED_TRACE(c.nome);
        const Afim k = CoeficientesAfins(c.P1, c.P2, c.P3, c.Q1, c.Q2, c.Q3);
        const FonteDaCopia fonte(k, Largura, Altura);
        std::vector<int32_t> X, Y;
        for (int32_t y = 0; y < Altura; ++y)
            for (int32_t x = 0; x < Largura; ++x) {
                // Every operation in long double, left to right.
                const long double lx = x, ly = y;
                const long double vx = (lx * k.A + k.E) + ly * k.B;
                const long double vy = (lx * k.C + k.F) + ly * k.D;
                const Point esperado{
                    int32_t(std::clamp<long double>(std::nearbyint(vx), 0, Largura - 1)),
                    int32_t(std::clamp<long double>(std::nearbyint(vy), 0, Altura - 1))};
                ASSERT_EQ(fonte.Exata(x, y), esperado) << x << ", " << y;
                ASSERT_EQ(fonte.Pixel({x, y}), esperado) << x << ", " << y;
                X.push_back(x);
                Y.push_back(y);
            }
        // Four at a time, in an order of their own, and three more one by one.
        std::mt19937 aleatorio(7);
        std::vector<size_t> ordem(X.size());
        std::iota(ordem.begin(), ordem.end(), 0);
        std::shuffle(ordem.begin(), ordem.end(), aleatorio);
        ordem.insert(ordem.end(), ordem.begin(), ordem.begin() + 3);
        std::vector<int32_t> PX, PY;
        for (size_t i : ordem) {
            PX.push_back(X[i]);
            PY.push_back(Y[i]);
        }
        const size_t n = ordem.size();
        std::vector<int32_t> QX(n), QY(n);
        fonte.Pixeis(PX.data(), PY.data(), n, QX.data(), QY.data());
        for (size_t j = 0; j < n; ++j)
            ASSERT_EQ((Point{QX[j], QY[j]}), fonte.Exata(PX[j], PY[j])) << PX[j] << ", " << PY[j];
    }
}

// The cases reach every way, and the half-way rule has work to do: a sum that double alone
// rounds the wrong way, and exact halves.
TEST(FonteDaCopia, TheCasesReachEveryWay) {
    std::map<std::string, std::pair<bool, bool>> caminhos; // whole steps, double
    for (const Caso &c : Casos) {
        const FonteDaCopia f(CoeficientesAfins(c.P1, c.P2, c.P3, c.Q1, c.Q2, c.Q3), Largura,
                             Altura);
        caminhos[c.nome] = {f.Passos().has_value(), f.EmDouble()};
    }
    for (const char *inteira : {"shift", "shift far out", "half-turn", "quarter turn", "mirror"})
        EXPECT_TRUE(caminhos[inteira].first) << inteira;
    for (const char *emDouble : {"twice the size", "a hair past half-way",
                                 "a hair short of half-way", "a third of a turn"}) {
        EXPECT_FALSE(caminhos[emDouble].first) << emDouble;
        EXPECT_TRUE(caminhos[emDouble].second) << emDouble;
    }
    EXPECT_FALSE(caminhos["sums too large for double"].second);

    auto caso = [](const std::string &nome) {
        const Caso &c = *std::find_if(std::begin(Casos), std::end(Casos),
                                      [&](const Caso &c) { return c.nome == nome; });
        return CoeficientesAfins(c.P1, c.P2, c.P3, c.Q1, c.Q2, c.Q3);
    };
    // The sums in double of pixel (X, Y), the column's and the row's.
    auto emDouble = [](const Afim &k, double X, double Y) {
        return std::pair{(X * k.A + k.E) + Y * k.B, (X * k.C + k.F) + Y * k.D};
    };
    auto longe = [](double v) { return LongeDaMetade(v, ArredondaPar(v)); };
    // (37, 44) of "a hair past half-way": X*A + E + Y*B is 12.5000000000000036 in long double,
    // which rounds to 13; the same sum in double is 12.5, which would round to 12.
    const Afim passa = caso("a hair past half-way");
    const auto [x1, y1] = emDouble(passa, 37, 44);
    EXPECT_EQ(std::nearbyint(x1), 12.0);
    EXPECT_FALSE(longe(x1));
    EXPECT_EQ(FonteDaCopia(passa, Largura, Altura).Pixel({37, 44}).X, 13);
    // (8, 14) of "a hair short of half-way": X*C + F + Y*D is 35.4999999999999973 in long
    // double, which rounds to 35; in double it is 35.5, which would round to 36.
    const Afim falta = caso("a hair short of half-way");
    const auto [x2, y2] = emDouble(falta, 8, 14);
    EXPECT_EQ(std::nearbyint(y2), 36.0);
    EXPECT_FALSE(longe(y2));
    EXPECT_EQ(FonteDaCopia(falta, Largura, Altura).Pixel({8, 14}).Y, 35);
    // In each, the other coordinate lies far from half-way: the one alone must send the pixel
    // to the long double sums.
    EXPECT_TRUE(longe(y1));
    EXPECT_TRUE(longe(x2));
}

#ifdef TESSAMURA_AVX2
// The sums of coordinate c for the pixels (x[l], y[l]) in four lanes into v, rounded into r;
// returns the lanes that the half-way rule passes, a bit each.
__attribute__((target("avx2"))) int EmQuatro(const Coordenada &c, const double *x, const double *y,
                                             double *v, double *r) {
    const __m256d soma =
        SomaEmQuatro(DaColunaEmQuatro(_mm256_loadu_pd(x), _mm256_set1_pd(c.a), _mm256_set1_pd(c.e)),
                     _mm256_loadu_pd(y), _mm256_set1_pd(c.b));
    const __m256d arredondada = ArredondaParEmQuatro(soma);
    _mm256_storeu_pd(v, soma);
    _mm256_storeu_pd(r, arredondada);
    return _mm256_movemask_pd(LongeDaMetadeEmQuatro(soma, arredondada));
}

// The vector forms, lane by lane, against the scalar ones: sums that lie on half-way, a hair
// either side of it, and anywhere.
TEST(FonteDaCopia, TheVectorFormsAreTheScalarOnesLaneByLane) {
    if (!TemAvx2())
        GTEST_SKIP() << "the processor has no AVX2";
    std::mt19937 aleatorio(11);
    std::uniform_real_distribution<double> coeficiente(-3, 3), deslocamento(-500, 500);
    std::uniform_int_distribution<int32_t> pixel(0, 4000);
    for (int caso = 0; caso < 20000; ++caso) {
        Coordenada c{coeficiente(aleatorio), coeficiente(aleatorio), deslocamento(aleatorio), 3999};
        if (caso % 3 == 0) {
            // Halves of every kind: a, b and e multiples of 1/2.
            c.a = std::nearbyint(c.a * 2) / 2;
            c.b = std::nearbyint(c.b * 2) / 2;
            c.e = std::nearbyint(c.e * 2) / 2;
        }
        double x[4], y[4], v[4], r[4];
        for (int l = 0; l < 4; ++l) {
            x[l] = pixel(aleatorio);
            y[l] = pixel(aleatorio);
        }
        if (caso % 3 == 1) {
            // e moved so that lane 0's sum lies on a half, or a few units of its last place off.
            const double v0 = (x[0] * c.a + c.e) + y[0] * c.b;
            c.e += std::floor(v0) + 0.5 - v0 + std::ldexp(double(caso % 7) - 3, -36);
        }
        const int longe = EmQuatro(c, x, y, v, r);
        for (int l = 0; l < 4; ++l) {
            const int32_t X = int32_t(x[l]), Y = int32_t(y[l]);
            const double esperada = c.Soma(c.DaColuna<double>(X), Y);
            ASSERT_EQ(v[l], esperada) << caso;
            ASSERT_EQ(r[l], ArredondaPar(esperada)) << caso;
            ASSERT_EQ(((longe >> l) & 1) != 0, LongeDaMetade(esperada, ArredondaPar(esperada)))
                << caso << " lane " << l;
            int32_t rapida;
            if (c.EmDouble(c.DaColuna<double>(X), Y, rapida)) {
                ASSERT_EQ(rapida, c.Exata(X, Y)) << caso;
            }
        }
    }
}
#endif

// The copy's fast ways, four rows at a time among them, against the plain long double scan on
// copies whose sums lie on half-way or next to it down long columns.
TEST(FonteDaCopia, FastCopiesNearHalfWayEqualThePlainScan) {
    QImage antes(480, 480, QImage::Format_RGB32);
    for (int y = 0; y < antes.height(); ++y)
        for (int x = 0; x < antes.width(); ++x)
            reinterpret_cast<QRgb *>(antes.scanLine(y))[x] = 0xFF000000u | QRgb(y * 480 + x);
    struct Copia {
        Point P1, P2, P3, Q1, Q2, Q3;
    };
    const Copia copias[] = {
        {{150, 0}, {190, 0}, {150, 120}, {0, 0}, {80, 0}, {0, 240}},           // doubled
        {{0, 0}, {250, 0}, {0, 250}, {9, 3}, {134, 3}, {9, 128}},              // halved
        {{25, 24}, {0, 40}, {5, 26}, {43, 47}, {31, 41}, {42, 44}},            // a hair past
        {{16, 25}, {26, 35}, {18, 19}, {44, 37}, {28, 17}, {10, 29}},          // a hair short
        {{250, 240}, {0, 400}, {50, 260}, {430, 470}, {310, 410}, {420, 440}}, // and ten times
        {{0, 0}, {3, 0}, {0, 5}, {100, 0}, {106, 0}, {100, 250}},              // thirds and fifths
    };
    for (const Copia &c : copias) {
        QImage rapida = antes.copy(), referencia = antes.copy();
        CopiaTriangulo(rapida, c.P1, c.P2, c.P3, c.Q1, c.Q2, c.Q3);
        const bool eraReferencia = UsaCopiasDeReferencia(true);
        CopiaTriangulo(referencia, c.P1, c.P2, c.P3, c.Q1, c.Q2, c.Q3);
        UsaCopiasDeReferencia(eraReferencia);
        ASSERT_NE(referencia, antes);
        ASSERT_EQ(rapida, referencia) << c.Q1.X << ", " << c.Q1.Y;
    }
}

// Varredura::VisitaAntes reads the order in which Percorre visits. For random destinations,
// inside the cell and across its edges: the visits of every cell pixel, followed back from the
// last by VisitaAntes, and all of them put in the order of their moments, are Percorre's visits
// in Percorre's order.
TEST(Varredura, VisitaAntesReadsTheOrderOfPercorre) {
    std::mt19937 aleatorio(5);
    std::uniform_int_distribution<int32_t> coordenada(-6, 26);
    const int32_t largura = 21, altura = 19;
    int pixeisVistosDuasVezes = 0;
    for (int caso = 0; caso < 400; ++caso) {
        const Point Q1{coordenada(aleatorio), coordenada(aleatorio)};
        const Point Q2{coordenada(aleatorio), coordenada(aleatorio)};
        const Point Q3{coordenada(aleatorio), coordenada(aleatorio)};
        const Afim k = CoeficientesAfins({0, 0}, {5, 0}, {0, 5}, Q1, Q2, Q3);
        const Varredura varredura(k, largura, altura, Q1, Q2, Q3);
        std::vector<Point> percorridas;
        varredura.Percorre([&](int32_t X, int32_t de, int32_t ate) {
            for (int32_t Y = de; Y <= ate; ++Y)
                percorridas.push_back({X, Y});
        });
        std::vector<Momento> momentos;
        for (int32_t y = 0; y < altura; ++y)
            for (int32_t x = 0; x < largura; ++x) {
                int vezes = 0;
                for (Momento m = varredura.VisitaAntes({x, y}); m.Houve();
                     m = varredura.VisitaAntes({x, y}, m), ++vezes) {
                    ASSERT_EQ((Point{m.X, m.Y}), (Point{x, y}));
                    momentos.push_back(m);
                }
                pixeisVistosDuasVezes += vezes == 2;
            }
        std::sort(momentos.begin(), momentos.end());
        std::vector<Point> emOrdem;
        for (const Momento &m : momentos)
            emOrdem.push_back({m.X, m.Y});
        ASSERT_EQ(emOrdem, percorridas) << "case " << caso;
    }
    // The column of the middle vertex, visited in both passes, came up.
    EXPECT_GT(pixeisVistosDuasVezes, 0);
}

} // namespace
} // namespace tessamura
