/*
 * Builds the pen's two-row tool bar and keeps its controls in step with a `Caneta`. Data runs in a
 * loop: a control's handler calls Muda, which changes a copy of the pen last shown and gives it to
 * AoMudar, and the bar itself takes on a new pen only when Mostra is called with it. Mostra
 * therefore has to set the controls without setting off their handlers. The controls that come and
 * go carry their tool bar actions in a property named "acoes", because a tool bar shows and hides
 * actions, not the widgets put in it.
 */
#include "barra_da_caneta.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

using tessamura::Caneta;

using tessamura::ComFerramenta;
using tessamura::FerramentaDe;

namespace {

// A square of colour `cor`, framed, for a swatch.
QIcon Amostra(QRgb cor, const QColor &moldura) {
    QPixmap amostra(16, 16);
    // QColor::fromRgb ignores the alpha in `cor`, so the swatch is opaque whatever the value holds
    // there.
    amostra.fill(QColor::fromRgb(cor));
    QPainter pintor(&amostra);
    pintor.setPen(moldura);
    // A one-pixel outline falls one pixel past a rectangle's right and bottom. The 16 x 16 square
    // is cut to 15 x 15 so that the frame lands on pixels 0 and 15, inside the pixmap.
    pintor.drawRect(amostra.rect().adjusted(0, 0, -1, -1));
    return QIcon(amostra);
}

// A tool bar row that keeps its place: the window lays it out.
QToolBar *Linha(const QString &titulo, const char *nome, QWidget *pai) {
    auto *linha = new QToolBar(titulo, pai);
    linha->setObjectName(QLatin1String(nome));
    linha->setMovable(false);
    linha->setFloatable(false);
    linha->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return linha;
}

} // namespace

// The order matters: the Cria methods add to the two rows, so the rows come first, and
// CriaFerramentas goes before CriaLinhaDaCaneta because that is the order on the row. Mostra comes
// last, since it writes to the controls that the three have made.
BarraDeFerramentas::BarraDeFerramentas(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BarraDaCaneta"));
    caneta_ = Linha(QStringLiteral("Pen"), "LinhaDaCaneta", this);
    opcoes_ = Linha(QStringLiteral("Tool options"), "OpcoesDaFerramenta", this);
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    coluna->addWidget(caneta_);
    coluna->addWidget(opcoes_);
    CriaFerramentas();
    CriaLinhaDaCaneta();
    CriaOpcoes();
    Mostra(caneta);
}

void BarraDeFerramentas::CriaFerramentas() {
    // Makes one tool's action, puts it on the first row and returns it. The tool `f` is captured
    // by value, as the handler runs long after this call has ended.
    const auto ferramenta = [this](const QString &texto, Qt::Key tecla, Ferramenta f,
                                   const QString &dica) {
        auto *a = new QAction(texto, this);
        a->setShortcut(QKeySequence(tecla));
        a->setShortcutContext(Qt::WindowShortcut);
        a->setCheckable(true);
        a->setToolTip(dica);
        // `triggered` comes from a click or a key but not from setChecked, so Mostra can set the
        // checks without coming back here. Qt has already flipped the action's own check by this
        // point: B pressed with the pen on unchecks it, and the next Mostra checks it again.
        connect(a, &QAction::triggered, this, [this, f] {
            // The eraser's and the fill's keys go back to the pen when pressed again.
            const Ferramenta nova =
                FerramentaDe(caneta) == f && f != Ferramenta::Pincel ? Ferramenta::Pincel : f;
            Muda([nova](Caneta &c) { c = ComFerramenta(c, nova); });
        });
        caneta_->addAction(a);
        return a;
    };
    AcaoPincel = ferramenta(QStringLiteral("&Pen"), Qt::Key_B, Ferramenta::Pincel,
                            QStringLiteral("Pen (B): draws with the colour"));
    AcaoBorracha = ferramenta(QStringLiteral("&Eraser"), Qt::Key_E, Ferramenta::Borracha,
                              QStringLiteral("Eraser (E): paints back the motif as it was loaded"));
    AcaoBalde = ferramenta(
        QStringLiteral("&Fill"), Qt::Key_F, Ferramenta::Balde,
        QStringLiteral("Fill (F): a click fills the region of like colour around it, in every "
                       "copy at once; Shift+click and Shift+drag still draw straight lines"));
    // The tool button belongs to the row and exists only once the action has been added, so it is
    // named here through widgetForAction.
    for (auto [a, nome] : {std::pair{AcaoPincel, "Pincel"}, std::pair{AcaoBorracha, "Borracha"},
                           std::pair{AcaoBalde, "Balde"}})
        caneta_->widgetForAction(a)->setObjectName(QLatin1String(nome));
    caneta_->addSeparator();
}

