// The main window: two panels, a button for each group, the thumbnail and the canvas.
// It holds no drawing logic: every event goes to the engine (`Motor`), then the views ask to
// be painted again where the pictures changed.
#pragma once

#include "autosalvamento.h"
#include "barra_da_caneta.h"
#include "canvas_view.h"
#include "engine.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QToolBar>
#include <QWidget>

#include <functional>
#include <thread>
#include <vector>

// The program's settings, kept across runs: the recent files, each family's choice of smooth
// turns.
QSettings PreferenciasDoTessamura();

// What the "New motif" dialog asks for: a white motif of a size, or the built-in one.
struct PedidoDeMotivo {
    bool embutido = false;
    QSize tamanho{400, 400};
};

class TForm1 : public QWidget {
  public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    tessamura::Motor &motor() { return motor_; }

    // Controls, named after the layout they reproduce.
    TImage *Image3;
    QFileDialog *SavePictureDialog1;
    QFileDialog *SaveTileDialog; // "Save tile as"
    QPushButton *Toro, *D222, *D442, *D42, *D333, *D33, *S632, *D632;
    QFileDialog *OpenPictureDialog1;
    QPushButton *S333, *Klein, *Mobius, *S442, *Anel, *S2222, *P22, *D2222, *D22, *Dx;
    // "Symmetry": shows the pattern's mirrors, glide axes, turn centres and cell over the canvas.
    QPushButton *Simetria;
    // "Borders" and "Rosette", below it: each opens the menu of its family of patterns.
    QPushButton *Bordas, *Roseta;
    // The seven borders, checkable, the current one checked; and the rosette's order (1 to 60)
    // with its "Mirrors" check, which press Cn or Dn as they change, and the entry that presses
    // the rosette they show. A menu bar may hold them too.
    QMenu *MenuDasBordas, *MenuDaRoseta;
    QSpinBox *OrdemDaRoseta;
    QCheckBox *EspelhosDaRoseta;
    QAction *FazRoseta;
    TImage *Image1;
    // The canvas at the view's zoom; the view (Panel2) holds the zoom, the pan and the status bar.
    TImage *Image2;
    QWidget *Panel1;
    QWidget *Panel2;
    CanvasView *Vista;
    // Panel1 scrolls in it on a screen shorter than its controls.
    QScrollArea *Rolagem;

    // The menu bar and its actions: every action of the program, with its keys.
    QMenuBar *MenuBar;
    QMenu *MenuArquivo, *MenuEditar, *MenuVer, *MenuGrupos, *MenuAjuda;
    QAction *AcaoNovo, *AcaoAbrir, *AcaoSalvar, *AcaoSalvarComo, *AcaoExportarTela, *AcaoSalvarTile,
        *AcaoSair;
    // File › Open Recent: the last files opened or saved, kept across runs, and "Clear".
    QMenu *MenuRecentes;
    QAction *AcaoDesfazer, *AcaoRefazer, *AcaoMaisLarga, *AcaoMaisFina;
    // The tool bar's, in the Edit menu too: the tools (B, E, F), the colour, soft edge, and the
    // opacity down (O) and up (I).
    QAction *AcaoPincel, *AcaoBorracha, *AcaoBalde, *AcaoCor, *AcaoSuave, *AcaoMenosOpaca,
        *AcaoMaisOpaca;
    QAction *AcaoSimetria, *AcaoVoltasSuaves, *AcaoTeclas, *AcaoSobre;
    QActionGroup *AcoesDosGrupos;
    // The pen's tool bar: the tools, the colour and the recent ones, the width, soft edge,
    // opacity, and the tool's options.
    BarraDeFerramentas *BarraDaCaneta;
    QSpinBox *LarguraDaCaneta;

