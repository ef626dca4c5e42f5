#include "copias.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace tessamura {

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;

bool Passo(long double v) {
    return v == -1 || v == 0 || v == 1;
}

class CopiasDaRosetaImpl final : public CopiasDoPadrao {
  public:
    CopiasDaRosetaImpl(const Roseta &r, Figura f)
        : r_(r), cx_((long double)f.largura / 2 - 0.5L), cy_((long double)f.altura / 2 - 0.5L),
          m_(r.espelhos ? 2 * r.n : r.n), beta_(double(2 * Pi / m_)) {
        for (int32_t h = 0; h < m_; ++h) {
            movimentos_.push_back(DoSetor(h));
            inteiros_.push_back(PorPassosInteiros(movimentos_.back()));
        }
        for (int32_t j = 0; j <= m_; ++j) {
            cos_.push_back(std::cos(double(j) * beta_));
            sin_.push_back(std::sin(double(j) * beta_));
        }
    }

    std::optional<Movimento> NoPixel(int64_t x, int64_t y) const override {
        const long double u = (long double)x - cx_, v = (long double)y - cy_;
        // u and v are halves or whole numbers: the square of the radius is exact.
        if (u * u + v * v >= (long double)r_.R * r_.R)
            return std::nullopt;
        // The half sector (the sector, for Cn) from the angle in double; near an edge, where the
        // double's angle could fall on the other side, as PixelDaRoseta finds it.
        double phi = std::atan2(double(v), double(u));
        if (phi < 0)
            phi += 2 * std::numbers::pi;
        const double t = phi / beta_;
        int32_t h = int32_t(t);
        if (std::abs(t - std::nearbyint(t)) * beta_ < 1e-9)
            h = SetorExato(u, v);
        return movimentos_[size_t(std::clamp(h, 0, m_ - 1))];
    }

    // Along a row most pixels lie in the half sector of the pixel before them: the sides of its
    // two edges tell, and the angle is only worked out where they do not.
    void Pontos(int64_t y, int64_t x0, int64_t x1, float *px, float *py) const override {
        const double v = double((long double)y - cy_);
        const double R2 = double(r_.R) * r_.R;
        int32_t h = -1;
        for (int64_t x = x0; x < x1; ++x) {
            const double u = double((long double)x - cx_);
            float &qx = px[x - x0], &qy = py[x - x0];
            qx = qy = std::numeric_limits<float>::quiet_NaN();
            if (u * u + v * v >= R2)
                continue;
            const bool mesmo = h >= 0 && m_ > 2 &&
                               v * cos_[size_t(h)] - u * sin_[size_t(h)] > 1e-9 &&
                               v * cos_[size_t(h + 1)] - u * sin_[size_t(h + 1)] < -1e-9;
            if (!mesmo) {
                const std::optional<Movimento> m = NoPixel(x, y);
                h = SetorDe(*m);
            }
            const Movimento &m = movimentos_[size_t(h)];
            if (inteiros_[size_t(h)])
                continue;
            qx = float(double(m.a * x + m.b * y + m.e));
            qy = float(double(m.c * x + m.d * y + m.f));
        }
    }

  private:
    // The half sector whose motion is m.
    int32_t SetorDe(const Movimento &m) const {
        for (int32_t h = 0; h < m_; ++h)
            if (movimentos_[size_t(h)] == m)
                return h;
        return 0;
    }

    // The half sector of (u, v) as PixelDaRoseta finds it, in long double.
    int32_t SetorExato(long double u, long double v) const {
        long double phi = atan2l(v, u);
        if (phi < 0)
            phi += 2 * Pi;
        const long double s = 2 * Pi / r_.n;
        const long double k = floorl(phi / s);
        const long double linha = phi - k * s;
        const bool dobra = r_.espelhos && linha > s / 2;
        return int32_t(r_.espelhos ? 2 * k + (dobra ? 1 : 0) : k);
    }

