#include "rosetas.h"

#include "faixas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

namespace tessamura {

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;

} // namespace

Roseta RosetaDe(int32_t numero, int32_t Larg, int32_t Alt) {
    Roseta r;
    const bool diedral = numero >= PrimeiraDiedral && numero < PrimeiraDiedral + MaiorOrdemDeRoseta;
    const bool ciclica =
        numero >= PrimeiraRotacional && numero < PrimeiraRotacional + MaiorOrdemDeRoseta;
    r.espelhos = diedral;
    r.n = diedral ? numero - PrimeiraDiedral + 1 : (ciclica ? numero - PrimeiraRotacional + 1 : 1);
    r.Larg = Larg;
    r.Alt = Alt;
    // The wedge's angle is 360/n degrees for Cn and 180/n for Dn.
    const bool ateNoventa = r.espelhos ? r.n >= 2 : r.n >= 4;
    const bool ateCentoEOitenta = r.espelhos ? r.n == 1 : (r.n == 2 || r.n == 3);
    if (ateNoventa) {
        // The motif's top-left corner.
        r.cx = -0.5L;
        r.cy = -0.5L;
        r.R = std::min(Larg, Alt);
    } else if (ateCentoEOitenta) {
        // The middle of its top edge.
        r.cx = (Larg / 2) - 0.5L;
        r.cy = -0.5L;
        r.R = std::min(Larg / 2, Alt);
    } else {
        // C1: the motif's centre.
        r.cx = (Larg / 2) - 0.5L;
        r.cy = (Alt / 2) - 0.5L;
        r.R = std::min(Larg, Alt) / 2;
    }
    return r;
}

std::optional<Point> PixelDaRoseta(const Roseta &r, Figura f, int64_t x, int64_t y) {
    const long double u = (long double)x - ((long double)f.largura / 2 - 0.5L);
    const long double v = (long double)y - ((long double)f.altura / 2 - 0.5L);
    const long double raio = sqrtl(u * u + v * v);
    if (raio >= r.R)
        return std::nullopt;
    long double phi = atan2l(v, u);
    if (phi < 0)
        phi += 2 * Pi;
    const long double s = 2 * Pi / r.n;
    const long double k = floorl(phi / s);
    long double linha = phi - k * s;
    if (r.espelhos && linha > s / 2)
        linha = s - linha;
    const long double X = std::nearbyint(r.cx + raio * cosl(linha));
    const long double Y = std::nearbyint(r.cy + raio * sinl(linha));
    if (X < 0 || Y < 0 || X >= r.Larg || Y >= r.Alt)
        return std::nullopt;
    return Point{int32_t(X), int32_t(Y)};
}

namespace {

// The angle of (u, v), in [0, 2 pi), to within 1e-5 (Abramowitz and Stegun 4.4.49 for the
// arctangent on [0, 1]): enough to tell which sector a pixel lies in wherever it lies further than
// that from a sector's edge.
double AnguloAproximado(double u, double v) {
    const double au = std::abs(u), av = std::abs(v);
    const double a = std::min(au, av) / std::max(au, av);
    const double a2 = a * a;
    double t =
        a * (0.9998660 + a2 * (-0.3302995 + a2 * (0.1801410 + a2 * (-0.0851330 + a2 * 0.0208351))));
    if (av > au)
        t = std::numbers::pi / 2 - t;
    if (u < 0)
        t = std::numbers::pi - t;
    if (v < 0)
        t = 2 * std::numbers::pi - t;
    return t;
}

} // namespace

SetoresDaRoseta::SetoresDaRoseta(const Roseta &r)
    : r_(r), m_(r.espelhos ? 2 * r.n : r.n), R2_(double(r.R) * r.R), beta_(double(2 * Pi / m_)),
      inversoDeBeta_(1 / beta_), cx_(double(r.cx)), cy_(double(r.cy)) {
    for (int32_t j = 0; j <= m_; ++j) {
        const long double angulo = 2 * Pi / m_ * j;
        cos_[size_t(j)] = double(cosl(angulo));
        sin_[size_t(j)] = double(sinl(angulo));
    }
}

// Within a billionth of a radian of a sector's edge, or within a ten millionth of a pixel of the
// half between two pixels, the double's rounding could differ from the reference's. Every other
// pixel lies so much further from either than the two ways' errors (below 1e-11 of a pixel for
// any radius a motif allows, 1e-15 of a radian) that both round alike. Whether a pixel lies
// further than that from an edge is told from the sine of its angle to the edge, r sin(phi -
// theta), squared against q = r^2, so that no square root is taken.
constexpr double Margem2 = 1e-18; // (1e-9)^2

