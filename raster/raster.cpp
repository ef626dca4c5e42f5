#include "raster.h"

#include "processador.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tessamura {

bool TemAvx2() {
#ifdef TESSAMURA_AVX2
    static const bool tem = __builtin_cpu_supports("avx2");
    return tem;
#else
    return false;
#endif
}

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

void Pavimenta(QRgb *tela, int32_t w, int32_t h, qsizetype passo, const QRgb *fonte, int32_t fw,
               int32_t fh, qsizetype passoFonte) {
    if (w <= 0 || h <= 0 || fw <= 0 || fh <= 0)
        return;
    // Each row of the picture makes one canvas row: the picture's row, then copies that double
    // what is already written, so a narrow picture takes few of them. That row, still in the
    // nearest cache, then goes whole to every canvas row fh, 2·fh, ... further down. The canvas
    // is written once and read never, as a plain fill would.
    const int32_t n = std::min(fw, w);
    for (int32_t r = 0; r < std::min(fh, h); ++r) {
        QRgb *linha = tela + r * passo;
        const QRgb *origem = fonte + r * passoFonte;
        if (origem != linha)
            std::memcpy(linha, origem, sizeof(QRgb) * n);
        for (int32_t feito = n; feito < w;) {
            const int32_t k = std::min(feito, w - feito);
            std::memcpy(linha + feito, linha, sizeof(QRgb) * k);
            feito += k;
        }
        for (int32_t y = r + fh; y < h; y += fh)
            std::memcpy(tela + y * passo, linha, sizeof(QRgb) * w);
    }
}

void Tessamura(QImage &tela, const QImage &Graphic) {
    if (tela.isNull() || Graphic.isNull() || Graphic.width() <= 0 || Graphic.height() <= 0)
        return;
    const QImage fonte = Graphic.format() == QImage::Format_RGB32
                             ? Graphic
                             : Graphic.convertToFormat(QImage::Format_RGB32);
    if (fonte.isNull())
        return;
    Pavimenta(reinterpret_cast<QRgb *>(tela.bits()), tela.width(), tela.height(),
              tela.bytesPerLine() / 4, reinterpret_cast<const QRgb *>(fonte.constBits()),
              fonte.width(), fonte.height(), fonte.bytesPerLine() / 4);
}

void FechaCosturas(Plano mapa) {
    FechaCosturas(mapa, INT32_MAX, true, true);
}

int32_t FechaCosturas(Plano mapa, int32_t maximoDePassos, bool voltaX, bool voltaY) {
    if (mapa.Vazio())
        return 0;
    const int32_t w = mapa.largura, h = mapa.altura;
    struct Costura {
        int32_t x, y;
        uint32_t valor; // what the pass gives it, IndiceVazio while none
    };
    std::vector<Costura> costuras;
    // The seams are few in a large plane: the search for them goes through the C library's
    // wide-character search, which looks at many values at a time.
    static_assert(sizeof(wchar_t) == sizeof(uint32_t) && IndiceVazio == 0);
    for (int32_t y = 0; y < h; ++y) {
        const auto *linha = reinterpret_cast<const wchar_t *>(mapa.Linha(y));
        for (const wchar_t *p = linha; (p = std::wmemchr(p, 0, size_t(linha + w - p))); ++p)
            costuras.push_back({int32_t(p - linha), y, IndiceVazio});
    }
    int32_t passos = 0;
    while (!costuras.empty() && passos < maximoDePassos) {
        ++passos;
        // Every pixel of a pass looks at the plane as the pass found it: the values it gives
        // are written only once all are chosen. A neighbour beyond an edge that does not wrap
        // is not there.
        for (Costura &c : costuras) {
            const int32_t esquerda = c.x == 0 ? (voltaX ? w - 1 : -1) : c.x - 1;
            const int32_t direita = c.x == w - 1 ? (voltaX ? 0 : -1) : c.x + 1;
            const int32_t acima = c.y == 0 ? (voltaY ? h - 1 : -1) : c.y - 1;
            const int32_t abaixo = c.y == h - 1 ? (voltaY ? 0 : -1) : c.y + 1;
            for (const auto &[x, y] : {std::pair{esquerda, c.y}, std::pair{direita, c.y},
                                       std::pair{c.x, acima}, std::pair{c.x, abaixo}}) {
                const uint32_t v = x < 0 || y < 0 ? IndiceVazio : mapa.Linha(y)[x];
                if (v != IndiceVazio) {
                    c.valor = v;
                    break;
                }
            }
        }
        const size_t antes = costuras.size();
        for (const Costura &c : costuras)
            if (c.valor != IndiceVazio)
                mapa.Linha(c.y)[c.x] = c.valor;
        std::erase_if(costuras, [](const Costura &c) { return c.valor != IndiceVazio; });
        if (costuras.size() == antes)
            break;
    }
    return passos;
}

