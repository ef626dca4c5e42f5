// Drawing: strokes on the canvas go into the motif pixels that the canvas shows, the pen's width,
// soft edge and eraser, and the history that takes changes back and puts them back byte for byte.
#include "disposicao.h"
#include "fixtures.h"
#include "rosetas.h"
#include "sonda.h"

#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <random>

#include <unistd.h>

namespace tessamura {
namespace {

using teste::EsperaQuadro;
using teste::MotivoAleatorio;
using teste::Px;
using teste::Quadro;
using teste::QuadroDe;
using teste::Sobre;

constexpr QRgb Vermelho = 0xFFE02010;

// The motif pixel that canvas pixel (x, y) shows, from the map as the tests read it: the motif
// repeated for Toro; none where the cell is white.
std::optional<QPoint> MostraNaTela(const Motor &m, int x, int y) {
    const auto mapa = SondaDoMotor::MapaAtual(m);
    if (!mapa)
        return QPoint(x % m.Motivo().width(), y % m.Motivo().height());
    const Matriz &i = mapa->indices;
    const uint32_t v = i.Linha(y % i.altura())[x % i.largura()];
    if (v == IndiceVazio)
        return std::nullopt;
    const qsizetype indice = qsizetype(v) - 1;
    return QPoint(int(indice % mapa->passoMotivo), int(indice / mapa->passoMotivo));
}

// The distance from the point p to the segment from a to b.
double Distancia(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double l2 = QPointF::dotProduct(d, d);
    const double t = l2 > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / l2, 0.0, 1.0) : 0.0;
    const QPointF e = p - (a + t * d);
    return std::sqrt(QPointF::dotProduct(e, e));
}

// What the tests' own reading says a pen of `largura` covers of a stroke through `pontos` on a
// plane of `tamanho`: the painter's one-pixel line for the thin pen, else every pixel whose
// centre lies within largura / 2 of a segment.
QImage Coberto(const std::vector<QPoint> &pontos, int largura, QSize tamanho) {
    QImage coberto(tamanho, QImage::Format_RGB32);
    coberto.fill(Qt::black);
    if (largura <= 1) {
        for (size_t i = 1; i < pontos.size(); ++i) {
            QPainter p(&coberto);
            p.setPen(QPen(Qt::white, 0));
            p.drawLine(pontos[i - 1], pontos[i]);
        }
        return coberto;
    }
    for (int y = 0; y < tamanho.height(); ++y)
        for (int x = 0; x < tamanho.width(); ++x)
            for (size_t i = 1; i < pontos.size(); ++i)
                if (Distancia(QPointF(x, y), pontos[i - 1], pontos[i]) <= largura / 2.0)
                    coberto.setPixel(x, y, 0xFFFFFFFF);
    return coberto;
}

void TracaNaTela(Motor &m, const std::vector<QPoint> &pontos) {
    ASSERT_FALSE(m.Image2MouseDown(Botao::Esquerdo, pontos[0].x(), pontos[0].y()));
    for (size_t i = 1; i < pontos.size(); ++i)
        ASSERT_FALSE(m.Image2MouseMove(pontos[i].x(), pontos[i].y()));
    m.Image2MouseUp();
}

void TracaNaMiniatura(Motor &m, const std::vector<QPoint> &pontos) {
    ASSERT_FALSE(m.Image1MouseDown(Botao::Esquerdo, pontos[0].x(), pontos[0].y()));
    for (size_t i = 1; i < pontos.size(); ++i)
        ASSERT_FALSE(m.Image1MouseMove(pontos[i].x(), pontos[i].y()));
    m.Image1MouseUp();
}

// Whether a stroke through `pontos` with a pen of `largura` must show the pen's colour at canvas
// pixel (x, y), which the tests' own reading says it covers (`coberto`). In a copy by whole steps,
// every covered pixel; in a turned copy, whose stroke is laid in the motif and shown through the
// copy's rounding, those farther than 1.5 pixels inside its edge, but for a seam's pixels, which
// show a motif pixel away from their copy's point.
bool DeveMostrarACaneta(const Motor &m, const CopiasDoPadrao *copias, const QImage &coberto,
                        const std::vector<QPoint> &pontos, int largura, int x, int y) {
    if (Px(coberto, x, y) != 0xFFFFFFFF)
        return false;
    const std::optional<Movimento> copia = copias ? copias->NoPixel(x, y) : std::nullopt;
    if (!copia || PorPassosInteiros(*copia))
        return true;
    const auto p = MostraNaTela(m, x, y);
    const PontoR q = (*copia)({double(x), double(y)});
    if (!p || std::abs(q.x - p->x()) > 1 || std::abs(q.y - p->y()) > 1)
        return false;
    for (size_t i = 1; i < pontos.size(); ++i)
        if (Distancia(QPointF(x, y), pontos[i - 1], pontos[i]) <= largura / 2.0 - 1.5)
            return true;
    return false;
}

// The memory the process holds now, in bytes; none when /proc/self/statm cannot be read.
std::optional<qint64> MemoriaResidente() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> campos = statm.readAll().split(' ');
    bool numero = false;
    const qint64 paginas = campos.size() > 1 ? campos[1].trimmed().toLongLong(&numero) : 0;
    if (!numero || paginas <= 0)
        return std::nullopt;
    return paginas * sysconf(_SC_PAGESIZE);
}

struct CasoDaTela {
    QSize motivo, tela;
    int largura;
};

