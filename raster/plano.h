// Planes of 32-bit values: a picture's pixels, or the motif indices of a map; the ones that
// own their memory (Matriz), and new cell pictures, on huge pages when large.
#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace tessamura {

// A rectangle of 32-bit values, row by row, that someone else owns: a picture's pixels, or the
// motif indices of a map while it is built. The cell constructions work on it without caring
// which of the two it holds.
struct Plano {
    uint32_t *base = nullptr;
    int32_t largura = 0, altura = 0;
    qsizetype passo = 0; // values per row

    Plano() = default;
    Plano(uint32_t *b, int32_t w, int32_t h, qsizetype p)
        : base(b), largura(w), altura(h), passo(p) {}
    // A picture's pixels; the picture must be Format_RGB32 (a null picture gives an empty plane).
    Plano(QImage &imagem); // NOLINT: implicit, so pictures pass where planes are asked for

    bool Vazio() const { return base == nullptr || largura <= 0 || altura <= 0; }
    uint32_t *Linha(int32_t y) const { return base + y * passo; }
    // Writes value v at (x, y); a write outside the plane is dropped.
    void Escreve(int32_t x, int32_t y, uint32_t v) const {
        if (x >= 0 && y >= 0 && x < largura && y < altura)
            Linha(y)[x] = v;
    }
    void Preenche(uint32_t v) const;
};

// A map names the motif pixel that each cell pixel shows by its index plus one, row * passo +
// column + 1, and the white fill by IndiceVazio, which no index reaches. A new Matriz is then
// all fill without a pass to make it so.
constexpr uint32_t IndiceVazio = 0;

// Gives a Matriz's values back to where they came from.
struct LiberaMatriz {
    size_t mapeados = 0; // bytes mapped from the system, or 0 for the heap
    void operator()(uint32_t *p) const;
};

// A plane that owns its values. A large one is placed on huge pages where the system offers
// them: the triangle copies walk it column by column, one page per row, and with small pages
// nearly every value would cost a TLB miss.
class Matriz {
  public:
    Matriz() = default;
    Matriz(Matriz &&outra) noexcept { *this = std::move(outra); }
    Matriz &operator=(Matriz &&outra) noexcept {
        valores_ = std::move(outra.valores_);
        largura_ = std::exchange(outra.largura_, 0);
        altura_ = std::exchange(outra.altura_, 0);
        capacidade_ = std::exchange(outra.capacidade_, 0);
        return *this;
    }
    // A plane of zeros; empty when the memory cannot be had (or the size is not positive).
    static Matriz Nova(int32_t largura, int32_t altura);
    // The same on `velha`'s memory when that holds it, cleared unless `limpa` is false (then
    // its values are whatever was there); else on new memory, and `velha`'s given back. Memory
    // fresh from the system comes a page fault at a time, which costs more than clearing memory
    // that the process already has.
    static Matriz Reaproveita(Matriz velha, int32_t largura, int32_t altura, bool limpa = true);

    bool Vazia() const { return !valores_; }
    int32_t largura() const { return largura_; }
    int32_t altura() const { return altura_; }
    Plano plano() { return Plano(valores_.get(), largura_, altura_, largura_); }
    const uint32_t *Linha(int32_t y) const { return valores_.get() + qsizetype(y) * largura_; }

    // Bytes of memory it holds, which its plane may not fill.
    size_t Capacidade() const { return capacidade_; }

  private:
    std::unique_ptr<uint32_t[], LiberaMatriz> valores_;
    int32_t largura_ = 0, altura_ = 0;
    size_t capacidade_ = 0;
};

// A new RGB32 picture for a cell, on huge pages when large (as Matriz). Null when the memory
// cannot be had.
QImage NovaCelula(QSize tamanho);

} // namespace tessamura
