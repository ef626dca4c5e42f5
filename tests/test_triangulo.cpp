// The affine triangle copy and the motions, pixel by pixel.
//
// Most tests use a cell whose every pixel has its own colour (the colour is the pixel's index),
// so a written colour names the pixel it was read from.
#include "raster.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <vector>

using namespace tessamura;

namespace tessamura { // readable failure messages
void PrintTo(const Point &p, std::ostream *os) {
    *os << "(" << p.X << ", " << p.Y << ")";
}
void PrintTo(const Visita &v, std::ostream *os) {
    PrintTo(v.Destino, os);
    *os << "<-";
    PrintTo(v.Fonte, os);
}
} // namespace tessamura

namespace {

// A cell whose pixel (x, y) holds colour index y * w + x (opaque).
QImage CelulaIndexada(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *linha = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            linha[x] = 0xFF000000u | static_cast<QRgb>(y * w + x);
    }
    return img;
}

QRgb Pixel(const QImage &img, int x, int y) {
    return reinterpret_cast<const QRgb *>(img.constScanLine(y))[x];
}

// The pixel of an indexed cell that colour `c` came from.
Point Origem(const QImage &img, QRgb c) {
    const int i = static_cast<int>(c & 0xFFFFFF);
    return {i % img.width(), i / img.width()};
}

std::vector<Visita> Visitas(std::initializer_list<std::array<int, 4>> lista) {
    std::vector<Visita> v;
    for (const auto &e : lista)
        v.push_back({{e[0], e[1]}, {e[2], e[3]}});
    return v;
}

// Replays visits on a copy of `img`: each read just before its write.
QImage Reproduz(QImage img, const std::vector<Visita> &visitas) {
    for (const Visita &v : visitas)
        reinterpret_cast<QRgb *>(img.scanLine(v.Destino.Y))[v.Destino.X] =
            Pixel(img, v.Fonte.X, v.Fonte.Y);
    return img;
}

// Pixels whose colour differs between two pictures of one size.
std::set<std::pair<int, int>> Diferentes(const QImage &a, const QImage &b) {
    std::set<std::pair<int, int>> d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (Pixel(a, x, y) != Pixel(b, x, y))
                d.insert({x, y});
    return d;
}

} // namespace

// A mirror copy in the line X = 3.
TEST(TrianguloCopia, ExemploEspelho) {
    const Point P1{0, 0}, P2{3, 0}, P3{0, 3}, Q1{6, 0}, Q2{3, 0}, Q3{6, 3};
    const Afim k = CoeficientesAfins(P1, P2, P3, Q1, Q2, Q3);
    EXPECT_EQ(k.Denominador, -9.0);
    EXPECT_EQ(k.A, -1.0);
    EXPECT_EQ(k.B, 0.0);
    EXPECT_EQ(k.C, 0.0);
    EXPECT_EQ(k.D, 1.0);
    EXPECT_EQ(k.E, 6.0);
    EXPECT_EQ(k.F, 0.0);

    // 13 writes to 12 pixels, in this order, each with its source.
    EXPECT_EQ(VisitasDoTriangulo(8, 5, P1, P2, P3, Q1, Q2, Q3),
              Visitas({{3, 0, 3, 0},
                       {3, 1, 3, 1}, // column 3
                       {4, 0, 2, 0},
                       {4, 1, 2, 1},
                       {4, 2, 2, 2}, // column 4
                       {5, 0, 1, 0},
                       {5, 1, 1, 1},
                       {5, 2, 1, 2}, // column 5
                       {6, 0, 0, 0},
                       {6, 1, 0, 1},
                       {6, 2, 0, 2},
                       {6, 3, 0, 3},    // column 6
                       {6, 3, 0, 3}})); // second pass

    const QImage antes = CelulaIndexada(8, 5);
    QImage cell = antes;
    CopiaTriangulo(cell, P1, P2, P3, Q1, Q2, Q3);
    // (3, 0) and (3, 1) keep their own colour; the others are the mirror image.
    const std::set<std::pair<int, int>> esperado{{4, 0}, {4, 1}, {4, 2}, {5, 0}, {5, 1},
                                                 {5, 2}, {6, 0}, {6, 1}, {6, 2}, {6, 3}};
    EXPECT_EQ(Diferentes(antes, cell), esperado);
    for (const auto &[x, y] : esperado)
        EXPECT_EQ(Origem(cell, Pixel(cell, x, y)), (Point{6 - x, y})) << x << "," << y;
}

