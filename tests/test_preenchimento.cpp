// The Fill tool: the region around a clicked pixel, found on the pattern (across seams, around a
// repeated cell, beyond the canvas's edge), its tolerance, grow and closing of gaps, and the fill
// as one change that the pattern follows and undo takes back.
#include "disposicao.h"
#include "fixtures.h"
#include "rosetas.h"
#include "sonda.h"

#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace tessamura {
namespace {

using teste::EspacoAte;
using teste::EspacoUsado;
using teste::EsperaQuadro;
using teste::MotivoAleatorio;
using teste::Px;
using teste::Quadro;
using teste::QuadroDe;
using teste::Sobre;

constexpr QRgb Vermelho = 0xFFE02010;

// Which motif pixel each canvas pixel shows, read from the map as the tests read it: the motif
// repeated for Toro; none where the cell is white.
class Mostrador {
  public:
    explicit Mostrador(const Motor &m) : m_(m), mapa_(SondaDoMotor::MapaAtual(m)) {}
    std::optional<QPoint> operator()(int x, int y) const {
        if (!mapa_)
            return QPoint(x % m_.Motivo().width(), y % m_.Motivo().height());
        const Matriz &i = mapa_->indices;
        const uint32_t v = i.Linha(y % i.altura())[x % i.largura()];
        if (v == IndiceVazio)
            return std::nullopt;
        const qsizetype indice = qsizetype(v) - 1;
        return QPoint(int(indice % mapa_->passoMotivo), int(indice / mapa_->passoMotivo));
    }

  private:
    const Motor &m_;
    std::shared_ptr<const Mapa> mapa_;
};

// Whether the canvas shows every pair of neighbours that the pattern has: a wallpaper group's
// whole cell and a row and a column more, a border's whole strip and a column more, a rosette's
// whole disc.
bool MostraTodosOsVizinhos(const Motor &m) {
    const auto mapa = SondaDoMotor::MapaAtual(m);
    const QSize tela = m.Tela().size();
    if (!mapa)
        return m.Motivo().width() < tela.width() && m.Motivo().height() < tela.height();
    const Matriz &i = mapa->indices;
    const auto linhaVazia = [&](int y) {
        return std::all_of(i.Linha(y), i.Linha(y) + i.largura(),
                           [](uint32_t v) { return v == IndiceVazio; });
    };
    const auto colunaVazia = [&](int x) {
        for (int y = 0; y < i.altura(); ++y)
            if (i.Linha(y)[x] != IndiceVazio)
                return false;
        return true;
    };
    switch (m.GrupoAtual().disposicao) {
    case Disposicao::Pavimento:
        return mapa->Inteiro() && mapa->celula.width() < tela.width() &&
               mapa->celula.height() < tela.height();
    case Disposicao::Faixa:
        return mapa->celula.width() < tela.width() && linhaVazia(0) && linhaVazia(i.altura() - 1);
    case Disposicao::Disco:
        return linhaVazia(0) && linhaVazia(i.altura() - 1) && colunaVazia(0) &&
               colunaVazia(i.largura() - 1);
    }
    return false;
}

bool Perto(QRgb a, QRgb b, int tolerancia) {
    return std::abs(qRed(a) - qRed(b)) <= tolerancia &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerancia &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerancia;
}

// The region by its definition, read off a canvas that shows every pair of neighbours that the
// pattern has: the motif pixels joined to the one that canvas pixel `clique` shows through
// neighbouring canvas pixels whose motif pixels' colours lie within the tolerance of its colour.
// By motif pixel, row by row.
std::vector<char> RegiaoPelaTela(const Motor &m, QPoint clique, int tolerancia) {
    const Mostrador mostra(m);
    const QImage &motivo = m.Motivo();
    const int w = motivo.width();
    std::vector<int> pai(size_t(w) * size_t(motivo.height()));
    std::iota(pai.begin(), pai.end(), 0);
    const auto raiz = [&](int i) {
        while (pai[size_t(i)] != i)
            i = pai[size_t(i)] = pai[size_t(pai[size_t(i)])];
        return i;
    };
    const QPoint semente = *mostra(clique.x(), clique.y());
    const QRgb cor = Px(motivo, semente.x(), semente.y());
    const auto dentro = [&](std::optional<QPoint> p) {
        return p && Perto(Px(motivo, p->x(), p->y()), cor, tolerancia);
    };
    const QSize tela = m.Tela().size();
    for (int y = 0; y < tela.height(); ++y)
        for (int x = 0; x < tela.width(); ++x) {
            const auto p = mostra(x, y);
            if (!dentro(p))
                continue;
            for (const QPoint d : {QPoint(1, 0), QPoint(0, 1)}) {
                if (x + d.x() >= tela.width() || y + d.y() >= tela.height())
                    continue;
                const auto q = mostra(x + d.x(), y + d.y());
                if (dentro(q))
                    pai[size_t(raiz(p->y() * w + p->x()))] = raiz(q->y() * w + q->x());
            }
        }
    std::vector<char> regiao(pai.size(), 0);
    const int alvo = raiz(semente.y() * w + semente.x());
    for (int i = 0; i < int(pai.size()); ++i)
        regiao[size_t(i)] = raiz(i) == alvo;
    return regiao;
}

// For each motif pixel, the size of its class when the canvas's neighbours of one colour are
// joined: what the canvas alone joins of a motif of few colours.
std::vector<int> ClassesPelaTela(const Motor &m) {
    const Mostrador mostra(m);
    const QImage &motivo = m.Motivo();
    const int w = motivo.width();
    std::vector<int> pai(size_t(w) * size_t(motivo.height()));
    std::iota(pai.begin(), pai.end(), 0);
    const auto raiz = [&](int i) {
        while (pai[size_t(i)] != i)
            i = pai[size_t(i)] = pai[size_t(pai[size_t(i)])];
        return i;
    };
    const QSize tela = m.Tela().size();
    for (int y = 0; y < tela.height(); ++y)
        for (int x = 0; x < tela.width(); ++x) {
            const auto p = mostra(x, y);
            if (!p)
                continue;
            for (const QPoint d : {QPoint(1, 0), QPoint(0, 1)}) {
                if (x + d.x() >= tela.width() || y + d.y() >= tela.height())
                    continue;
                const auto q = mostra(x + d.x(), y + d.y());
                if (q && Px(motivo, p->x(), p->y()) == Px(motivo, q->x(), q->y()))
                    pai[size_t(raiz(p->y() * w + p->x()))] = raiz(q->y() * w + q->x());
            }
        }
    std::vector<int> tamanho(pai.size(), 0), classe(pai.size());
    for (int i = 0; i < int(pai.size()); ++i)
        ++tamanho[size_t(raiz(i))];
    for (int i = 0; i < int(pai.size()); ++i)
        classe[size_t(i)] = tamanho[size_t(raiz(i))];
    return classe;
}

// The canvas pixel nearest the middle of `area` that shows a motif pixel of colour `cor`.
QPoint CliqueEm(const Motor &m, QRect area, QRgb cor) {
    const Mostrador mostra(m);
    QPoint melhor(-1, -1);
    qint64 perto = std::numeric_limits<qint64>::max();
    const QPoint meio = area.center();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const auto p = mostra(x, y);
            const qint64 d =
                qint64(x - meio.x()) * (x - meio.x()) + qint64(y - meio.y()) * (y - meio.y());
            if (p && Px(m.Motivo(), p->x(), p->y()) == cor && d < perto) {
                perto = d;
                melhor = QPoint(x, y);
            }
        }
    return melhor;
}

