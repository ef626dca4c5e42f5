// The window's side of documents: File's menu, saving and opening, the title, the close
// question, the recent files, and the autosave with what it recovers at start.
#include "main_window.h"

#include "openraster.h"
#include "picture_files.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPushButton>
#include <QSettings>

#include <cstdio>

namespace {

constexpr int MaximoDeRecentes = 10;

const QString ChaveRecentes = QStringLiteral("recentFiles");

} // namespace

// QSettings can be neither copied nor moved; returning the temporary directly builds it in the
// caller's place. Callers make one for each use, and all of them see the same stored values.
QSettings PreferenciasDoTessamura() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessamura"),
                     QStringLiteral("Tessamura"));
}

void TForm1::CriaMenuArquivo(const std::function<QAction *(QMenu *, const QString &, QKeySequence,
                                                           const std::function<void()> &)> &acao) {
    MenuArquivo = MenuBar->addMenu(QStringLiteral("&File"));
    AcaoNovo = acao(MenuArquivo, QStringLiteral("&New motif…"), QKeySequence::New,
                    [this] { NovoMotivo(); });
    // Opening has no dialog code of its own here: the entry runs the handler for a press of the
    // right button.
    AcaoAbrir = acao(MenuArquivo, QStringLiteral("&Open…"), QKeySequence::Open,
                     [this] { Image1MouseDown(tessamura::Botao::Direito, 0, 0); });
    MenuRecentes = MenuArquivo->addMenu(QStringLiteral("Open &Recent"));
    MenuRecentes->setObjectName(QStringLiteral("MenuRecentes"));
    // The list is built again each time the submenu is about to open, so changes to the setting
    // need no refresh of their own.
    connect(MenuRecentes, &QMenu::aboutToShow, this, [this] { MostraRecentes(); });
    MostraRecentes();
    MenuArquivo->addSeparator();
    AcaoSalvar =
        acao(MenuArquivo, QStringLiteral("&Save"), QKeySequence::Save, [this] { Salva(); });
    AcaoSalvarComo = acao(MenuArquivo, QStringLiteral("Save &As…"),
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { SalvaComo(); });
    MenuArquivo->addSeparator();
    AcaoExportarTela = acao(MenuArquivo, QStringLiteral("&Export canvas…"), QKeySequence(),
                            [this] { ExportaTela(); });
    AcaoSalvarTile = acao(MenuArquivo, QStringLiteral("Export &tile…"),
                          QKeySequence(Qt::CTRL | Qt::Key_E), [this] { SalvaTileComo(); });
    MenuArquivo->addSeparator();
    // Ctrl+Q where the platform names no key of its own for quitting.
    const QKeySequence sair =
        QKeySequence::keyBindings(QKeySequence::Quit).value(0, QKeySequence(Qt::CTRL | Qt::Key_Q));
    AcaoSair = acao(MenuArquivo, QStringLiteral("&Quit"), sair, [this] { close(); });
}

QString TForm1::NomeMostrado() const {
    return documento_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(documento_).fileName();
}

void TForm1::AtualizaTitulo() {
    // "Tessamura" alone until there is a document or a change; "[*]" shows while a change is
    // unsaved.
    if (documento_.isEmpty() && motor_.Versao() == 0)
        setWindowTitle(QStringLiteral("Tessamura"));
    else
        setWindowTitle(QStringLiteral("%1[*] \u2014 Tessamura").arg(NomeMostrado()));
    // Comes after the title because Qt shows the mark at the "[*]" in it.
    setWindowModified(motor_.Alterado());
}

void TForm1::AposMudanca() {
    const uint64_t versao = motor_.Versao();
    // During a stroke `versaoVista_` is left behind on purpose: the first call after the stroke
    // still finds a different version and reports it to the autosave once. Recording it earlier
    // would hide the stroke's end if the version did not move again.
    if (versao != versaoVista_ && !motor_.Escrevendo()) {
        versaoVista_ = versao;
        if (motor_.Alterado())
            autosalva_->Mudou();
    }
    AtualizaTitulo();
}

bool TForm1::Salva() {
    if (documento_.isEmpty())
        return SalvaComo();
    // Kept outside the lambda, since whether the save worked is needed after Executa: on failure
    // the recent files and the autosave stay untouched.
    std::optional<QString> erro;
    Executa([this, &erro] {
        erro = motor_.SalvaDocumento(documento_);
        return erro;
    });
    if (erro)
        return false;
    LembraRecente(documento_);
    // What the document holds needs no autosave.
    autosalva_->Descarta();
    AtualizaTitulo();
    return true;
}

