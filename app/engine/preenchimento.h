// The Fill tool: the region around a clicked motif pixel, found on the pattern (so that it goes
// on across seams and beyond the canvas's edge as the pattern does), shaped by its options.
#pragma once

#include "desenho.h"
#include "plano.h"

#include <QImage>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

namespace tessamura {

// Which motif pixels are neighbours where a picture shows them: two motif pixels are neighbours
// when any two pixels of the picture that show them are, across or down. A pixel is named by its
// place in the motif's rows, y * passo + x. The neighbours that lie within two pixels of each
// other each way in the motif (nearly all of them: a copy moves the motif by whole steps, or turns
// it and rounds, at times through several copies) are kept in one mark per pixel; the few others
// (across a seam between copies, around a repeat) in a sorted list.
class Vizinhanca {
  public:
    Vizinhanca() = default;

    // Of the motif picture itself (largura x altura, passo values a row), its own neighbours;
    // with `dobra`, wrapping round its edges, as a motif that repeats itself shows it.
    static Vizinhanca DoMotivo(int32_t largura, int32_t altura, qsizetype passo, bool dobra);
    // Of a picture of map values (a motif pixel's index plus one, or IndiceVazio where none
    // shows) for a motif of that size: with dobraX or dobraY, the picture repeats that way, and
    // its edges meet.
    static Vizinhanca DaUnidade(const Matriz &unidade, int32_t largura, int32_t altura,
                                qsizetype passo, bool dobraX, bool dobraY);

    bool Vazia() const { return marcas_.empty(); }
    int32_t largura() const { return largura_; }
    int32_t altura() const { return altura_; }
    qsizetype passo() const { return passo_; }
    // Whether it was made for a motif of this size (a map's neighbours also need its map).
    bool Serve(int32_t largura, int32_t altura, qsizetype passo) const {
        return !Vazia() && largura == largura_ && altura == altura_ && passo == passo_;
    }
    // How many neighbours lie farther than one pixel apart in the motif.
    size_t Distantes() const { return longe_.size() / 2; }

    // The same neighbours a row at a time, as sets of bits: for each way (dx, dy) in which some
    // pixel has a neighbour within two, which pixels of a row have one that way, 64 to a word,
    // the pixel at x in bit x % 64 of word x / 64. A region's search steps a row's words at once
    // by them.
    struct Sentido {
        int32_t dx, dy;
    };
    size_t Palavras() const { return palavras_; }
    const std::vector<Sentido> &Sentidos() const { return sentidos_; }
    // Row y's pixels that have a neighbour the way of Sentidos()[k].
    const uint64_t *Ligados(int32_t y, size_t k) const {
        return ligados_.data() + (size_t(y) * sentidos_.size() + k) * palavras_;
    }
    // Row y's pixels that have a neighbour farther than two away.
    const uint64_t *ComDistantes(int32_t y) const {
        return comDistantes_.data() + size_t(y) * palavras_;
    }
    // Calls f(j) for every neighbour j of pixel i farther than two away.
    template <class F> void ParaCadaDistante(uint32_t i, F &&f) const {
        auto p =
            std::lower_bound(longe_.begin(), longe_.end(), std::pair<uint32_t, uint32_t>{i, 0});
        for (; p != longe_.end() && p->first == i; ++p)
            f(p->second);
    }

    // Calls f(j) for every neighbour j of pixel i.
    template <class F> void ParaCadaVizinho(uint32_t i, F &&f) const { ParaCadaVizinho(i, f, f); }
    // The same, with naGrade(j) instead for a pixel that has just the four across and down: a
    // caller may take those, which come in an order that a processor foresees, otherwise.
    template <class G, class F> void ParaCadaVizinho(uint32_t i, G &&naGrade, F &&f) const {
        const uint32_t m = marcas_[i];
        // Most pixels of a motif shown by whole steps have just the four across and down.
        if (m == Grade) {
            naGrade(uint32_t(qsizetype(i) - passo_));
            naGrade(i - 1);
            naGrade(i + 1);
            naGrade(uint32_t(qsizetype(i) + passo_));
            return;
        }
        for (uint32_t b = m & Proximos; b; b &= b - 1)
            f(uint32_t(qsizetype(i) + desvio_[size_t(std::countr_zero(b))]));
        if (m & Distante)
            ParaCadaDistante(i, f);
    }