// A white motif with black lines and a small box: white parts that the copies join across their
// seams in ways of their own.
QImage MotivoComLinhas(int w, int h, uint32_t semente) {
    QImage motivo = teste::Solida(w, h, Branco);
    QPainter p(&motivo);
    p.setPen(QPen(Qt::black, 0));
    std::mt19937 aleatorio(semente);
    std::uniform_int_distribution<int> dx(0, w - 1), dy(0, h - 1);
    for (int i = 0; i < 3; ++i)
        p.drawLine(dx(aleatorio), dy(aleatorio), dx(aleatorio), dy(aleatorio));
    p.drawRect(w / 8, h / 2, w / 4, h / 4);
    return motivo;
}

// White and black pixels at random, white at `branco` of them: white clusters of every size,
// which run across every seam of the copies.
QImage MotivoRuidoso(int w, int h, uint32_t semente, double branco) {
    QImage motivo(w, h, QImage::Format_RGB32);
    std::mt19937 aleatorio(semente);
    std::bernoulli_distribution d(branco);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            motivo.setPixel(x, y, d(aleatorio) ? Branco : Preto);
    return motivo;
}

Caneta CanetaDe(QRgb cor, int opacidade = 100) {
    Caneta c;
    c.cor = cor;
    c.opacidade = opacidade;
    return c;
}

OpcoesDePreenchimento Opcoes(int tolerancia, int cresce, int fechaFendas) {
    OpcoesDePreenchimento o;
    o.tolerancia = tolerancia;
    o.cresce = cresce;
    o.fechaFendas = fechaFendas;
    return o;
}

// The canvas is the whole construction of the motif as it now is.
void EsperaTelaDoMotivo(const Motor &m) {
    Motor inteira(m.Tela().size());
    for (const Familia f : {Familia::Rosetas, Familia::Hexagonais})
        ASSERT_FALSE(inteira.DefineSuave(f, m.Suave(f)));
    ASSERT_FALSE(inteira.UsaMotivo(m.Motivo().copy()));
    ASSERT_FALSE(inteira.Clica(m.GrupoAtual().numero));
    ASSERT_EQ(m.Tela(), inteira.Tela());
}