    // The motion of half sector h: the point at angle phi goes to phi - k s (or, across Dn's
    // mirror, to (k + 1) s - phi), at the same radius about the wedge's centre.
    Movimento DoSetor(int32_t h) const {
        const bool dobra = r_.espelhos && (h & 1);
        const int64_t k = r_.espelhos ? h / 2 : h;
        const long double s = 2 * Pi / r_.n;
        // A turn by a multiple of a quarter is exact: it moves pixels by whole steps.
        const int64_t j = k + (dobra ? 1 : 0);
        long double c, sn;
        if (j * 4 % r_.n == 0) {
            const int64_t quarto = (j * 4 / r_.n) % 4;
            c = quarto == 0 ? 1 : (quarto == 2 ? -1 : 0);
            sn = quarto == 1 ? 1 : (quarto == 3 ? -1 : 0);
        } else {
            c = cosl(j * s);
            sn = sinl(j * s);
        }
        // (u cos t + v sin t, v cos t - u sin t), or mirrored (u cos t + v sin t, u sin t - v cos
        // t)
        Movimento m = dobra ? Movimento{c, sn, sn, -c, 0, 0} : Movimento{c, sn, -sn, c, 0, 0};
        m.e = r_.cx - (m.a * cx_ + m.b * cy_);
        m.f = r_.cy - (m.c * cx_ + m.d * cy_);
        return m;
    }

    Roseta r_;
    long double cx_, cy_;
    int32_t m_;
    double beta_;
    std::vector<Movimento> movimentos_;
    std::vector<char> inteiros_;
    std::vector<double> cos_, sin_; // of the half sectors' edges
};

// A triangle as three edges, each the line a x + b y + c = 0 with (a, b) of length one and the
// triangle on its positive side: a point's distance inside each edge is one sum.
class Regiao {
  public:
    explicit Regiao(const Triangulo &t) {
        long double area = 0;
        for (size_t i = 0; i < 3; ++i) {
            const Point p = t[i], q = t[(i + 1) % 3];
            area += (long double)p.X * q.Y - (long double)q.X * p.Y;
        }
        vazia_ = area == 0;
        const long double sinal = area > 0 ? 1 : -1;
        x0_ = std::min({t[0].X, t[1].X, t[2].X}) - Perto;
        x1_ = std::max({t[0].X, t[1].X, t[2].X}) + Perto;
        y0_ = std::min({t[0].Y, t[1].Y, t[2].Y}) - Perto;
        y1_ = std::max({t[0].Y, t[1].Y, t[2].Y}) + Perto;
        for (size_t i = 0; i < 3 && !vazia_; ++i) {
            const Point p = t[i], q = t[(i + 1) % 3];
            const long double dx = q.X - p.X, dy = q.Y - p.Y, l = hypotl(dx, dy);
            a_[i] = double(-dy / l * sinal);
            b_[i] = double(dx / l * sinal);
            c_[i] = double((dy * p.X - dx * p.Y) / l * sinal);
        }
    }
    // How far (x, y) lies inside: the distance to the nearest edge, negative outside; for a
    // point farther than Perto outside, only some value below -Perto.
    double Dentro(double x, double y) const {
        if (vazia_ || x < x0_ || x > x1_ || y < y0_ || y > y1_)
            return -INFINITY;
        double d = INFINITY;
        for (size_t i = 0; i < 3; ++i)
            d = std::min(d, Aresta(i, x, y));
        return d;
    }

    // What settles the test of whether (x, y) is held (`segura`: Dentro(x, y) >= -Fio) with
    // room to spare: for a point held, 1 when it lies inside the box and every edge by more than
    // Folga; for one not held, a bit for each side of the box and each edge that it lies beyond
    // by more than Folga. Along a line, the box's sides and the edges change linearly: the points
    // between two whose tests a common bit settles are all answered alike.
    uint8_t Firmes(double x, double y, bool segura) const {
        if (segura) {
            bool longe =
                x >= x0_ + Folga && x <= x1_ - Folga && y >= y0_ + Folga && y <= y1_ - Folga;
            for (size_t i = 0; i < 3; ++i)
                longe = longe && Aresta(i, x, y) >= -Fio + Folga;
            return longe;
        }
        if (vazia_)
            return 0x80;
        uint8_t f = uint8_t((x < x0_ - Folga) | (x > x1_ + Folga) << 1 | (y < y0_ - Folga) << 2 |
                            (y > y1_ + Folga) << 3);
        for (size_t i = 0; i < 3; ++i)
            f |= uint8_t((Aresta(i, x, y) < -Fio - Folga) << (4 + i));
        return f;
    }

