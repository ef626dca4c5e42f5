// The patterns that do not fill a picture, laid out on one: a border's strip across the middle
// of the picture, its cell repeated along it from x = 0; a rosette's disc in the middle. The
// rest is white. Where the strip or the disc lies depends on the picture's size, so the canvas,
// a poster and the symmetry of each are laid out for their own size.
#pragma once

#include "copias.h"
#include "falha.h"
#include "grupo.h"
#include "mapa.h"
#include "simetria.h"

#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tessamura {

// The first row of a border's strip of cells `celula` rows high on a picture `figura` rows high:
// the strip in the middle, or at the top when it is no lower than the picture.
int64_t TopoDaFaixa(int64_t celula, int64_t figura);

// The map of border or rosette g (sizes t, as its press set them) for `motivo`, as a canvas of
// size `tela` shows it, into `mapa`: what the canvas repeats from its top-left corner, as every
// map is. A border's is the strip's cell, or the part of it that the canvas is wide, with the
// white rows above and below it; a rosette's is the whole canvas. `velha`: memory to make it on.
Falha MapaDisposto(const Grupo &g, const Tamanhos &t, QSize tela, const QImage &motivo,
                   Matriz velha, std::shared_ptr<const Mapa> *mapa);

// The mirrors, glide axes and turn centres of border or rosette g as a picture of
// largura x altura shows it.
SimetriaDoPadrao SimetriaDisposta(const Grupo &g, const Tamanhos &t, int64_t largura,
                                  int64_t altura);

// What a picture of largura x altura shows of border or rosette g: a part of w x h pixels that it
// repeats from its top-left corner, given a row at a time (rows 0 to h - 1, from any thread).
struct LinhasDispostas {
    int32_t largura = 0, altura = 0;
    std::function<void(int32_t y, QRgb *destino)> linha;
};
Falha ParteDisposta(const Grupo &g, const Tamanhos &t, const QImage &motivo, int64_t largura,
                    int64_t altura, LinhasDispostas *parte);

// The copies of pattern g (sizes t, as its press set them) on a picture of size `figura`, for the
// patterns that show the motif turned by other than whole steps: the rosettes and groups 13 to
// 17. Null for the others, whose copies all move pixels by whole steps.
std::unique_ptr<CopiasDoPadrao> CopiasDoGrupo(const Grupo &g, const Tamanhos &t, QSize figura);

// The patterns whose turned copies may be sampled smoothly (View > Smooth turns), each with its
// own choice: the rosettes, smooth unless asked otherwise, and groups 13 to 17, whose
// constructed pixels are shown unless asked otherwise.
enum class Familia { Rosetas, Hexagonais };
std::optional<Familia> FamiliaDe(const Grupo &g);
constexpr bool SuavePorOmissao(Familia f) {
    return f == Familia::Rosetas;
}

// The smooth sampler over pixels x0 to x1 - 1 of row y of a picture whose copies are `copias`
// (`linha` holds them, gathered through the map): each pixel of a turned copy whose point lies in
// the motif takes the motif at that point, unrounded. The others keep their pixels.
void Suaviza(const CopiasDoPadrao &copias, const QImage &motivo, int64_t y, int64_t x0, int64_t x1,
             QRgb *linha);

} // namespace tessamura