struct CasoDeFamilia {
    int numero;
    bool suave; // the turned copies sampled smoothly
};

// In every family, a click fills exactly the region that the canvas shows by its definition: the
// copies join across their seams and around the cell, and a rosette's smooth canvas is read
// through the motif pixels its map names. Every copy shows the pen, the canvas is the whole
// construction of the new motif, the thumbnail follows, and the fill is one change.
TEST(Preenchimento, InEveryFamilyTheRegionIsThePatternsAndEveryCopyShowsIt) {
    const CasoDeFamilia casos[] = {{1, false},
                                   {2, false},
                                   {5, false},
                                   {8, false},
                                   {11, false},
                                   {13, false},
                                   {17, false},
                                   {17, true},
                                   {19, false},
                                   {23, false},
                                   {NumeroDaRoseta(5, false), true},
                                   {NumeroDaRoseta(6, true), false}};
    uint32_t semente = 3;
    for (const CasoDeFamilia &c : casos) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.numero << (c.suave ? " smooth" : ""));
        Motor m(QSize(420, 330));
        if (const auto f = FamiliaDe(*GrupoDe(c.numero)))
            ASSERT_FALSE(m.DefineSuave(*f, c.suave));
        ASSERT_FALSE(m.UsaMotivo(MotivoComLinhas(48, 40, semente++)));
        ASSERT_FALSE(m.Clica(c.numero));
        ASSERT_TRUE(MostraTodosOsVizinhos(m));
        m.DefineCaneta(CanetaDe(Vermelho));
        const QImage antes = m.Motivo().copy();
        const QPoint clique = CliqueEm(m, m.Tela().rect(), Branco);
        ASSERT_GE(clique.x(), 0);
        const std::vector<char> regiao = RegiaoPelaTela(m, clique, 16);
        const bool podia = m.PodeDesfazer();
        ASSERT_FALSE(m.PreencheNaTela(QPointF(clique), Opcoes(16, 0, 0)));
        int cheios = 0;
        for (int y = 0; y < antes.height(); ++y)
            for (int x = 0; x < antes.width(); ++x) {
                const bool dentro = regiao[size_t(y * antes.width() + x)];
                cheios += dentro;
                ASSERT_EQ(Px(m.Motivo(), x, y), dentro ? Vermelho : Px(antes, x, y))
                    << x << ", " << y;
                if (x < 100 && y < 100 && dentro)
                    ASSERT_EQ(Px(m.Miniatura(), x, y), Vermelho) << x << ", " << y;
            }
        EXPECT_GT(cheios, 20);
        EXPECT_LT(cheios, antes.width() * antes.height());
        EXPECT_TRUE(m.Alterado());
        // Every copy: each canvas pixel that shows a filled motif pixel shows the pen where the
        // canvas shows the motif's pixels as they are.
        const Mostrador mostra(m);
        if (!c.suave) {
            const QRegion mudou = m.UltimaMudancaNaTela();
            for (int y = 0; y < m.Tela().height(); ++y)
                for (int x = 0; x < m.Tela().width(); ++x)
                    if (const auto p = mostra(x, y);
                        p && regiao[size_t(p->y() * antes.width() + p->x())]) {
                        ASSERT_EQ(Px(m.Tela(), x, y), Vermelho) << x << ", " << y;
                        ASSERT_TRUE(mudou.contains(QPoint(x, y))) << x << ", " << y;
                    }
        }
        EsperaTelaDoMotivo(m);
        // One change: a single undo gives the motif back.
        ASSERT_FALSE(m.Desfaz());
        EXPECT_EQ(m.Motivo(), antes);
        EXPECT_EQ(m.PodeDesfazer(), podia);
    }
}

