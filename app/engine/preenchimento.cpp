#include "preenchimento.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tessamura {

namespace {

// The bit of the mark that names the neighbour at (dx, dy), each from -2 to 2, not both 0.
constexpr uint32_t Bit(int32_t dx, int32_t dy) {
    const int32_t k = (dy + 2) * 5 + (dx + 2);
    return 1u << (k < 12 ? k : k - 1);
}

// What the search knows of each motif pixel, in one byte.
constexpr uint8_t NaTolerancia = 0x01; // joined to the clicked pixel within the tolerance
constexpr uint8_t Dentro = 0x10;       // within the tolerance of the clicked pixel's colour
constexpr uint8_t Faixa = 0x02;        // within the closing's reach of the outline
constexpr uint8_t DaSemente = 0x04;    // taken by the clicked pixel's side
constexpr uint8_t DeOutra = 0x08;      // taken by another open part, beyond a closed gap

// Whether colour c lies within the tolerance of colour s on every channel, as 1 or 0, worked out
// without a branch.
inline uint32_t PertoSemSaltos(QRgb c, QRgb s, int32_t tolerancia) {
    return uint32_t(std::abs(qRed(c) - qRed(s)) <= tolerancia) &
           uint32_t(std::abs(qGreen(c) - qGreen(s)) <= tolerancia) &
           uint32_t(std::abs(qBlue(c) - qBlue(s)) <= tolerancia);
}

// Marks Dentro on the n pixels of a row whose colours lie within the tolerance of colour s.
void MarcaDentro(const QRgb *cores, uint8_t *marcas, int32_t n, QRgb s, int32_t tolerancia) {
    int32_t x = 0;
#ifdef __SSE2__
    // Sixteen at a time: a channel's distance is the larger of the two saturated differences, and
    // lies within the tolerance when taking the tolerance from it leaves nothing; alpha is not
    // compared.
    const __m128i semente = _mm_set1_epi32(int(s));
    const __m128i limite = _mm_set1_epi8(char(uint8_t(tolerancia)));
    const __m128i cor = _mm_set1_epi32(0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    const __m128i marca = _mm_set1_epi8(char(Dentro));
    const auto quatro = [&](const QRgb *p) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i d = _mm_max_epu8(_mm_subs_epu8(c, semente), _mm_subs_epu8(semente, c));
        return _mm_cmpeq_epi32(_mm_and_si128(_mm_subs_epu8(d, limite), cor), zero);
    };
    for (; x + 16 <= n; x += 16) {
        const __m128i a = _mm_packs_epi32(quatro(cores + x), quatro(cores + x + 4));
        const __m128i b = _mm_packs_epi32(quatro(cores + x + 8), quatro(cores + x + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(marcas + x),
                         _mm_and_si128(_mm_packs_epi16(a, b), marca));
    }
#endif
    for (; x < n; ++x)
        marcas[x] = uint8_t(PertoSemSaltos(cores[x], s, tolerancia) * Dentro);
}

// With the gaps closed: the pixels of `juntos` (those joined to the clicked pixel within the
// tolerance) that lie within `alcance` of the outline (a neighbour outside the tolerance) are a
// band that the search does not cross; the rest falls into open parts, the clicked pixel's and
// others beyond the closed gaps. Each pixel of the band then goes to the open part nearest it
// through the band, the clicked pixel's first when two are as near: so the region reaches back to
// the outline all round, and fills a closed gap up to the gap's middle and no further.
std::vector<uint32_t> FechaFendas(const Vizinhanca &v, uint8_t *e,
                                  const std::vector<uint32_t> &juntos, uint32_t semente,
                                  int32_t alcance) {
    std::vector<uint32_t> frente, proxima;
    for (const uint32_t i : juntos) {
        bool borda = false;
        v.ParaCadaVizinho(i, [&](uint32_t j) { borda = borda || !(e[j] & NaTolerancia); });
        if (borda) {
            e[i] |= Faixa;
            frente.push_back(i);
        }
    }
    for (int32_t passo = 2; passo <= alcance && !frente.empty(); ++passo) {
        proxima.clear();
        for (const uint32_t i : frente)
            v.ParaCadaVizinho(i, [&](uint32_t j) {
                if ((e[j] & (NaTolerancia | Faixa)) == NaTolerancia) {
                    e[j] |= Faixa;
                    proxima.push_back(j);
                }
            });
        std::swap(frente, proxima);
    }
    // The clicked pixel's open part; a click within the band starts from the pixel alone.
    std::vector<uint32_t> regiao{semente};
    e[semente] |= DaSemente;
    if (!(e[semente] & Faixa))
        for (size_t k = 0; k < regiao.size(); ++k)
            v.ParaCadaVizinho(regiao[k], [&](uint32_t j) {
                if ((e[j] & (NaTolerancia | Faixa | DaSemente)) == NaTolerancia) {
                    e[j] |= DaSemente;
                    regiao.push_back(j);
                }
            });
    std::vector<uint32_t> outras;
    for (const uint32_t i : juntos)
        if (!(e[i] & (Faixa | DaSemente))) {
            e[i] |= DeOutra;
            outras.push_back(i);
        }
    // Both sides step out over the band together, the clicked pixel's first at each step.
    std::vector<uint32_t> frenteS = regiao, proximaS;
    const auto passo = [&](std::vector<uint32_t> &de, std::vector<uint32_t> &para, uint8_t lado) {
        para.clear();
        for (const uint32_t i : de)
            v.ParaCadaVizinho(i, [&](uint32_t j) {
                if ((e[j] & (NaTolerancia | DaSemente | DeOutra)) == NaTolerancia) {
                    e[j] |= lado;
                    para.push_back(j);
                }
            });
        std::swap(de, para);
    };
    while (!frenteS.empty() || !outras.empty()) {
        passo(frenteS, proximaS, DaSemente);
        regiao.insert(regiao.end(), frenteS.begin(), frenteS.end());
        passo(outras, proxima, DeOutra);
    }
    return regiao;
}

} // namespace

void Vizinhanca::Prepara(int32_t largura, int32_t altura, qsizetype passo) {
    static_assert((Bit(0, -1) | Bit(-1, 0) | Bit(1, 0) | Bit(0, 1)) == Grade);
    largura_ = largura;
    altura_ = altura;
    passo_ = passo;
    marcas_.assign(size_t(passo) * size_t(altura), 0);
    longe_.clear();
    for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx)
            if (dx || dy)
                desvio_[size_t(std::countr_zero(Bit(dx, dy)))] = qsizetype(dy) * passo + dx;
}

