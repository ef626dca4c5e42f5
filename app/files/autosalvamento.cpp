#include "autosalvamento.h"

#include "openraster.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tessamura {

namespace {

QString PastaPadrao() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/autosave");
}

// This window's file: the process and a count, so that several windows never share one. A
// name that a crashed process left (process numbers come round again) is another's to offer,
// never this window's to write over.
QString NomeProprio(const QString &pasta) {
    static std::atomic<int> janelas{0};
    for (;;) {
        const QString nome = QStringLiteral("%1/autosave-%2-%3.ora")
                                 .arg(pasta)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(++janelas);
        if (!QFileInfo::exists(nome) && !QFileInfo::exists(nome + QStringLiteral(".lock")))
            return nome;
    }
}

// The writer's niceness: a tenth of the pen's share of a processor when both want it, never
// none, so that an autosave still ends on a machine that is never idle.
constexpr int PrioridadeDoEscritor = 10;

QString NomeDaTrava(const QString &arquivo) {
    return arquivo + QStringLiteral(".lock");
}

std::shared_ptr<QLockFile> NovaTrava(const QString &arquivo) {
    auto t = std::make_shared<QLockFile>(NomeDaTrava(arquivo));
    // Held for as long as the window runs, however long that is: only a gone process frees it.
    t->setStaleLockTime(0);
    return t;
}

} // namespace

Autosalvamento::Autosalvamento(QString pasta, Prazos prazos, QObject *parent)
    : QObject(parent), pasta_(pasta.isEmpty() ? PastaPadrao() : std::move(pasta)), prazos_(prazos) {
    arquivo_ = NomeProprio(pasta_);
    for (QTimer *t : {&calma_, &maximo_}) {
        t->setSingleShot(true);
        connect(t, &QTimer::timeout, this, [this] { Escreve(); });
    }
}

Autosalvamento::~Autosalvamento() {
    if (escritor_.joinable())
        escritor_.join();
}

bool Autosalvamento::Trava() {
    if (trava_)
        return true;
    if (!QDir().mkpath(pasta_))
        return false;
    auto t = NovaTrava(arquivo_);
    if (!t->tryLock(0))
        return false;
    trava_ = std::move(t);
    return true;
}

void Autosalvamento::Mudou() {
    pendente_ = true;
    calma_.start(prazos_.calma);
    if (!maximo_.isActive())
        maximo_.start(prazos_.maximo);
    if (devida_)
        Escreve();
}

void Autosalvamento::Escreve() {
    if (!pendente_)
        return;
    if (escrevendo_) {
        devida_ = true;
        return;
    }
    std::optional<Instantaneo> copia = Tira ? Tira() : std::nullopt;
    if (!copia) {
        devida_ = true; // the pen is down: at the next change, once it is up
        return;
    }
    devida_ = false;
    pendente_ = false;
    calma_.stop();
    maximo_.stop();
    if (!Trava()) {
        Terminou(QStringLiteral("Cannot autosave in \"%1\": the folder cannot be made or locked.")
                     .arg(pasta_));
        return;
    }
    if (escritor_.joinable())
        escritor_.join();
    escrevendo_ = true;
    escritor_ = std::thread([this, c = std::move(*copia), nome = arquivo_]() mutable {
        // Work in the background: on a busy machine the pen's thread goes first.
        setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), PrioridadeDoEscritor);
        Falha f = GravaOpenRaster(c.documento, c.padrao, nome);
        // The pictures are let go here, not on the window's thread.
        c = Instantaneo();
        QMetaObject::invokeMethod(
            this, [this, f] { Terminou(f); }, Qt::QueuedConnection);
    });
}

void Autosalvamento::Terminou(const Falha &falha) {
    escrevendo_ = false;
    if (falha) {
        pendente_ = true; // nothing was kept: the next change tries again
        if (AoFalhar)
            AoFalhar(*falha);
    } else {
        ++escritas_;
    }
    if (devida_ && !falha)
        Escreve();
}

Falha Autosalvamento::Agora() {
    Espera();
    std::optional<Instantaneo> copia = Tira ? Tira() : std::nullopt;
    if (!copia)
        return QStringLiteral("there is no work to keep");
    calma_.stop();
    maximo_.stop();
    if (!Trava())
        return QStringLiteral("the folder \"%1\" cannot be made or locked").arg(pasta_);
    if (Falha f = GravaOpenRaster(copia->documento, copia->padrao, arquivo_))
        return f;
    pendente_ = devida_ = false;
    ++escritas_;
    return std::nullopt;
}

void Autosalvamento::Espera() {
    while (escrevendo_) {
        if (escritor_.joinable())
            escritor_.join();
        // The thread has told its end through the event loop; hear it now (it may start the
        // write that was due meanwhile, which is waited for in turn).
        QCoreApplication::sendPostedEvents(this);
    }
    if (escritor_.joinable())
        escritor_.join();
}

void Autosalvamento::Descarta() {
    Espera();
    calma_.stop();
    maximo_.stop();
    pendente_ = devida_ = false;
    QFile::remove(arquivo_);
    if (trava_) {
        trava_->unlock();
        trava_.reset();
    }
}

std::vector<Abandonado> Autosalvamento::Abandonados() const {
    std::vector<Abandonado> lista;
    const QFileInfoList arquivos =
        QDir(pasta_).entryInfoList({QStringLiteral("*.ora")}, QDir::Files, QDir::Time);
    for (const QFileInfo &info : arquivos) {
        const QString nome = info.absoluteFilePath();
        if (nome == QFileInfo(arquivo_).absoluteFilePath())
            continue;
        auto trava = NovaTrava(nome);
        // Held by a window that still runs: not ours to offer. A lock whose process has gone
        // is taken over.
        if (!trava->tryLock(0))
            continue;
        lista.push_back({nome, info.lastModified(), std::move(trava)});
    }
    return lista;
}

void Autosalvamento::Adota(Abandonado a) {
    Espera();
    if (trava_) {
        QFile::remove(arquivo_);
        trava_->unlock();
    }
    arquivo_ = a.arquivo;
    trava_ = std::move(a.trava);
}

void Autosalvamento::Remove(Abandonado a) {
    QFile::remove(a.arquivo);
    if (a.trava)
        a.trava->unlock();
}

namespace {

// The write end of the pipe that a signal handler may write to: nothing else is safe there.
int g_fimEscreve = -1;

void AoSinal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_fimEscreve, &c, 1);
}

} // namespace

void AoPedidoDeFim(QObject *contexto, std::function<void()> fim) {
    int par[2];
    if (g_fimEscreve >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, par) != 0)
        return;
    g_fimEscreve = par[0];
    auto *aviso = new QSocketNotifier(par[1], QSocketNotifier::Read, contexto);
    QObject::connect(aviso, &QSocketNotifier::activated, contexto, [aviso, fim, fd = par[1]] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(fd, &c, 1);
        aviso->setEnabled(false);
        fim();
    });
    struct sigaction sa = {};
    sa.sa_handler = AoSinal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

} // namespace tessamura
