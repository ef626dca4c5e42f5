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

// Where a pair of pieces makes a turn: the pixels near its centre between the directions `de`
// and `ate` (degrees, counter-clockwise on the screen, `ate` > `de`), which a turn by `sentido`
// (+1 counter-clockwise, -1 clockwise) times 360 / order degrees carries onto the other piece.
// The construction makes each centre several times over, once for each pair of its pieces that
// meet there, a pixel or so apart; these are where one pair makes it, on which the pairs are
// ranked.
struct Testemunha {
    double de = 0, ate = 0;
    int sentido = 1;
};

// Within this of a centre, and not nearer than 2 pixels, lie the pixels of its witness.
double RaioDaTestemunha(int32_t Lado) {
    return std::clamp(Lado / 12.0, 8.0, 24.0);
}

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

// Which two pieces make a turn centre: the motion of `b` after the inverse of that of `a`, near
// the ideal centre `de` on the cell of LadoDeReferencia, which scales with the side. The witness
// is that of the reference side.
struct Definicao {
    int ordem = 0;
    double angulo = 0;
    Testemunha testemunha;
    Peca a{}, b{};
    PontoR de;
};

// For each turn centre of the cell, the pairs of pieces that make it, the best first.
struct Estrutura {
    std::vector<Rotulo> rotulos;
    std::vector<std::vector<Definicao>> elementos;
};

// How many of the pairs that make a centre are kept, to be held against the pattern of another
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

// What a motion is as a turn: its angle and its fixed point; none for a reflection.
struct Leitura {
    double angulo = 0; // degrees
    PontoR ponto;
    bool ok = false;
};

Leitura Le(const Movimento &m) {
    Leitura l;
    const long double det = m.Determinante();
    if (!std::isfinite(double(det)) || det < 0.5)
        return l;
    l.angulo = double(atan2l(m.b, m.a) * 180 / M_PIl);
    const long double a = 1 - m.a, b = -m.b, c = -m.c, d = 1 - m.d, q = a * d - b * c;
    if (std::abs(double(q)) < 1e-9)
        return l;
    l.ponto = {double((d * m.e - b * m.f) / q), double((-c * m.e + a * m.f) / q)};
    l.ok = std::isfinite(l.ponto.x) && std::isfinite(l.ponto.y);
    return l;
}

