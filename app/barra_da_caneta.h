// The pen's tool bar: the tools (Pen, Eraser, Fill), the colour and the colours drawn with
// lately, the width, soft edge and opacity on its first row; on its second, the options of the
// tool that is on: a tablet's pressure and smoothing for the pen and the eraser, tolerance, grow
// and close gaps for the fill. It shows a pen and hands back the pen as the user changes it; it
// knows nothing of the engine.
#pragma once

#include "desenho.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <vector>

using tessamura::Ferramenta;

class BarraDeFerramentas : public QWidget {
  public:
    explicit BarraDeFerramentas(QWidget *parent = nullptr);

    // The pen as the user changed it.
    std::function<void(const tessamura::Caneta &)> AoMudar;
    // The colour swatch was clicked: the colour dialog.
    std::function<void()> AoEscolherCor;

    // Shows `caneta`, the engine's pen, without handing it back.
    void Mostra(const tessamura::Caneta &caneta);

    // The tools, each with its key (B, E, F), checked as the pen is. E and F, pressed again,
    // go back to the pen, as E always has.
    QAction *AcaoPincel, *AcaoBorracha, *AcaoBalde;
    QAction *AcaoCor, *AcaoSuave;
    // O and I: the opacity down and up by 10 %.
    QAction *AcaoMenosOpaca, *AcaoMaisOpaca;
    QSpinBox *Largura, *Opacidade;
    // The recent colours, newest first; a click takes one. Hidden where there is none.
    std::vector<QToolButton *> Recentes;
    // The pen's and the eraser's options.
    QCheckBox *PressaoNaLargura, *PressaoNaOpacidade;
    QSpinBox *LarguraMinima, *Suavizacao;
    QDoubleSpinBox *Curva;
    // The fill's.
    QSpinBox *Tolerancia, *Cresce, *FechaFendas;

    // Whether the bar shows `w`, one of its boxes, checks or swatches, for the tool that is on
    // (a row too narrow for it may still hold it under its extension button).
    static bool Mostra(const QWidget *w);

    QToolBar *linhaDaCaneta() const { return caneta_; }
    QToolBar *linhaDasOpcoes() const { return opcoes_; }
    QWidget *widgetForAction(QAction *a) const { return caneta_->widgetForAction(a); }

  private:
    void CriaFerramentas();
    void CriaLinhaDaCaneta();
    void CriaOpcoes();
    // A spin box of the bar, with its caption before it, that changes one thing of the pen.
    QSpinBox *Numero(QToolBar *linha, const char *nome, const QString &rotulo, int minimo,
                     int maximo, const QString &sufixo, const QString &dica,
                     void (*muda)(tessamura::Caneta &, int));
    QCheckBox *Marca(QToolBar *linha, const char *nome, const QString &rotulo, const QString &dica,
                     void (*muda)(tessamura::Caneta &, bool));
    // The pen shown, changed by `muda`, handed back.
    template <class F> void Muda(F &&muda) {
        tessamura::Caneta c = caneta;
        muda(c);
        if (AoMudar)
            AoMudar(c);
    }

    tessamura::Caneta caneta; // as last shown
    QToolBar *caneta_, *opcoes_;
    // The options' actions of each kind of tool, shown while it is on.
    std::vector<QAction *> opcoesDoPincel_, opcoesDoBalde_;
};