    // How far outside a triangle a point is still told its distance: past the seams' fraction
    // of a pixel.
    static constexpr double Perto = 1.5;
    // How far outside a point may lie and still be held: the rounding of the sums.
    static constexpr double Fio = 1e-9;
    // The room that settles a test for the points about it: far above the sums' rounding (some
    // 1e-12 for points within a few thousand pixels), far below a pixel.
    static constexpr double Folga = 1e-7;

  private:
    double Aresta(size_t i, double x, double y) const { return a_[i] * x + b_[i] * y + c_[i]; }

    double a_[3] = {}, b_[3] = {}, c_[3] = {};
    double x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0; // the box round it, Perto wider
    bool vazia_ = true;
};

class CopiasPorTriangulosImpl final : public CopiasDoPadrao {
  public:
    CopiasPorTriangulosImpl(const std::vector<CopiaDeTriangulo> &copias,
                            const std::vector<PecaInicial> &inicio, Movimento doInicio,
                            QSize celula)
        : doInicio_(doInicio), celula_(celula) {
        for (const CopiaDeTriangulo &c : copias)
            if (const auto m = Movimento::Entre(c.destino, c.fonte))
                copias_.push_back({Regiao(c.destino), *m});
        // Each piece is followed back onto the first.
        for (const PecaInicial &p : inicio)
            inicio_.push_back({Regiao(p.triangulo), p.movimento.Inversa()});
    }

    std::optional<Movimento> NoPixel(int64_t x, int64_t y) const override {
        return NoPixel(x, y, nullptr);
    }

    // A row's pixels between two whose copies' tests are answered alike, with room to spare, lie
    // in the same copy: only a few pixels a row, about the triangles' edges, are followed through
    // the copies. The motion found for one is the others' to the bit, and so are their points.
    void Pontos(int64_t y, int64_t x0, int64_t x1, float *px, float *py) const override {
        const int64_t w = celula_.width();
        if (w <= 0 || celula_.height() <= 0)
            return CopiasDoPadrao::Pontos(y, x0, x1, px, py);
        // A cell at a time: the shift back into the cell is one for all its pixels.
        for (int64_t de = x0; de < x1;) {
            const int64_t ate = std::min(x1, de - ((de % w) + w) % w + w);
            PontosNaCelula(y, de, ate, px + (de - x0), py + (de - x0));
            de = ate;
        }
    }

  private:
    struct Peca {
        Regiao regiao;
        Movimento movimento; // from its points to where they came from
    };

    // The tests that NoPixel made of a pixel, in order, each with what settles it (see
    // Regiao::Firmes); not `firme` when one of them is not settled with room to spare, or the
    // copy was chosen as the nearest rather than the one that holds the pixel.
    struct Caminho {
        struct Teste {
            const Regiao *regiao;
            bool segura;
            uint8_t firmes;
        };
        std::array<Teste, 128> testes;
        size_t n = 0;
        bool firme = true;

        void Anota(const Regiao &r, double x, double y, bool segura) {
            if (n == testes.size()) {
                firme = false;
                return;
            }
            const uint8_t f = r.Firmes(x, y, segura);
            firme = firme && f != 0;
            testes[n++] = {&r, segura, f};
        }
    };

    // Whether every pixel of the row between the two whose tests were a and b makes the same
    // tests with the same answers, and so lies in the same copy.
    static bool Concordam(const Caminho &a, const Caminho &b) {
        if (!a.firme || !b.firme || a.n != b.n)
            return false;
        for (size_t i = 0; i < a.n; ++i)
            if (a.testes[i].regiao != b.testes[i].regiao ||
                a.testes[i].segura != b.testes[i].segura ||
                !(a.testes[i].firmes & b.testes[i].firmes))
                return false;
        return true;
    }

