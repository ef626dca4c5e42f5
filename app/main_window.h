// The main window: two panels, seventeen group buttons, the thumbnail and the canvas.
// It holds no drawing logic: every event goes to the engine (`Motor`), then the views repaint.
#pragma once

#include "engine.h"

#include <QFileDialog>
#include <QPushButton>
#include <QWidget>

#include <functional>

// An image control: paints its picture unscaled at its top-left corner and reports mouse events.
class TImage : public QWidget {
  public:
    explicit TImage(QWidget *parent = nullptr);
    void setPicture(const QImage *picture) { picture_ = picture; }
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
};

class TForm1 : public QWidget {
  public:
    explicit TForm1(QWidget *parent = nullptr);

    tessamura::Motor &motor() { return motor_; }

    // Controls, named after the layout they reproduce.
    TImage *Image3;
    QFileDialog *SavePictureDialog1;
    QPushButton *Toro, *D222, *D442, *D42, *D333, *D33, *S632, *D632;
    QFileDialog *OpenPictureDialog1;
    QPushButton *S333, *Klein, *Mobius, *S442, *Anel, *S2222, *P22, *D2222, *D22;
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
    // How errors reach the user; by default a message box.
    std::function<void(const QString &)> &Avisa() { return motor_.Avisa; }

    QPushButton *botao(int grupo) const { return botoes_[grupo - 1]; }

    void FormCreate();
    void Image1MouseDown(tessamura::Botao Button, int X, int Y);
    void Image1MouseMove(int X, int Y);
    void Image1MouseUp();
    void Image2MouseDown(tessamura::Botao Button);
    void GrupoClick(int grupo); // ToroClick ... D632Click

  protected:
    void resizeEvent(QResizeEvent *) override;
    void dragEnterEvent(QDragEnterEvent *) override;
    void dragMoveEvent(QDragMoveEvent *) override;
    void dropEvent(QDropEvent *) override;

  private:
    void Atualiza();
    // Loads a picture file as the motif, as when it is chosen in the open dialog.
    void CarregaArquivo(const QString &nome);
    // Lights the button of the current group, and no other.
    void MostraGrupoAtual();
    std::optional<QString> MostraDialogo(QFileDialog *dialogo);
    // Offers to shrink a loaded picture too large to repeat on the canvas.
    tessamura::Escala PerguntaEscala(QSize tamanho, QSize reduzido);
    // Hides what a closed dialog may leave on the screen.
    static void EscondeSobrasDoDialogo(QFileDialog *dialogo);

    tessamura::Motor motor_;
    QPushButton *botoes_[17] = {};
};
