#include "simetria_copias.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace tessamura {

PontoR Movimento::operator()(PontoR p) const {
    return {double(a * p.x + b * p.y + e), double(c * p.x + d * p.y + f)};
}

Movimento Movimento::operator*(const Movimento &q) const {
    return {a * q.a + b * q.c, a * q.b + b * q.d,     c * q.a + d * q.c,
            c * q.b + d * q.d, a * q.e + b * q.f + e, c * q.e + d * q.f + f};
}

Movimento Movimento::Inversa() const {
    const long double det = Determinante();
    Movimento r{d / det, -b / det, -c / det, a / det, 0, 0};
    r.e = -(r.a * e + r.b * f);
    r.f = -(r.c * e + r.d * f);
    return r;
}

Movimento Movimento::Translacao(long double x, long double y) {
    return {1, 0, 0, 1, x, y};
}

Movimento Movimento::Rotacao(PontoR centro, long double graus) {
    // As the triangle turns have it: a point to the right of the centre goes above it.
    const long double t = graus / 180 * M_PIl, cs = cosl(t), sn = sinl(t);
    Movimento r{cs, sn, -sn, cs, 0, 0};
    r.e = centro.x - (cs * centro.x + sn * centro.y);
    r.f = centro.y - (-sn * centro.x + cs * centro.y);
    return r;
}

Movimento Movimento::EspelhoHorizontal(long double linha) {
    return {1, 0, 0, -1, 0, 2 * linha};
}

std::optional<Movimento> Movimento::Entre(const Triangulo &de, const Triangulo &para) {
    const long double x1 = de[0].X, y1 = de[0].Y, x2 = de[1].X, y2 = de[1].Y, x3 = de[2].X,
                      y3 = de[2].Y;
    const long double area = x1 * (y2 - y3) + x2 * (y3 - y1) + x3 * (y1 - y2);
    const long double areaPara = (long double)(para[0].X) * (para[1].Y - para[2].Y) +
                                 (long double)(para[1].X) * (para[2].Y - para[0].Y) +
                                 (long double)(para[2].X) * (para[0].Y - para[1].Y);
    if (area == 0 || areaPara == 0)
        return std::nullopt;
    const auto coeficientes = [&](long double v1, long double v2, long double v3) {
        return std::tuple{
            (v1 * (y2 - y3) + v2 * (y3 - y1) + v3 * (y1 - y2)) / area,
            (v1 * (x3 - x2) + v2 * (x1 - x3) + v3 * (x2 - x1)) / area,
            (v1 * (x2 * y3 - x3 * y2) + v2 * (x3 * y1 - x1 * y3) + v3 * (x1 * y2 - x2 * y1)) /
                area};
    };
    Movimento m;
    std::tie(m.a, m.b, m.e) = coeficientes(para[0].X, para[1].X, para[2].X);
    std::tie(m.c, m.d, m.f) = coeficientes(para[0].Y, para[1].Y, para[2].Y);
    return m;
}