namespace {

// One run of n map values into n pixels.
void RecolheCorrida(const uint32_t *m, const QRgb *motivo, QRgb *d, int32_t n, QRgb branco) {
    for (int32_t x = 0; x < n; ++x) {
        const uint32_t i = m[x];
        d[x] = i == IndiceVazio ? branco : motivo[i - 1];
    }
}

#ifdef TESSAMURA_AVX2
// Eight pixels at a time. Where the eight values name eight neighbouring motif pixels, left to
// right or right to left (a copy, a shift or a mirror of the motif), a plain load reads them;
// elsewhere (a turn) the processor's gather does, and a lane that holds IndiceVazio reads
// nothing and keeps white. The base is one pixel before the motif, so that a value names its
// pixel as it stands. Every value must be below 2^31 (the motif smaller than that).
__attribute__((target("avx2"))) void RecolheCorridaAvx2(const uint32_t *m, const QRgb *motivo,
                                                        QRgb *d, int32_t n, QRgb branco) {
    const __m256i vazio = _mm256_set1_epi32(int(IndiceVazio));
    const __m256i brancos = _mm256_set1_epi32(int(branco));
    const __m256i todos = _mm256_set1_epi32(-1);
    const __m256i crescente = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i decrescente = _mm256_setr_epi32(0, -1, -2, -3, -4, -5, -6, -7);
    const __m256i inverte = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const auto *base =
        reinterpret_cast<const int *>(reinterpret_cast<uintptr_t>(motivo) - sizeof(QRgb));
    int32_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i i = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(m + x));
        const uint32_t primeiro = m[x];
        const __m256i inicio = _mm256_set1_epi32(int(primeiro));
        __m256i v;
        if (primeiro != IndiceVazio && _mm256_movemask_epi8(_mm256_cmpeq_epi32(
                                           i, _mm256_add_epi32(inicio, crescente))) == -1) {
            v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(motivo + (primeiro - 1)));
        } else if (primeiro > 7 && _mm256_movemask_epi8(_mm256_cmpeq_epi32(
                                       i, _mm256_add_epi32(inicio, decrescente))) == -1) {
            v = _mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(motivo + (primeiro - 8))),
                inverte);
        } else {
            const __m256i le = _mm256_xor_si256(_mm256_cmpeq_epi32(i, vazio), todos);
            v = _mm256_mask_i32gather_epi32(brancos, base, i, le, 4);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + x), v);
    }
    RecolheCorrida(m + x, motivo, d + x, n - x, branco);
}
#endif

template <class Corrida>
void RecolhePorLadrilhos(const uint32_t *mapa, qsizetype passoMapa, const QRgb *motivo,
                         QRgb *destino, qsizetype passoDestino, int32_t w, int32_t h, QRgb branco,
                         Corrida corrida) {
    // The motif pixels of a tile, for a turn by any angle, lie on a few hundred cache lines
    // that stay in the nearer caches while the tile's rows are read; each row of the tile is a
    // run long enough for the prefetcher to follow through the map and the destination.
    constexpr int32_t Linhas = 16, Colunas = 256;
    for (int32_t y0 = 0; y0 < h; y0 += Linhas) {
        const int32_t y1 = std::min(h, y0 + Linhas);
        for (int32_t x0 = 0; x0 < w; x0 += Colunas) {
            const int32_t n = std::min(w, x0 + Colunas) - x0;
            for (int32_t y = y0; y < y1; ++y)
                corrida(mapa + y * passoMapa + x0, motivo, destino + y * passoDestino + x0, n,
                        branco);
        }
    }
}

} // namespace

void RecolheSimples(const uint32_t *mapa, qsizetype passoMapa, const QRgb *motivo, QRgb *destino,
                    qsizetype passoDestino, int32_t w, int32_t h, QRgb branco) {
    RecolhePorLadrilhos(mapa, passoMapa, motivo, destino, passoDestino, w, h, branco,
                        RecolheCorrida);
}

void Recolhe(const uint32_t *mapa, qsizetype passoMapa, const QRgb *motivo, QRgb *destino,
             qsizetype passoDestino, int32_t w, int32_t h, QRgb branco) {
#ifdef TESSAMURA_AVX2
    if (TemAvx2())
        return RecolhePorLadrilhos(mapa, passoMapa, motivo, destino, passoDestino, w, h, branco,
                                   RecolheCorridaAvx2);
#endif
    RecolheSimples(mapa, passoMapa, motivo, destino, passoDestino, w, h, branco);
}

} // namespace tessamura
