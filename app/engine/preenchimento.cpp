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

// Where the way (dx, dy), each from -2 to 2, not both 0, stands among all 24 while the
// neighbours are made.
constexpr size_t Vaga(int32_t dx, int32_t dy) {
    const int32_t k = (dy + 2) * 5 + (dx + 2);
    return size_t(k < 12 ? k : k - 1);
}
constexpr size_t Vagas = 24;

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

// Marks Dentro on the n pixels of a row whose colours lie within the tolerance of colour s, and
// sets their bits in `bits` (the row's words, clear before).
void MarcaDentro(const QRgb *cores, uint8_t *marcas, uint64_t *bits, int32_t n, QRgb s,
                 int32_t tolerancia) {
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
        const __m128i perto = _mm_packs_epi16(a, b);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(marcas + x), _mm_and_si128(perto, marca));
        // x is a multiple of 16: the sixteen bits lie within one word.
        bits[x / 64] |= uint64_t(uint32_t(_mm_movemask_epi8(perto))) << (x % 64);
    }
#endif
    for (; x < n; ++x) {
        const uint32_t perto = PertoSemSaltos(cores[x], s, tolerancia);
        marcas[x] = uint8_t(perto * Dentro);
        bits[x / 64] |= uint64_t(perto) << (x % 64);
    }
}

// Carries the bits of s up (to higher bits) through g: a bit goes on into x while g has x. An
// occluded fill by doubling, six steps for a word.
inline uint64_t EspalhaParaCima(uint64_t s, uint64_t g) {
    s |= g & (s << 1);
    g &= g << 1;
    s |= g & (s << 2);
    g &= g << 2;
    s |= g & (s << 4);
    g &= g << 4;
    s |= g & (s << 8);
    g &= g << 8;
    s |= g & (s << 16);
    g &= g << 16;
    return s | (g & (s << 32));
}

// The same down, to lower bits.
inline uint64_t EspalhaParaBaixo(uint64_t s, uint64_t g) {
    s |= g & (s >> 1);
    g &= g >> 1;
    s |= g & (s >> 2);
    g &= g >> 2;
    s |= g & (s >> 4);
    g &= g >> 4;
    s |= g & (s >> 8);
    g &= g >> 8;
    s |= g & (s >> 16);
    g &= g >> 16;
    return s | (g & (s >> 32));
}

// Word w of a row's bits moved dx pixels along (bit x of the result is bit x - dx of the row), for
// dx from -2 to 2, from the row's words 0 to n - 1.
inline uint64_t Deslocada(const uint64_t *linha, size_t n, size_t w, int32_t dx) {
    if (dx > 0)
        return (linha[w] << dx) | (w > 0 ? linha[w - 1] >> (64 - dx) : 0);
    if (dx < 0)
        return (linha[w] >> -dx) | (w + 1 < n ? linha[w + 1] << (64 + dx) : 0);
    return linha[w];
}

// Calls f(b) for each bit b that is set in the word, from the lowest.
template <class F> void ParaCadaBit(uint64_t palavra, F &&f) {
    for (; palavra; palavra &= palavra - 1)
        f(std::countr_zero(palavra));
}