    // NoPixel, noting its tests in `caminho` when given.
    std::optional<Movimento> NoPixel(int64_t x, int64_t y, Caminho *caminho) const {
        const int64_t w = celula_.width(), h = celula_.height();
        if (w <= 0 || h <= 0)
            return std::nullopt;
        const int64_t cx = ((x % w) + w) % w, cy = ((y % h) + h) % h;
        // The triangle that holds the centre, in this cell or, for a triangle that reaches past
        // the cell's edge, in the one next to it: the last copy that holds it, else the start's
        // piece. The triangles' corners are rounded to whole pixels, so a centre along a seam
        // may lie a fraction of a pixel outside every triangle: it takes the one it lies nearest.
        const Peca *perto = nullptr;
        double distancia = -1.5, px = 0, py = 0;
        bool copia = false;
        size_t qual = 0;
        // Whether a triangle holds (qx, qy); else the nearest so far is noted.
        const auto procura = [&](double qx, double qy) {
            const auto olha = [&](const Peca &p, bool c, size_t i) {
                const double d = p.regiao.Dentro(qx, qy);
                if (caminho)
                    caminho->Anota(p.regiao, qx, qy, d >= -Regiao::Fio);
                if (d > distancia || d >= -Regiao::Fio) {
                    distancia = d;
                    perto = &p;
                    copia = c;
                    qual = i;
                    px = qx;
                    py = qy;
                }
                return d >= -Regiao::Fio;
            };
            for (size_t i = copias_.size(); i-- > 0;)
                if (olha(copias_[i], true, i))
                    return true;
            for (size_t i = 0; i < inicio_.size(); ++i)
                if (olha(inicio_[i], false, i))
                    return true;
            return false;
        };
        bool achou = false;
        for (const int64_t dy : {int64_t{0}, -h, h})
            for (const int64_t dx : {int64_t{0}, -w, w})
                achou = achou || procura(double(cx + dx), double(cy + dy));
        if (caminho && !achou)
            caminho->firme = false;
        if (!perto)
            return std::nullopt;
        const Movimento m =
            copia ? Segue(qual, px, py, perto->movimento, caminho) : doInicio_ * perto->movimento;
        return m * Movimento::Translacao((long double)(px - x), (long double)(py - y));
    }

    // The motion from the cell's point (x, y), which the copy `i` holds and carries back by
    // `primeira`, to the motif: on through the copies before it, onto the start. Its tests go
    // into `caminho` when given.
    Movimento Segue(size_t i, double x, double y, const Movimento &primeira,
                    Caminho *caminho) const {
        Movimento m = primeira;
        double px = double(m.a * x + m.b * y + m.e), py = double(m.c * x + m.d * y + m.f);
        for (; i-- > 0;) {
            const double d = copias_[i].regiao.Dentro(px, py);
            if (caminho)
                caminho->Anota(copias_[i].regiao, px, py, !(d < -Regiao::Fio));
            if (d < -Regiao::Fio)
                continue;
            m = copias_[i].movimento * m;
            px = double(m.a * x + m.b * y + m.e);
            py = double(m.c * x + m.d * y + m.f);
        }
        // The piece of the start that holds it, or lies nearest.
        const Peca *perto = nullptr;
        double d = -INFINITY;
        int seguram = 0;
        for (const Peca &p : inicio_) {
            const double e = p.regiao.Dentro(px, py);
            if (caminho)
                caminho->Anota(p.regiao, px, py, e >= -Regiao::Fio);
            seguram += e >= -Regiao::Fio;
            if (e > d) {
                d = e;
                perto = &p;
            }
        }
        // One piece that holds it, the others settled outside, is the nearest along the row too.
        if (caminho && seguram != 1)
            caminho->firme = false;
        return perto && d > -1.5 ? doInicio_ * perto->movimento * m : doInicio_ * m;
    }

