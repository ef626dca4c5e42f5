// The main window: two panels, a button for each group, the thumbnail and the canvas.
// It holds no drawing logic: every event goes to the engine (`Motor`), then the views ask to
// be painted again where the pictures changed.
#pragma once

#include "engine.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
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

    std::function<void(tessamura::Botao, int X, int Y)> OnMouseDown;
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

    QPushButton *botao(int grupo) const { return botoes_[size_t(grupo - 1)]; }

    void FormCreate();
    void Image1MouseDown(tessamura::Botao Button, int X, int Y);
    void Image1MouseMove(int X, int Y);
    void Image1MouseUp();
    void Image2MouseDown(tessamura::Botao Button);
    // Ctrl+E: asks for a name and writes the whole cell there, the tile that repeats seamlessly.
    void SalvaTileComo();
    void GrupoClick(int grupo); // ToroClick ... DxClick
    // The "Symmetry" button and Ctrl+G: the overlay on or off.
    void SimetriaClick(bool mostra);

  protected:
    void closeEvent(QCloseEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void dragEnterEvent(QDragEnterEvent *) override;
    void dragMoveEvent(QDragMoveEvent *) override;
    void dropEvent(QDropEvent *) override;

  private:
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
    // The folder of the file last chosen in either dialog, where both start next; kept for
    // this run only.
    QString pasta_;
    int ocupado_ = 0; // operations under way with the busy cursor up
    // Works out, beside the event loop, what the first overlay of each group needs, so that
    // turning it on shows within a frame.
    std::thread preparo_;
};