// The rounding of an edge (Round(2.5) = 2), shown by an identity copy.
TEST(TrianguloCopia, ExemploArredondamentoDaAresta) {
    const Point P1{0, 0}, P2{3, 5}, P3{3, 0};
    std::vector<Visita> esperado;
    const int ate[] = {1, 2, 4, 5};
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y <= ate[x]; ++y)
            esperado.push_back({{x, y}, {x, y}});
    esperado.push_back({{3, 0}, {3, 0}}); // the second pass
    EXPECT_EQ(VisitasDoTriangulo(6, 7, P1, P2, P3, P1, P2, P3), esperado);

    const QImage antes = CelulaIndexada(6, 7);
    QImage cell = antes;
    CopiaTriangulo(cell, P1, P2, P3, P1, P2, P3);
    EXPECT_EQ(cell, antes);
}

// Two vertices share the smallest X: (0, 0) is not written.
TEST(TrianguloCopia, DoisVerticesNaColunaMaisAEsquerda) {
    // Source: the destination's mirror image in the line X = 5, so the source of (X, Y) is
    // (10 - X, Y).
    const Point P1{10, 0}, P2{7, 5}, P3{10, 5}, Q1{0, 0}, Q2{3, 5}, Q3{0, 5};
    std::vector<Visita> esperado;
    for (int y = 1; y <= 5; ++y) // first pass: column 0, rows 1 to 5
        esperado.push_back({{0, y}, {10, y}});
    const int de[] = {1, 2, 4, 5}; // second pass: columns 0 to 3, down to row 5
    for (int x = 0; x < 4; ++x)
        for (int y = de[x]; y <= 5; ++y)
            esperado.push_back({{x, y}, {10 - x, y}});
    EXPECT_EQ(VisitasDoTriangulo(11, 6, P1, P2, P3, Q1, Q2, Q3), esperado);

    const QImage antes = CelulaIndexada(11, 6);
    QImage cell = antes;
    CopiaTriangulo(cell, P1, P2, P3, Q1, Q2, Q3);
    std::set<std::pair<int, int>> escritos;
    for (const Visita &v : esperado)
        escritos.insert({v.Destino.X, v.Destino.Y});
    EXPECT_EQ(Diferentes(antes, cell), escritos);
    EXPECT_EQ(Pixel(cell, 0, 0), Pixel(antes, 0, 0));
    for (const auto &[x, y] : escritos)
        EXPECT_EQ(Origem(cell, Pixel(cell, x, y)), (Point{10 - x, y}));
}

// The sort by X is stable: the same triangle, its vertices named in another order, is scanned
// differently when two of them share the smallest X.
TEST(TrianguloCopia, OrdenacaoEstavel) {
    auto visitados = [](Point Q1, Point Q2, Point Q3) {
        std::vector<Point> d;
        for (const Visita &v : VisitasDoTriangulo(5, 7, Q1, Q2, Q3, Q1, Q2, Q3))
            d.push_back(v.Destino);
        return d;
    };
    // Esquerda = (0, 0), Centro = (0, 5): the first pass fills column 0 from row 1.
    const auto a = visitados({0, 0}, {0, 5}, {3, 5});
    EXPECT_EQ(a.front(), (Point{0, 1}));
    EXPECT_EQ(std::count(a.begin(), a.end(), Point{0, 0}), 0);
    // Esquerda = (0, 5), Centro = (0, 0): the first pass fills column 0 from row 0.
    const auto b = visitados({0, 5}, {0, 0}, {3, 5});
    EXPECT_EQ(b.front(), (Point{0, 0}));
    EXPECT_EQ(std::count(b.begin(), b.end(), Point{0, 0}), 1);
}

// Cor rounds the source position half to even: a copy that doubles the size samples column
// X / 2, and the halves 0.5, 1.5, 2.5, 3.5 go to 0, 2, 2, 4.
TEST(TrianguloCopia, AmostraArredondaMetadesParaOPar) {
    const Point P1{10, 0}, P2{14, 0}, P3{10, 4}, Q1{0, 0}, Q2{8, 0}, Q3{0, 8};
    const QImage antes = CelulaIndexada(16, 10);
    QImage cell = antes;
    CopiaTriangulo(cell, P1, P2, P3, Q1, Q2, Q3);
    const auto visitas = VisitasDoTriangulo(16, 10, P1, P2, P3, Q1, Q2, Q3);
    ASSERT_FALSE(visitas.empty());
    for (const Visita &v : visitas) {
        const Point f{10 + static_cast<int>(std::nearbyint(v.Destino.X / 2.0)),
                      static_cast<int>(std::nearbyint(v.Destino.Y / 2.0))};
        EXPECT_EQ(v.Fonte, f) << v.Destino.X << "," << v.Destino.Y;
        EXPECT_EQ(Origem(cell, Pixel(cell, v.Destino.X, v.Destino.Y)), f);
    }
}

