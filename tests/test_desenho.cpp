// Drawing: strokes on the canvas go into the motif pixels that the canvas shows, the pen's width,
// soft edge and eraser, and the history that takes changes back and puts them back byte for byte.
#include "fixtures.h"
#include "rosetas.h"
#include "sonda.h"

#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <unistd.h>

namespace tessamura {
namespace {

using teste::MotivoAleatorio;
using teste::Px;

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

// The memory the process holds now, in bytes.
qint64 MemoriaResidente() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> campos = statm.readAll().split(' ');
    return campos.size() > 1 ? campos[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

struct Quadro {
    QImage motivo, miniatura, tela;
    int32_t grupo;
};

Quadro QuadroDe(const Motor &m) {
    return {m.Motivo().copy(), m.Miniatura().copy(), m.Tela().copy(), m.GrupoAtual().numero};
}

void EsperaQuadro(const Motor &m, const Quadro &q) {
    ASSERT_EQ(m.Motivo(), q.motivo);
    ASSERT_EQ(m.Miniatura(), q.miniatura);
    ASSERT_EQ(m.Tela(), q.tela);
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
            TracaNaTela(m, pontos);
            const QImage coberto = Coberto(pontos, c.largura, c.tela);
            int cobertos = 0;
            for (int y = 0; y < c.tela.height(); ++y)
                for (int x = 0; x < c.tela.width(); ++x) {
                    const auto p = MostraNaTela(m, x, y);
                    if (Px(coberto, x, y) == 0xFFFFFFFF && p) {
                        ++cobertos;
                        ASSERT_EQ(Px(m.Tela(), x, y), Vermelho) << x << ", " << y;
                    }
                    if (Px(m.Tela(), x, y) != Px(antes, x, y)) {
                        ASSERT_TRUE(p) << x << ", " << y;
                        ASSERT_EQ(Px(m.Motivo(), p->x(), p->y()), Vermelho) << x << ", " << y;
                        ASSERT_NE(Px(motivoAntes, p->x(), p->y()), Vermelho);
                    }
                }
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
        TracaNaTela(m, pontos);
        const QImage coberto = Coberto(pontos, caneta.largura, QSize(400, 300));
        int cobertos = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                if (Px(coberto, x, y) == 0xFFFFFFFF && MostraNaTela(m, x, y)) {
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

// Where a copy shows the motif turned, its canvas pixels read motif pixels a little apart; a
// stroke drawn there still reaches the motif whole, so that the other copies show it solid, not
// as a sieve; and where the canvas shows every motif pixel, the pen's pixels are exactly its own.
TEST(Desenho, AStrokeInATurnedCopyReachesTheMotifWhole) {
    for (const int grupo : {13, 16, 17}) {
        SCOPED_TRACE(grupo);
        Motor m(QSize(600, 500));
        ASSERT_FALSE(m.NovoMotivo(QSize(200, 200)));
        ASSERT_FALSE(m.Clica(grupo));
        Caneta c;
        c.cor = Vermelho;
        c.largura = 14;
        m.DefineCaneta(c);
        // Through every copy of the cell's corner.
        TracaNaTela(m, {{20, 30}, {580, 60}, {40, 300}, {560, 470}});
        int vermelhos = 0, buracos = 0;
        const QImage &motivo = m.Motivo();
        for (int y = 1; y + 1 < motivo.height(); ++y)
            for (int x = 1; x + 1 < motivo.width(); ++x) {
                const bool v = Px(motivo, x, y) == Vermelho;
                vermelhos += v;
                const auto ve = [&](int dx, int dy) {
                    return Px(motivo, x + dx, y + dy) == Vermelho &&
                           Px(motivo, x - dx, y - dy) == Vermelho;
                };
                buracos += !v && (ve(1, 0) || ve(0, 1));
            }
        EXPECT_GT(vermelhos, 2000);
        // A sieve leaves some 5 to 7 % of them; what is left is a pixel here and there.
        EXPECT_LT(buracos * 40, vermelhos) << buracos << " holes";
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
    const qint64 antes = MemoriaResidente();
    for (int i = 0; i < 100; ++i)
        TracaNaTela(m, {{0, (i * 7) % 400}, {399, (i * 13) % 400}, {(i * 29) % 400, 399}});
    EXPECT_LE(m.MemoriaDoHistorico(), qint64(64) << 20);
    EXPECT_GT(m.MemoriaDoHistorico(), 0);
    // What the process holds more, measured: the history and the rest of drawing.
    EXPECT_LE(MemoriaResidente() - antes, qint64(64) << 20);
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
