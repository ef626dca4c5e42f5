// The main window: two panels, a button for each group, the thumbnail and the canvas.
// It holds no drawing logic: every event goes to the engine (`Motor`), then the views ask to
// be painted again where the pictures changed.
#pragma once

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
#include <QSpinBox>
#include <QToolBar>
#include <QWidget>

#include <functional>
#include <thread>
#include <vector>

// An image control: paints its picture unscaled at its top-left corner and reports mouse events.
class TImage : public QWidget {
  public:
    explicit TImage(QWidget *parent = nullptr);
    void setPicture(const QImage *picture) { picture_ = picture; }
    // A picture laid over the picture, repeated from its top-left corner, transparent but where it
    // marks something; none when null or empty.
    void setSobreposicao(const QImage *sobreposicao) { sobreposicao_ = sobreposicao; }
    const QImage *sobreposicao() const { return sobreposicao_; }
    const QImage *picture() const { return picture_; }

    // The mouse's buttons and the keys held with them.
    std::function<void(tessamura::Botao, int X, int Y, Qt::KeyboardModifiers)> OnMouseDown;
    std::function<void(int X, int Y)> OnMouseMove;
    std::function<void(tessamura::Botao, int X, int Y)> OnMouseUp;

  protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

  private:
    const QImage *picture_ = nullptr;
    const QImage *sobreposicao_ = nullptr;
};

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
    TImage *Image2;
    QWidget *Panel1;
    QWidget *Panel2;
    // Panel1 scrolls in it on a screen shorter than its controls.
    QScrollArea *Rolagem;

    // The menu bar and its actions: every action of the program, with its keys.
    QMenuBar *MenuBar;
    QMenu *MenuArquivo, *MenuEditar, *MenuVer, *MenuGrupos, *MenuAjuda;
    QAction *AcaoNovo, *AcaoAbrir, *AcaoSalvar, *AcaoSalvarTile, *AcaoSair;
    QAction *AcaoDesfazer, *AcaoRefazer, *AcaoCor, *AcaoBorracha, *AcaoMaisLarga, *AcaoMaisFina,
        *AcaoSuave;
    QAction *AcaoSimetria, *AcaoVoltasSuaves, *AcaoTeclas, *AcaoSobre;
    QActionGroup *AcoesDosGrupos;
    // The pen's tool bar: its colour swatch, its width, soft edge and the eraser.
    QToolBar *BarraDaCaneta;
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
    // box, where Escape is Cancel.
    std::function<QMessageBox::StandardButton()> PerguntaAoFechar;
    // The name for the tile (Ctrl+E), or nothing when the user cancels; by default the dialog.
    std::function<std::optional<QString>()> EscolheArquivoDoTile;
    // The pen's new colour, or nothing when the user cancels; by default the colour dialog.
    std::function<std::optional<QColor>(QColor atual)> EscolheCor;
    // The new motif, or nothing when the user cancels; by default the "New motif" dialog.
    std::function<std::optional<PedidoDeMotivo>()> PerguntaNovoMotivo;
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
    void Image2MouseUp();
    // Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y).
    void Desfaz();
    void Refaz();
    // Ctrl+N: asks for a new motif and starts it.
    void NovoMotivo();
    // The pen: its colour (through the colour dialog), its width, soft edge and the eraser.
    void EscolheCorDaCaneta();
    void MudaCaneta(const tessamura::Caneta &caneta);
    // Ctrl+click: the pen takes the colour of the pixel under the mouse, if there is one.
    void TomaCor(std::optional<QRgb> cor);
    // Ctrl+E: asks for a name and writes the whole cell there, the tile that repeats seamlessly.
    void SalvaTileComo();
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
    // Loads a picture file as the motif, as when it is chosen in the open dialog.
    void CarregaArquivo(const QString &nome);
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
