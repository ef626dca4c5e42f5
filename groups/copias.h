// The copies of the motif that a turned pattern shows, as maps: for a point of the picture, the
// copy that holds it and the affine motion that takes the picture's points to the motif's,
// unrounded. A stroke drawn over a copy is carried into the motif by that motion and laid there
// once; the smooth sampler reads the motif at the point it gives. Both take it from here, so what
// is drawn and what is shown cannot disagree.
//
// Points are in pixel coordinates, a pixel's centre on whole numbers, in the picture and in the
// motif alike.
#pragma once

#include "grupo.h"
#include "rosetas.h"
#include "simetria_copias.h"

#include <memory>
#include <optional>
#include <vector>

namespace tessamura {

class CopiasDoPadrao {
  public:
    virtual ~CopiasDoPadrao() = default;
    // The motion from the picture to the motif of the copy that holds the centre of pixel
    // (x, y); none where the picture shows no copy (the white around a rosette).
    virtual std::optional<Movimento> NoPixel(int64_t x, int64_t y) const = 0;
    // The points of the motif that pixels x0 to x1 - 1 of row y show through turned copies, into
    // px and py; NaN for a pixel of no copy or of a copy by whole steps. NoPixel's points.
    virtual void Pontos(int64_t y, int64_t x0, int64_t x1, float *px, float *py) const;
};

// Whether a copy moves pixels by whole steps: unturned, mirrored along a row or a column, or
// turned by a multiple of 90 degrees, and shifted by whole pixels. Such a copy shows every motif
// pixel once, exactly; the others show the motif through a rounding.
bool PorPassosInteiros(const Movimento &m);

// The copies of rosette r on a picture of size f: one per sector (for Dn per half sector), each a
// turn about the disc's centre, mirrored in every other half sector of Dn, as PixelDaRoseta works
// the point out before it rounds it.
std::unique_ptr<CopiasDoPadrao> CopiasDaRoseta(const Roseta &r, Figura f);

// The copies of a cell built by triangle copies (groups 13 to 17), paved from (0, 0). `copias`:
// the construction's triangle copies in their order; `inicio`: the pieces of the motif that it
// starts from (see PecaInicial); `doInicio`: the motion from the cell to the motif on the first
// piece. A point is followed back from the last copy whose destination triangle holds it to the
// first, through each copy's motion, onto a piece of the start.
std::unique_ptr<CopiasDoPadrao> CopiasPorTriangulos(std::vector<CopiaDeTriangulo> copias,
                                                    std::vector<PecaInicial> inicio,
                                                    Movimento doInicio, QSize celula);

} // namespace tessamura
