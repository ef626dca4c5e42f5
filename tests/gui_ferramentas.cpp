// The painter's tools in the real window: the tools' keys and their options, the opacity's keys,
// straight segments with Shift, Shift+drag and Shift+Ctrl, a tablet's pressure, the recent
// colours' swatches, the Fill tool's click, and the pen remembered from one run to the next.
#include "gui_comum.h"
#include "main_window.h"

#include <QPointingDevice>
#include <QStandardPaths>
#include <QTabletEvent>
#include <QtTest>

#include <cmath>

using janela::Envia;
using tessamura::Botao;
using tessamura::Caneta;
using tessamura::Ferramenta;
using tessamura::Reta;

namespace {

// The keys go to the window itself, not to a child widget, so they work only through its
// shortcuts. Qt matches those in the active window, which is why the tests that press keys start
// with MostraAtiva.
void Tecla(TForm1 &f, const QKeySequence &k) {
    QTest::keySequence(&f, k);
}

// A tablet's pen, for the events of one.
const QPointingDevice *Estilete() {
    // Static because an event keeps only a pointer to its device, so the pen has to outlive the
    // events that name it.
    static const QPointingDevice estilete(
        QStringLiteral("stylus"), 1, QInputDevice::DeviceType::Stylus,
        QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    return &estilete;
}

// A tablet event at `p` in `w`'s coordinates under `pressao`; whether the widget took it.
bool Toca(QWidget *w, QEvent::Type tipo, Qt::MouseButton botao, Qt::MouseButtons botoes, QPoint p,
          double pressao) {
    // The zeros after the pressure are the tilts, the tangential pressure, the rotation and the
    // height, so pressure is the one pen reading that varies. The same point is given in both
    // local and global coordinates so that the two agree.
    QTabletEvent e(tipo, Estilete(), QPointF(p), w->mapToGlobal(QPointF(p)), pressao, 0, 0, 0, 0, 0,
                   Qt::NoModifier, botao, botoes);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

// The canvas point under the view's point p, as the window hands it to the engine.
QPointF NaTela(TForm1 &f, QPoint p) {
    // The map is asked for at the moment of the call, so the point is converted with the view as
    // it stands then.
    return f.Vista->imagem()->mapa().NaTela(QPointF(p));
}

// An engine as the window's was before the test drew: the same pattern, motif and pen.
std::unique_ptr<tessamura::Motor> Copia(TForm1 &f) {
    // Take the copy after the pattern and the pen are set and before the first stroke. From then
    // on the two engines share nothing, and what the window is made to draw has to be replayed
    // here by hand. The motif is copied so that drawing in the window cannot reach this one.
    auto m = std::make_unique<tessamura::Motor>(f.motor().TamanhoDaTelaAtual());
    // These calls answer something true when they fail, as do the mouse calls the tests wrap in
    // QVERIFY(!...). A failure of either gives null, so callers check the pointer before using it.
    if (m->UsaMotivo(f.motor().Motivo().copy()) || m->Clica(f.motor().GrupoAtual().numero))
        return nullptr;
    m->DefineCaneta(f.motor().CanetaAtual());
    return m;
}

} // namespace

// Most tests here draw in the window through events, replay the same drawing on an engine from
// Copia through direct calls, and compare the images. That checks the path from event to engine
// without storing reference pictures.
class FerramentasTeste : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    // Runs before each test. The pen passes from one window to the next, so without this the tool,
    // opacity or width left by one test would be the start of the following one, and checks such
    // as opacity 100 would depend on the order.
    void init() { janela::EsqueceCaneta(); }
    void teclasBEFEscolhemAFerramentaESuasOpcoes();
    void teclasIEOMudamAOpacidade();
    void shiftCliqueTracaDoFimDoUltimoTraco();
    void shiftArrastoEShiftCtrlTracamUmSegmento();
    void pressaoDoTabletAfinaOTraco();
    void coresRecentesSaoAmostrasQueSeClicam();
    void baldePreencheComUmClique();
    void canetaLembradaDeUmaJanelaAOutra();
};

void FerramentasTeste::initTestCase() {
    // QtTest runs this once, before the first init() and so before a window exists.
    janela::PastasDoTeste();
}

void FerramentasTeste::teclasBEFEscolhemAFerramentaESuasOpcoes() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    const auto ferramenta = [&] { return tessamura::FerramentaDe(f.motor().CanetaAtual()); };
    // QPixmap has no comparison of its contents; as QImage the cursors are compared pixel by
    // pixel.
    const auto cursor = [&] { return f.Image2->cursor().pixmap().toImage(); };
    QCOMPARE(ferramenta(), Ferramenta::Pincel);
    QVERIFY(f.AcaoPincel->isChecked());
    QVERIFY(BarraDeFerramentas::Mostra(f.BarraDaCaneta->Suavizacao));
    QVERIFY(!BarraDeFerramentas::Mostra(f.BarraDaCaneta->Tolerancia));
    const QImage daCaneta = cursor();
    Tecla(f, QKeySequence(Qt::Key_F));
    QCOMPARE(ferramenta(), Ferramenta::Balde);
    QVERIFY(f.AcaoBalde->isChecked() && !f.AcaoPincel->isChecked());
    // The options row holds the fill's options now.
    QVERIFY(BarraDeFerramentas::Mostra(f.BarraDaCaneta->Tolerancia));
    QVERIFY(BarraDeFerramentas::Mostra(f.BarraDaCaneta->FechaFendas));
    QVERIFY(!BarraDeFerramentas::Mostra(f.BarraDaCaneta->Suavizacao));
    const QImage doBalde = cursor();
    QVERIFY(doBalde != daCaneta);
    Tecla(f, QKeySequence(Qt::Key_E));
    QCOMPARE(ferramenta(), Ferramenta::Borracha);
    QVERIFY(f.AcaoBorracha->isChecked() && !f.AcaoBalde->isChecked());
    // With the check after F, this makes the three cursors differ from one another.
    QVERIFY(cursor() != daCaneta && cursor() != doBalde);
    Tecla(f, QKeySequence(Qt::Key_E)); // again: back to the pen, as E always did
    QCOMPARE(ferramenta(), Ferramenta::Pincel);
    QCOMPARE(cursor(), daCaneta);
    // F first, because the pen is already chosen here: B alone would pass even if the key did
    // nothing.
    Tecla(f, QKeySequence(Qt::Key_F));
    Tecla(f, QKeySequence(Qt::Key_B));
    QCOMPARE(ferramenta(), Ferramenta::Pincel);
    // The Edit menu lists the tools with their keys.
    const QList<QAction *> editar = f.MenuEditar->actions();
    for (QAction *a :
         {f.AcaoPincel, f.AcaoBorracha, f.AcaoBalde, f.AcaoMenosOpaca, f.AcaoMaisOpaca})
        QVERIFY(editar.contains(a));
    QCOMPARE(f.AcaoBalde->shortcut(), QKeySequence(Qt::Key_F));
    QCOMPARE(f.AcaoPincel->shortcut(), QKeySequence(Qt::Key_B));
}

