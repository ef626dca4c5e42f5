/*
 * Keeps done and taken-back changes in two stacks, with a running total of their bytes. A Tira
 * method removes a change and subtracts its size; the caller swaps its contents with the state,
 * and Desfeita or Refeita adds the size it then has.
 */
#include "historico.h"

namespace tessamura {

namespace {

qint64 BytesDosLadrilhos(const std::vector<Traco::Ladrilho> &ladrilhos) {
    // A tile at the picture's edge counts in full, as its buffer is a whole square.
    constexpr qint64 porLadrilho =
        qint64(sizeof(QRgb)) * Traco::LadoDoLadrilho * Traco::LadoDoLadrilho +
        qint64(sizeof(Traco::Ladrilho));
    return qint64(ladrilhos.size()) * porLadrilho;
}

qint64 BytesDoMapa(const std::shared_ptr<const Mapa> &m) {
    if (!m)
        return 0;
    qint64 b = qint64(m->indices.largura()) * m->indices.altura() * qint64(sizeof(uint32_t));
    if (m->origens)
        b += qint64(m->origens->largura()) * m->origens->altura() * qint64(sizeof(uint32_t));
    return b;
}

} // namespace

qint64 Mudanca::Bytes() const {
    qint64 b = qint64(sizeof(Mudanca)) + BytesDosLadrilhos(motivo) + BytesDosLadrilhos(miniatura);
    if (inteira) {
        b += motivoInteiro.sizeInBytes() + miniaturaInteira.sizeInBytes();
        // A motif not drawn on since its load shares its pixels with the loaded picture.
        if (original.cacheKey() != motivoInteiro.cacheKey())
            b += original.sizeInBytes();
        b += BytesDoMapa(mapa);
    }
    return b;
}

void Historico::Registra(Mudanca m) {
    for (const Mudanca &d : desfeitas_)
        bytes_ -= d.Bytes();
    desfeitas_.clear();
    // Measured before the move below empties m.
    bytes_ += m.Bytes();
    feitas_.push_back(std::move(m));
    Corta();
}

// Taken-back changes count towards the total but are not dropped here. A single change above 256
// MiB is itself dropped, leaving nothing to undo.
void Historico::Corta() {
    while (!feitas_.empty() && (feitas_.size() > MaximoDeMudancas || bytes_ > MemoriaMaxima)) {
        bytes_ -= feitas_.front().Bytes();
        feitas_.pop_front();
    }
}

// Needs PodeDesfazer to hold: back() on an empty deque is undefined.
Mudanca Historico::TiraUltimaFeita() {
    Mudanca m = std::move(feitas_.back());
    feitas_.pop_back();
    bytes_ -= m.Bytes();
    return m;
}

Mudanca Historico::TiraUltimaDesfeita() {
    Mudanca m = std::move(desfeitas_.back());
    desfeitas_.pop_back();
    bytes_ -= m.Bytes();
    return m;
}

// Nothing is trimmed here, so the total may pass MemoriaMaxima until the next Refeita or Registra.
void Historico::Desfeita(Mudanca m) {
    bytes_ += m.Bytes();
    desfeitas_.push_back(std::move(m));
}

void Historico::Refeita(Mudanca m) {
    bytes_ += m.Bytes();
    feitas_.push_back(std::move(m));
    Corta();
}

} // namespace tessamura