void BarraDeFerramentas::CriaLinhaDaCaneta() {
    AcaoCor = new QAction(QStringLiteral("Pen &colour…"), this);
    AcaoCor->setIconText(QStringLiteral("Colour"));
    AcaoCor->setToolTip(QStringLiteral("The pen's colour: click to choose another; Ctrl+click on "
                                       "the pattern or the motif takes one from it"));
    connect(AcaoCor, &QAction::triggered, this, [this] {
        // Looked up at the click, so the callback may be set after the bar is built.
        if (AoEscolherCor)
            AoEscolherCor();
    });
    caneta_->addAction(AcaoCor);
    caneta_->widgetForAction(AcaoCor)->setObjectName(QStringLiteral("CorDaCaneta"));
    // All the buttons are made once, up to the maximum, and Mostra shows as many as the pen has
    // colours. Each handler keeps its index rather than a colour, and so takes whatever colour
    // stands at that place when clicked.
    for (size_t i = 0; i < Caneta::MaximoDeRecentes; ++i) {
        auto *b = new QToolButton(caneta_);
        b->setObjectName(QStringLiteral("Recente%1").arg(i));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, i] {
            if (i < caneta.recentes.size()) {
                const QRgb cor = caneta.recentes[i];
                // A colour taken is a colour to draw with.
                Muda([cor](Caneta &c) {
                    // Only a pen with `borracha` on changes tool here; otherwise the tool stays
                    // and just the colour is new.
                    c.cor = cor;
                    if (c.borracha)
                        c = ComFerramenta(c, Ferramenta::Pincel);
                });
            }
        });
        // Button i must stay at index i: Mostra pairs Recentes[i] with recentes[i].
        Recentes.push_back(b);
        // The action, not the button, hides it in a tool bar.
        b->setProperty("acoes", QVariant::fromValue(QList<QAction *>{caneta_->addWidget(b)}));
    }
    caneta_->addSeparator();
    Largura = Numero(caneta_, "LarguraDaCaneta", QStringLiteral("Width"), Caneta::LarguraMinima,
                     Caneta::LarguraMaxima, QStringLiteral(" px"),
                     QStringLiteral("The pen's width in pixels of the motif ([ narrower, ] wider)"),
                     [](Caneta &c, int v) { c.largura = v; });
    AcaoSuave = new QAction(QStringLiteral("&Soft edge"), this);
    AcaoSuave->setCheckable(true);
    AcaoSuave->setToolTip(QStringLiteral("Soft edge: the pen's edge fades over its last pixel"));
    connect(AcaoSuave, &QAction::triggered, this,
            [this](bool suave) { Muda([suave](Caneta &c) { c.suave = suave; }); });
    caneta_->addAction(AcaoSuave);
    caneta_->widgetForAction(AcaoSuave)->setObjectName(QStringLiteral("BordaSuave"));
    Opacidade =
        Numero(caneta_, "Opacidade", QStringLiteral("Opacity"), Caneta::OpacidadeMinima,
               Caneta::OpacidadeMaxima, QStringLiteral(" %"),
               QStringLiteral("How much of the colour a stroke or a fill lays (O lower, I higher)"),
               [](Caneta &c, int v) { c.opacidade = v; });
    const auto opacidade = [this](const QString &texto, Qt::Key tecla, int passo) {
        auto *a = new QAction(texto, this);
        a->setShortcut(QKeySequence(tecla));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this,
                [this, passo] { Muda([passo](Caneta &c) { c.opacidade += passo; }); });
        return a;
    };
    // These two go on no row. Their keys work once a widget or a menu holds the actions.
    AcaoMenosOpaca = opacidade(QStringLiteral("&Less opaque"), Qt::Key_O, -10);
    AcaoMaisOpaca = opacidade(QStringLiteral("&More opaque"), Qt::Key_I, 10);
}