// A white motif wider than 128 pixels cut by black walls into a winding corridor, whose walls
// stand on either side of the 64th and 128th columns, with turns that alternate between the top
// and the bottom, and whose ends are walls from top to bottom. Clicked between the 64th and the
// 128th columns, the region must run along rows across both, leftwards across the one and
// rightwards across the other, and double back on rows that it has passed. It fills exactly the
// corridor that the canvas shows, with the copies' own seams, in Toro and in two groups that turn
// the motif.
TEST(Preenchimento, AWindingRegionAcrossWideRowsIsFilledExactly) {
    const struct {
        int numero;
        QSize motivo, tela;
    } casos[] = {
        {1, {200, 90}, {420, 200}}, {5, {200, 90}, {900, 700}}, {17, {160, 150}, {1300, 1100}}};
    for (const auto &c : casos) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.numero);
        QImage motivo = teste::Solida(c.motivo.width(), c.motivo.height(), Branco);
        const int h = motivo.height();
        for (int y = 0; y < h; ++y) {
            for (const int parede : {20, 150})
                if (parede < motivo.width())
                    motivo.setPixel(parede, y, Preto);
            for (const int parede : {62, 66, 128})
                if (y > 2)
                    motivo.setPixel(parede, y, Preto);
            for (const int parede : {64, 126, 130})
                if (y < h - 3)
                    motivo.setPixel(parede, y, Preto);
        }
        Motor m(c.tela);
        ASSERT_FALSE(m.UsaMotivo(motivo));
        ASSERT_FALSE(m.Clica(c.numero));
        ASSERT_TRUE(MostraTodosOsVizinhos(m));
        m.DefineCaneta(CanetaDe(Vermelho));
        const Mostrador mostra(m);
        QPoint clique(-1, -1);
        for (int y = 0; y < c.tela.height() && clique.x() < 0; ++y)
            for (int x = 0; x < c.tela.width() && clique.x() < 0; ++x)
                if (const auto p = mostra(x, y); p && p->x() > 66 && p->x() < 126)
                    clique = QPoint(x, y);
        ASSERT_GE(clique.x(), 0);
        const std::vector<char> regiao = RegiaoPelaTela(m, clique, 16);
        ASSERT_FALSE(m.PreencheNaTela(QPointF(clique), Opcoes(16, 0, 0)));
        int antes = 0, depois = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < motivo.width(); ++x) {
                const bool dentro = regiao[size_t(y * motivo.width() + x)];
                antes += dentro && x < 64;
                depois += dentro && x >= 128;
                ASSERT_EQ(Px(m.Motivo(), x, y), dentro ? Vermelho : Px(motivo, x, y))
                    << x << ", " << y;
            }
        EXPECT_GT(antes, 0);
        EXPECT_GT(depois, 0);
        EsperaTelaDoMotivo(m);
    }
}

struct CasoAlemDaBorda {
    int numero;
    QSize motivo, tela, grande;
};

// Where the canvas shows only part of the pattern (a cell, a border's strip or a rosette's disc
// larger than it), a region that runs off the canvas's edge goes on as the pattern does: the
// fill changes the same motif pixels as on a canvas that shows the whole, where it is clicked on
// the same pixel of the pattern, and some of them the small canvas never shows.
TEST(Preenchimento, AFillAcrossTheCanvassEdgeReachesThePartBeyondIt) {
    const CasoAlemDaBorda casos[] = {
        {4, {240, 210}, {120, 100}, {1000, 900}},
        {17, {160, 150}, {120, 100}, {1300, 1100}},
        {21, {240, 210}, {300, 160}, {1000, 700}},
        {NumeroDaRoseta(6, true), {240, 210}, {170, 150}, {700, 700}},
    };
    uint32_t semente = 30;
    for (const CasoAlemDaBorda &c : casos) {
        SCOPED_TRACE(testing::Message() << "pattern " << c.numero);
        // A wallpaper group's cell holds the whole motif in its shown corner: what the canvas
        // cannot show there is only how the copies beyond it meet, which white noise exercises.
        const QImage motivo =
            GrupoDe(c.numero)->disposicao == Disposicao::Pavimento
                ? MotivoRuidoso(c.motivo.width(), c.motivo.height(), semente++, 0.55)
                : MotivoComLinhas(c.motivo.width(), c.motivo.height(), semente++);
        Motor m(c.tela), todo(c.grande);
        for (Motor *e : {&m, &todo}) {
            ASSERT_FALSE(e->UsaMotivo(motivo));
            ASSERT_FALSE(e->Clica(c.numero));
            e->DefineCaneta(CanetaDe(Vermelho));
        }
        ASSERT_FALSE(MostraTodosOsVizinhos(m));
        ASSERT_TRUE(MostraTodosOsVizinhos(todo));
        // The same pixel of the pattern on either canvas: a border's strip lies in the middle of
        // each, a rosette's disc in the middle.
        QPoint desvio(0, 0);
        Tamanhos t = m.TamanhosDoBotao();
        const QSize ladrilho = m.GrupoAtual().Dimensiona(t);
        if (m.GrupoAtual().disposicao == Disposicao::Faixa)
            desvio.setY(int(TopoDaFaixa(ladrilho.height(), c.grande.height()) -
                            TopoDaFaixa(ladrilho.height(), c.tela.height())));
        if (m.GrupoAtual().disposicao == Disposicao::Disco)
            desvio = QPoint((c.grande.width() - c.tela.width()) / 2,
                            (c.grande.height() - c.tela.height()) / 2);
        // The white pixel whose region the pattern beyond the canvas joins most to.
        const std::vector<int> pequena = ClassesPelaTela(m), grande = ClassesPelaTela(todo);
        QPoint clique(-1, -1);
        int ganho = -1;
        const Mostrador mostraPequena(m);
        for (int y = 0; y < c.tela.height(); ++y)
            for (int x = 0; x < c.tela.width(); ++x)
                if (const auto p = mostraPequena(x, y); p && Px(motivo, p->x(), p->y()) == Branco) {
                    const size_t i = size_t(p->y() * motivo.width() + p->x());
                    if (grande[i] - pequena[i] > ganho) {
                        ganho = grande[i] - pequena[i];
                        clique = QPoint(x, y);
                    }
                }
        ASSERT_GE(clique.x(), 0);
        ASSERT_EQ(Mostrador(m)(clique.x(), clique.y()),
                  Mostrador(todo)(clique.x() + desvio.x(), clique.y() + desvio.y()));
        const std::vector<char> regiao = RegiaoPelaTela(todo, clique + desvio, 16);
        // What the small canvas alone joins: less.
        const std::vector<char> naTela = RegiaoPelaTela(m, clique, 16);
        ASSERT_FALSE(m.PreencheNaTela(QPointF(clique), Opcoes(16, 0, 0)));
        ASSERT_FALSE(todo.PreencheNaTela(QPointF(clique + desvio), Opcoes(16, 0, 0)));
        EXPECT_EQ(m.Motivo(), todo.Motivo());
        int alem = 0, cheios = 0;
        for (int y = 0; y < motivo.height(); ++y)
            for (int x = 0; x < motivo.width(); ++x) {
                const size_t i = size_t(y * motivo.width() + x);
                ASSERT_EQ(Px(m.Motivo(), x, y), regiao[i] ? Vermelho : Px(motivo, x, y))
                    << x << ", " << y;
                cheios += regiao[i];
                alem += regiao[i] && !naTela[i];
            }
        std::printf("pattern %d: %d motif pixels filled, %d of them joined beyond the canvas\n",
                    c.numero, cheios, alem);
        EXPECT_GT(alem, 0);
        EsperaTelaDoMotivo(m);
    }
}