// What you see is where you draw: in every group, for motifs square and not, and for a cell
// larger than the canvas, every pixel that the pen passed over shows the pen's colour where it
// shows the motif, every pixel that changed shows a pixel the stroke wrote, and the canvas is
// the whole construction of the new motif.
TEST(Desenho, AStrokeOnTheCanvasShowsWhereThePenPassedAndInEveryCopy) {
    const CasoDaTela casos[] = {
        {{60, 60}, {400, 300}, 1},   // square, cells repeated
        {{47, 30}, {400, 300}, 5},   // odd, not square, a wider pen
        {{240, 210}, {300, 260}, 4}, // cells larger than the canvas: only their corner shows
    };
    uint32_t semente = 7;
    for (const CasoDaTela &c : casos)
        for (int grupo = 1; grupo <= int(Grupos().size()); ++grupo) {
            SCOPED_TRACE(testing::Message() << "group " << grupo << ", motif " << c.motivo.width()
                                            << "x" << c.motivo.height() << ", pen " << c.largura);
            Motor m(c.tela);
            ASSERT_FALSE(
                m.UsaMotivo(MotivoAleatorio(c.motivo.width(), c.motivo.height(), semente++)));
            ASSERT_FALSE(m.Clica(grupo));
            Caneta caneta;
            caneta.cor = Vermelho;
            caneta.largura = c.largura;
            m.DefineCaneta(caneta);
            const QImage antes = m.Tela().copy(), motivoAntes = m.Motivo().copy();
            // Across a cell's edges, and past the canvas's right edge.
            const std::vector<QPoint> pontos{{20, 15},
                                             {c.tela.width() / 2, c.tela.height() / 3},
                                             {c.tela.width() / 3, c.tela.height() - 20},
                                             {c.tela.width() + 40, c.tela.height() / 2}};
            const auto copias = CopiasDoGrupo(m.GrupoAtual(), m.TamanhosDoBotao(), c.tela);
            TracaNaTela(m, pontos);
            const QImage coberto = Coberto(pontos, c.largura, c.tela);
            int cobertos = 0;
            for (int y = 0; y < c.tela.height(); ++y)
                for (int x = 0; x < c.tela.width(); ++x) {
                    const auto p = MostraNaTela(m, x, y);
                    if (p &&
                        DeveMostrarACaneta(m, copias.get(), coberto, pontos, c.largura, x, y)) {
                        ++cobertos;
                        ASSERT_EQ(Px(m.Tela(), x, y), Vermelho) << x << ", " << y;
                    }
                    if (Px(m.Tela(), x, y) != Px(antes, x, y)) {
                        ASSERT_TRUE(p) << x << ", " << y;
                        ASSERT_EQ(Px(m.Motivo(), p->x(), p->y()), Vermelho) << x << ", " << y;
                        ASSERT_NE(Px(motivoAntes, p->x(), p->y()), Vermelho);
                    }
                }
            // The thin pen in a turned copy has no pixel 1.5 pixels inside its edge.
            if (!(grupo >= 13 && grupo <= 17 && c.largura < 4))
                EXPECT_GT(cobertos, 100);
            // The canvas is the pattern of the motif as the stroke left it.
            Motor inteira(c.tela);
            ASSERT_FALSE(inteira.UsaMotivo(m.Motivo().copy()));
            ASSERT_FALSE(inteira.Clica(grupo));
            ASSERT_EQ(m.Tela(), inteira.Tela());
        }
}

// Borders and rosettes are patterns of the same map: drawing on their canvas shows where the pen
// passed, the canvas is their whole construction of the new motif, and undo gives it back.
TEST(Desenho, BordersAndRosettesAreDrawnOnAndTakenBackLikeTheGroups) {
    for (const int numero : {19, 20, 23, 25, NumeroDaRoseta(1, false), NumeroDaRoseta(5, false),
                             NumeroDaRoseta(6, true), NumeroDaRoseta(12, true)}) {
        SCOPED_TRACE(numero);
        Motor m(QSize(400, 300));
        ASSERT_FALSE(m.UsaMotivo(MotivoAleatorio(90, 70, uint32_t(numero))));
        ASSERT_FALSE(m.Clica(numero));
        Caneta caneta;
        caneta.cor = Vermelho;
        caneta.largura = 6;
        m.DefineCaneta(caneta);
        const Quadro antes = QuadroDe(m);
        const std::vector<QPoint> pontos{{10, 150}, {200, 120}, {390, 160}, {210, 200}};
        const auto copias = CopiasDoGrupo(m.GrupoAtual(), m.TamanhosDoBotao(), QSize(400, 300));
        TracaNaTela(m, pontos);
        const QImage coberto = Coberto(pontos, caneta.largura, QSize(400, 300));
        int cobertos = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                if (MostraNaTela(m, x, y) &&
                    DeveMostrarACaneta(m, copias.get(), coberto, pontos, caneta.largura, x, y)) {
                    ++cobertos;
                    ASSERT_EQ(Px(m.Tela(), x, y), Vermelho) << x << ", " << y;
                }
        EXPECT_GT(cobertos, 100);
        Motor inteira(QSize(400, 300));
        ASSERT_FALSE(inteira.UsaMotivo(m.Motivo().copy()));
        ASSERT_FALSE(inteira.Clica(numero));
        ASSERT_EQ(m.Tela(), inteira.Tela());
        const Quadro depois = QuadroDe(m);
        ASSERT_FALSE(m.Desfaz());
        EsperaQuadro(m, antes);
        ASSERT_FALSE(m.Refaz());
        EsperaQuadro(m, depois);
    }
}

// The coverage, as a level of 255, that a pen gives a pixel whose centre lies at distance d from
// its segment, by the tests' own reading of the pen: a hard pen all of every pixel within
// largura / 2; a soft one all within largura / 2 - 1/2, falling linearly to nothing at
// largura / 2 + 1/2.
int CoberturaDaCaneta(const Caneta &c, double d) {
    const double r = c.largura / 2.0;
    if (!c.suave)
        return d <= r ? 255 : 0;
    const double v = r + 0.5 - d;
    return v <= 0 ? 0 : (v >= 1 ? 255 : int(std::nearbyint(v * 255)));
}

