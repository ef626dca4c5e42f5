#include "suave.h"

#include "processador.h"

#include <cmath>
#include <utility>

namespace tessamura {

namespace {

// Em's first pixel and weight of the next along one axis of `lado` pixels, for a coordinate that
// rounds inside it (-0.5 <= v < lado - 0.5), folded as PreparaAmostras says. Em holds both its
// pixels at the edge when the first is the last (or, at -1, the first) pixel; its weight of
// 65536 gives the next pixel all.
std::pair<int32_t, uint32_t> NoEixo(float v, int32_t lado) {
    const double x = v, f = std::floor(x);
    const int64_t peso = int64_t((x - f) * 65536 + 0.5);
    const int32_t i = int32_t(f);
    if (i < 0)
        return {0, 0};
    if (i + 1 >= lado)
        return {lado - 1, 0};
    if (peso == 65536)
        return {i + 1, 0};
    return {i, uint32_t(peso)};
}

// Em's sums for one channel, the colours' bits at `desloca`: c0 (65536 - w) + c1 w taken as
// c0 65536 + (c1 - c0) w, the same integer with one product fewer.
uint32_t Canal(QRgb c00, QRgb c10, QRgb c01, QRgb c11, int64_t wx, int64_t wy, int desloca) {
    const auto v = [desloca](QRgb c) { return int64_t((c >> desloca) & 0xFF); };
    const int64_t cima = (v(c00) << 16) + (v(c10) - v(c00)) * wx;
    const int64_t baixo = (v(c01) << 16) + (v(c11) - v(c01)) * wx;
    return uint32_t(((cima << 16) + (baixo - cima) * wy + (int64_t(1) << 31)) >> 32);
}

#ifdef TESSAMURA_AVX2
#define AVX2 __attribute__((target("avx2")))

AVX2 inline __m256i Byte(__m256i c, int desloca) {
    return _mm256_and_si256(_mm256_srl_epi32(c, _mm_cvtsi32_si128(desloca)),
                            _mm256_set1_epi32(0xFF));
}

// c0 65536 + (c1 - c0) w, below 2^24 in size: 32 bits hold it.
AVX2 inline __m256i NaLinha(__m256i c0, __m256i c1, __m256i w) {
    return _mm256_add_epi32(_mm256_slli_epi32(c0, 16),
                            _mm256_mullo_epi32(_mm256_sub_epi32(c1, c0), w));
}

// cima 65536 + d w + 2^31 in the even lanes' 64 bits (below 2^42 in size), d signed.
AVX2 inline __m256i SomaPar(__m256i cima, __m256i d, __m256i w) {
    const __m256i cima64 = _mm256_and_si256(cima, _mm256_set1_epi64x(0xFFFFFFFF));
    return _mm256_add_epi64(_mm256_add_epi64(_mm256_slli_epi64(cima64, 16), _mm256_mul_epi32(d, w)),
                            _mm256_set1_epi64x(int64_t(1) << 31));
}

// One channel of eight points, Canal's sums: the rows' in 32 bits, the two rows' in 64, for the
// even lanes and for the odd ones moved down.
AVX2 inline __m256i CanalEmOito(__m256i c00, __m256i c10, __m256i c01, __m256i c11, __m256i wx,
                                __m256i wy, int desloca) {
    const __m256i cima = NaLinha(Byte(c00, desloca), Byte(c10, desloca), wx);
    const __m256i baixo = NaLinha(Byte(c01, desloca), Byte(c11, desloca), wx);
    const __m256i d = _mm256_sub_epi32(baixo, cima);
    const __m256i pares = SomaPar(cima, d, wy);
    const __m256i impares =
        SomaPar(_mm256_srli_epi64(cima, 32), _mm256_srli_epi64(d, 32), _mm256_srli_epi64(wy, 32));
    // Each sum's upper 32 bits are the channel: the even lanes' moved down into their lanes, the
    // odd ones' already in theirs.
    return _mm256_blend_epi32(_mm256_srli_epi64(pares, 32), impares, 0xAA);
}

AVX2 inline __m256i Le(const int *base, __m256i indice, __m256i usa) {
    return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, indice, usa, 4);
}

AVX2 void AmostraEmOito(const Amostrador &a, const uint32_t *indices, const uint32_t *pesos,
                        int32_t n, QRgb *linha) {
    const __m256i nenhum = _mm256_set1_epi32(-1), zero = _mm256_setzero_si256();
    const __m256i um = _mm256_set1_epi32(1), passo = _mm256_set1_epi32(int32_t(a.passo));
    const __m256i alfa = _mm256_set1_epi32(int32_t(0xFF000000u));
    const auto *base = reinterpret_cast<const int *>(a.pixels);
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i indice = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(indices + i));
        const __m256i usa = _mm256_xor_si256(_mm256_cmpeq_epi32(indice, nenhum), nenhum);
        const int mascara = _mm256_movemask_ps(_mm256_castsi256_ps(usa));
        if (mascara == 0)
            continue;
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pesos + i));
        const __m256i wx = _mm256_and_si256(w, _mm256_set1_epi32(0xFFFF));
        const __m256i wy = _mm256_srli_epi32(w, 16);
        // A weight of 0 reads the first pixel again, never one past the edge.
        const __m256i dx = _mm256_andnot_si256(_mm256_cmpeq_epi32(wx, zero), um);
        const __m256i dy = _mm256_andnot_si256(_mm256_cmpeq_epi32(wy, zero), passo);
        const __m256i abaixo = _mm256_add_epi32(indice, dy);
        const __m256i c00 = Le(base, indice, usa),
                      c10 = Le(base, _mm256_add_epi32(indice, dx), usa);
        const __m256i c01 = Le(base, abaixo, usa),
                      c11 = Le(base, _mm256_add_epi32(abaixo, dx), usa);
        const __m256i r = CanalEmOito(c00, c10, c01, c11, wx, wy, 16);
        const __m256i g = CanalEmOito(c00, c10, c01, c11, wx, wy, 8);
        const __m256i b = CanalEmOito(c00, c10, c01, c11, wx, wy, 0);
        const __m256i cor = _mm256_or_si256(_mm256_or_si256(alfa, _mm256_slli_epi32(r, 16)),
                                            _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
        if (mascara == 0xFF)
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(linha + i), cor);
        else
            _mm256_maskstore_epi32(reinterpret_cast<int *>(linha + i), usa, cor);
    }
    AmostraUmAUm(a, indices + i, pesos + i, n - i, linha + i);
}
#undef AVX2
#endif

} // namespace

