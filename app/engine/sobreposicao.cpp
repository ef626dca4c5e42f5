#include "sobreposicao.h"

#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace tessamura {

namespace {

const QColor Escuro(20, 20, 20);
const QColor Claro(255, 255, 255, 210);

// The marks grow with the cell, so that small cells are not buried under them.
double Raio(QSize celula) {
    return std::clamp(std::min(celula.width(), celula.height()) / 12.0, 3.0, 8.0);
}

// Pixel (x, y) covers the square from (x, y) to (x + 1, y + 1): the point (x, y) of the pattern
// is that square's middle.
QPointF Ponto(PontoR p) {
    return {p.x + 0.5, p.y + 0.5};
}

// The mark of a turn centre of radius r: a lens for 2, a triangle for 3, a square for 4, a
// hexagon for 6, turned by the element's angle (counter-clockwise on the screen).
QPainterPath Marca(const Elemento &e, double r, const QTransform &lugar) {
    QPainterPath marca;
    const QPointF c = lugar.map(Ponto(e.centro));
    const double giro = e.angulo * M_PI / 180;
    const auto em = [&](double raio, double angulo) {
        return c + QPointF(raio * std::cos(angulo + giro), -raio * std::sin(angulo + giro));
    };
    if (e.ordem == 1) {
        // A centre without turns: a circle.
        marca.addEllipse(c, r * 0.8, r * 0.8);
        return marca;
    }
    if (e.ordem == 2) {
        // Two arcs meeting at points r either way along the angle.
        const QPointF a = em(r, 0), b = em(r, M_PI);
        const QPointF meio1 = em(r * 0.85, M_PI / 2), meio2 = em(r * 0.85, -M_PI / 2);
        marca.moveTo(a);
        marca.quadTo(meio1, b);
        marca.quadTo(meio2, a);
        return marca;
    }
    // A triangle points up, a square and a hexagon have level sides, before the element's turn;
    // so do the other polygons, as far as their number of sides lets them.
    const double primeiro = e.ordem % 2 ? M_PI / 2 : (e.ordem % 4 ? 0 : M_PI / e.ordem);
    const double raio = e.ordem == 3 ? r * 1.15 : (e.ordem == 4 ? r * 1.05 : r);
    QPolygonF poligono;
    for (int k = 0; k < e.ordem; ++k)
        poligono << em(raio, primeiro + 2 * M_PI * k / e.ordem);
    marca.addPolygon(poligono);
    marca.closeSubpath();
    return marca;
}

QPen Caneta(const QColor &cor, double largura, Qt::PenStyle estilo = Qt::SolidLine) {
    QPen caneta(cor, largura, estilo, Qt::FlatCap, Qt::MiterJoin);
    return caneta;
}

// Dashes of `traco` pixels with gaps of `vao`, whatever the pen's width.
QPen Tracejada(const QColor &cor, double largura, double traco, double vao) {
    QPen caneta(cor, largura, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    caneta.setDashPattern({traco / largura, vao / largura});
    return caneta;
}

} // namespace

void DesenhaSimetria(QPainter &pintor, const SimetriaDoPadrao &s, const QRectF &area,
                     const QTransform &lugar, double tamanho) {
    const int w = s.celula.width(), h = s.celula.height();
    if (w <= 0 || h <= 0 || area.isEmpty())
        return;
    const double r = Raio(s.celula);
    const auto leva = [&](std::vector<QLineF> &linhas) {
        if (!lugar.isIdentity())
            for (QLineF &l : linhas)
                l = lugar.map(l);
    };

    const QRectF perto = area.adjusted(-2 * r, -2 * r, 2 * r, 2 * r);
    pintor.save();
    pintor.setRenderHint(QPainter::Antialiasing, true);

    // The cell as it is paved: its borders run between the columns i W - 1/2 and rows j H - 1/2,
    // or along a border's strip alone, the strip's edges among them.
    std::vector<QLineF> bordas;
    const double topo = s.faixa ? std::max(area.top(), s.faixa->first) : area.top();
    const double fundo = s.faixa ? std::min(area.bottom(), s.faixa->second) : area.bottom();
    if (topo < fundo)
        for (long long i = static_cast<long long>(std::ceil((area.left() + 0.5) / w));
             i * w - 0.5 <= area.right(); ++i)
            bordas.emplace_back(Ponto({i * double(w) - 0.5, topo}),
                                Ponto({i * double(w) - 0.5, fundo}));
    if (!s.faixa)
        for (long long j = static_cast<long long>(std::ceil((area.top() + 0.5) / h));
             j * h - 0.5 <= area.bottom(); ++j)
            bordas.emplace_back(Ponto({area.left(), j * double(h) - 0.5}),
                                Ponto({area.right(), j * double(h) - 0.5}));
    else if (s.faixa->first < s.faixa->second)
        for (double y : {s.faixa->first, s.faixa->second})
            if (y >= area.top() && y <= area.bottom())
                bordas.emplace_back(Ponto({area.left(), y}), Ponto({area.right(), y}));
    leva(bordas);
    pintor.setPen(Caneta(QColor(255, 255, 255, 150), 2.2));
    pintor.drawLines(bordas.data(), int(bordas.size()));
    pintor.setPen(Tracejada(Escuro, 1.0, 1.5, 2.5));
    pintor.drawLines(bordas.data(), int(bordas.size()));

    std::vector<QLineF> espelhos, deslizamentos;
    std::vector<Elemento> centros;
    ElementosNaArea(s, perto, [&](const Elemento &e) {
        if (e.tipo == TipoElemento::Rotacao)
            centros.push_back(e);
        else
            (e.tipo == TipoElemento::Espelho ? espelhos : deslizamentos)
                .emplace_back(Ponto(e.de), Ponto(e.ate));
    });
    leva(espelhos);
    leva(deslizamentos);
    // Every light outline first, then every dark line, so that no outline cuts a dark line.
    pintor.setPen(Caneta(Claro, 4.2));
    pintor.drawLines(espelhos.data(), int(espelhos.size()));
    pintor.drawLines(deslizamentos.data(), int(deslizamentos.size()));
    pintor.setPen(Caneta(Escuro, 1.8));
    pintor.drawLines(espelhos.data(), int(espelhos.size()));
    pintor.setPen(Tracejada(Escuro, 1.8, 6, 4));
    pintor.drawLines(deslizamentos.data(), int(deslizamentos.size()));

    pintor.setPen(Caneta(Claro, 1.6));
    pintor.setBrush(Escuro);
    for (const Elemento &e : centros)
        pintor.drawPath(Marca(e, r * tamanho, lugar));
    pintor.restore();
}

QImage FazSobreposicao(const SimetriaDoPadrao &s, QSize tela) {
    QImage imagem(tela, QImage::Format_ARGB32_Premultiplied);
    if (imagem.isNull())
        return imagem;
    imagem.fill(Qt::transparent);
    QPainter pintor(&imagem);
    DesenhaSimetria(pintor, s, AreaDaFigura(tela));
    return imagem;
}

bool SobrepoeFaixa(const SimetriaDoPadrao &s, qint64 largura, qint64 y0, int n, QRgb *linhas,
                   qsizetype passo) {
    if (largura > std::numeric_limits<int>::max() / 4)
        return false;
    QImage faixa(int(largura), n, QImage::Format_ARGB32_Premultiplied);
    if (faixa.isNull())
        return false;
    faixa.fill(Qt::transparent);
    {
        QPainter pintor(&faixa);
        pintor.translate(0, -double(y0));
        DesenhaSimetria(pintor, s, QRectF(-0.5, double(y0) - 0.5, double(largura), n));
    }
    // Source over: each channel of the overlay, premultiplied, plus what shows through it.
    for (int y = 0; y < n; ++y) {
        const QRgb *de = reinterpret_cast<const QRgb *>(faixa.constScanLine(y));
        QRgb *para = linhas + y * passo;
        for (qint64 x = 0; x < largura; ++x) {
            const QRgb o = de[x];
            const uint a = qAlpha(o);
            if (a == 0)
                continue;
            const QRgb f = para[x];
            const auto mistura = [&](uint s, uint d) { return s + (d * (255 - a) + 127) / 255; };
            para[x] = qRgb(int(mistura(qRed(o), qRed(f))), int(mistura(qGreen(o), qGreen(f))),
                           int(mistura(qBlue(o), qBlue(f))));
        }
    }
    return true;
}

} // namespace tessamura
