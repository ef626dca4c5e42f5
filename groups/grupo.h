// What a group is to the engine, and what its cell construction sees.
#pragma once

#include "raster.h"
#include "simetria.h"

#include <QSize>
#include <functional>
#include <vector>

namespace tessamura {

// Reads the motif: a picture's colours or, for the map, each pixel's own index.
struct Motivo {
    const uint32_t *pixels = nullptr; // null: the value of (x, y) is y * passo + x + 1
    int32_t largura = 0, altura = 0;
    qsizetype passo = 0; // values per row

    // The value of pixel (x, y); a position outside the motif reads its nearest pixel.
    uint32_t Le(int32_t x, int32_t y) const {
        x = x < 0 ? 0 : (x >= largura ? largura - 1 : x);
        y = y < 0 ? 0 : (y >= altura ? altura - 1 : y);
        const qsizetype i = y * passo + x;
        return pixels ? pixels[i] : static_cast<uint32_t>(i + 1);
    }
    // The values of pixels (0, y) to (n - 1, y) into `destino`, as Le gives them.
    void LeLinha(int32_t y, int32_t n, uint32_t *destino) const {
        y = y < 0 ? 0 : (y >= altura ? altura - 1 : y);
        const int32_t dentro = n < largura ? n : largura;
        const qsizetype inicio = y * passo;
        for (int32_t x = 0; x < dentro; ++x)
            destino[x] = pixels ? pixels[inicio + x] : static_cast<uint32_t>(inicio + x + 1);
        for (int32_t x = dentro; x < n; ++x)
            destino[x] = destino[dentro - 1];
    }
};

// One triangle copy of a construction: the triangle of the cell it reads and the one it writes.
struct CopiaDeTriangulo {
    Triangulo fonte, destino;
};

// Everything a cell construction works with. The same construction builds a cell of colours
// (the motif's pixels, a white fill) or the map (the motif pixels' indices plus one, IndiceVazio
// for the fill): it only moves values about. Handed an empty plane, it writes nothing and only
// notes its copies, when asked to.
struct Construcao {
    Motivo motivo;
    Plano Bitmap;          // the cell being built, already sized
    uint32_t Branco = 0;   // the fill
    bool JaBranca = false; // handed over holding nothing but the fill
    int32_t Larg = 0;      // the motif's width when the group's button was pressed
    int32_t Alt = 0;       // and its height
    int32_t Lado = 0;      // side length of the hexagonal cells
    // When set, the hexagonal constructions append the destination of every triangle copy they
    // make, in order (a quadrilateral gives its two triangles): a window into the construction.
    std::vector<Triangulo> *RegistroDestinos = nullptr;
    // When set, they append every copy, source and destination, in order.
    std::vector<CopiaDeTriangulo> *Copias = nullptr;

    uint32_t LeMotivo(int32_t x, int32_t y) const { return motivo.Le(x, y); }
    // Whitens the whole cell; a cell handed over white is left as it is. What comes after
    // writes into it, so a second call whitens it for real.
    void Branqueia() {
        if (!JaBranca)
            Bitmap.Preenche(Branco);
        JaBranca = false;
    }
};

// A run of thumbnail pixels to grey: rows `de` to `ate` (both inclusive) of column X. Parts of
// it may lie outside the thumbnail; they are dropped.
struct FaixaCinza {
    int32_t X, de, ate;
};

// The sizes that a group's button reads, and that its cell and shading derive from.
struct Tamanhos {
    int32_t Larg = 0, Alt = 0, Lado = 0;
};

// What a group's button tells the user about its pattern.
struct Descricao {
    // The symmetry in orbifold notation (UTF-8): * a mirror, × a glide reflection, a digit n a
    // centre of n-fold rotation, o none of these.
    const char *simetria;
    const char *padrao; // what the pattern has
    // What a motif that is not square gives, for the groups that take it to be square; null
    // for the others.
    const char *naoQuadrado = nullptr;
    // Anything more the user should know of this button's pattern; null for most.
    const char *nota = nullptr;
};

// Writes to valores[j] the value at cell pixel origens[j], for j below n.
using ValoresIniciais = std::function<void(const Point *origens, size_t n, uint32_t *valores)>;

// The ValoresIniciais of the value at (x, y) that `valor(x, y)` gives.
template <class Valor> ValoresIniciais PixelAPixel(Valor valor) {
    return [valor = std::move(valor)](const Point *origens, size_t n, uint32_t *valores) {
        for (size_t j = 0; j < n; ++j)
            valores[j] = valor(origens[j].X, origens[j].Y);
    };
}

// Where a group's button stands in the panel: its top and height (every button is 115 pixels
// wide, 5 from the panel's left edge), and its place in the tab order (0, 1, ... over all the
// groups), which is not the order on screen.
struct Lugar {
    int32_t topo, altura, tab;
};

// How a picture shows a pattern. The wallpaper groups repeat their cell from the picture's
// top-left corner over all of it. A border repeats its cell along one strip across the middle of
// the picture, and a rosette is one disc in its middle; the rest of the picture is white, and
// where the strip or the disc lies depends on the picture's size.
enum class Disposicao { Pavimento, Faixa, Disco };

struct Grupo {
    int32_t numero;
    const char *botao;   // the button's name, e.g. "Mobius"
    const char *legenda; // its caption (UTF-8), e.g. "Möbius"
    Lugar lugar;
    Descricao descricao;
    // The mirrors, glide axes and turn centres of one cell of the pattern for the sizes t (as the
    // cell's sizing sets them), where the construction puts them; the paving repeats them. Null
    // for a pattern of translations only. `padrao`, when given, is the pattern, for the groups
    // whose construction makes an element in more than one place to pick the place it holds best.
    void (*Simetria)(const Tamanhos &t, const Padrao *padrao, std::vector<Elemento> &e);
    // The cell's size for t.Larg x t.Alt, setting t.Lado where the group uses it.
    QSize (*Dimensiona)(Tamanhos &t);
    // The cell routine: builds the cell in c.Bitmap.
    void (*Desenvolve)(Construcao &c);
    // The thumbnail pixels that the group does not read; null when it reads the whole motif.
    void (*Sombreia)(const Tamanhos &t, std::vector<FaixaCinza> &cinza);
    // Whether the map's seams are closed (FechaCosturas) after the construction: where the
    // group's triangle copies meet, the rounding of their corners leaves white pixels that
    // belong to no copy. The white that groups 10 to 12 leave in the cell of a motif that is
    // not square is how those groups are made, and stays.
    bool FechaCosturas = false;
    // For the groups whose constructions copy triangles of the cell onto the cell: for the
    // construction c, the function that gives the values that the construction's start (before
    // any copy) leaves at cell pixels, without building anything. What the part of the cell that
    // is shown needs, pixel by pixel.
    ValoresIniciais (*ValorInicial)(const Construcao &c) = nullptr;
    // How a picture shows its pattern. For a border or a rosette, the cell above is its tile: the
    // border's cell, the square around the rosette's disc.
    Disposicao disposicao = Disposicao::Pavimento;
    // Another name that the render tool takes for it (a border's crystallographic one); null for
    // most.
    const char *apelido = nullptr;
};

} // namespace tessamura