void Vizinhanca::Liga(uint32_t a, int32_t xa, int32_t ya, uint32_t b, int32_t xb, int32_t yb) {
    if (a == b)
        return;
    const int32_t dx = xb - xa, dy = yb - ya;
    if (std::abs(dx) <= 2 && std::abs(dy) <= 2) {
        marcas_[a] |= Bit(dx, dy);
        marcas_[b] |= Bit(-dx, -dy);
        return;
    }
    marcas_[a] |= Distante;
    marcas_[b] |= Distante;
    longe_.push_back({a, b});
    longe_.push_back({b, a});
}

void Vizinhanca::Arruma() {
    std::sort(longe_.begin(), longe_.end());
    longe_.erase(std::unique(longe_.begin(), longe_.end()), longe_.end());
}

Vizinhanca Vizinhanca::DoMotivo(int32_t largura, int32_t altura, qsizetype passo, bool dobra) {
    Vizinhanca v;
    v.Prepara(largura, altura, passo);
    for (int32_t y = 0; y < altura; ++y) {
        uint32_t *linha = v.marcas_.data() + qsizetype(y) * passo;
        uint32_t m = 0;
        if (y > 0)
            m |= Bit(0, -1);
        if (y + 1 < altura)
            m |= Bit(0, 1);
        for (int32_t x = 0; x < largura; ++x)
            linha[x] = m | (x > 0 ? Bit(-1, 0) : 0) | (x + 1 < largura ? Bit(1, 0) : 0);
    }
    // Round the edges: a side of two pixels already has its ends for neighbours.
    if (dobra && largura > 2)
        for (int32_t y = 0; y < altura; ++y)
            v.Liga(uint32_t(qsizetype(y) * passo), 0, y,
                   uint32_t(qsizetype(y) * passo + largura - 1), largura - 1, y);
    if (dobra && altura > 2)
        for (int32_t x = 0; x < largura; ++x)
            v.Liga(uint32_t(x), x, 0, uint32_t(qsizetype(altura - 1) * passo + x), x, altura - 1);
    v.Arruma();
    return v;
}