// The largest coverage that any segment of the stroke through `pontos` gives the point p.
int CoberturaDoTraco(const Caneta &c, const std::vector<QPointF> &pontos, QPointF p) {
    int a = 0;
    for (size_t i = 1; i < pontos.size(); ++i)
        a = std::max(a, CoberturaDaCaneta(c, Distancia(p, pontos[i - 1], pontos[i])));
    return a;
}

std::vector<QPointF> EmPontosR(const std::vector<QPoint> &pontos) {
    return {pontos.begin(), pontos.end()};
}

// Where every copy moves the motif by whole steps (Toro, groups 1 to 12, the borders, the
// rosettes whose turns are quarter turns), a stroke on the canvas changes exactly the motif
// pixels that the canvas pixels under the pen show, each to the largest coverage that any of
// them got: worked out here from the pixels' centres and the segments, so a pen that painted
// more of the motif than it passed over, or less, or at other coverages, fails it.
TEST(Desenho, InCopiesByWholeStepsAStrokeChangesExactlyThePensFootprint) {
    std::vector<int> numeros;
    for (int g = 1; g <= 12; ++g)
        numeros.push_back(g);
    for (int g = 18; g <= 25; ++g)
        numeros.push_back(g);
    numeros.push_back(NumeroDaRoseta(4, false));
    numeros.push_back(NumeroDaRoseta(2, true));
    struct Caso {
        QSize motivo, tela;
        int largura;
        bool suave;
    };
    const Caso casos[] = {{{47, 30}, {400, 300}, 5, false},
                          {{47, 30}, {400, 300}, 9, true},
                          {{240, 210}, {300, 260}, 4, true}};
    uint32_t semente = 40;
    for (const Caso &caso : casos)
        for (const int numero : numeros) {
            SCOPED_TRACE(testing::Message() << "pattern " << numero << ", pen " << caso.largura
                                            << (caso.suave ? " soft" : " hard"));
            Motor m(caso.tela);
            ASSERT_FALSE(
                m.UsaMotivo(MotivoAleatorio(caso.motivo.width(), caso.motivo.height(), semente++)));
            ASSERT_FALSE(m.Clica(numero));
            Caneta caneta;
            caneta.cor = Vermelho;
            caneta.largura = caso.largura;
            caneta.suave = caso.suave;
            m.DefineCaneta(caneta);
            const int w = caso.tela.width(), h = caso.tela.height();
            const std::vector<QPoint> pontos{
                {20, 15}, {w / 2, h / 3}, {w / 3, h - 20}, {w + 40, h / 2}};
            const QImage antes = m.Motivo().copy();
            // Before the stroke: which motif pixel each canvas pixel shows.
            std::vector<std::optional<QPoint>> mostra(size_t(w) * h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    mostra[size_t(y) * w + x] = MostraNaTela(m, x, y);
            TracaNaTela(m, pontos);
            std::vector<int> cobertura(size_t(antes.width()) * antes.height(), 0);
            const std::vector<QPointF> pr = EmPontosR(pontos);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (const auto p = mostra[size_t(y) * w + x]) {
                        int &a = cobertura[size_t(p->y()) * antes.width() + p->x()];
                        a = std::max(a, CoberturaDoTraco(caneta, pr, QPointF(x, y)));
                    }
            int mudados = 0;
            for (int y = 0; y < antes.height(); ++y)
                for (int x = 0; x < antes.width(); ++x) {
                    const int a = cobertura[size_t(y) * antes.width() + x];
                    const QRgb esperado = a ? Sobre(Px(antes, x, y), Vermelho, a) : Px(antes, x, y);
                    mudados += a > 0;
                    ASSERT_EQ(Px(m.Motivo(), x, y), esperado) << x << ", " << y << ": " << a;
                }
            EXPECT_GT(mudados, 50);
        }
}

// The soft edge, sampled across the pen: on a white motif with a black pen in Toro, a motif
// pixel at distance d from a slanting segment is 255 minus the formula's coverage at d.
TEST(Desenho, TheSoftEdgeFallsAsItsFormulaAcrossThePensLastPixel) {
    for (const int largura : {1, 4, 9, 32}) {
        SCOPED_TRACE(largura);
        Motor m(QSize(300, 300));
        ASSERT_FALSE(m.NovoMotivo(QSize(300, 300)));
        ASSERT_FALSE(m.Clica(18));
        Caneta c;
        c.largura = largura;
        c.suave = true;
        m.DefineCaneta(c);
        const QPointF a(50, 140), b(250, 175);
        TracaNaTela(m, {a.toPoint(), b.toPoint()});
        const double r = largura / 2.0;
        int cinzas = 0;
        // Columns well within the segment's ends, every row near it.
        for (int x = 100; x <= 200; ++x)
            for (int y = 100; y <= 220; ++y) {
                const double d = Distancia(QPointF(x, y), a, b);
                int esperado;
                if (d <= r - 0.5)
                    esperado = 0;
                else if (d >= r + 0.5)
                    esperado = 255;
                else
                    esperado = 255 - int(std::nearbyint((r + 0.5 - d) * 255));
                cinzas += esperado > 0 && esperado < 255;
                ASSERT_EQ(qRed(Px(m.Motivo(), x, y)), esperado) << x << ", " << y << ": " << d;
            }
        EXPECT_GT(cinzas, 150);
    }
}

// The copies as the stroke reads them agree with the construction: the motif pixel that each
// canvas pixel shows lies near the point that its copy's motion gives. A rosette rounds once, so
// every pixel is the nearest. A hexagonal cell's pixel is rounded at each triangle copy it passes
// through, and along the seams the construction closes them with a neighbour's pixel or reads a
// pixel held at the motif's edge: there the pixel lies farther, on a few per cent of the canvas
// (figures printed).
TEST(Desenho, TheCopiesAgreeWithThePixelsTheConstructionShows) {
    struct Caso {
        int numero;
        double limite;
    };
    const Caso casos[] = {{13, 1.5},
                          {14, 1.5},
                          {15, 1.5},
                          {16, 1.5},
                          {17, 1.5},
                          {NumeroDaRoseta(5, false), 0.71},
                          {NumeroDaRoseta(60, true), 0.71}};
    for (const QSize motivo : {QSize(200, 200), QSize(77, 53)})
        for (const Caso &caso : casos) {
            SCOPED_TRACE(testing::Message() << "pattern " << caso.numero << ", motif "
                                            << motivo.width() << "x" << motivo.height());
            const QSize tela(600, 500);
            Motor m(tela);
            ASSERT_FALSE(m.NovoMotivo(motivo));
            ASSERT_FALSE(m.Clica(caso.numero));
            const auto copias = CopiasDoGrupo(m.GrupoAtual(), m.TamanhosDoBotao(), tela);
            ASSERT_TRUE(copias);
            double pior = 0;
            int longe = 0, mostrados = 0;
            for (int y = 0; y < tela.height(); ++y)
                for (int x = 0; x < tela.width(); ++x) {
                    const auto p = MostraNaTela(m, x, y);
                    if (!p)
                        continue;
                    const auto mov = copias->NoPixel(x, y);
                    ASSERT_TRUE(mov) << x << ", " << y;
                    const PontoR q = (*mov)({double(x), double(y)});
                    const double e = std::hypot(q.x - p->x(), q.y - p->y());
                    // Clamped at the motif's edge, a point outside it shows the edge's pixel.
                    if (q.x < -0.5 || q.y < -0.5 || q.x > motivo.width() - 0.5 ||
                        q.y > motivo.height() - 0.5)
                        continue;
                    ++mostrados;
                    pior = std::max(pior, e);
                    longe += e > caso.limite;
                }
            RecordProperty("pior", std::to_string(pior));
            std::printf("pattern %d motif %dx%d: farthest %.3f px, %d of %d beyond %.2f\n",
                        caso.numero, motivo.width(), motivo.height(), pior, longe, mostrados,
                        caso.limite);
            if (caso.numero > 100)
                EXPECT_EQ(longe, 0);
            else
                EXPECT_LE(longe * 100, mostrados * 7);
            EXPECT_GT(mostrados, 8000);
        }
}

// Light pixels (red channel 128 or more) with all eight neighbours dark: the holes of a sieve.
// `fora`, when given, tells the pixels not to count.
int Buracos(const QImage &imagem, QRect area, const std::function<bool(int, int)> &fora = nullptr) {
    area &= imagem.rect().adjusted(1, 1, -1, -1);
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qRed(Px(imagem, x, y)) < 128 || (fora && fora(x, y)))
                continue;
            bool cercado = true;
            for (int dy = -1; dy <= 1 && cercado; ++dy)
                for (int dx = -1; dx <= 1 && cercado; ++dx)
                    cercado = (dx == 0 && dy == 0) || qRed(Px(imagem, x + dx, y + dy)) < 128;
            n += cercado;
        }
    return n;
}