double Distancia(PontoR p, PontoR q) {
    return std::hypot(p.x - q.x, p.y - q.y);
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
        // A pixel that shares its value with a neighbour within two pixels tells nothing of a
        // displacement of a pixel or two: where a copy stretched the motif, or a read went past
        // its edge, an image off by a pixel finds the same value. Such pixels are not counted.
        // The wrap of the paving is worked out once per row and column.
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

// The share of the pixels of a centre's witness that are distinct (see PadraoDeReferencia) whose
// value is that of their image under its turn, rounded to a pixel.
double ConcordanciaDaTestemunha(const PadraoDeReferencia &p, const Elemento &e, const Testemunha &t,
                                int32_t Lado) {
    int n = 0, sim = 0;
    const PontoR c = e.centro;
    const double raio = RaioDaTestemunha(Lado);
    const double giro = t.sentido * 360.0 / e.ordem * M_PI / 180;
    for (long long y = std::llround(c.y - raio); y <= std::llround(c.y + raio); ++y)
        for (long long x = std::llround(c.x - raio); x <= std::llround(c.x + raio); ++x) {
            const double dx = x - c.x, dy = y - c.y, r = std::hypot(dx, dy);
            if (r > raio || r < 2 || !p.Distinto(x, y))
                continue;
            double angulo = std::atan2(-dy, dx) * 180 / M_PI;
            while (angulo < t.de)
                angulo += 360;
            if (angulo > t.ate)
                continue;
            const long long X = std::llround(c.x + dx * std::cos(giro) + dy * std::sin(giro));
            const long long Y = std::llround(c.y - dx * std::sin(giro) + dy * std::cos(giro));
            ++n;
            sim += p.Valor(X, Y) == p.Valor(x, y);
        }
    return n ? double(sim) / n : 0;
}

// The turn centre that a definition makes for a side whose pieces move by `movimentos`; none
// when a piece has no motion or the two pieces' motion is no turn.
std::optional<Elemento> Monta(const Definicao &d, Movimentos &movimentos) {
    const auto ma = movimentos(d.a), mb = movimentos(d.b);
    if (!ma || !mb || std::abs(double(ma->Determinante())) < 1e-9)
        return std::nullopt;
    const Leitura l = Le(*mb * ma->Inversa());
    if (!l.ok)
        return std::nullopt;
    return Centro(l.ponto, d.ordem, d.angulo);
}

// The ideal centre of a definition, for the side Lado.
PontoR IdealDe(const Definicao &d, int32_t Lado) {
    const double escala = double(Lado) / LadoDeReferencia;
    return {d.de.x * escala, d.de.y * escala};
}

// The sides besides LadoDeReferencia on which each centre's pair of pieces is held: a pair
// chosen on one side alone may make its element well there and poorly on others, where the
// rounding falls otherwise. How a side rounds turns on whether the cell's width W is twice
// s = Round(L/√3) or one more or less, and on L's remainders by 2 and 3: one side of each kind.
constexpr int32_t OutrosLados[] = {126, 100, 110, 105, 145, 119, 102, 106, 104,
                                   111, 109, 107, 108, 148, 122, 129, 103, 101};

// Works out, on a cell of LadoDeReferencia, which pieces make each of the ideal turn centres of
// the cell: of the pieces that meet at the centre, the pairs whose motion is a turn of its order
// about a point near it, and of those the one that the pattern holds best on its witness, on the
// cells of LadoDeReferencia and of OutrosLados; then the one made with the fewest roundings,
// then the nearest to the ideal place.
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
    // How well the pattern of a side holds the centre that d makes there, on its witness.
    const auto concordancia = [&](const Definicao &d, Prova &prova) {
        const std::optional<Elemento> e = Monta(d, prova.movimentos);
        return !e ? 0.0 : ConcordanciaDaTestemunha(prova.padrao, *e, d.testemunha, prova.lado);
    };
    // Of the pairs from `primeiras` and `segundas` that make the centre of `modelo` near its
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
                const std::optional<Elemento> e = Monta(d, movimentos);
                if (!e)
                    continue;
                const Movimento m = *movimentos(b) * movimentos(a)->Inversa();
                const std::optional<double> longe = erro(*e, m);
                if (!longe)
                    continue;
                // The witness, on the reference side.
                d.testemunha.sentido = Le(m).angulo > 0 ? 1 : -1;
                if (!setor(a, e->centro, d.testemunha))
                    continue;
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
            if (std::abs(std::abs(Le(m).angulo) - 360.0 / c.ordem) > 3 || d > raio)
                return std::nullopt;
            return d;
        };
        // A centre that no two pieces make is left out: the construction does not have it.
        if (auto d = escolhe(junto, junto, modelo, erro); !d.empty())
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

// ---- mirrors and glide axes

// A turn centre as the group places it, in the stretched lattice (see Esticado), and as it is
// listed.
struct Ancora {
    PontoR ideal, real;
};

// The cell's lattice is spanned by (W, 0) and about (W/2, L), where an exact one has (2 L/√3, 0)
// and (L/√3, L): W is rounded. Stretched across by W / (2 L/√3), the exact lattice's points fall
// on the cell's, and its lines run along the cell's translations.
PontoR Esticado(PontoR p, double fator) {
    return {p.x * fator, p.y};
}

double Escalar(PontoR p, PontoR q) {
    return p.x * q.x + p.y * q.y;
}