// A motif in stripes, each 10 pixels wide, whose colours lie at known distances from the first's
// on one channel each: the tolerance is per channel, and joins only what touches.
TEST(Preenchimento, TheToleranceIsPerChannelAndJoinsOnlyWhatTouches) {
    const QRgb listras[] = {
        qRgb(50, 100, 50), // clicked
        qRgb(50, 110, 50), // green + 10
        qRgb(66, 100, 50), // red + 16
        qRgb(50, 100, 67), // blue + 17
        qRgb(50, 100, 50), // the clicked colour, beyond
        qRgb(40, 90, 60),  // all within 10, beyond
    };
    QImage motivo(60, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            motivo.setPixel(x, y, listras[x / 10]);
    struct Caso {
        int tolerancia, listras; // how many stripes from the left are filled
    };
    for (const Caso &c : {Caso{0, 1}, Caso{9, 1}, Caso{10, 2}, Caso{16, 3}, Caso{17, 6}}) {
        SCOPED_TRACE(c.tolerancia);
        Motor m(QSize(200, 150));
        ASSERT_FALSE(m.UsaMotivo(motivo));
        ASSERT_FALSE(m.Clica(1));
        m.DefineCaneta(CanetaDe(Vermelho));
        ASSERT_FALSE(m.PreencheNaMiniatura(3, 7, Opcoes(c.tolerancia, 0, 0)));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 60; ++x) {
                const QRgb esperado = x / 10 < c.listras ? Vermelho : Px(motivo, x, y);
                ASSERT_EQ(Px(m.Motivo(), x, y), esperado) << x << ", " << y;
                ASSERT_EQ(Px(m.Miniatura(), x, y), esperado) << x << ", " << y;
            }
        EsperaTelaDoMotivo(m);
    }
}

// On the canvas, Toro's motif repeats, so a region that runs off its right edge comes back at its
// left; on the thumbnail the region is the motif picture's own, which stops at its edges.
TEST(Preenchimento, TheCanvasJoinsAroundTheRepeatAndTheThumbnailDoesNot) {
    QImage motivo = teste::Solida(60, 40, Branco);
    for (int y = 0; y < 40; ++y)
        motivo.setPixel(30, y, Preto);
    for (const bool naTela : {true, false}) {
        SCOPED_TRACE(naTela ? "canvas" : "thumbnail");
        Motor m(QSize(300, 200));
        ASSERT_FALSE(m.UsaMotivo(motivo));
        ASSERT_FALSE(m.Clica(1));
        m.DefineCaneta(CanetaDe(Vermelho));
        const Falha f = naTela ? m.PreencheNaTela(QPointF(70, 50), Opcoes(16, 0, 0))
                               : m.PreencheNaMiniatura(10, 10, Opcoes(16, 0, 0));
        ASSERT_FALSE(f);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                const bool cheio = x < 30 || (naTela && x > 30);
                ASSERT_EQ(Px(m.Motivo(), x, y), cheio ? Vermelho : Px(motivo, x, y))
                    << x << ", " << y;
            }
        EsperaTelaDoMotivo(m);
    }
}