// A stroke across turned copies (every hexagonal group, rosettes of 5, 7, 12 and 60 turns, and
// two with mirrors) is laid in the motif whole: the motif and the canvas have no holes, and in
// every copy, every canvas pixel farther than 1.5 pixels inside the stroke's edge shows the pen's
// colour. The hexagonal constructions close their seams with a neighbour's pixel, or read a
// pixel held at the motif's edge, so a seam's pixel may show a motif pixel away from its copy's
// point: those are left out of the canvas's count (the smooth sampler has no seams).
TEST(Desenho, AStrokeAcrossTurnedCopiesHasNoHolesInAnyCopy) {
    const int numeros[] = {13,
                           14,
                           15,
                           16,
                           17,
                           NumeroDaRoseta(5, false),
                           NumeroDaRoseta(7, false),
                           NumeroDaRoseta(12, false),
                           NumeroDaRoseta(60, false),
                           NumeroDaRoseta(6, true),
                           NumeroDaRoseta(12, true)};
    for (const int numero : numeros)
        for (const bool suave : {false, true}) {
            SCOPED_TRACE(testing::Message() << "pattern " << numero << (suave ? " soft" : " hard"));
            const QSize tela(600, 500);
            Motor m(tela);
            ASSERT_FALSE(m.NovoMotivo(QSize(200, 200)));
            ASSERT_FALSE(m.Clica(numero));
            Caneta c;
            c.cor = Preto;
            c.largura = suave ? 9 : 14;
            c.suave = suave;
            m.DefineCaneta(c);
            const auto copias = CopiasDoGrupo(m.GrupoAtual(), m.TamanhosDoBotao(), tela);
            ASSERT_TRUE(copias);
            // Through many copies of the cell, or round the rosette's centre.
            const std::vector<QPoint> pontos{{120, 140}, {480, 170}, {330, 420}, {150, 330}};
            std::vector<QPointF> pr = EmPontosR(pontos);
            // Each canvas pixel's copy and the point it gives; whether it is a seam's.
            std::vector<std::optional<Movimento>> copia(size_t(tela.width()) * tela.height());
            std::vector<char> costura(copia.size(), 0);
            int costuras = 0;
            for (int y = 0; y < tela.height(); ++y)
                for (int x = 0; x < tela.width(); ++x) {
                    const auto p = MostraNaTela(m, x, y);
                    if (!p)
                        continue;
                    const size_t i = size_t(y) * tela.width() + x;
                    copia[i] = copias->NoPixel(x, y);
                    ASSERT_TRUE(copia[i]);
                    const PontoR q = (*copia[i])({double(x), double(y)});
                    costura[i] = std::abs(q.x - p->x()) > 1 || std::abs(q.y - p->y()) > 1;
                    costuras += costura[i];
                }
            // The motif's stroke: each segment carried whole by each turned copy that the pen
            // passed over along it. (A copy by whole steps takes the pixels under the pen within
            // it, as the groups of whole steps do.)
            std::vector<std::pair<QPointF, QPointF>> noMotivo;
            for (size_t k = 1; k < pr.size(); ++k) {
                std::vector<Movimento> passou;
                for (int y = 0; y < tela.height(); ++y)
                    for (int x = 0; x < tela.width(); ++x)
                        if (const auto &mov = copia[size_t(y) * tela.width() + x];
                            mov && !PorPassosInteiros(*mov) &&
                            CoberturaDaCaneta(c, Distancia(QPointF(x, y), pr[k - 1], pr[k])) &&
                            std::find(passou.begin(), passou.end(), *mov) == passou.end())
                            passou.push_back(*mov);
                for (const Movimento &t : passou) {
                    const PontoR a = t({pr[k - 1].x(), pr[k - 1].y()}),
                                 b = t({pr[k].x(), pr[k].y()});
                    noMotivo.push_back({QPointF(a.x, a.y), QPointF(b.x, b.y)});
                }
            }
            TracaNaTela(m, pontos);
            // A hole is one where the pen covers all of a pixel (within largura / 2 of the motif's
            // stroke, for a soft pen largura / 2 - 1/2); in the soft edge, where the rounding of
            // two copies meets, a lighter pixel may stand between darker ones.
            const double alcance = c.largura / 2.0 - (suave ? 0.5 : 0);
            const auto longe = [&](PontoR q) {
                for (const auto &[a, b] : noMotivo)
                    if (Distancia(QPointF(q.x, q.y), a, b) <= alcance)
                        return false;
                return true;
            };
            EXPECT_EQ(Buracos(m.Motivo(), m.Motivo().rect(),
                              [&](int x, int y) {
                                  return longe({double(x), double(y)});
                              }),
                      0);
            const int naTela = Buracos(m.Tela(), m.Tela().rect(), [&](int x, int y) {
                const size_t i = size_t(y) * tela.width() + x;
                return costura[i] || !copia[i] || longe((*copia[i])({double(x), double(y)}));
            });
            // A rosette rounds once. A hexagonal cell's pixel has passed through several rounded
            // copies, and where two copies meet on the canvas the pixels either side may show
            // motif pixels a pixel apart; the pixels the pen covers take it into the pixels they
            // show as well, so none is left light among dark ones.
            EXPECT_EQ(naTela, 0);
            std::printf("pattern %d%s: light pixels ringed by dark: %d in the motif, %d on the "
                        "canvas (%d where the pen covers all)\n",
                        numero, suave ? " soft" : " hard", Buracos(m.Motivo(), m.Motivo().rect()),
                        Buracos(m.Tela(), m.Tela().rect()), naTela);
            const double dentro = c.largura / 2.0 - (suave ? 0.5 : 0) - 1.5;
            int conferidos = 0;
            for (int y = 0; y < tela.height(); ++y)
                for (int x = 0; x < tela.width(); ++x) {
                    const size_t i = size_t(y) * tela.width() + x;
                    if (!copia[i] || costura[i])
                        continue;
                    const PontoR q = (*copia[i])({double(x), double(y)});
                    bool fundo = false;
                    for (const auto &[a, b] : noMotivo)
                        fundo = fundo || Distancia(QPointF(q.x, q.y), a, b) <= dentro;
                    if (!fundo)
                        continue;
                    ++conferidos;
                    ASSERT_EQ(Px(m.Tela(), x, y), Preto) << x << ", " << y;
                }
            EXPECT_GT(conferidos, 2000);
            // The seams are a few of the pixels: none for a rosette.
            if (numero > 100)
                EXPECT_EQ(costuras, 0);
            std::printf("pattern %d: %d canvas pixels checked, %d seam pixels\n", numero,
                        conferidos, costuras);
        }
}

