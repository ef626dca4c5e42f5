// The canvas's view: the map between the view's points and the canvas's at every zoom, strokes
// at any zoom, zoom about the mouse, what the view shows above and below 100 %, the overlay at the
// device's resolution, the keys, the menus, the status bar, panning, and the size dialog driven
// by the keyboard.
#include "gui_comum.h"
#include "main_window.h"

#include <QAbstractSpinBox>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <cmath>

using tessamura::Botao;

namespace {

void Envia(QWidget *w, QEvent::Type tipo, Qt::MouseButton botao, Qt::MouseButtons botoes, QPointF p,
           Qt::KeyboardModifiers teclas = Qt::NoModifier) {
    QMouseEvent e(tipo, p, w->mapToGlobal(p), botao, botoes, teclas);
    QApplication::sendEvent(w, &e);
}

void Traca(QWidget *w, const std::vector<QPointF> &pontos) {
    Envia(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, pontos.front());
    for (size_t i = 1; i < pontos.size(); ++i)
        Envia(w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, pontos[i]);
    Envia(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, pontos.back());
}

void Roda(QWidget *w, QPointF p, int delta, Qt::KeyboardModifiers teclas) {
    QWheelEvent e(p, w->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, teclas,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

int Nivel(int num, int den) {
    const auto niveis = NiveisDeZoom();
    for (size_t i = 0; i < niveis.size(); ++i)
        if (niveis[i].num == num && niveis[i].den == den)
            return int(i);
    return -1;
}

// The mouse rests over the canvas at p, as the status bar and Space see it.
void Paira(TForm1 &f, QPointF p) {
    Envia(f.Image2, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, p);
}

int Canal(QRgb p, int c) {
    return int((p >> (8 * c)) & 0xFF);
}

} // namespace

class VistaTeste : public QObject {
    Q_OBJECT
  private slots:
    void init() { janela::EsqueceCaneta(); }
    void initTestCase() { janela::PastasDoTeste(); }
    void mapaNosDoisSentidosEmCadaNivel();
    void tracoIgualEmTodoZoom();
    void canetaFinaA400PorCento();
    void zoomSobreOMouseMantemOPonto();
    void maisPertoAcimaDeCemMediaAbaixo();
    void mediasGuardadasSeguemOsTracos();
    void sobreposicaoNaResolucaoDoDispositivo();
    void teclasEMenus();
    void barraDeEstado();
    void dialogoDoTamanhoPeloTeclado();
    void novoMotivoPeloTeclado();
    void espacoEBotaoDoMeioArrastam();
    void rodaRolaEShiftRodaAtravessa();
    void cursorPickerEDanosComZoom();
    void inicioComoSempre();
};

// Each canvas pixel's middle shows in a view point that maps back to that pixel, and each view
// point maps to a canvas point that shows in the same device pixel, at every level and on screens
// of 1, 1.5 and 2 device pixels to a point. At 100 % on a plain screen, the map is the identity.
void VistaTeste::mapaNosDoisSentidosEmCadaNivel() {
    for (const qreal razao : {1.0, 1.5, 2.0})
        for (const NivelDeZoom &n : NiveisDeZoom()) {
            const MapaDaVista m(n.fator(), razao);
            const QString onde =
                QStringLiteral("%1 at %2").arg(QString::fromUtf8(n.rotulo)).arg(razao);
            for (const QPoint p : {QPoint(0, 0), QPoint(1, 7), QPoint(99, 100), QPoint(1199, 999),
                                   QPoint(16383, 5)}) {
                const QPointF v = m.NaVista(QPointF(p));
                if (razao * n.num >= n.den)
                    QVERIFY2(m.PixelNaTela(v) == p, qPrintable(onde));
                // Below a device pixel to a canvas pixel, the view's point names a device pixel
                // holding this one and its neighbours.
                const double alcance = double(n.den) / (n.num * razao);
                const QPoint q = m.PixelNaTela(v);
                QVERIFY2(std::abs(q.x() - p.x()) <= alcance && std::abs(q.y() - p.y()) <= alcance,
                         qPrintable(onde));
                const QRect r = m.NaVista(QRect(p, QSize(3, 2)));
                QVERIFY2(QRectF(r).contains(v), qPrintable(onde));
            }
            for (const QPointF v :
                 {QPointF(0, 0), QPointF(13, 7), QPointF(410.5, 3.5), QPointF(999, 1001)}) {
                const QPointF c = m.NaTela(v);
                const QPointF volta = m.NaVista(c);
                QCOMPARE(std::floor(volta.x() * razao), std::floor(v.x() * razao));
                QCOMPARE(std::floor(volta.y() * razao), std::floor(v.y() * razao));
                const QPoint px = m.PixelNaTela(v);
                QCOMPARE(px, QPoint(int(std::floor(c.x() + 0.5)), int(std::floor(c.y() + 0.5))));
            }
        }
    const MapaDaVista cem(1, 1);
    QCOMPARE(cem.NaTela(QPointF(37, 12)), QPointF(37, 12));
    QCOMPARE(cem.NaVista(QRect(3, 4, 5, 6)), QRect(3, 4, 5, 6));
    QCOMPARE(MapaDaVista(4, 1).NaVista(QRect(3, 4, 5, 6)), QRect(12, 16, 20, 24));
    QCOMPARE(MapaDaVista(1.0L / 3, 1).TamanhoNaVista(QSize(1200, 1000)), QSize(400, 334));
}

// The same canvas path drawn at 25 %, 100 % and 400 % gives the same motif pixels. The path is
// where the mouse can be at 25 %, the coarsest.
void VistaTeste::tracoIgualEmTodoZoom() {
    const std::vector<QPointF> noQuarto{{10, 14}, {27, 18}, {44, 32}, {15, 42}, {16, 43}};
    std::vector<QPoint> caminho;
    QImage primeiro;
    for (const auto &[num, den] : {std::pair{1, 4}, std::pair{1, 1}, std::pair{4, 1}}) {
        TForm1 f;
        QVERIFY(janela::MostraAtiva(f));
        QVERIFY(!f.motor().NovoMotivo(QSize(300, 300)));
        f.GrupoClick(11); // D(442): the copies turn and mirror the path
        f.Vista->DefineNivel(Nivel(num, den));
        const MapaDaVista m = f.Vista->imagem()->mapa();
        std::vector<QPointF> pontos;
        if (caminho.empty()) {
            for (QPointF v : noQuarto)
                caminho.push_back(m.PixelNaTela(v));
            pontos = noQuarto;
        } else {
            for (QPoint p : caminho) {
                const QPointF v = m.NaVista(QPointF(p));
                QCOMPARE(m.PixelNaTela(v), p);
                pontos.push_back(v);
            }
        }
        Traca(f.Image2, pontos);
        const QImage motivo = f.motor().Motivo().copy();
        if (primeiro.isNull()) {
            QImage branco(motivo.size(), QImage::Format_RGB32);
            branco.fill(Qt::white);
            QVERIFY(motivo != branco);
            primeiro = motivo;
        } else {
            QCOMPARE(motivo, primeiro);
        }
    }
}

// At 400 % a hard 1-pixel pen moved across 40 points of the screen draws 10 canvas pixels.
void VistaTeste::canetaFinaA400PorCento() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QVERIFY(!f.motor().NovoMotivo(QSize(300, 300)));
    f.GrupoClick(1);
    f.Vista->DefineNivel(Nivel(4, 1));
    Traca(f.Image2, {QPointF(400, 402), QPointF(439, 402)});
    const QImage &motivo = f.motor().Motivo();
    int pretos = 0;
    for (int y = 0; y < motivo.height(); ++y)
        for (int x = 0; x < motivo.width(); ++x)
            if ((motivo.pixel(x, y) & 0xFFFFFF) == 0) {
                ++pretos;
                QCOMPARE(y, 100);
                QVERIFY(x >= 100 && x <= 109);
            }
    QCOMPARE(pretos, 10);
}

// Ctrl+wheel and the + and - keys zoom about the mouse: the canvas pixel under it stays under it,
// through every level from 6.25 % to 3200 % and back.
void VistaTeste::zoomSobreOMouseMantemOPonto() {
    TForm1 f;
    f.resize(1000, 800);
    QVERIFY(janela::MostraAtiva(f));
    f.GrupoClick(17);
    CanvasView *v = f.Vista;
    const QPointF noVisor(301, 207);
    const auto sob = [&] {
        return v->imagem()->mapa().PixelNaTela(noVisor - QPointF(v->desvio()));
    };
    Paira(f, noVisor - QPointF(v->desvio()));
    const QPoint alvo = sob();
    QVERIFY(QRect(0, 0, 1200, 1000).contains(alvo));
    for (int i = 0; i < 30; ++i) {
        Roda(f.Image2, noVisor - QPointF(v->desvio()), 120, Qt::ControlModifier);
        QCOMPARE(sob(), alvo);
    }
    QCOMPARE(v->nivel(), int(NiveisDeZoom().size()) - 1);
    // Zooming out is held to the point too, until the canvas no longer fills the view.
    const int cem = NivelDeCem();
    while (v->nivel() > cem) {
        QTest::keyClick(&f, Qt::Key_Minus);
        QCOMPARE(sob(), alvo);
    }
    QCOMPARE(v->nivel(), cem);
    QTest::keyClick(&f, Qt::Key_Plus);
    QCOMPARE(v->nivel(), cem + 1);
    QCOMPARE(sob(), alvo);
}

// At 100 % and above each device pixel takes the canvas pixel its middle lies in; below, the
// average of the canvas pixels it covers.
void VistaTeste::maisPertoAcimaDeCemMediaAbaixo() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QVERIFY(!f.motor().UsaMotivo(janela::Aleatoria(97, 83)));
    f.GrupoClick(1);
    const QImage &tela = f.motor().Tela();
    for (const auto &[num, den] :
         {std::pair{4, 1}, std::pair{3, 2}, std::pair{1, 1}, std::pair{2, 3}, std::pair{1, 2},
          std::pair{1, 3}, std::pair{1, 16}}) {
        f.Vista->DefineNivel(Nivel(num, den));
        const QRect area(0, 0, 90, 70);
        const QImage vista = f.Image2->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        const double s = double(num) / den * vista.devicePixelRatio();
        const QString nivel =
            QStringLiteral("%1/%2 at %3").arg(num).arg(den).arg(vista.devicePixelRatio());
        QVERIFY2(vista.width() >= 90, qPrintable(nivel));
        int piores = 0;
        for (int y = 0; y < vista.height(); y += 3)
            for (int x = 0; x < vista.width(); x += 3) {
                const QRgb visto = vista.pixel(x, y);
                if (s >= 1) {
                    const QRgb esperado =
                        tela.pixel(int(std::floor((x + 0.5) / s)), int(std::floor((y + 0.5) / s)));
                    QVERIFY2((visto & 0xFFFFFF) == (esperado & 0xFFFFFF), qPrintable(nivel));
                    continue;
                }
                // The covered area, weighed pixel by pixel, where the canvas covers it whole.
                const double x0 = x / s, x1 = (x + 1) / s, y0 = y / s, y1 = (y + 1) / s;
                if (x1 > tela.width() || y1 > tela.height()) {
                    QCOMPARE(visto, 0xFF9A9A9Au); // the neutral grey past the canvas
                    continue;
                }
                double soma[3] = {0, 0, 0}, peso = 0;
                for (int j = int(y0); j < std::ceil(y1); ++j)
                    for (int i = int(x0); i < std::ceil(x1); ++i) {
                        const double w = (std::min(x1, i + 1.0) - std::max(x0, double(i))) *
                                         (std::min(y1, j + 1.0) - std::max(y0, double(j)));
                        for (int c = 0; c < 3; ++c)
                            soma[c] += w * Canal(tela.pixel(i, j), c);
                        peso += w;
                    }
                for (int c = 0; c < 3; ++c)
                    piores =
                        std::max(piores, int(std::abs(soma[c] / peso - Canal(visto, c)) + 0.5));
            }
        QVERIFY2(piores <= 1, qPrintable(nivel + QStringLiteral(": off by %1").arg(piores)));
    }
}