// Where the pattern has the centre that the group places at `ideal` (stretched): where the
// centre of the cell at (0, 0) that the paving carries there is listed, so carried; the ideal
// place when that centre is not listed.
PontoR Real(PontoR ideal, const std::vector<Ancora> &ancoras, QSize celula) {
    const double w = celula.width(), h = celula.height();
    for (const Ancora &a : ancoras) {
        const double i = std::round((ideal.x - a.ideal.x) / w),
                     j = std::round((ideal.y - a.ideal.y) / h);
        if (std::abs(ideal.x - a.ideal.x - i * w) < 1e-6 &&
            std::abs(ideal.y - a.ideal.y - j * h) < 1e-6)
            return {a.real.x + i * w, a.real.y + j * h};
    }
    return ideal;
}

// The least distance across a line of direction u (a unit vector) between the copies of it that
// the paving by (W, 0) and (0, H) makes: the greatest common period of the two steps across, to
// a tolerance far below a pixel (along a translation of the lattice they are commensurable).
double PeriodoAtraves(PontoR u, QSize celula) {
    constexpr double tolerancia = 1e-6;
    double a = std::abs(u.y * celula.width()), b = std::abs(u.x * celula.height());
    while (b > tolerancia) {
        double r = std::fmod(a, b);
        if (r < tolerancia || b - r < tolerancia)
            r = 0;
        a = b;
        b = r;
    }
    return a;
}

// A stretch of a line from one of the group's points (a centre, or the middle of two) to
// another: where they lie in the stretched lattice, and as the listed centres put them.
struct Trecho {
    PontoR de, ate, deReal, ateReal;
};

// A line of the group, one for all its copies that the paving makes.
struct LinhaDoGrupo {
    TipoElemento tipo;
    PontoR u, n;        // its direction and its normal (u.y, -u.x), unit vectors
    PontoR desloca;     // a glide's shift
    double periodo = 0; // see PeriodoAtraves
    double ideal = 0;   // where it lies across, n·x, in the stretched lattice, 0 to periodo
    // How far across the centres at the ends of its stretches lie from it, summed, and how many.
    double desvios = 0;
    int pontos = 0;
    // Its stretches whose middle lies in the cell: the line is listed as these, so that the
    // marks of one cell, repeated, are those of the whole canvas, dashes and all.
    std::vector<Trecho> trechos;
};

// Whether a point lies in the cell [0, W) x [0, H), with a margin far below a pixel against the
// rounding of the stretched lattice: each of the group's points is the cell's in one cell only.
bool DaCelula(PontoR p, QSize celula) {
    constexpr double folga = 1e-6;
    return p.x >= -folga && p.x < celula.width() - folga && p.y >= -folga &&
           p.y < celula.height() - folga;
}

// The group's lines over the cell, each placed across where the listed centres that the group
// puts on it (or, for a line between them, around it) lie.
std::vector<LinhaDoGrupo> LinhasDoGrupo(const PlanoIdeal &ideal, const std::vector<Ancora> &ancoras,
                                        QSize celula, double fator) {
    std::vector<LinhaDoGrupo> linhas;
    std::map<std::tuple<int, long long, long long>, size_t> vistas;
    for (const PlanoIdeal::Linha &l : ideal.linhas) {
        const auto ponta = [&](const int(&ref)[2], bool real) {
            PontoR p = Esticado(ideal.centros[size_t(ref[0])].centro, fator),
                   q = Esticado(ideal.centros[size_t(ref[1])].centro, fator);
            if (real) {
                p = Real(p, ancoras, celula);
                q = Real(q, ancoras, celula);
            }
            return PontoR{(p.x + q.x) / 2, (p.y + q.y) / 2};
        };
        const PontoR p = ponta(l.de, false), q = ponta(l.ate, false);
        const double comprimento = std::hypot(q.x - p.x, q.y - p.y);
        if (!(comprimento > 0))
            continue;
        PontoR u{(q.x - p.x) / comprimento, (q.y - p.y) / comprimento};
        if (u.y < -1e-12 || (std::abs(u.y) <= 1e-12 && u.x < 0))
            u = {-u.x, -u.y};
        const PontoR n{u.y, -u.x};
        const double periodo = PeriodoAtraves(u, celula);
        double atraves = Escalar(n, p);
        atraves -= periodo * std::floor(atraves / periodo);
        if (atraves > periodo - 1e-6)
            atraves = 0;
        const auto chave =
            std::tuple{int(l.tipo), std::llround(std::atan2(u.y, u.x) * 180 / M_PI * 1e3),
                       std::llround(atraves * 1e3)};
        auto [onde, nova] = vistas.try_emplace(chave, linhas.size());
        if (nova)
            linhas.push_back(
                {l.tipo, u, n, Esticado(l.desloca, fator), periodo, atraves, 0, 0, {}});
        LinhaDoGrupo &linha = linhas[onde->second];
        const PontoR pr = ponta(l.de, true), qr = ponta(l.ate, true);
        linha.desvios += (Escalar(n, pr) - Escalar(n, p)) + (Escalar(n, qr) - Escalar(n, q));
        linha.pontos += 2;
        if (DaCelula({(p.x + q.x) / 2, (p.y + q.y) / 2}, celula))
            linha.trechos.push_back({p, q, pr, qr});
    }
    return linhas;
}

