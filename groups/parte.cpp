#include "parte.h"

#include "afim.h"
#include "costuras.h"
#include "faixas.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <vector>

namespace tessamura {

namespace {

// An origin as Memoria keeps it, and back: (y << 16 | x) + 1, 0 being the fill. A cell of at
// most 65535 pixels a side has coordinates of 16 bits, and its largest code, for the pixel
// (65534, 65534), stays below 2^32 - 1, so that the + 1 never wraps around to the fill.
constexpr int32_t MaiorLadoDasOrigens = 65535;
bool CabemAsOrigens(QSize celula) {
    return celula.width() <= MaiorLadoDasOrigens && celula.height() <= MaiorLadoDasOrigens;
}
uint32_t CodigoDaOrigem(Point p) {
    return ((uint32_t(p.Y) << 16) | uint32_t(p.X)) + 1;
}
Point OrigemDoCodigo(uint32_t codigo) {
    return {int32_t((codigo - 1) & 0xFFFF), int32_t((codigo - 1) >> 16)};
}

// One triangle copy of a construction, ready to answer which pixels it writes, in which order
// (its Varredura), and from where (its FonteDaCopia). Its columns are worked out when asked
// for, as the copy works them out.
class Copia {
  public:
    Copia(const CopiaDeTriangulo &c, int32_t largura, int32_t altura)
        : Copia(CoeficientesAfins(c.fonte[0], c.fonte[1], c.fonte[2], c.destino[0], c.destino[1],
                                  c.destino[2]),
                c.destino, largura, altura) {}

    // The last visit of p before the moment `antes`; none when there is none.
    Momento VisitaAntes(Point p, Momento antes = DepoisDeTudo) const {
        if (p.X < x0_ || p.X > x1_ || p.Y < y0_ || p.Y > y1_)
            return {};
        return varredura_.VisitaAntes(p, antes);
    }

    // The last visit of p; none when the copy does not write p.
    Momento UltimaVisita(Point p) const { return VisitaAntes(p); }

    const FonteDaCopia &Fonte() const { return fonte_; }
    // Whether it moves pixels by whole steps, and then reads its source in integers.
    bool Inteira() const { return fonte_.Passos().has_value(); }

    // For each of the scanned columns from left to right, the rows that the copy writes there,
    // (de, ate), and a run of them that it surely writes, (cobreDe, cobreAte): the span of its
    // one or two runs, and one run, or the two together where they meet. Notes the rectangle
    // that holds them all.
    template <class PorColuna> void Colunas(PorColuna porColuna) {
        const int32_t de = std::min(varredura_.De(0), varredura_.De(1));
        const int32_t ate = std::max(varredura_.Ate(0), varredura_.Ate(1));
        for (int32_t X = de; X <= ate; ++X) {
            std::pair<int32_t, int32_t> faixas[2];
            int n = 0;
            for (int passada = 0; passada < 2; ++passada)
                if (X >= varredura_.De(passada) && X <= varredura_.Ate(passada)) {
                    const auto f = varredura_.Linhas(passada, X);
                    if (f.first <= f.second)
                        faixas[n++] = f;
                }
            if (n == 0)
                continue;
            const auto [a, b] =
                n == 1 ? std::pair{faixas[0], faixas[0]} : std::pair{faixas[0], faixas[1]};
            const int32_t y0 = std::min(a.first, b.first), y1 = std::max(a.second, b.second);
            const bool juntas =
                int64_t{std::max(a.first, b.first)} <= int64_t{std::min(a.second, b.second)} + 1;
            porColuna(X, y0, y1, juntas ? y0 : a.first, juntas ? y1 : a.second);
            x0_ = std::min(x0_, X);
            x1_ = std::max(x1_, X);
            y0_ = std::min(y0_, y0);
            y1_ = std::max(y1_, y1);
        }
    }

  private:
    Copia(const Afim &k, const Triangulo &destino, int32_t largura, int32_t altura)
        : varredura_(k, largura, altura, destino[0], destino[1], destino[2]),
          fonte_(k, largura, altura) {}