// Below 100 % the view keeps the canvas averaged at its zoom and averages again only what a
// stroke changed: after strokes drawn a move at a time, what the screen shows of the canvas is a
// fresh render of it, pixel for pixel, at the zoom drawn on and at one seen before the strokes
// and shown again after them; and after strokes at 100 % too.
void VistaTeste::mediasGuardadasSeguemOsTracos() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QVERIFY(!f.motor().UsaMotivo(janela::Aleatoria(97, 83)));
    f.GrupoClick(11); // D(442): a stroke shows in copies all over the canvas
    CanvasView *v = f.Vista;
    tessamura::Caneta c = f.motor().CanetaAtual();
    c.largura = 3;
    f.MudaCaneta(c);
    // A render of the view from what it keeps, and a fresh one, from the canvas alone.
    const auto guardada = [&] {
        const QRect visivel = f.Image2->visibleRegion().boundingRect();
        return f.Image2->grab(visivel).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto fresca = [&] {
        v->imagem()->Invalida();
        return guardada();
    };
    // What the screen shows of the view, device pixel for device pixel: it was painted by the
    // strokes' damage only. The offscreen screen's grab is in device pixels at a ratio of 1.
    const bool tela = f.devicePixelRatioF() == 1;
    const auto naTela = [&] {
        QApplication::processEvents();
        if (!tela)
            return guardada();
        const QImage janelaToda = f.screen()->grabWindow(f.winId()).toImage();
        const QRect visivel = f.Image2->visibleRegion().boundingRect();
        return janelaToda.copy(QRect(f.Image2->mapTo(&f, visivel.topLeft()), visivel.size()))
            .convertToFormat(QImage::Format_RGB32);
    };
    const auto risca = [&](QPointF de, int passos) {
        Envia(f.Image2, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, de);
        QApplication::processEvents();
        for (int i = 1; i <= passos; ++i) {
            Envia(f.Image2, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
                  de + QPointF(3 * i, (i % 3) * 2));
            QApplication::processEvents();
        }
        Envia(f.Image2, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
              de + QPointF(3 * passos, 0));
        QApplication::processEvents();
    };
    for (const auto &[num, den] : {std::pair{1, 4}, std::pair{2, 3}, std::pair{1, 3}}) {
        const QString nivel = QStringLiteral("%1/%2").arg(num).arg(den);
        // Seen once before the strokes, then the strokes at 50 %, then back.
        v->DefineNivel(Nivel(num, den));
        const QImage antes = naTela();
        QVERIFY2(!antes.isNull(), qPrintable(nivel));
        QVERIFY2(v->imagem()->mapa().escala() >= 1 || !v->imagem()->reduzidas().empty(),
                 qPrintable(nivel));
        v->DefineNivel(Nivel(1, 2));
        risca(QPointF(20, 20 + 30 * (num + den)), 12);
        const QImage metade = naTela();
        QVERIFY2(metade == fresca(), qPrintable(nivel + QStringLiteral(" at 1/2")));
        v->DefineNivel(Nivel(num, den));
        const QImage depois = naTela();
        QVERIFY2(depois != antes, qPrintable(nivel)); // the strokes show
        QVERIFY2(depois == fresca(), qPrintable(nivel));
        // Strokes at this zoom, and at 100 %, then back.
        risca(QPointF(30, 40), 9);
        QVERIFY2(naTela() == fresca(), qPrintable(nivel + QStringLiteral(" drawn on")));
        v->DefineNivel(Nivel(1, 1));
        risca(QPointF(200, 150), 10);
        v->DefineNivel(Nivel(num, den));
        QVERIFY2(naTela() == fresca(), qPrintable(nivel + QStringLiteral(" after 100 %")));
    }
    // Two zooms are kept at most.
    QVERIFY(v->imagem()->reduzidas().size() <= 2);
}

