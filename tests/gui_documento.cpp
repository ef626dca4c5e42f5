// The window's documents: Save, Save As, Open, Open Recent and Export canvas with their keys;
// the title and its unsaved mark; the close question; the autosave, and what it gives back after
// the program was killed or asked to end.
//
// The recovery tests run this very program a second time as the window that is killed: with
// "--child PICTURE" it draws, waits for its autosave, writes its canvas to PICTURE and waits to
// be killed; with "--child-term PICTURE" it writes PICTURE at once and waits for SIGTERM.
#include "gui_comum.h"
#include "main_window.h"
#include "openraster.h"

#include <QCloseEvent>
#include <QColorSpace>
#include <QDir>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>

namespace {

using janela::Envia;
using janela::Traca;

void Tecla(TForm1 &f, const QKeySequence &k) {
    QTest::keySequence(&f, k);
}

// Answers the next message box with `tecla`, saying what it asked and which buttons it showed.
void Responde(Qt::Key tecla, QString *texto, QStringList *botoes = nullptr) {
    QTimer::singleShot(0, [=] {
        auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!caixa)
            return;
        *texto = caixa->text();
        if (botoes)
            for (QAbstractButton *b : caixa->buttons())
                if (b->isVisible())
                    *botoes << b->text().remove(u'&');
        QTest::keyClick(caixa, tecla);
    });
}

const QString Titulo = QStringLiteral("%1[*] \u2014 Tessamura");

// The window that a recovery test kills: draws on D(632), waits for its autosave, writes its
// canvas and says so, then waits to be killed.
int Filho(const QString &figura, bool esperaAutosave) {
    TForm1 f;
    f.show();
    tessamura::AoPedidoDeFim(&f, [&f] { f.FimPedido(); });
    f.GrupoClick(17);
    Traca(f.Image2, {{40, 50}, {300, 420}, {650, 120}});
    if (esperaAutosave) {
        QElapsedTimer relogio;
        relogio.start();
        while (f.autosalvamento().Escritas() < 1 && relogio.elapsed() < 20000)
            QTest::qWait(50);
        if (f.autosalvamento().Escritas() < 1)
            return 3;
    }
    if (!f.motor().Tela().save(figura, "PNG"))
        return 4;
    std::puts("ready");
    std::fflush(stdout);
    return QApplication::exec();
}

} // namespace

class DocumentoTeste : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void tituloSegueODocumento();
    void salvarEAbrirDevolvemATela();
    void abrirRecenteLembraEEsquece();
    void exportarTelaNaoSalvaOTrabalho();
    void perguntaAoFecharSalvaODocumento();
    void autosaveEscreveEDesaparece();
    void recuperaDepoisDeKill9();
    void sigtermGuardaOTrabalho();
    void recuperacaoDescartaOuDeixa();
    void autosaveDeixadoNuncaEhReescrito();

  private:
    QTemporaryDir dados_;
};