    Varredura varredura_;
    FonteDaCopia fonte_;
    // The rectangle of the written pixels, empty until Colunas has gone through them.
    int32_t x0_ = INT32_MAX, x1_ = INT32_MIN, y0_ = INT32_MAX, y1_ = INT32_MIN;
};

// The copies that construction c of group g makes, in order, noted without building anything.
std::vector<CopiaDeTriangulo> CopiasDe(const Grupo &g, const Construcao &c) {
    std::vector<CopiaDeTriangulo> copias;
    Construcao nota = c;
    nota.Bitmap = Plano(); // nothing is written: the copies are only noted
    nota.Copias = &copias;
    g.Desenvolve(nota);
    return copias;
}

// The construction of a group that copies triangles, as a list of copies, to be asked what any
// cell pixel holds at its end.
//
// Which copies may write a pixel is looked up in a grid of tiles over the cell: each tile has,
// a bit each, the copies whose scans reach into it and those that write all of it. A pixel's
// search looks only at the copies of its tile, the latest first, and at a copy that writes the
// whole tile not even at that.
class Recorrido {
  public:
    // The pixels on their way back, one array for each of what is known of them: where they
    // are, after how many copies, and their places in the row; where their copies read them;
    // and where each ended, by place.
    struct Caminhos {
        std::vector<int32_t> X, Y, QX, QY;
        std::vector<uint32_t> feitas, lugares;
        std::vector<Point> origens;
        // Puts the pixel of place `lugar`, at p, on the list after the `pendentes` there, to
        // go on back from copy i.
        void Segue(Point p, uint32_t i, uint32_t lugar, size_t &pendentes) {
            X[pendentes] = p.X;
            Y[pendentes] = p.Y;
            feitas[pendentes] = i;
            lugares[pendentes] = lugar;
            ++pendentes;
        }
        void Reserva(size_t n) {
            if (X.size() >= n)
                return;
            for (auto *v : {&X, &Y, &QX, &QY})
                v->resize(n);
            feitas.resize(n);
            lugares.resize(n);
            origens.resize(n);
        }
    };

    // A set of the copies, the first copy the lowest bit: which copies reach into a tile, which
    // cover it, which move pixels by whole steps. The hexagonal groups make 12 to 17 copies; a
    // construction of more than MaximoDeCopias, a bit for each, is not followed back.
    using Mascara = MascaraDeCopias;

    // The walk back through `copias`, construction c's copies of the triangles of g's cell, at
    // most MaximoDeCopias of them.
    Recorrido(const Grupo &g, const Construcao &c, QSize celula,
              const std::vector<CopiaDeTriangulo> &copias)
        : inicio_(g.ValorInicial(c)), largura_(celula.width()), altura_(celula.height()) {
        copias_.reserve(copias.size());
        for (const CopiaDeTriangulo &k : copias) {
            copias_.emplace_back(k, celula.width(), celula.height());
            if (copias_.back().Inteira())
                inteiras_ |= Mascara{1} << (copias_.size() - 1);
        }
        MarcaLadrilhos(celula);
    }