// `muda` is a plain function pointer, so the lambdas passed in cannot capture anything; they get
// the pen and the new value as arguments.
QSpinBox *BarraDeFerramentas::Numero(QToolBar *linha, const char *nome, const QString &rotulo,
                                     int minimo, int maximo, const QString &sufixo,
                                     const QString &dica, void (*muda)(Caneta &, int)) {
    auto *legenda = new QLabel(QStringLiteral(" %1 ").arg(rotulo), linha);
    auto *caixa = new QSpinBox(linha);
    caixa->setObjectName(QLatin1String(nome));
    caixa->setRange(minimo, maximo);
    caixa->setSuffix(sufixo);
    caixa->setToolTip(dica);
    legenda->setToolTip(dica);
    legenda->setBuddy(caixa);
    // Typing in the box must not take the focus from the pictures' keys for long.
    caixa->setFocusPolicy(Qt::ClickFocus);
    // Connected after setRange, which may itself move the value: a box starts at 0, and a minimum
    // above that would raise it and send out a change nobody made.
    connect(caixa, &QSpinBox::valueChanged, this,
            [this, muda](int v) { Muda([muda, v](Caneta &c) { muda(c, v); }); });
    QAction *a = linha->addWidget(legenda);
    QAction *b = linha->addWidget(caixa);
    // The caption goes first and the box last. Mostra(const QWidget *) looks at the last action,
    // and hiding both leaves no stray caption on the row.
    caixa->setProperty("acoes", QVariant::fromValue(QList<QAction *>{a, b}));
    return caixa;
}

QCheckBox *BarraDeFerramentas::Marca(QToolBar *linha, const char *nome, const QString &rotulo,
                                     const QString &dica, void (*muda)(Caneta &, bool)) {
    auto *marca = new QCheckBox(rotulo, linha);
    marca->setObjectName(QLatin1String(nome));
    marca->setToolTip(dica);
    marca->setFocusPolicy(Qt::ClickFocus);
    // Unlike an action's `triggered`, `toggled` also fires when code calls setChecked, which is
    // why Mostra blocks this box's signals.
    connect(marca, &QCheckBox::toggled, this,
            [this, muda](bool v) { Muda([muda, v](Caneta &c) { muda(c, v); }); });
    marca->setProperty("acoes", QVariant::fromValue(QList<QAction *>{linha->addWidget(marca)}));
    return marca;
}

