// The mirrors, glide axes and turn centres of a pattern whose cell is built by copying triangles
// of the cell onto the cell (groups 13 to 17), read off the construction's own copies.
//
// Such a cell is made of pieces: the triangles of the motif that the construction starts from,
// and every copy of them, each copy placed by a turn, a mirror or a shift that the construction
// rounds to whole pixels. Two pieces that show the same part of the motif are carried onto each
// other by the motion of one followed by the inverse of the other's: where they meet, that motion
// is a symmetry of the pattern as the construction made it. A turn centre sits where it fixes the
// plane, a mirror or a glide axis where it reflects it. An exact lattice would put the two pieces'
// motions together into the group's ideal elements; the construction's rounding moves each by a
// pixel or so, and it is there, not at the ideal place, that the pattern has it.
#pragma once

#include "grupo.h"

#include <functional>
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
// lines whose ends are centres or midpoints between two of them. They cover the cell and the
// cells around it; those whose reference point (the centre, the middle of the line) falls in
// the cell [0, 2 L/√3) x [0, 2 L) are the cell's own.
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

// The share of the pixels of an element's witness (see Testemunha) whose value `valor` gives is
// that of their image under it, rounded to a pixel (for a line, or a pixel along it either way,
// since the construction rounds its shifts and corners). Only the pixels for which `conta` is
// true count, and only those whose image is a pixel for which `existe`, when given, is true;
// `contados`, when given, receives how many did.
// The pixels are those within RaioDaTestemunha of a turn centre, or half that of a line, along
// the stretch of the witness.
double ConcordanciaDaTestemunha(const std::function<uint32_t(long long, long long)> &valor,
                                const std::function<bool(long long, long long)> &conta,
                                const Elemento &e, int32_t Lado,
                                const std::function<bool(long long, long long)> &existe = {},
                                int *contados = nullptr);
double RaioDaTestemunha(int32_t Lado);

// Measured with random colours over sides from 30 to 400, an element listed where the pair of its
// pieces puts it has at least this share of its witness holding; moved by one pixel, or given
// twice its order, well under it (see the tests).
constexpr double ConcordanciaMinima = 0.3;
// Fewer pixels of a witness than this tell nothing.
constexpr int MinimoDaTestemunha = 20;

// The elements of one cell of the pattern of side `Lado`. Which pairs of pieces make each element
// is worked out once per group, on cells of a few middling sides; where they put it, for every
// side. Of the pairs kept for an element, the one whose witness holds best on `padrao` is taken,
// or without it the one that held best on those cells; an element whose witness holds on less
// than ConcordanciaMinima of `padrao` is left out.
void SimetriaPelasCopias(const ConstrucaoPorCopias &k, int32_t Lado, const Padrao *padrao,
                         std::vector<Elemento> &e);

} // namespace tessamura