void FerramentasTeste::teclasIEOMudamAOpacidade() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QCOMPARE(f.motor().CanetaAtual().opacidade, 100);
    QVERIFY(!f.AcaoMaisOpaca->isEnabled());
    Tecla(f, QKeySequence(Qt::Key_O));
    Tecla(f, QKeySequence(Qt::Key_O));
    QCOMPARE(f.motor().CanetaAtual().opacidade, 80);
    QCOMPARE(f.BarraDaCaneta->Opacidade->value(), 80);
    Tecla(f, QKeySequence(Qt::Key_I));
    QCOMPARE(f.motor().CanetaAtual().opacidade, 90);
    // From 90, twelve steps of 10 would end at -30, so this must stop at the minimum, where the
    // action for less is disabled.
    for (int i = 0; i < 12; ++i)
        Tecla(f, QKeySequence(Qt::Key_O));
    QCOMPARE(f.motor().CanetaAtual().opacidade, Caneta::OpacidadeMinima);
    QVERIFY(!f.AcaoMenosOpaca->isEnabled());
    // The box is not tied to the keys' steps of 10.
    f.BarraDaCaneta->Opacidade->setValue(55);
    QCOMPARE(f.motor().CanetaAtual().opacidade, 55);
}

void FerramentasTeste::shiftCliqueTracaDoFimDoUltimoTraco() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    f.GrupoClick(17);
    f.LarguraDaCaneta->setValue(5);
    const auto esperado = Copia(f);
    QVERIFY(esperado);
    janela::Traca(f.Image2, {{60, 80}, {200, 150}});
    const QImage aposOTraco = f.motor().Tela().copy();
    // Press and release at one point with no move between, so the line can only come from the
    // remembered end of the last stroke, (200, 150).
    Envia(f.Image2, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {420, 380},
          Qt::ShiftModifier);
    Envia(f.Image2, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {420, 380},
          Qt::ShiftModifier);
    // The expected drawing is two separate strokes, the second starting where the first ended.
    for (const auto &[de, ate] : {std::pair{QPoint(60, 80), QPoint(200, 150)},
                                  std::pair{QPoint(200, 150), QPoint(420, 380)}}) {
        QVERIFY(!esperado->Image2MouseDown(Botao::Esquerdo, NaTela(f, de)));
        QVERIFY(!esperado->Image2MouseMove(NaTela(f, ate)));
        QVERIFY(!esperado->Image2MouseUp());
    }
    QCOMPARE(f.motor().Motivo(), esperado->Motivo());
    QCOMPARE(f.motor().Tela(), esperado->Tela());
    // The segment is a change of its own.
    Tecla(f, QKeySequence(Qt::CTRL | Qt::Key_Z));
    // One undo must leave the first stroke. Had the segment been joined to it, both would be gone.
    QCOMPARE(f.motor().Tela(), aposOTraco);
}

