// Fuzzes the affine triangle copy and the motions built on it with any points on a small cell:
// collinear and repeated vertices, vertices far outside the cell, arbitrary angles. Besides
// running clean under the sanitizers, three things must hold: the copy writes exactly what the
// enumeration of its visits says (the fast copy and the plain long double scan alike), a
// collinear destination leaves the cell alone, and a motion by a zero vector or a zero angle leaves
// the cell as it was.
#include "raster.h"

#include "comum.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace tessamura;
using fuzz::Exige;

// A coordinate near the cell, within a thousand pixels of it, or up to a million away. The
// rotations round their results to 32 bits, so they get no more than that; the copy and the
// translations take any 32-bit value.
int32_t Coordenada(FuzzedDataProvider &d, int32_t lado, bool qualquer) {
    switch (d.ConsumeIntegralInRange<int>(0, qualquer ? 4 : 3)) {
    case 0:
        return d.ConsumeIntegralInRange<int32_t>(-4, lado + 4);
    case 1:
        return d.ConsumeIntegralInRange<int32_t>(-1000, 1000);
    case 2:
        return d.ConsumeIntegralInRange<int32_t>(-1'000'000, 1'000'000);
    case 3:
        return d.ConsumeBool() ? -1'000'000 : 1'000'000;
    default:
        return d.ConsumeIntegral<int32_t>();
    }
}

Point Ponto(FuzzedDataProvider &d, const QImage &cell, bool qualquer) {
    const int32_t x = Coordenada(d, cell.width(), qualquer);
    return {x, Coordenada(d, cell.height(), qualquer)};
}

// A destination: free, with two vertices equal, or with the third on the line of the first two.
Triangulo Destino(FuzzedDataProvider &d, const QImage &cell, bool qualquer) {
    Triangulo q{Ponto(d, cell, qualquer), Ponto(d, cell, qualquer), Ponto(d, cell, qualquer)};
    switch (d.ConsumeIntegralInRange<int>(0, 2)) {
    case 1:
        q[d.ConsumeIntegralInRange<int>(1, 2)] = q[0];
        break;
    case 2: {
        // Kept within 32 bits: the first two vertices are then within a million of the origin.
        q[0] = Ponto(d, cell, false);
        q[1] = Ponto(d, cell, false);
        const int64_t k = d.ConsumeIntegralInRange<int64_t>(-3, 3);
        q[2] = {static_cast<int32_t>(q[0].X + k * (int64_t{q[1].X} - q[0].X)),
                static_cast<int32_t>(q[0].Y + k * (int64_t{q[1].Y} - q[0].Y))};
        break;
    }
    default:
        break;
    }
    return q;
}

bool Colinear(const Triangulo &q) {
    __extension__ typedef __int128 Inteiro;
    const Inteiro ux = Inteiro{q[1].X} - q[0].X, uy = Inteiro{q[1].Y} - q[0].Y;
    const Inteiro vx = Inteiro{q[2].X} - q[0].X, vy = Inteiro{q[2].Y} - q[0].Y;
    return ux * vy - uy * vx == 0;
}

double Angulo(FuzzedDataProvider &d) {
    static constexpr double usados[] = {60, 120, 240, -60, 0, 90, 180, 300};
    if (d.ConsumeBool())
        return d.PickValueInArray(usados);
    return d.ConsumeFloatingPointInRange<double>(-720.0, 720.0);
}

// A cell whose every pixel differs from its neighbours, so that any misplaced copy shows.
QImage Celula(FuzzedDataProvider &d) {
    const int w = d.ConsumeIntegralInRange<int>(1, 64);
    const int h = d.ConsumeIntegralInRange<int>(1, 64);
    return fuzz::Aleatoria(d, w, h);
}

// The copy replayed from its visits: read the source, write the destination, one by one.
QImage Reproduz(QImage cell, Point P1, Point P2, Point P3, const Triangulo &q) {
    for (const Visita &v :
         VisitasDoTriangulo(cell.width(), cell.height(), P1, P2, P3, q[0], q[1], q[2])) {
        Exige(v.Destino.X >= 0 && v.Destino.Y >= 0 && v.Destino.X < cell.width() &&
                  v.Destino.Y < cell.height() && v.Fonte.X >= 0 && v.Fonte.Y >= 0 &&
                  v.Fonte.X < cell.width() && v.Fonte.Y < cell.height(),
              "a visit outside the cell");
        const QRgb cor = reinterpret_cast<const QRgb *>(cell.constScanLine(v.Fonte.Y))[v.Fonte.X];
        reinterpret_cast<QRgb *>(cell.scanLine(v.Destino.Y))[v.Destino.X] = cor;
    }
    return cell;
}

void Copia(FuzzedDataProvider &d, QImage &cell) {
    const Point P1 = Ponto(d, cell, true), P2 = Ponto(d, cell, true), P3 = Ponto(d, cell, true);
    const Triangulo q = Destino(d, cell, true);
    const QImage antes = cell.copy();
    const QImage esperada = Reproduz(cell.copy(), P1, P2, P3, q);
    QImage simples = cell.copy();
    CopiaTriangulo(cell, P1, P2, P3, q[0], q[1], q[2]);
    Exige(cell == esperada, "the copy differs from the replay of its visits");
    UsaCopiasDeReferencia(true);
    CopiaTriangulo(simples, P1, P2, P3, q[0], q[1], q[2]);
    UsaCopiasDeReferencia(false);
    Exige(simples == esperada, "the plain long double copy differs from the replay");
    if (Colinear(q))
        Exige(cell == antes, "a collinear destination changed the cell");
}

void Translada(FuzzedDataProvider &d, QImage &cell) {
    const Point P1 = Ponto(d, cell, true), P2 = Ponto(d, cell, true), P3 = Ponto(d, cell, true);
    const Point P4 = Ponto(d, cell, true);
    const Point V = d.ConsumeBool() ? Point{} : Ponto(d, cell, true);
    const QImage antes = cell.copy();
    if (d.ConsumeBool())
        TransladaTriangulo(cell, P1, P2, P3, V);
    else
        TransladaQuadrilatero(cell, P1, P2, P3, P4, V);
    if (V == Point{})
        Exige(cell == antes, "a translation by a zero vector changed the cell");
}

void Roda(FuzzedDataProvider &d, QImage &cell) {
    const Point P1 = Ponto(d, cell, false), P2 = Ponto(d, cell, false), P3 = Ponto(d, cell, false);
    const Point P4 = Ponto(d, cell, false), C = Ponto(d, cell, false);
    const double angulo = Angulo(d);
    const QImage antes = cell.copy();
    if (d.ConsumeBool())
        RodaTriangulo(cell, P1, P2, P3, C, angulo);
    else
        RodaQuadrilatero(cell, P1, P2, P3, P4, C, angulo);
    if (angulo == 0)
        Exige(cell == antes, "a turn by zero degrees changed the cell");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
    FuzzedDataProvider d(dados, tamanho);
    QImage cell = Celula(d);
    const QSize medida = cell.size();
    // A few motions in a row, as a cell routine makes them, each on what the last one left.
    for (int passo = 0; passo < 4 && d.remaining_bytes() > 0; ++passo) {
        switch (d.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            Copia(d, cell);
            break;
        case 1:
            Translada(d, cell);
            break;
        default:
            Roda(d, cell);
            break;
        }
        Exige(cell.size() == medida && cell.format() == QImage::Format_RGB32,
              "the cell changed its size or format");
    }
    return 0;
}
