// The window's drawing: strokes on the canvas, the pen's controls and keys, undo and redo, a new
// motif, and the menus that list every action.
#include "gui_comum.h"
#include "main_window.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

using tessamura::Caneta;

namespace {

using janela::Envia;
using janela::Traca;

// The keys go to the window wherever the focus is, as a user's keys do.
void Tecla(TForm1 &f, const QKeySequence &k) {
    // Qt Test sends the keys to the window itself, where they are matched against the shortcuts of
    // its actions. Shortcuts need an active window, so the tests that use this wait for
    // janela::MostraAtiva first.
    QTest::keySequence(&f, k);
}

} // namespace

// Qt Test runs each private slot as a test, in the order declared, except initTestCase(), which
// runs once before them all, and init(), which runs before each. Each test builds its own TForm1,
// so what can pass from one test to the next is what the windows leave in the settings. Questions
// and dialogs are answered by replacing the window's callable members, because a real modal dialog
// would hold the test up.
class DesenhoTeste : public QObject {
    Q_OBJECT
  private slots:
    // Without this, the width of 100 left by one test would be the first width of the next window,
    // and checks that expect the first pen (width 1, black) would fail.
    void init() { janela::EsqueceCaneta(); }
    void initTestCase();
    void tracoNaTelaMudaOMotivoEOPadrao();
    void ctrlZCtrlShiftZECtrlYDesfazemERefazem();
    void colchetesELetraEMudamACaneta();
    void ctrlCliquePegaACor();
    void amostraAbreODialogoDeCor();
    void ctrlNComecaUmMotivoNovo();
    void ctrlQFechaPelaPergunta();
    void desfazerContaComoMudancaAoFechar();
    void menusTemTodasAsAcoes();
    void cursorTemALarguraDaCaneta();
    void voltasSuavesPorFamiliaELembradas();
};

// The folders have to be chosen before the first window or settings object is made; otherwise the
// clear() below would wipe the settings of whoever runs the tests.
void DesenhoTeste::initTestCase() {
    // The window remembers choices in the settings: these tests keep theirs apart from the
    // user's, and start from none.
    janela::PastasDoTeste();
    PreferenciasDoTessamura().clear();
}

// Holds the canvas after a stroke against one built from nothing: a second engine gets the
// finished motif and presses the same group, and the two canvases must agree pixel for pixel.
void DesenhoTeste::tracoNaTelaMudaOMotivoEOPadrao() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    f.GrupoClick(11);
    // A deep copy, so that drawing on the engine's own picture cannot change what it is compared
    // with.
    const QImage motivo = f.motor().Motivo().copy();
    Traca(f.Image2, {{30, 40}, {250, 260}, {260, 40}});
    QVERIFY(f.motor().Motivo() != motivo);
    // Every copy: the pattern of the motif as it now is.
    tessamura::Motor inteira;
    // UsaMotivo and Clica give back something that tests false when they succeed, hence the
    // negation here and wherever their result is checked.
    QVERIFY(!inteira.UsaMotivo(f.motor().Motivo().copy()));
    QVERIFY(!inteira.Clica(11));
    QCOMPARE(f.motor().Tela(), inteira.Tela());
    QVERIFY(f.AcaoDesfazer->isEnabled());
    QVERIFY(!f.AcaoRefazer->isEnabled());
}