    // What cell pixels (x[j], y) hold once the construction is over, seams not closed, into
    // valores[j], for j below n.
    //
    // A copy writes each pixel from its source as that source was just before the visit: from a
    // pixel that the same copy visited earlier, what that visit wrote; else what the copies
    // before it left there. So each pixel is followed back, copy by copy, to the start. The
    // pixels' walks do not depend on each other, and go a step at a time side by side, each
    // step in short loops over all the pixels still on their way: which copy wrote each, where
    // each copy read it, whether the copy read a pixel it had written itself. So the processor
    // works on many pixels at once instead of waiting on one pixel's lookups and sums.
    //
    // With `origens`, also where each took its value from (see Memoria). `c` is room to work in,
    // one for each thread that asks.
    void Valores(const int32_t *x, int32_t y, size_t n, uint32_t *valores, uint32_t *origens,
                 Caminhos &c) const {
        c.Reserva(n);
        // Which copy last wrote each pixel: the latest of its tile's candidates that writes
        // it. None: the pixel holds what the start put there.
        size_t pendentes = 0;
        for (size_t j = 0, fim; j < n; j = fim) {
            for (fim = j + 1; fim < n && x[fim] == x[fim - 1] + 1;)
                ++fim;
            SegueCorrida(x[j], y, fim - j, uint32_t(j), uint32_t(copias_.size()), c, pendentes);
        }
        while (pendentes > 0) {
            // Where it read the pixel, for each run of pixels of one copy.
            for (size_t j = 0, fim; j < pendentes; j = fim) {
                for (fim = j + 1; fim < pendentes && c.feitas[fim] == c.feitas[j];)
                    ++fim;
                copias_[c.feitas[j]].Fonte().Pixeis(&c.X[j], &c.Y[j], fim - j, &c.QX[j], &c.QY[j]);
            }
            // And on from there.
            const size_t estes = pendentes;
            pendentes = 0;
            for (size_t j = 0; j < estes; ++j) {
                const uint32_t i = c.feitas[j];
                Segue(Volta(copias_[i], i, {c.X[j], c.Y[j]}, {c.QX[j], c.QY[j]}), i, c.lugares[j],
                      c, pendentes);
            }
        }
        inicio_(c.origens.data(), n, valores);
        if (origens)
            for (size_t j = 0; j < n; ++j)
                origens[j] = valores[j] == IndiceVazio ? 0 : CodigoDaOrigem(c.origens[j]);
    }

  private:
    // The pixel of place `lugar`, at p after `feitas` copies: its origin, when no copy before
    // writes p; else on the list of those still on their way, with the copy that writes it.
    void Segue(Point p, uint32_t feitas, uint32_t lugar, Caminhos &c, size_t &pendentes) const {
        int32_t i = QuemEscreve(p, feitas);
        // A copy by whole steps costs no more to follow than to find: on at once.
        while (i >= 0 && ((inteiras_ >> i) & 1)) {
            const Copia &k = copias_[size_t(i)];
            p = Volta(k, uint32_t(i), p, k.Fonte().PixelInteiro(p));
            i = QuemEscreve(p, uint32_t(i));
        }
        if (i < 0)
            c.origens[lugar] = p;
        else
            c.Segue(p, uint32_t(i), lugar, pendentes);
    }

    // Segue for the pixels of places lugar to lugar + n - 1, at (x0 + k, y) for k below n, a
    // tile at a time: where the latest candidate of a tile writes all of it, it is the last copy
    // of every pixel there, found once; and where that copy only shifts pixels, they go on
    // together from the run it shifts them to.
    void SegueCorrida(int32_t x0, int32_t y, size_t n, uint32_t lugar, uint32_t feitas, Caminhos &c,
                      size_t &pendentes) const {
        while (n > 0) {
            const size_t m =
                std::min(n, size_t(LadoDoLadrilho - (x0 & (LadoDoLadrilho - 1)))); // this tile's
            const Ladrilho &l = LadrilhoDe({x0, y});
            const Mascara candidatas = l.toca & Antes(feitas);
            const uint32_t i = candidatas ? uint32_t(std::bit_width(candidatas)) - 1 : 0;
            std::optional<Point> v;
            if (!candidatas) {
                for (size_t k = 0; k < m; ++k)
                    c.origens[lugar + k] = {x0 + int32_t(k), y};
            } else if (!((l.cobre >> i) & 1)) {
                for (size_t k = 0; k < m; ++k)
                    Segue({x0 + int32_t(k), y}, feitas, lugar + uint32_t(k), c, pendentes);
            } else if ((v = copias_[i].Fonte().Deslocamento()) &&
                       DeslocaSo(x0 + v->X, y + v->Y, m, i)) {
                SegueCorrida(x0 + v->X, y + v->Y, m, lugar, i, c, pendentes);
            } else {
                for (size_t k = 0; k < m; ++k)
                    c.Segue({x0 + int32_t(k), y}, i, lugar + uint32_t(k), pendentes);
            }
            x0 += int32_t(m);
            lugar += uint32_t(m);
            n -= m;
        }
    }

