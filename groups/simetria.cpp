#include "simetria.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <utility>

namespace tessamura {

Elemento EspelhoVertical(double x) {
    return EspelhoAoLongo({x, 0}, {x, 1});
}

Elemento EspelhoHorizontal(double y) {
    return EspelhoAoLongo({0, y}, {1, y});
}

Elemento EspelhoAoLongo(PontoR a, PontoR b) {
    Elemento e;
    e.tipo = TipoElemento::Espelho;
    e.de = a;
    e.ate = b;
    e.reta = true;
    return e;
}

Elemento DeslizamentoVertical(double x, double desloca) {
    return DeslizamentoAoLongo({x, 0}, {x, 1}, {0, desloca});
}

Elemento DeslizamentoHorizontal(double y, double desloca) {
    return DeslizamentoAoLongo({0, y}, {1, y}, {desloca, 0});
}

Elemento DeslizamentoAoLongo(PontoR a, PontoR b, PontoR desloca) {
    Elemento e = EspelhoAoLongo(a, b);
    e.tipo = TipoElemento::Deslizamento;
    e.desloca = desloca;
    return e;
}

Elemento Centro(PontoR c, int ordem, double angulo) {
    Elemento e;
    e.tipo = TipoElemento::Rotacao;
    e.centro = c;
    e.ordem = ordem;
    e.angulo = angulo;
    return e;
}

QRectF AreaDaFigura(QSizeF tamanho) {
    return QRectF(-0.5, -0.5, tamanho.width(), tamanho.height());
}

namespace {

struct Trecho {
    PontoR de, ate;
};

// The part of the line through a and b (the segment from a to b unless `reta`) inside `r`,
// by cutting its parameter t (a + t (b - a)) against each side in turn; none when it misses.
std::optional<Trecho> Corta(PontoR a, PontoR b, bool reta, const QRectF &r) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = reta ? -INFINITY : 0, t1 = reta ? INFINITY : 1;
    const auto lado = [&](double p, double q) {
        // p t <= q
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return t0 <= t1;
    };
    if (!lado(-dx, a.x - r.left()) || !lado(dx, r.right() - a.x) || !lado(-dy, a.y - r.top()) ||
        !lado(dy, r.bottom() - a.y))
        return std::nullopt;
    if (!std::isfinite(t0) || !std::isfinite(t1) || t1 - t0 <= 0)
        return std::nullopt;
    return Trecho{{a.x + t0 * dx, a.y + t0 * dy}, {a.x + t1 * dx, a.y + t1 * dy}};
}

// What tells a line from the others: its direction (as an angle in [0, 180) degrees) and its
// distance from the origin across that direction, both rounded far below a pixel, so that the
// copies of one line that the paving makes meet as one.
std::pair<long long, long long> ChaveDaReta(PontoR a, PontoR b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    const double n = std::hypot(dx, dy);
    dx /= n;
    dy /= n;
    if (dy < 0 || (dy == 0 && dx < 0)) {
        dx = -dx;
        dy = -dy;
    }
    const double angulo = std::atan2(dy, dx) * 180 / M_PI;
    const double distancia = a.x * dy - a.y * dx;
    return {std::llround(angulo * 1e6), std::llround(distancia * 1e6)};
}

} // namespace

void ElementosNaArea(const SimetriaDoPadrao &s, const QRectF &area,
                     const std::function<void(const Elemento &)> &faz) {
    const int w = s.celula.width(), h = s.celula.height();
    if (w <= 0 || h <= 0 || area.isEmpty())
        return;
    // How far an element of the cell at (0, 0) may lie outside it: a segment may stick out of its
    // cell, and a line across the plane may be given by points off it, whose copies the cells
    // around the area make.
    double fora = 0;
    for (const Elemento &e : s.elementos)
        if (e.tipo == TipoElemento::Rotacao)
            fora = std::max({fora, std::abs(e.centro.x), std::abs(e.centro.y),
                             std::abs(e.centro.x - w), std::abs(e.centro.y - h)});
        else
            for (PontoR p : {e.de, e.ate})
                fora = std::max(
                    {fora, std::abs(p.x), std::abs(p.y), std::abs(p.x - w), std::abs(p.y - h)});
    const auto celulas = [&](double de, double ate, int passo) {
        return std::pair{static_cast<long long>(std::floor((de - fora) / passo)) - 1,
                         static_cast<long long>(std::ceil((ate + fora) / passo)) + 1};
    };
    const auto [i0, i1] = celulas(area.left(), area.right(), w);
    const auto [j0, j1] = celulas(area.top(), area.bottom(), h);
    // Lines across the plane: each copy that the paving makes is tried once, and met once.
    std::set<std::pair<long long, long long>> vistas;
    for (const Elemento &e : s.elementos) {
        if (!e.reta)
            continue;
        // The copies of an upright line differ only by whole cells across, those of a level one
        // by whole cells down; a slanting one is tried from every cell.
        const bool vertical = e.de.x == e.ate.x, horizontal = e.de.y == e.ate.y;
        const long long ja = vertical ? 0 : j0, jb = vertical ? 0 : j1;
        const long long ia = horizontal ? 0 : i0, ib = horizontal ? 0 : i1;
        for (long long j = ja; j <= jb; ++j)
            for (long long i = ia; i <= ib; ++i) {
                Elemento c = e;
                for (PontoR *p : {&c.de, &c.ate}) {
                    p->x += double(i) * w;
                    p->y += double(j) * h;
                }
                const auto parte = Corta(c.de, c.ate, true, area);
                if (!parte || !vistas.insert(ChaveDaReta(c.de, c.ate)).second)
                    continue;
                c.de = parte->de;
                c.ate = parte->ate;
                c.reta = false;
                faz(c);
            }
    }
    for (long long j = j0; j <= j1; ++j)
        for (long long i = i0; i <= i1; ++i)
            for (const Elemento &e : s.elementos) {
                if (e.reta)
                    continue;
                const double dx = double(i) * w, dy = double(j) * h;
                Elemento c = e;
                if (e.tipo == TipoElemento::Rotacao) {
                    c.centro = {e.centro.x + dx, e.centro.y + dy};
                    if (c.centro.x >= area.left() && c.centro.x < area.right() &&
                        c.centro.y >= area.top() && c.centro.y < area.bottom())
                        faz(c);
                    continue;
                }
                const auto parte =
                    Corta({e.de.x + dx, e.de.y + dy}, {e.ate.x + dx, e.ate.y + dy}, false, area);
                if (!parte)
                    continue;
                c.de = parte->de;
                c.ate = parte->ate;
                faz(c);
            }
}

} // namespace tessamura