void DesenhoTeste::ctrlZCtrlShiftZECtrlYDesfazemERefazem() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    f.GrupoClick(17);
    const QImage tela = f.motor().Tela().copy(), miniatura = f.motor().Miniatura().copy();
    Traca(f.Image2, {{100, 100}, {300, 200}});
    const QImage depois = f.motor().Tela().copy();
    // Guards the comparisons below: if the stroke had drawn nothing, they would all hold without
    // any undo or redo taking place.
    QVERIFY(depois != tela);
    Tecla(f, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(f.motor().Tela(), tela);
    QCOMPARE(f.motor().Miniatura(), miniatura);
    QVERIFY(f.AcaoRefazer->isEnabled());
    Tecla(f, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    QCOMPARE(f.motor().Tela(), depois);
    // Undone a second time so that Ctrl+Y, the other redo key, has a step to give back.
    Tecla(f, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(f.motor().Tela(), tela);
    Tecla(f, QKeySequence(Qt::CTRL | Qt::Key_Y));
    QCOMPARE(f.motor().Tela(), depois);
    // Nothing to redo: the key does nothing.
    Tecla(f, QKeySequence(Qt::CTRL | Qt::Key_Y));
    QCOMPARE(f.motor().Tela(), depois);
}

// The pen's width can be changed by key or by the width control, and the engine and the control
// must agree whichever was used.
void DesenhoTeste::colchetesELetraEMudamACaneta() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QCOMPARE(f.motor().CanetaAtual().largura, 1);
    QCOMPARE(f.LarguraDaCaneta->value(), 1);
    Tecla(f, QKeySequence(Qt::Key_BracketLeft)); // no narrower than 1
    QCOMPARE(f.motor().CanetaAtual().largura, 1);
    // Five steps of one from width 1 give 6, read both from the engine and from the control.
    for (int i = 0; i < 5; ++i)
        Tecla(f, QKeySequence(Qt::Key_BracketRight));
    QCOMPARE(f.motor().CanetaAtual().largura, 6);
    QCOMPARE(f.LarguraDaCaneta->value(), 6);
    Tecla(f, QKeySequence(Qt::Key_BracketLeft));
    QCOMPARE(f.motor().CanetaAtual().largura, 5);
    f.LarguraDaCaneta->setValue(100);
    QCOMPARE(f.motor().CanetaAtual().largura, 100);
    // 100 is the top of the range, so the action that widens the pen is greyed there.
    QVERIFY(!f.AcaoMaisLarga->isEnabled());
    QVERIFY(!f.motor().CanetaAtual().borracha);
    // E is a toggle: the first press turns the eraser on and checks its action, the second turns
    // it off.
    Tecla(f, QKeySequence(Qt::Key_E));
    QVERIFY(f.motor().CanetaAtual().borracha);
    QVERIFY(f.AcaoBorracha->isChecked());
    Tecla(f, QKeySequence(Qt::Key_E));
    QVERIFY(!f.motor().CanetaAtual().borracha);
    f.AcaoSuave->trigger();
    QVERIFY(f.motor().CanetaAtual().suave);
}

void DesenhoTeste::ctrlCliquePegaACor() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QVERIFY(!f.motor().UsaMotivo(janela::Aleatoria(60, 60)));
    f.GrupoClick(1);
    const QImage motivo = f.motor().Motivo().copy();
    // The motif is 60 wide and group 1 repeats it unturned, so canvas x = 70 falls in the second
    // copy at 70 - 60 = 10, while y = 13 is still in the first row of copies. The colour taken
    // must be that of motif pixel (10, 13), which Aleatoria paints as (1, 205, 7).
    Envia(f.Image2, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {70, 13},
          Qt::ControlModifier);
    Envia(f.Image2, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {70, 13},
          Qt::ControlModifier);
    QCOMPARE(f.motor().CanetaAtual().cor, motivo.pixel(10, 13));
    // On the thumbnail the point is the motif's own pixel, with no copy to subtract.
    Envia(f.Image1, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {33, 44},
          Qt::ControlModifier);
    Envia(f.Image1, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {33, 44},
          Qt::ControlModifier);
    QCOMPARE(f.motor().CanetaAtual().cor, motivo.pixel(33, 44));
    // Taking a colour draws nothing and is no change.
    QCOMPARE(f.motor().Motivo(), motivo);
    QVERIFY(!f.motor().Escrevendo());
}

void DesenhoTeste::amostraAbreODialogoDeCor() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QColor mostrada;
    // Stands in for the colour dialog: it notes the colour offered as the current one and answers
    // with another. An empty optional, as further down, is a cancelled dialog and must leave the
    // pen's colour alone.
    f.EscolheCor = [&](QColor atual) {
        mostrada = atual;
        return std::optional(QColor(10, 200, 30));
    };
    // widgetForAction gives the button that the bar made for the action, or null if the action is
    // not on the bar, so it is checked before the click.
    auto *amostra = f.BarraDaCaneta->widgetForAction(f.AcaoCor);
    QVERIFY(amostra && amostra->isVisible());
    QTest::mouseClick(amostra, Qt::LeftButton);
    QCOMPARE(mostrada, QColor(Qt::black));
    QCOMPARE(f.motor().CanetaAtual().cor, qRgb(10, 200, 30));
    f.EscolheCor = [](QColor) { return std::optional<QColor>(); };
    f.AcaoCor->trigger();
    QCOMPARE(f.motor().CanetaAtual().cor, qRgb(10, 200, 30));
}

// A new motif keeps the current group but takes the group's sizes from the new picture: 400 x 300
// makes Larg 400. One undo must bring back the old motif and its canvas together, and a cancelled
// question must change nothing.
void DesenhoTeste::ctrlNComecaUmMotivoNovo() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    f.GrupoClick(5);
    const QImage motivo = f.motor().Motivo().copy(), tela = f.motor().Tela().copy();
    int perguntas = 0;
    f.PerguntaNovoMotivo = [&] {
        ++perguntas;
        return std::optional(PedidoDeMotivo{false, QSize(400, 300)});
    };
    Tecla(f, QKeySequence(Qt::CTRL | Qt::Key_N));
    QCOMPARE(perguntas, 1);
    QCOMPARE(f.motor().Motivo().size(), QSize(400, 300));
    QCOMPARE(f.motor().GrupoAtual().numero, 5);
    QCOMPARE(f.motor().TamanhosDoBotao().Larg, 400);
    Tecla(f, QKeySequence::Undo);
    QCOMPARE(f.motor().Motivo(), motivo);
    QCOMPARE(f.motor().Tela(), tela);
    f.PerguntaNovoMotivo = [&] { return std::optional<PedidoDeMotivo>(); };
    Tecla(f, QKeySequence::New);
    QCOMPARE(f.motor().Motivo(), motivo);
}