inline bool SetoresDaRoseta::NoSetor(int32_t h, double u, double v, double q) const {
    const double de = v * cos_[size_t(h)] - u * sin_[size_t(h)];
    const double ate = v * cos_[size_t(h + 1)] - u * sin_[size_t(h + 1)];
    return de > 0 && ate < 0 && de * de > Margem2 * q && ate * ate > Margem2 * q;
}

int32_t SetoresDaRoseta::Setor(double u, double v, double q) const {
    const double t = AnguloAproximado(u, v) * inversoDeBeta_;
    const int32_t j = int32_t(t + 0.5);
    if (std::abs(t - j) * beta_ >= 1e-4)
        return std::clamp(int32_t(t), 0, m_ - 1);
    // Near the edge j: the side of it tells.
    const int32_t aresta = j % m_;
    const double lado = v * cos_[size_t(aresta)] - u * sin_[size_t(aresta)];
    if (lado * lado <= Margem2 * q)
        return -1;
    return lado > 0 ? aresta : (aresta + m_ - 1) % m_;
}

inline bool SetoresDaRoseta::Pixel(double u, double v, int32_t *setor, Point *p,
                                   bool *branco) const {
    const double q = u * u + v * v; // exact: u and v are halves below 2^15
    // sqrt is rounded correctly, and q, a multiple of a quarter, lies no nearer R^2 than that,
    // far more than a rounding: the radius reaches R exactly where q reaches R^2.
    *branco = q >= R2_;
    if (*branco)
        return true;
    if (q == 0)
        return false;
    int32_t h = 0;
    if (m_ == 2) {
        // The edges at 0 and pi: the two halves of the plane.
        if (v == 0)
            return false;
        h = v > 0 ? 0 : 1;
    } else if (m_ > 2) {
        // Most pixels lie in the sector of the pixel before them.
        h = *setor >= 0 && NoSetor(*setor, u, v, q) ? *setor : Setor(u, v, q);
        *setor = h;
        if (h < 0)
            return false;
    }
    const bool dobra = r_.espelhos && (h & 1);
    const int32_t k = r_.espelhos ? h / 2 : h;
    // The point turned back by k sectors, or for the second half of Dn's sector, mirrored across
    // the sector's far edge.
    const int32_t j = r_.espelhos ? 2 * k + (dobra ? 2 : 0) : k;
    const double c = cos_[size_t(j)], s = sin_[size_t(j)];
    const double X = cx_ + (u * c + v * s) + 0.5;
    const double Y = (dobra ? cy_ + (u * s - v * c) : cy_ + (v * c - u * s)) + 0.5;
    const double px = std::floor(X), py = std::floor(Y);
    const auto meio = [](double a) { return a < 1e-7 || a > 1 - 1e-7; };
    if (meio(X - px) || meio(Y - py))
        return false;
    *branco = px < 0 || py < 0 || px >= r_.Larg || py >= r_.Alt;
    *p = {int32_t(px), int32_t(py)};
    return true;
}

namespace {

// Calls faz(x, ponto) for pixels x0 to x1 - 1 of row y of a picture of size f that lie within
// the disc's square, with the motif pixel each shows or none.
template <class Faz>
void PercorreLinha(const SetoresDaRoseta &setores, Figura f, int64_t y, int64_t x0, int64_t x1,
                   Faz faz) {
    const Roseta &r = setores.roseta();
    const long double cx = (long double)f.largura / 2 - 0.5L;
    const double cxd = double(cx); // a half or a whole number: x - cxd is exact
    const long double v = (long double)y - ((long double)f.altura / 2 - 0.5L);
    if (fabsl(v) >= r.R)
        return;
    // |u| < R: the columns from the first right of cx - R to the last left of cx + R.
    const int64_t de = std::max<int64_t>(x0, int64_t(floorl(cx - r.R)) + 1);
    const int64_t ate = std::min<int64_t>(x1, int64_t(ceill(cx + r.R)));
    int32_t setor = -1;
    for (int64_t x = de; x < ate; ++x) {
        Point p;
        bool branco = false;
        if (!setores.Pixel(double(x) - cxd, double(v), &setor, &p, &branco)) {
            const std::optional<Point> exato = PixelDaRoseta(r, f, x, y);
            branco = !exato;
            if (exato)
                p = *exato;
        }
        faz(x, branco ? std::nullopt : std::optional<Point>(p));
    }
}

} // namespace