// The same pixels in every copy: a stroke drawn on a turned copy of C6 (the sector turned by 120
// degrees) lays in the motif what the pen lays along that segment carried into the motif by the
// rosette's own turn, worked out here; and what the same stroke drawn on the unturned sector
// lays, its ends there rounded to the mouse's whole pixels, differs from it only in the pen's
// last pixel, where that rounding moves the edge (figures printed).
TEST(Desenho, AStrokeOnATurnedCopyLaysWhatTheUnturnedCopyLays) {
    const QSize tela(600, 500);
    const int numero = NumeroDaRoseta(6, false);
    // The disc's centre (299.5, 249.5); a wedge of 60 degrees from the motif's top-left corner.
    const std::complex<long double> centro(299.5L, 249.5L), canto(-0.5L, -0.5L);
    const auto noMotivo = [&](QPointF p, int setor) {
        const std::complex<long double> z =
            (std::complex<long double>(p.x(), p.y()) - centro) *
                std::polar(1.0L, -setor * std::numbers::pi_v<long double> / 3) +
            canto;
        return QPointF(double(z.real()), double(z.imag()));
    };
    for (const bool suave : {false, true}) {
        SCOPED_TRACE(suave ? "soft" : "hard");
        Caneta c;
        c.cor = Preto;
        c.largura = suave ? 9 : 7;
        c.suave = suave;
        const auto traca = [&](const std::vector<QPoint> &pontos) {
            Motor m(tela);
            EXPECT_FALSE(m.NovoMotivo(QSize(200, 200)));
            EXPECT_FALSE(m.Clica(numero));
            m.DefineCaneta(c);
            TracaNaTela(m, pontos);
            return m.Motivo().copy();
        };
        // In the sector of 120 to 180 degrees, well inside it.
        const std::vector<QPoint> girado{{239, 284}, {178, 320}, {200, 350}};
        const QImage motivo = traca(girado);
        std::vector<QPointF> carregado;
        for (const QPoint p : girado)
            carregado.push_back(noMotivo(QPointF(p), 2));
        int pior = 0, pintados = 0;
        for (int y = 0; y < motivo.height(); ++y)
            for (int x = 0; x < motivo.width(); ++x) {
                const int a = CoberturaDoTraco(c, carregado, QPointF(x, y));
                pintados += a > 0;
                pior = std::max(pior, std::abs((255 - qRed(Px(motivo, x, y))) - a));
            }
        EXPECT_GT(pintados, 500);
        // A coverage's rounding, where the two sums of the distance differ in the last place.
        EXPECT_LE(pior, 1);
        // The unturned sector shows the motif shifted by (300, 250): the same segment there, its
        // ends rounded.
        std::vector<QPoint> reto;
        for (const QPointF p : carregado)
            reto.push_back((p + QPointF(300, 250)).toPoint());
        const QImage outro = traca(reto);
        const double r = c.largura / 2.0;
        int diferentes = 0, foraDaBorda = 0;
        for (int y = 0; y < motivo.height(); ++y)
            for (int x = 0; x < motivo.width(); ++x) {
                if (Px(motivo, x, y) == Px(outro, x, y))
                    continue;
                ++diferentes;
                double d = 1e9;
                for (size_t i = 1; i < carregado.size(); ++i)
                    d = std::min(d, Distancia(QPointF(x, y), carregado[i - 1], carregado[i]));
                // The ends moved by at most half a pixel's diagonal: the edge's last pixel.
                foraDaBorda += std::abs(d - r) > (suave ? 0.5 : 0) + 0.71;
            }
        std::printf("C6 %s pen: the turned copy's stroke against the carried segment: at most %d "
                    "levels apart; against the unturned copy's: %d of %d pixels differ, %d away "
                    "from the edge's last pixel\n",
                    suave ? "soft 9-px" : "hard 7-px", pior, diferentes, pintados, foraDaBorda);
        EXPECT_EQ(foraDaBorda, 0);
    }
}