// A canvas to hold an element against: pixels spread over it with their values, and its
// rectangle.
struct TelaDeProva {
    std::vector<Point> amostras;
    std::vector<uint32_t> valores;
    QRect area;
};

// How many of the pixels of a canvas held against a pattern, spread over it (more where the
// places to choose from hold nearly alike), and how few of them tell nothing.
constexpr int Amostras = 400, AmostrasFinas = 1200;
constexpr int MinimoDeAmostras = 100;

// A canvas of `tela` about `meio` where the pattern repeats; where it does not, the plane that
// is had. Its pixels are spread evenly (the additive sequence of the plastic number's powers,
// which leaves no gaps), those that the pattern has.
TelaDeProva TelaEm(const Padrao &p, PontoR meio, QSize tela, int amostras = Amostras) {
    TelaDeProva t;
    t.area = p.repete
                 ? QRect(int(std::floor(meio.x - tela.width() / 2.0)),
                         int(std::floor(meio.y - tela.height() / 2.0)), tela.width(), tela.height())
                 : QRect(0, 0, p.largura, p.altura);
    constexpr double g = 1.32471795724474602596, a1 = 1 / g, a2 = 1 / (g * g);
    double fx = 0.5, fy = 0.5;
    for (int k = 0; k < amostras; ++k, fx += a1 - (fx + a1 >= 1), fy += a2 - (fy + a2 >= 1)) {
        const Point q{t.area.left() + int(fx * t.area.width()),
                      t.area.top() + int(fy * t.area.height())};
        if (p.Existe(q.X, q.Y)) {
            t.amostras.push_back(q);
            t.valores.push_back(p.Valor(q.X, q.Y));
        }
    }
    return t;
}

// How many of a canvas's pixels count (their image is on it) and how many agree.
struct Contagem {
    int contados = 0, concordam = 0;
    double Parte() const { return contados ? double(concordam) / contados : 0; }
};

// n brought into [0, m): a pixel's place in the cell of a pattern that repeats.
long long NaCelula(long long n, long long m) {
    n %= m;
    return n < 0 ? n + m : n;
}