void FerramentasTeste::shiftArrastoEShiftCtrlTracamUmSegmento() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    f.GrupoClick(10);
    f.LarguraDaCaneta->setValue(4);
    const QImage antes = f.motor().Tela().copy();
    // Shift held while dragging: shown as it moves, laid at release, the last place only.
    const auto esperado = Copia(f);
    QVERIFY(esperado);
    // Pressed without Shift, which arrives only with the moves.
    Envia(f.Image2, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {100, 100});
    Envia(f.Image2, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {300, 120}, Qt::ShiftModifier);
    const QImage aMeio = f.motor().Tela().copy();
    Envia(f.Image2, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {250, 330}, Qt::ShiftModifier);
    QVERIFY(f.motor().Tela() != aMeio);
    Envia(f.Image2, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {250, 330},
          Qt::ShiftModifier);
    // The replay goes straight to the last place, so any trace left of the segment to (300, 120)
    // would make the canvases differ.
    QVERIFY(!esperado->Image2MouseDown(Botao::Esquerdo, NaTela(f, {100, 100})));
    QVERIFY(!esperado->Image2MouseMove(NaTela(f, {250, 330})));
    QVERIFY(!esperado->Image2MouseUp());
    QCOMPARE(f.motor().Tela(), esperado->Tela());
    Tecla(f, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(f.motor().Tela(), antes);

    // Shift+Ctrl: held to 15 degrees. From (100, 300) towards (400, 310) is level.
    const auto nivelado = Copia(f);
    QVERIFY(nivelado);
    Envia(f.Image2, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {100, 300});
    Envia(f.Image2, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {400, 310},
          Qt::ShiftModifier | Qt::ControlModifier);
    Envia(f.Image2, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {400, 310},
          Qt::ShiftModifier | Qt::ControlModifier);
    const QPointF de = NaTela(f, {100, 300});
    QVERIFY(!nivelado->Image2MouseDown(Botao::Esquerdo, de));
    // 10 down over 300 across is about 1.9 degrees, nearest to 0 among the multiples of 15. The
    // end keeps the pointer's x and takes the start's y.
    QVERIFY(!nivelado->Image2MouseMove(QPointF(NaTela(f, {400, 310}).x(), de.y())));
    QVERIFY(!nivelado->Image2MouseUp());
    QCOMPARE(f.motor().Motivo(), nivelado->Motivo());
    // Shift+Ctrl+click takes no colour: it draws on from where the last stroke ended.
    const QImage motivo = f.motor().Motivo().copy();
    // Only the colour changes, to one not yet drawn with, so a click that picked from the canvas
    // would show in the check on cor.
    f.motor().DefineCaneta([&] {
        Caneta c = f.motor().CanetaAtual();
        c.cor = 0xFF20A040;
        return c;
    }());
    Envia(f.Image2, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {380, 100},
          Qt::ShiftModifier | Qt::ControlModifier);
    Envia(f.Image2, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {380, 100},
          Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(f.motor().CanetaAtual().cor, 0xFF20A040u);
    QVERIFY(f.motor().Motivo() != motivo);
}

void FerramentasTeste::pressaoDoTabletAfinaOTraco() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    // Wide enough that Toro shows each motif pixel once along the stroke.
    QVERIFY(!f.motor().NovoMotivo(QSize(400, 400)));
    f.GrupoClick(1);
    f.LarguraDaCaneta->setValue(30);
    // altura counts only pure opaque black, so pressure must change the width alone; a translucent
    // stroke would count as no stroke.
    f.BarraDaCaneta->PressaoNaOpacidade->setChecked(false);
    QVERIFY(!f.motor().CanetaAtual().pressao.naOpacidade);
    const auto esperado = Copia(f);
    QVERIFY(esperado);
    // From no pressure to full, with the tablet's own events: the stroke is drawn once.
    QVERIFY(Toca(f.Image2, QEvent::TabletPress, Qt::LeftButton, Qt::LeftButton, {60, 200}, 0));
    QVERIFY(Toca(f.Image2, QEvent::TabletMove, Qt::NoButton, Qt::LeftButton, {360, 200}, 1));
    // The release reports pressure 0, yet the replay's end has no pressure at all: lifting the pen
    // must not thin the stroke's end.
    QVERIFY(Toca(f.Image2, QEvent::TabletRelease, Qt::LeftButton, Qt::NoButton, {360, 200}, 0));
    QVERIFY(!esperado->Image2MouseDown(Botao::Esquerdo, NaTela(f, {60, 200}), 0));
    QVERIFY(!esperado->Image2MouseMove(NaTela(f, {360, 200}), 1));
    QVERIFY(!esperado->Image2MouseUp());
    QCOMPARE(f.motor().Motivo(), esperado->Motivo());
    // Thinner at the light end than at the full one.
    const auto altura = [&](int x) {
        // Counts the black pixels in a column of 41 rows centred on the stroke, room enough for
        // its full width of 30. Columns 80 and 340 lie 20 in from the two ends.
        const QPoint c = tessamura::Rasterizador::PixelDe(NaTela(f, {x, 200}));
        int n = 0;
        for (int y = c.y() - 20; y <= c.y() + 20; ++y)
            n += f.motor().Tela().pixel(c.x(), y) == 0xFF000000;
        return n;
    };
    QVERIFY2(altura(80) < altura(340) / 2,
             qPrintable(QStringLiteral("%1 %2").arg(altura(80)).arg(altura(340))));
    // A mouse presses at 1: the pen as set.
    const QImage tela = f.motor().Tela().copy();
    janela::Traca(f.Image2, {{60, 400}, {360, 400}});
    // Column 80 again, where the tablet's stroke was thin; the mouse's must have its full width
    // there.
    const QPoint c = tessamura::Rasterizador::PixelDe(NaTela(f, {80, 400}));
    int n = 0;
    for (int y = c.y() - 20; y <= c.y() + 20; ++y)
        n += f.motor().Tela().pixel(c.x(), y) == 0xFF000000;
    // 31 rows, or 30 where the view's point falls between canvas rows (a screen of twice the
    // density).
    QVERIFY2(n == 31 || n == 30, qPrintable(QString::number(n)));
    QVERIFY(f.motor().Tela() != tela);
}