// Cor sums in long double: here X*A + E + Y*B is 12.5000000000000036 with the double
// coefficients, which long double keeps (13) and a double sum rounds to 12.5 and then 12.
TEST(TrianguloCopia, CorSomaEmPrecisaoEstendida) {
    const Point P1{25, 24}, P2{0, 40}, P3{5, 26}, Q1{43, 47}, Q2{31, 41}, Q3{42, 44};
    const auto visitas = VisitasDoTriangulo(64, 64, P1, P2, P3, Q1, Q2, Q3);
    const auto v = std::find_if(visitas.begin(), visitas.end(), [](const Visita &v) {
        return v.Destino == Point{37, 44};
    });
    ASSERT_NE(v, visitas.end());
    EXPECT_EQ(v->Fonte, (Point{13, 32}));
    QImage cell = CelulaIndexada(64, 64);
    CopiaTriangulo(cell, P1, P2, P3, Q1, Q2, Q3);
    EXPECT_EQ(Origem(cell, Pixel(cell, 37, 44)), (Point{13, 32}));
}

// Scaling all six points by 10 keeps A..D and scales E, F by 10, with coordinates in the
// thousands (numerators far beyond 32 bits).
TEST(TrianguloCopia, CoeficientesComCoordenadasGrandes) {
    const Point P[3] = {{1234, 2345}, {3456, 1111}, {2222, 4321}};
    const Point Q[3] = {{4000, 3000}, {1500, 3900}, {3300, 600}};
    auto vezes10 = [](Point p) { return Point{p.X * 10, p.Y * 10}; };
    const Afim k = CoeficientesAfins(P[0], P[1], P[2], Q[0], Q[1], Q[2]);
    const Afim k10 = CoeficientesAfins(vezes10(P[0]), vezes10(P[1]), vezes10(P[2]), vezes10(Q[0]),
                                       vezes10(Q[1]), vezes10(Q[2]));
    EXPECT_EQ(k10.Denominador, 100 * k.Denominador);
    EXPECT_EQ(k10.A, k.A);
    EXPECT_EQ(k10.B, k.B);
    EXPECT_EQ(k10.C, k.C);
    EXPECT_EQ(k10.D, k.D);
    EXPECT_DOUBLE_EQ(k10.E, 10 * k.E);
    EXPECT_DOUBLE_EQ(k10.F, 10 * k.F);
    // The map carries every Qi onto Pi.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(k10.A * Q[i].X * 10 + k10.E + k10.B * Q[i].Y * 10, P[i].X * 10, 1e-6);
        EXPECT_NEAR(k10.C * Q[i].X * 10 + k10.F + k10.D * Q[i].Y * 10, P[i].Y * 10, 1e-6);
    }

    // A translation in the tens of thousands comes out exact.
    const Point V{-1234, 567};
    auto mais = [&](Point p) { return Point{p.X * 10 + V.X, p.Y * 10 + V.Y}; };
    const Afim t = CoeficientesAfins(vezes10(P[0]), vezes10(P[1]), vezes10(P[2]), mais(P[0]),
                                     mais(P[1]), mais(P[2]));
    EXPECT_EQ(t.A, 1.0);
    EXPECT_EQ(t.B, 0.0);
    EXPECT_EQ(t.C, 0.0);
    EXPECT_EQ(t.D, 1.0);
    EXPECT_EQ(t.E, 1234.0);
    EXPECT_EQ(t.F, -567.0);
}