// The pixels joined to a clicked one through neighbours within the tolerance, found a row at a
// time: a row's new pixels are spread along the row through its links across, 64 at a step, then
// to the rows within two above and below through each way's links at once. A row whose pixels
// grew waits in a queue to spread them in turn. The bits of a row are its pixels as Vizinhanca
// lays them out.
class BuscaPorLinhas {
  public:
    // `dentro`: the pixels within the tolerance, row by row.
    BuscaPorLinhas(const Vizinhanca &v, const std::vector<uint64_t> &dentro)
        : v_(v), dentro_(dentro), palavras_(v.Palavras()), altura_(v.altura()) {
        const size_t n = size_t(altura_) * palavras_;
        vistos_.assign(n, 0);
        pendentes_.assign(n, 0);
        naFila_.assign(size_t(altura_), 0);
        fila_.resize(size_t(altura_) + 1);
        fonte_.assign(palavras_, 0);
        feitos_.assign(palavras_, 0);
        juntos_.assign(palavras_, 0);
        for (auto &d : destino_)
            d.assign(palavras_ + 2, 0);
        const std::vector<Vizinhanca::Sentido> &sentidos = v.Sentidos();
        for (size_t k = 0; k < sentidos.size(); ++k) {
            const auto [dx, dy] = sentidos[k];
            if (dy != 0) {
                outras_.push_back({k, dx, dy, size_t(dy < 0 ? dy + 2 : dy + 1)});
                continue;
            }
            if (dx == 1)
                kDireita_ = int32_t(k);
            else if (dx == -1)
                kEsquerda_ = int32_t(k);
            else
                aDois_.push_back(k);
        }
    }

    // Every pixel joined to (x, y), which lies within the tolerance.
    const std::vector<uint64_t> &Junta(int32_t x, int32_t y) {
        Marca(y, size_t(x) / 64, uint64_t(1) << (x % 64));
        while (inicio_ != fim_) {
            const int32_t linha = fila_[inicio_];
            inicio_ = inicio_ + 1 == fila_.size() ? 0 : inicio_ + 1;
            naFila_[size_t(linha)] = 0;
            Espalha(linha);
        }
        return vistos_;
    }

  private:
    // Pixels `novos` of word w of row y are reached: they wait to spread.
    void Marca(int32_t y, size_t w, uint64_t novos) {
        const size_t i = size_t(y) * palavras_ + w;
        vistos_[i] |= novos;
        pendentes_[i] |= novos;
        if (!naFila_[size_t(y)]) {
            naFila_[size_t(y)] = 1;
            fila_[fim_] = y;
            fim_ = fim_ + 1 == fila_.size() ? 0 : fim_ + 1;
        }
    }

    // Along row y from the pixels of fonte_ (words lo to hi), into juntos_: through the links to
    // the next pixel either way, within the tolerance. Returns the words reached, lo to hi.
    std::pair<size_t, size_t> AoLongo(int32_t y, size_t lo, size_t hi) {
        const uint64_t *d = dentro_.data() + size_t(y) * palavras_;
        size_t de = lo, ate = hi;
        for (size_t w = lo; w <= hi; ++w)
            juntos_[w] |= fonte_[w];
        if (kEsquerda_ >= 0) {
            // Right: a pixel is entered from the one before it when it has that one for a
            // neighbour.
            uint64_t vem = 0;
            for (size_t w = lo; w < palavras_; ++w) {
                const uint64_t g = v_.Ligacoes(y, w)[kEsquerda_] & d[w];
                uint64_t s = (w <= hi ? fonte_[w] : 0) | (vem & g & 1u);
                if (w > hi && !s)
                    break;
                s = EspalhaParaCima(s, g);
                juntos_[w] |= s;
                ate = std::max(ate, w);
                vem = s >> 63;
            }
        }
        if (kDireita_ >= 0) {
            uint64_t vem = 0;
            for (size_t w = hi + 1; w-- > 0;) {
                const uint64_t g = v_.Ligacoes(y, w)[kDireita_] & d[w];
                uint64_t s = (w >= lo ? fonte_[w] : 0) | ((vem << 63) & g);
                if (w < lo && !s)
                    break;
                s = EspalhaParaBaixo(s, g);
                juntos_[w] |= s;
                de = std::min(de, w);
                vem = s & 1u;
            }
        }
        return {de, ate};
    }

