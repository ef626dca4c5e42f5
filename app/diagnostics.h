// What the libraries say on their own: Qt's warnings and the picture decoders' lines. Both
// programs tell the user about a failure in one line of their own, so this chatter would only
// repeat or precede it. TESSAMURA_DEBUG=1 lets all of it through, for debugging.
#pragma once

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace tessamura {

inline bool DiagnosticosVisiveis() {
    return qEnvironmentVariableIntValue("TESSAMURA_DEBUG") != 0;
}

// Qt's message handler for both programs: drops Qt's messages unless debugging. A fatal one
// still reaches stderr, as one line, before Qt ends the program.
inline void MensagemDoQt(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto) {
    if (tipo == QtFatalMsg || DiagnosticosVisiveis())
        std::fprintf(stderr, "%s\n",
                     qFormatLogMessage(tipo, contexto, texto).toLocal8Bit().constData());
}

// While it lives, whatever the decoders write to stderr themselves goes to /dev/null: libpng
// prints its errors there without asking Qt, as "libpng error: ...". The process's stderr is
// shared by all threads, so this is meant for the short stretch of one decode or encode.
class CalaDecodificadores {
  public:
    CalaDecodificadores() {
        if (DiagnosticosVisiveis())
            return;
        const int nulo = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nulo < 0)
            return;
        std::fflush(stderr);
        guardado_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (guardado_ >= 0)
            dup2(nulo, STDERR_FILENO);
        close(nulo);
    }
    ~CalaDecodificadores() {
        if (guardado_ < 0)
            return;
        std::fflush(stderr);
        dup2(guardado_, STDERR_FILENO);
        close(guardado_);
    }
    CalaDecodificadores(const CalaDecodificadores &) = delete;
    CalaDecodificadores &operator=(const CalaDecodificadores &) = delete;

  private:
    int guardado_ = -1; // the real stderr while this lives
};

} // namespace tessamura