// Destination pixels outside the cell are skipped, the rest still copied; source positions
// outside the cell read the nearest cell pixel.
TEST(TrianguloCopia, DestinoEmParteForaDaCelula) {
    const Point P1{0, 0}, P2{7, 0}, P3{0, 7}, V{5, 5};
    const Point Q1{5, 5}, Q2{12, 5}, Q3{5, 12};
    std::vector<Visita> dentro;
    for (const Visita &v : VisitasDoTriangulo(20, 20, P1, P2, P3, Q1, Q2, Q3))
        if (v.Destino.X < 10 && v.Destino.Y < 10)
            dentro.push_back(v);
    ASSERT_FALSE(dentro.empty());
    EXPECT_EQ(VisitasDoTriangulo(10, 10, P1, P2, P3, Q1, Q2, Q3), dentro);

    const QImage antes = CelulaIndexada(10, 10);
    QImage cell = antes;
    EXPECT_EQ(TransladaTriangulo(cell, P1, P2, P3, V), (Triangulo{Q1, Q2, Q3}));
    EXPECT_EQ(cell, Reproduz(antes, dentro));
    for (const Visita &v : dentro) // no overlap here: each pixel is its source, V before
        EXPECT_EQ(Origem(cell, Pixel(cell, v.Destino.X, v.Destino.Y)),
                  (Point{v.Destino.X - 5, v.Destino.Y - 5}));

    // The source hangs off the left edge: its columns -3 to -1 read column 0.
    QImage cell2 = antes;
    CopiaTriangulo(cell2, {-3, 0}, {1, 0}, {-3, 4}, {0, 0}, {4, 0}, {0, 4});
    const auto visitas =
        VisitasDoTriangulo(10, 10, {-3, 0}, {1, 0}, {-3, 4}, {0, 0}, {4, 0}, {0, 4});
    ASSERT_FALSE(visitas.empty());
    for (const Visita &v : visitas) {
        EXPECT_EQ(v.Fonte, (Point{std::max(v.Destino.X - 3, 0), v.Destino.Y}));
        // Column 0 reads itself, columns 1 to 2 read column 0, and the columns after them
        // read pixels already written: all of them end with the colour of (0, Y).
        EXPECT_EQ(Pixel(cell2, v.Destino.X, v.Destino.Y), Pixel(antes, 0, v.Destino.Y));
    }
}

// A collinear destination copies nothing.
TEST(TrianguloCopia, DestinoColinear) {
    const QImage antes = CelulaIndexada(10, 10);
    for (const auto &Q : {Triangulo{Point{0, 0}, Point{3, 3}, Point{6, 6}},
                          Triangulo{Point{2, 1}, Point{2, 1}, Point{7, 4}},
                          Triangulo{Point{4, 0}, Point{4, 9}, Point{4, 5}}}) {
        EXPECT_EQ(CoeficientesAfins({0, 0}, {5, 0}, {0, 5}, Q[0], Q[1], Q[2]).Denominador, 0.0);
        EXPECT_TRUE(VisitasDoTriangulo(10, 10, {0, 0}, {5, 0}, {0, 5}, Q[0], Q[1], Q[2]).empty());
        QImage cell = antes;
        CopiaTriangulo(cell, {0, 0}, {5, 0}, {0, 5}, Q[0], Q[1], Q[2]);
        EXPECT_EQ(cell, antes);
    }
}

// Overlapping copies see the writes made earlier in the scan: columns left to right, rows top
// to bottom.
TEST(TrianguloCopia, SobreposicaoMostraAOrdem) {
    const QImage antes = CelulaIndexada(12, 12);
    const Point P1{1, 1}, P2{7, 1}, P3{1, 7};

    // Shifted one column right: each column reads the one just written, so the colour of the
    // column left of the destination runs across every row.
    QImage direita = antes;
    TransladaTriangulo(direita, P1, P2, P3, {1, 0});
    const auto vd = VisitasDoTriangulo(12, 12, P1, P2, P3, {2, 1}, {8, 1}, {2, 7});
    for (const Visita &v : vd)
        EXPECT_EQ(Origem(direita, Pixel(direita, v.Destino.X, v.Destino.Y)),
                  (Point{1, v.Destino.Y}));

    // Shifted one row down: each pixel reads the one just above, written a moment before, so
    // each column carries the colour of the pixel above its first row.
    QImage abaixo = antes;
    TransladaTriangulo(abaixo, P1, P2, P3, {0, 1});
    const auto va = VisitasDoTriangulo(12, 12, P1, P2, P3, {1, 2}, {7, 2}, {1, 8});
    std::map<int, int> primeira; // column -> first row written
    for (const Visita &v : va)
        if (!primeira.count(v.Destino.X))
            primeira[v.Destino.X] = v.Destino.Y;
    for (const Visita &v : va)
        EXPECT_EQ(Origem(abaixo, Pixel(abaixo, v.Destino.X, v.Destino.Y)),
                  (Point{v.Destino.X, primeira[v.Destino.X] - 1}));

    // Shifted one column left: every read is ahead of the scan, a plain shift.
    QImage esquerda = antes;
    TransladaTriangulo(esquerda, {2, 1}, {8, 1}, {2, 7}, {-1, 0});
    for (const Visita &v : VisitasDoTriangulo(12, 12, {2, 1}, {8, 1}, {2, 7}, P1, P2, P3))
        EXPECT_EQ(Origem(esquerda, Pixel(esquerda, v.Destino.X, v.Destino.Y)),
                  (Point{v.Destino.X + 1, v.Destino.Y}));
}