    // Spreads row y's waiting pixels: along the row, then to the rows around.
    void Espalha(int32_t y) {
        const size_t base = size_t(y) * palavras_;
        uint64_t *pendente = pendentes_.data() + base;
        uint64_t *visto = vistos_.data() + base;
        const uint64_t *d = dentro_.data() + base;
        size_t lo = palavras_, hi = 0;
        for (size_t w = 0; w < palavras_; ++w) {
            fonte_[w] = pendente[w];
            feitos_[w] = visto[w] & ~pendente[w]; // spread before: they spread no further
            juntos_[w] = 0;
            pendente[w] = 0;
            if (fonte_[w]) {
                lo = std::min(lo, w);
                hi = w;
            }
        }
        if (lo > hi)
            return;
        auto [de, ate] = AoLongo(y, lo, hi);
        // Links two along the row, rare, may reach pixels that the links to the next did not.
        while (!aDois_.empty()) {
            size_t novoLo = palavras_, novoHi = 0;
            const size_t a = de > 0 ? de - 1 : 0, b = std::min(ate + 1, palavras_ - 1);
            for (size_t w = a; w <= b; ++w) {
                uint64_t t = 0;
                for (const size_t k : aDois_) {
                    const int32_t dx = v_.Sentidos()[k].dx;
                    // Bit x of t: pixel x - dx is reached and has pixel x for a neighbour.
                    const auto fontes = [&](size_t u) { return juntos_[u] & v_.Ligacoes(y, u)[k]; };
                    if (dx > 0)
                        t |= (fontes(w) << dx) | (w > 0 ? fontes(w - 1) >> (64 - dx) : 0);
                    else
                        t |= (fontes(w) >> -dx) |
                             (w + 1 < palavras_ ? fontes(w + 1) << (64 + dx) : 0);
                }
                fonte_[w] = t & d[w] & ~juntos_[w] & ~visto[w];
                if (fonte_[w]) {
                    novoLo = std::min(novoLo, w);
                    novoHi = w;
                }
            }
            if (novoLo > novoHi)
                break;
            const auto [de2, ate2] = AoLongo(y, novoLo, novoHi);
            de = std::min(de, de2);
            ate = std::max(ate, ate2);
        }
        // The pixels that spread now: those reached that had not spread before.
        size_t slo = palavras_, shi = 0;
        for (size_t w = de; w <= ate; ++w) {
            fonte_[w] = juntos_[w] & ~feitos_[w];
            visto[w] |= juntos_[w];
            if (fonte_[w]) {
                slo = std::min(slo, w);
                shi = w;
            }
        }
        if (slo > shi)
            return;
        ParaAsOutrasLinhas(y, slo, shi);
        ParaOsDistantes(y, slo, shi);
    }

    // To the rows within two above and below, through each way's links, from the pixels of
    // fonte_ in words lo to hi.
    void ParaAsOutrasLinhas(int32_t y, size_t lo, size_t hi) {
        const size_t a = lo > 0 ? lo - 1 : 0, b = std::min(hi + 1, palavras_ - 1);
        for (auto &t : destino_)
            std::fill(t.begin() + ptrdiff_t(a), t.begin() + ptrdiff_t(b) + 1, 0);
        for (size_t w = lo; w <= hi; ++w) {
            if (!fonte_[w])
                continue;
            const uint64_t *ligacoes = v_.Ligacoes(y, w);
            for (const Rumo &o : outras_) {
                const uint64_t g = fonte_[w] & ligacoes[o.k];
                if (!g || y + o.dy < 0 || y + o.dy >= altura_)
                    continue;
                uint64_t *t = destino_[o.destino].data();
                if (o.dx > 0) {
                    t[w] |= g << o.dx;
                    if (w + 1 < palavras_)
                        t[w + 1] |= g >> (64 - o.dx);
                } else if (o.dx < 0) {
                    t[w] |= g >> -o.dx;
                    if (w > 0)
                        t[w - 1] |= g << (64 + o.dx);
                } else {
                    t[w] |= g;
                }
            }
        }
        for (int32_t dy = -2; dy <= 2; ++dy) {
            const int32_t linha = y + dy;
            if (dy == 0 || linha < 0 || linha >= altura_)
                continue;
            const uint64_t *t = destino_[size_t(dy < 0 ? dy + 2 : dy + 1)].data();
            const size_t base = size_t(linha) * palavras_;
            for (size_t w = a; w <= b; ++w)
                if (const uint64_t novos = t[w] & dentro_[base + w] & ~vistos_[base + w])
                    Marca(linha, w, novos);
        }
    }

