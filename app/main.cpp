#include "diagnostics.h"
#include "main_window.h"

#include <QApplication>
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

} // namespace

int main(int argc, char *argv[]) {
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
    return app.exec();
}