    // Whether the run of n pixels from (x0, y) lies inside the cell, so that a shift onto it is
    // not cut at an edge, and in no tile that copy i writes, so that it reads none of its own
    // writes there.
    bool DeslocaSo(int32_t x0, int32_t y, size_t n, uint32_t i) const {
        const int64_t x1 = int64_t{x0} + int64_t(n) - 1;
        if (x0 < 0 || y < 0 || x1 >= largura_ || y >= altura_)
            return false;
        return !((LadrilhoDe({x0, y}).toca >> i) & 1) &&
               !((LadrilhoDe({int32_t(x1), y}).toca >> i) & 1);
    }

    // The copy among the first `feitas` that writes p last, or -1 when none does.
    int32_t QuemEscreve(Point p, uint32_t feitas) const {
        const Ladrilho &l = LadrilhoDe(p);
        for (Mascara candidatas = l.toca & Antes(feitas); candidatas;) {
            const uint32_t i = uint32_t(std::bit_width(candidatas)) - 1;
            if (((l.cobre >> i) & 1) || copias_[i].UltimaVisita(p).Houve())
                return int32_t(i);
            candidatas &= ~(Mascara{1} << i);
        }
        return -1;
    }

    // Where copy k (the i-th) took the value it wrote to p from, given that it read q: q, or
    // where a copy read a pixel that it wrote itself, where that visit took its value from.
    Point Volta(const Copia &k, uint32_t i, Point p, Point q) const {
        return (LadrilhoDe(q).toca >> i) & 1 ? OndeLeu(k, p, q) : q;
    }

    // Where copy k's visit of p took its value from, given that it read q: from the source of
    // its own earlier visit of q, when there was one, and so on back.
    static Point OndeLeu(const Copia &k, Point p, Point q) {
        for (Momento visita = k.UltimaVisita(p);;) {
            const Momento antes = k.VisitaAntes(q, visita);
            if (!antes.Houve())
                return q;
            visita = antes;
            q = k.Fonte().Pixel(q);
        }
    }

    struct Ladrilho {
        Mascara toca = 0;  // the copies that write some of its pixels
        Mascara cobre = 0; // the copies that write all of them
    };
    // Tiles of 64 x 64 pixels: small beside the triangles that the copies write, hundreds of
    // pixels across in a cell too large to be built whole for a canvas, so that most tiles
    // are covered by the copy that writes them last and their pixels need no search; large
    // enough that a row's run of pixels through a tile goes on back together, and that the
    // grid, 8 bytes for 4096 pixels, costs nothing beside the part.
    static constexpr int BitsDoLadrilho = 6;
    static constexpr int32_t LadoDoLadrilho = 1 << BitsDoLadrilho;

    // The first `feitas` copies.
    static Mascara Antes(uint32_t feitas) {
        return feitas >= MaximoDeCopias ? ~Mascara{0} : (Mascara{1} << feitas) - 1;
    }

    const Ladrilho &LadrilhoDe(Point p) const {
        return ladrilhos_[size_t(p.Y >> BitsDoLadrilho) * colunasDeLadrilhos_ +
                          size_t(p.X >> BitsDoLadrilho)];
    }