    // Through the few links to pixels farther than two away, one by one.
    void ParaOsDistantes(int32_t y, size_t lo, size_t hi) {
        const uint64_t *distantes = v_.ComDistantes(y);
        const qsizetype passo = v_.passo();
        for (size_t w = lo; w <= hi; ++w)
            ParaCadaBit(fonte_[w] & distantes[w], [&](int b) {
                const auto i = uint32_t(qsizetype(y) * passo + qsizetype(w) * 64 + b);
                v_.ParaCadaDistante(i, [&](uint32_t j) {
                    const auto linha = int32_t(qsizetype(j) / passo);
                    const auto x = size_t(qsizetype(j) - qsizetype(linha) * passo);
                    const size_t k = size_t(linha) * palavras_ + x / 64;
                    const uint64_t bit = uint64_t(1) << (x % 64);
                    if ((dentro_[k] & bit) && !(vistos_[k] & bit))
                        Marca(linha, x / 64, bit);
                });
            });
    }

    const Vizinhanca &v_;
    const std::vector<uint64_t> &dentro_;
    const size_t palavras_;
    const int32_t altura_;
    std::vector<uint64_t> vistos_, pendentes_;
    std::vector<uint8_t> naFila_;
    std::vector<int32_t> fila_; // a ring, one longer than the rows, each waiting once at most
    size_t inicio_ = 0, fim_ = 0;
    std::vector<uint64_t> fonte_, feitos_, juntos_; // a row's words
    std::array<std::vector<uint64_t>, 4> destino_;  // for the rows 2 and 1 above, 1 and 2 below
    int32_t kDireita_ = -1, kEsquerda_ = -1;
    std::vector<size_t> aDois_; // the ways two along the row
    // The ways to the rows around, each with the buffer of its row.
    struct Rumo {
        size_t k;
        int32_t dx, dy;
        size_t destino;
    };
    std::vector<Rumo> outras_;
};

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
    largura_ = largura;
    altura_ = altura;
    passo_ = passo;
    palavras_ = (size_t(largura) + 63) / 64;
    sentidos_.clear();
    desvios_.clear();
    for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx)
            if (dx || dy) {
                sentidos_.push_back({dx, dy});
                desvios_.push_back(qsizetype(dy) * passo + dx);
            }
    ligados_.assign(size_t(altura) * palavras_ * Vagas, 0);
    comDistantes_.assign(size_t(altura) * palavras_, 0);
    longe_.clear();
}

void Vizinhanca::Liga(uint32_t a, int32_t xa, int32_t ya, uint32_t b, int32_t xb, int32_t yb) {
    if (a == b)
        return;
    const int32_t dx = xb - xa, dy = yb - ya;
    const auto bit = [](int32_t x) { return uint64_t(1) << (x % 64); };
    const auto palavra = [&](int32_t x, int32_t y) {
        return size_t(y) * palavras_ + size_t(x) / 64;
    };
    if (std::abs(dx) <= 2 && std::abs(dy) <= 2) {
        ligados_[palavra(xa, ya) * Vagas + Vaga(dx, dy)] |= bit(xa);
        ligados_[palavra(xb, yb) * Vagas + Vaga(-dx, -dy)] |= bit(xb);
        return;
    }
    comDistantes_[palavra(xa, ya)] |= bit(xa);
    comDistantes_[palavra(xb, yb)] |= bit(xb);
    longe_.push_back({a, b});
    longe_.push_back({b, a});
}

void Vizinhanca::Arruma() {
    std::sort(longe_.begin(), longe_.end());
    longe_.erase(std::unique(longe_.begin(), longe_.end()), longe_.end());
}

