#include "afim.h"

namespace tessamura {

Afim CoeficientesAfins(Point P1, Point P2, Point P3, Point Q1, Point Q2, Point Q3) {
    // The seven numerators, exact integers, in the order Denominador, A .. F. 64 bits hold them
    // for every coordinate the cells use; they are summed in 128 bits so that no Point can
    // overflow them (the values, and so the doubles, are the same wherever 64 bits suffice).
    __extension__ typedef __int128 Inteiro;
    const Inteiro p1x = P1.X, p1y = P1.Y, p2x = P2.X, p2y = P2.Y, p3x = P3.X, p3y = P3.Y;
    const Inteiro q1x = Q1.X, q1y = Q1.Y, q2x = Q2.X, q2y = Q2.Y, q3x = Q3.X, q3y = Q3.Y;

    const Inteiro nDen = q1x * (q2y - q3y) + q2x * (q3y - q1y) + q3x * (q1y - q2y);
    Afim k;
    if (nDen == 0)
        return k; // collinear destination: no affine map, no divisions
    const Inteiro nA = p1x * (q2y - q3y) + p2x * (q3y - q1y) + p3x * (q1y - q2y);
    const Inteiro nB = p1x * (q3x - q2x) + p2x * (q1x - q3x) + p3x * (q2x - q1x);
    const Inteiro nC = p1y * (q2y - q3y) + p2y * (q3y - q1y) + p3y * (q1y - q2y);
    const Inteiro nD = p1y * (q3x - q2x) + p2y * (q1x - q3x) + p3y * (q2x - q1x);
    const Inteiro m1 = q2x * q3y - q3x * q2y;
    const Inteiro m2 = q3x * q1y - q1x * q3y;
    const Inteiro m3 = q1x * q2y - q2x * q1y;
    const Inteiro nE = p1x * m1 + p2x * m2 + p3x * m3;
    const Inteiro nF = p1y * m1 + p2y * m2 + p3y * m3;

    // Each numerator converted to double (correctly rounded), then divided in double.
    k.Denominador = static_cast<double>(nDen);
    k.A = static_cast<double>(nA) / k.Denominador;
    k.B = static_cast<double>(nB) / k.Denominador;
    k.C = static_cast<double>(nC) / k.Denominador;
    k.D = static_cast<double>(nD) / k.Denominador;
    k.E = static_cast<double>(nE) / k.Denominador;
    k.F = static_cast<double>(nF) / k.Denominador;
    return k;
}

Varredura::Varredura(const Afim &k, int32_t largura, int32_t altura, Point Q1, Point Q2, Point Q3)
    : yMax_(altura - 1) {
    if (k.Denominador == 0 || largura <= 0 || altura <= 0)
        return;
    // The vertices by X, equal X keeping the order Q1, Q2, Q3: which of two vertices in one
    // column is Esquerda decides the edges, and so the pixels.
    Point Esquerda, Centro, Direita;
    if (Q2.X < Q1.X) {
        Esquerda = Q2;
        Direita = Q1;
    } else {
        Esquerda = Q1;
        Direita = Q2;
    }
    if (Q3.X < Esquerda.X) {
        Centro = Esquerda;
        Esquerda = Q3;
    } else if (Q3.X < Direita.X) {
        Centro = Q3;
    } else {
        Centro = Direita;
        Direita = Q3;
    }
    EsqCen_ = Aresta(Esquerda, Centro);
    EsqDir_ = Aresta(Esquerda, Direita);
    CenDir_ = Aresta(Centro, Direita);
    const int32_t xMax = largura - 1;
    // First pass, Esquerda.X .. Centro.X, between the edges that leave Esquerda. Second pass,
    // Centro.X .. Direita.X, between the edges that reach Direita. The column Centro.X comes a
    // second time, so an overlapping copy sees its first writes there.
    de_[0] = std::max(Esquerda.X, 0);
    ate_[0] = std::min(Centro.X, xMax);
    de_[1] = std::max(Centro.X, 0);
    ate_[1] = std::min(Direita.X, xMax);
}

namespace {

#ifdef TESSAMURA_AVX2
// FonteDaCopia::Pixeis for a copy whose sums may be worked in double, four pixels at a time, up
// to the last whole four: the sums, the rounding and the half-way rule of Coordenada lane by
// lane, and the pixels where the rule fails worked out from the long double sums. Returns how
// many pixels it did.
__attribute__((target("avx2"))) size_t PixeisEmQuatro(const FonteDaCopia &fonte, const int32_t *X,
                                                      const int32_t *Y, size_t n, int32_t *QX,
                                                      int32_t *QY) {
    const Coordenada &cx = fonte.X(), &cy = fonte.Y();
    const __m256d A = _mm256_set1_pd(cx.a), B = _mm256_set1_pd(cx.b), E = _mm256_set1_pd(cx.e);
    const __m256d C = _mm256_set1_pd(cy.a), D = _mm256_set1_pd(cy.b), F = _mm256_set1_pd(cy.e);
    const __m128i zero = _mm_setzero_si128(), xMax = _mm_set1_epi32(cx.maximo),
                  yMax = _mm_set1_epi32(cy.maximo);
    size_t j = 0;
    for (; j + 4 <= n; j += 4) {
        const __m256d x =
            _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i *>(X + j)));
        const __m256d y =
            _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i *>(Y + j)));
        const __m256d vx = SomaEmQuatro(DaColunaEmQuatro(x, A, E), y, B);
        const __m256d vy = SomaEmQuatro(DaColunaEmQuatro(x, C, F), y, D);
        const __m256d rx = ArredondaParEmQuatro(vx), ry = ArredondaParEmQuatro(vy);
        const int certos = _mm256_movemask_pd(
            _mm256_and_pd(LongeDaMetadeEmQuatro(vx, rx), LongeDaMetadeEmQuatro(vy, ry)));
        const __m128i ix = _mm_min_epi32(_mm_max_epi32(_mm256_cvtpd_epi32(rx), zero), xMax);
        const __m128i iy = _mm_min_epi32(_mm_max_epi32(_mm256_cvtpd_epi32(ry), zero), yMax);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(QX + j), ix);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(QY + j), iy);
        if (certos != 0xF)
            for (size_t m = 0; m < 4; ++m)
                if (!((certos >> m) & 1)) {
                    const Point q = fonte.Exata(X[j + m], Y[j + m]);
                    QX[j + m] = q.X;
                    QY[j + m] = q.Y;
                }
    }
    return j;
}
#endif

} // namespace

void FonteDaCopia::Pixeis(const int32_t *X, const int32_t *Y, size_t n, int32_t *QX,
                          int32_t *QY) const {
    size_t j = 0;
#ifdef TESSAMURA_AVX2
    if (emDouble_ && !passos_ && TemAvx2())
        j = PixeisEmQuatro(*this, X, Y, n, QX, QY);
#endif
    for (; j < n; ++j) {
        const Point q = Pixel({X[j], Y[j]});
        QX[j] = q.X;
        QY[j] = q.Y;
    }
}

} // namespace tessamura
