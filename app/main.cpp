#include "diagnostics.h"
#include "main_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>

#include <cstdio>
#include <cstdlib>

namespace {

void PrecisaDeTela(const char *porque) {
    std::fprintf(stderr, "tessamura: needs a graphical display (%s)\n", porque);
}

// While the application starts, the one fatal message Qt may give is that no window system
// could be reached; it then blames the installation. Say what is wrong instead, and exit.
void MensagemNaPartida(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto) {
    if (tipo != QtFatalMsg) {
        tessamura::MensagemDoQt(tipo, contexto, texto);
        return;
    }
    if (tessamura::DiagnosticosVisiveis())
        tessamura::MensagemDoQt(tipo, contexto, texto);
    const QByteArray onde = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
                                ? "QT_QPA_PLATFORM=" + qgetenv("QT_QPA_PLATFORM")
                            : !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                ? "WAYLAND_DISPLAY=" + qgetenv("WAYLAND_DISPLAY")
                                : "DISPLAY=" + qgetenv("DISPLAY");
    PrecisaDeTela(("none could be opened with " + onde).constData());
    std::fflush(stderr);
    std::_Exit(1);
}

// Whether anything names a window system to open the window on.
bool TemTela(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

const char *const Uso =
    "usage: tessamura [FILE]\n"
    "Draws symmetric patterns: one motif repeated by the turns, mirrors and glides of a plane\n"
    "symmetry group, a border or a rosette, and drawn on in every copy at once.\n"
    "\n"
    "  FILE        a Tessamura pattern (.ora) or a picture to open at start\n"
    "  --help      this text\n"
    "  --version   the program's version\n";

// The options that answer on the terminal without a window; -1 when there are none, else the
// exit code.
int RespondeNoTerminal(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0) {
            std::fputs(Uso, stdout);
            return 0;
        }
        if (qstrcmp(argv[i], "--version") == 0) {
            std::printf("tessamura %s\n", TESSAMURA_VERSAO);
            return 0;
        }
    }
    return -1;
}

// The file named on the command line, if any: the first argument that is not an option (Qt has
// taken its own by then).
QString ArquivoPedido(const QStringList &argumentos) {
    for (qsizetype i = 1; i < argumentos.size(); ++i)
        if (!argumentos[i].startsWith(u'-'))
            return argumentos[i];
    return {};
}

} // namespace

int main(int argc, char *argv[]) {
    if (const int codigo = RespondeNoTerminal(argc, argv); codigo >= 0)
        return codigo;
    // Qt would abort, blaming the installation; with nothing to open a window on, say so.
    if (!TemTela(argc, argv)) {
        PrecisaDeTela("DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are all unset");
        return 1;
    }
    qInstallMessageHandler(MensagemNaPartida);
    QApplication app(argc, argv);
    qInstallMessageHandler(tessamura::MensagemDoQt);
    QApplication::setApplicationName(QStringLiteral("Tessamura"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tessamura.ico")));
    TForm1 Form1;
    Form1.showMaximized();
    // A logout or a shutdown keeps the unsaved work for the next start.
    tessamura::AoPedidoDeFim(&Form1, [&Form1] { Form1.FimPedido(); });
    const QString arquivo = ArquivoPedido(QCoreApplication::arguments());
    // Once the window shows: what a crash left is offered first, then the file asked for.
    QMetaObject::invokeMethod(
        &Form1,
        [&Form1, arquivo] {
            Form1.OfereceRecuperacao();
            if (!arquivo.isEmpty() && !Form1.motor().Alterado())
                Form1.AbreArquivo(arquivo);
        },
        Qt::QueuedConnection);
    return app.exec();
}