bool TForm1::SalvaComo() {
    std::optional<QString> nome = EscolheNomeDoDocumento();
    if (!nome)
        return false;
    if (QFileInfo(*nome).suffix().isEmpty())
        *nome += QStringLiteral(".ora");
    // Salva writes to `documento_`, so the new name goes in first and the old one is put back if
    // the save fails. The name cannot be empty after the suffix step, so Salva does not call back
    // here.
    const QString antes = std::exchange(documento_, *nome);
    if (!Salva()) {
        documento_ = antes;
        AtualizaTitulo();
        return false;
    }
    return true;
}

void TForm1::ExportaTela() {
    std::optional<QString> nome = EscolheNomeDaExportacao();
    if (!nome)
        return;
    // SalvaImagem tells the format from the name, so a name without a suffix gets one: "pattern"
    // becomes "pattern.png".
    if (QFileInfo(*nome).suffix().isEmpty())
        *nome += QStringLiteral(".png");
    Executa([this, &nome]() -> std::optional<QString> {
        const QImage &tela = motor_.Tela();
        if (tela.isNull())
            return QStringLiteral("Cannot export \"%1\": there is no pattern on the canvas yet.")
                .arg(*nome);
        if (auto erro = tessamura::SalvaImagem(tela, *nome))
            return QStringLiteral("Cannot export \"%1\": %2.").arg(*nome, *erro);
        return std::nullopt;
    });
}

void TForm1::AbreArquivo(const QString &nome) {
    bool documento = false;
    std::optional<QString> erro;
    Executa([&] {
        erro = motor_.Abre(nome, &documento);
        return erro;
    });
    MostraGrupoAtual();
    if (erro)
        return;
    // A plain picture leaves `documento_` as it is, so Save still goes to the document already
    // open; both kinds enter the recent files.
    if (documento) {
        // The autosave, if any, still holds the unsaved work from before, which the undo
        // history alone would not outlive a crash; the next change writes over it.
        documento_ = nome;
        AtualizaCursor();
    }
    LembraRecente(nome);
    AtualizaTitulo();
}

QStringList TForm1::Recentes() const {
    return PreferenciasDoTessamura().value(ChaveRecentes).toStringList();
}

void TForm1::LembraRecente(const QString &nome) {
    QSettings p = PreferenciasDoTessamura();
    QStringList lista = p.value(ChaveRecentes).toStringList();
    // The absolute path makes one file one entry, however it was named. Removing it before putting
    // it in front moves a known file to the top instead of listing it twice.
    const QString absoluto = QFileInfo(nome).absoluteFilePath();
    lista.removeAll(absoluto);
    lista.prepend(absoluto);
    // With ten entries stored, an eleventh file makes the list 11 long and the oldest drops off.
    while (lista.size() > MaximoDeRecentes)
        lista.removeLast();
    p.setValue(ChaveRecentes, lista);
}

void TForm1::MostraRecentes() {
    MenuRecentes->clear();
    const QStringList lista = Recentes();
    for (int i = 0; i < lista.size(); ++i) {
        // A copy for the lambda below, which runs long after `lista` is gone.
        const QString nome = lista[i];
        // The digit is the entry's shortcut key: 1 to 9 for the first nine, and 10 % 10 = 0 for
        // the tenth.
        QAction *a = MenuRecentes->addAction(
            QStringLiteral("&%1 %2").arg((i + 1) % 10).arg(QFileInfo(nome).fileName()));
        a->setToolTip(nome);
        connect(a, &QAction::triggered, this, [this, nome] {
            if (!QFileInfo::exists(nome)) {
                // The setting is read afresh, because it may have changed since the menu was
                // built.
                QSettings p = PreferenciasDoTessamura();
                QStringList l = p.value(ChaveRecentes).toStringList();
                l.removeAll(nome);
                p.setValue(ChaveRecentes, l);
                MostraErro(QStringLiteral("\"%1\" is no longer there; it has been taken off the "
                                          "recent files.")
                               .arg(nome));
                return;
            }
            AbreArquivo(nome);
        });
    }
    MenuRecentes->setToolTipsVisible(true);
    if (!lista.isEmpty())
        MenuRecentes->addSeparator();
    QAction *limpa = MenuRecentes->addAction(QStringLiteral("&Clear"));
    limpa->setEnabled(!lista.isEmpty());
    connect(limpa, &QAction::triggered, this,
            [] { PreferenciasDoTessamura().remove(ChaveRecentes); });
}