namespace {

// The side on which the pieces are worked out: large enough that every piece of every group
// shows a good many pixels; the cell is some 50 000 of them.
constexpr int32_t LadoDeReferencia = 150;

// A piece: one of the start's triangles (`inicial`), or the copy `copia` of the piece `pai`.
// `reamostras`: how many of the moves that made it rounded a turn or a mirror.
struct Rotulo {
    int pai = -1, copia = -1, inicial = -1, reamostras = 0;
};

// A piece as it lies in the cell (i, j) of the paving.
struct Peca {
    int rotulo, i, j;
    auto operator<=>(const Peca &) const = default;
};

// Which two pieces make an element: the motion of `b` after the inverse of that of `a`, near the
// ideal place on the cell of LadoDeReferencia (a centre `de`, a line from `de` to `ate`), which
// scales with the side. The witness is that of the reference side.
struct Definicao {
    TipoElemento tipo = TipoElemento::Rotacao;
    int ordem = 0;
    double angulo = 0;
    Testemunha testemunha;
    Peca a{}, b{};
    PontoR de, ate;
};

// For each element of the cell, the pairs of pieces that make it, the best first.
struct Estrutura {
    std::vector<Rotulo> rotulos;
    std::vector<std::vector<Definicao>> elementos;
};

// How many of the pairs that make an element are kept, to be held against the pattern of another
// side.
constexpr size_t Candidatos = 8;

bool Translada(const CopiaDeTriangulo &k) {
    const Point v{k.destino[0].X - k.fonte[0].X, k.destino[0].Y - k.fonte[0].Y};
    for (int i = 1; i < 3; ++i)
        if (k.destino[i].X - k.fonte[i].X != v.X || k.destino[i].Y - k.fonte[i].Y != v.Y)
            return false;
    return true;
}

std::vector<CopiaDeTriangulo> Copias(const ConstrucaoPorCopias &k, int32_t Lado) {
    // Handed an empty cell, the construction writes nothing and notes its copies.
    std::vector<CopiaDeTriangulo> copias;
    Construcao c;
    c.Lado = Lado;
    c.Copias = &copias;
    k.Desenvolve(c);
    return copias;
}

bool DentroDoTriangulo(const Triangulo &t, double x, double y) {
    const auto lado = [&](Point p, Point q) {
        return double(q.X - p.X) * (y - p.Y) - double(q.Y - p.Y) * (x - p.X);
    };
    const double d1 = lado(t[0], t[1]), d2 = lado(t[1], t[2]), d3 = lado(t[2], t[0]);
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

// The motions of the pieces for the side Lado, by label; none where a copy or a start triangle
// has no area.
class Movimentos {
  public:
    Movimentos(const ConstrucaoPorCopias &k, const std::vector<Rotulo> &rotulos, int32_t Lado)
        : rotulos_(rotulos), celula_(k.Celula(Lado)), inicio_(k.Inicio(Lado)) {
        for (const CopiaDeTriangulo &c : Copias(k, Lado))
            copias_.push_back(Movimento::Entre(c.fonte, c.destino));
        feitos_.resize(rotulos.size());
    }
    QSize celula() const { return celula_; }

    std::optional<Movimento> operator()(const Peca &p) {
        const std::optional<Movimento> m = DoRotulo(p.rotulo);
        if (!m)
            return std::nullopt;
        return Movimento::Translacao((long double)(p.i) * celula_.width(),
                                     (long double)(p.j) * celula_.height()) *
               *m;
    }

  private:
    std::optional<Movimento> DoRotulo(int r) {
        auto &feito = feitos_[size_t(r)];
        if (!feito) {
            const Rotulo &o = rotulos_[size_t(r)];
            std::optional<Movimento> m;
            if (o.inicial >= 0) {
                if (size_t(o.inicial) < inicio_.size())
                    m = inicio_[size_t(o.inicial)].movimento;
            } else if (size_t(o.copia) < copias_.size() && copias_[size_t(o.copia)]) {
                if (const auto pai = DoRotulo(o.pai))
                    m = *copias_[size_t(o.copia)] * *pai;
            }
            feito = std::make_unique<std::optional<Movimento>>(m);
        }
        return *feito;
    }

    const std::vector<Rotulo> &rotulos_;
    QSize celula_;
    std::vector<PecaInicial> inicio_;
    std::vector<std::optional<Movimento>> copias_;
    std::vector<std::unique_ptr<std::optional<Movimento>>> feitos_;
};

// What a motion is, as a symmetry: a turn (angle, fixed point) or a reflection (axis through
// `ponto` along `direcao`, shift along it).
struct Leitura {
    bool reflete = false;
    double angulo = 0; // degrees, for a turn
    PontoR ponto, direcao, desloca;
    bool ok = false;
};

Leitura Le(const Movimento &m, PontoR perto) {
    Leitura l;
    const long double det = m.Determinante();
    if (!std::isfinite(double(det)) || std::abs(double(det)) < 0.5)
        return l;
    if (det > 0) {
        l.angulo = double(atan2l(m.b, m.a) * 180 / M_PIl);
        const long double a = 1 - m.a, b = -m.b, c = -m.c, d = 1 - m.d, q = a * d - b * c;
        if (std::abs(double(q)) < 1e-9)
            return l;
        l.ponto = {double((d * m.e - b * m.f) / q), double((-c * m.e + a * m.f) / q)};
        l.ok = std::isfinite(l.ponto.x) && std::isfinite(l.ponto.y);
        return l;
    }
    l.reflete = true;
    // The direction that the motion keeps: the eigenvector of its larger eigenvalue.
    const long double tr = m.a + m.d, disc = std::max<long double>(tr * tr - 4 * det, 0);
    const long double lambda = (tr + sqrtl(disc)) / 2;
    long double ux = m.b, uy = lambda - m.a;
    if (std::abs(double(ux)) + std::abs(double(uy)) < 1e-9) {
        ux = lambda - m.d;
        uy = m.c;
    }
    const long double n = hypotl(ux, uy);
    if (n == 0)
        return l;
    l.direcao = {double(ux / n), double(uy / n)};
    const PontoR imagem = m(perto);
    l.ponto = {(perto.x + imagem.x) / 2, (perto.y + imagem.y) / 2};
    const double g = (imagem.x - perto.x) * l.direcao.x + (imagem.y - perto.y) * l.direcao.y;
    l.desloca = {g * l.direcao.x, g * l.direcao.y};
    l.ok = std::isfinite(l.ponto.x) && std::isfinite(l.ponto.y);
    return l;
}

double Distancia(PontoR p, PontoR q) {
    return std::hypot(p.x - q.x, p.y - q.y);
}

// The distance from p to the line through `ponto` along the unit vector `direcao`.
double DistanciaDaReta(PontoR p, PontoR ponto, PontoR direcao) {
    return std::abs((p.x - ponto.x) * direcao.y - (p.y - ponto.y) * direcao.x);
}

// The angle between two directions of lines, in degrees, 0 to 90.
double AnguloEntre(PontoR u, PontoR v) {
    const double c =
        std::abs(u.x * v.x + u.y * v.y) / (std::hypot(u.x, u.y) * std::hypot(v.x, v.y));
    return std::acos(std::min(1.0, c)) * 180 / M_PI;
}

// A pixel that shares its value with a neighbour within two pixels tells nothing of a
// displacement of a pixel or two: where a copy stretched the motif, or a read went past its edge,
// an image off by a pixel finds the same value. Such pixels are not counted.
template <class Valor> bool DistintoEm(const Valor &valor, long long x, long long y) {
    const uint32_t v = valor(x, y);
    for (long long dy = -2; dy <= 2; ++dy)
        for (long long dx = -2; dx <= 2; ++dx)
            if ((dx || dy) && valor(x + dx, y + dy) == v)
                return false;
    return true;
}

// The pattern of a cell of LadoDeReferencia on the motif's indices, paved, to hold the elements
// against: a pixel and its image under an element agree when they show the same motif pixel.
class PadraoDeReferencia {
  public:
    PadraoDeReferencia(const ConstrucaoPorCopias &k, int32_t L) {
        const QSize celula = k.Celula(L);
        w_ = celula.width();
        h_ = celula.height();
        valores_.assign(size_t(w_) * h_, IndiceVazio);
        Construcao c;
        c.motivo = {nullptr, L, L, L};
        c.Bitmap = Plano(valores_.data(), w_, h_, w_);
        c.Branco = IndiceVazio;
        c.JaBranca = true;
        c.Larg = c.Alt = c.Lado = L;
        k.Desenvolve(c);
        FechaCosturas(c.Bitmap);
        // As DistintoEm, with the wrap of the paving worked out once per row and column.
        distinto_.assign(valores_.size(), 1);
        std::vector<int> coluna(size_t(w_) + 4);
        for (int x = -2; x < w_ + 2; ++x)
            coluna[size_t(x + 2)] = ((x % w_) + w_) % w_;
        for (int y = 0; y < h_; ++y)
            for (int dy = -2; dy <= 2; ++dy) {
                const uint32_t *vizinha = &valores_[size_t(((y + dy) % h_ + h_) % h_) * w_];
                const uint32_t *linha = &valores_[size_t(y) * w_];
                uint8_t *d = &distinto_[size_t(y) * w_];
                for (int x = 0; x < w_; ++x)
                    for (int dx = -2; dx <= 2; ++dx)
                        if ((dx || dy) && vizinha[coluna[size_t(x + dx + 2)]] == linha[x])
                            d[x] = 0;
            }
    }
    uint32_t Valor(long long x, long long y) const {
        const long long i = ((x % w_) + w_) % w_, j = ((y % h_) + h_) % h_;
        return valores_[size_t(j) * w_ + size_t(i)];
    }
    bool Distinto(long long x, long long y) const {
        const long long i = ((x % w_) + w_) % w_, j = ((y % h_) + h_) % h_;
        return distinto_[size_t(j) * w_ + size_t(i)];
    }

  private:
    int w_ = 0, h_ = 0;
    std::vector<uint32_t> valores_;
    std::vector<uint8_t> distinto_;
};

} // namespace

double ConcordanciaDaTestemunha(const std::function<uint32_t(long long, long long)> &valor,
                                const std::function<bool(long long, long long)> &conta,
                                const Elemento &e, int32_t Lado,
                                const std::function<bool(long long, long long)> &existe,
                                int *contados) {
    const Testemunha &t = e.testemunha;
    int n = 0, sim = 0;
    const auto confere = [&](long long x, long long y, PontoR q, PontoR ao) {
        if (existe && !existe(std::llround(q.x), std::llround(q.y)))
            return;
        const uint32_t v = valor(x, y);
        bool igual = valor(std::llround(q.x), std::llround(q.y)) == v;
        for (int k = -1; k <= 1 && !igual && (ao.x != 0 || ao.y != 0); k += 2)
            igual = valor(std::llround(q.x + k * ao.x), std::llround(q.y + k * ao.y)) == v;
        ++n;
        sim += igual;
    };
    if (e.tipo == TipoElemento::Rotacao) {
        const PontoR c = e.centro;
        const double raio = RaioDaTestemunha(Lado);
        const double giro = t.sentido * 360.0 / e.ordem * M_PI / 180;
        for (long long y = std::llround(c.y - raio); y <= std::llround(c.y + raio); ++y)
            for (long long x = std::llround(c.x - raio); x <= std::llround(c.x + raio); ++x) {
                const double dx = x - c.x, dy = y - c.y, r = std::hypot(dx, dy);
                if (r > raio || r < 2 || !conta(x, y))
                    continue;
                double angulo = std::atan2(-dy, dx) * 180 / M_PI;
                while (angulo < t.de)
                    angulo += 360;
                if (angulo > t.ate)
                    continue;
                confere(x, y,
                        {c.x + dx * std::cos(giro) + dy * std::sin(giro),
                         c.y - dx * std::sin(giro) + dy * std::cos(giro)},
                        {});
            }
    } else {
        const double comprimento = std::hypot(e.ate.x - e.de.x, e.ate.y - e.de.y);
        if (comprimento == 0)
            return 0;
        const PontoR u{(e.ate.x - e.de.x) / comprimento, (e.ate.y - e.de.y) / comprimento};
        const double g = e.desloca.x * u.x + e.desloca.y * u.y;
        const double raio = RaioDaTestemunha(Lado) / 2;
        const double x0 = std::min(e.de.x, e.ate.x) - raio, x1 = std::max(e.de.x, e.ate.x) + raio;
        const double y0 = std::min(e.de.y, e.ate.y) - raio, y1 = std::max(e.de.y, e.ate.y) + raio;
        for (long long y = std::llround(y0); y <= std::llround(y1); ++y) {
            long long xa = std::llround(x0), xb = std::llround(x1);
            // Only pixels within `raio` of the line count, and across a row their distance to it
            // changes linearly: they make one run, found here (a pixel wider either way against
            // rounding) so that a long slanting line is not paid for with its whole box. The
            // checks below still decide each pixel.
            if (u.y != 0) {
                const double py = y - e.de.y;
                double p = e.de.x + (py * u.x - raio) / u.y, q = e.de.x + (py * u.x + raio) / u.y;
                if (p > q)
                    std::swap(p, q);
                // Clamped first: a line that is nearly level puts the run's ends far away.
                const double de = double(xa), ate = double(xb);
                xa = std::max(xa, (long long)std::floor(std::clamp(p, de, ate)) - 1);
                xb = std::min(xb, (long long)std::ceil(std::clamp(q, de, ate)) + 1);
            }
            for (long long x = xa; x <= xb; ++x) {
                const double px = x - e.de.x, py = y - e.de.y;
                // Along the line and across it: positive to the left as seen on the screen.
                const double a = px * u.x + py * u.y, b = px * u.y - py * u.x;
                if (a < t.de * comprimento || a > t.ate * comprimento || std::abs(b) > raio ||
                    std::abs(b) < 0.25 || (t.lado != 0 && (b > 0) != (t.lado > 0)) || !conta(x, y))
                    continue;
                const double a2 = a + g, b2 = -b;
                confere(x, y, {e.de.x + a2 * u.x + b2 * u.y, e.de.y + a2 * u.y - b2 * u.x}, u);
            }
        }
    }
    if (contados)
        *contados = n;
    return n ? double(sim) / n : 0;
}

double RaioDaTestemunha(int32_t Lado) {
    return std::clamp(Lado / 12.0, 8.0, 24.0);
}

namespace {

// The element that a definition makes for a side whose pieces move by `movimentos`; none when a
// piece has no motion or the two pieces' motion is not of the element's kind.
std::optional<Elemento> Monta(const Definicao &d, Movimentos &movimentos, int32_t Lado) {
    const auto ma = movimentos(d.a), mb = movimentos(d.b);
    if (!ma || !mb || std::abs(double(ma->Determinante())) < 1e-9)
        return std::nullopt;
    const Movimento m = *mb * ma->Inversa();
    const double escala = double(Lado) / LadoDeReferencia;
    const PontoR de{d.de.x * escala, d.de.y * escala}, ate{d.ate.x * escala, d.ate.y * escala};
    if (d.tipo == TipoElemento::Rotacao) {
        const Leitura l = Le(m, de);
        if (!l.ok || l.reflete)
            return std::nullopt;
        Elemento e = Centro(l.ponto, d.ordem, d.angulo);
        e.testemunha = d.testemunha;
        return e;
    }
    const Leitura l = Le(m, {(de.x + ate.x) / 2, (de.y + ate.y) / 2});
    if (!l.ok || !l.reflete)
        return std::nullopt;
    // The ideal ends, put on the axis.
    const auto sobre = [&](PontoR x) {
        const double t = (x.x - l.ponto.x) * l.direcao.x + (x.y - l.ponto.y) * l.direcao.y;
        return PontoR{l.ponto.x + t * l.direcao.x, l.ponto.y + t * l.direcao.y};
    };
    Elemento e;
    e.tipo = d.tipo;
    e.de = sobre(de);
    e.ate = sobre(ate);
    if (d.tipo == TipoElemento::Deslizamento)
        e.desloca = l.desloca;
    e.testemunha = d.testemunha;
    return e;
}

// The sides besides LadoDeReferencia on which each element's pair of pieces is held: a pair
// chosen on one side alone may make its element well there and poorly on others, where the
// rounding falls otherwise. How a side rounds turns on whether the cell's width W is twice
// s = Round(L/√3) or one more or less, and on L's remainders by 2 and 3: one side of each kind.
constexpr int32_t OutrosLados[] = {126, 100, 110, 105, 145, 119, 102, 106, 104,
                                   111, 109, 107, 108, 148, 122, 129, 103, 101};

// Works out, on a cell of LadoDeReferencia, which pieces make each of the ideal elements of the
// cell: of the pieces that meet at the element, the pair whose motion is that element (a turn
// of its order about a point near it, a reflection along a line near it with the glide it
// should have), and of those the one that the pattern holds best on its witness, on the cells of
// LadoDeReferencia and of OutrosLados; then the one made with the fewest roundings, then the
// nearest to the ideal place.
Estrutura Analisa(const ConstrucaoPorCopias &k) {
    const int32_t L = LadoDeReferencia;
    const QSize celula = k.Celula(L);
    const int W = celula.width(), H = celula.height();
    Estrutura r;
    std::vector<int32_t> rotulo(size_t(W) * H, -1);
    const std::vector<PecaInicial> inicio = k.Inicio(L);
    for (size_t n = 0; n < inicio.size(); ++n) {
        r.rotulos.push_back({-1, -1, int(n), inicio[n].reamostra ? 1 : 0});
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (DentroDoTriangulo(inicio[n].triangulo, x, y))
                    rotulo[size_t(y) * W + x] = int32_t(n);
    }
    // Each copy run on a plane of the pixels' own indices tells, for each pixel it writes, the
    // pixel it came from: the piece there, copied, is the piece here.
    const std::vector<CopiaDeTriangulo> copias = Copias(k, L);
    std::vector<uint32_t> origem(rotulo.size());
    std::map<std::pair<int, int>, int> internos;
    for (size_t n = 0; n < copias.size(); ++n) {
        for (size_t i = 0; i < origem.size(); ++i)
            origem[i] = uint32_t(i + 1);
        const Triangulo &f = copias[n].fonte, &d = copias[n].destino;
        CopiaTriangulo(Plano(origem.data(), W, H, W), f[0], f[1], f[2], d[0], d[1], d[2]);
        const std::vector<int32_t> antes = rotulo;
        const bool reamostra = !Translada(copias[n]);
        for (size_t i = 0; i < origem.size(); ++i) {
            if (origem[i] == i + 1)
                continue;
            const int pai = antes[origem[i] - 1];
            if (pai < 0) {
                rotulo[i] = -1;
                continue;
            }
            auto [onde, novo] = internos.try_emplace({pai, int(n)}, int(r.rotulos.size()));
            if (novo)
                r.rotulos.push_back(
                    {pai, int(n), -1, r.rotulos[size_t(pai)].reamostras + (reamostra ? 1 : 0)});
            rotulo[i] = onde->second;
        }
    }
    const auto rotuloEm = [&](long long x, long long y) {
        const long long i = ((x % W) + W) % W, j = ((y % H) + H) % H;
        return Peca{rotulo[size_t(j) * W + size_t(i)], int((x - i) / W), int((y - j) / H)};
    };
    // The pieces that cover a good share of the disc of `raio` about p, in whichever cell of the
    // paving they lie. A copy also writes the pixels along its triangle's sides, so slivers of
    // one piece run along the sides of others; they make no symmetry.
    const auto pecas = [&](PontoR p, double raio) {
        std::map<Peca, int> contagem;
        int todos = 0;
        for (long long y = std::llround(p.y - raio); y <= std::llround(p.y + raio); ++y)
            for (long long x = std::llround(p.x - raio); x <= std::llround(p.x + raio); ++x) {
                if (std::hypot(x - p.x, y - p.y) > raio)
                    continue;
                ++todos;
                const Peca o = rotuloEm(x, y);
                if (o.rotulo >= 0)
                    ++contagem[o];
            }
        std::vector<Peca> achadas;
        for (const auto &[peca, n] : contagem)
            if (n * 40 >= todos)
                achadas.push_back(peca);
        return achadas;
    };

    // The cells on which the pairs are held.
    struct Prova {
        int32_t lado;
        Movimentos movimentos;
        PadraoDeReferencia padrao;
    };
    std::vector<std::unique_ptr<Prova>> provas;
    provas.push_back(std::make_unique<Prova>(Prova{L, {k, r.rotulos, L}, {k, L}}));
    for (int32_t outro : OutrosLados)
        provas.push_back(std::make_unique<Prova>(Prova{outro, {k, r.rotulos, outro}, {k, outro}}));
    Movimentos &movimentos = provas.front()->movimentos;

    const PlanoIdeal ideal = k.Ideal(L);
    const long double periodo = 2 * L / sqrtl(3);
    // Half-open, with a margin far below a pixel against the rounding of the ideal points.
    const auto daCelula = [&](PontoR p) {
        constexpr double folga = 1e-6;
        return p.x >= -folga && p.x < double(periodo) - folga && p.y >= -folga && p.y < H - folga;
    };
    const double raio = 2.0 * L / 3 / 12; // a twelfth of the side of the triangles of centres

    // The witness of a turn about c that carries the piece `a` onward: the sector that `a` fills
    // about c, from the directions of its pixels near c.
    const auto setor = [&](const Peca &a, PontoR c, Testemunha &t) {
        std::vector<double> angulos;
        const double rt = RaioDaTestemunha(L);
        for (long long y = std::llround(c.y - rt); y <= std::llround(c.y + rt); ++y)
            for (long long x = std::llround(c.x - rt); x <= std::llround(c.x + rt); ++x) {
                const double d = std::hypot(x - c.x, y - c.y);
                if (d >= 2 && d <= rt && rotuloEm(x, y) == a)
                    angulos.push_back(std::atan2(-(y - c.y), x - c.x) * 180 / M_PI);
            }
        if (angulos.size() < 8)
            return false;
        std::sort(angulos.begin(), angulos.end());
        // The sector is all but the widest gap between neighbouring directions.
        size_t depois = 0;
        double lacuna = angulos.front() + 360 - angulos.back();
        for (size_t i = 1; i < angulos.size(); ++i)
            if (angulos[i] - angulos[i - 1] > lacuna) {
                lacuna = angulos[i] - angulos[i - 1];
                depois = i;
            }
        t.de = angulos[depois];
        t.ate = t.de + 360 - lacuna;
        // Away from its edges, where the neighbouring pieces' pixels may reach in.
        const double margem = std::min(5.0, (t.ate - t.de) / 4);
        t.de += margem;
        t.ate -= margem;
        return true;
    };
    // The witness of a line whose motion m carries `a` onto `b`: the longest stretch of it along
    // which `a` lies on its witness side and m carries it onto `b`.
    const auto trecho = [&](const Elemento &e, const Movimento &m, const Peca &a, const Peca &b,
                            Testemunha &t) {
        constexpr int Passos = 40;
        const double junto = RaioDaTestemunha(L) / 4;
        const double comprimento = Distancia(e.de, e.ate);
        const PontoR n{(e.ate.y - e.de.y) / comprimento, -(e.ate.x - e.de.x) / comprimento};
        int melhorDe = 0, melhorAte = -1, de = 0;
        for (int i = 0; i <= Passos; ++i) {
            const double f = double(i) / Passos;
            bool bom = true;
            for (int lado : {1, -1}) {
                if (t.lado != 0 && lado != t.lado)
                    continue;
                const PontoR x{e.de.x + f * (e.ate.x - e.de.x) + lado * junto * n.x,
                               e.de.y + f * (e.ate.y - e.de.y) + lado * junto * n.y};
                const PontoR y = m(x);
                bom = bom && rotuloEm(std::llround(x.x), std::llround(x.y)) == a &&
                      rotuloEm(std::llround(y.x), std::llround(y.y)) == b;
            }
            if (!bom)
                de = i + 1;
            else if (i - de > melhorAte - melhorDe) {
                melhorDe = de;
                melhorAte = i;
            }
        }
        if (melhorAte - melhorDe < Passos / 8)
            return false;
        t.de = double(melhorDe) / Passos;
        t.ate = double(melhorAte) / Passos;
        return true;
    };

    // How well the pattern of a side holds the element that d makes there, on its witness.
    const auto concordancia = [&](const Definicao &d, Prova &prova) {
        const std::optional<Elemento> e = Monta(d, prova.movimentos, prova.lado);
        const PadraoDeReferencia &p = prova.padrao;
        return !e ? 0.0
                  : ConcordanciaDaTestemunha(
                        [&](long long x, long long y) { return p.Valor(x, y); },
                        [&](long long x, long long y) { return p.Distinto(x, y); }, *e, prova.lado);
    };
    // Of the pairs from `primeiras` and `segundas` that make the element of `modelo` near its
    // ideal place (`erro` tells how near, or that they do not), the best few as above, each
    // with a motion of its own.
    const auto escolhe = [&](const std::vector<Peca> &primeiras, const std::vector<Peca> &segundas,
                             Definicao modelo, const auto &erro) {
        struct Candidato {
            double nota;
            int custo;
            double longe;
            Definicao d;
            Movimento m;
        };
        std::vector<Candidato> todos;
        for (const Peca &a : primeiras)
            for (const Peca &b : segundas) {
                if (a == b)
                    continue;
                Definicao d = modelo;
                d.a = a;
                d.b = b;
                const std::optional<Elemento> e = Monta(d, movimentos, L);
                if (!e)
                    continue;
                const Movimento m = *movimentos(b) * movimentos(a)->Inversa();
                const std::optional<double> longe = erro(*e, m);
                if (!longe)
                    continue;
                // The witness, on the reference side.
                d.testemunha.tem = true;
                if (d.tipo == TipoElemento::Rotacao) {
                    d.testemunha.sentido = Le(m, e->centro).angulo > 0 ? 1 : -1;
                    if (!setor(a, e->centro, d.testemunha))
                        continue;
                } else {
                    d.testemunha.lado = d.tipo == TipoElemento::Espelho ? 1 : 0;
                    if (!trecho(*e, m, a, b, d.testemunha))
                        continue;
                }
                const int custo =
                    r.rotulos[size_t(a.rotulo)].reamostras + r.rotulos[size_t(b.rotulo)].reamostras;
                todos.push_back({concordancia(d, *provas.front()), custo, *longe, d, m});
            }
        // Those that hold best on the reference side are held on the others too, and the worst
        // of the sides counts.
        const auto ordem = [](const Candidato &x, const Candidato &y) {
            return std::tie(y.nota, x.custo, x.longe) < std::tie(x.nota, y.custo, y.longe);
        };
        std::stable_sort(todos.begin(), todos.end(), ordem);
        if (todos.size() > 3 * Candidatos)
            todos.resize(3 * Candidatos);
        for (Candidato &c : todos)
            for (size_t i = 1; i < provas.size(); ++i)
                c.nota = std::min(c.nota, concordancia(c.d, *provas[i]));
        std::stable_sort(todos.begin(), todos.end(), ordem);
        std::vector<Definicao> escolhidas;
        std::vector<Movimento> vistos;
        for (const Candidato &c : todos) {
            if (escolhidas.size() == Candidatos)
                break;
            // Pairs whose motions agree make the same element.
            const auto igual = [&](const Movimento &v) {
                return std::abs(double(v.a - c.m.a)) + std::abs(double(v.b - c.m.b)) +
                           std::abs(double(v.c - c.m.c)) + std::abs(double(v.d - c.m.d)) +
                           std::abs(double(v.e - c.m.e)) + std::abs(double(v.f - c.m.f)) <
                       1e-3;
            };
            if (std::none_of(vistos.begin(), vistos.end(), igual)) {
                vistos.push_back(c.m);
                escolhidas.push_back(c.d);
            }
        }
        return escolhidas;
    };

    for (const Elemento &c : ideal.centros) {
        if (!daCelula(c.centro))
            continue;
        Definicao modelo;
        modelo.ordem = c.ordem;
        modelo.angulo = c.angulo;
        modelo.de = c.centro;
        const std::vector<Peca> junto = pecas(c.centro, raio);
        const auto erro = [&](const Elemento &e, const Movimento &m) -> std::optional<double> {
            const double d = Distancia(e.centro, c.centro);
            if (std::abs(std::abs(Le(m, c.centro).angulo) - 360.0 / c.ordem) > 3 || d > raio)
                return std::nullopt;
            return d;
        };
        // A centre that no two pieces make is left out: the construction does not have it.
        if (auto d = escolhe(junto, junto, modelo, erro); !d.empty())
            r.elementos.push_back(std::move(d));
    }

    for (const PlanoIdeal::Linha &l : ideal.linhas) {
        const auto ponta = [&](const int(&ref)[2]) {
            const PontoR p = ideal.centros[size_t(ref[0])].centro,
                         q = ideal.centros[size_t(ref[1])].centro;
            return PontoR{(p.x + q.x) / 2, (p.y + q.y) / 2};
        };
        const PontoR p = ponta(l.de), q = ponta(l.ate);
        const PontoR meio{(p.x + q.x) / 2, (p.y + q.y) / 2};
        if (!daCelula(meio))
            continue;
        const double comprimento = Distancia(p, q);
        const PontoR u{(q.x - p.x) / comprimento, (q.y - p.y) / comprimento}, n{u.y, -u.x};
        // Pieces along the middle of the line, on its left (+1), its right (-1) or both (0), after
        // a shift along it.
        const auto aoLongo = [&](int lado, PontoR desloca) {
            std::vector<Peca> todas;
            for (double t : {0.3, 0.5, 0.7})
                for (int s : {-1, 1}) {
                    if (lado != 0 && s != lado)
                        continue;
                    const PontoR x{p.x + t * (q.x - p.x) + s * raio * n.x + desloca.x,
                                   p.y + t * (q.y - p.y) + s * raio * n.y + desloca.y};
                    for (const Peca &e : pecas(x, raio))
                        todas.push_back(e);
                }
            std::sort(todas.begin(), todas.end());
            todas.erase(std::unique(todas.begin(), todas.end()), todas.end());
            return todas;
        };
        const bool espelho = l.tipo == TipoElemento::Espelho;
        Definicao modelo;
        modelo.tipo = l.tipo;
        modelo.de = p;
        modelo.ate = q;
        const auto erro = [&](const Elemento &, const Movimento &m) -> std::optional<double> {
            const Leitura e = Le(m, meio);
            if (AnguloEntre(e.direcao, u) > 3)
                return std::nullopt;
            const double d = DistanciaDaReta(meio, e.ponto, e.direcao);
            const double g =
                espelho ? std::hypot(e.desloca.x, e.desloca.y) : Distancia(e.desloca, l.desloca);
            if (d > raio || g > raio)
                return std::nullopt;
            return d + g;
        };
        auto d = espelho ? escolhe(aoLongo(1, {}), aoLongo(-1, {}), modelo, erro)
                         : escolhe(aoLongo(0, {}), aoLongo(0, l.desloca), modelo, erro);
        if (!d.empty())
            r.elementos.push_back(std::move(d));
    }
    return r;
}

const Estrutura &EstruturaDe(const ConstrucaoPorCopias &k) {
    static std::mutex trava;
    static std::map<const ConstrucaoPorCopias *, std::unique_ptr<Estrutura>> feitas;
    const std::lock_guard<std::mutex> guarda(trava);
    auto &e = feitas[&k];
    if (!e)
        e = std::make_unique<Estrutura>(Analisa(k));
    return *e;
}

} // namespace

void SimetriaPelasCopias(const ConstrucaoPorCopias &k, int32_t Lado, const Padrao *padrao,
                         std::vector<Elemento> &e) {
    const Estrutura &s = EstruturaDe(k);
    Movimentos movimentos(k, s.rotulos, Lado);
    const auto distinto = [&](long long x, long long y) {
        return padrao->existe(x, y) && DistintoEm(padrao->valor, x, y);
    };
    for (const std::vector<Definicao> &candidatos : s.elementos) {
        // The first pair, in the order of how well they held on the cells of the analysis, whose
        // element the pattern holds; failing that, the first whose witness the pattern shows too
        // little of to tell. An element that the pattern denies wherever its pairs put it is not
        // one the pattern has.
        std::optional<Elemento> sem;
        bool achou = false;
        for (const Definicao &d : candidatos) {
            const std::optional<Elemento> el = Monta(d, movimentos, Lado);
            if (!el)
                continue;
            if (!padrao) {
                e.push_back(*el);
                achou = true;
                break;
            }
            int n = 0;
            const double c =
                ConcordanciaDaTestemunha(padrao->valor, distinto, *el, Lado, padrao->existe, &n);
            if (n >= MinimoDaTestemunha && c >= ConcordanciaMinima) {
                e.push_back(*el);
                achou = true;
                break;
            }
            if (n < MinimoDaTestemunha && !sem)
                sem = el;
        }
        if (!achou && sem)
            e.push_back(*sem);
    }
}

} // namespace tessamura