// The marks are drawn at the device's resolution: at 400 % their lines stay a pixel or two of
// the device thick, at any device pixel ratio, where a bitmap scaled up would be 4 or 8 wide.
void VistaTeste::sobreposicaoNaResolucaoDoDispositivo() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QVERIFY(!f.motor().NovoMotivo(QSize(200, 200)));
    f.GrupoClick(11);
    f.Simetria->setChecked(true);
    QVERIFY(!f.motor().Sobreposicao().isNull());
    f.Vista->DefineNivel(Nivel(4, 1));
    const QImage vista =
        f.Image2->grab(QRect(0, 0, 500, 500)).toImage().convertToFormat(QImage::Format_RGB32);
    const auto escuro = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < vista.width() && y < vista.height() &&
               qGray(vista.pixel(x, y)) < 100;
    };
    // For each dark pixel, the shortest of its dark runs across, down and along the diagonals: the
    // thickness of the line it is in.
    std::vector<int> espessuras;
    for (int y = 0; y < vista.height(); ++y)
        for (int x = 0; x < vista.width(); ++x) {
            if (!escuro(x, y))
                continue;
            const auto corrida = [&](int dx, int dy) {
                int n = 1;
                for (int k = 1; escuro(x + k * dx, y + k * dy); ++k)
                    ++n;
                for (int k = 1; escuro(x - k * dx, y - k * dy); ++k)
                    ++n;
                return n;
            };
            espessuras.push_back(
                std::min({corrida(1, 0), corrida(0, 1), corrida(1, 1), corrida(1, -1)}));
        }
    QVERIFY(espessuras.size() > 500);
    std::nth_element(espessuras.begin(), espessuras.begin() + espessuras.size() / 2,
                     espessuras.end());
    const int mediana = espessuras[espessuras.size() / 2];
    QVERIFY2(mediana >= 1 && mediana <= 2, qPrintable(QString::number(mediana)));
}