    // The dialogs are reached through these seams; by default they show the real dialogs.
    std::function<std::optional<QString>()> &EscolheArquivoParaAbrir() {
        return motor_.EscolheArquivoParaAbrir;
    }
    std::function<std::optional<QString>()> &EscolheArquivoParaSalvar() {
        return motor_.EscolheArquivoParaSalvar;
    }
    // How what went wrong reaches the user; by default a message box.
    std::function<void(const QString &)> MostraErro;
    // The question on closing with unsaved work: Save, Discard or Cancel. By default a message
    // box, where Return is Save and Escape is Cancel.
    std::function<QMessageBox::StandardButton()> PerguntaAoFechar;
    // The name to save the document under (Save As, and Save the first time), or nothing when
    // the user cancels; by default the "Save pattern as" dialog.
    std::function<std::optional<QString>()> EscolheNomeDoDocumento;
    // The name to export the canvas under, in any format of the writer table; by default the
    // "Export canvas as" dialog.
    std::function<std::optional<QString>()> EscolheNomeDaExportacao;
    // At start, for an autosave left by a window that has gone: Save to recover it (Return),
    // Discard to remove it, Cancel (closing the question) to leave it for the next start.
    std::function<QMessageBox::StandardButton(const QDateTime &quando)> PerguntaRecupera;
    // Tells something that went as asked but the user should know; by default a message box.
    std::function<void(const QString &)> MostraAviso;
    // The name for the tile (Ctrl+E), or nothing when the user cancels; by default the dialog.
    std::function<std::optional<QString>()> EscolheArquivoDoTile;
    // The pen's new colour, or nothing when the user cancels; by default the colour dialog.
    std::function<std::optional<QColor>(QColor atual)> EscolheCor;
    // The new motif, or nothing when the user cancels; by default the "New motif" dialog.
    std::function<std::optional<PedidoDeMotivo>()> PerguntaNovoMotivo;
    // The canvas's new size, or nothing when the user cancels; by default the "Canvas size"
    // dialog.
    std::function<std::optional<QSize>()> PerguntaTamanhoDaTela;
    // Shows a text of the Help menu; by default a message box.
    std::function<void(const QString &titulo, const QString &texto)> MostraAjuda;

    QPushButton *botao(int grupo) const { return botoes_[size_t(grupo - 1)]; }

    void FormCreate();
    void Image1MouseDown(tessamura::Botao Button, int X, int Y,
                         Qt::KeyboardModifiers teclas = Qt::NoModifier);
    void Image1MouseMove(int X, int Y);
    void Image1MouseUp();
    void Image2MouseDown(tessamura::Botao Button, int X = 0, int Y = 0,
                         Qt::KeyboardModifiers teclas = Qt::NoModifier);
    void Image2MouseMove(int X, int Y);
    // The same at the canvas point under the mouse, between pixels on a zoomed view.
    void Image2MouseDown(tessamura::Botao Button, QPointF ponto, Qt::KeyboardModifiers teclas);
    void Image2MouseMove(QPointF ponto);
    void Image2MouseUp();
    // Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y).
    void Desfaz();
    void Refaz();
    // Ctrl+N: asks for a new motif and starts it.
    void NovoMotivo();
    // The pen: its colour (through the colour dialog), its width, soft edge and the eraser.
    void EscolheCorDaCaneta();
    void MudaCaneta(const tessamura::Caneta &caneta);
    // A click with the Fill tool on the canvas (at a canvas point) or on the thumbnail.
    void PreencheNaTela(QPointF ponto);
    void PreencheNaMiniatura(int X, int Y);
    // Ctrl+click: the pen takes the colour of the pixel under the mouse, if there is one.
    void TomaCor(std::optional<QRgb> cor);
    // Ctrl+E: asks for a name and writes the whole cell there, the tile that repeats seamlessly.
    void SalvaTileComo();
    // Ctrl+S: saves the document, asking for a name the first time; Ctrl+Shift+S: under a name
    // asked for. Each returns whether the work is now saved.
    bool Salva();
    bool SalvaComo();
    // File › Export canvas…: the canvas in the format its name's extension names.
    void ExportaTela();
    // Opens a document or a picture, as Ctrl+O does once a file is chosen.
    void AbreArquivo(const QString &nome);
    // The document shown: its file, or empty for Untitled.
    const QString &NomeDoDocumento() const { return documento_; }
    // At start: offers the autosaves of windows that have gone, newest first.
    void OfereceRecuperacao();
    // A logout or a shutdown (SIGTERM, SIGHUP): the unsaved work is autosaved at once and left
    // for the next start, and the window closes without asking.
    void FimPedido();
    tessamura::Autosalvamento &autosalvamento() { return *autosalva_; }
    // The files of File › Open Recent, newest first.
    QStringList Recentes() const;
    // Ctrl+Alt+C: asks for a size and lays the pattern out on a canvas of it.
    void MudaTamanhoDaTela();
    void GrupoClick(int grupo); // ToroClick ... DxClick
    // The "Symmetry" button and Ctrl+G: the overlay on or off.
    void SimetriaClick(bool mostra);
    // View > Smooth turns: the current pattern's family sampled smoothly or not, remembered
    // across runs.
    void VoltasSuavesClick(bool suave);

