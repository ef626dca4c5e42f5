// The real window on the offscreen platform: layout, captions, mouse, load and save seams.
#include "gui_comum.h"
#include "main_window.h"
#include "openraster.h"
#include "sonda.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorSpace>
#include <QCompleter>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <numeric>
#include <sys/mman.h>

using tessamura::Botao;

namespace {

QRgb Px(const QImage &img, int x, int y) {
    return reinterpret_cast<const QRgb *>(img.constScanLine(y))[x];
}

void Envia(QWidget *w, QEvent::Type tipo, Qt::MouseButton botao, Qt::MouseButtons botoes,
           QPoint p) {
    QMouseEvent e(tipo, QPointF(p), w->mapToGlobal(QPointF(p)), botao, botoes, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

bool Pavimentada(const QImage &tela, const QImage &g) {
    if (tela.size() != QSize(1200, 1000))
        return false;
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1200; ++x)
            if (Px(tela, x, y) != Px(g, x % g.width(), y % g.height()))
                return false;
    return true;
}

// The motif and the canvas as at start-up: the built-in motif, no pattern yet. A failure here
// ends only this helper; the test function goes on and is reported failed.
void EsperaComoNoInicio(TForm1 &f) {
    QCOMPARE(f.motor().Motivo(), tessamura::MotivoEmbutido());
    QVERIFY(f.motor().Tela().isNull());
}

// Shows the window and waits until it is on the screen (MostraAtiva: until it also has the
// keyboard); false when it does not come within Qt Test's time.
bool Mostra(QWidget &w) {
    w.show();
    return QTest::qWaitForWindowExposed(&w);
}

// The groups whose buttons are lit.
QList<int> Destacados(const TForm1 &f) {
    QList<int> grupos;
    for (int g = 1; g <= int(tessamura::Grupos().size()); ++g)
        if (f.botao(g)->isChecked())
            grupos << g;
    return grupos;
}

// A drag entering the window at `onde` (window coordinates) and dropped there, delivered as the
// platform delivers it: to the window, which finds the widget under the point. Returns whether
// the drag was taken.
bool Solta(TForm1 &f, QPoint onde, const QMimeData &dados,
           Qt::DropActions acoes = Qt::CopyAction | Qt::MoveAction) {
    QWindow *janela = f.windowHandle();
    QDragEnterEvent entra(onde, acoes, &dados, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(janela, &entra);
    const bool aceito = entra.isAccepted() && entra.dropAction() != Qt::MoveAction;
    QDropEvent solta(QPointF(onde), acoes, &dados, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(janela, &solta);
    QCoreApplication::processEvents();
    return aceito && solta.isAccepted() && solta.dropAction() != Qt::MoveAction;
}

// Where the three kinds of control lie in a window of the layout's size.
QPoint NaTela() {
    return {300, 300};
}
QPoint NaMiniatura(const TForm1 &f) {
    return f.Image1->mapTo(&f, QPoint(50, 50));
}
QPoint NumBotao(const TForm1 &f) {
    return f.D632->mapTo(&f, QPoint(20, 10));
}

} // namespace

class JanelaTeste : public QObject {
    Q_OBJECT
  private slots:
    void init() { janela::EsqueceCaneta(); }
    // The file dialog remembers its folder in the user's settings: not the tester's.
    void initTestCase() { janela::PastasDoTeste(); }
    void tituloLegendasEGeometria();
    void ordemDeTabulacao();
    void movimentoSobreAMiniaturaPavimenta();
    void tracoMudaMotivoMiniaturaECopias();
    void pressionarESoltarSemMoverNaoDesenha();
    void cliqueDireitoCarregaPeloSeam();
    void cancelarNaoMudaNada();
    void salvarEscreveBmpMesmoComNomePng();
    void falhaDeCarregarMostraMensagemENaoMudaNada();
    void umPixelDaFiguraPorPixelIndependente();
    void quadroFicaNaPosicaoDoLayout();
    void botaoDoGrupoAtualSeDestaca();
    void pressionarDeNovoRefazOGrupo();
    void grupoQueFalhaDeixaODestaqueNoAtual();
    void dicasDizemOQueATabelaDoReadmeDiz();
    void atalhosFazemOsCliquesDireitos_data();
    void atalhosFazemOsCliquesDireitos();
    void ctrlEGravaOTile();
    void soltarArquivoCarregaComoODialogo_data();
    void soltarArquivoCarregaComoODialogo();
    void soltarOutraCoisaEhRecusado_data();
    void soltarOutraCoisaEhRecusado();
    void dialogoNaoDeixaACompletacaoNaTela();
    void fecharComTrabalhoNaoSalvoPergunta_data();
    void fecharComTrabalhoNaoSalvoPergunta();
    void perguntaAoFecharEscapeCancela();
    void dialogosComecamNaUltimaPasta();
    void dicasDaMiniaturaEDaTela();
    void cursorOcupadoDuranteCargaESalvamento();
    void perguntaAntesDeReduzirUmaFiguraGrande_data();
    void perguntaAntesDeReduzirUmaFiguraGrande();
    void filtroDoDialogoDeAbrirListaOsFormatosLidos();
};

void JanelaTeste::tituloLegendasEGeometria() {
    TForm1 f;
    QCOMPARE(f.windowTitle(), QStringLiteral("Tessamura"));
    const char *legendas[] = {"Toro",    "Anel",   "Klein",  "Möbius", "S2222",  "P22",
                              "D(2222)", "D22",    "D2(22)", "S442",   "D(442)", "D4(2)",
                              "S333",    "D(333)", "D3(3)",  "S632",   "D(632)", "D(×)"};
    const int tops[] = {5,   40,  75,  110, 145, 180, 215, 250, 285,
                        320, 355, 390, 425, 460, 495, 530, 565, 713};
    const int alturas[] = {30, 31, 30, 30, 30, 30, 30, 30, 28, 30, 30, 31, 30, 30, 27, 30, 30, 30};
    QCOMPARE(int(tessamura::Grupos().size()), 18);
    for (int g = 1; g <= 18; ++g) {
        QPushButton *b = f.botao(g);
        QCOMPARE(b->text(), QString::fromUtf8(legendas[g - 1]));
        QCOMPARE(b->parentWidget(), f.Panel1);
        QCOMPARE(b->geometry(), QRect(5, tops[g - 1], 115, alturas[g - 1]));
    }
    QCOMPARE(f.Mobius->text().toUtf8(), QByteArray("M\xC3\xB6"
                                                   "bius"));
    QCOMPARE(f.Dx->text().toUtf8(), QByteArray("D(\xC3\x97)"));
    // Under D(×), the overlay's button, off at start.
    QCOMPARE(f.Simetria->text(), QStringLiteral("Symmetry"));
    QCOMPARE(f.Simetria->parentWidget(), f.Panel1);
    QCOMPARE(f.Simetria->geometry(), QRect(5, 748, 115, 30));
    QVERIFY(f.Simetria->isCheckable() && !f.Simetria->isChecked());
    QCOMPARE(f.Image1->parentWidget(), f.Panel1);
    QCOMPARE(f.Image1->geometry(), QRect(14, 608, 100, 100));
    // The canvas lies in the view's viewport, where it starts as it always has.
    QCOMPARE(f.Image2->parentWidget()->parentWidget(), f.Panel2);
    QCOMPARE(f.Image2->parentWidget()->pos(), QPoint(0, 0));
    QCOMPARE(f.Image2->geometry(), QRect(-8, 8, 1200, 1000));
    QVERIFY(f.Image3->isHidden());
    QCOMPARE(f.SavePictureDialog1->windowTitle(), QStringLiteral("Save file as"));
    // Below the menu bar and the pen's tool bar, Panel1 keeps its width against the right edge
    // and Panel2 takes the rest.
    f.show();
    f.resize(1000, 1000);
    QCoreApplication::processEvents();
    const int topo = f.BarraDaCaneta->geometry().bottom() + 1;
    QCOMPARE(f.MenuBar->geometry().top(), 0);
    QVERIFY(f.BarraDaCaneta->geometry().top() >= f.MenuBar->geometry().bottom());
    QCOMPARE(f.Rolagem->geometry(), QRect(875, topo, 125, 1000 - topo));
    QCOMPARE(f.Panel1->parentWidget(), f.Rolagem->viewport());
    QCOMPARE(f.Panel1->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(f.Panel1->width(), 125);
    QCOMPARE(f.Panel2->geometry(), QRect(0, topo, 875, 1000 - topo));
    QVERIFY(f.Image1->hasMouseTracking());
    // Room for every control: nothing scrolls.
    QVERIFY(!f.Rolagem->verticalScrollBar()->isVisible());
    QVERIFY(f.Panel1->height() > f.Roseta->geometry().bottom());
    // On a laptop's screen the panel scrolls rather than cutting off its controls, its scroll
    // bar beside the buttons rather than over them.
    f.resize(1000, 700);
    QCoreApplication::processEvents();
    QVERIFY(f.Rolagem->verticalScrollBar()->isVisible());
    QVERIFY(f.Rolagem->verticalScrollBar()->maximum() > 0);
    QCOMPARE(f.Rolagem->viewport()->width(), 125);
    QVERIFY(f.Panel1->height() > f.Roseta->geometry().bottom());
    f.Rolagem->ensureWidgetVisible(f.Roseta);
    QCoreApplication::processEvents();
    QCOMPARE(f.Roseta->visibleRegion().boundingRect().size(), f.Roseta->size());
    QVERIFY(f.minimumWidth() > 125 + 100);
    QVERIFY(f.motor().Tela().isNull());
}

void JanelaTeste::ordemDeTabulacao() {
    TForm1 f;
    const char *ordem[] = {"Toro",  "Klein", "Mobius", "S442", "Anel",     "S2222",  "P22",
                           "D2222", "D22",   "D222",   "D442", "D42",      "S333",   "D333",
                           "D33",   "S632",  "D632",   "Dx",   "Simetria", "Bordas", "Roseta"};
    for (int i = 0; i + 1 < int(std::size(ordem)); ++i) {
        auto *a = f.findChild<QPushButton *>(ordem[i]);
        auto *b = f.findChild<QPushButton *>(ordem[i + 1]);
        QVERIFY(a && b);
        QCOMPARE(a->nextInFocusChain(), static_cast<QWidget *>(b));
    }
}

void JanelaTeste::movimentoSobreAMiniaturaPavimenta() {
    TForm1 f;
    f.show();
    Envia(f.Image1, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {50, 50});
    QVERIFY(Pavimentada(f.motor().Tela(), f.motor().Motivo()));
    QCOMPARE(f.motor().Motivo(), tessamura::MotivoEmbutido());
}

void JanelaTeste::tracoMudaMotivoMiniaturaECopias() {
    TForm1 f;
    f.show();
    Envia(f.Image1, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {10, 30});
    Envia(f.Image1, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {40, 30});
    Envia(f.Image1, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {40, 30});
    const tessamura::Motor &s = f.motor();
    for (int x = 10; x <= 40; ++x) {
        QCOMPARE(Px(s.Motivo(), x, 30), 0xFF000000u);
        QCOMPARE(Px(s.Miniatura(), x, 30), 0xFF000000u);
    }
    QVERIFY(Pavimentada(s.Tela(), s.Motivo()));
    QCOMPARE(Px(s.Tela(), 1100 + 25, 900 + 30), 0xFF000000u);
    QVERIFY(!s.Escrevendo());
    // The view shows the engine's canvas.
    QCOMPARE(f.Image2->picture(), &s.Tela());
}

void JanelaTeste::pressionarESoltarSemMoverNaoDesenha() {
    TForm1 f;
    Envia(f.Image1, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {20, 20});
    Envia(f.Image1, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {20, 20});
    EsperaComoNoInicio(f);
}

void JanelaTeste::cliqueDireitoCarregaPeloSeam() {
    QTemporaryDir dir;
    const QImage figura = janela::Aleatoria(300, 200);
    QVERIFY(figura.save(dir.filePath("m.png")));
    TForm1 f;
    f.EscolheArquivoParaAbrir() = [&] { return std::optional(dir.filePath("m.png")); };
    Envia(f.Image1, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {5, 5});
    const tessamura::Motor &s = f.motor();
    QCOMPARE(s.Miniatura(), figura.copy(0, 0, 100, 100));
    QVERIFY(Pavimentada(s.Tela(), figura));
    QCOMPARE(Px(s.Tela(), 900 + 7, 800 + 9), Px(figura, 7, 9));
}

void JanelaTeste::cancelarNaoMudaNada() {
    TForm1 f;
    int perguntas = 0;
    f.EscolheArquivoParaAbrir() = [&] {
        ++perguntas;
        return std::optional<QString>();
    };
    f.EscolheArquivoParaSalvar() = [&] {
        ++perguntas;
        return std::optional<QString>();
    };
    Envia(f.Image1, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {5, 5});
    Envia(f.Image2, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {5, 5});
    QCOMPARE(perguntas, 2);
    EsperaComoNoInicio(f);
}

void JanelaTeste::salvarEscreveBmpMesmoComNomePng() {
    QTemporaryDir dir;
    TForm1 f;
    Envia(f.Image1, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {1, 1});
    f.EscolheArquivoParaSalvar() = [&] { return std::optional(dir.filePath("tela.png")); };
    Envia(f.Image2, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {5, 5});
    QVERIFY(!QFile::exists(dir.filePath("tela.png")));
    Envia(f.Image2, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {5, 5});
    QFile arquivo(dir.filePath("tela.png"));
    QVERIFY(arquivo.open(QIODevice::ReadOnly));
    const QByteArray bytes = arquivo.readAll();
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    const QImage lida = QImage::fromData(bytes, "bmp");
    QCOMPARE(lida.size(), QSize(1200, 1000));
    QCOMPARE(lida.convertToFormat(QImage::Format_RGB32), f.motor().Tela());
}

void JanelaTeste::falhaDeCarregarMostraMensagemENaoMudaNada() {
    QTemporaryDir dir;
    QFile lixo(dir.filePath("lixo.jpg"));
    QVERIFY(lixo.open(QIODevice::WriteOnly));
    lixo.write("isto nao e um jpeg");
    lixo.close();
    TForm1 f;
    QStringList avisos;
    f.MostraErro = [&](const QString &t) { avisos << t; };
    f.EscolheArquivoParaAbrir() = [&] { return std::optional(dir.filePath("lixo.jpg")); };
    Envia(f.Image1, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {5, 5});
    QCOMPARE(avisos.size(), 1);
    QVERIFY(avisos[0].contains(QStringLiteral("lixo.jpg")));
    EsperaComoNoInicio(f);
    // A save that cannot be written is reported the same way.
    f.EscolheArquivoParaSalvar() = [&] { return std::optional(dir.filePath("falta/x.bmp")); };
    Envia(f.Image2, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {5, 5});
    QCOMPARE(avisos.size(), 2);
    QVERIFY(avisos[1].contains(QStringLiteral("falta/x.bmp")));
}

// On a high-DPI screen (this test also runs with QT_SCALE_FACTOR=2) the views still show one
// picture pixel per device-independent pixel, where the mouse coordinates point.
void JanelaTeste::umPixelDaFiguraPorPixelIndependente() {
    TForm1 f;
    f.show();
    Envia(f.Image1, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {50, 50});
    const tessamura::Motor &s = f.motor();
    for (TImage *vista : {f.Image1, f.Image2}) {
        const QImage tela = vista->grab().toImage();
        const qreal razao = tela.devicePixelRatio();
        QCOMPARE(tela.size(), vista->size() * razao);
        const QImage &figura = *vista->picture();
        for (QPoint p : {QPoint(0, 0), QPoint(10, 70), QPoint(99, 99), QPoint(57, 3)}) {
            const QPoint centro(qFloor((p.x() + 0.5) * razao), qFloor((p.y() + 0.5) * razao));
            QCOMPARE(tela.pixel(centro) & 0xFFFFFFu, Px(figura, p.x(), p.y()) & 0xFFFFFFu);
        }
    }
    QCOMPARE(f.Image1->picture(), &s.Miniatura());
}

// The layout's position is where the window's frame goes, so that a title bar above the client
// area stays on the screen; also after maximizing and restoring. (The offscreen platform gives
// top-level windows a frame of a few pixels, which is enough to tell frame from client area.)
void JanelaTeste::quadroFicaNaPosicaoDoLayout() {
    TForm1 f;
    QVERIFY(Mostra(f));
    QVERIFY(f.frameGeometry().top() < f.geometry().top());
    QCOMPARE(f.frameGeometry().topLeft(), QPoint(419, 4));
    QCOMPARE(f.width(), 775);
    f.showMaximized();
    QTRY_VERIFY(f.isMaximized());
    f.showNormal();
    QTRY_VERIFY(!f.isMaximized());
    QTRY_COMPARE(f.frameGeometry().topLeft(), QPoint(419, 4));
}

// One button stands out, the current group's: Toro from start-up, then whichever was pressed
// last, also when it is pressed twice in a row.
void JanelaTeste::botaoDoGrupoAtualSeDestaca() {
    TForm1 f;
    QVERIFY(Mostra(f));
    QCOMPARE(Destacados(f), QList<int>{1});
    const QImage aceso = f.botao(1)->grab().toImage();
    for (int g : {10, 17, 3, 3, 1, 12, 12, 16}) {
        QTest::mouseClick(f.botao(g), Qt::LeftButton);
        QCOMPARE(f.motor().GrupoAtual().numero, g);
        QCOMPARE(Destacados(f), QList<int>{g});
    }
    // Lit and unlit look different: the same button with the same caption, drawn both ways.
    QVERIFY(f.botao(1)->grab().toImage() != aceso);
    // The keyboard's press (space on the focused button) goes the same way.
    f.botao(5)->setFocus();
    QTest::keyClick(f.botao(5), Qt::Key_Space);
    QCOMPARE(f.motor().GrupoAtual().numero, 5);
    QCOMPARE(Destacados(f), QList<int>{5});
}

// Pressing the current group's button again runs its handler: after a load, the cell is sized
// for the new motif only then.
void JanelaTeste::pressionarDeNovoRefazOGrupo() {
    QTemporaryDir dir;
    QVERIFY(janela::Aleatoria(60, 40).save(dir.filePath("m.png")));
    TForm1 f;
    f.show();
    QTest::mouseClick(f.D442, Qt::LeftButton);
    QCOMPARE(f.motor().TamanhosDoBotao().Larg, 100);
    f.EscolheArquivoParaAbrir() = [&] { return std::optional(dir.filePath("m.png")); };
    Envia(f.Image1, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {5, 5});
    QCOMPARE(f.motor().Motivo().size(), QSize(60, 40));
    QCOMPARE(f.motor().TamanhosDoBotao().Larg, 100);
    QTest::mouseClick(f.D442, Qt::LeftButton);
    QCOMPARE(f.motor().TamanhosDoBotao().Larg, 60);
    QCOMPARE(f.motor().TamanhosDoBotao().Alt, 40);
    QCOMPARE(tessamura::SondaDoMotor::CelulaDaTela(f.motor()).size(), QSize(120, 80));
    QCOMPARE(Destacados(f), QList<int>{11});
}

// A group whose map cannot be had leaves the group as it was, and the lit button with it, also
// while the message is up.
void JanelaTeste::grupoQueFalhaDeixaODestaqueNoAtual() {
    TForm1 f;
    f.show();
    QTest::mouseClick(f.Toro, Qt::LeftButton);
    // A map names 2^31 - 1 motif pixels at most, and this motif has 2^31. It is a read-only view
    // of zero pages that nothing reads but Toro's paving of the canvas, so it costs no memory.
    // Toro has no map, so the motif can be had while it is current.
    const int w = 65536, h = 32768;
    const size_t bytes = size_t(w) * 4 * size_t(h);
    void *p = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    QVERIFY(p != MAP_FAILED);
    QVERIFY(!f.motor().UsaMotivo(QImage(
        static_cast<const uchar *>(p), w, h, qsizetype(w) * 4, QImage::Format_RGB32,
        [](void *info) { munmap(info, size_t(65536) * 4 * 32768); }, p)));
    QCOMPARE(f.motor().Motivo().size(), QSize(w, h));
    QList<QList<int>> vistos;
    f.MostraErro = [&](const QString &) { vistos << Destacados(f); };
    QTest::mouseClick(f.D22, Qt::LeftButton);
    QCOMPARE(vistos, QList<QList<int>>{{1}});
    QCOMPARE(f.motor().GrupoAtual().numero, 1);
    QCOMPARE(Destacados(f), QList<int>{1});
}

// Every button's tooltip gives the symmetry and the line of the manual's table of the buttons,
// and, for D2(22) and the three quarter-turn groups alone, that the motif is taken to be square;
// Möbius's says that it and P22 make the same kind of pattern, and that D(×) completes the
// seventeen groups.
void JanelaTeste::dicasDizemOQueATabelaDoReadmeDiz() {
    const QString caminho = QFINDTESTDATA("../docs/manual.md");
    QVERIFY(!caminho.isEmpty());
    QFile readme(caminho);
    QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    // | 10 | S442 | 442 | quarter-turns and half-turns |
    static const QRegularExpression linha(
        QStringLiteral(R"(^\| (\d+) \| ([^|]+) \| ([^|]+) \| ([^|]+) \|$)"));
    TForm1 f;
    QList<int> vistos;
    for (const QString &texto : QString::fromUtf8(readme.readAll()).split(u'\n')) {
        const QRegularExpressionMatch m = linha.match(texto);
        if (!m.hasMatch())
            continue;
        const int g = m.captured(1).toInt();
        QVERIFY(g >= 1 && g <= int(tessamura::Grupos().size()));
        vistos << g;
        QPushButton *b = f.botao(g);
        QCOMPARE(b->text(), m.captured(2));
        const QStringList dica = b->toolTip().split(u'\n');
        QCOMPARE(dica[0], QStringLiteral("Symmetry %1: %2.").arg(m.captured(3), m.captured(4)));
        const bool quadrado = g >= 9 && g <= 12, mobius = g == 4;
        QCOMPARE(dica.size(), quadrado || mobius ? 2 : 1);
        if (quadrado)
            QVERIFY(dica[1].startsWith(QStringLiteral("Takes the motif to be square")));
        if (mobius)
            for (const char *parte : {"P22", "same kind of pattern (22×)", "D(×)", "seventeen"})
                QVERIFY2(dica[1].contains(QString::fromUtf8(parte)), parte);
    }
    std::sort(vistos.begin(), vistos.end());
    QList<int> todos(int(tessamura::Grupos().size()));
    std::iota(todos.begin(), todos.end(), 1);
    QCOMPARE(vistos, todos);
}

// Ctrl+O is the thumbnail's right click (open a motif), Ctrl+S saves the document, wherever the
// focus is in the window.
void JanelaTeste::atalhosFazemOsCliquesDireitos_data() {
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("modificador");
    QTest::addColumn<int>("aberturas");
    QTest::addColumn<int>("gravacoes");
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << 1 << 0;
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << 0 << 1;
    QTest::newRow("O alone") << int(Qt::Key_O) << int(Qt::NoModifier) << 0 << 0;
    QTest::newRow("Alt+S") << int(Qt::Key_S) << int(Qt::AltModifier) << 0 << 0;
}

void JanelaTeste::atalhosFazemOsCliquesDireitos() {
    QFETCH(int, tecla);
    QFETCH(int, modificador);
    QFETCH(int, aberturas);
    QFETCH(int, gravacoes);
    QTemporaryDir dir;
    const QImage figura = janela::Aleatoria(70, 50);
    QVERIFY(figura.save(dir.filePath("m.png")));
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    int abertas = 0, gravadas = 0;
    f.EscolheArquivoParaAbrir() = [&] {
        ++abertas;
        return std::optional(dir.filePath("m.png"));
    };
    f.EscolheNomeDoDocumento = [&] {
        ++gravadas;
        return std::optional(dir.filePath("obra.ora"));
    };
    f.D42->setFocus();
    QTest::keyClick(f.D42, Qt::Key(tecla), Qt::KeyboardModifiers(modificador));
    QCOMPARE(abertas, aberturas);
    QCOMPARE(gravadas, gravacoes);
    const tessamura::Motor &s = f.motor();
    if (aberturas) {
        QCOMPARE(s.Motivo(), figura);
        QVERIFY(Pavimentada(s.Tela(), figura));
    } else {
        QCOMPARE(s.Motivo(), tessamura::MotivoEmbutido());
    }
    QCOMPARE(QFile::exists(dir.filePath("obra.ora")), gravacoes == 1);
    if (gravacoes) {
        tessamura::OpenRasterLido lido;
        QVERIFY(!tessamura::LeOpenRaster(dir.filePath("obra.ora"), &lido));
        QCOMPARE(lido.documento->motivo, s.Motivo());
    }
    // No shortcut presses a group button.
    QCOMPARE(Destacados(f), QList<int>{1});
}

// A file dropped on the window (on the canvas, the thumbnail or a button) does what choosing it
// in the open dialog does: the same checks and messages, the same rebuild of the current group.
void JanelaTeste::soltarArquivoCarregaComoODialogo_data() {
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<int>("onde"); // 0 canvas, 1 thumbnail, 2 a button
    QTest::addColumn<bool>("carrega");
    QTest::newRow("picture on the canvas") << "m.png" << 0 << true;
    QTest::newRow("picture on the thumbnail") << "m.png" << 1 << true;
    QTest::newRow("picture on a button") << "m.png" << 2 << true;
    QTest::newRow("picture with another format's extension") << "m.jpg" << 0 << true;
    QTest::newRow("no picture inside") << "lixo.png" << 1 << false;
    QTest::newRow("unknown extension") << "m.txt" << 1 << false;
    QTest::newRow("folder") << "pasta.png" << 2 << false;
}

void JanelaTeste::soltarArquivoCarregaComoODialogo() {
    QFETCH(QString, arquivo);
    QFETCH(int, onde);
    QFETCH(bool, carrega);
    QTemporaryDir dir;
    const QImage figura = janela::Aleatoria(60, 40);
    QVERIFY(figura.save(dir.filePath("m.png")));
    QVERIFY(QFile::copy(dir.filePath("m.png"), dir.filePath("m.jpg")));
    QVERIFY(QFile::copy(dir.filePath("m.png"), dir.filePath("m.txt")));
    QFile lixo(dir.filePath("lixo.png"));
    QVERIFY(lixo.open(QIODevice::WriteOnly) && lixo.write("not a picture at all") > 0);
    lixo.close();
    QVERIFY(QDir(dir.path()).mkdir("pasta.png"));
    const QString nome = dir.filePath(arquivo);

    // The same window twice, D(442) current: one chooses the file in the dialog, one gets it
    // dropped.
    TForm1 escolhe, recebe;
    QStringList avisosEscolhe, avisosRecebe;
    escolhe.MostraErro = [&](const QString &t) { avisosEscolhe << t; };
    recebe.MostraErro = [&](const QString &t) { avisosRecebe << t; };
    int perguntas = 0;
    recebe.EscolheArquivoParaAbrir() = [&] {
        ++perguntas;
        return std::optional<QString>();
    };
    escolhe.EscolheArquivoParaAbrir() = [&] { return std::optional(nome); };
    for (TForm1 *f : {&escolhe, &recebe}) {
        QVERIFY(Mostra(*f));
        QTest::mouseClick(f->D442, Qt::LeftButton);
    }
    Envia(escolhe.Image1, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {5, 5});

    QMimeData dados;
    dados.setUrls({QUrl::fromLocalFile(nome)});
    const QPoint ponto[] = {NaTela(), NaMiniatura(recebe), NumBotao(recebe)};
    QVERIFY(Solta(recebe, ponto[onde], dados));

    QCOMPARE(perguntas, 0);
    QCOMPARE(avisosRecebe, avisosEscolhe);
    QCOMPARE(avisosRecebe.isEmpty(), carrega);
    const tessamura::Motor &a = escolhe.motor(), &b = recebe.motor();
    QCOMPARE(b.Motivo(), a.Motivo());
    QCOMPARE(b.Motivo() == figura, carrega);
    QCOMPARE(b.Miniatura(), a.Miniatura());
    QCOMPARE(b.Tela(), a.Tela());
    QCOMPARE(b.GrupoAtual().numero, 11);
    QCOMPARE(b.TamanhosDoBotao().Larg, a.TamanhosDoBotao().Larg);
    QCOMPARE(Destacados(recebe), QList<int>{11});
}

// Only a drag of one file of this machine is taken, and never as a move; anything else is
// refused at once and, dropped all the same, changes nothing.
void JanelaTeste::soltarOutraCoisaEhRecusado_data() {
    QTest::addColumn<int>("arquivos"); // how many files of this machine the drag carries
    QTest::addColumn<QString>("endereco");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("acoes");
    const int copia = Qt::CopyAction;
    QTest::newRow("two files") << 2 << QString() << QString() << copia;
    QTest::newRow("web address") << 0 << "https://example.com/m.png" << QString() << copia;
    QTest::newRow("file and web address") << 1 << "https://example.com/m.png" << QString() << copia;
    QTest::newRow("file name as text") << 0 << QString() << "m.png" << copia;
    QTest::newRow("move only") << 1 << QString() << QString() << int(Qt::MoveAction);
}

void JanelaTeste::soltarOutraCoisaEhRecusado() {
    QFETCH(int, arquivos);
    QFETCH(QString, endereco);
    QFETCH(QString, texto);
    QFETCH(int, acoes);
    QTemporaryDir dir;
    QVERIFY(janela::Aleatoria(60, 40).save(dir.filePath("m.png")));
    QMimeData dados;
    QList<QUrl> urls(arquivos, QUrl::fromLocalFile(dir.filePath("m.png")));
    if (!endereco.isEmpty())
        urls << QUrl(endereco);
    if (!urls.isEmpty())
        dados.setUrls(urls);
    if (!texto.isEmpty())
        dados.setText(dir.filePath(texto));
    TForm1 f;
    QVERIFY(Mostra(f));
    QStringList avisos;
    f.MostraErro = [&](const QString &t) { avisos << t; };
    QVERIFY(!Solta(f, NaTela(), dados, Qt::DropActions(acoes)));
    QVERIFY(avisos.isEmpty());
    EsperaComoNoInicio(f);
}

// A name typed into the open dialog, with the list of names that complete it showing, and
// Return in the name field: the picture loads, and nothing of the dialog stays on the screen,
// the list included (it is a window of its own, not the dialog's child).
void JanelaTeste::dialogoNaoDeixaACompletacaoNaTela() {
    QTemporaryDir dir;
    const QImage figura = janela::Aleatoria(60, 40);
    QVERIFY(figura.save(dir.filePath("motivo.png")));
    QVERIFY(figura.save(dir.filePath("motivo2.png")));
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QStringList avisos;
    f.MostraErro = [&](const QString &t) { avisos << t; };
    f.OpenPictureDialog1->setDirectory(dir.path());
    QPointer<QAbstractItemView> lista;
    bool listaVista = false;
    QTimer::singleShot(0, &f, [&] {
        QFileDialog *d = f.OpenPictureDialog1;
        QVERIFY(QTest::qWaitForWindowActive(d));
        auto *nome = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(nome && nome->completer());
        lista = nome->completer()->popup();
        // The names complete only once the dialog has read the folder, which it does in the
        // background.
        auto *pasta = d->findChild<QFileSystemModel *>();
        QVERIFY(pasta);
        QVERIFY(QTest::qWaitFor([&] { return pasta->rowCount(pasta->index(dir.path())) == 2; }));
        QTest::keyClicks(nome, QStringLiteral("moti"));
        listaVista = QTest::qWaitFor([&] { return lista->isVisible(); });
        QTest::keyClicks(nome, QStringLiteral("vo.png"));
        if (!lista->isVisible() || nome->text() != QStringLiteral("motivo.png")) {
            listaVista = false;
            return d->reject(); // a test gone wrong must not wait on the dialog
        }
        QTest::keyClick(nome, Qt::Key_Return);
    });
    Envia(f.Image1, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {5, 5});
    QVERIFY(listaVista);
    QVERIFY(avisos.isEmpty());
    QCOMPARE(f.motor().Motivo(), figura);
    QVERIFY(!f.OpenPictureDialog1->isVisible());
    QVERIFY(lista && !lista->isVisible());
    // Nor does anything come back once the events after the close have run.
    QTest::qWait(200);
    QVERIFY(!lista->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(w == &f || !w->isVisible(), w->metaObject()->className());
}

// Closing asks only when a change (a stroke, a load, a press) has not been saved; Save goes
// through the document's save dialog and closes only once the document is written, Cancel keeps
// the window.
void JanelaTeste::fecharComTrabalhoNaoSalvoPergunta_data() {
    QTest::addColumn<QString>("passos");  // in order: t a stroke, l a load, f a failed load,
                                          // s a save, g a group press
    QTest::addColumn<int>("resposta");    // to the question
    QTest::addColumn<QString>("salvaEm"); // the save dialog's answer: a name, or "" to cancel
    QTest::addColumn<bool>("pergunta");
    QTest::addColumn<bool>("fecha");
    const int salva = QMessageBox::Save, descarta = QMessageBox::Discard,
              cancela = QMessageBox::Cancel;
    QTest::newRow("nothing done") << "" << cancela << "" << false << true;
    QTest::newRow("a group pressed") << "g" << cancela << "" << true << false;
    QTest::newRow("a failed load") << "f" << cancela << "" << false << true;
    QTest::newRow("stroke, saved") << "ts" << cancela << "" << false << true;
    QTest::newRow("stroke, Discard") << "t" << descarta << "" << true << true;
    QTest::newRow("stroke, Cancel") << "t" << cancela << "" << true << false;
    QTest::newRow("load, Cancel") << "l" << cancela << "" << true << false;
    QTest::newRow("saved, then a load") << "sl" << cancela << "" << true << false;
    QTest::newRow("saved, then a stroke") << "stg" << cancela << "" << true << false;
    QTest::newRow("stroke, Save") << "t" << salva << "fim.ora" << true << true;
    QTest::newRow("stroke, Save, dialog cancelled") << "t" << salva << "" << true << false;
    QTest::newRow("stroke, Save that fails") << "t" << salva << "falta/fim.ora" << true << false;
}

void JanelaTeste::fecharComTrabalhoNaoSalvoPergunta() {
    QFETCH(QString, passos);
    QFETCH(int, resposta);
    QFETCH(QString, salvaEm);
    QFETCH(bool, pergunta);
    QFETCH(bool, fecha);
    QTemporaryDir dir;
    QVERIFY(janela::Aleatoria(60, 40).save(dir.filePath("m.png")));
    TForm1 f;
    QVERIFY(Mostra(f));
    QStringList erros;
    f.MostraErro = [&](const QString &t) { erros << t; };
    for (const QChar passo : passos) {
        if (passo == u't') {
            Envia(f.Image1, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {10, 30});
            Envia(f.Image1, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {40, 30});
            Envia(f.Image1, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {40, 30});
        } else if (passo == u'l' || passo == u'f') {
            const QString nome = dir.filePath(passo == u'l' ? "m.png" : "nada.png");
            f.EscolheArquivoParaAbrir() = [nome] { return std::optional(nome); };
            Envia(f.Image1, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {5, 5});
        } else if (passo == u's') {
            f.EscolheNomeDoDocumento = [&] { return std::optional(dir.filePath("antes.ora")); };
            QVERIFY(f.Salva());
        } else {
            QTest::mouseClick(f.D442, Qt::LeftButton);
        }
    }
    QCOMPARE(erros.size(), passos.count(u'f'));
    int perguntas = 0;
    f.PerguntaAoFechar = [&] {
        ++perguntas;
        return QMessageBox::StandardButton(resposta);
    };
    int dialogos = 0;
    f.EscolheNomeDoDocumento = [&] {
        ++dialogos;
        return salvaEm.isEmpty() ? std::optional<QString>() : std::optional(dir.filePath(salvaEm));
    };
    QCOMPARE(f.close(), fecha);
    QCOMPARE(perguntas, pergunta ? 1 : 0);
    QCOMPARE(f.isVisible(), !fecha);
    QCOMPARE(dialogos, resposta == QMessageBox::Save ? 1 : 0);
    if (resposta == QMessageBox::Save && !salvaEm.isEmpty()) {
        tessamura::OpenRasterLido salvo;
        QCOMPARE(!tessamura::LeOpenRaster(dir.filePath(salvaEm), &salvo), fecha);
        if (fecha)
            QCOMPARE(salvo.documento->motivo, f.motor().Motivo());
        QCOMPARE(erros.size(), passos.count(u'f') + (fecha ? 0 : 1));
    }
}

// The real question: Save, Discard and Cancel, and Escape is Cancel.
void JanelaTeste::perguntaAoFecharEscapeCancela() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    Envia(f.Image1, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {10, 30});
    Envia(f.Image1, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {40, 30});
    Envia(f.Image1, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {40, 30});
    int salvos = 0;
    f.EscolheNomeDoDocumento = [&] {
        ++salvos;
        return std::optional<QString>();
    };
    QMessageBox::StandardButtons botoes;
    QTimer::singleShot(0, &f, [&] {
        QVERIFY(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
        auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(caixa);
        botoes = caixa->standardButtons();
        QTest::keyClick(caixa, Qt::Key_Escape);
    });
    QVERIFY(!f.close());
    QCOMPARE(botoes, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    QVERIFY(f.isVisible());
    QCOMPARE(salvos, 0);
    // Discard, this time, closes.
    QTimer::singleShot(0, &f, [&] {
        QVERIFY(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
        auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(caixa);
        caixa->button(QMessageBox::Discard)->click();
    });
    QVERIFY(f.close());
    QVERIFY(!f.isVisible());
}

// Both dialogs start in the folder of the file last chosen in either, also when the name was
// typed with its whole path; and neither shows the busy cursor while it waits on the user.
void JanelaTeste::dialogosComecamNaUltimaPasta() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("a") && QDir(dir.path()).mkdir("b"));
    const QString a = QDir(dir.filePath("a")).canonicalPath();
    const QString b = QDir(dir.filePath("b")).canonicalPath();
    const QImage figura = janela::Aleatoria(60, 40);
    QVERIFY(figura.save(a + "/m.png"));
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QStringList erros;
    f.MostraErro = [&](const QString &t) { erros << t; };
    QStringList pastas;
    QList<bool> ocupados;
    // Waits for the dialog, notes where it starts, then types `nome` (a whole path) and Return,
    // or, without a name, cancels.
    const auto responde = [&](QFileDialog *d, const QString &nome) {
        QTimer::singleShot(0, &f, [&, d, nome] {
            QVERIFY(QTest::qWaitForWindowActive(d));
            pastas << QDir(d->directory()).canonicalPath();
            ocupados << (QGuiApplication::overrideCursor() != nullptr);
            if (nome.isEmpty())
                return d->reject();
            auto *campo = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(campo);
            campo->setText(nome);
            QTest::keyClick(campo, Qt::Key_Return);
        });
    };
    const auto abre = [&] { f.Image1MouseDown(Botao::Direito, 0, 0); };
    const auto salva = [&] { f.Image2MouseDown(Botao::Direito); };
    responde(f.OpenPictureDialog1, a + "/m.png");
    abre();
    QCOMPARE(f.motor().Motivo(), figura);
    responde(f.SavePictureDialog1, b + "/tela.bmp");
    salva();
    QVERIFY(QFile::exists(b + "/tela.bmp"));
    responde(f.OpenPictureDialog1, QString());
    abre();
    responde(f.SavePictureDialog1, QString());
    salva();
    QCOMPARE(pastas.size(), 4);
    QCOMPARE(pastas.mid(1), (QStringList{a, b, b}));
    QCOMPARE(ocupados, (QList<bool>{false, false, false, false}));
    QVERIFY(erros.isEmpty());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// The thumbnail and the canvas say what the mouse and the keys do with them: there is no menu.
void JanelaTeste::dicasDaMiniaturaEDaTela() {
    TForm1 f;
    const QString miniatura = f.Image1->toolTip(), tela = f.Image2->toolTip();
    for (const char *parte : {"left button", "Right click", "Ctrl+O", "dropping"})
        QVERIFY2(miniatura.contains(QLatin1String(parte)), parte);
    for (const char *parte : {"Right click", "Ctrl+S", "BMP", "Ctrl+E", "tile"})
        QVERIFY2(tela.contains(QLatin1String(parte), Qt::CaseInsensitive), parte);
}

// A load and a save run under the busy cursor, which is gone again before any message shows.
void JanelaTeste::cursorOcupadoDuranteCargaESalvamento() {
    QTemporaryDir dir;
    QVERIFY(janela::Aleatoria(60, 40).save(dir.filePath("m.png")));
    TForm1 f;
    f.show();
    QList<int> cursores; // the shape of the busy cursor when asked for a name, -1 for none
    const auto cursor = [] {
        const QCursor *c = QGuiApplication::overrideCursor();
        return c ? int(c->shape()) : -1;
    };
    QString nome;
    f.EscolheArquivoParaAbrir() = [&] {
        cursores << cursor();
        return std::optional(nome);
    };
    f.EscolheArquivoParaSalvar() = f.EscolheArquivoParaAbrir();
    QList<int> nasMensagens;
    f.MostraErro = [&](const QString &) { nasMensagens << cursor(); };
    for (const char *arquivo : {"m.png", "nada.png"}) {
        nome = dir.filePath(arquivo);
        Envia(f.Image1, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {5, 5});
        QCOMPARE(cursor(), -1);
    }
    for (const char *arquivo : {"tela.bmp", "falta/tela.bmp"}) {
        nome = dir.filePath(arquivo);
        Envia(f.Image2, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {5, 5});
        QCOMPARE(cursor(), -1);
    }
    const int ocupado = Qt::WaitCursor;
    QCOMPARE(cursores, (QList<int>{ocupado, ocupado, ocupado, ocupado}));
    QCOMPARE(nasMensagens, (QList<int>{-1, -1}));
    QCOMPARE(f.motor().Motivo().size(), QSize(60, 40));
    QVERIFY(QFile::exists(dir.filePath("tela.bmp")));
}

// Ctrl+E asks for a name in "Save tile as" and writes the whole cell of the current group there;
// a failure shows a message and changes nothing else.
void JanelaTeste::ctrlEGravaOTile() {
    QTemporaryDir dir;
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QCOMPARE(f.SaveTileDialog->windowTitle(), QStringLiteral("Save tile as"));
    QTest::mouseClick(f.D632, Qt::LeftButton);
    QString nome = dir.filePath("tile.png");
    int perguntas = 0;
    f.EscolheArquivoDoTile = [&] {
        ++perguntas;
        return std::optional(nome);
    };
    QStringList avisos;
    f.MostraErro = [&](const QString &t) { avisos << t; };
    // A stroke first: the tile's save keeps it as a save of the canvas would.
    Envia(f.Image1, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {10, 30});
    Envia(f.Image1, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {40, 30});
    Envia(f.Image1, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {40, 30});
    QVERIFY(f.motor().Alterado());
    f.D42->setFocus();
    QTest::keyClick(f.D42, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(perguntas, 1);
    QCOMPARE(avisos, QStringList());
    // The tile is a picture of the result, not the work: that is still unsaved.
    QVERIFY(f.motor().Alterado());
    const QImage tela = f.motor().Tela().copy();
    QImage celula;
    QVERIFY(!f.motor().CelulaCompleta(&celula));
    QImage tile = QImage(nome).convertToFormat(QImage::Format_RGB32);
    tile.setColorSpace({}); // the file says sRGB, which the cell's pixels are too
    QCOMPARE(tile, celula);

    nome = dir.filePath("falta/tile.png");
    QTest::keyClick(f.D42, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(perguntas, 2);
    QCOMPARE(avisos.size(), 1);
    QVERIFY(avisos[0].contains(nome));
    QCOMPARE(f.motor().Tela(), tela);
    QCOMPARE(Destacados(f), QList<int>{17});
}

void JanelaTeste::perguntaAntesDeReduzirUmaFiguraGrande_data() {
    QTest::addColumn<QString>("resposta");
    QTest::addColumn<QSize>("motivo"); // empty: the built-in motif stays
    QTest::newRow("Return scales") << "Return" << QSize(400, 300);
    QTest::newRow("Keep keeps") << "Keep" << QSize(1000, 750);
    QTest::newRow("Escape cancels") << "Escape" << QSize();
}

void JanelaTeste::perguntaAntesDeReduzirUmaFiguraGrande() {
    QFETCH(QString, resposta);
    QFETCH(QSize, motivo);
    QTemporaryDir dir;
    const QImage figura = janela::Aleatoria(1000, 750);
    QVERIFY(figura.save(dir.filePath("grande.png")));
    TForm1 f;
    QVERIFY(Mostra(f));
    QStringList avisos;
    f.MostraErro = [&](const QString &t) { avisos << t; };
    f.EscolheArquivoParaAbrir() = [&] { return std::optional(dir.filePath("grande.png")); };
    QString texto;
    QStringList botoes;
    QString padrao;
    QTimer::singleShot(0, &f, [&] {
        auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!caixa)
            return;
        texto = caixa->text();
        QAbstractButton *manter = nullptr;
        for (QAbstractButton *b : caixa->buttons()) {
            if (b->isVisible())
                botoes << b->text();
            if (b->text().startsWith(QLatin1String("Keep")))
                manter = b;
        }
        padrao = caixa->defaultButton() ? caixa->defaultButton()->text() : QString();
        if (resposta == QLatin1String("Return"))
            QTest::keyClick(caixa, Qt::Key_Return);
        else if (resposta == QLatin1String("Escape"))
            QTest::keyClick(caixa, Qt::Key_Escape);
        else if (manter)
            QTest::mouseClick(manter, Qt::LeftButton);
        if (caixa->isVisible())
            caixa->done(QDialog::Rejected); // a test gone wrong must not wait on the question
    });
    QTest::keyClick(&f, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(texto,
             QStringLiteral("Scale the picture to 400 \u00D7 300 so that its patterns repeat "
                            "on the canvas?"));
    QCOMPARE(botoes, QStringList({QStringLiteral("Scale to 400 \u00D7 300"),
                                  QStringLiteral("Keep 1000 \u00D7 750")}));
    QCOMPARE(padrao, QStringLiteral("Scale to 400 \u00D7 300"));
    QVERIFY(avisos.isEmpty());
    const tessamura::Motor &s = f.motor();
    if (motivo.isEmpty()) {
        EsperaComoNoInicio(f);
        return;
    }
    QCOMPARE(s.Motivo().size(), motivo);
    QVERIFY(Pavimentada(s.Tela(), s.Motivo()));
    if (motivo == figura.size())
        QCOMPARE(s.Motivo(), figura);
}

void JanelaTeste::filtroDoDialogoDeAbrirListaOsFormatosLidos() {
    TForm1 f;
    const QStringList filtros = f.OpenPictureDialog1->nameFilters();
    // Patterns and every picture format first, then patterns alone, then pictures alone.
    QVERIFY2(filtros.value(0).startsWith(QStringLiteral("Patterns and pictures (*.ora *.bmp")),
             qPrintable(filtros.value(0)));
    QCOMPARE(filtros.value(1), QStringLiteral("Tessamura pattern (*.ora)"));
    QCOMPARE(filtros.value(2), tessamura::FiltroDeLeitura());
    for (const char *ext : {"*.heic", "*.heif", "*.avif", "*.dib", "*.xbm", "*.jpg", "*.tga"})
        QVERIFY2(filtros.value(0).contains(QLatin1String(ext)), ext);
}

QTEST_MAIN(JanelaTeste)
#include "gui_window.moc"