QMessageBox::StandardButton TForm1::PerguntaSeSalva() {
    QMessageBox caixa(
        QMessageBox::Warning, QStringLiteral("Tessamura"),
        QStringLiteral("Save changes to \u201C%1\u201D before closing?").arg(NomeMostrado()),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    caixa.setInformativeText(QStringLiteral("Closing without saving loses them."));
    caixa.setDefaultButton(QMessageBox::Save);
    // Escape and closing the box count as Cancel, so neither can lose the changes.
    caixa.setEscapeButton(QMessageBox::Cancel);
    return QMessageBox::StandardButton(caixa.exec());
}

void TForm1::closeEvent(QCloseEvent *e) {
    // After FimPedido nothing may hold up the closing, so the question is skipped even with
    // unsaved changes.
    if (fimPedido_ || !motor_.Alterado())
        return e->accept();
    switch (PerguntaAoFechar()) {
    case QMessageBox::Save:
        // The window closes only once the document has been saved.
        return Salva() ? e->accept() : e->ignore();
    case QMessageBox::Discard:
        return e->accept();
    default:
        return e->ignore();
    }
}

// The answer uses the standard buttons as codes: Save means recover, Discard means delete the
// autosave, and Cancel means decide later.
QMessageBox::StandardButton TForm1::PerguntaSeRecupera(const QDateTime &quando) {
    QMessageBox caixa(QMessageBox::Question, QStringLiteral("Tessamura"),
                      QStringLiteral("Tessamura closed without saving your pattern (%1). Recover "
                                     "it?")
                          .arg(QLocale().toString(quando, QLocale::ShortFormat)),
                      QMessageBox::Discard, this);
    QPushButton *recupera = caixa.addButton(QStringLiteral("Recover"), QMessageBox::AcceptRole);
    caixa.setDefaultButton(recupera);
    // Closing the question, or Escape, leaves the autosave for the next start.
    QPushButton *depois = caixa.addButton(QMessageBox::Cancel);
    depois->hide();
    caixa.setEscapeButton(depois);
    caixa.exec();
    if (caixa.clickedButton() == recupera)
        return QMessageBox::Save;
    if (caixa.clickedButton() == caixa.button(QMessageBox::Discard))
        return QMessageBox::Discard;
    return QMessageBox::Cancel;
}

void TForm1::OfereceRecuperacao() {
    // Each abandoned autosave is asked about in turn until one is recovered. The return then
    // leaves the others for a later start, since the window holds one document.
    for (tessamura::Abandonado &a : autosalva_->Abandonados()) {
        switch (PerguntaRecupera(a.quando)) {
        case QMessageBox::Save: {
            tessamura::OpenRasterLido lido;
            tessamura::Falha erro = tessamura::LeOpenRaster(a.arquivo, &lido);
            // An OpenRaster file can be read without error and yet carry no document of this
            // program; that counts as a failure too, and `lido.documento` must not be used then.
            if (!erro && !lido.documento)
                erro = QStringLiteral("it is not a Tessamura document");
            if (!erro) {
                // Copied out first, because the document is moved into the engine below.
                const QString origem = lido.documento->origem;
                Executa([&] {
                    erro = motor_.AbreDocumento(std::move(*lido.documento));
                    return erro;
                });
                if (!erro) {
                    // Unsaved changes to the document it came from, kept in the same autosave
                    // until they are saved.
                    documento_ = origem;
                    motor_.MarcaAlterado();
                    // Read after MarcaAlterado, so that AposMudanca does not take the recovery
                    // itself for a new change.
                    versaoVista_ = motor_.Versao();
                    autosalva_->Adota(std::move(a));
                    MostraGrupoAtual();
                    AtualizaCursor();
                    AtualizaTitulo();
                    return;
                }
            }
            // `erro` is set on every path that gets here: from reading, from the missing document
            // or from the engine. The loop then goes on to the next autosave.
            MostraErro(QStringLiteral("Cannot recover \"%1\": %2.").arg(a.arquivo, *erro));
            break; // left where it is
        }
        case QMessageBox::Discard:
            tessamura::Autosalvamento::Remove(std::move(a));
            break;
        default:
            break; // for the next start
        }
    }
}

void TForm1::FimPedido() {
    // The stroke under way ends where it is: its work is kept with the rest.
    if (motor_.Escrevendo()) {
        // Both releases are sent, whichever picture the stroke is on. They come before the check
        // for changes, so the autosave includes the stroke.
        motor_.Image1MouseUp();
        motor_.Image2MouseUp();
    }
    // Set before close, whose closeEvent would otherwise ask about unsaved changes.
    fimPedido_ = true;
    if (motor_.Alterado()) {
        // A failed autosave is only reported on stderr, and the program ends all the same; no
        // dialog may wait for an answer here.
        if (tessamura::Falha f = autosalva_->Agora())
            std::fprintf(stderr, "tessamura: the autosave could not be written: %s\n",
                         qPrintable(*f));
    } else {
        // With nothing unsaved, an autosave left behind would bring up the recovery question at
        // the next start.
        autosalva_->Descarta();
    }
    close();
    QCoreApplication::quit();
}
