// Autosave and recovery. While a window has work that no save has kept, a copy of it is written
// as a document in the user's data folder: a few seconds after the last change once the pen is
// up, and at least once a minute while changes keep coming, never in the middle of a stroke. The
// copy is written beside the event loop, from the pictures as they were (Qt's implicit sharing
// makes taking them cost nothing), so that a pen move never waits for it. Each window's autosave
// is held by a lock file while the window runs; one whose lock nobody holds was left by a window
// that crashed, was killed or lost its machine, and is offered back at the next start.
#pragma once

#include "documento.h"
#include "falha.h"

#include <QDateTime>
#include <QImage>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace tessamura {

// What an autosave writes: the work, and the pattern that its thumbnail shows.
struct Instantaneo {
    Documento documento;
    QImage padrao;
};

// An autosave whose window has gone, held by our lock until it is recovered or discarded.
struct Abandonado {
    QString arquivo;
    QDateTime quando; // when it was last written
    std::shared_ptr<QLockFile> trava;
};

// How long after the last change an autosave is written, and the longest it waits while changes
// keep coming.
struct PrazosDoAutosalvamento {
    std::chrono::milliseconds calma{3000};
    std::chrono::milliseconds maximo{60000};
};

class Autosalvamento : public QObject {
  public:
    using Prazos = PrazosDoAutosalvamento;

    // `pasta`: where the autosaves live; empty for "autosave" in the user's data folder.
    explicit Autosalvamento(QString pasta = {}, Prazos prazos = Prazos(),
                            QObject *parent = nullptr);
    // Waits for a write under way. The autosave stays: only Descarta removes it.
    ~Autosalvamento() override;

    // The work as it now is, asked for on the event loop's thread when a write is due; nothing
    // while it cannot be taken (a stroke under way), and the write waits for the next change.
    std::function<std::optional<Instantaneo>()> Tira;
    // Told when a write fails, with the reason; the autosave tries again at the next change.
    std::function<void(const QString &)> AoFalhar;

    // A change was made and the pen is up: a write is due.
    void Mudou();
    // Starts the write that is due now, beside the event loop, without waiting for the timers.
    void Escreve();
    // Whether a write is under way.
    bool Escrevendo() const { return escrevendo_; }
    // Writes at once, on this thread, whatever is unsaved (a logout, a shutdown). Returns the
    // failure, if any.
    Falha Agora();
    // The work was saved, or discarded at a normal close: this window's autosave goes.
    void Descarta();
    // Waits until no write is under way (and the window's thread has heard of its end).
    void Espera();

    // This window's autosave file (it exists once written).
    QString Arquivo() const { return arquivo_; }
    QString Pasta() const { return pasta_; }
    // Writes finished since this window started, for tests.
    int Escritas() const { return escritas_; }

    // The autosaves of windows that have gone, newest first, each now locked by us.
    std::vector<Abandonado> Abandonados() const;
    // Makes an abandoned autosave this window's own (its work was recovered): written over from
    // now on, and removed as this window's would be.
    void Adota(Abandonado a);
    // Removes an abandoned autosave (the user discarded it).
    static void Remove(Abandonado a);

  private:
    void Terminou(const Falha &falha);
    bool Trava();

    QString pasta_, arquivo_;
    Prazos prazos_;
    QTimer calma_, maximo_;
    std::shared_ptr<QLockFile> trava_;
    std::thread escritor_;
    bool pendente_ = false; // a change not yet written
    bool devida_ = false;   // a write was due while it could not be made
    bool escrevendo_ = false;
    int escritas_ = 0;
};

// Calls `fim` on the event loop's thread when the process is asked to end by SIGTERM or SIGHUP
// (a logout, a shutdown), instead of ending at once. Once per process.
void AoPedidoDeFim(QObject *contexto, std::function<void()> fim);

} // namespace tessamura