    // Each copy's bits: of all its columns within a column of tiles, the least first row to the
    // greatest last row reach into the tiles they span; the greatest first row to the least last
    // row, when every column of the tiles has one, cover the tiles within them.
    void MarcaLadrilhos(QSize celula) {
        colunasDeLadrilhos_ = size_t((celula.width() + LadoDoLadrilho - 1) >> BitsDoLadrilho);
        const int32_t linhas = (celula.height() + LadoDoLadrilho - 1) >> BitsDoLadrilho;
        ladrilhos_.assign(colunasDeLadrilhos_ * size_t(linhas), {});
        struct Faixas {
            int32_t de = INT32_MAX, ate = INT32_MIN;           // reached
            int32_t cobreDe = INT32_MIN, cobreAte = INT32_MAX; // covered
            int32_t colunas = 0;                               // with a covered run
        };
        // Each copy's columns, the copies shared among the cores: what costs.
        std::vector<std::vector<Faixas>> porCopia(copias_.size());
        EmFaixas(
            int32_t(copias_.size()),
            [&](int32_t primeira, int32_t fim) {
                for (int32_t i = primeira; i < fim; ++i) {
                    std::vector<Faixas> &faixas = porCopia[size_t(i)];
                    faixas.assign(colunasDeLadrilhos_, Faixas{});
                    copias_[size_t(i)].Colunas(
                        [&](int32_t X, int32_t de, int32_t ate, int32_t cobreDe, int32_t cobreAte) {
                            if (de > ate)
                                return;
                            Faixas &f = faixas[size_t(X >> BitsDoLadrilho)];
                            f.de = std::min(f.de, de);
                            f.ate = std::max(f.ate, ate);
                            f.cobreDe = std::max(f.cobreDe, cobreDe);
                            f.cobreAte = std::min(f.cobreAte, cobreAte);
                            ++f.colunas;
                        });
                }
            },
            1);
        for (size_t i = 0; i < copias_.size(); ++i) {
            const Mascara bit = Mascara{1} << i;
            for (size_t tx = 0; tx < colunasDeLadrilhos_; ++tx) {
                const Faixas &f = porCopia[i][tx];
                const int32_t x0 = int32_t(tx) << BitsDoLadrilho;
                const bool todas = f.colunas == std::min(LadoDoLadrilho, celula.width() - x0);
                for (int32_t ty = f.de >> BitsDoLadrilho;
                     f.de <= f.ate && ty <= (f.ate >> BitsDoLadrilho); ++ty) {
                    Ladrilho &l = ladrilhos_[size_t(ty) * colunasDeLadrilhos_ + tx];
                    l.toca |= bit;
                    const int32_t y0 = ty << BitsDoLadrilho;
                    const int32_t y1 = std::min(y0 + LadoDoLadrilho, celula.height()) - 1;
                    if (todas && f.cobreDe <= y0 && f.cobreAte >= y1)
                        l.cobre |= bit;
                }
            }
        }
    }

    ValoresIniciais inicio_;
    int32_t largura_, altura_; // of the cell
    std::vector<Copia> copias_;
    Mascara inteiras_ = 0; // the copies that are Inteira
    size_t colunasDeLadrilhos_ = 0;
    std::vector<Ladrilho> ladrilhos_;
};

void Constroi(const Grupo &g, Construcao c, Plano plano) {
    c.Bitmap = plano;
    g.Desenvolve(c);
}

void CopiaCanto(const Plano &de, int32_t x0, int32_t y0, const Plano &para) {
    for (int32_t y = 0; y < para.altura; ++y)
        std::copy_n(de.Linha(y0 + y) + x0, para.largura, para.Linha(y));
}

// The memory of one call: the planes that the ways work on, taken from the caller's Memoria
// where it keeps one, fresh where it does not, and given back to it for the next call. The
// origins that the caller lends come back to it only as the part's new ones, where a way makes
// them; else they are let go, and the caller has none.
class Reuso {
  public:
    explicit Reuso(Memoria *memoria) : memoria_(memoria) {
        if (memoria)
            origensVelhas_ = std::move(memoria->origens);
    }

    // A plane of zeros for a piece or the whole cell; with `limpa` false, one that is to be
    // written all over, which then need not be cleared first.
    Matriz Rascunho(int32_t largura, int32_t altura, bool limpa = true) {
        return Nova(memoria_ ? &memoria_->rascunho : nullptr, largura, altura, limpa);
    }
    void DevolveRascunho(Matriz m) {
        Guarda(memoria_ ? &memoria_->rascunho : nullptr, std::move(m));
    }