// The default pen on the thumbnail draws the painter's one-pixel black line on the motif and the
// thumbnail, each clipped at its own edges, as it always has, also past the thumbnail's edges.
TEST(Desenho, TheDefaultPenOnTheThumbnailIsThePaintersLine) {
    std::mt19937 aleatorio(3);
    std::uniform_int_distribution<int> d(-60, 220);
    for (const QSize tamanho : {QSize(100, 100), QSize(160, 130), QSize(70, 40)}) {
        Motor m(QSize(300, 200));
        const QImage motivo = MotivoAleatorio(tamanho.width(), tamanho.height(), 5);
        ASSERT_FALSE(m.UsaMotivo(motivo));
        QImage esperado = m.Motivo().copy(), miniatura = m.Miniatura().copy();
        std::vector<QPoint> pontos;
        for (int i = 0; i < 40; ++i)
            pontos.push_back(QPoint(d(aleatorio), d(aleatorio)));
        TracaNaMiniatura(m, pontos);
        for (QImage *imagem : {&esperado, &miniatura}) {
            QPainter p(imagem);
            p.setPen(QPen(Qt::black, 0));
            for (size_t i = 1; i < pontos.size(); ++i)
                p.drawLine(pontos[i - 1], pontos[i]);
        }
        EXPECT_EQ(m.Motivo(), esperado);
        EXPECT_EQ(m.Miniatura(), miniatura);
    }
}

// A soft stroke over itself or across itself takes each pixel to the largest coverage that any
// part of it gave: going back over a stroke, or crossing it, never darkens it.
TEST(Desenho, ASoftStrokeNeverDarkensWhereItCrossesItself) {
    const auto traco = [](const std::vector<QPoint> &pontos, bool tela) {
        Motor m(QSize(200, 200));
        EXPECT_FALSE(m.UsaMotivo(teste::Solida(200, 200, 0xFFFFFFFF)));
        Caneta c;
        c.largura = 9;
        c.suave = true;
        m.DefineCaneta(c);
        if (tela)
            TracaNaTela(m, pontos);
        else
            TracaNaMiniatura(m, pontos);
        return m.Motivo().copy();
    };
    for (const bool tela : {false, true}) {
        SCOPED_TRACE(tela ? "canvas" : "thumbnail");
        const QImage ida = traco({{10, 20}, {60, 50}}, tela);
        // Soft: some pixels in between white and black.
        int cinzas = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                cinzas += qRed(Px(ida, x, y)) > 0 && qRed(Px(ida, x, y)) < 255;
        EXPECT_GT(cinzas, 20);
        EXPECT_EQ(traco({{10, 20}, {60, 50}, {10, 20}, {60, 50}}, tela), ida);
        // An X drawn in one stroke: where it crosses itself, the darker of its two parts, never
        // more.
        const QImage a = traco({{10, 10}, {80, 80}, {80, 10}}, tela),
                     b = traco({{80, 10}, {10, 80}}, tela);
        const QImage x = traco({{10, 10}, {80, 80}, {80, 10}, {10, 80}}, tela);
        for (int y = 0; y < 100; ++y)
            for (int xx = 0; xx < 100; ++xx)
                ASSERT_EQ(qRed(Px(x, xx, y)), std::min(qRed(Px(a, xx, y)), qRed(Px(b, xx, y))))
                    << xx << ", " << y;
    }
}

