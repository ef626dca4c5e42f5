#include "parte.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace tessamura {

namespace {

// One triangle copy of a construction, ready to answer which pixels it writes, in which order,
// and from where. The copy scans columns left to right in two passes; the column of the middle
// vertex comes in both. A visit is known by its place in the scan: (the column's place among the
// scanned columns, row), which grows with time.
class Copia {
  public:
    Copia(const CopiaDeTriangulo &c, int32_t largura, int32_t altura)
        : largura_(largura), altura_(altura) {
        const auto &[P, Q] = c;
        k_ = CoeficientesAfins(P[0], P[1], P[2], Q[0], Q[1], Q[2]);
        const double w = largura, h = altura;
        rapida_ = std::fabs(k_.A) * w + std::fabs(k_.E) + std::fabs(k_.B) * h < 0x1p26 &&
                  std::fabs(k_.C) * w + std::fabs(k_.F) + std::fabs(k_.D) * h < 0x1p26;
        struct Passo {
            int32_t X, de, ate;
        };
        std::vector<Passo> passos;
        ColunasDaCopia(k_, largura, altura, Q[0], Q[1], Q[2],
                       [&](int32_t X, int32_t de, int32_t ate) {
                           passos.push_back({X, de, ate});
                       });
        if (passos.empty())
            return;
        x0_ = x1_ = passos[0].X;
        for (const Passo &p : passos) {
            x0_ = std::min(x0_, p.X);
            x1_ = std::max(x1_, p.X);
            if (p.de <= p.ate) {
                y0_ = std::min(y0_, p.de);
                y1_ = std::max(y1_, p.ate);
            }
        }
        colunas_.assign(size_t(x1_ - x0_ + 1), {});
        for (size_t i = 0; i < passos.size(); ++i) {
            Coluna &coluna = colunas_[size_t(passos[i].X - x0_)];
            (coluna.primeira.ordem < 0 ? coluna.primeira : coluna.segunda) = {
                int32_t(i), passos[i].de, passos[i].ate};
        }
    }

    // The last visit of p, or -1 when the copy does not write p.
    int64_t UltimaVisita(Point p) const {
        if (p.X < x0_ || p.X > x1_ || p.Y < y0_ || p.Y > y1_)
            return -1;
        const Coluna &c = colunas_[size_t(p.X - x0_)];
        for (const Faixa *f : {&c.segunda, &c.primeira})
            if (f->ordem >= 0 && p.Y >= f->de && p.Y <= f->ate)
                return Momento(f->ordem, p.Y);
        return -1;
    }

    // The last visit of p before the moment `antes`, or -1 when there is none.
    int64_t VisitaAntes(Point p, int64_t antes) const {
        if (p.X < x0_ || p.X > x1_ || p.Y < y0_ || p.Y > y1_)
            return -1;
        const Coluna &c = colunas_[size_t(p.X - x0_)];
        for (const Faixa *f : {&c.segunda, &c.primeira})
            if (f->ordem >= 0 && p.Y >= f->de && p.Y <= f->ate && Momento(f->ordem, p.Y) < antes)
                return Momento(f->ordem, p.Y);
        return -1;
    }

    // The cell pixel that the visit of p reads. In double where that is exact, as in the copy's
    // own fast scan: while every term of the sums stays below 2^26, the double sum lies within
    // 1e-7 of a pixel of the long double one, so it rounds the same way unless it lies within
    // Folga of half-way; there, and for larger terms, the long double sum.
    Point Fonte(Point p) const {
        if (rapida_) {
            constexpr double Folga = 1e-6, Magico = 0x1.8p52;
            const double x = p.X, y = p.Y;
            const double vx = (x * k_.A + k_.E) + y * k_.B;
            const double vy = (x * k_.C + k_.F) + y * k_.D;
            const double rx = (vx + Magico) - Magico, ry = (vy + Magico) - Magico;
            if (std::fabs(std::fabs(vx - rx) - 0.5) > Folga &&
                std::fabs(std::fabs(vy - ry) - 0.5) > Folga)
                return {std::clamp(int32_t(rx), 0, largura_ - 1),
                        std::clamp(int32_t(ry), 0, altura_ - 1)};
        }
        return FonteDaCopia(k_, largura_, altura_, p.X, p.Y);
    }

  private:
    struct Faixa {
        int32_t ordem = -1, de = 0, ate = -1;
    };
    struct Coluna {
        Faixa primeira, segunda;
    };
    static int64_t Momento(int32_t ordem, int32_t Y) {
        return (int64_t{ordem} << 32) | uint32_t(Y);
    }

    Afim k_;
    bool rapida_ = false; // whether Fonte may work in double
    int32_t largura_, altura_;
    int32_t x0_ = 0, x1_ = -1, y0_ = INT32_MAX, y1_ = INT32_MIN;
    std::vector<Coluna> colunas_;
};

// The construction of a group that copies triangles, as a list of copies, to be asked what any
// cell pixel holds at its end.
class Recorrido {
  public:
    Recorrido(const Grupo &g, const Construcao &c, QSize celula) : inicio_(g.ValorInicial(c)) {
        std::vector<CopiaDeTriangulo> copias;
        Construcao nota = c;
        nota.Bitmap = Plano(); // nothing is written: the copies are only noted
        nota.Copias = &copias;
        g.Desenvolve(nota);
        copias_.reserve(copias.size());
        for (const CopiaDeTriangulo &k : copias)
            copias_.emplace_back(k, celula.width(), celula.height());
    }