    // Whether the caller asks for the origins of a part followed back in a cell of that size.
    bool QuerOrigens(QSize celula) const { return memoria_ && CabemAsOrigens(celula); }
    // A plane for a piece's origins, to be written all over; only when QuerOrigens.
    Matriz RascunhoDasOrigens(int32_t largura, int32_t altura) {
        return Nova(&memoria_->rascunhoDasOrigens, largura, altura, false);
    }
    void DevolveRascunhoDasOrigens(Matriz m) {
        Guarda(&memoria_->rascunhoDasOrigens, std::move(m));
    }
    // Hands the caller the part's origins: the largura x altura of `peca` from (x0, y0), on the
    // memory that it lent.
    void EntregaOrigens(const Plano &peca, int32_t x0, int32_t y0, int32_t largura,
                        int32_t altura) {
        Matriz origens = Nova(&origensVelhas_, largura, altura, false);
        CopiaCanto(peca, x0, y0, origens.plano());
        memoria_->origens = std::move(origens);
    }

  private:
    // A plane on `guardada`'s memory when there is one and it holds enough; throws
    // std::bad_alloc when the memory cannot be had.
    static Matriz Nova(Matriz *guardada, int32_t largura, int32_t altura, bool limpa) {
        Matriz m = guardada ? Matriz::Reaproveita(std::move(*guardada), largura, altura, limpa)
                            : Matriz::Nova(largura, altura);
        if (m.Vazia())
            throw std::bad_alloc();
        return m;
    }
    // Keeps m's memory in `guardada` for the next call, when it is not too much to keep.
    static void Guarda(Matriz *guardada, Matriz m) {
        if (guardada && m.Capacidade() <= LimiteDoRascunho)
            *guardada = std::move(m);
    }

    Memoria *memoria_;
    Matriz origensVelhas_;
};

// One axis of the piece that is worked out for the seams: the part's `n` columns (or rows) and
// `margem` more on either side, wrapping around the cell's edges as the paving repeats it; or
// the whole axis, when that is no more.
struct Eixo {
    int32_t celula;
    bool inteiro;    // the piece is the whole axis, and so wraps around itself
    int32_t tamanho; // of the piece
    int32_t margem;  // where the part starts in the piece
    Eixo(int32_t n, int32_t celula, int32_t margem)
        : celula(celula), inteiro(int64_t{n} + 2 * int64_t{margem} >= celula),
          tamanho(inteiro ? celula : n + 2 * margem), margem(inteiro ? 0 : margem) {}
    // The cell index of piece index i.
    int32_t Celula(int32_t i) const {
        const int64_t v = int64_t{i} - margem;
        return int32_t(v < 0 ? v + celula : v);
    }
};

// What the pixels of the piece that ex and ey lay out hold, followed back, into `valores` and,
// when it is not empty, where they came from into `origens`: rows in bands on every core.
void PreencheDeVolta(const Recorrido &recorrido, const Eixo &ex, const Eixo &ey, Plano valores,
                     Plano origens) {
    std::vector<int32_t> colunas(size_t(ex.tamanho));
    for (int32_t i = 0; i < ex.tamanho; ++i)
        colunas[size_t(i)] = ex.Celula(i);
    EmFaixas(ey.tamanho, [&](int32_t de, int32_t ate) {
        Recorrido::Caminhos caminhos;
        for (int32_t j = de; j < ate; ++j)
            recorrido.Valores(colunas.data(), ey.Celula(j), colunas.size(), valores.Linha(j),
                              origens.Vazio() ? nullptr : origens.Linha(j), caminhos);
    });
}

// A piece of the cell around the part, followed back and its seams closed: what its pixels
// hold and, where the caller asks for them, where each came from, the two closed alike.
class Peca {
  public:
    Peca(Reuso &reuso, const Eixo &ex, const Eixo &ey, bool comOrigens)
        : ex_(ex), ey_(ey), valores_(reuso.Rascunho(ex.tamanho, ey.tamanho, false)) {
        if (comOrigens)
            origens_ = reuso.RascunhoDasOrigens(ex.tamanho, ey.tamanho);
    }

