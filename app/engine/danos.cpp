#include "danos.h"

#include <algorithm>
#include <limits>

namespace tessamura {

namespace {

constexpr int32_t Lado = MapaDeDanos::Lado;

// The canvas pixels that the rectangles `retangulos` (on a canvas of size `tela`) touch, in whole
// tiles: few rectangles, in the order that a region keeps them.
QRegion EmLadrilhos(const std::vector<QRect> &retangulos, QSize tela) {
    const int32_t colunas = (tela.width() + Lado - 1) / Lado;
    const int32_t linhas = (tela.height() + Lado - 1) / Lado;
    if (colunas <= 0 || linhas <= 0)
        return {};
    std::vector<uint8_t> marcas(size_t(colunas) * size_t(linhas), 0);
    const QRect canvas(QPoint(0, 0), tela);
    for (const QRect &r : retangulos) {
        const QRect d = r & canvas;
        if (d.isEmpty())
            continue;
        for (int32_t ty = d.top() / Lado; ty <= d.bottom() / Lado; ++ty)
            std::fill_n(marcas.begin() + ty * colunas + d.left() / Lado,
                        d.right() / Lado - d.left() / Lado + 1, uint8_t{1});
    }
    // Each row of tiles is a band of one height, its marked runs left to right, none touching
    // the next: the form in which a region keeps its rectangles.
    std::vector<QRect> faixas;
    for (int32_t ty = 0; ty < linhas; ++ty)
        for (int32_t tx = 0; tx < colunas;) {
            if (!marcas[size_t(ty) * size_t(colunas) + size_t(tx)]) {
                ++tx;
                continue;
            }
            const int32_t inicio = tx;
            while (tx < colunas && marcas[size_t(ty) * size_t(colunas) + size_t(tx)])
                ++tx;
            faixas.push_back(QRect(inicio * Lado, ty * Lado, (tx - inicio) * Lado, Lado) & canvas);
        }
    QRegion regiao;
    regiao.setRects(faixas.data(), int(faixas.size()));
    return regiao;
}

// The canvas of size `tela` paved from (0, 0) with a picture of size `unidade`: where the
// rectangles `naParte` of that picture show. A picture so small that its changed rectangles
// outnumber the canvas's tiles changes them all.
QRegion NaTela(const std::vector<QRect> &naParte, QSize unidade, QSize tela) {
    if (naParte.empty() || unidade.isEmpty())
        return {};
    const int64_t copias = (int64_t(tela.width()) / unidade.width() + 1) *
                           (int64_t(tela.height()) / unidade.height() + 1);
    if (copias * int64_t(naParte.size()) * 4 >
        int64_t(tela.width()) * tela.height() / (Lado * Lado))
        return QRegion(QRect(QPoint(0, 0), tela));
    std::vector<QRect> naTela;
    for (int32_t oy = 0; oy < tela.height(); oy += unidade.height())
        for (int32_t ox = 0; ox < tela.width(); ox += unidade.width())
            for (const QRect &r : naParte)
                naTela.push_back(r.translated(ox, oy));
    return EmLadrilhos(naTela, tela);
}

} // namespace

MapaDeDanos::MapaDeDanos(const Mapa &mapa) {
    const Matriz &m = mapa.indices;
    parte_ = QSize(m.largura(), m.altura());
    colunas_ = (m.largura() + Lado - 1) / Lado;
    linhas_ = (m.altura() + Lado - 1) / Lado;
    const size_t n = size_t(colunas_) * size_t(linhas_);
    constexpr int32_t Nenhum = std::numeric_limits<int32_t>::max();
    std::vector<int32_t> x0(n, Nenhum), y0(n, Nenhum), x1(n, -1), y1(n, -1);
    // A map index is row * passo + column + 1. Neighbouring pixels mostly read neighbouring motif
    // pixels, so the row of the last index read usually gives the next one's without a division.
    const int64_t passo = mapa.passoMotivo;
    const double inverso = 1.0 / double(passo);
    for (int32_t y = 0; y < m.altura(); ++y) {
        const uint32_t *linha = m.Linha(y);
        const size_t base = size_t(y / Lado) * size_t(colunas_);
        for (int32_t x = 0; x < m.largura(); ++x) {
            if (linha[x] == IndiceVazio)
                continue;
            const int64_t indice = int64_t(linha[x]) - 1;
            // Exact in double (an index is below 2^31), and put right when it rounds across.
            int64_t my = int64_t(double(indice) * inverso);
            my -= my * passo > indice;
            my += (my + 1) * passo <= indice;
            const int32_t mx = int32_t(indice - my * passo);
            const size_t t = base + size_t(x / Lado);
            x0[t] = std::min(x0[t], mx);
            x1[t] = std::max(x1[t], mx);
            y0[t] = std::min(y0[t], int32_t(my));
            y1[t] = std::max(y1[t], int32_t(my));
        }
    }
    caixas_.resize(n);
    for (size_t t = 0; t < n; ++t)
        if (x1[t] >= 0)
            caixas_[t] = QRect(QPoint(x0[t], y0[t]), QPoint(x1[t], y1[t]));
}

Danos MapaDeDanos::Calcula(const QRect &mudanca, QSize tela) const {
    return Calcula(std::vector<QRect>{mudanca}, tela);
}

Danos MapaDeDanos::Calcula(const std::vector<QRect> &mudancas, QSize tela) const {
    Danos d;
    // Most boxes lie apart from the whole change, which one test tells. A tile is tried against
    // every rectangle of the change, so the test is made here, where it is inlined, on the
    // rectangles that hold a pixel.
    QRect toda;
    std::vector<QRect> cheios;
    cheios.reserve(mudancas.size());
    for (const QRect &r : mudancas)
        if (!r.isEmpty()) {
            toda |= r;
            cheios.push_back(r);
        }
    if (toda.isEmpty())
        return d;
    const auto cruzam = [](const QRect &a, const QRect &b) {
        return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
               b.top() <= a.bottom();
    };
    const QRect parte(QPoint(0, 0), parte_);
    for (int32_t ty = 0; ty < linhas_; ++ty)
        for (int32_t tx = 0; tx < colunas_; ++tx) {
            const QRect &caixa = caixas_[size_t(ty) * size_t(colunas_) + size_t(tx)];
            if (caixa.isNull() || !cruzam(caixa, toda))
                continue;
            if (std::any_of(cheios.begin(), cheios.end(),
                            [&](const QRect &r) { return cruzam(caixa, r); }))
                d.naParte.push_back(QRect(tx * Lado, ty * Lado, Lado, Lado) & parte);
        }
    d.naTela = NaTela(d.naParte, parte_, tela);
    return d;
}

Danos DanosDoMotivo(const QRect &mudanca, QSize motivo, QSize tela) {
    return DanosDoMotivo(std::vector<QRect>{mudanca}, motivo, tela);
}

Danos DanosDoMotivo(const std::vector<QRect> &mudancas, QSize motivo, QSize tela) {
    Danos d;
    for (const QRect &mudanca : mudancas) {
        const QRect r = mudanca & QRect(QPoint(0, 0), motivo);
        if (!r.isEmpty())
            d.naParte.push_back(r);
    }
    d.naTela = NaTela(d.naParte, motivo, tela);
    return d;
}

} // namespace tessamura