// Every level's key, + and - (with Ctrl too), Ctrl+1 and Ctrl+0; the View menu lists them with
// their keys, and the current level is checked.
void VistaTeste::teclasEMenus() {
    TForm1 f;
    f.resize(1000, 800);
    QVERIFY(janela::MostraAtiva(f));
    CanvasView *v = f.Vista;
    QCOMPARE(v->nivel(), NivelDeCem());
    QCOMPARE(f.Image2->size(), QSize(1200, 1000));
    struct Caso {
        QKeyCombination tecla;
        int num, den;
    };
    const Caso casos[] = {
        {Qt::Key_Plus, 3, 2},
        {Qt::Key_Minus, 1, 1},
        {Qt::Key_Equal, 3, 2},
        {Qt::CTRL | Qt::Key_Minus, 1, 1},
        {Qt::CTRL | Qt::Key_Plus, 3, 2},
        {Qt::Key_2, 2, 1},
        {Qt::Key_3, 4, 1},
        {Qt::Key_4, 8, 1},
        {Qt::Key_5, 16, 1},
        {Qt::Key_1, 1, 1},
        {Qt::SHIFT | Qt::Key_2, 1, 2},
        {Qt::SHIFT | Qt::Key_3, 1, 4},
        {Qt::SHIFT | Qt::Key_4, 1, 8},
        {Qt::SHIFT | Qt::Key_5, 1, 16},
        {Qt::Key_Minus, 1, 16}, // no level below
        {Qt::CTRL | Qt::Key_1, 1, 1},
    };
    for (const Caso &c : casos) {
        QTest::keyClick(&f, c.tecla.key(), c.tecla.keyboardModifiers());
        QCOMPARE(v->nivel(), Nivel(c.num, c.den));
        QVERIFY(v->AcoesDosNiveis[size_t(v->nivel())]->isChecked());
        QVERIFY(v->estado()->text().startsWith(
            QString::fromUtf8(NiveisDeZoom()[size_t(v->nivel())].rotulo)));
    }
    // Ctrl+0: the largest level at which the whole canvas fits the view.
    QTest::keyClick(&f, Qt::Key_0, Qt::ControlModifier);
    const QSize visor = v->visor()->size();
    QVERIFY(f.Image2->width() <= visor.width() && f.Image2->height() <= visor.height());
    QVERIFY(v->nivel() + 1 < int(NiveisDeZoom().size()));
    const QSize maior = MapaDaVista(NiveisDeZoom()[size_t(v->nivel() + 1)].fator())
                            .TamanhoNaVista(QSize(1200, 1000));
    QVERIFY(maior.width() > visor.width() || maior.height() > visor.height());
    // Smaller than the view, the canvas sits in its middle, with no scroll bars.
    QVERIFY(std::abs(f.Image2->geometry().center().x() - visor.width() / 2) <= 1);
    QVERIFY(std::abs(f.Image2->geometry().center().y() - visor.height() / 2) <= 1);
    QVERIFY(!v->barraHorizontal()->isVisible() && !v->barraVertical()->isVisible());
    // The menu names the keys.
    QCOMPARE(v->AcaoAjusta->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    QVERIFY(v->AcaoCem->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_1)));
    QCOMPARE(v->AcaoTamanho->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    QCOMPARE(int(v->AcoesDosNiveis.size()), int(NiveisDeZoom().size()));
    QCOMPARE(v->AcoesDosNiveis.front()->text(), QStringLiteral("6.25 %"));
    QCOMPARE(v->AcoesDosNiveis.back()->text(), QStringLiteral("3200 %"));
    QVERIFY(!v->AcaoGrade->isChecked());
    // The pixel grid, from 800 %: the first row and column of each canvas pixel are shaded.
    f.GrupoClick(1);
    v->DefineNivel(Nivel(8, 1));
    v->AcaoGrade->trigger();
    const QImage com = f.Image2->grab(QRect(0, 0, 40, 40)).toImage();
    v->AcaoGrade->trigger();
    const QImage sem = f.Image2->grab(QRect(0, 0, 40, 40)).toImage();
    const int r = int(com.devicePixelRatio());
    QVERIFY(com.pixel(0, 0) != sem.pixel(0, 0));
    QCOMPARE(com.pixel(3 * r, 3 * r), sem.pixel(3 * r, 3 * r));
    QVERIFY(com.pixel(8 * r, 3 * r) != sem.pixel(8 * r, 3 * r));
}