// CopiaTriangulo is exactly the replay of its visits, also with overlap, mirrored
// destinations and vertices outside the cell.
TEST(TrianguloCopia, IgualAoReproduzirAsVisitas) {
    std::mt19937 gerador(4);
    std::uniform_int_distribution<int> coord(-4, 23);
    const QImage antes = CelulaIndexada(20, 17);
    for (int i = 0; i < 300; ++i) {
        Point p[6];
        for (Point &q : p)
            q = {coord(gerador), coord(gerador)};
        QImage cell = antes;
        CopiaTriangulo(cell, p[0], p[1], p[2], p[3], p[4], p[5]);
        ASSERT_EQ(cell,
                  Reproduz(antes, VisitasDoTriangulo(20, 17, p[0], p[1], p[2], p[3], p[4], p[5])))
            << i;
    }
}

// A copy whose sums run into the billions is left to the plain long double scan, which clamps
// every source position to the cell: here some positions lie past 2^31 below or right of the
// cell and read its last row or column, where a sampling in double, once its integers
// overflowed, would read the first. The destination's columns are too short for four rows at a
// time, so nothing but the one-pixel paths could take it.
TEST(TrianguloCopia, SomasEnormesFicamComAVarreduraSimples) {
    const Point P1{-1806427359, 1110346408}, P2{-960186102, -809413577}, P3{507947782, 1233966900};
    const Point Q1{15, -1}, Q2{-1, 4}, Q3{0, 3};
    const Afim k = CoeficientesAfins(P1, P2, P3, Q1, Q2, Q3);
    // Destination pixel (1, 2): its source row lies past 2^31, far below the cell.
    EXPECT_GT(1.0L * k.C + k.F + 2.0L * k.D, 0x1p31L);

    const auto visitas = VisitasDoTriangulo(16, 16, P1, P2, P3, Q1, Q2, Q3);
    EXPECT_EQ(visitas, Visitas({{0, 3, 15, 15}, {0, 3, 15, 15}, {1, 2, 15, 15}, {1, 3, 0, 15},
                                {2, 2, 15, 15}, {2, 3, 0, 0},   {3, 2, 15, 15}, {3, 3, 0, 0},
                                {4, 2, 0, 15},  {5, 2, 0, 15},  {6, 1, 15, 15}, {6, 2, 0, 0},
                                {7, 1, 0, 15},  {8, 1, 0, 15},  {9, 0, 15, 15}, {9, 1, 0, 15},
                                {10, 0, 0, 15}, {11, 0, 0, 15}, {12, 0, 0, 15}, {13, 0, 0, 0}}));
    const QImage antes = CelulaIndexada(16, 16);
    QImage cell = antes;
    CopiaTriangulo(cell, P1, P2, P3, Q1, Q2, Q3);
    EXPECT_EQ(cell, Reproduz(antes, visitas));
    EXPECT_EQ(Origem(cell, Pixel(cell, 1, 2)), (Point{15, 15}));
}

// A turn by 120 degrees about (20, 20).
TEST(RodaTriangulo, ExemploDeUmTercoDeVolta) {
    const Point P1{30, 20}, P2{40, 20}, P3{30, 30}, C{20, 20};
    const Triangulo esperado{Point{15, 11}, Point{10, 3}, Point{24, 6}};
    const QImage antes = CelulaIndexada(50, 40);
    QImage cell = antes;
    EXPECT_EQ(RodaTriangulo(cell, P1, P2, P3, C, 120), esperado);
    QImage direto = antes;
    CopiaTriangulo(direto, P1, P2, P3, esperado[0], esperado[1], esperado[2]);
    EXPECT_EQ(cell, direto);
    EXPECT_NE(cell, antes);
}

// Half-way vertices: the long double cosines of 120° and 240° fall on either side of -1/2.
// A vertex on the centre stays where it is.
TEST(RodaTriangulo, VerticesAMeioCaminho) {
    const Point C{20, 20};
    QImage cell = CelulaIndexada(40, 40);
    const Triangulo t120 = RodaTriangulo(cell, {31, 20}, C, {25, 30}, C, 120);
    EXPECT_EQ(t120[0].X, 14); // 20 + 11 cos 120°, just below 14.5
    EXPECT_EQ(t120[1], C);
    const Triangulo t240 = RodaTriangulo(cell, {31, 20}, C, {25, 30}, C, 240);
    EXPECT_EQ(t240[0].X, 15); // 20 + 11 cos 240°, just above 14.5
    EXPECT_EQ(t240[1], C);
}

