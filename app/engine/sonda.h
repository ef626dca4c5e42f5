// The seam through which the tests look inside the engine, and nothing else does: what a press
// has worked out, to be held against their own references.
#pragma once

#include "engine.h"
#include "mapa.h"

namespace tessamura {

// Everything of an engine's state that an operation may change, copied: what a failed operation
// must leave as it was.
struct Retrato {
    int32_t grupo = 0;
    bool escrevendo = false, alterado = false;
    Tamanhos tamanhos;
    QImage celula, motivo, miniatura, tela;
    std::shared_ptr<const Mapa> mapa;
    QPoint canetaMiniatura, canetaMotivo;
};

struct SondaDoMotor {
    static Retrato Retrata(const Motor &m);
    // The map of the current pattern; null for Toro and before a press.
    static std::shared_ptr<const Mapa> MapaAtual(const Motor &m);
    // The cell in colours as the last rebuild left it: the whole cell when it fits the canvas,
    // null when only the part the canvas shows was made.
    static const QImage &CelulaDaTela(const Motor &m);
};

} // namespace tessamura