// The eraser paints back the picture last loaded, not white and not the built-in motif.
TEST(Desenho, TheEraserGivesBackTheLoadedPicturesPixels) {
    Motor m(QSize(300, 300));
    const QImage figura = MotivoAleatorio(120, 90, 11);
    ASSERT_FALSE(m.UsaMotivo(figura));
    ASSERT_FALSE(m.Clica(5));
    Caneta c;
    c.largura = 12;
    m.DefineCaneta(c);
    TracaNaMiniatura(m, {{5, 5}, {90, 60}, {20, 80}});
    ASSERT_NE(m.Motivo(), figura);
    c.borracha = true;
    c.largura = 20;
    m.DefineCaneta(c);
    TracaNaMiniatura(m, {{5, 5}, {90, 60}, {20, 80}});
    EXPECT_EQ(m.Motivo(), figura);
    // The canvas follows: the pattern of the picture again.
    Motor limpa(QSize(300, 300));
    ASSERT_FALSE(limpa.UsaMotivo(figura));
    ASSERT_FALSE(limpa.Clica(5));
    EXPECT_EQ(m.Tela(), limpa.Tela());
    // A new blank motif: the eraser paints white.
    ASSERT_FALSE(m.NovoMotivo(QSize(50, 40)));
    c.borracha = false;
    m.DefineCaneta(c);
    TracaNaMiniatura(m, {{0, 0}, {49, 39}});
    c.borracha = true;
    m.DefineCaneta(c);
    TracaNaMiniatura(m, {{0, 0}, {49, 39}});
    EXPECT_EQ(m.Motivo(), teste::Solida(50, 40, 0xFFFFFFFF));
}

// Undo gives back the motif, the thumbnail and the canvas byte for byte as they were before each
// change, and redo as they were after it, across strokes on either picture, loads and new motifs,
// in a long random chain of them with undos and redos in between.
TEST(Desenho, UndoAndRedoGiveEverythingBackByteForByte) {
    std::mt19937 aleatorio(12);
    const auto em = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(aleatorio); };
    Motor m(QSize(320, 260));
    ASSERT_FALSE(m.Clica(17));
    std::vector<Quadro> feitos{QuadroDe(m)}; // the state after each change still done
    std::vector<Quadro> desfeitos;           // after each change taken back, newest last
    for (int passo = 0; passo < 60; ++passo) {
        SCOPED_TRACE(passo);
        const int escolha = em(10);
        if (escolha < 2 && feitos.size() > 1) {
            ASSERT_FALSE(m.Desfaz());
            desfeitos.push_back(feitos.back());
            feitos.pop_back();
            EsperaQuadro(m, feitos.back());
            continue;
        }
        if (escolha < 4 && !desfeitos.empty()) {
            ASSERT_FALSE(m.Refaz());
            feitos.push_back(desfeitos.back());
            desfeitos.pop_back();
            EsperaQuadro(m, feitos.back());
            continue;
        }
        Caneta c;
        c.cor = qRgb(em(256), em(256), em(256));
        c.largura = 1 + em(14);
        c.suave = em(2);
        c.borracha = em(5) == 0;
        m.DefineCaneta(c);
        if (escolha == 4) {
            ASSERT_FALSE(m.UsaMotivo(MotivoAleatorio(30 + em(90), 30 + em(90), passo)));
        } else if (escolha == 5) {
            ASSERT_FALSE(m.NovoMotivo(em(3) ? std::optional(QSize(20 + em(80), 20 + em(80)))
                                            : std::nullopt));
        } else {
            std::vector<QPoint> pontos;
            for (int i = 0; i < 6; ++i)
                pontos.push_back(escolha < 8 ? QPoint(em(320), em(260)) : QPoint(em(110), em(110)));
            if (escolha < 8)
                TracaNaTela(m, pontos);
            else
                TracaNaMiniatura(m, pontos);
        }
        // Every stroke is one change, also one that leaves the pixels as they were (the eraser
        // over what was never drawn on).
        feitos.push_back(QuadroDe(m));
        desfeitos.clear();
        EXPECT_FALSE(m.PodeRefazer());
    }
    // All the way back, then all the way forward again.
    while (feitos.size() > 1) {
        ASSERT_FALSE(m.Desfaz());
        desfeitos.push_back(feitos.back());
        feitos.pop_back();
        EsperaQuadro(m, feitos.back());
    }
    EXPECT_FALSE(m.PodeDesfazer());
    while (!desfeitos.empty()) {
        ASSERT_FALSE(m.Refaz());
        feitos.push_back(desfeitos.back());
        desfeitos.pop_back();
        EsperaQuadro(m, feitos.back());
    }
}

// A group press is no change to the motif: undo takes back the stroke before it, in the group
// pressed since, and the load before that brings its motif back into that group too.
TEST(Desenho, UndoDoesNotGoBackAcrossAGroupPress) {
    Motor m(QSize(300, 250));
    ASSERT_FALSE(m.UsaMotivo(MotivoAleatorio(80, 60, 2)));
    const QImage carregado = m.Motivo().copy();
    TracaNaMiniatura(m, {{5, 5}, {70, 50}});
    ASSERT_FALSE(m.Clica(13));
    ASSERT_FALSE(m.Desfaz());
    EXPECT_EQ(m.GrupoAtual().numero, 13);
    EXPECT_EQ(m.Motivo(), carregado);
    Motor esperado(QSize(300, 250));
    ASSERT_FALSE(esperado.UsaMotivo(carregado));
    ASSERT_FALSE(esperado.Clica(13));
    EXPECT_EQ(m.Tela(), esperado.Tela());
    ASSERT_FALSE(m.Desfaz()); // the load: the built-in motif, in group 13 still
    EXPECT_EQ(m.GrupoAtual().numero, 13);
    EXPECT_EQ(m.Motivo(), MotivoEmbutido());
    EXPECT_FALSE(m.PodeDesfazer());
    // The canvas is group 13's pattern of the motif that came back, at the sizes pressed.
    Motor voltou(QSize(300, 250));
    ASSERT_FALSE(voltou.UsaMotivo(carregado));
    ASSERT_FALSE(voltou.Clica(13));
    ASSERT_FALSE(voltou.UsaMotivo(MotivoEmbutido()));
    EXPECT_EQ(m.Tela(), voltou.Tela());
}