    // Follows every pixel back, then closes the seams with `passos` passes. The origins go
    // through the same closing: it takes each seam pixel's value from a neighbour chosen by
    // where the fill lies alone, the same in both.
    void Faz(const Recorrido &recorrido, int32_t passos) {
        PreencheDeVolta(recorrido, ex_, ey_, valores_.plano(), origens_.plano());
        FechaCosturas(valores_.plano(), passos, ex_.inteiro, ey_.inteiro);
        if (!origens_.Vazia())
            FechaCosturas(origens_.plano(), passos, ex_.inteiro, ey_.inteiro);
    }

    // Whether no pixel of the part still holds the fill.
    bool Fechada(const Plano &parte) const {
        for (int32_t y = 0; y < parte.altura; ++y) {
            const uint32_t *linha = valores_.Linha(ey_.margem + y) + ex_.margem;
            if (std::find(linha, linha + parte.largura, IndiceVazio) != linha + parte.largura)
                return false;
        }
        return true;
    }

    // The part cut from the piece and the origins handed to the caller; the memory given back.
    void Entrega(const Plano &parte, Reuso &reuso) && {
        CopiaCanto(valores_.plano(), ex_.margem, ey_.margem, parte);
        reuso.DevolveRascunho(std::move(valores_));
        if (!origens_.Vazia()) {
            reuso.EntregaOrigens(origens_.plano(), ex_.margem, ey_.margem, parte.largura,
                                 parte.altura);
            reuso.DevolveRascunhoDasOrigens(std::move(origens_));
        }
    }

    // The memory given back, for the next piece or the next call.
    void Devolve(Reuso &reuso) && {
        reuso.DevolveRascunho(std::move(valores_));
        if (!origens_.Vazia())
            reuso.DevolveRascunhoDasOrigens(std::move(origens_));
    }

  private:
    Eixo ex_, ey_;
    Matriz valores_, origens_;
};

// One call of ConstroiParte as its ways see it.
struct Pedido {
    const Grupo &g;
    const Construcao &c; // handed over with JaBranca: every plane comes holding the fill alone
    QSize celula;
    Plano parte;
    bool sempreDePixelEmPixel;
    Reuso &reuso;