    // What cell pixel p holds once the construction is over, seams not closed. A copy writes each
    // pixel from its source as that source was just before the visit: from a pixel that the same
    // copy visited earlier, what that visit wrote; else what the copies before it left there.
    uint32_t Valor(Point p) const {
        size_t feitas = copias_.size(); // p is asked for after this many copies
        for (;;) {
            size_t i = feitas;
            int64_t visita = -1;
            while (i > 0 && (visita = copias_[i - 1].UltimaVisita(p)) < 0)
                --i;
            if (i == 0)
                return inicio_(p.X, p.Y);
            const Copia &k = copias_[--i];
            Point q = k.Fonte(p);
            for (int64_t antes; (antes = k.VisitaAntes(q, visita)) >= 0; visita = antes)
                q = k.Fonte(q);
            p = q;
            feitas = i;
        }
    }

  private:
    std::function<uint32_t(int32_t, int32_t)> inicio_;
    std::vector<Copia> copias_;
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

void Constroi(const Grupo &g, Construcao c, Plano plano) {
    c.Bitmap = plano;
    g.Desenvolve(c);
}

Matriz NovaMatriz(int32_t largura, int32_t altura) {
    Matriz m = Matriz::Nova(largura, altura);
    if (m.Vazia())
        throw std::bad_alloc();
    return m;
}

void CopiaCanto(const Plano &de, int32_t x0, int32_t y0, const Plano &para) {
    for (int32_t y = 0; y < para.altura; ++y)
        std::copy_n(de.Linha(y0 + y) + x0, para.largura, para.Linha(y));
}

} // namespace

void ConstroiParte(const Grupo &g, Construcao c, QSize celula, Plano parte,
                   bool sempreDePixelEmPixel) {
    c.JaBranca = true; // every plane below is handed over holding the fill alone
    const bool inteira = parte.largura == celula.width() && parte.altura == celula.height();
    if (!g.ValorInicial || inteira) {
        // A cell filled pixel by pixel: its construction onto the part is the part. A whole
        // cell: the construction itself.
        Constroi(g, c, parte);
        if (g.FechaCosturas)
            FechaCosturas(parte);
        return;
    }
    if (!sempreDePixelEmPixel &&
        int64_t{celula.width()} * celula.height() <= VezesDaParte * parte.largura * parte.altura) {
        Matriz inteira = NovaMatriz(celula.width(), celula.height());
        Plano plano = inteira.plano();
        Constroi(g, c, plano);
        FechaCosturas(plano);
        CopiaCanto(plano, 0, 0, parte);
        return;
    }
    const Recorrido recorrido(g, c, celula);
    if (!g.FechaCosturas) {
        for (int32_t y = 0; y < parte.altura; ++y)
            for (int32_t x = 0; x < parte.largura; ++x)
                parte.Linha(y)[x] = recorrido.Valor({x, y});
        return;
    }
    // After k passes of the seam closing a pixel depends only on the pixels within k steps of
    // it. So the part, worked out with a margin of that many pixels (and the cell's far columns
    // and rows that its edges wrap around to), and closed with as many passes, is what the
    // closing of the whole cell gives it, as long as no pixel of the part still holds the fill:
    // a seam wider than the margin. Then again with a wider margin, up to the whole cell.
    for (int32_t margem = 8;; margem = margem > INT32_MAX / 4 ? INT32_MAX : margem * 4) {
        const Eixo ex(parte.largura, celula.width(), margem);
        const Eixo ey(parte.altura, celula.height(), margem);
        Matriz peca = NovaMatriz(ex.tamanho, ey.tamanho);
        Plano plano = peca.plano();
        if (ex.inteiro && ey.inteiro) {
            // The piece is the whole cell, and no larger than the part and its margins.
            Constroi(g, c, plano);
            FechaCosturas(plano);
            CopiaCanto(plano, 0, 0, parte);
            return;
        }
        for (int32_t j = 0; j < ey.tamanho; ++j) {
            uint32_t *linha = plano.Linha(j);
            const int32_t y = ey.Celula(j);
            for (int32_t i = 0; i < ex.tamanho; ++i)
                linha[i] = recorrido.Valor({ex.Celula(i), y});
        }
        FechaCosturas(plano, margem, ex.inteiro, ey.inteiro);
        bool fechada = true;
        for (int32_t y = 0; y < parte.altura && fechada; ++y) {
            const uint32_t *linha = plano.Linha(ey.margem + y) + ex.margem;
            fechada = std::find(linha, linha + parte.largura, IndiceVazio) == linha + parte.largura;
        }
        if (fechada) {
            CopiaCanto(plano, ex.margem, ey.margem, parte);
            return;
        }
    }
}

} // namespace tessamura