    // A pixel's point from its copy's motion, as CopiasDoPadrao::Pontos gives it.
    static void Ponto(const std::optional<Movimento> &m, bool inteiros, int64_t x, int64_t y,
                      float &qx, float &qy) {
        if (!m || inteiros) {
            qx = qy = std::numeric_limits<float>::quiet_NaN();
            return;
        }
        const PontoR q = (*m)({double(x), double(y)});
        qx = float(q.x);
        qy = float(q.y);
    }

    // A pixel followed through the copies, its tests noted.
    struct Seguido {
        int64_t x = 0;
        Caminho caminho;
        std::optional<Movimento> movimento;
        bool inteiros = false;
    };

    // Follows pixel (x, y) and writes its point, px and py holding the row's from x0.
    void Acompanha(Seguido &s, int64_t x, int64_t y, float *px, float *py, int64_t x0) const {
        s.x = x;
        s.caminho.n = 0;
        s.caminho.firme = true;
        s.movimento = NoPixel(x, y, &s.caminho);
        s.inteiros = s.movimento && PorPassosInteiros(*s.movimento);
        Ponto(s.movimento, s.inteiros, x, y, px[x - x0], py[x - x0]);
    }

    // The points of the pixels strictly between a and b, whose own are written: those of a's
    // copy when the two agree, else by halves.
    void Entre(const Seguido &a, const Seguido &b, int64_t y, float *px, float *py,
               int64_t x0) const {
        if (b.x - a.x < 2)
            return;
        if (Concordam(a.caminho, b.caminho)) {
            for (int64_t x = a.x + 1; x < b.x; ++x)
                Ponto(a.movimento, a.inteiros, x, y, px[x - x0], py[x - x0]);
            return;
        }
        auto meio = std::make_unique<Seguido>();
        Acompanha(*meio, a.x + (b.x - a.x) / 2, y, px, py, x0);
        Entre(a, *meio, y, px, py, x0);
        Entre(*meio, b, y, px, py, x0);
    }

    // Pontos for pixels x0 to x1 - 1 of one cell, in stretches of a few dozen pixels.
    void PontosNaCelula(int64_t y, int64_t x0, int64_t x1, float *px, float *py) const {
        constexpr int64_t Trecho = 32;
        auto a = std::make_unique<Seguido>(), b = std::make_unique<Seguido>();
        Acompanha(*a, x0, y, px, py, x0);
        for (int64_t x = x0; x + 1 < x1;) {
            const int64_t fim = std::min(x1 - 1, x + Trecho);
            Acompanha(*b, fim, y, px, py, x0);
            Entre(*a, *b, y, px, py, x0);
            std::swap(a, b);
            x = fim;
        }
    }

    std::vector<Peca> copias_, inicio_;
    Movimento doInicio_;
    QSize celula_;
};

} // namespace

void CopiasDoPadrao::Pontos(int64_t y, int64_t x0, int64_t x1, float *px, float *py) const {
    for (int64_t x = x0; x < x1; ++x) {
        const std::optional<Movimento> m = NoPixel(x, y);
        if (!m || PorPassosInteiros(*m)) {
            px[x - x0] = py[x - x0] = std::numeric_limits<float>::quiet_NaN();
            continue;
        }
        const PontoR q = (*m)({double(x), double(y)});
        px[x - x0] = float(q.x);
        py[x - x0] = float(q.y);
    }
}

bool PorPassosInteiros(const Movimento &m) {
    return Passo(m.a) && Passo(m.b) && Passo(m.c) && Passo(m.d) && m.e == floorl(m.e) &&
           m.f == floorl(m.f);
}

std::unique_ptr<CopiasDoPadrao> CopiasDaRoseta(const Roseta &r, Figura f) {
    return std::make_unique<CopiasDaRosetaImpl>(r, f);
}

std::unique_ptr<CopiasDoPadrao> CopiasPorTriangulos(std::vector<CopiaDeTriangulo> copias,
                                                    std::vector<PecaInicial> inicio,
                                                    Movimento doInicio, QSize celula) {
    return std::make_unique<CopiasPorTriangulosImpl>(copias, inicio, doInicio, celula);
}

} // namespace tessamura