Vizinhanca Vizinhanca::DaUnidade(const Matriz &unidade, int32_t largura, int32_t altura,
                                 qsizetype passo, bool dobraX, bool dobraY) {
    Vizinhanca v;
    v.Prepara(largura, altura, passo);
    const int32_t W = unidade.largura(), H = unidade.altura();
    // The motif pixel of each value of a row, worked out once for the row.
    const auto coordenadas = [&](int32_t y, std::vector<int32_t> &xs, std::vector<int32_t> &ys) {
        const uint32_t *linha = unidade.Linha(y);
        for (int32_t x = 0; x < W; ++x)
            if (linha[x] != IndiceVazio) {
                const uint32_t i = linha[x] - 1;
                ys[size_t(x)] = int32_t(i / uint32_t(passo));
                xs[size_t(x)] = int32_t(i - uint32_t(ys[size_t(x)]) * uint32_t(passo));
            }
    };
    const size_t n = size_t(W);
    std::vector<int32_t> x0(n), y0(n), xa(n), ya(n), xb(n), yb(n);
    coordenadas(0, x0, y0);
    xa = x0;
    ya = y0;
    size_t limite = size_t(1) << 20;
    for (int32_t y = 0; y < H; ++y) {
        const uint32_t *a = unidade.Linha(y);
        const uint32_t *b = nullptr;
        const std::vector<int32_t> *xsb = &xb, *ysb = &yb;
        if (y + 1 < H) {
            b = unidade.Linha(y + 1);
            coordenadas(y + 1, xb, yb);
        } else if (dobraY && H > 1) {
            b = unidade.Linha(0);
            xsb = &x0;
            ysb = &y0;
        }
        for (int32_t x = 0; x < W; ++x) {
            if (a[x] == IndiceVazio)
                continue;
            const size_t k = size_t(x);
            const int32_t direita = x + 1 < W ? x + 1 : (dobraX && W > 1 ? 0 : -1);
            if (direita >= 0 && a[direita] != IndiceVazio)
                v.Liga(a[x] - 1, xa[k], ya[k], a[direita] - 1, xa[size_t(direita)],
                       ya[size_t(direita)]);
            if (b && b[x] != IndiceVazio)
                v.Liga(a[x] - 1, xa[k], ya[k], b[x] - 1, (*xsb)[k], (*ysb)[k]);
        }
        std::swap(xa, xb);
        std::swap(ya, yb);
        // The same pair comes again from every copy of a seam: kept once.
        if (v.longe_.size() >= limite) {
            v.Arruma();
            limite = std::max(limite, 2 * v.longe_.size());
        }
    }
    v.Arruma();
    return v;
}

OpcoesDePreenchimento DentroDosLimites(OpcoesDePreenchimento o) {
    using O = OpcoesDePreenchimento;
    o.tolerancia = std::clamp(o.tolerancia, O::ToleranciaMinima, O::ToleranciaMaxima);
    o.cresce = std::clamp(o.cresce, O::CresceMinimo, O::CresceMaximo);
    o.fechaFendas = std::clamp(o.fechaFendas, O::FechaFendasMinimo, O::FechaFendasMaximo);
    return o;
}