  private:
    static constexpr uint32_t Proximos = 0xFFFFFFu, Distante = 0x1000000u;
    // The bits of the four across and down (see Bit in the source).
    static constexpr uint32_t Grade = (1u << 7) | (1u << 11) | (1u << 12) | (1u << 16);

    void Prepara(int32_t largura, int32_t altura, qsizetype passo);
    // Pixels a at (xa, ya) and b at (xb, yb) are neighbours.
    void Liga(uint32_t a, int32_t xa, int32_t ya, uint32_t b, int32_t xb, int32_t yb);
    void Arruma();
    // Lays the marks out a row at a time (see Ligados).
    void PorLinhas();

    int32_t largura_ = 0, altura_ = 0;
    qsizetype passo_ = 0;
    // Bits 0 to 23: the 24 around, within two each way; Distante: some in longe_.
    std::vector<uint32_t> marcas_;
    std::vector<std::pair<uint32_t, uint32_t>> longe_; // both ways, sorted
    std::array<qsizetype, 24> desvio_{};               // from a pixel to each of the 24
    size_t palavras_ = 0;                              // words a row
    std::vector<Sentido> sentidos_;                    // the ways some pixel has a neighbour
    std::vector<uint64_t> ligados_;                    // by row, then by way, then by word
    std::vector<uint64_t> comDistantes_;               // by row, then by word
};

// The motif pixels that a click of the Fill tool on motif pixel `semente` fills, by the
// neighbours `v` (made for `motivo`'s size).
class RegiaoDePreenchimento {
  public:
    bool Contem(uint32_t i) const { return (estado_[i] & Cheia) != 0; }
    // The rows of the motif that hold it; empty when it is.
    int32_t Primeira() const { return primeira_; }
    int32_t Ultima() const { return ultima_; }
    qsizetype Tamanho() const { return tamanho_; }
    // The motif's row length that it names pixels by.
    qsizetype Passo() const { return passo_; }

  private:
    friend RegiaoDePreenchimento AchaRegiao(const Vizinhanca &v, const QImage &motivo,
                                            QPoint semente, const OpcoesDePreenchimento &opcoes);
    static constexpr uint8_t Cheia = 0x80;
    std::vector<uint8_t> estado_;
    int32_t primeira_ = 0, ultima_ = -1;
    qsizetype tamanho_ = 0, passo_ = 0;
};

// The region: the pixels joined to `semente` through neighbours whose colours lie within the
// tolerance of its colour, with the gaps of the outline closed as `opcoes` asks, then grown
// into the outline. Throws std::bad_alloc when the memory for it cannot be had.
RegiaoDePreenchimento AchaRegiao(const Vizinhanca &v, const QImage &motivo, QPoint semente,
                                 const OpcoesDePreenchimento &opcoes);

// Lays colour `cor` at coverage `a` over every pixel of `imagem` that the region holds (the
// motif, or the thumbnail, which shows its top-left corner), each over the colour it had, as a
// stroke lays it: the tiles that it changed, with the pixels they had before, which are the
// change that undo takes back. Throws std::bad_alloc when the memory for a tile cannot be had,
// the picture then given back as it was.
std::vector<Traco::Ladrilho> CobreRegiao(const RegiaoDePreenchimento &regiao, QImage &imagem,
                                         QRgb cor, uint8_t a);

// The options kept within their limits.
OpcoesDePreenchimento DentroDosLimites(OpcoesDePreenchimento o);

} // namespace tessamura