// Whether a pixel within 2 of (X, Y), across and down, has the value v; (X, Y), which the
// pattern must have, first. Where the pattern repeats, (X, Y) is brought into the cell once and
// its neighbours stepped round its edges.
bool TemPerto(const Padrao &p, long long X, long long Y, uint32_t v) {
    const long long w = p.largura, h = p.altura;
    if (p.repete) {
        X = NaCelula(X, w);
        Y = NaCelula(Y, h);
    }
    if (p.valores[Y * p.passo + X] == v)
        return true;
    for (long long dy = -2; dy <= 2; ++dy) {
        long long y = Y + dy;
        if (p.repete)
            y = y < 0 ? NaCelula(y, h) : (y >= h ? NaCelula(y, h) : y);
        else if (y < 0 || y >= h)
            continue;
        const uint32_t *linha = p.valores + y * p.passo;
        for (long long dx = -2; dx <= 2; ++dx) {
            long long x = X + dx;
            if (p.repete)
                x = x < 0 ? NaCelula(x, w) : (x >= w ? NaCelula(x, w) : x);
            else if (x < 0 || x >= w)
                continue;
            if (linha[x] == v)
                return true;
        }
    }
    return false;
}

// v to the nearest whole number, a half away from zero (as std::lround, without its call).
inline long long Arredonda(double v) {
    const long long i = static_cast<long long>(v);
    const double f = v - double(i);
    return i + (f >= 0.5) - (f <= -0.5);
}

// How the pattern holds a motion on a canvas: of its pixels whose image under `imagem`, rounded
// to a pixel, lies on it, those for which a pixel within 2 of the image has their value. The
// copies round every turn and shift to whole pixels, so their pattern is the group's only to a
// pixel or two. A motion that cannot hold on more than `bater` of the canvas is given up on as
// soon as that shows (its count then says less than it holds on, which is all that is asked).
template <class Imagem>
Contagem Concorda(const Padrao &p, const TelaDeProva &t, Imagem imagem, double bater = 0) {
    Contagem c;
    const double falhasAte = (1 - bater) * double(t.amostras.size());
    for (size_t i = 0; i < t.amostras.size(); ++i) {
        const PontoR q = imagem(double(t.amostras[i].X), double(t.amostras[i].Y));
        const long long X = Arredonda(q.x), Y = Arredonda(q.y);
        if (X < t.area.left() || X > t.area.right() || Y < t.area.top() || Y > t.area.bottom() ||
            !p.Existe(X, Y))
            continue;
        ++c.contados;
        if (TemPerto(p, X, Y, t.valores[i]))
            ++c.concordam;
        else if (c.contados - c.concordam > falhasAte)
            break;
    }
    return c;
}

// The reflection across the line through o with the unit normal n, then the shift g.
auto Reflexao(PontoR o, PontoR n, PontoR g) {
    return [o, n, g](double x, double y) {
        const double d = 2 * ((x - o.x) * n.x + (y - o.y) * n.y);
        return PontoR{x - d * n.x + g.x, y - d * n.y + g.y};
    };
}

// The turn about c by 360/ordem degrees, counter-clockwise on the screen.
auto Giro(PontoR c, int ordem) {
    const double t = 2 * M_PI / ordem, cs = std::cos(t), sn = std::sin(t);
    return [c, cs, sn](double x, double y) {
        const double dx = x - c.x, dy = y - c.y;
        return PontoR{c.x + dx * cs + dy * sn, c.y - dx * sn + dy * cs};
    };
}

// The canvas over which an element should hold: the pattern's.
QSize TelaToda(const Padrao &p, QSize celula) {
    return p.tela.isEmpty() ? celula : p.tela;
}

// The canvas of three cells across and down about an element, or the pattern's when that is
// smaller: where the pattern holds the element if it has it at all. A cell whose width rounds
// far from 2 L/√3 is not quite of the hexagonal lattice, and over a larger canvas its turns and
// slanting lines drift off the pattern by more than a pixel or two; over three cells by less
// than one.
QSize TelaPerto(const Padrao &p, QSize celula) {
    return TelaToda(p, celula).boundedTo(celula * 3);
}

// An element that the pattern holds on less than this share of the canvas about it (TelaPerto)
// is not one the pattern has: a wrong one holds on a tenth or so, the pattern's own on three
// quarters or more.
constexpr double ParteMinima = 0.3;

