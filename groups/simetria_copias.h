// The mirrors, glide axes and turn centres of a pattern whose cell is built by copying triangles
// of the cell onto the cell (groups 13 to 17).
//
// Such a cell is made of pieces: the triangles of the motif that the construction starts from,
// and every copy of them, each copy placed by a turn, a mirror or a shift that the construction
// rounds to whole pixels. Two pieces that show the same part of the motif are carried onto each
// other by the motion of one followed by the inverse of the other's: where they meet, that motion
// is a symmetry of the pattern as the construction made it. The turn centres are read off such
// pairs: a centre sits where a pair's turn fixes the plane, moved by a pixel or so to where the
// whole pattern holds it best.
//
// A pair's reflection holds only near where the pair meets: the copies' rounding tilts its axis
// by a fraction of a degree, which over a canvas carries it off the pattern's real axis. So the
// mirrors and glide axes are placed as elements of the pattern's group: each runs along a
// translation of the pattern (the cell's (W, 0) and (W/2, H/2), and their sums), a glide shifts
// by half such a translation, and each lies where the group puts it among the turn centres (a
// mirror through its centres, a glide between its mirrors), moved across by the fraction of a
// pixel or two that the whole pattern holds best.
#pragma once

#include "grupo.h"

#include <optional>
#include <vector>

namespace tessamura {

// An affine motion of the plane: x' = a x + b y + e, y' = c x + d y + f.
struct Movimento {
    long double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    PontoR operator()(PontoR p) const;
    // The motion `antes`, then this one.
    Movimento operator*(const Movimento &antes) const;
    Movimento Inversa() const;
    long double Determinante() const { return a * d - b * c; }
    friend bool operator==(const Movimento &, const Movimento &) = default;

    static Movimento Translacao(long double x, long double y);
    // A turn about `centro` by `graus`, counter-clockwise as seen on the screen (y down).
    static Movimento Rotacao(PontoR centro, long double graus);
    // The mirror across the line y = `linha`.
    static Movimento EspelhoHorizontal(long double linha);
    // The affine motion that carries triangle `de` onto triangle `para`, corner to corner; none
    // when either has no area.
    static std::optional<Movimento> Entre(const Triangulo &de, const Triangulo &para);
};

// A triangle of the motif as a construction's start leaves it in the cell, and the motion that
// places it there relative to the first such triangle (for the first, none). `reamostra`: its
// pixels were placed by rounding a turn or a mirror, not copied whole.
struct PecaInicial {
    Triangulo triangulo;
    Movimento movimento;
    bool reamostra = false;
};

// The group's elements as an exact lattice would place them, for the side L: turn centres, and
// stretches of the mirrors and glide axes, each from a centre or the middle of two to another:
// which centres a line joins tells where it lies among the real ones. They cover the cell and
// the cells around it; the centres that fall in the cell [0, 2 L/√3) x [0, 2 L) are the cell's
// own.
struct PlanoIdeal {
    std::vector<Elemento> centros; // TipoElemento::Rotacao
    struct Linha {
        TipoElemento tipo; // Espelho or Deslizamento
        // Each end is the centre whose index is given, or the middle of the two.
        int de[2], ate[2];
        PontoR desloca; // a glide's shift
    };
    std::vector<Linha> linhas;
};

// What the machinery needs of a hexagonal group.
struct ConstrucaoPorCopias {
    void (*Desenvolve)(Construcao &c);
    QSize (*Celula)(int32_t Lado);
    std::vector<PecaInicial> (*Inicio)(int32_t Lado);
    PlanoIdeal (*Ideal)(int32_t Lado);
};

// The elements of one cell of the pattern of side `Lado`. Which pairs of pieces make each turn
// centre is worked out once per group, on cells of a few middling sides; where they put it, for
// every side. With `padrao`, a centre is taken from the pair whose turn a canvas of the pattern
// holds best and moved to where the canvas holds it best, and the mirrors and glide axes placed
// among the centres are moved across to where it holds them best; an element that the few cells
// about it do not hold is left out. Without it, each centre is where the pair that held best on
// those cells puts it, and the lines lie among the centres.
void SimetriaPelasCopias(const ConstrucaoPorCopias &k, int32_t Lado, const Padrao *padrao,
                         std::vector<Elemento> &e);

} // namespace tessamura