// A zero vector and an angle of 0 leave the cell unchanged.
TEST(TransladaTriangulo, VetorNuloNaoMudaNada) {
    const QImage antes = CelulaIndexada(16, 16);
    QImage cell = antes;
    EXPECT_EQ(TransladaTriangulo(cell, {1, 2}, {14, 5}, {6, 15}, {0, 0}),
              (Triangulo{Point{1, 2}, Point{14, 5}, Point{6, 15}}));
    TransladaQuadrilatero(cell, {0, 0}, {15, 0}, {15, 15}, {0, 15}, {0, 0});
    EXPECT_EQ(cell, antes);
}

TEST(RodaTriangulo, AnguloZeroNaoMudaNada) {
    const QImage antes = CelulaIndexada(16, 16);
    QImage cell = antes;
    EXPECT_EQ(RodaTriangulo(cell, {1, 2}, {14, 5}, {6, 15}, {7, 3}, 0),
              (Triangulo{Point{1, 2}, Point{14, 5}, Point{6, 15}}));
    RodaQuadrilatero(cell, {0, 0}, {15, 0}, {15, 15}, {0, 15}, {8, 8}, 0);
    EXPECT_EQ(cell, antes);
}

// A quadrilateral is P1 P2 P3, then P1 P3 P4: the diagonal P1-P3 is written by the second copy.
TEST(TransladaQuadrilatero, DuasMetadesPelaDiagonal) {
    const Point P1{1, 1}, P2{9, 2}, P3{10, 9}, P4{2, 8}, V{12, 3};
    const QImage antes = CelulaIndexada(24, 14);
    QImage cell = antes;
    const auto q = TransladaQuadrilatero(cell, P1, P2, P3, P4, V);
    const Point Q1{13, 4}, Q2{21, 5}, Q3{22, 12}, Q4{14, 11};
    EXPECT_EQ(q[0], (Triangulo{Q1, Q2, Q3}));
    EXPECT_EQ(q[1], (Triangulo{Q1, Q3, Q4}));
    QImage passo = antes;
    CopiaTriangulo(passo, P1, P2, P3, Q1, Q2, Q3);
    CopiaTriangulo(passo, P1, P3, P4, Q1, Q3, Q4);
    EXPECT_EQ(cell, passo);
}

TEST(RodaQuadrilatero, DuasMetadesPelaDiagonal) {
    // Source and destination apart, so every read sees an original colour.
    const Point P1{30, 2}, P2{40, 6}, P3{38, 16}, P4{29, 13}, C{22, 26};
    const int w = 48, h = 40;
    const QImage antes = CelulaIndexada(w, h);
    QImage cell = antes;
    const auto q = RodaQuadrilatero(cell, P1, P2, P3, P4, C, 60);
    EXPECT_EQ(q[0][0], q[1][0]); // P1 and P3 are turned alike in both halves
    EXPECT_EQ(q[0][2], q[1][1]);

    const auto v1 = VisitasDoTriangulo(w, h, P1, P2, P3, q[0][0], q[0][1], q[0][2]);
    const auto v2 = VisitasDoTriangulo(w, h, P1, P3, P4, q[1][0], q[1][1], q[1][2]);
    std::map<std::pair<int, int>, Point> fonte1, fonte2;
    for (const Visita &v : v1)
        fonte1[{v.Destino.X, v.Destino.Y}] = v.Fonte;
    for (const Visita &v : v2)
        fonte2[{v.Destino.X, v.Destino.Y}] = v.Fonte;
    int disputados = 0; // pixels of both halves whose two sources differ
    for (const auto &[d, f] : fonte2) {
        EXPECT_EQ(Origem(cell, Pixel(cell, d.first, d.second)), f); // the second copy wins
        if (fonte1.count(d) && !(fonte1[d] == f))
            ++disputados;
    }
    for (const auto &[d, f] : fonte1) {
        if (!fonte2.count(d)) {
            EXPECT_EQ(Origem(cell, Pixel(cell, d.first, d.second)), f);
        }
    }
    EXPECT_GT(disputados, 0); // the order of the halves shows in the result
}