void FerramentasTeste::coresRecentesSaoAmostrasQueSeClicam() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    f.GrupoClick(1);
    const std::vector<QToolButton *> &amostras = f.BarraDaCaneta->Recentes;
    QCOMPARE(amostras.size(), size_t(8));
    for (QToolButton *b : amostras)
        QVERIFY(!BarraDeFerramentas::Mostra(b));
    for (const QColor cor : {QColor(200, 10, 10), QColor(10, 160, 40)}) {
        // Stands in for the colour dialog, which would wait for a user. The colour is captured by
        // value because the function stays in the window after this turn of the loop.
        f.EscolheCor = [cor](QColor) { return std::optional(cor); };
        f.AcaoCor->trigger();
        janela::Traca(f.Image2, {{50, 50}, {150, 90}});
    }
    QVERIFY(BarraDeFerramentas::Mostra(amostras[0]) && BarraDeFerramentas::Mostra(amostras[1]) &&
            !BarraDeFerramentas::Mostra(amostras[2]));
    // The newest colour comes first, so swatch 1 is the first one drawn with, (200, 10, 10).
    amostras[1]->click();
    QCOMPARE(f.motor().CanetaAtual().cor, qRgb(200, 10, 10));
    // Choosing a swatch does not move it to the front; the order is still that of before the
    // click.
    QCOMPARE(f.motor().CanetaAtual().recentes,
             (std::vector<QRgb>{qRgb(10, 160, 40), qRgb(200, 10, 10)}));
}