void Vizinhanca::SoOsUsados() {
    const size_t grupos = size_t(altura_) * palavras_; // a row's word, with its 24 ways
    std::array<bool, Vagas> usada{};
    for (size_t g = 0; g < grupos; ++g)
        for (size_t k = 0; k < Vagas; ++k)
            usada[k] = usada[k] || ligados_[g * Vagas + k] != 0;
    std::vector<size_t> vagas;
    for (size_t k = 0; k < Vagas; ++k)
        if (usada[k])
            vagas.push_back(k);
    // Few ways (a motif shown by whole steps has four) go into a vector of their own, which frees
    // the rest; many stay in place, where a word never moves after where it was, and the space
    // they leave stays with the vector rather than be had twice over to shrink it.
    const size_t tamanho = grupos * vagas.size();
    const bool aParte = 2 * vagas.size() <= Vagas;
    std::vector<uint64_t> poucos(aParte ? tamanho : 0);
    uint64_t *destino = aParte ? poucos.data() : ligados_.data();
    for (size_t g = 0; g < grupos; ++g)
        for (const size_t k : vagas)
            *destino++ = ligados_[g * Vagas + k];
    if (aParte)
        ligados_ = std::move(poucos);
    else
        ligados_.resize(tamanho);
    std::vector<Sentido> sentidos;
    std::vector<qsizetype> desvios;
    for (const size_t k : vagas) {
        sentidos.push_back(sentidos_[k]);
        desvios.push_back(desvios_[k]);
    }
    sentidos_ = std::move(sentidos);
    desvios_ = std::move(desvios);
}

Vizinhanca Vizinhanca::DoMotivo(int32_t largura, int32_t altura, qsizetype passo, bool dobra) {
    Vizinhanca v;
    v.Prepara(largura, altura, passo);
    const auto i = [&](int32_t x, int32_t y) { return uint32_t(qsizetype(y) * passo + x); };
    for (int32_t y = 0; y < altura; ++y)
        for (int32_t x = 0; x < largura; ++x) {
            if (x + 1 < largura)
                v.Liga(i(x, y), x, y, i(x + 1, y), x + 1, y);
            if (y + 1 < altura)
                v.Liga(i(x, y), x, y, i(x, y + 1), x, y + 1);
        }
    // Round the edges: a side of two pixels already has its ends for neighbours.
    if (dobra && largura > 2)
        for (int32_t y = 0; y < altura; ++y)
            v.Liga(i(0, y), 0, y, i(largura - 1, y), largura - 1, y);
    if (dobra && altura > 2)
        for (int32_t x = 0; x < largura; ++x)
            v.Liga(i(x, 0), x, 0, i(x, altura - 1), x, altura - 1);
    v.Arruma();
    v.SoOsUsados();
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
    v.SoOsUsados();
    return v;
}

OpcoesDePreenchimento DentroDosLimites(OpcoesDePreenchimento o) {
    using O = OpcoesDePreenchimento;
    o.tolerancia = std::clamp(o.tolerancia, O::ToleranciaMinima, O::ToleranciaMaxima);
    o.cresce = std::clamp(o.cresce, O::CresceMinimo, O::CresceMaximo);
    o.fechaFendas = std::clamp(o.fechaFendas, O::FechaFendasMinimo, O::FechaFendasMaximo);
    return o;
}