void PreparaAmostras(const Amostrador &a, const float *px, const float *py, int32_t n,
                     uint32_t *indices, uint32_t *pesos) {
    const float w = float(a.largura) - 0.5f, h = float(a.altura) - 0.5f;
    for (int32_t i = 0; i < n; ++i) {
        // NaN fails every comparison.
        if (!(px[i] >= -0.5f && py[i] >= -0.5f && px[i] < w && py[i] < h)) {
            indices[i] = SemAmostra;
            pesos[i] = 0;
            continue;
        }
        const auto [x, wx] = NoEixo(px[i], a.largura);
        const auto [y, wy] = NoEixo(py[i], a.altura);
        indices[i] = uint32_t(qsizetype(y) * a.passo + x);
        pesos[i] = wx | (wy << 16);
    }
}

void AmostraUmAUm(const Amostrador &a, const uint32_t *indices, const uint32_t *pesos, int32_t n,
                  QRgb *linha) {
    for (int32_t i = 0; i < n; ++i) {
        if (indices[i] == SemAmostra)
            continue;
        const int64_t wx = pesos[i] & 0xFFFF, wy = pesos[i] >> 16;
        // A weight of 0 reads the first pixel again, never one past the edge.
        const qsizetype dx = wx != 0, dy = wy != 0 ? a.passo : 0;
        const QRgb *p = a.pixels + indices[i];
        const QRgb c00 = p[0], c10 = p[dx], c01 = p[dy], c11 = p[dy + dx];
        linha[i] = 0xFF000000u | (Canal(c00, c10, c01, c11, wx, wy, 16) << 16) |
                   (Canal(c00, c10, c01, c11, wx, wy, 8) << 8) |
                   Canal(c00, c10, c01, c11, wx, wy, 0);
    }
}

void Amostra(const Amostrador &a, const uint32_t *indices, const uint32_t *pesos, int32_t n,
             QRgb *linha) {
#ifdef TESSAMURA_AVX2
    // The gathers take the indices as signed 32-bit numbers.
    if (TemAvx2() && qint64(a.passo) * a.altura < (qint64(1) << 31))
        return AmostraEmOito(a, indices, pesos, n, linha);
#endif
    AmostraUmAUm(a, indices, pesos, n, linha);
}

} // namespace tessamura