void FerramentasTeste::baldePreencheComUmClique() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QVERIFY(!f.motor().NovoMotivo(QSize(120, 100)));
    f.GrupoClick(17);
    const auto esperado = Copia(f);
    QVERIFY(esperado);
    const QImage antes = f.motor().Tela().copy();
    Tecla(f, QKeySequence(Qt::Key_F));
    Envia(f.Image2, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {200, 200});
    Envia(f.Image2, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {200, 200});
    // The copy was made before F and still holds the pen tool, so the fill is called directly,
    // with the window's own fill options.
    QVERIFY(
        !esperado->PreencheNaTela(NaTela(f, {200, 200}), f.motor().CanetaAtual().preenchimento));
    QCOMPARE(f.motor().Motivo(), esperado->Motivo());
    QVERIFY(f.motor().Tela() != antes);
    Tecla(f, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(f.motor().Tela(), antes);
}

void FerramentasTeste::canetaLembradaDeUmaJanelaAOutra() {
    // Declared outside the block to outlive the first window, which is destroyed before the second
    // is built.
    Caneta c;
    {
        TForm1 f;
        QVERIFY(janela::MostraAtiva(f));
        f.GrupoClick(1);
        // The numbers differ from one another, so two settings exchanged on the way would not
        // compare equal.
        f.LarguraDaCaneta->setValue(12);
        f.BarraDaCaneta->Opacidade->setValue(45);
        f.BarraDaCaneta->Suavizacao->setValue(30);
        f.BarraDaCaneta->Curva->setValue(1.5);
        f.BarraDaCaneta->LarguraMinima->setValue(35);
        f.BarraDaCaneta->PressaoNaLargura->setChecked(false);
        f.BarraDaCaneta->Tolerancia->setValue(40);
        f.BarraDaCaneta->Cresce->setValue(2);
        f.BarraDaCaneta->FechaFendas->setValue(5);
        f.EscolheCor = [](QColor) { return std::optional(QColor(1, 2, 3)); };
        f.AcaoCor->trigger();
        janela::Traca(f.Image2, {{50, 50}, {150, 90}});
        // Chosen after the stroke, which needs the pen to draw, and before c is read, so the tool
        // is part of what must be remembered.
        Tecla(f, QKeySequence(Qt::Key_F));
        c = f.motor().CanetaAtual();
        QCOMPARE(c.recentes, std::vector<QRgb>{qRgb(1, 2, 3)});
    }
    TForm1 g;
    QVERIFY(janela::MostraAtiva(g));
    QCOMPARE(g.motor().CanetaAtual(), c);
    // The engine's pen is already checked; these see that the new window's controls show it too.
    QCOMPARE(g.LarguraDaCaneta->value(), 12);
    QVERIFY(g.AcaoBalde->isChecked());
    QVERIFY(BarraDeFerramentas::Mostra(g.BarraDaCaneta->Recentes[0]));
}

QTEST_MAIN(FerramentasTeste)
#include "gui_ferramentas.moc"