namespace {

// Whether the pixel at place i of the motif's rows (passo values a row) has its bit in `bits`, a
// row of `palavras` words at a time.
bool TemBit(const std::vector<uint64_t> &bits, size_t palavras, qsizetype passo, uint32_t i) {
    const auto y = qsizetype(i) / passo, x = qsizetype(i) - y * passo;
    return (bits[size_t(y) * palavras + size_t(x) / 64] >> (x % 64)) & 1u;
}

// Sets `marca` on the bytes of the pixels of a row's word `bits` (pixels x0 to x0 + 63 of the row
// `linha`, of `largura`): eight bytes at a time through a table of the eight bits of each byte.
void MarcaBytes(uint64_t bits, uint8_t *linha, size_t x0, int32_t largura, uint8_t marca) {
    static constexpr auto oito = [] {
        std::array<uint64_t, 256> t{};
        for (size_t b = 0; b < 256; ++b)
            for (size_t k = 0; k < 8; ++k)
                if (b & (size_t(1) << k))
                    t[b] |= uint64_t(1) << (8 * k);
        return t;
    }();
    for (size_t k = 0; bits; ++k, bits >>= 8) {
        const auto byte = size_t(bits & 0xFF);
        if (!byte)
            continue;
        uint8_t *p = linha + x0 + 8 * k;
        if (x0 + 8 * k + 8 <= size_t(largura)) {
            uint64_t bytes;
            std::memcpy(&bytes, p, sizeof bytes);
            bytes |= oito[byte] * marca;
            std::memcpy(p, &bytes, sizeof bytes);
        } else {
            ParaCadaBit(byte, [&](int bit) { p[bit] |= marca; });
        }
    }
}

// The pixels of `juntos` that have a neighbour outside the tolerance (not in `dentro`): where
// Grow starts.
std::vector<uint32_t> Borda(const Vizinhanca &v, const std::vector<uint64_t> &juntos,
                            const std::vector<uint64_t> &dentro) {
    std::vector<uint32_t> borda;
    const size_t palavras = v.Palavras();
    const int32_t altura = v.altura();
    const std::vector<Vizinhanca::Sentido> &sentidos = v.Sentidos();
    // Only a pixel within two, each way, of one outside the tolerance can have such a neighbour
    // within two: those near the outline, tried first a row's words at once. Each row's pixels
    // outside the tolerance, spread two along the row, then over the rows within two.
    std::vector<uint64_t> fora(size_t(altura) * palavras), perto(palavras);
    std::vector<uint64_t> linhaFora(palavras);
    for (int32_t y = 0; y < altura; ++y) {
        const uint64_t *d = dentro.data() + size_t(y) * palavras;
        for (size_t w = 0; w < palavras; ++w)
            linhaFora[w] = ~d[w];
        for (size_t w = 0; w < palavras; ++w) {
            uint64_t f = 0;
            for (int32_t dx = -2; dx <= 2; ++dx)
                f |= Deslocada(linhaFora.data(), palavras, w, dx);
            fora[size_t(y) * palavras + w] = f;
        }
    }
    for (int32_t y = 0; y < altura; ++y) {
        const uint64_t *linha = juntos.data() + size_t(y) * palavras;
        const uint64_t *distantes = v.ComDistantes(y);
        if (std::none_of(linha, linha + palavras, [](uint64_t w) { return w != 0; }))
            continue;
        std::fill(perto.begin(), perto.end(), 0);
        for (int32_t t = std::max(0, y - 2); t <= std::min(altura - 1, y + 2); ++t)
            for (size_t w = 0; w < palavras; ++w)
                perto[w] |= fora[size_t(t) * palavras + w];
        for (size_t w = 0; w < palavras; ++w) {
            uint64_t b = 0;
            if (const uint64_t junto = linha[w] & perto[w])
                for (size_t k = 0; k < sentidos.size(); ++k) {
                    const auto [dx, dy] = sentidos[k];
                    if (y + dy < 0 || y + dy >= altura)
                        continue;
                    if (const uint64_t g = junto & v.Ligacoes(y, w)[k])
                        b |= g & ~Deslocada(dentro.data() + size_t(y + dy) * palavras, palavras, w,
                                            -dx);
                }
            const qsizetype inicio = qsizetype(y) * v.passo() + qsizetype(w) * 64;
            ParaCadaBit(linha[w] & distantes[w] & ~b, [&](int bit) {
                v.ParaCadaDistante(uint32_t(inicio + bit), [&](uint32_t j) {
                    if (!TemBit(dentro, palavras, v.passo(), j))
                        b |= uint64_t(1) << bit;
                });
            });
            ParaCadaBit(b, [&](int bit) { borda.push_back(uint32_t(inicio + bit)); });
        }
    }
    return borda;
}

} // namespace