void DesenhoTeste::ctrlQFechaPelaPergunta() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    // The stroke leaves unsaved work; without it there would be nothing to ask about on closing.
    Traca(f.Image1, {{10, 10}, {60, 60}});
    int perguntas = 0;
    f.PerguntaAoFechar = [&] {
        ++perguntas;
        return QMessageBox::Cancel;
    };
    Tecla(f, QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(perguntas, 1);
    QVERIFY(f.isVisible());
    f.PerguntaAoFechar = [&] {
        ++perguntas;
        return QMessageBox::Discard;
    };
    Tecla(f, QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(perguntas, 2);
    QVERIFY(!f.isVisible());
}

void DesenhoTeste::desfazerContaComoMudancaAoFechar() {
    // Declared before the window so that it is destroyed after it, and the folder outlasts the
    // document saved there.
    QTemporaryDir dir;
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    Traca(f.Image1, {{10, 10}, {60, 60}});
    f.EscolheNomeDoDocumento = [&] { return std::optional(dir.filePath("t.ora")); };
    Tecla(f, QKeySequence::Save);
    QVERIFY(!f.motor().Alterado());
    // The undo itself is work that no save has kept.
    Tecla(f, QKeySequence::Undo);
    QVERIFY(f.motor().Alterado());
    int perguntas = 0;
    f.PerguntaAoFechar = [&] {
        ++perguntas;
        return QMessageBox::Cancel;
    };
    // sendEvent handles the event before it returns, so the count can be checked on the next line.
    QCloseEvent fecha;
    QApplication::sendEvent(&f, &fecha);
    QCOMPARE(perguntas, 1);
}

void DesenhoTeste::menusTemTodasAsAcoes() {
    TForm1 f;
    // The texts of a menu's entries in order, without separators or the '&' that marks a mnemonic.
    // A submenu counts by its title, as "Open Recent" does. Comparing whole lists makes an added,
    // missing or moved entry fail.
    const auto textos = [](QMenu *menu) {
        QStringList t;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                t << a->text().remove(QLatin1Char('&'));
        return t;
    };
    QCOMPARE(textos(f.MenuArquivo),
             (QStringList{QStringLiteral("New motif…"), QStringLiteral("Open…"),
                          QStringLiteral("Open Recent"), QStringLiteral("Save"),
                          QStringLiteral("Save As…"), QStringLiteral("Export canvas…"),
                          QStringLiteral("Export tile…"), QStringLiteral("Canvas size…"),
                          QStringLiteral("Quit")}));
    QCOMPARE(textos(f.MenuEditar),
             (QStringList{QStringLiteral("Undo"), QStringLiteral("Redo"), QStringLiteral("Pen"),
                          QStringLiteral("Eraser"), QStringLiteral("Fill"),
                          QStringLiteral("Pen colour…"), QStringLiteral("Wider"),
                          QStringLiteral("Narrower"), QStringLiteral("Soft edge"),
                          QStringLiteral("Less opaque"), QStringLiteral("More opaque")}));
    QCOMPARE(textos(f.MenuVer),
             (QStringList{QStringLiteral("Symmetry"), QStringLiteral("Smooth turns"),
                          QStringLiteral("Zoom in"), QStringLiteral("Zoom out"),
                          QStringLiteral("Fit the canvas"), QStringLiteral("Zoom level"),
                          QStringLiteral("Pixel grid")}));
    QStringList grupos;
    for (const tessamura::Grupo &g : tessamura::Grupos())
        grupos << QString::fromUtf8(g.legenda);
    // Only the leading entries are compared, so the menu may hold more after the groups.
    QVERIFY(textos(f.MenuGrupos).mid(0, grupos.size()) == grupos);
    QCOMPARE(textos(f.MenuAjuda),
             (QStringList{QStringLiteral("Mouse and keys"), QStringLiteral("About Tessamura")}));
    // The standard keys, where the platform has them.
    QCOMPARE(f.AcaoNovo->shortcut(), QKeySequence(QKeySequence::New));
    QCOMPARE(f.AcaoAbrir->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(f.AcaoSalvar->shortcut(), QKeySequence(QKeySequence::Save));
    QCOMPARE(f.AcaoSair->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(f.AcaoDesfazer->shortcut(), QKeySequence(QKeySequence::Undo));
    // Redo has several shortcuts, and the platform may add its own, so each key is looked for
    // rather than the list compared.
    QVERIFY(f.AcaoRefazer->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    QVERIFY(f.AcaoRefazer->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
    QCOMPARE(f.AcaoSimetria->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    QCOMPARE(f.AcaoTeclas->shortcut(), QKeySequence(Qt::Key_F1));
    // The current group is checked, and a group chosen in the menu is pressed.
    QVERIFY(f.MenuGrupos->actions().at(0)->isChecked());
    // Positions count from 0, so entry 16 is group 17. Separators count too in actions(), so none
    // may stand before the groups.
    f.MenuGrupos->actions().at(16)->trigger();
    QCOMPARE(f.motor().GrupoAtual().numero, 17);
    QVERIFY(f.MenuGrupos->actions().at(16)->isChecked());
    QVERIFY(f.botao(17)->isChecked());
    // Help and About say something of their own.
    QStringList ditos;
    f.MostraAjuda = [&](const QString &titulo, const QString &texto) { ditos << titulo << texto; };
    f.AcaoTeclas->trigger();
    f.AcaoSobre->trigger();
    // Each call adds a title and a text, so two calls give four strings, with the texts at 1 and
    // 3. A wrong count ends the test here, before those places are read.
    QCOMPARE(ditos.size(), 4);
    QVERIFY(ditos[1].contains(QStringLiteral("Ctrl+Z")));
    QVERIFY(ditos[3].contains(QStringLiteral("libheif")));
    QVERIFY(ditos[3].contains(QString::fromLatin1(qVersion())));
}

void DesenhoTeste::cursorTemALarguraDaCaneta() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    f.LarguraDaCaneta->setValue(40);
    const QPixmap larga = f.Image2->cursor().pixmap();
    QVERIFY(!larga.isNull());
    // The size is taken in device-independent units: on a screen of twice the density, a 40-wide
    // outline is a pixmap at least 80 pixels wide.
    QVERIFY(larga.deviceIndependentSize().width() >= 40);
    // At 100 % the canvas's outline is the thumbnail's.
    QCOMPARE(f.Image1->cursor().pixmap().toImage(), larga.toImage());
    f.LarguraDaCaneta->setValue(80);
    QVERIFY(f.Image2->cursor().pixmap().deviceIndependentSize().width() >= 80);
}

// View > Smooth turns applies to the current pattern's family: off and greyed for a group of whole
// steps, on for a rosette, off for a hexagonal group until checked; the choice changes the canvas,
// and a new window starts with it.
void DesenhoTeste::voltasSuavesPorFamiliaELembradas() {
    using tessamura::Familia;
    {
        // This window is gone at the end of the block, so the next one can know the choices only
        // from the settings.
        TForm1 f;
        f.GrupoClick(5);
        QVERIFY(!f.AcaoVoltasSuaves->isEnabled());
        f.GrupoClick(tessamura::NumeroDaRoseta(12, true));
        QVERIFY(f.AcaoVoltasSuaves->isEnabled());
        QVERIFY(f.AcaoVoltasSuaves->isChecked());
        f.GrupoClick(17);
        QVERIFY(f.AcaoVoltasSuaves->isEnabled());
        QVERIFY(!f.AcaoVoltasSuaves->isChecked());
        const QImage exata = f.motor().Tela().copy();
        f.AcaoVoltasSuaves->trigger();
        QVERIFY(f.motor().Suave(Familia::Hexagonais));
        QVERIFY(f.motor().Tela() != exata);
        // Each family keeps its own choice.
        QVERIFY(f.motor().Suave(Familia::Rosetas));
        // Back on a rosette the action shows that family's choice, which is on, so the trigger
        // turns it off and must leave the hexagonal one as it was.
        f.GrupoClick(tessamura::NumeroDaRoseta(12, true));
        f.AcaoVoltasSuaves->trigger();
        QVERIFY(!f.motor().Suave(Familia::Rosetas));
        QVERIFY(f.motor().Suave(Familia::Hexagonais));
    }
    TForm1 outra;
    // Both choices are now the opposite of what the first window started with, so a window that
    // merely took the defaults would fail here.
    QVERIFY(outra.motor().Suave(Familia::Hexagonais));
    QVERIFY(!outra.motor().Suave(Familia::Rosetas));
    // init() removes only the pen, so the remembered turns are cleared here.
    PreferenciasDoTessamura().clear();
}

// Supplies a main() that makes the application and runs the class. The include after it brings in
// the meta-object code, needed there because the Q_OBJECT class is declared in a source file and
// not in a header.
QTEST_MAIN(DesenhoTeste)
#include "gui_desenho.moc"