void BarraDeFerramentas::CriaOpcoes() {
    using tessamura::AjustesDePressao;
    const auto acoes = [](QWidget *w) { return w->property("acoes").value<QList<QAction *>>(); };
    const auto junta = [&](std::vector<QAction *> &v, QWidget *w) {
        for (QAction *a : acoes(w))
            v.push_back(a);
    };
    PressaoNaLargura = Marca(opcoes_, "PressaoNaLargura", QStringLiteral("Pressure → width"),
                             QStringLiteral("A tablet's lighter touch draws thinner"),
                             [](Caneta &c, bool v) { c.pressao.naLargura = v; });
    PressaoNaOpacidade = Marca(opcoes_, "PressaoNaOpacidade", QStringLiteral("Pressure → opacity"),
                               QStringLiteral("A tablet's lighter touch draws fainter"),
                               [](Caneta &c, bool v) { c.pressao.naOpacidade = v; });
    LarguraMinima =
        Numero(opcoes_, "LarguraMinima", QStringLiteral("Least width"),
               AjustesDePressao::MinimaMinima, AjustesDePressao::MinimaMaxima, QStringLiteral(" %"),
               QStringLiteral("The width at the lightest touch, of the pen's width"),
               [](Caneta &c, int v) { c.pressao.larguraMinima = v; });
    auto *legenda = new QLabel(QStringLiteral(" Curve "), opcoes_);
    // Built by hand because Numero makes boxes of whole numbers; it follows the same steps, with
    // the range set before the connection and the same "acoes" property.
    Curva = new QDoubleSpinBox(opcoes_);
    Curva->setObjectName(QStringLiteral("Curva"));
    Curva->setRange(AjustesDePressao::GamaMinimo, AjustesDePressao::GamaMaximo);
    Curva->setSingleStep(0.1);
    Curva->setDecimals(2);
    Curva->setFocusPolicy(Qt::ClickFocus);
    Curva->setToolTip(QStringLiteral("The pressure curve's bend: above 1 a light touch counts "
                                     "for less, below 1 for more"));
    legenda->setBuddy(Curva);
    connect(Curva, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { Muda([v](Caneta &c) { c.pressao.gama = v; }); });
    // A braced list is evaluated from left to right, so the caption is added to the row before its
    // box.
    Curva->setProperty("acoes", QVariant::fromValue(QList<QAction *>{opcoes_->addWidget(legenda),
                                                                     opcoes_->addWidget(Curva)}));
    Suavizacao = Numero(opcoes_, "Suavizacao", QStringLiteral("Smoothing"), 0,
                        Caneta::SuavizacaoMaxima, QString(),
                        QStringLiteral("Steadies the line: the pen follows the average of the "
                                       "mouse's recent positions, and catches up at release"),
                        [](Caneta &c, int v) { c.suavizacao = v; });
    // The type is spelled out because the pointers are of different classes. The checks give one
    // action each and the boxes two, caption and box: 1 + 1 + 2 + 2 + 2 = 8 actions.
    for (QWidget *w : std::initializer_list<QWidget *>{PressaoNaLargura, PressaoNaOpacidade,
                                                       LarguraMinima, Curva, Suavizacao})
        junta(opcoesDoPincel_, w);

    using tessamura::OpcoesDePreenchimento;
    Tolerancia = Numero(opcoes_, "Tolerancia", QStringLiteral("Tolerance"),
                        OpcoesDePreenchimento::ToleranciaMinima,
                        OpcoesDePreenchimento::ToleranciaMaxima, QString(),
                        QStringLiteral("How far, on each channel, a pixel's colour may be from "
                                       "the clicked pixel's and still be filled"),
                        [](Caneta &c, int v) { c.preenchimento.tolerancia = v; });
    Cresce = Numero(opcoes_, "Cresce", QStringLiteral("Grow"), OpcoesDePreenchimento::CresceMinimo,
                    OpcoesDePreenchimento::CresceMaximo, QStringLiteral(" px"),
                    QStringLiteral("Takes in the soft rim of the lines around the region"),
                    [](Caneta &c, int v) { c.preenchimento.cresce = v; });
    FechaFendas = Numero(opcoes_, "FechaFendas", QStringLiteral("Close gaps"),
                         OpcoesDePreenchimento::FechaFendasMinimo,
                         OpcoesDePreenchimento::FechaFendasMaximo, QStringLiteral(" px"),
                         QStringLiteral("Gaps in an outline narrower than this hold the fill"),
                         [](Caneta &c, int v) { c.preenchimento.fechaFendas = v; });
    for (QWidget *w : std::initializer_list<QWidget *>{Tolerancia, Cresce, FechaFendas})
        junta(opcoesDoBalde_, w);
}