void DocumentoTeste::initTestCase() {
    // The autosaves and the settings of these tests live in a folder of their own, which the
    // child windows share.
    QVERIFY(dados_.isValid());
    qputenv("XDG_DATA_HOME", dados_.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", dados_.filePath(QStringLiteral("config")).toLocal8Bit());
}

void DocumentoTeste::init() {
    QDir(dados_.filePath(QStringLiteral("data"))).removeRecursively();
    QDir(dados_.filePath(QStringLiteral("config"))).removeRecursively();
}

void DocumentoTeste::tituloSegueODocumento() {
    QTemporaryDir dir;
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QCOMPARE(f.windowTitle(), QStringLiteral("Tessamura"));
    QVERIFY(!f.isWindowModified());
    // A press is a change.
    f.GrupoClick(9);
    QCOMPARE(f.windowTitle(), Titulo.arg(QStringLiteral("Untitled")));
    QVERIFY(f.isWindowModified());
    int pedidos = 0;
    f.EscolheNomeDoDocumento = [&] {
        ++pedidos;
        return std::optional(dir.filePath(pedidos == 1 ? "obra" : "outra.ora"));
    };
    // The first save asks for a name, and a name without an extension gets ".ora".
    Tecla(f, QKeySequence::Save);
    QCOMPARE(pedidos, 1);
    QVERIFY(QFile::exists(dir.filePath("obra.ora")));
    QCOMPARE(f.windowTitle(), Titulo.arg(QStringLiteral("obra.ora")));
    QVERIFY(!f.isWindowModified());
    Traca(f.Image2, {{20, 20}, {200, 90}});
    QVERIFY(f.isWindowModified());
    Tecla(f, QKeySequence::Save);
    QCOMPARE(pedidos, 1); // saved where it was
    QVERIFY(!f.isWindowModified());
    // An undo is a change; Save As asks again.
    Tecla(f, QKeySequence::Undo);
    QVERIFY(f.isWindowModified());
    Tecla(f, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QCOMPARE(pedidos, 2);
    QCOMPARE(f.windowTitle(), Titulo.arg(QStringLiteral("outra.ora")));
    QVERIFY(!f.isWindowModified());
    QCOMPARE(f.Recentes().value(0), QFileInfo(dir.filePath("outra.ora")).absoluteFilePath());
    QCOMPARE(f.Recentes().value(1), QFileInfo(dir.filePath("obra.ora")).absoluteFilePath());
    // Cancelling Save As changes nothing.
    f.EscolheNomeDoDocumento = [] { return std::optional<QString>(); };
    Traca(f.Image2, {{20, 200}, {200, 290}});
    Tecla(f, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QCOMPARE(f.windowTitle(), Titulo.arg(QStringLiteral("outra.ora")));
    QVERIFY(f.isWindowModified());
    f.PerguntaAoFechar = [] { return QMessageBox::Discard; };
}

void DocumentoTeste::salvarEAbrirDevolvemATela() {
    QTemporaryDir dir;
    const QString nome = dir.filePath("mandala.ora");
    QImage tela;
    {
        TForm1 f;
        QVERIFY(janela::MostraAtiva(f));
        f.GrupoClick(16);
        f.LarguraDaCaneta->setValue(9);
        Traca(f.Image2, {{100, 100}, {400, 300}, {700, 150}});
        f.EscolheNomeDoDocumento = [&] { return std::optional(nome); };
        QVERIFY(f.Salva());
        tela = f.motor().Tela().copy();
    }
    TForm1 g;
    QVERIFY(janela::MostraAtiva(g));
    g.GrupoClick(3);
    QStringList avisos;
    g.MostraErro = [&](const QString &t) { avisos << t; };
    g.EscolheArquivoParaAbrir() = [&] { return std::optional(nome); };
    Tecla(g, QKeySequence::Open);
    QCOMPARE(avisos, QStringList());
    QCOMPARE(g.motor().Tela(), tela);
    QCOMPARE(g.motor().GrupoAtual().numero, 16);
    QCOMPARE(g.motor().CanetaAtual().largura, 9);
    QCOMPARE(g.LarguraDaCaneta->value(), 9);
    QCOMPARE(g.NomeDoDocumento(), nome);
    QCOMPARE(g.windowTitle(), Titulo.arg(QStringLiteral("mandala.ora")));
    QVERIFY(!g.isWindowModified());
    QVERIFY(g.botao(16)->isChecked());
    // Undo takes the opening back, pattern and all.
    Tecla(g, QKeySequence::Undo);
    QCOMPARE(g.motor().GrupoAtual().numero, 3);
    QVERIFY(g.botao(3)->isChecked());
    QVERIFY(g.isWindowModified());
    g.PerguntaAoFechar = [] { return QMessageBox::Discard; };
}

void DocumentoTeste::abrirRecenteLembraEEsquece() {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.ora"), b = dir.filePath("b.png");
    {
        TForm1 f;
        f.EscolheNomeDoDocumento = [&] { return std::optional(a); };
        f.GrupoClick(5);
        QVERIFY(f.Salva());
    }
    QVERIFY(janela::Aleatoria(50, 40).save(b));
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    f.AbreArquivo(b);
    QCOMPARE(f.Recentes(),
             (QStringList{QFileInfo(b).absoluteFilePath(), QFileInfo(a).absoluteFilePath()}));
    // The menu lists them, newest first, then "Clear"; the list outlives the window.
    emit f.MenuRecentes->aboutToShow();
    QStringList textos;
    for (QAction *acao : f.MenuRecentes->actions())
        if (!acao->isSeparator())
            textos << acao->text();
    QCOMPARE(textos, (QStringList{"&1 b.png", "&2 a.ora", "&Clear"}));
    f.MenuRecentes->actions().at(1)->trigger();
    QCOMPARE(f.NomeDoDocumento(), a);
    QCOMPARE(f.motor().GrupoAtual().numero, 5);
    // A file that has gone is taken off, with a message.
    QVERIFY(QFile::remove(b));
    QStringList avisos;
    f.MostraErro = [&](const QString &t) { avisos << t; };
    emit f.MenuRecentes->aboutToShow();
    f.MenuRecentes->actions().at(1)->trigger(); // b.png, now second
    QCOMPARE(avisos.size(), 1);
    QVERIFY(avisos[0].contains(QStringLiteral("b.png")));
    QCOMPARE(f.Recentes(), QStringList{QFileInfo(a).absoluteFilePath()});
    TForm1 outra;
    QCOMPARE(outra.Recentes(), QStringList{QFileInfo(a).absoluteFilePath()});
    emit f.MenuRecentes->aboutToShow();
    f.MenuRecentes->actions().last()->trigger(); // Clear
    QCOMPARE(f.Recentes(), QStringList());
    f.PerguntaAoFechar = [] { return QMessageBox::Discard; };
}

void DocumentoTeste::exportarTelaNaoSalvaOTrabalho() {
    QTemporaryDir dir;
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    f.GrupoClick(12);
    f.EscolheNomeDaExportacao = [&] { return std::optional(dir.filePath("tela")); };
    f.AcaoExportarTela->trigger();
    QImage escrita(dir.filePath("tela.png"));
    QVERIFY(!escrita.isNull());
    escrita = escrita.convertToFormat(QImage::Format_RGB32);
    escrita.setColorSpace({});
    QCOMPARE(escrita, f.motor().Tela());
    QVERIFY(f.isWindowModified()); // a picture of the result is not the work
    // Ctrl+E exports the tile, as before.
    QCOMPARE(f.AcaoSalvarTile->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    QCOMPARE(f.AcaoSalvarComo->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QCOMPARE(f.AcaoSalvar->shortcut(), QKeySequence(QKeySequence::Save));
    f.PerguntaAoFechar = [] { return QMessageBox::Discard; };
}

void DocumentoTeste::perguntaAoFecharSalvaODocumento() {
    QTemporaryDir dir;
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    Traca(f.Image1, {{10, 10}, {80, 60}});
    // Escape is Cancel: the window stays, with its work.
    QString texto;
    QStringList botoes;
    Responde(Qt::Key_Escape, &texto, &botoes);
    QVERIFY(!f.close());
    QCOMPARE(texto, QStringLiteral("Save changes to \u201CUntitled\u201D before closing?"));
    botoes.sort();
    QCOMPARE(botoes, (QStringList{"Cancel", "Discard", "Save"}));
    QVERIFY(f.isVisible());
    // Return is Save: the document is written, then the window closes.
    f.EscolheNomeDoDocumento = [&] { return std::optional(dir.filePath("fim.ora")); };
    Responde(Qt::Key_Return, &texto);
    QVERIFY(f.close());
    QVERIFY(QFile::exists(dir.filePath("fim.ora")));
    tessamura::OpenRasterLido lido;
    QVERIFY(!tessamura::LeOpenRaster(dir.filePath("fim.ora"), &lido));
    QVERIFY(lido.documento);
    QCOMPARE(lido.documento->motivo, f.motor().Motivo());
}

void DocumentoTeste::autosaveEscreveEDesaparece() {
    QTemporaryDir dir;
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    const QString autosave = f.autosalvamento().Arquivo();
    QVERIFY(autosave.startsWith(dados_.path()));
    f.GrupoClick(10);
    Traca(f.Image2, {{30, 30}, {300, 200}});
    // Within ten seconds of the last change, once the pen is up.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(autosave), 10000);
    f.autosalvamento().Espera();
    tessamura::OpenRasterLido lido;
    QVERIFY(!tessamura::LeOpenRaster(autosave, &lido));
    QVERIFY(lido.documento);
    QCOMPARE(lido.documento->motivo, f.motor().Motivo());
    QCOMPARE(lido.documento->grupo, 10);
    // A save keeps the work: the autosave goes.
    f.EscolheNomeDoDocumento = [&] { return std::optional(dir.filePath("salvo.ora")); };
    QVERIFY(f.Salva());
    QVERIFY(!QFile::exists(autosave));
    // A normal close, after discarding, leaves none either.
    Traca(f.Image2, {{300, 30}, {30, 200}});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(autosave), 10000);
    f.PerguntaAoFechar = [] { return QMessageBox::Discard; };
    QVERIFY(f.close());
    f.autosalvamento().Descarta(); // what the window's end does
    QVERIFY(!QFile::exists(autosave));
    QCOMPARE(QDir(f.autosalvamento().Pasta()).entryList(QDir::Files), QStringList());
}

namespace {

// Runs this program as the window that is killed, and waits until it has written `figura`.
bool Comeca(QProcess &filho, const char *modo, const QString &figura) {
    filho.setProcessChannelMode(QProcess::SeparateChannels);
    filho.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(modo), figura});
    if (!filho.waitForStarted(10000))
        return false;
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < 60000) {
        if (filho.canReadLine() && filho.readLine().startsWith("ready"))
            return true;
        if (filho.state() == QProcess::NotRunning)
            return false;
        filho.waitForReadyRead(200);
    }
    return false;
}

} // namespace

void DocumentoTeste::recuperaDepoisDeKill9() {
    QTemporaryDir dir;
    const QString figura = dir.filePath("na-tela.png");
    QProcess filho;
    QVERIFY2(Comeca(filho, "--child", figura), filho.readAllStandardError().constData());
    filho.kill(); // SIGKILL: nothing of the child runs after it
    QVERIFY(filho.waitForFinished(10000));
    QCOMPARE(filho.exitStatus(), QProcess::CrashExit);

    QImage naTela(figura);
    QVERIFY(!naTela.isNull());
    naTela = naTela.convertToFormat(QImage::Format_RGB32);
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QList<QDateTime> perguntas;
    f.PerguntaRecupera = [&](const QDateTime &quando) {
        perguntas << quando;
        return QMessageBox::Save;
    };
    f.OfereceRecuperacao();
    QCOMPARE(perguntas.size(), 1);
    QVERIFY(perguntas[0].secsTo(QDateTime::currentDateTime()) < 120);
    QCOMPARE(f.motor().Tela(), naTela);
    QCOMPARE(f.motor().GrupoAtual().numero, 17);
    QCOMPARE(f.windowTitle(), Titulo.arg(QStringLiteral("Untitled")));
    QVERIFY(f.isWindowModified());
    // Nothing more to offer: it is this window's autosave now, and goes with it.
    const QString adotado = f.autosalvamento().Arquivo();
    QVERIFY(QFile::exists(adotado));
    TForm1 outra;
    int mais = 0;
    outra.PerguntaRecupera = [&](const QDateTime &) {
        ++mais;
        return QMessageBox::Cancel;
    };
    outra.OfereceRecuperacao();
    QCOMPARE(mais, 0);
    f.PerguntaAoFechar = [] { return QMessageBox::Discard; };
    QVERIFY(f.close());
    f.autosalvamento().Descarta();
    QVERIFY(!QFile::exists(adotado));
}

void DocumentoTeste::sigtermGuardaOTrabalho() {
    QTemporaryDir dir;
    const QString figura = dir.filePath("na-tela.png");
    QProcess filho;
    QVERIFY2(Comeca(filho, "--child-term", figura), filho.readAllStandardError().constData());
    // Before its autosave was due: the signal writes it at once.
    filho.terminate();
    QVERIFY(filho.waitForFinished(20000));
    QCOMPARE(filho.exitStatus(), QProcess::NormalExit);
    QImage naTela(figura);
    naTela = naTela.convertToFormat(QImage::Format_RGB32);
    TForm1 f;
    int perguntas = 0;
    f.PerguntaRecupera = [&](const QDateTime &) {
        ++perguntas;
        return QMessageBox::Save;
    };
    f.OfereceRecuperacao();
    QCOMPARE(perguntas, 1);
    QCOMPARE(f.motor().Tela(), naTela);
    f.PerguntaAoFechar = [] { return QMessageBox::Discard; };
}

void DocumentoTeste::recuperacaoDescartaOuDeixa() {
    // An autosave whose window has gone, as a crash leaves it: a document without its lock.
    tessamura::Motor m;
    QVERIFY(!m.Clica(4));
    const QString pasta = TForm1().autosalvamento().Pasta();
    QVERIFY(QDir().mkpath(pasta));
    const QString sobra = pasta + QStringLiteral("/autosave-1-1.ora");
    QVERIFY(!m.SalvaDocumento(sobra));
    // Closing the question leaves it for the next start.
    {
        TForm1 f;
        f.PerguntaRecupera = [](const QDateTime &) { return QMessageBox::Cancel; };
        f.OfereceRecuperacao();
        QVERIFY(QFile::exists(sobra));
        QCOMPARE(f.windowTitle(), QStringLiteral("Tessamura"));
    }
    // The real question: Recover is the default, and Escape leaves it too.
    {
        TForm1 f;
        QVERIFY(janela::MostraAtiva(f));
        QString texto;
        QStringList botoes;
        Responde(Qt::Key_Escape, &texto, &botoes);
        f.OfereceRecuperacao();
        QVERIFY(texto.startsWith(QStringLiteral("Tessamura closed without saving your pattern (")));
        QVERIFY(texto.endsWith(QStringLiteral("). Recover it?")));
        botoes.sort();
        QCOMPARE(botoes, (QStringList{"Discard", "Recover"}));
        QVERIFY(QFile::exists(sobra));
    }
    // Discard removes it.
    TForm1 f;
    f.PerguntaRecupera = [](const QDateTime &) { return QMessageBox::Discard; };
    f.OfereceRecuperacao();
    QVERIFY(!QFile::exists(sobra));
    QCOMPARE(f.motor().GrupoAtual().numero, 1);
}

// Process numbers come round again: an autosave left under this process's number is another
// window's work, offered, never written over.
void DocumentoTeste::autosaveDeixadoNuncaEhReescrito() {
    const QString pasta = TForm1().autosalvamento().Pasta();
    QVERIFY(QDir().mkpath(pasta));
    const qint64 pid = QCoreApplication::applicationPid();
    tessamura::Motor m;
    QByteArray deixado;
    QVERIFY(!tessamura::CodificaOpenRaster(m.DocumentoAtual(), m.PadraoMostrado(), &deixado));
    for (int k = 1; k <= 100; ++k) {
        QFile f(QStringLiteral("%1/autosave-%2-%3.ora").arg(pasta).arg(pid).arg(k));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(deixado) == deixado.size());
    }
    TForm1 f;
    QVERIFY(!QFileInfo::exists(f.autosalvamento().Arquivo()));
    QCOMPARE(f.autosalvamento().Abandonados().size(), size_t(100));
}

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    // The windows' data folder is named after the program, in parent and child alike.
    QApplication::setApplicationName(QStringLiteral("Tessamura"));
    if (argc == 3 &&
        (std::strcmp(argv[1], "--child") == 0 || std::strcmp(argv[1], "--child-term") == 0))
        return Filho(QString::fromLocal8Bit(argv[2]), std::strcmp(argv[1], "--child") == 0);
    DocumentoTeste teste;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&teste, argc, argv);
}

#include "gui_documento.moc"
