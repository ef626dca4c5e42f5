// The affine triangle copy, and the motions built on it: triangles and quadrilaterals of a cell
// shifted or turned onto the same cell.
#pragma once

#include "plano.h"
#include "ponto.h"

#include <array>
#include <vector>

namespace tessamura {

// Copies the triangle P1 P2 P3 of `cell` onto its triangle Q1 Q2 Q3 by the affine map that
// carries each Qi to Pi, column by column, reading each source pixel just before the write.
// A source position outside the cell reads the nearest cell value; a destination pixel
// outside it is not written; a collinear destination copies nothing.
// It takes the fastest of its ways that gives this exact result: a shift row by row or column
// by column, sums in double checked near half-way, or the plain long double scan.
void CopiaTriangulo(Plano cell, Point P1, Point P2, Point P3, Point Q1, Point Q2, Point Q3);

// While set, every triangle copy in the process takes the plain long double scan instead of its
// faster ways: the switch by which tests hold the two against each other. Returns what it was.
bool UsaCopiasDeReferencia(bool usa);

// One step of a triangle copy: the destination pixel written and the cell pixel it reads
// (the rounded source position, clamped to the cell).
struct Visita {
    Point Destino, Fonte;
    friend bool operator==(const Visita &, const Visita &) = default;
};
// The visits CopiaTriangulo makes in a cell of `largura` x `altura`, in their order, without
// touching any picture. Replaying them (read Fonte, write Destino, one after the other) on the
// cell gives exactly CopiaTriangulo's result.
std::vector<Visita> VisitasDoTriangulo(int largura, int altura, Point P1, Point P2, Point P3,
                                       Point Q1, Point Q2, Point Q3);

// The motions return the destination they computed, so callers can record it.
using Triangulo = std::array<Point, 3>;
Triangulo TransladaTriangulo(Plano cell, Point P1, Point P2, Point P3, Point V);
std::array<Triangulo, 2> TransladaQuadrilatero(Plano cell, Point P1, Point P2, Point P3, Point P4,
                                               Point V);
Triangulo RodaTriangulo(Plano cell, Point P1, Point P2, Point P3, Point C, double Angulo);
std::array<Triangulo, 2> RodaQuadrilatero(Plano cell, Point P1, Point P2, Point P3, Point P4,
                                          Point C, double Angulo);

} // namespace tessamura