bool BarraDeFerramentas::Mostra(const QWidget *w) {
    // A widget without the property gives an empty list, and the answer is then false.
    const QList<QAction *> acoes = w->property("acoes").value<QList<QAction *>>();
    // Asks the action rather than the widget, whose isVisible would also be false while the window
    // itself is not shown.
    return !acoes.isEmpty() && acoes.constLast()->isVisible();
}

void BarraDeFerramentas::Mostra(const Caneta &c) {
    // Stored first: this copy is what Muda starts from, so the next change builds on the pen now
    // shown.
    caneta = c;
    const Ferramenta f = FerramentaDe(c);
    // The three actions are in no exclusive group, so each check is set here.
    AcaoPincel->setChecked(f == Ferramenta::Pincel);
    AcaoBorracha->setChecked(f == Ferramenta::Borracha);
    AcaoBalde->setChecked(f == Ferramenta::Balde);
    AcaoCor->setIcon(Amostra(c.cor, palette().color(QPalette::WindowText)));
    AcaoSuave->setChecked(c.suave);
    for (size_t i = 0; i < Recentes.size(); ++i) {
        QToolButton *b = Recentes[i];
        // With three recent colours, buttons 0 to 2 are shown and the others hidden. A hidden
        // button keeps its old icon and tip, as recentes[i] may be read only where there is such
        // an entry.
        const bool ha = i < c.recentes.size();
        if (ha) {
            b->setIcon(Amostra(c.recentes[i], palette().color(QPalette::WindowText)));
            b->setToolTip(
                QStringLiteral("Draw with %1 again").arg(QColor::fromRgb(c.recentes[i]).name()));
        }
        for (QAction *a : b->property("acoes").value<QList<QAction *>>())
            a->setVisible(ha);
    }
    const auto poe = [](auto *caixa, auto valor) {
        // A box already at the value is left alone, so what the user is typing in it is not
        // rewritten.
        if (caixa->value() != valor) {
            // Without the blocker, setValue would emit valueChanged and hand the pen back through
            // Muda.
            const QSignalBlocker quieto(caixa);
            caixa->setValue(valor);
        }
    };
    poe(Largura, c.largura);
    poe(Opacidade, c.opacidade);
    poe(LarguraMinima, c.pressao.larguraMinima);
    // The box rounds to two decimals: a `gama` of 1.234 shows as 1.23, and the rounded value does
    // not go back to the pen. The two then differ at each call and the box is set again, silently.
    poe(Curva, c.pressao.gama);
    poe(Suavizacao, c.suavizacao);
    poe(Tolerancia, c.preenchimento.tolerancia);
    poe(Cresce, c.preenchimento.cresce);
    poe(FechaFendas, c.preenchimento.fechaFendas);
    for (auto [marca, valor] : {std::pair{PressaoNaLargura, c.pressao.naLargura},
                                std::pair{PressaoNaOpacidade, c.pressao.naOpacidade}})
        if (marca->isChecked() != valor) {
            // The same guard as in `poe`, which does not fit here because a check box has
            // isChecked and setChecked instead of a value.
            const QSignalBlocker quieto(marca);
            marca->setChecked(valor);
        }
    AcaoMenosOpaca->setEnabled(c.opacidade > Caneta::OpacidadeMinima);
    AcaoMaisOpaca->setEnabled(c.opacidade < Caneta::OpacidadeMaxima);
    // The second row holds the options of the tool that is on.
    for (QAction *a : opcoesDoPincel_)
        a->setVisible(f != Ferramenta::Balde);
    // The opposite test to the loop above, so exactly one of the two groups is on the row; the
    // eraser shares the pen's.
    for (QAction *a : opcoesDoBalde_)
        a->setVisible(f == Ferramenta::Balde);
}
