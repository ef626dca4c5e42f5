#include "plano.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tessamura {

Plano::Plano(QImage &imagem)
    : base(imagem.isNull() ? nullptr : reinterpret_cast<uint32_t *>(imagem.bits())),
      largura(imagem.width()), altura(imagem.height()),
      passo(imagem.bytesPerLine() / qsizetype(sizeof(uint32_t))) {}

void Plano::Preenche(uint32_t v) const {
    for (int32_t y = 0; y < altura; ++y)
        std::fill_n(Linha(y), largura, v);
}

namespace {

constexpr size_t PaginaGrande = size_t{2} << 20;

// Memory for `bytes`, on huge pages when it spans several; null when it cannot be had.
void *MemoriaGrande(size_t bytes) {
    if (bytes < 2 * PaginaGrande)
        return std::malloc(bytes);
    const size_t arredondado = (bytes + PaginaGrande - 1) / PaginaGrande * PaginaGrande;
    void *memoria = std::aligned_alloc(PaginaGrande, arredondado);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (memoria)
        madvise(memoria, arredondado, MADV_HUGEPAGE); // advice only: fine if it is not taken
#endif
    return memoria;
}

// Bytes of a w x h plane of 32-bit values; 0 when it is empty or too large to address.
size_t BytesDoPlano(int32_t w, int32_t h) {
    if (w <= 0 || h <= 0)
        return 0;
    const size_t porLinha = size_t(w) * sizeof(uint32_t);
    const size_t bytes = porLinha * size_t(h);
    if (bytes / porLinha != size_t(h) || bytes > size_t(std::numeric_limits<qsizetype>::max()))
        return 0;
    return bytes;
}

} // namespace

void LiberaMatriz::operator()(uint32_t *p) const {
#if defined(__linux__)
    if (mapeados) {
        munmap(p, mapeados);
        return;
    }
#endif
    std::free(p);
}

Matriz Matriz::Nova(int32_t largura, int32_t altura) {
    Matriz m;
    const size_t bytes = BytesDoPlano(largura, altura);
    if (bytes == 0)
        return m;
#if defined(__linux__)
    // Fresh pages from the system come zeroed, so a large plane costs no pass to clear it.
    if (bytes >= 2 * PaginaGrande) {
        void *memoria =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memoria == MAP_FAILED)
            return m;
#if defined(MADV_HUGEPAGE)
        madvise(memoria, bytes, MADV_HUGEPAGE); // advice only: fine if it is not taken
#endif
#if defined(MADV_POPULATE_WRITE)
        // All pages at once, rather than one fault each where the construction first writes.
        madvise(memoria, bytes, MADV_POPULATE_WRITE); // where it fails, the faults come later
#endif
        m.valores_ = std::unique_ptr<uint32_t[], LiberaMatriz>(static_cast<uint32_t *>(memoria),
                                                               LiberaMatriz{bytes});
    }
#endif
    if (!m.valores_)
        m.valores_.reset(static_cast<uint32_t *>(std::calloc(bytes, 1)));
    if (m.valores_) {
        m.largura_ = largura;
        m.altura_ = altura;
        m.capacidade_ = bytes;
    }
    return m;
}

Matriz Matriz::Reaproveita(Matriz velha, int32_t largura, int32_t altura, bool limpa) {
    const size_t bytes = BytesDoPlano(largura, altura);
    if (bytes == 0 || velha.Vazia() || bytes > velha.capacidade_) {
        velha = Matriz();
        return Nova(largura, altura);
    }
    if (limpa)
        std::memset(velha.valores_.get(), 0, bytes);
    velha.largura_ = largura;
    velha.altura_ = altura;
    return velha;
}

QImage NovaCelula(QSize tamanho) {
    const size_t bytes = BytesDoPlano(tamanho.width(), tamanho.height());
    if (bytes == 0)
        return QImage();
    if (bytes < 2 * PaginaGrande)
        return QImage(tamanho, QImage::Format_RGB32);
    void *memoria = MemoriaGrande(bytes);
    if (!memoria)
        return QImage();
    QImage imagem(
        static_cast<uchar *>(memoria), tamanho.width(), tamanho.height(),
        qsizetype(tamanho.width()) * 4, QImage::Format_RGB32, [](void *m) { std::free(m); },
        memoria);
    if (imagem.isNull())
        std::free(memoria);
    return imagem;
}

} // namespace tessamura
