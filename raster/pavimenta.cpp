#include "pavimenta.h"

#include "processador.h"

#include <algorithm>
#include <cstring>

namespace tessamura {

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