// The status bar: how to begin while the canvas is blank; the level and the size; over the canvas
// the canvas pixel and the motif pixel under the mouse.
void VistaTeste::barraDeEstado() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    CanvasView *v = f.Vista;
    QVERIFY(v->barraDeEstado()->isVisible());
    QVERIFY(v->barraDeEstado()->geometry().bottom() == v->height() - 1);
    const QString inicio = v->estado()->text();
    QVERIFY2(inicio.contains(QStringLiteral("group's button")) &&
                 inicio.contains(QStringLiteral("draw")),
             qPrintable(inicio));
    QVERIFY(inicio.contains(QStringLiteral("100 %")));
    QVERIFY(inicio.contains(QStringLiteral("1200 \u00D7 1000")));
    f.GrupoClick(1);
    Paira(f, QPointF(130, 45));
    QString texto = v->estado()->text();
    QVERIFY2(texto.contains(QStringLiteral("Canvas 130, 45")), qPrintable(texto));
    // Toro: the motif (100 x 100) repeated.
    QVERIFY2(texto.contains(QStringLiteral("Motif 30, 45")), qPrintable(texto));
    QVERIFY(!texto.contains(QStringLiteral("group's button")));
    v->DefineNivel(Nivel(4, 1));
    v->Desloca(QPoint(100000, 100000)); // the top-left corner in view
    Paira(f, QPointF(130, 45));
    texto = v->estado()->text();
    QVERIFY2(texto.contains(QStringLiteral("Canvas 32, 11")) && texto.startsWith("400 %"),
             qPrintable(texto));
}