// Grow takes in the outline around the region, a pixel a step: the anti-aliased rim of a soft
// line (here a pen 4 pixels wide down the motif, whose last pixel either side is half covered)
// leaves a pale halo without it and none with it; and it never crosses a line into the next
// region, which lies within the tolerance.
TEST(Preenchimento, GrowTakesInTheSoftRimButNeverCrossesALine) {
    for (const int cresce : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(cresce);
        Motor m(QSize(300, 200));
        ASSERT_FALSE(m.NovoMotivo(QSize(80, 60)));
        ASSERT_FALSE(m.Clica(1));
        Caneta suave;
        suave.largura = 4;
        suave.suave = true;
        m.DefineCaneta(suave);
        for (const int x : {20, 60}) {
            ASSERT_FALSE(m.Image1MouseDown(Botao::Esquerdo, x, 0));
            ASSERT_FALSE(m.Image1MouseMove(x, 59));
            m.Image1MouseUp();
        }
        const QImage antes = m.Motivo().copy();
        // The rim: the pen's last pixel either side, half covered.
        ASSERT_EQ(qRed(Px(antes, 18, 30)), 127);
        ASSERT_EQ(qRed(Px(antes, 19, 30)), 0);
        ASSERT_EQ(qRed(Px(antes, 22, 30)), 127);
        m.DefineCaneta(CanetaDe(Vermelho));
        ASSERT_FALSE(m.PreencheNaTela(QPointF(40, 30), Opcoes(16, cresce, 0)));
        // The white between the lines (23 to 57), then a column more each side a step.
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x) {
                const bool cheio = x >= 23 - cresce && x <= 57 + cresce;
                ASSERT_EQ(Px(m.Motivo(), x, y), cheio ? Vermelho : Px(antes, x, y))
                    << x << ", " << y;
            }
        // The pale pixels left beside the fill.
        int palidos = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 1; x < 79; ++x)
                if (Px(m.Motivo(), x, y) != Vermelho &&
                    (Px(m.Motivo(), x - 1, y) == Vermelho || Px(m.Motivo(), x + 1, y) == Vermelho))
                    palidos += qRed(Px(m.Motivo(), x, y)) > 0;
        // Four steps take the whole line, up to its far rim.
        if (cresce == 0)
            EXPECT_EQ(palidos, 120);
        else if (cresce < 4)
            EXPECT_EQ(palidos, 0);
    }
    // A hard line one pixel wide between two white parts: grow takes the line, not what lies
    // beyond it.
    Motor m(QSize(300, 200));
    QImage motivo = teste::Solida(60, 40, Branco);
    for (int y = 0; y < 40; ++y) {
        motivo.setPixel(20, y, Preto);
        motivo.setPixel(40, y, Preto);
    }
    ASSERT_FALSE(m.UsaMotivo(motivo));
    ASSERT_FALSE(m.Clica(1));
    m.DefineCaneta(CanetaDe(Vermelho));
    ASSERT_FALSE(m.PreencheNaTela(QPointF(30, 20), Opcoes(16, 4, 0)));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(Px(m.Motivo(), x, y), x >= 20 && x <= 40 ? Vermelho : Branco)
                << x << ", " << y;
}

// A box outlined by a one-pixel line with a gap of 3 pixels in its top: a fill inside leaks out
// through the gap unless Close gaps is wider than the gap. Closed, the fill reaches the outline
// all round (its corners too) and fills the gap itself, and nothing outside; grow then takes the
// outline in and still nothing outside.
TEST(Preenchimento, CloseGapsHoldsAGapNarrowerThanItAndTheFillStillReachesTheOutline) {
    QImage motivo = teste::Solida(90, 70, Branco);
    {
        QPainter p(&motivo);
        p.setPen(QPen(Qt::black, 0));
        p.drawRect(20, 20, 40, 30); // the outline from (20, 20) to (60, 50)
        p.setPen(QPen(Qt::white, 0));
        p.drawLine(39, 20, 41, 20);
    }
    const auto dentro = [](int x, int y) { return x > 20 && x < 60 && y > 20 && y < 50; };
    const auto fenda = [](int x, int y) { return y == 20 && x >= 39 && x <= 41; };
    const auto contorno = [&](int x, int y) {
        return (x >= 20 && x <= 60 && y >= 20 && y <= 50) && !dentro(x, y) && !fenda(x, y);
    };
    struct Caso {
        int fechaFendas, cresce;
        bool segura;
    };
    const Caso casos[] = {{0, 0, false}, {2, 0, false}, {3, 0, false}, {4, 0, true},
                          {6, 0, true},  {8, 0, true},  {4, 1, true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << "close gaps " << c.fechaFendas << ", grow " << c.cresce);
        Motor m(QSize(300, 200));
        ASSERT_FALSE(m.UsaMotivo(motivo));
        ASSERT_FALSE(m.Clica(1));
        m.DefineCaneta(CanetaDe(Vermelho));
        ASSERT_FALSE(m.PreencheNaTela(QPointF(40, 35), Opcoes(16, c.cresce, c.fechaFendas)));
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 90; ++x) {
                bool cheio = dentro(x, y) || fenda(x, y) || !contorno(x, y);
                // Grow takes the outline where it touches the region: not the box's outer corners.
                const bool toca = dentro(x - 1, y) || dentro(x + 1, y) || dentro(x, y - 1) ||
                                  dentro(x, y + 1) || fenda(x - 1, y) || fenda(x + 1, y);
                if (c.segura)
                    cheio = dentro(x, y) || fenda(x, y) || (c.cresce > 0 && contorno(x, y) && toca);
                ASSERT_EQ(Px(m.Motivo(), x, y), cheio ? Vermelho : Px(motivo, x, y))
                    << x << ", " << y;
            }
    }
}

