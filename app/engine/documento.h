// What a document keeps of the work: enough to give the canvas back exactly as it was. The
// engine hands it out and takes it back whole, as one value, so that the document's files know
// nothing of the engine and the engine nothing of the files.
#pragma once

#include "desenho.h"
#include "grupo.h"

#include <QImage>
#include <QString>
#include <optional>

namespace tessamura {

struct Documento {
    QImage motivo;   // the motif as drawn, opaque RGB32
    QImage original; // what the eraser paints back: the motif as last loaded, same kind
    int32_t grupo = 1;
    // The sizes that the pattern's last press set; a load keeps them, so they may differ from
    // the motif's own.
    Tamanhos tamanhos;
    Caneta caneta;
    // The canvas's size, which the pattern is laid out for; invalid when the file gives none.
    QSize tela;
    // Each family's choice of smooth turns (rosettes, groups 13 to 17), when the file gives it.
    std::optional<bool> suaveRosetas, suaveHexagonais;
    // The document that an autosave keeps the unsaved work of; empty for the others.
    QString origem;
};

} // namespace tessamura