RegiaoDePreenchimento AchaRegiao(const Vizinhanca &v, const QImage &motivo, QPoint semente,
                                 const OpcoesDePreenchimento &opcoes) {
    const OpcoesDePreenchimento o = DentroDosLimites(opcoes);
    RegiaoDePreenchimento r;
    const qsizetype passo = v.passo();
    const size_t palavras = v.Palavras();
    r.estado_.assign(size_t(passo) * size_t(v.altura()), 0);
    uint8_t *e = r.estado_.data();
    const QRgb *cores = reinterpret_cast<const QRgb *>(motivo.constBits());
    const uint32_t s = uint32_t(qsizetype(semente.y()) * passo + semente.x());
    const QRgb cor = cores[s];

    // The colours are tried once beforehand, a row at a time, into a byte a pixel and a bit.
    std::vector<uint64_t> dentro(size_t(v.altura()) * palavras, 0);
    for (int32_t y = 0; y < v.altura(); ++y)
        MarcaDentro(cores + qsizetype(y) * passo, e + qsizetype(y) * passo,
                    dentro.data() + size_t(y) * palavras, v.largura(), cor, o.tolerancia);
    // Every pixel joined to the clicked one within the tolerance.
    BuscaPorLinhas busca(v, dentro);
    const std::vector<uint64_t> &juntos = busca.Junta(semente.x(), semente.y());

    int32_t primeira = v.altura(), ultima = -1;
    qsizetype tamanho = 0;
    const auto conta = [&](const std::vector<uint32_t> &pixels) {
        for (const uint32_t i : pixels) {
            e[i] |= RegiaoDePreenchimento::Cheia;
            const auto y = int32_t(qsizetype(i) / passo);
            primeira = std::min(primeira, y);
            ultima = std::max(ultima, y);
        }
        tamanho += qsizetype(pixels.size());
    };
    const int32_t alcance = o.fechaFendas / 2;
    std::vector<uint32_t> frente, proxima;
    if (alcance) {
        std::vector<uint32_t> lista;
        for (int32_t y = 0; y < v.altura(); ++y)
            for (size_t w = 0; w < palavras; ++w)
                ParaCadaBit(juntos[size_t(y) * palavras + w], [&](int bit) {
                    const auto i = uint32_t(qsizetype(y) * passo + qsizetype(w) * 64 + bit);
                    e[i] |= NaTolerancia;
                    lista.push_back(i);
                });
        frente = FechaFendas(v, e, lista, s, alcance);
        conta(frente);
    } else {
        for (int32_t y = 0; y < v.altura(); ++y) {
            uint8_t *linha = e + qsizetype(y) * passo;
            bool tem = false;
            for (size_t w = 0; w < palavras; ++w) {
                const uint64_t bits = juntos[size_t(y) * palavras + w];
                tem = tem || bits;
                tamanho += std::popcount(bits);
                MarcaBytes(bits, linha, w * 64, v.largura(), RegiaoDePreenchimento::Cheia);
            }
            if (tem) {
                primeira = std::min(primeira, y);
                ultima = y;
            }
        }
        if (o.cresce)
            frente = Borda(v, juntos, dentro);
    }

    // Grown only into the outline: a pixel within the tolerance that the region left out lies
    // across a line or beyond a closed gap. A closed gap's region starts from all of its pixels.
    for (int32_t passos = 0; passos < o.cresce && !frente.empty(); ++passos) {
        proxima.clear();
        for (const uint32_t i : frente)
            v.ParaCadaVizinho(i, [&](uint32_t j) {
                if (!(e[j] & (RegiaoDePreenchimento::Cheia | Dentro))) {
                    e[j] |= RegiaoDePreenchimento::Cheia;
                    proxima.push_back(j);
                }
            });
        conta(proxima);
        std::swap(frente, proxima);
    }
    r.primeira_ = primeira;
    r.ultima_ = ultima;
    r.tamanho_ = tamanho;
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