    bool ParteInteira() const {
        return parte.largura == celula.width() && parte.altura == celula.height();
    }
};

// The ways of making the part. Each either does the whole job and returns true, or returns
// false having changed nothing but the memory kept for the next call, and the next one tries.

// The construction run onto the part. For a group filled pixel by pixel that is the part, since
// its writes outside it are dropped and it never reads the cell; for a part that is the whole
// cell, it is the construction itself.
bool NaPropriaParte(Pedido &p) {
    if (p.g.ValorInicial && !p.ParteInteira())
        return false;
    p.parte.Preenche(p.c.Branco);
    Constroi(p.g, p.c, p.parte);
    if (p.g.FechaCosturas)
        FechaCosturas(p.parte);
    return true;
}

// The whole cell built and closed, then cut to the part. Takes any job.
bool InteiraECortada(Pedido &p) {
    Matriz inteira = p.reuso.Rascunho(p.celula.width(), p.celula.height());
    Plano plano = inteira.plano();
    Constroi(p.g, p.c, plano);
    if (p.g.FechaCosturas)
        FechaCosturas(plano);
    CopiaCanto(plano, 0, 0, p.parte);
    p.reuso.DevolveRascunho(std::move(inteira));
    return true;
}

// The same for a cell of at most VezesDaParte parts, unless the caller asks for the pixels to
// be followed back.
bool PequenaInteiraECortada(Pedido &p) {
    const int64_t celula = int64_t{p.celula.width()} * p.celula.height();
    if (p.sempreDePixelEmPixel || celula > VezesDaParte * p.parte.largura * p.parte.altura)
        return false;
    return InteiraECortada(p);
}

// The walk back through g's construction; nothing when it makes more copies than a walk
// follows.
std::optional<Recorrido> Recorre(const Pedido &p) {
    const std::vector<CopiaDeTriangulo> copias = CopiasDe(p.g, p.c);
    if (copias.size() > MaximoDeCopias)
        return std::nullopt;
    return std::optional<Recorrido>(std::in_place, p.g, p.c, p.celula, copias);
}

// A group that leaves no seams: the part's own pixels followed back, nothing around them.
bool DeVoltaSemCosturas(Pedido &p) {
    if (!p.g.ValorInicial || p.g.FechaCosturas)
        return false;
    const std::optional<Recorrido> recorrido = Recorre(p);
    if (!recorrido)
        return false;
    PreencheDeVolta(*recorrido, Eixo(p.parte.largura, p.celula.width(), 0),
                    Eixo(p.parte.altura, p.celula.height(), 0), p.parte, Plano());
    return true;
}

// The first margin of a piece, in pixels: the seams of the hexagonal groups are a pixel or two
// wide, so that the parts of the canvas close at the first try. A try that leaves a pixel of the
// part holding the fill is made again with a margin FatorDaMargem times as wide: few tries reach
// the widest seam, or the whole cell, and the last try's margin is at most that many times the
// margin that the seams needed.
constexpr int32_t MargemInicial = 8;
constexpr int32_t FatorDaMargem = 4;

// A group that closes seams. After k passes of the seam closing a pixel depends only on the
// pixels within k steps of it. So the part, worked out with a margin of that many pixels (and
// the cell's far columns and rows that its edges wrap around to), and closed with as many
// passes, is what the closing of the whole cell gives it, as long as no pixel of the part still
// holds the fill: a seam wider than the margin. Then again with a wider margin, until the piece
// would be the whole cell, which InteiraECortada makes for less.
bool DeVoltaComMargens(Pedido &p) {
    if (!p.g.ValorInicial || !p.g.FechaCosturas)
        return false;
    const std::optional<Recorrido> recorrido = Recorre(p);
    if (!recorrido)
        return false;
    const bool comOrigens = p.reuso.QuerOrigens(p.celula);
    for (int32_t margem = MargemInicial;;
         margem = margem > INT32_MAX / FatorDaMargem ? INT32_MAX : margem * FatorDaMargem) {
        const Eixo ex(p.parte.largura, p.celula.width(), margem);
        const Eixo ey(p.parte.altura, p.celula.height(), margem);
        if (ex.inteiro && ey.inteiro)
            return false;
        Peca peca(p.reuso, ex, ey, comOrigens);
        peca.Faz(*recorrido, margem);
        if (peca.Fechada(p.parte)) {
            std::move(peca).Entrega(p.parte, p.reuso);
            return true;
        }
        std::move(peca).Devolve(p.reuso);
    }
}

// The ways in the order they are tried, the whole cell last: it takes whatever the others
// leave, a construction of too many copies to follow back among them.
using Maneira = bool (*)(Pedido &);
constexpr Maneira Maneiras[] = {NaPropriaParte, PequenaInteiraECortada, DeVoltaSemCosturas,
                                DeVoltaComMargens, InteiraECortada};

} // namespace

void ConstroiParte(const Grupo &g, Construcao c, QSize celula, Plano parte, Memoria *memoria,
                   bool sempreDePixelEmPixel) {
    c.JaBranca = true; // every plane below is handed over holding the fill alone
    Reuso reuso(memoria);
    Pedido pedido{g, c, celula, parte, sempreDePixelEmPixel, reuso};
    for (const Maneira maneira : Maneiras)
        if (maneira(pedido))
            return;
}

void ParteDasOrigens(const Grupo &g, const Construcao &c, const Matriz &origens, Plano parte) {
    const ValoresIniciais inicio = g.ValorInicial(c);
    std::vector<Point> pontos(size_t(parte.largura));
    for (int32_t y = 0; y < parte.altura; ++y) {
        const uint32_t *codigos = origens.Linha(y);
        for (int32_t x = 0; x < parte.largura; ++x)
            pontos[size_t(x)] = codigos[x] ? OrigemDoCodigo(codigos[x]) : Point{};
        uint32_t *linha = parte.Linha(y);
        inicio(pontos.data(), pontos.size(), linha);
        for (int32_t x = 0; x < parte.largura; ++x)
            if (!codigos[x])
                linha[x] = IndiceVazio;
    }
}

} // namespace tessamura
