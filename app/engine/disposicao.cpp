#include "disposicao.h"

#include "cores.h"
#include "lattice_hex.h"
#include "raster.h"
#include "rosetas.h"
#include "suave.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace tessamura {

namespace {

// The motif as a map names its pixels: by index plus one.
Motivo IndicesDe(const QImage &motivo) {
    return {nullptr, motivo.width(), motivo.height(),
            motivo.bytesPerLine() / qsizetype(sizeof(QRgb))};
}

Motivo CoresDe(const QImage &motivo) {
    return {reinterpret_cast<const uint32_t *>(motivo.constBits()), motivo.width(), motivo.height(),
            motivo.bytesPerLine() / qsizetype(sizeof(QRgb))};
}

// The tile's size for the sizes t: a border's cell, the square around a rosette's disc.
QSize Ladrilho(const Grupo &g, Tamanhos t) {
    return g.Dimensiona(t);
}

Falha SemMemoria(int64_t largura, int64_t altura) {
    return QStringLiteral(
               "there is not enough memory for the map of the %1 x %2 part that is shown")
        .arg(largura)
        .arg(altura);
}

// The construction of border g onto `plano`, the top-left part of its cell.
void ConstroiFaixa(const Grupo &g, const Tamanhos &t, const Motivo &motivo, Plano plano) {
    Construcao c;
    c.motivo = motivo;
    c.Bitmap = plano;
    c.Branco = IndiceVazio;
    c.JaBranca = true;
    c.Larg = t.Larg;
    c.Alt = t.Alt;
    c.Lado = t.Lado;
    g.Desenvolve(c);
}

// A border's canvas: the strip's cell part, the white rows above and below it.
void MapaDaFaixa(const Grupo &g, const Tamanhos &t, QSize celula, const Motivo &motivo, Matriz &m) {
    const int64_t topo = TopoDaFaixa(celula.height(), m.altura());
    const int32_t linhas = int32_t(std::min<int64_t>(celula.height(), m.altura() - topo));
    Plano plano = m.plano();
    plano.Preenche(IndiceVazio);
    ConstroiFaixa(g, t, motivo,
                  Plano(plano.Linha(int32_t(topo)), plano.largura, linhas, plano.passo));
}

// A rosette's canvas, its rows worked on every core.
void MapaDoDisco(const Grupo &g, const Tamanhos &t, const Motivo &motivo, Matriz &m) {
    Roseta r = RosetaDe(g.numero, t.Larg, t.Alt);
    r.R = t.Lado;
    const SetoresDaRoseta setores(r);
    const Figura f{m.largura(), m.altura()};
    Plano plano = m.plano();
    EmFaixas(m.altura(), [&](int32_t de, int32_t ate) {
        for (int32_t y = de; y < ate; ++y)
            setores.Linha(f, y, 0, f.largura, motivo, IndiceVazio, plano.Linha(y));
    });
}

} // namespace

int64_t TopoDaFaixa(int64_t celula, int64_t figura) {
    return celula >= figura ? 0 : (figura - celula) / 2;
}

Falha MapaDisposto(const Grupo &g, const Tamanhos &t, QSize tela, const QImage &motivo,
                   Matriz velha, std::shared_ptr<const Mapa> *mapa) {
    if (motivo.isNull() || tela.isEmpty())
        return QStringLiteral("the motif has no pixels");
    // Every index, plus one, must stay below 2^31 for the gather.
    if (qint64(motivo.bytesPerLine() / 4) * motivo.height() >= qint64(INT32_MAX))
        return QStringLiteral("a motif of %1 x %2 pixels has more pixels than a map can name")
            .arg(motivo.width())
            .arg(motivo.height());
    const QSize ladrilho = Ladrilho(g, t);
    // What the canvas repeats: a border's cell along the strip, with the rows above and below it;
    // a rosette's whole canvas.
    const QSize unidade =
        g.disposicao == Disposicao::Faixa ? QSize(ladrilho.width(), tela.height()) : tela;
    const QSize parte = unidade.boundedTo(tela);
    try {
        auto novo = std::make_shared<Mapa>();
        novo->indices = Matriz::Reaproveita(std::move(velha), parte.width(), parte.height(), false);
        if (novo->indices.Vazia())
            return SemMemoria(parte.width(), parte.height());
        novo->celula = unidade;
        novo->largMotivo = motivo.width();
        novo->altMotivo = motivo.height();
        novo->passoMotivo = motivo.bytesPerLine() / qsizetype(sizeof(QRgb));
        if (g.disposicao == Disposicao::Faixa)
            MapaDaFaixa(g, t, ladrilho, IndicesDe(motivo), novo->indices);
        else
            MapaDoDisco(g, t, IndicesDe(motivo), novo->indices);
        *mapa = std::move(novo);
        return std::nullopt;
    } catch (const std::bad_alloc &) {
        return SemMemoria(parte.width(), parte.height());
    }
}