// File › Canvas size…: the width is selected and takes the keys at once, Tab goes to the height,
// Return accepts; the pattern is then laid out on a canvas of that size.
void VistaTeste::dialogoDoTamanhoPeloTeclado() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    f.GrupoClick(11);
    bool digitado = false;
    QTimer::singleShot(0, &f, [&] {
        QWidget *dialogo = nullptr;
        (void)QTest::qWaitFor([&] {
            dialogo = QApplication::activeModalWidget();
            return dialogo && dialogo->focusWidget() &&
                   qobject_cast<QAbstractSpinBox *>(dialogo->focusWidget());
        });
        if (!dialogo)
            return;
        QTest::qWait(20);
        QCOMPARE(dialogo->focusWidget()->objectName(), QStringLiteral("Largura"));
        QTest::keyClicks(dialogo->focusWidget(), QStringLiteral("1920"));
        QTest::keyClick(dialogo->focusWidget(), Qt::Key_Tab);
        QCOMPARE(dialogo->focusWidget()->objectName(), QStringLiteral("Altura"));
        QTest::keyClicks(dialogo->focusWidget(), QStringLiteral("1080"));
        QTest::keyClick(dialogo->focusWidget(), Qt::Key_Return);
        digitado = true;
    });
    QTest::keyClick(&f, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    QVERIFY(digitado);
    QCOMPARE(f.motor().TamanhoDaTelaAtual(), QSize(1920, 1080));
    QCOMPARE(f.motor().Tela().size(), QSize(1920, 1080));
    QCOMPARE(f.Image2->size(), QSize(1920, 1080));
    QVERIFY(f.Vista->estado()->text().contains(QStringLiteral("1920 \u00D7 1080")));
    // Undo leaves it.
    QTest::keyClick(&f, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.motor().TamanhoDaTelaAtual(), QSize(1920, 1080));
    // A size that cannot be had says so in one line and changes nothing.
    QStringList avisos;
    f.MostraErro = [&](const QString &t) { avisos << t; };
    f.PerguntaTamanhoDaTela = [] { return std::optional(QSize(20000, 100)); };
    f.MudaTamanhoDaTela();
    QCOMPARE(avisos.size(), 1);
    QVERIFY(!avisos[0].contains(QLatin1Char('\n')));
    QCOMPARE(f.motor().Tela().size(), QSize(1920, 1080));
}