// A new motif presses the current group again at its own size, and can be taken back.
TEST(Desenho, ANewMotifIsWhiteAtItsSizeAndCanBeTakenBack) {
    Motor m;
    ASSERT_FALSE(m.Clica(11));
    const Quadro antes = QuadroDe(m);
    const Tamanhos botao = m.TamanhosDoBotao();
    ASSERT_FALSE(m.NovoMotivo(QSize(400, 300)));
    EXPECT_EQ(m.Motivo(), teste::Solida(400, 300, 0xFFFFFFFF));
    EXPECT_EQ(m.TamanhosDoBotao().Larg, 400);
    EXPECT_EQ(m.TamanhosDoBotao().Alt, 300);
    EXPECT_TRUE(m.Alterado());
    // Drawn on the canvas, anywhere in the motif.
    TracaNaTela(m, {{10, 10}, {390, 290}});
    ASSERT_FALSE(m.Desfaz());
    ASSERT_FALSE(m.Desfaz());
    EsperaQuadro(m, antes);
    EXPECT_EQ(m.TamanhosDoBotao().Larg, botao.Larg);
    // The built-in motif comes back the same way.
    ASSERT_FALSE(m.NovoMotivo(QSize(50, 50)));
    ASSERT_FALSE(m.NovoMotivo(std::nullopt));
    EXPECT_EQ(m.Motivo(), MotivoEmbutido());
    for (const QSize errado : {QSize(0, 10), QSize(4001, 10), QSize(10, -1)}) {
        const Quadro agora = QuadroDe(m);
        EXPECT_TRUE(m.NovoMotivo(errado));
        EsperaQuadro(m, agora);
    }
}

// The history keeps only what strokes changed: 100 wide strokes across a 400 x 400 motif stay
// within 64 MB; at least 100 changes are kept; and it never holds more than 256 MB, the oldest
// changes going first.
TEST(Desenho, TheHistoryKeepsWithinItsLimits) {
    Motor m(QSize(600, 500));
    ASSERT_FALSE(m.NovoMotivo(QSize(400, 400)));
    ASSERT_FALSE(m.Clica(17));
    Caneta c;
    c.largura = 32;
    c.suave = true;
    m.DefineCaneta(c);
    for (int i = 0; i < 100; ++i)
        TracaNaTela(m, {{0, (i * 7) % 400}, {399, (i * 13) % 400}, {(i * 29) % 400, 399}});
    EXPECT_LE(m.MemoriaDoHistorico(), qint64(64) << 20);
    EXPECT_GT(m.MemoriaDoHistorico(), 0);
    RecordProperty("history_bytes", std::to_string(m.MemoriaDoHistorico()));
    int desfeitos = 0;
    while (m.PodeDesfazer()) {
        ASSERT_FALSE(m.Desfaz());
        ++desfeitos;
    }
    EXPECT_EQ(desfeitos, 101); // the strokes and the new motif (a press is no change)
    ASSERT_FALSE(m.Refaz());
    // Loads of large pictures: the oldest go.
    for (int i = 0; i < 8; ++i)
        ASSERT_FALSE(m.UsaMotivo(teste::Solida(3000, 3000, qRgb(i, 0, 0))));
    EXPECT_LE(m.MemoriaDoHistorico(), qint64(256) << 20);
    EXPECT_GT(m.MemoriaDoHistorico(), qint64(100) << 20);
}

// What the process holds more after those 100 strokes, measured: the history and the rest of
// drawing stay within 64 MB. A build whose allocator keeps memory of its own (AddressSanitizer's
// quarantine) would measure that instead: there it is skipped, as the address-space tests are.
TEST(Desenho, DrawingKeepsTheResidentMemoryWithin64MB) {
#ifdef TESSAMURA_ASAN
    GTEST_SKIP() << "AddressSanitizer's allocator keeps freed memory resident";
#endif
    Motor m(QSize(600, 500));
    ASSERT_FALSE(m.NovoMotivo(QSize(400, 400)));
    ASSERT_FALSE(m.Clica(17));
    Caneta c;
    c.largura = 32;
    c.suave = true;
    m.DefineCaneta(c);
    const std::optional<qint64> antes = MemoriaResidente();
    ASSERT_TRUE(antes) << "/proc/self/statm cannot be read";
    for (int i = 0; i < 100; ++i)
        TracaNaTela(m, {{0, (i * 7) % 400}, {399, (i * 13) % 400}, {(i * 29) % 400, 399}});
    const std::optional<qint64> depois = MemoriaResidente();
    ASSERT_TRUE(depois) << "/proc/self/statm cannot be read";
    RecordProperty("resident_growth_bytes", std::to_string(*depois - *antes));
    EXPECT_LE(*depois - *antes, qint64(64) << 20);
}

// Ctrl+click's colour: the pixel under the mouse, nothing outside the picture.
TEST(Desenho, ThePenTakesAColourFromEitherPicture) {
    Motor m(QSize(200, 200));
    ASSERT_FALSE(m.UsaMotivo(MotivoAleatorio(50, 50, 4)));
    ASSERT_FALSE(m.Clica(1));
    EXPECT_EQ(m.CorDaTela(60, 7), Px(m.Motivo(), 10, 7));
    EXPECT_EQ(m.CorDaMiniatura(10, 7), Px(m.Motivo(), 10, 7));
    EXPECT_FALSE(m.CorDaTela(200, 0));
    EXPECT_FALSE(m.CorDaMiniatura(-1, 0));
    Caneta c;
    c.largura = 500;
    m.DefineCaneta(c);
    EXPECT_EQ(m.CanetaAtual().largura, Caneta::LarguraMaxima);
    c.largura = 0;
    m.DefineCaneta(c);
    EXPECT_EQ(m.CanetaAtual().largura, Caneta::LarguraMinima);
}

} // namespace
} // namespace tessamura