SimetriaDoPadrao SimetriaDisposta(const Grupo &g, const Tamanhos &t, int64_t largura,
                                  int64_t altura) {
    SimetriaDoPadrao s;
    const QSize ladrilho = Ladrilho(g, t);
    std::vector<Elemento> elementos;
    if (g.Simetria)
        g.Simetria(t, nullptr, elementos);
    double dx = 0, dy = 0;
    if (g.disposicao == Disposicao::Faixa) {
        const int64_t topo = TopoDaFaixa(ladrilho.height(), altura);
        dy = double(topo);
        s.celula = QSize(ladrilho.width(), int(altura));
        s.faixa = std::pair{dy - 0.5, dy + ladrilho.height() - 0.5};
    } else {
        // The disc's centre, (W/2 - 1/2, H/2 - 1/2), where the tile has (R - 1/2, R - 1/2).
        dx = double(largura) / 2 - t.Lado;
        dy = double(altura) / 2 - t.Lado;
        s.celula = QSize(int(largura), int(altura));
        s.faixa = std::pair{0.0, 0.0}; // no cell: nothing repeats
    }
    for (Elemento &e : elementos) {
        for (PontoR *p : {&e.centro, &e.de, &e.ate}) {
            p->x += dx;
            p->y += dy;
        }
        s.elementos.push_back(e);
    }
    return s;
}

Falha ParteDisposta(const Grupo &g, const Tamanhos &t, const QImage &motivo, int64_t largura,
                    int64_t altura, LinhasDispostas *parte) {
    const QSize ladrilho = Ladrilho(g, t);
    LinhasDispostas p;
    p.altura = int32_t(altura);
    if (g.disposicao == Disposicao::Disco) {
        Roseta r = RosetaDe(g.numero, t.Larg, t.Alt);
        r.R = t.Lado;
        p.largura = int32_t(largura);
        p.linha = [setores = SetoresDaRoseta(r), f = Figura{largura, altura},
                   motivo](int32_t y, QRgb *destino) {
            setores.Linha(f, y, 0, f.largura, CoresDe(motivo), Branco, destino);
        };
        *parte = std::move(p);
        return std::nullopt;
    }
    // A border: the top-left part of its cell that the picture shows, on the strip's rows.
    const int32_t w = int32_t(std::min<int64_t>(ladrilho.width(), largura));
    const int64_t topo = TopoDaFaixa(ladrilho.height(), altura);
    const int32_t h = int32_t(std::min<int64_t>(ladrilho.height(), altura - topo));
    try {
        auto celula = std::make_shared<Matriz>(Matriz::Nova(w, h));
        if (celula->Vazia())
            return SemMemoria(w, h);
        ConstroiFaixa(g, t, IndicesDe(motivo), celula->plano());
        p.largura = w;
        p.linha = [celula, motivo, topo, w](int32_t y, QRgb *destino) {
            if (y < topo || y >= topo + celula->altura()) {
                std::fill(destino, destino + w, Branco);
                return;
            }
            Recolhe(celula->Linha(int32_t(y - topo)), w,
                    reinterpret_cast<const QRgb *>(motivo.constBits()), destino, w, w, 1, Branco);
        };
        *parte = std::move(p);
        return std::nullopt;
    } catch (const std::bad_alloc &) {
        return SemMemoria(w, h);
    }
}

std::unique_ptr<CopiasDoPadrao> CopiasDoGrupo(const Grupo &g, const Tamanhos &t, QSize figura) {
    if (g.disposicao == Disposicao::Disco) {
        Roseta r = RosetaDe(g.numero, t.Larg, t.Alt);
        r.R = t.Lado;
        return CopiasDaRoseta(r, Figura{figura.width(), figura.height()});
    }
    if (g.disposicao == Disposicao::Pavimento)
        return CopiasHexagonais(g.numero, t);
    return nullptr;
}

std::optional<Familia> FamiliaDe(const Grupo &g) {
    if (g.disposicao == Disposicao::Disco)
        return Familia::Rosetas;
    if (g.numero >= 13 && g.numero <= 17)
        return Familia::Hexagonais;
    return std::nullopt;
}

void Suaviza(const CopiasDoPadrao &copias, const QImage &motivo, int64_t y, int64_t x0, int64_t x1,
             QRgb *linha) {
    const Amostrador amostra = AmostradorDe(motivo);
    for (int64_t x = x0; x < x1; ++x) {
        const std::optional<Movimento> m = copias.NoPixel(x, y);
        if (!m || PorPassosInteiros(*m))
            continue;
        const PontoR q = (*m)({double(x), double(y)});
        // Where the point rounds outside the motif the pixel keeps what the map gives it (for a
        // rosette white, as the formula has it).
        const double px = std::nearbyint(q.x), py = std::nearbyint(q.y);
        if (px < 0 || py < 0 || px >= motivo.width() || py >= motivo.height())
            continue;
        linha[x - x0] = amostra.Em(q.x, q.y);
    }
}

} // namespace tessamura