// Ctrl+N: a size typed at once goes into the width, Tab to the height, Return accepts.
void VistaTeste::novoMotivoPeloTeclado() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    bool digitado = false;
    QTimer::singleShot(0, &f, [&] {
        QWidget *dialogo = nullptr;
        (void)QTest::qWaitFor([&] {
            dialogo = QApplication::activeModalWidget();
            return dialogo && dialogo->focusWidget() &&
                   qobject_cast<QAbstractSpinBox *>(dialogo->focusWidget());
        });
        if (!dialogo)
            return;
        QTest::qWait(20);
        QTest::keyClicks(dialogo->focusWidget(), QStringLiteral("640"));
        QTest::keyClick(dialogo->focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(dialogo->focusWidget(), QStringLiteral("480"));
        QTest::keyClick(dialogo->focusWidget(), Qt::Key_Return);
        digitado = true;
    });
    QTest::keyClick(&f, Qt::Key_N, Qt::ControlModifier);
    QVERIFY(digitado);
    QCOMPARE(f.motor().Motivo().size(), QSize(640, 480));
}

// Space+drag and middle-drag move the canvas and draw nothing; Space with the mouse elsewhere
// presses the focused button as it always has.
void VistaTeste::espacoEBotaoDoMeioArrastam() {
    TForm1 f;
    f.resize(1000, 800);
    QVERIFY(janela::MostraAtiva(f));
    f.GrupoClick(11);
    CanvasView *v = f.Vista;
    v->DefineNivel(Nivel(4, 1));
    v->Desloca(QPoint(-1000, -1000));
    const QImage motivo = f.motor().Motivo().copy();
    const QPoint antes = v->desvio();
    Paira(f, QPointF(300, 300) - QPointF(antes));
    QTest::keyPress(f.Image2, Qt::Key_Space);
    QVERIFY(v->maoLivre());
    Envia(f.Image2, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPointF(1300, 1300));
    Envia(f.Image2, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPointF(1340, 1330));
    Envia(f.Image2, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPointF(1340, 1330));
    QTest::keyRelease(f.Image2, Qt::Key_Space);
    QVERIFY(!v->maoLivre());
    QCOMPARE(v->desvio(), antes + QPoint(40, 30));
    QCOMPARE(f.motor().Motivo(), motivo);

    Envia(f.Image2, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton,
          QPointF(1300, 1300));
    Envia(f.Image2, QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, QPointF(1280, 1290));
    Envia(f.Image2, QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton,
          QPointF(1280, 1290));
    QCOMPARE(v->desvio(), antes + QPoint(20, 20));
    QCOMPARE(f.motor().Motivo(), motivo);

    // The mouse leaves the view: Space presses the focused button.
    QEvent sai(QEvent::Leave);
    QApplication::sendEvent(v->visor(), &sai);
    f.botao(5)->setFocus();
    QTest::keyClick(f.botao(5), Qt::Key_Space);
    QVERIFY(!v->maoLivre());
    QCOMPARE(f.motor().GrupoAtual().numero, 5);
}

// Over a canvas larger than the view, the wheel scrolls down and up, Shift+wheel across; the
// scroll bars follow.
void VistaTeste::rodaRolaEShiftRodaAtravessa() {
    TForm1 f;
    f.resize(900, 700);
    QVERIFY(janela::MostraAtiva(f));
    f.GrupoClick(5);
    CanvasView *v = f.Vista;
    v->DefineNivel(Nivel(2, 1));
    v->Desloca(QPoint(-500, -500));
    QVERIFY(v->barraHorizontal()->isVisible() && v->barraVertical()->isVisible());
    const QPoint antes = v->desvio();
    const int linhas = QApplication::wheelScrollLines();
    Roda(f.Image2, QPointF(100, 100), -120, Qt::NoModifier);
    QCOMPARE(v->desvio(), antes - QPoint(0, linhas * 20));
    Roda(f.Image2, QPointF(100, 100), 120, Qt::ShiftModifier);
    QCOMPARE(v->desvio(), antes + QPoint(linhas * 20, -linhas * 20));
    // Within a frame.
    QTRY_COMPARE_WITH_TIMEOUT(v->barraVertical()->value(), 8 - v->desvio().y(), 200);
    QCOMPARE(v->barraHorizontal()->value(), 8 - v->desvio().x());
    // And the scroll bars move the canvas.
    v->barraVertical()->setValue(v->barraVertical()->value() + 50);
    QCOMPARE(v->desvio().y(), antes.y() - linhas * 20 - 50);
    QCOMPARE(v->nivel(), Nivel(2, 1));
}

namespace {

// The regions that a widget is asked to paint.
class Pinturas : public QObject {
  public:
    QRegion pintado;

  protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            pintado += static_cast<QPaintEvent *>(e)->region();
        return false;
    }
};

} // namespace