  protected:
    void closeEvent(QCloseEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void dragEnterEvent(QDragEnterEvent *) override;
    void dragMoveEvent(QDragMoveEvent *) override;
    void dropEvent(QDropEvent *) override;

  private:
    void CriaMenus();
    // Each family's choice of smooth turns as the last run left it.
    void LeVoltasSuaves();
    void CriaBarraDaCaneta();
    // The pen as the last run left it, and the pen kept for the next.
    void LeCaneta();
    void GuardaCaneta();
    // What a move of a stroke changed: the thumbnail's and the canvas's pixels to paint again.
    void MostraRisco(const tessamura::Falha &falha);
    // After an undo or a redo.
    void MostraDesfeito(const tessamura::Falha &falha);
    // The menu's and the tool bar's state as the engine's is: undo and redo, the pen.
    void AtualizaAcoes();
    // The pen's outline, of its width, over the thumbnail and the canvas.
    void AtualizaCursor();
    void Atualiza();
    // Runs a load, a press or a save with the busy cursor up, then shows the pictures as they
    // now are and what went wrong, if anything.
    void Executa(const std::function<std::optional<QString>()> &operacao);
    QMessageBox::StandardButton PerguntaSeSalva();
    QMessageBox::StandardButton PerguntaSeRecupera(const QDateTime &quando);
    // After anything that may have changed the work: the title, and the autosave told.
    void AposMudanca();
    void AtualizaTitulo();
    // What the title and the close question call the document.
    QString NomeMostrado() const;
    void CriaMenuArquivo(const std::function<QAction *(QMenu *, const QString &, QKeySequence,
                                                       const std::function<void()> &)> &acao);
    void LembraRecente(const QString &nome);
    void MostraRecentes();
    // Lights the button of the current group, and no other.
    void MostraGrupoAtual();
    // The "Borders" and "Rosette" buttons and their menus.
    void CriaBordasERosetas();
    // The rosette that the order and the "Mirrors" check name.
    int RosetaEscolhida() const;
    std::optional<QString> MostraDialogo(QFileDialog *dialogo);
    // Offers to shrink a loaded picture too large to repeat on the canvas.
    tessamura::Escala PerguntaEscala(QSize tamanho, QSize reduzido);
    // Hides what a closed dialog may leave on the screen.
    static void EscondeSobrasDoDialogo(QFileDialog *dialogo);

    tessamura::Motor motor_;
    std::optional<tessamura::Caneta> canetaGuardada_; // as the settings last kept it
    QString documento_;        // the document's file; empty until one is opened or saved
    uint64_t versaoVista_ = 0; // the engine's changes that the title and the autosave know of
    bool fimPedido_ = false;   // closing for a logout or a shutdown
    std::unique_ptr<tessamura::Autosalvamento> autosalva_;
    QFileDialog *SaveDocumentDialog, *ExportCanvasDialog;
    // The group buttons, by group number (the first is group 1's).
    std::vector<QPushButton *> botoes_;
    // The Groups menu's actions, likewise.
    std::vector<QAction *> acoesDosGrupos_;
    // The folder of the file last chosen in either dialog, where both start next; kept for
    // this run only.
    QString pasta_;
    int ocupado_ = 0; // operations under way with the busy cursor up
    // Works out, beside the event loop, what the first overlay of each group needs, so that
    // turning it on shows within a frame.
    std::thread preparo_;
};
