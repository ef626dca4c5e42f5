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
// it and rounds, at times through several copies) are kept a row at a time, as sets of bits: for
// each way (dx, dy) in which some pixel has such a neighbour, which pixels of a row have one that
// way, 64 to a word, the pixel at x in bit x % 64 of word x / 64, a word's ways side by side. A
// region's search steps a row's words at once by them. The few others (across a seam between
// copies, around a repeat) are kept in a sorted list.
class Vizinhanca {
  public:
    struct Sentido {
        int32_t dx, dy;
    };

    Vizinhanca() = default;

    // Of the motif picture itself (largura x altura, passo values a row), its own neighbours;
    // with `dobra`, wrapping round its edges, as a motif that repeats itself shows it.
    static Vizinhanca DoMotivo(int32_t largura, int32_t altura, qsizetype passo, bool dobra);
    // Of a picture of map values (a motif pixel's index plus one, or IndiceVazio where none
    // shows) for a motif of that size: with dobraX or dobraY, the picture repeats that way, and
    // its edges meet.
    static Vizinhanca DaUnidade(const Matriz &unidade, int32_t largura, int32_t altura,
                                qsizetype passo, bool dobraX, bool dobraY);

    bool Vazia() const { return comDistantes_.empty(); }
    int32_t largura() const { return largura_; }
    int32_t altura() const { return altura_; }
    qsizetype passo() const { return passo_; }
    // Whether it was made for a motif of this size (a map's neighbours also need its map).
    bool Serve(int32_t largura, int32_t altura, qsizetype passo) const {
        return !Vazia() && largura == largura_ && altura == altura_ && passo == passo_;
    }

    size_t Palavras() const { return palavras_; } // a row's words
    const std::vector<Sentido> &Sentidos() const { return sentidos_; }
    // Word w of row y's pixels that have a neighbour each way of Sentidos(), one word a way.
    const uint64_t *Ligacoes(int32_t y, size_t w) const {
        return ligados_.data() + (size_t(y) * palavras_ + w) * sentidos_.size();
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
    template <class F> void ParaCadaVizinho(uint32_t i, F &&f) const {
        const qsizetype y = qsizetype(i) / passo_, x = qsizetype(i) - y * passo_;
        const size_t w = size_t(x) / 64;
        const auto b = unsigned(x % 64);
        const uint64_t *ligacoes = Ligacoes(int32_t(y), w);
        for (size_t k = 0; k < sentidos_.size(); ++k)
            if ((ligacoes[k] >> b) & 1u)
                f(uint32_t(qsizetype(i) + desvios_[k]));
        if ((comDistantes_[size_t(y) * palavras_ + w] >> b) & 1u)
            ParaCadaDistante(i, f);
    }

  private:
    void Prepara(int32_t largura, int32_t altura, qsizetype passo);
    // Pixels a at (xa, ya) and b at (xb, yb) are neighbours.
    void Liga(uint32_t a, int32_t xa, int32_t ya, uint32_t b, int32_t xb, int32_t yb);
    void Arruma();
    // Keeps the ways that some pixel has, of all 24 that it was made with.
    void SoOsUsados();

    int32_t largura_ = 0, altura_ = 0;
    qsizetype passo_ = 0;
    size_t palavras_ = 0;
    std::vector<Sentido> sentidos_;
    std::vector<qsizetype> desvios_;                   // from a pixel to its neighbour each way
    std::vector<uint64_t> ligados_;                    // by row, then by word, then by way
    std::vector<uint64_t> comDistantes_;               // by row, then by word
    std::vector<std::pair<uint32_t, uint32_t>> longe_; // both ways, sorted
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