// Pixels that show no motif pixel (the white round a rosette's disc, above and below a border's
// strip) are never filled and join nothing: of two motif pixels that both touch such white, and
// nothing else of their colour, a fill of one leaves the other; a click on such white fills
// nothing and is no change.
TEST(Preenchimento, UndrawnPixelsAreNeverFilledAndJoinNothing) {
    for (const int numero : {NumeroDaRoseta(6, true), NumeroDaRoseta(1, false), 20}) {
        SCOPED_TRACE(numero);
        Motor m(QSize(300, 240));
        ASSERT_FALSE(m.UsaMotivo(teste::Solida(60, 50, Preto)));
        ASSERT_FALSE(m.Clica(numero));
        // The canvas's pixels that show a motif pixel beside one that shows none: the first and
        // the last of them in row order.
        const Mostrador mostra(m);
        const QSize tela = m.Tela().size();
        std::vector<QPoint> borda;
        QPoint vazio(-1, -1);
        for (int y = 1; y + 1 < tela.height(); ++y)
            for (int x = 1; x + 1 < tela.width(); ++x) {
                if (!mostra(x, y)) {
                    vazio = QPoint(x, y);
                    continue;
                }
                if (!mostra(x - 1, y) || !mostra(x + 1, y) || !mostra(x, y - 1) ||
                    !mostra(x, y + 1))
                    borda.push_back(QPoint(x, y));
            }
        ASSERT_GE(borda.size(), 2u);
        ASSERT_GE(vazio.x(), 0);
        // The first one's motif pixel, and the one farthest from it in the motif.
        const QPoint a = *mostra(borda.front().x(), borda.front().y());
        QPoint b = a;
        for (const QPoint p : borda) {
            const QPoint q = *mostra(p.x(), p.y());
            if ((q - a).manhattanLength() > (b - a).manhattanLength())
                b = q;
        }
        ASSERT_GT((b - a).manhattanLength(), 2);
        QImage motivo = m.Motivo().copy();
        motivo.setPixel(a, Branco);
        motivo.setPixel(b, Branco);
        ASSERT_FALSE(m.UsaMotivo(motivo));
        // Through the pixels that show motif pixels, the two are not neighbours.
        ASSERT_TRUE(MostraTodosOsVizinhos(m));
        const std::vector<char> so = RegiaoPelaTela(m, borda.front(), 16);
        ASSERT_EQ(std::count(so.begin(), so.end(), 1), 1);
        m.DefineCaneta(CanetaDe(Vermelho));
        // On the white round the pattern: nothing.
        const Quadro antes = QuadroDe(m);
        const bool podia = m.PodeDesfazer();
        const bool alterado = m.Alterado();
        ASSERT_FALSE(m.PreencheNaTela(QPointF(vazio), Opcoes(255, 4, 8)));
        EsperaQuadro(m, antes);
        EXPECT_EQ(m.PodeDesfazer(), podia);
        EXPECT_EQ(m.Alterado(), alterado);
        EXPECT_TRUE(m.UltimaMudancaNaTela().isEmpty());
        // On one of the two: that one alone.
        ASSERT_FALSE(m.PreencheNaTela(QPointF(borda.front()), Opcoes(16, 0, 0)));
        for (int y = 0; y < motivo.height(); ++y)
            for (int x = 0; x < motivo.width(); ++x)
                ASSERT_EQ(Px(m.Motivo(), x, y), QPoint(x, y) == a ? Vermelho : Px(motivo, x, y))
                    << x << ", " << y;
        EsperaTelaDoMotivo(m);
    }
}