// At 400 %: the cursor's outline is the pen's width at that level, Ctrl+click takes the colour of
// the canvas pixel under the mouse, and a pen move repaints only what it changed.
void VistaTeste::cursorPickerEDanosComZoom() {
    TForm1 f;
    f.resize(1000, 800);
    QVERIFY(janela::MostraAtiva(f));
    QVERIFY(!f.motor().UsaMotivo(janela::Aleatoria(150, 120)));
    f.GrupoClick(11);
    CanvasView *v = f.Vista;
    v->DefineNivel(Nivel(4, 1));
    tessamura::Caneta c = f.motor().CanetaAtual();
    c.largura = 12;
    f.MudaCaneta(c);
    const QSizeF contorno = f.Image2->cursor().pixmap().deviceIndependentSize();
    QVERIFY2(contorno.width() >= 48 && contorno.width() <= 60,
             qPrintable(QString::number(contorno.width())));
    v->DefineNivel(Nivel(1, 1));
    QVERIFY(f.Image2->cursor().pixmap().deviceIndependentSize().width() < 20);
    v->DefineNivel(Nivel(4, 1));

    // Ctrl+click at the view's point over canvas pixel (37, 21).
    const QPoint alvo(37, 21);
    Envia(f.Image2, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
          QPointF(alvo * 4 + QPoint(3, 1)), Qt::ControlModifier);
    Envia(f.Image2, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
          QPointF(alvo * 4 + QPoint(3, 1)), Qt::ControlModifier);
    QCOMPARE(f.motor().CanetaAtual().cor | 0xFF000000u, f.motor().Tela().pixel(alvo) | 0xFF000000u);

    // A short stroke: what is painted is what it changed, a small part of what shows.
    Pinturas pinturas;
    f.Image2->installEventFilter(&pinturas);
    const QRect visivel = f.Image2->visibleRegion().boundingRect();
    const QPointF de = QPointF(visivel.center());
    Envia(f.Image2, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, de);
    QApplication::processEvents();
    pinturas.pintado = QRegion();
    Envia(f.Image2, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, de + QPointF(12, 4));
    QRegion esperado;
    for (const QRect &q : f.motor().UltimaMudancaNaTela())
        esperado += v->imagem()->mapa().NaVista(q);
    QApplication::processEvents();
    Envia(f.Image2, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, de + QPointF(12, 4));
    long area = 0;
    for (const QRect &r : pinturas.pintado &visivel)
        area += long(r.width()) * r.height();
    QVERIFY(area > 0);
    QVERIFY2(area < long(visivel.width()) * visivel.height() / 4,
             qPrintable(QString::number(area)));
    QVERIFY(((pinturas.pintado & visivel) - esperado).isEmpty());
    // And it is what the stroke changed: the view shows the canvas as it now is.
    const QImage vista = f.Image2->grab(QRect(de.toPoint() - QPoint(40, 40), QSize(80, 80)))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const qreal r = vista.devicePixelRatio();
    const QPoint canto = de.toPoint() - QPoint(40, 40);
    for (int y = 0; y < 80; y += 5)
        for (int x = 0; x < 80; x += 5) {
            const QPoint p = v->imagem()->mapa().PixelNaTela(QPointF(canto + QPoint(x, y)));
            QCOMPARE(vista.pixel(int(x * r), int(y * r)) & 0xFFFFFFu,
                     f.motor().Tela().pixel(p) & 0xFFFFFFu);
        }
}

// At start the canvas is where it always was, 8 points down and 8 to the left of the view's corner,
// even in a view wider and taller than it; the first pan brings it into the view's middle.
void VistaTeste::inicioComoSempre() {
    TForm1 f;
    f.resize(1800, 1300);
    QVERIFY(janela::MostraAtiva(f));
    f.GrupoClick(5);
    CanvasView *v = f.Vista;
    QVERIFY(v->visor()->width() > 1200 && v->visor()->height() > 1000);
    QCOMPARE(f.Image2->pos(), QPoint(-8, 8));
    QCOMPARE(v->nivel(), NivelDeCem());
    Roda(f.Image2, QPointF(100, 100), -120, Qt::NoModifier);
    QCOMPARE(f.Image2->geometry().center(), QPoint((v->visor()->width() - 1200) / 2 + 599,
                                                   (v->visor()->height() - 1000) / 2 + 499));
}

QTEST_MAIN(VistaTeste)
#include "gui_vista.moc"