void SetoresDaRoseta::Linha(Figura f, int64_t y, int64_t x0, int64_t x1, const Motivo &motivo,
                            uint32_t branco, uint32_t *destino) const {
    std::fill(destino, destino + (x1 - x0), branco);
    PercorreLinha(*this, f, y, x0, x1, [&](int64_t x, std::optional<Point> p) {
        if (p)
            destino[x - x0] = motivo.Le(p->X, p->Y);
    });
}

namespace {

// The thumbnail shows the motif's top-left 100 x 100 pixels: the grey of no other pixel is seen.
constexpr int32_t LadoDaMiniatura = 100;

QSize DimensionaRoseta(int32_t numero, Tamanhos &t) {
    const Roseta r = RosetaDe(numero, t.Larg, t.Alt);
    t.Lado = r.R;
    return {2 * r.R, 2 * r.R};
}

// The tile: the 2R x 2R square around the disc, or the top-left part of it that the plane holds.
void DesenvolveRoseta(int32_t numero, Construcao &c) {
    if (c.Bitmap.Vazio())
        return;
    Roseta r = RosetaDe(numero, c.Larg, c.Alt);
    r.R = c.Lado;
    const Figura f{2 * int64_t(r.R), 2 * int64_t(r.R)};
    const int32_t largura = int32_t(std::min<int64_t>(c.Bitmap.largura, f.largura));
    const int32_t altura = int32_t(std::min<int64_t>(c.Bitmap.altura, f.altura));
    const SetoresDaRoseta setores(r);
    EmFaixas(altura, [&](int32_t de, int32_t ate) {
        for (int32_t y = de; y < ate; ++y)
            setores.Linha(f, y, 0, largura, c.motivo, c.Branco, c.Bitmap.Linha(y));
    });
}

// The motif pixels shown on the thumbnail that no pixel of the tile reads. A pixel of the tile
// reads a motif pixel whose distance from the wedge's centre is its own distance from the disc's
// to within half a pixel's diagonal, so only the tile's ring at the distances of the shown motif
// pixels is gone through.
void SombreiaRoseta(int32_t numero, const Tamanhos &t, std::vector<FaixaCinza> &cinza) {
    const Roseta r = RosetaDe(numero, t.Larg, t.Alt);
    const int32_t w = std::min(t.Larg, LadoDaMiniatura), h = std::min(t.Alt, LadoDaMiniatura);
    if (w <= 0 || h <= 0)
        return;
    std::vector<char> lido(size_t(w) * size_t(h), 0);
    const double cx = double(r.cx), cy = double(r.cy);
    const double dx = std::clamp(cx, 0.0, w - 1.0) - cx, dy = std::clamp(cy, 0.0, h - 1.0) - cy;
    double longe = 0;
    for (double x : {0.0, w - 1.0})
        for (double y : {0.0, h - 1.0})
            longe = std::max(longe, std::hypot(x - cx, y - cy));
    const double dentro = std::max(0.0, std::hypot(dx, dy) - 1), fora = longe + 1;
    const Figura f{2 * int64_t(r.R), 2 * int64_t(r.R)};
    const SetoresDaRoseta setores(r);
    const double centro = r.R - 0.5;
    const auto marca = [&](int64_t, std::optional<Point> p) {
        if (p && p->X < w && p->Y < h)
            lido[size_t(p->Y) * size_t(w) + size_t(p->X)] = 1;
    };
    for (int64_t y = 0; y < f.altura; ++y) {
        const double v = double(y) - centro;
        if (std::abs(v) > fora)
            continue;
        // The ring's pixels in this row: between the inner circle's chord and the outer one's.
        const double a = std::sqrt(fora * fora - v * v);
        const double b = std::abs(v) < dentro ? std::sqrt(dentro * dentro - v * v) : -1.0;
        const auto coluna = [&](double u) { return int64_t(std::floor(centro + u)); };
        if (b < 0) {
            PercorreLinha(setores, f, y, coluna(-a), coluna(a) + 2, marca);
        } else {
            PercorreLinha(setores, f, y, coluna(-a), coluna(-b) + 2, marca);
            PercorreLinha(setores, f, y, coluna(b) - 1, coluna(a) + 2, marca);
        }
    }
    for (int32_t X = 0; X < w; ++X)
        for (int32_t Y = 0; Y < h;) {
            if (lido[size_t(Y) * size_t(w) + size_t(X)]) {
                ++Y;
                continue;
            }
            int32_t fim = Y;
            while (fim + 1 < h && !lido[size_t(fim + 1) * size_t(w) + size_t(X)])
                ++fim;
            cinza.push_back({X, Y, fim});
            Y = fim + 1;
        }
}

// The disc's centre, with the mark of its order, and for Dn its n mirror lines as diameters, in
// the tile's coordinates (the disc's centre at (R - 1/2, R - 1/2)).
void SimetriaRoseta(int32_t numero, const Tamanhos &t, std::vector<Elemento> &e) {
    const Roseta r = RosetaDe(numero, t.Larg, t.Alt);
    const double R = t.Lado, c = R - 0.5;
    e.push_back(Centro({c, c}, r.n));
    if (!r.espelhos)
        return;
    for (int32_t j = 0; j < r.n; ++j) {
        const double angulo = double(Pi * j / r.n);
        Elemento espelho = EspelhoAoLongo({c - R * std::cos(angulo), c - R * std::sin(angulo)},
                                          {c + R * std::cos(angulo), c + R * std::sin(angulo)});
        espelho.reta = false;
        e.push_back(espelho);
    }
}

template <int32_t N> QSize Dimensiona(Tamanhos &t) {
    return DimensionaRoseta(N, t);
}
template <int32_t N> void Desenvolve(Construcao &c) {
    DesenvolveRoseta(N, c);
}
template <int32_t N> void Sombreia(const Tamanhos &t, std::vector<FaixaCinza> &cinza) {
    SombreiaRoseta(N, t, cinza);
}
template <int32_t N> void Simetria(const Tamanhos &t, const Padrao *, std::vector<Elemento> &e) {
    SimetriaRoseta(N, t, e);
}

// The names and texts of the rosettes, where the table's entries point.
struct Textos {
    std::array<std::string, 2 * MaiorOrdemDeRoseta> nome, simbolo, padrao;
    Textos() {
        for (int32_t i = 0; i < 2 * MaiorOrdemDeRoseta; ++i) {
            const bool espelhos = i >= MaiorOrdemDeRoseta;
            const int32_t n = i % MaiorOrdemDeRoseta + 1;
            const std::string ordem = std::to_string(n);
            nome[size_t(i)] = (espelhos ? "D" : "C") + ordem;
            // As the orbifold notation writes a rosette: n• for the turns, *n• with mirrors.
            simbolo[size_t(i)] = (espelhos ? "*" : "") + ordem + "•";
            const std::string giros = n == 1   ? ""
                                      : n == 2 ? "half-turns about one centre"
                                               : ordem + "-fold turns about one centre";
            if (!espelhos)
                padrao[size_t(i)] =
                    n == 1 ? "a disc of the motif, without turns or mirrors" : giros;
            else
                padrao[size_t(i)] = n == 1 ? "one mirror line through the disc's centre"
                                           : giros + " and " + ordem + " mirror lines through it";
        }
    }
};

template <int32_t N> Grupo Entrada(const Textos &textos) {
    const size_t i = N >= PrimeiraDiedral ? size_t(N - PrimeiraDiedral + MaiorOrdemDeRoseta)
                                          : size_t(N - PrimeiraRotacional);
    return {N,
            textos.nome[i].c_str(),
            textos.nome[i].c_str(),
            {0, 0, 0}, // no button of its own
            {textos.simbolo[i].c_str(), textos.padrao[i].c_str()},
            Simetria<N>,
            Dimensiona<N>,
            Desenvolve<N>,
            Sombreia<N>,
            false,
            nullptr,
            Disposicao::Disco,
            nullptr};
}

template <size_t... I> std::vector<Grupo> Tabela(const Textos &textos, std::index_sequence<I...>) {
    return {Entrada<PrimeiraRotacional + int32_t(I)>(textos)...,
            Entrada<PrimeiraDiedral + int32_t(I)>(textos)...};
}

} // namespace

std::span<const Grupo> Rosetas() {
    static const Textos textos;
    static const std::vector<Grupo> tabela =
        Tabela(textos, std::make_index_sequence<size_t(MaiorOrdemDeRoseta)>());
    return tabela;
}

} // namespace tessamura