// Whether the pattern has the motion `imagem` of an element at `meio` (see TelaPerto and
// ParteMinima); a canvas of too few pixels to tell says yes.
template <class Imagem> bool Tem(const Padrao &p, PontoR meio, QSize celula, Imagem imagem) {
    const Contagem c = Concorda(p, TelaEm(p, meio, TelaPerto(p, celula)), imagem);
    return c.contados < MinimoDeAmostras || c.Parte() >= ParteMinima;
}

// How far a centre or a line is sought from where its pieces or its centres put it: their
// rounding leaves it a pixel or two of play.
constexpr double Alcance = 3;

// A turn centre where the whole of a canvas holds it best: from where its pair of pieces puts
// it, a step of a pixel, then of half a pixel, to a place around that holds better, while one
// does and lies within Alcance. Where the pattern does not have it there (a
// small cell far from the hexagonal lattice holds it best over the canvas where no few cells
// hold it), where the pair puts it; none when the pattern does not have it there either.
std::optional<PontoR> AjustaCentro(const Padrao &p, PontoR c, int ordem, QSize celula) {
    const TelaDeProva t = TelaEm(p, c, TelaToda(p, celula));
    Contagem melhor = Concorda(p, t, Giro(c, ordem));
    const PontoR inicio = c;
    // Across and down before the corners; the first place that holds better is taken.
    constexpr int Vizinhas[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                    {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (double passo : {1.0, 0.5})
        for (bool andou = true; andou;) {
            andou = false;
            for (const auto &v : Vizinhas) {
                const PontoR q{c.x + v[0] * passo, c.y + v[1] * passo};
                if (std::abs(q.x - inicio.x) > Alcance || std::abs(q.y - inicio.y) > Alcance)
                    continue;
                const Contagem k = Concorda(p, t, Giro(q, ordem), melhor.Parte());
                if (k.contados >= MinimoDeAmostras && k.Parte() > melhor.Parte()) {
                    melhor = k;
                    c = q;
                    andou = true;
                    break;
                }
            }
        }
    if (Tem(p, c, celula, Giro(c, ordem)))
        return c;
    if (Tem(p, inicio, celula, Giro(inicio, ordem)))
        return inicio;
    return std::nullopt;
}

// Where the group's line `l` lies across as the pattern has it, as a distance from where the
// stretched lattice puts it: the place within Alcance of where its centres put it that the whole
// of a canvas holds best (the nearest among equals), held on its copy that passes nearest the
// middle of the pattern's plane. Where the pattern does not have it there, where its centres put
// it (see AjustaCentro); none when the pattern does not have it there either.
std::optional<double> Coloca(const LinhaDoGrupo &l, const Padrao *padrao, QSize celula) {
    const double desvio = l.pontos ? l.desvios / l.pontos : 0;
    if (!padrao)
        return desvio;
    const PontoR meio{padrao->largura / 2.0, padrao->altura / 2.0};
    double atraves = l.ideal + desvio;
    const double copia = l.periodo * std::round((Escalar(l.n, meio) - atraves) / l.periodo);
    atraves += copia;
    const auto ponto = [&](double a) {
        const double d = Escalar(l.n, meio) - a;
        return PontoR{meio.x - d * l.n.x, meio.y - d * l.n.y};
    };
    // Every half pixel, the nearest first, which keeps a tie; then every quarter about the best,
    // on more pixels: near it the places hold nearly alike.
    Contagem melhor;
    double onde = atraves;
    const auto tenta = [&](const TelaDeProva &t, double a) {
        const Contagem c = Concorda(*padrao, t, Reflexao(ponto(a), l.n, l.desloca), melhor.Parte());
        if (c.contados >= MinimoDeAmostras && c.Parte() > melhor.Parte()) {
            melhor = c;
            onde = a;
        }
    };
    const TelaDeProva t = TelaEm(*padrao, ponto(atraves), TelaToda(*padrao, celula));
    for (int k = 0; k <= int(Alcance * 2) * 2; ++k)
        tenta(t, atraves + (k % 2 ? 1 : -1) * ((k + 1) / 2) * 0.5);
    const double grosso = onde;
    const TelaDeProva fina =
        TelaEm(*padrao, ponto(atraves), TelaToda(*padrao, celula), AmostrasFinas);
    melhor = {};
    for (double d : {0.0, 0.25, -0.25})
        tenta(fina, grosso + d);
    for (double a : {onde, atraves})
        if (Tem(*padrao, ponto(a), celula, Reflexao(ponto(a), l.n, l.desloca)))
            return a - copia - l.ideal;
    return std::nullopt;
}

// The stretches of the line `l` of the cell, on the line `desvio` across from where the
// stretched lattice puts it, each from where its end centres fall on it to where the other's do.
void Trechos(const LinhaDoGrupo &l, double desvio, std::vector<Elemento> &e) {
    for (const Trecho &t : l.trechos) {
        const double atraves = Escalar(l.n, t.de) + desvio;
        const auto sobre = [&](PontoR x) {
            const double d = Escalar(l.n, x) - atraves;
            return PontoR{x.x - d * l.n.x, x.y - d * l.n.y};
        };
        Elemento s;
        s.tipo = l.tipo;
        s.de = sobre(t.deReal);
        s.ate = sobre(t.ateReal);
        if (l.tipo == TipoElemento::Deslizamento)
            s.desloca = l.desloca;
        e.push_back(s);
    }
}

// The centre that one of the analysis's lists makes for the side Lado: where its first pair
// puts it without a pattern; with one, where the whole of a canvas holds it best, sought from
// where the pair that the canvas holds best puts it (see AjustaCentro). None when no pair makes
// it, or the pattern does not hold it.
std::optional<Elemento> CentroDe(const std::vector<Definicao> &candidatos, Movimentos &movimentos,
                                 const Padrao *padrao, QSize celula) {
    std::optional<Elemento> melhor;
    std::optional<TelaDeProva> t;
    Contagem nota;
    for (const Definicao &d : candidatos) {
        const std::optional<Elemento> c = Monta(d, movimentos);
        if (!c)
            continue;
        if (!padrao)
            return c;
        // The pairs of a centre put it a pixel or two apart: one canvas for them all.
        if (!t)
            t = TelaEm(*padrao, c->centro, TelaToda(*padrao, celula));
        const Contagem k = Concorda(*padrao, *t, Giro(c->centro, c->ordem), nota.Parte());
        if (!melhor || k.Parte() > nota.Parte()) {
            melhor = c;
            nota = k;
        }
    }
    if (!melhor)
        return melhor;
    const std::optional<PontoR> onde = AjustaCentro(*padrao, melhor->centro, melhor->ordem, celula);
    if (!onde)
        return std::nullopt;
    melhor->centro = *onde;
    return melhor;
}

} // namespace

void SimetriaPelasCopias(const ConstrucaoPorCopias &k, int32_t Lado, const Padrao *padrao,
                         std::vector<Elemento> &e) {
    const Estrutura &s = EstruturaDe(k);
    Movimentos movimentos(k, s.rotulos, Lado);
    const QSize celula = k.Celula(Lado);
    const double fator = double(celula.width() / (2 * Lado / sqrtl(3)));
    std::vector<Ancora> ancoras;
    for (const std::vector<Definicao> &candidatos : s.elementos)
        if (const std::optional<Elemento> c = CentroDe(candidatos, movimentos, padrao, celula)) {
            e.push_back(*c);
            ancoras.push_back({Esticado(IdealDe(candidatos.front(), Lado), fator), c->centro});
        }
    const PlanoIdeal ideal = k.Ideal(Lado);
    for (const LinhaDoGrupo &l : LinhasDoGrupo(ideal, ancoras, celula, fator))
        if (const std::optional<double> desvio = Coloca(l, padrao, celula))
            Trechos(l, *desvio, e);
}

} // namespace tessamura
