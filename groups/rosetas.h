// The rosettes: Cn, the n-fold turns about one centre, and Dn, the same turns with n mirror lines
// through the centre, for n from 1 to 60 (groups 100 + n and 200 + n). A wedge of the motif,
// from a ray along its top edge turning clockwise, is turned (and for Dn mirrored) around the
// centre of a disc; the disc's pixel (u, v) from its centre takes the motif pixel that the wedge
// puts there, worked out in long double.
#pragma once

#include "grupo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessamura {

constexpr int32_t MaiorOrdemDeRoseta = 60;
// The group numbers: Cn is PrimeiraRotacional + n - 1, Dn PrimeiraDiedral + n - 1.
constexpr int32_t PrimeiraRotacional = 101, PrimeiraDiedral = 201;

// The rosettes by number, C1 to C60, then D1 to D60.
std::span<const Grupo> Rosetas();

// The number of rosette Cn (`espelhos` false) or Dn.
constexpr int32_t NumeroDaRoseta(int32_t n, bool espelhos) {
    return (espelhos ? PrimeiraDiedral : PrimeiraRotacional) + n - 1;
}

// A rosette for the motif's size at its press.
struct Roseta {
    int32_t n = 1;
    bool espelhos = false; // Dn; else Cn
    int32_t Larg = 0, Alt = 0;
    // The wedge's centre in the motif, on a corner between pixels, and the disc's radius, both
    // chosen so that the wedge lies inside the motif.
    long double cx = 0, cy = 0;
    int32_t R = 0;
};

// The rosette of group `numero` for a motif of Larg x Alt; that of C1 for a number of no rosette.
Roseta RosetaDe(int32_t numero, int32_t Larg, int32_t Alt);

// The size of a picture that shows a rosette: its disc's centre is the point (W/2 - 1/2,
// H/2 - 1/2).
struct Figura {
    int64_t largura = 0, altura = 0;
};

// The motif pixel that pixel (x, y) of a picture of size f shows, every step of the formula in
// long double in the order written; none where the pixel is white. The reference.
std::optional<Point> PixelDaRoseta(const Roseta &r, Figura f, int64_t x, int64_t y);

// A rosette made ready for many pixels: the edges of its sectors (for Dn, of the half sectors
// that its mirrors bound), the j-th at the angle j * 2 pi / m, with their cosines and sines.
class SetoresDaRoseta {
  public:
    explicit SetoresDaRoseta(const Roseta &r);

    // Row y of a picture of size f, its pixels x0 to x1 - 1 into `destino`: the value that
    // `motivo` gives for the motif pixel each one shows, `branco` where it is white. Exactly
    // PixelDaRoseta's pixels: most are worked out in double, and the few whose rounding that
    // could tip (on a sector's edge, or half a pixel from one) by the reference. May be called
    // from several threads at once.
    void Linha(Figura f, int64_t y, int64_t x0, int64_t x1, const Motivo &motivo, uint32_t branco,
               uint32_t *destino) const;

    // The motif pixel that the disc's point (u, v) from its centre shows, in double: `*branco`
    // when it shows none. False when that could round otherwise than the reference. `*setor`:
    // the sector of the point before, or -1; then the point's, or -1 when that could not be told.
    // Inlined into the rows' loops, which call it for every pixel of the disc.
    __attribute__((always_inline)) inline bool Pixel(double u, double v, int32_t *setor, Point *p,
                                                     bool *branco) const;

    const Roseta &roseta() const { return r_; }

  private:
    // Whether (u, v), q = u^2 + v^2, surely lies within sector h (of m_).
    __attribute__((always_inline)) inline bool NoSetor(int32_t h, double u, double v,
                                                       double q) const;
    // The sector of (u, v), from its angle; -1 when it lies too near an edge to tell.
    int32_t Setor(double u, double v, double q) const;

    Roseta r_;
    int32_t m_;
    double R2_, beta_, inversoDeBeta_;
    double cx_, cy_;
    std::array<double, 2 * MaiorOrdemDeRoseta + 1> cos_{}, sin_{};
};

} // namespace tessamura
