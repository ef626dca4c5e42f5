// The changes to the motif that can be taken back and put back: strokes, loads and new motifs.
#pragma once

#include "desenho.h"
#include "grupo.h"
#include "mapa.h"

#include <QImage>
#include <deque>
#include <memory>
#include <vector>

namespace tessamura {

// One change, holding what stands on its other side: before it while it is done, after it once
// it has been taken back. Taking it back or putting it back swaps that with the state.
struct Mudanca {
    // A stroke: the tiles of the motif and of the thumbnail that it changed.
    std::vector<Traco::Ladrilho> motivo, miniatura;

    // A load or a new motif: the whole pictures, and the pattern they were shown in.
    bool inteira = false;
    QImage motivoInteiro, original, miniaturaInteira;
    Tamanhos tamanhos;
    std::shared_ptr<const Mapa> mapa;
    int32_t grupo = 0; // the pattern they were shown in, which an opened document changes
    // The pattern on this side of the change: while the state still shows it (no group was
    // pressed since), the other side's pattern comes back with its pictures.
    int32_t grupoDeste = 0;
    std::shared_ptr<const Mapa> mapaDeste;

    // The memory it keeps.
    qint64 Bytes() const;
};

// The changes done, newest last, and those taken back that can be put back. At least
// MinimoDeMudancas are kept while they fit MemoriaMaxima; past either limit the oldest go.
class Historico {
  public:
    static constexpr size_t MaximoDeMudancas = 1000;
    static constexpr qint64 MemoriaMaxima = qint64(256) << 20;

    // A new change: those taken back can no longer be put back.
    void Registra(Mudanca m);
    bool PodeDesfazer() const { return !feitas_.empty(); }
    bool PodeRefazer() const { return !desfeitas_.empty(); }
    // The change to take back or put back; the caller swaps it with the state and hands it back
    // through Desfeita or Refeita.
    Mudanca TiraUltimaFeita();
    Mudanca TiraUltimaDesfeita();
    void Desfeita(Mudanca m);
    void Refeita(Mudanca m);
    // The memory that the kept changes hold.
    qint64 Bytes() const { return bytes_; }
    size_t Feitas() const { return feitas_.size(); }

  private:
    void Corta();

    std::deque<Mudanca> feitas_, desfeitas_;
    qint64 bytes_ = 0;
};

} // namespace tessamura