RegiaoDePreenchimento AchaRegiao(const Vizinhanca &v, const QImage &motivo, QPoint semente,
                                 const OpcoesDePreenchimento &opcoes) {
    const OpcoesDePreenchimento o = DentroDosLimites(opcoes);
    RegiaoDePreenchimento r;
    const qsizetype passo = v.passo();
    r.estado_.assign(size_t(passo) * size_t(v.altura()), 0);
    uint8_t *e = r.estado_.data();
    const QRgb *cores = reinterpret_cast<const QRgb *>(motivo.constBits());
    const uint32_t s = uint32_t(qsizetype(semente.y()) * passo + semente.x());
    const QRgb cor = cores[s];

    // Every pixel joined to the clicked one within the tolerance; those beside the outline are
    // where Grow starts.
    // A queue as long as the motif and one more, so that the search's innermost step never grows
    // it, and may write one past the last pixel queued.
    const size_t n = r.estado_.size();
    std::unique_ptr<uint32_t[]> fila(new uint32_t[n + 1]);
    size_t fim = 0;
    std::vector<uint32_t> borda;
    for (int32_t y = 0; y < v.altura(); ++y)
        MarcaDentro(cores + qsizetype(y) * passo, e + qsizetype(y) * passo, v.largura(), cor,
                    o.tolerancia);
    fila[fim++] = s;
    e[s] |= NaTolerancia;
    // The colours are tried once beforehand, row by row, so that the search reads a byte a
    // neighbour. Where the neighbours are the grid's four, whether one is new follows a pattern
    // that the processor learns; elsewhere it is hardly foreseeable, so each neighbour is taken
    // without a branch: it goes at the queue's end, which moves on only when it was new.
    for (size_t k = 0; k < fim; ++k) {
        const uint32_t i = fila[k];
        uint32_t foraDela = 0;
        v.ParaCadaVizinho(
            i,
            [&](uint32_t j) __attribute__((always_inline)) {
                const uint8_t ej = e[j];
                if ((ej & (Dentro | NaTolerancia)) == Dentro) {
                    e[j] = ej | NaTolerancia;
                    fila[fim++] = j;
                }
                foraDela |= ~uint32_t(ej) & Dentro;
            },
            [&](uint32_t j) __attribute__((always_inline)) {
                const uint32_t ej = e[j];
                const uint32_t dentro = (ej / Dentro) & 1u;
                const uint32_t novo = dentro & ~ej & NaTolerancia;
                e[j] = uint8_t(ej | novo);
                fila[fim] = j;
                fim += novo;
                foraDela |= dentro ^ 1u;
            });
        if (foraDela)
            borda.push_back(i);
    }
    std::vector<uint32_t> juntos(fila.get(), fila.get() + fim);
    fila.reset();
    const int32_t alcance = o.fechaFendas / 2;
    std::vector<uint32_t> regiao =
        alcance ? FechaFendas(v, e, juntos, s, alcance) : std::move(juntos);
    for (const uint32_t i : regiao)
        e[i] |= RegiaoDePreenchimento::Cheia;

    // Grown only into the outline: a pixel within the tolerance that the region left out lies
    // across a line or beyond a closed gap. A closed gap's region starts from all of its pixels.
    std::vector<uint32_t> frente = alcance ? regiao : std::move(borda), proxima;
    for (int32_t passos = 0; passos < o.cresce && !frente.empty(); ++passos) {
        proxima.clear();
        for (const uint32_t i : frente)
            v.ParaCadaVizinho(i, [&](uint32_t j) {
                if (!(e[j] & (RegiaoDePreenchimento::Cheia | Dentro))) {
                    e[j] |= RegiaoDePreenchimento::Cheia;
                    proxima.push_back(j);
                }
            });
        regiao.insert(regiao.end(), proxima.begin(), proxima.end());
        std::swap(frente, proxima);
    }
    const auto [menor, maior] = std::minmax_element(regiao.begin(), regiao.end());
    r.primeira_ = int32_t(qsizetype(*menor) / passo);
    r.ultima_ = int32_t(qsizetype(*maior) / passo);
    r.tamanho_ = qsizetype(regiao.size());
    r.passo_ = passo;
    return r;
}