// The pen's opacity: each filled pixel takes the colour at coverage round(255 x opacity / 100)
// over what it was, to the level, on the motif and the thumbnail alike.
TEST(Preenchimento, AFillAtAnOpacityBlendsExactly) {
    for (const int opacidade : {50, 33, 1, 100}) {
        SCOPED_TRACE(opacidade);
        Motor m(QSize(300, 200));
        const QImage motivo = MotivoAleatorio(120, 90, 8);
        ASSERT_FALSE(m.UsaMotivo(motivo));
        ASSERT_FALSE(m.Clica(7));
        ASSERT_TRUE(MostraTodosOsVizinhos(m));
        m.DefineCaneta(CanetaDe(qRgb(20, 200, 90), opacidade));
        const QPoint clique = CliqueEm(m, m.Tela().rect(), Px(motivo, 40, 30));
        ASSERT_GE(clique.x(), 0);
        // Every pixel lies within 255 of any other: the region is all that the pattern joins.
        const std::vector<char> regiao = RegiaoPelaTela(m, clique, 255);
        const QImage miniatura = m.Miniatura().copy();
        ASSERT_FALSE(m.PreencheNaTela(QPointF(clique), Opcoes(255, 0, 0)));
        const int a = int(std::nearbyint(255.0L * opacidade / 100));
        if (opacidade == 50)
            ASSERT_EQ(a, 128);
        for (int y = 0; y < motivo.height(); ++y)
            for (int x = 0; x < motivo.width(); ++x) {
                const bool cheio = regiao[size_t(y * motivo.width() + x)];
                ASSERT_EQ(Px(m.Motivo(), x, y),
                          cheio ? Sobre(Px(motivo, x, y), qRgb(20, 200, 90), a) : Px(motivo, x, y))
                    << x << ", " << y;
                if (x < 100 && y < 100)
                    ASSERT_EQ(Px(m.Miniatura(), x, y),
                              cheio ? Sobre(Px(miniatura, x, y), qRgb(20, 200, 90), a)
                                    : Px(miniatura, x, y))
                        << x << ", " << y;
            }
        EsperaTelaDoMotivo(m);
    }
}

// Undo takes a fill back and redo puts it back, byte for byte, on the motif, the thumbnail and
// the canvas, in a hexagonal group, a rosette and Toro, also after strokes and with gaps closed.
TEST(Preenchimento, UndoAndRedoOfAFillAreByteForByte) {
    for (const int numero : {17, NumeroDaRoseta(7, true), 1}) {
        SCOPED_TRACE(numero);
        Motor m(QSize(400, 320));
        ASSERT_FALSE(m.UsaMotivo(MotivoComLinhas(90, 80, uint32_t(numero))));
        ASSERT_FALSE(m.Clica(numero));
        m.DefineCaneta(CanetaDe(Vermelho, 60));
        std::vector<Quadro> feitos{QuadroDe(m)};
        const QPoint clique = CliqueEm(m, m.Tela().rect(), Branco);
        ASSERT_FALSE(m.PreencheNaTela(QPointF(clique), Opcoes(16, 1, 0)));
        feitos.push_back(QuadroDe(m));
        m.DefineCaneta(CanetaDe(qRgb(10, 90, 200), 60));
        ASSERT_FALSE(m.PreencheNaMiniatura(5, 5, Opcoes(40, 2, 4)));
        feitos.push_back(QuadroDe(m));
        ASSERT_NE(feitos[1].motivo, feitos[0].motivo);
        ASSERT_NE(feitos[2].motivo, feitos[1].motivo);
        for (int i = 2; i > 0; --i) {
            ASSERT_FALSE(m.Desfaz());
            EsperaQuadro(m, feitos[size_t(i - 1)]);
        }
        for (int i = 1; i <= 2; ++i) {
            ASSERT_FALSE(m.Refaz());
            EsperaQuadro(m, feitos[size_t(i)]);
        }
    }
}

// A fill that cannot have its memory says so and changes nothing; with the memory, the same
// click fills.
TEST(Preenchimento, AFillWithoutTheMemoryForItChangesNothing) {
#ifdef TESSAMURA_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves address space of its own";
#endif
    for (const int numero : {1, 5}) {
        SCOPED_TRACE(numero);
        Motor m(QSize(300, 200));
        ASSERT_FALSE(m.NovoMotivo(QSize(3000, 3000)));
        ASSERT_FALSE(m.Clica(numero));
        m.DefineCaneta(CanetaDe(Vermelho));
        const Retrato antes = teste::RetratoDe(m);
        const bool podia = m.PodeDesfazer();
        Falha f;
        {
            const EspacoAte limite(EspacoUsado() + 4 * 1024 * 1024);
            ASSERT_TRUE(limite.valido());
            f = m.PreencheNaTela(QPointF(10, 10), Opcoes(16, 1, 0));
        }
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->contains(QStringLiteral("not enough memory"))) << f->toStdString();
        teste::EsperaMesmoEstado(m, antes);
        EXPECT_EQ(m.PodeDesfazer(), podia);
        ASSERT_FALSE(m.PreencheNaTela(QPointF(10, 10), Opcoes(16, 1, 0)));
        for (const QPoint p : {QPoint(10, 10), QPoint(290, 190)})
            EXPECT_EQ(Px(m.Tela(), p.x(), p.y()), Vermelho);
    }
}

} // namespace
} // namespace tessamura