std::vector<Traco::Ladrilho> CobreRegiao(const RegiaoDePreenchimento &regiao, QImage &imagem,
                                         QRgb cor, uint8_t a) {
    constexpr int32_t n = Traco::LadoDoLadrilho;
    std::vector<Traco::Ladrilho> ladrilhos;
    const int32_t ultima = std::min(regiao.Ultima(), imagem.height() - 1);
    if (regiao.Primeira() > ultima)
        return ladrilhos;
    const int32_t largura = std::min<qsizetype>(imagem.width(), regiao.Passo());
    // A picture that shares its pixels (the motif with the picture it was loaded from) gets its
    // own first: a copy that fails here leaves it as it was, where one inside bits() would leave
    // it null.
    if (!imagem.isDetached()) {
        QImage propria = imagem.copy();
        if (propria.isNull())
            throw std::bad_alloc();
        imagem = std::move(propria);
    }
    QRgb *base = reinterpret_cast<QRgb *>(imagem.bits());
    const qsizetype passo = imagem.bytesPerLine() / qsizetype(sizeof(QRgb));
    // Tile by tile, each made, with the pixels it had, before the first of them changes.
    try {
        for (int32_t ty = regiao.Primeira() / n; ty <= ultima / n; ++ty) {
            const int32_t y0 = std::max(regiao.Primeira(), ty * n),
                          y1 = std::min(ultima, ty * n + n - 1);
            for (int32_t x0 = 0; x0 < largura; x0 += n) {
                const int32_t x1 = std::min(largura, x0 + n) - 1;
                Traco::Ladrilho *l = nullptr;
                int32_t cx0 = x1, cy0 = y1, cx1 = x0, cy1 = y0; // its changed pixels
                for (int32_t y = y0; y <= y1; ++y) {
                    const auto linha = uint32_t(qsizetype(y) * regiao.Passo());
                    QRgb *pixels = base + qsizetype(y) * passo;
                    for (int32_t x = x0; x <= x1; ++x) {
                        if (!regiao.Contem(linha + uint32_t(x)))
                            continue;
                        if (!l) {
                            Traco::Ladrilho novo;
                            novo.tx = x0 / n;
                            novo.ty = ty;
                            novo.antes = std::make_unique<QRgb[]>(size_t(n) * n);
                            const QRect r = RetanguloDoLadrilho(novo, imagem.size());
                            for (int32_t ly = r.top(); ly <= r.bottom(); ++ly)
                                std::memcpy(&novo.antes[size_t(ly - r.top()) * n],
                                            base + qsizetype(ly) * passo + r.left(),
                                            sizeof(QRgb) * size_t(r.width()));
                            ladrilhos.push_back(std::move(novo));
                            l = &ladrilhos.back();
                            cy0 = y;
                        }
                        cx0 = std::min(cx0, x);
                        cx1 = std::max(cx1, x);
                        cy1 = y;
                        pixels[x] = Mistura(pixels[x], cor, a);
                    }
                }
                if (l)
                    l->mudou = QRect(QPoint(cx0, cy0), QPoint(cx1, cy1));
            }
        }
    } catch (const std::bad_alloc &) {
        for (Traco::Ladrilho &l : ladrilhos)
            TrocaLadrilho(l, imagem);
        throw;
    }
    return ladrilhos;
}

} // namespace tessamura
