#include "main_window.h"

#include "bibliotecas.h"
#include "rosetas.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <utility>

using tessamura::Botao;

namespace {

constexpr int LarguraPanel1 = 125;
// Every group button stands this far from the panel's left edge, and is this wide.
constexpr int EsquerdaDosBotoes = 5, LarguraDosBotoes = 115;

// A button's tooltip: the symmetry and what the pattern has, for the groups that take the motif
// to be square, what one that is not gives, and any note of the button's own.
QString TextoDaDica(const tessamura::Descricao &d) {
    QString texto = QStringLiteral("Symmetry %1: %2.")
                        .arg(QString::fromUtf8(d.simetria), QString::fromUtf8(d.padrao));
    if (d.naoQuadrado)
        texto += QStringLiteral("\nTakes the motif to be square; %1.")
                     .arg(QString::fromUtf8(d.naoQuadrado));
    if (d.nota)
        texto += QLatin1Char('\n') + QString::fromUtf8(d.nota);
    return texto;
}

// What the two pictures do with the mouse, where the mouse is.
const char *const DicaDaMiniatura =
    "The motif: draw on it with the left button; Ctrl+click takes the pen's colour from it.\n"
    "Right click or Ctrl+O loads a picture as the motif; so does dropping a picture file on the "
    "window.";
const char *const DicaDaTela =
    "The pattern: draw on it with the left button, and every copy follows the pen; Ctrl+click "
    "takes the pen's colour from it.\n"
    "Right click saves it as a BMP file; Ctrl+S saves the pattern as a document that opens as "
    "it was; Ctrl+E exports its tile.";

// Help's "Mouse and keys".
const char *const TextoDasTeclas =
    "<p><b>Drawing</b><br>"
    "Left button on the pattern or on the motif (bottom right): draws with the pen; every copy "
    "of what you draw follows.<br>"
    "Shift+click: a straight line from where the last stroke ended; Shift while dragging: a "
    "straight line from the press, shown as it moves; Shift+Ctrl: held to multiples of 15 "
    "degrees.<br>"
    "Ctrl+click: takes the pen's colour from the pixel under the mouse; a recent colour's "
    "swatch takes it again.<br>"
    "B: the pen. E: the eraser, which paints back the motif as it was loaded. F: the fill, whose "
    "click fills the region of like colour around it in every copy at once. E or F again: the "
    "pen.<br>"
    "[ and ]: a narrower or a wider pen (1 to 100 pixels); O and I: less or more opaque, by "
    "10 %.<br>"
    "A tablet's pressure narrows and fades the line (Pressure → width, Pressure → opacity, the "
    "least width and the curve in the tool bar); Smoothing steadies a shaky hand.<br>"
    "Ctrl+Z: undo the last stroke, load or new motif; Ctrl+Shift+Z or Ctrl+Y: redo.</p>"
    "<p><b>Pictures</b><br>"
    "Ctrl+N: a new motif, white or the built-in one.<br>"
    "Ctrl+O, a right click on the motif, or a file dropped on the window: opens a pattern "
    "(.ora), or a picture as the motif.<br>"
    "Ctrl+S: saves the pattern as a document (.ora) that opens as it was; Ctrl+Shift+S: under "
    "another name. Unsaved work is autosaved, and offered back after a crash.<br>"
    "A right click on the pattern: saves the canvas as a BMP file; File, Export canvas: in any "
    "format.<br>"
    "Ctrl+E: exports the tile, the cell that repeats seamlessly.</p>"
    "<p><b>Patterns</b><br>"
    "The buttons on the right, or the Groups menu: the pattern of a symmetry group.<br>"
    "Ctrl+G: shows the pattern's mirrors, glide axes, turn centres and cell.<br>"
    "Ctrl+Q: quits, asking first about work not saved.</p>"
    "<p><b>View</b><br>"
    "+ and -, or Ctrl with the wheel: zoom in and out, about the mouse; Ctrl+0: the whole "
    "canvas; Ctrl+1 or 1: 100 %; 2 to 5: 200 % to 1600 %; Shift+2 to Shift+5: 50 % to 6.25 %.<br>"
    "The wheel scrolls, Shift+wheel scrolls across; Space+drag or the middle button moves the "
    "canvas.<br>"
    "Ctrl+Alt+C: the canvas's size, for a screen, a phone or a print.</p>";
const char *const DicaDaSimetria =
    "Shows over the canvas what makes the pattern's group (Ctrl+G): mirrors as solid lines, glide "
    "axes dashed, turn centres as a lens (2), triangle (3), square (4) or hexagon (6), and the "
    "cell dotted; a rosette's centre as a polygon of its order (a circle for 1).\nThe marks are "
    "never part of the saved canvas, the tile or a poster.";

// The busy cursor while it lives. The program does its work in the event loop's thread, so the
// cursor is all that shows the user that a click was taken.
class CursorOcupado {
  public:
    explicit CursorOcupado(int &contador) : contador_(contador) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        ++contador_;
    }
    ~CursorOcupado() {
        --contador_;
        QGuiApplication::restoreOverrideCursor();
    }
    CursorOcupado(const CursorOcupado &) = delete;
    CursorOcupado &operator=(const CursorOcupado &) = delete;

  private:
    int &contador_;
};

// The file that a drag carries, when it carries exactly one file of this machine: a picture
// may come from anywhere, but only a file can be loaded as the motif.
std::optional<QString> ArquivoArrastado(const QMimeData *dados) {
    if (!dados || !dados->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = dados->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return std::nullopt;
    return urls.constFirst().toLocalFile();
}

// The file is only read: the drag is taken as a copy (a link will do), never as a move, which
// would let the source delete its file.
bool AceitaComoCopia(QDropEvent *e) {
    if (!ArquivoArrastado(e->mimeData()))
        return false;
    if (e->possibleActions() & Qt::CopyAction)
        e->setDropAction(Qt::CopyAction);
    else if (e->possibleActions() & Qt::LinkAction)
        e->setDropAction(Qt::LinkAction);
    else
        return false;
    e->accept();
    return true;
}

// The "New motif" dialog: a white motif of a size, or the built-in one.
std::optional<PedidoDeMotivo> PerguntaPeloMotivo(QWidget *pai) {
    QDialog dialogo(pai);
    dialogo.setWindowTitle(QStringLiteral("New motif"));
    auto *branco = new QRadioButton(QStringLiteral("A white motif"), &dialogo);
    auto *embutido = new QRadioButton(QStringLiteral("The built-in motif"), &dialogo);
    branco->setChecked(true);
    const auto lado = [&](const QString &nome) {
        auto *caixa = new QSpinBox(&dialogo);
        caixa->setObjectName(nome);
        caixa->setRange(tessamura::MenorLadoNovo, tessamura::MaiorLadoNovo);
        caixa->setValue(400);
        caixa->setSuffix(QStringLiteral(" px"));
        return caixa;
    };
    QSpinBox *largura = lado(QStringLiteral("Largura")), *altura = lado(QStringLiteral("Altura"));
    auto *formulario = new QFormLayout;
    formulario->addRow(QStringLiteral("Width:"), largura);
    formulario->addRow(QStringLiteral("Height:"), altura);
    QObject::connect(embutido, &QRadioButton::toggled, &dialogo, [=](bool sim) {
        largura->setEnabled(!sim);
        altura->setEnabled(!sim);
    });
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    auto *coluna = new QVBoxLayout(&dialogo);
    coluna->addWidget(branco);
    coluna->addLayout(formulario);
    coluna->addWidget(embutido);
    coluna->addWidget(new QLabel(QStringLiteral("The pattern's group is pressed again for the "
                                                "new motif's size. Ctrl+Z takes it back."),
                                 &dialogo));
    coluna->addWidget(botoes);
    // A size typed at once goes into the width, as its selection shows; Tab goes to the height.
    largura->setFocus();
    QMetaObject::invokeMethod(
        largura, [largura] { largura->selectAll(); }, Qt::QueuedConnection);
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    return PedidoDeMotivo{embutido->isChecked(), QSize(largura->value(), altura->value())};
}

} // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Tessamura"));
    // The layout's position is the frame's, not the client area's: placed at the client area,
    // a window manager's title bar would start above the screen's top edge, out of reach.
    resize(775, 689);
    move(419, 4);
    // Room for the button panel and a little of the canvas; on a shorter screen the panel
    // scrolls.
    setMinimumSize(425, 300);

    Vista = new CanvasView(motor_, this);
    Panel2 = Vista;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 0, 650, 689);
    Rolagem = new QScrollArea(this);
    Rolagem->setObjectName(QStringLiteral("Rolagem"));
    Rolagem->setFrameShape(QFrame::NoFrame);
    Rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Rolagem->setWidgetResizable(false);
    Rolagem->setGeometry(650, 0, LarguraPanel1, 689);
    Panel1 = new QWidget;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, LarguraPanel1, 689);
    Rolagem->setWidget(Panel1);

    Image2 = Vista->imagem();
    Image3 = new TImage(Panel2);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(465, 470, 61, 48);
    Image3->hide();

    for (const tessamura::Grupo &g : tessamura::Grupos()) {
        auto *b = new QPushButton(QString::fromUtf8(g.legenda), Panel1);
        b->setObjectName(QLatin1String(g.botao));
        b->setGeometry(EsquerdaDosBotoes, g.lugar.topo, LarguraDosBotoes, g.lugar.altura);
        // Checked marks the current group; only MostraGrupoAtual sets it.
        b->setCheckable(true);
        b->setToolTip(TextoDaDica(g.descricao));
        const int numero = g.numero;
        connect(b, &QPushButton::clicked, this, [this, numero] { GrupoClick(numero); });
        botoes_.push_back(b);
    }
    const auto porNome = [this](const char *nome) {
        return Panel1->findChild<QPushButton *>(QLatin1String(nome));
    };
    Toro = porNome("Toro"), Anel = porNome("Anel"), Klein = porNome("Klein"),
    Mobius = porNome("Mobius");
    S2222 = porNome("S2222"), P22 = porNome("P22"), D2222 = porNome("D2222"), D22 = porNome("D22");
    D222 = porNome("D222"), S442 = porNome("S442"), D442 = porNome("D442"), D42 = porNome("D42");
    S333 = porNome("S333"), D333 = porNome("D333"), D33 = porNome("D33"), S632 = porNome("S632");
    D632 = porNome("D632"), Dx = porNome("Dx");
    // The tab order differs from the order on screen.
    std::vector<QPushButton *> porTab(botoes_.size());
    for (size_t i = 0; i < botoes_.size(); ++i)
        porTab.at(size_t(tessamura::Grupos()[i].lugar.tab)) = botoes_[i];
    for (size_t i = 0; i + 1 < porTab.size(); ++i)
        setTabOrder(porTab[i], porTab[i + 1]);

    Simetria = new QPushButton(QStringLiteral("Symmetry"), Panel1);
    Simetria->setObjectName(QStringLiteral("Simetria"));
    Simetria->setGeometry(EsquerdaDosBotoes, 748, LarguraDosBotoes, 30);
    Simetria->setCheckable(true);
    Simetria->setToolTip(QString::fromUtf8(DicaDaSimetria));
    connect(Simetria, &QPushButton::toggled, this, [this](bool mostra) { SimetriaClick(mostra); });
    setTabOrder(porTab.back(), Simetria);
    CriaBordasERosetas();

    Image1 = new TImage(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(14, 608, 100, 100);
    Image1->setMouseTracking(true); // moves without a button rebuild the tiling too
    Image1->setToolTip(QString::fromUtf8(DicaDaMiniatura));
    Image2->setToolTip(QString::fromUtf8(DicaDaTela));

    OpenPictureDialog1 = new QFileDialog(this);
    OpenPictureDialog1->setObjectName(QStringLiteral("OpenPictureDialog1"));
    OpenPictureDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenPictureDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenPictureDialog1->setNameFilters(
        {tessamura::FiltroDeLeitura().replace(QStringLiteral("Pictures ("),
                                              QStringLiteral("Patterns and pictures (*.ora ")),
         QStringLiteral("Tessamura pattern (*.ora)"), tessamura::FiltroDeLeitura(),
         tr("All files (*)")});
    SavePictureDialog1 = new QFileDialog(this);
    SavePictureDialog1->setObjectName(QStringLiteral("SavePictureDialog1"));
    SavePictureDialog1->setWindowTitle(QStringLiteral("Save file as"));
    SavePictureDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SavePictureDialog1->setNameFilters({tr("Bitmaps (*.bmp)"), tr("All files (*)")});

    SaveTileDialog = new QFileDialog(this);
    SaveTileDialog->setObjectName(QStringLiteral("SaveTileDialog"));
    SaveTileDialog->setWindowTitle(QStringLiteral("Save tile as"));
    SaveTileDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveTileDialog->setNameFilters(tessamura::FiltrosDoTile());
    SaveTileDialog->setDefaultSuffix(QStringLiteral("png"));
    EscolheArquivoDoTile = [this] { return MostraDialogo(SaveTileDialog); };
    SaveDocumentDialog = new QFileDialog(this);
    SaveDocumentDialog->setObjectName(QStringLiteral("SaveDocumentDialog"));
    SaveDocumentDialog->setWindowTitle(QStringLiteral("Save pattern as"));
    SaveDocumentDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDocumentDialog->setNameFilters({QStringLiteral("Tessamura pattern (*.ora)")});
    SaveDocumentDialog->setDefaultSuffix(QStringLiteral("ora"));
    EscolheNomeDoDocumento = [this] { return MostraDialogo(SaveDocumentDialog); };
    ExportCanvasDialog = new QFileDialog(this);
    ExportCanvasDialog->setObjectName(QStringLiteral("ExportCanvasDialog"));
    ExportCanvasDialog->setWindowTitle(QStringLiteral("Export canvas as"));
    ExportCanvasDialog->setAcceptMode(QFileDialog::AcceptSave);
    ExportCanvasDialog->setNameFilters(tessamura::FiltrosDoTile());
    ExportCanvasDialog->setDefaultSuffix(QStringLiteral("png"));
    EscolheNomeDaExportacao = [this] { return MostraDialogo(ExportCanvasDialog); };

    motor_.EscolheArquivoParaAbrir = [this] { return MostraDialogo(OpenPictureDialog1); };
    motor_.EscolheArquivoParaSalvar = [this] { return MostraDialogo(SavePictureDialog1); };
    MostraErro = [this](const QString &texto) {
        QMessageBox::warning(this, QStringLiteral("Tessamura"), texto);
    };
    PerguntaAoFechar = [this] { return PerguntaSeSalva(); };
    PerguntaRecupera = [this](const QDateTime &quando) { return PerguntaSeRecupera(quando); };
    MostraAviso = [this](const QString &texto) {
        QMessageBox::information(this, QStringLiteral("Tessamura"), texto);
    };
    autosalva_ = std::make_unique<tessamura::Autosalvamento>();
    autosalva_->Tira = [this]() -> std::optional<tessamura::Instantaneo> {
        if (motor_.Escrevendo() || !motor_.Alterado())
            return std::nullopt;
        tessamura::Instantaneo c{motor_.DocumentoAtual(), motor_.Tela()};
        c.documento.origem = documento_;
        return c;
    };
    autosalva_->AoFalhar = [this](const QString &motivo) {
        // Said once: the work goes on, and each change tries again.
        static bool dito = false;
        if (!std::exchange(dito, true))
            MostraErro(motivo);
    };
    motor_.PerguntaEscala = [this](QSize tamanho, QSize reduzido) {
        return PerguntaEscala(tamanho, reduzido);
    };

    Image1->OnMouseDown = [this](Botao b, int x, int y, Qt::KeyboardModifiers m) {
        Image1MouseDown(b, x, y, m);
    };
    Image1->OnMouseMove = [this](int x, int y) { Image1MouseMove(x, y); };
    Image1->OnMouseUp = [this](Botao, int, int) { Image1MouseUp(); };
    Vista->imagem()->AoPressionar = [this](Botao b, QPointF p, Qt::KeyboardModifiers m) {
        Image2MouseDown(b, p, m);
    };
    Vista->imagem()->AoMover = [this](QPointF p) { Image2MouseMove(p); };
    Vista->imagem()->AoSoltar = [this](Botao) { Image2MouseUp(); };
    EscolheCor = [this](QColor atual) -> std::optional<QColor> {
        const QColor cor = QColorDialog::getColor(atual, this, QStringLiteral("Pen colour"));
        return cor.isValid() ? std::optional(cor) : std::nullopt;
    };
    PerguntaNovoMotivo = [this] { return PerguntaPeloMotivo(this); };
    PerguntaTamanhoDaTela = [this] {
        return ::PerguntaTamanhoDaTela(this, motor_.TamanhoDaTelaAtual());
    };
    MostraAjuda = [this](const QString &titulo, const QString &texto) {
        QMessageBox::about(this, titulo, texto);
    };

    CriaBarraDaCaneta();
    CriaMenus();
    LeVoltasSuaves();
    LeCaneta();
    // A picture file dropped anywhere on the window becomes the motif.
    setAcceptDrops(true);

    FormCreate();
    preparo_ = std::thread(tessamura::PreparaSimetria);
}

TForm1::~TForm1() {
    if (preparo_.joinable())
        preparo_.join();
    // A window that ends normally leaves no autosave; one ended for a logout leaves its work.
    if (!fimPedido_)
        autosalva_->Descarta();
}

void TForm1::CriaMenus() {
    MenuBar = new QMenuBar(this);
    MenuBar->setObjectName(QStringLiteral("MenuBar"));
    // Each action is the window's too, so that its keys work wherever the focus is.
    const auto acao = [this](QMenu *menu, const QString &texto, QKeySequence tecla,
                             const std::function<void()> &faz) {
        QAction *a = menu->addAction(texto);
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [faz] { faz(); });
        addAction(a);
        return a;
    };

    CriaMenuArquivo(acao);

    MenuEditar = MenuBar->addMenu(QStringLiteral("&Edit"));
    AcaoDesfazer =
        acao(MenuEditar, QStringLiteral("&Undo"), QKeySequence::Undo, [this] { Desfaz(); });
    AcaoRefazer =
        acao(MenuEditar, QStringLiteral("&Redo"), QKeySequence::Redo, [this] { Refaz(); });
    // Ctrl+Shift+Z and Ctrl+Y, whichever the platform's own is.
    QList<QKeySequence> refaz = QKeySequence::keyBindings(QKeySequence::Redo);
    for (const QKeySequence &k :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)})
        if (!refaz.contains(k))
            refaz.append(k);
    AcaoRefazer->setShortcuts(refaz);
    MenuEditar->addSeparator();
    // The tool bar's own actions, whose keys work wherever the focus is.
    const auto daBarra = [this](QAction *a) {
        MenuEditar->addAction(a);
        addAction(a);
    };
    for (QAction *a : {AcaoPincel, AcaoBorracha, AcaoBalde})
        daBarra(a);
    MenuEditar->addSeparator();
    daBarra(AcaoCor);
    AcaoMaisLarga =
        acao(MenuEditar, QStringLiteral("&Wider"), QKeySequence(Qt::Key_BracketRight), [this] {
            tessamura::Caneta c = motor_.CanetaAtual();
            ++c.largura;
            MudaCaneta(c);
        });
    AcaoMaisFina =
        acao(MenuEditar, QStringLiteral("&Narrower"), QKeySequence(Qt::Key_BracketLeft), [this] {
            tessamura::Caneta c = motor_.CanetaAtual();
            --c.largura;
            MudaCaneta(c);
        });
    daBarra(AcaoSuave);
    daBarra(AcaoMenosOpaca);
    daBarra(AcaoMaisOpaca);

    MenuVer = MenuBar->addMenu(QStringLiteral("&View"));
    AcaoSimetria = acao(MenuVer, QStringLiteral("&Symmetry"), QKeySequence(Qt::CTRL | Qt::Key_G),
                        [this] { Simetria->setChecked(AcaoSimetria->isChecked()); });
    AcaoSimetria->setCheckable(true);
    connect(Simetria, &QPushButton::toggled, AcaoSimetria, &QAction::setChecked);
    AcaoVoltasSuaves = acao(MenuVer, QStringLiteral("Smooth &turns"), QKeySequence(),
                            [this] { VoltasSuavesClick(AcaoVoltasSuaves->isChecked()); });
    AcaoVoltasSuaves->setCheckable(true);
    Vista->CriaAcoes(this, MenuVer, MenuArquivo, [this] { MudaTamanhoDaTela(); });

    MenuGrupos = MenuBar->addMenu(QStringLiteral("&Groups"));
    AcoesDosGrupos = new QActionGroup(this);
    // None is checked while a border or a rosette is the pattern.
    AcoesDosGrupos->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const tessamura::Grupo &g : tessamura::Grupos()) {
        const int numero = g.numero;
        QAction *a = MenuGrupos->addAction(QString::fromUtf8(g.legenda));
        a->setCheckable(true);
        a->setToolTip(TextoDaDica(g.descricao));
        AcoesDosGrupos->addAction(a);
        connect(a, &QAction::triggered, this, [this, numero] { GrupoClick(numero); });
        acoesDosGrupos_.push_back(a);
    }
    MenuGrupos->setToolTipsVisible(true);
    MenuGrupos->addSeparator();
    MenuGrupos->addMenu(MenuDasBordas);
    MenuGrupos->addMenu(MenuDaRoseta);

    MenuAjuda = MenuBar->addMenu(QStringLiteral("&Help"));
    AcaoTeclas =
        acao(MenuAjuda, QStringLiteral("&Mouse and keys"), QKeySequence(Qt::Key_F1), [this] {
            MostraAjuda(QStringLiteral("Mouse and keys"), QString::fromUtf8(TextoDasTeclas));
        });
    AcaoSobre = acao(MenuAjuda, QStringLiteral("&About Tessamura"), QKeySequence(), [this] {
        MostraAjuda(QStringLiteral("About Tessamura"), tessamura::TextoSobre());
    });
}

void TForm1::CriaBarraDaCaneta() {
    BarraDaCaneta = new BarraDeFerramentas(this);
    BarraDaCaneta->AoMudar = [this](const tessamura::Caneta &c) { MudaCaneta(c); };
    BarraDaCaneta->AoEscolherCor = [this] { EscolheCorDaCaneta(); };
    AcaoPincel = BarraDaCaneta->AcaoPincel;
    AcaoBorracha = BarraDaCaneta->AcaoBorracha;
    AcaoBalde = BarraDaCaneta->AcaoBalde;
    AcaoCor = BarraDaCaneta->AcaoCor;
    AcaoSuave = BarraDaCaneta->AcaoSuave;
    AcaoMenosOpaca = BarraDaCaneta->AcaoMenosOpaca;
    AcaoMaisOpaca = BarraDaCaneta->AcaoMaisOpaca;
    LarguraDaCaneta = BarraDaCaneta->Largura;
}

namespace {

// Where the pen is remembered.
const QString ChaveDaCaneta = QStringLiteral("pen");

QString TextoDasCores(const std::vector<QRgb> &cores) {
    QStringList textos;
    for (const QRgb c : cores)
        textos << QColor::fromRgb(c).name();
    return textos.join(QLatin1Char(' '));
}

std::vector<QRgb> CoresDoTexto(const QString &texto) {
    std::vector<QRgb> cores;
    for (const QString &t : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (const QColor c = QColor::fromString(t); c.isValid())
            cores.push_back(c.rgb());
    return cores;
}

} // namespace

void TForm1::LeCaneta() {
    QSettings ajustes = PreferenciasDoTessamura();
    ajustes.beginGroup(ChaveDaCaneta);
    if (ajustes.childKeys().isEmpty())
        return;
    tessamura::Caneta c = motor_.CanetaAtual();
    const auto numero = [&](const char *chave, auto atual) {
        const QVariant v = ajustes.value(QLatin1String(chave));
        return v.isValid() ? v.value<decltype(atual)>() : atual;
    };
    if (const QColor cor = QColor::fromString(ajustes.value("colour").toString()); cor.isValid())
        c.cor = cor.rgb();
    c.recentes = CoresDoTexto(ajustes.value("recent").toString());
    c = tessamura::ComFerramenta(c, tessamura::Ferramenta(std::clamp(
                                        numero("tool", 0), 0, int(tessamura::Ferramenta::Balde))));
    c.largura = numero("width", c.largura);
    c.suave = numero("soft", c.suave);
    c.opacidade = numero("opacity", c.opacidade);
    c.pressao.naLargura = numero("pressureWidth", c.pressao.naLargura);
    c.pressao.naOpacidade = numero("pressureOpacity", c.pressao.naOpacidade);
    c.pressao.larguraMinima = numero("leastWidth", c.pressao.larguraMinima);
    c.pressao.gama = numero("curve", c.pressao.gama);
    c.suavizacao = numero("smoothing", c.suavizacao);
    c.preenchimento.tolerancia = numero("tolerance", c.preenchimento.tolerancia);
    c.preenchimento.cresce = numero("grow", c.preenchimento.cresce);
    c.preenchimento.fechaFendas = numero("closeGaps", c.preenchimento.fechaFendas);
    ajustes.endGroup();
    MudaCaneta(c);
}

void TForm1::FormCreate() {
    // The engine has already set up its state; the views show its pictures.
    Image1->setPicture(&motor_.Miniatura());
    Image2->setPicture(&motor_.Tela());
    // The symmetry's marks, laid over the canvas while they are on.
    Image2->setSobreposicao(&motor_.Sobreposicao());
    Image3->setPicture(&motor_.Motivo());
    MostraGrupoAtual();
    AtualizaAcoes();
    AtualizaCursor();
}

namespace {

// Lights a button or puts its light out. Many styles draw a checked button only a shade darker;
// the bold caption makes the current pattern plain at a glance.
void Acende(QPushButton *b, bool atual) {
    b->setChecked(atual);
    QFont fonte = b->font();
    fonte.setBold(atual);
    b->setFont(fonte);
}

} // namespace

void TForm1::MostraGrupoAtual() {
    const tessamura::Grupo &atual = motor_.GrupoAtual();
    for (const tessamura::Grupo &g : tessamura::Grupos()) {
        Acende(botao(g.numero), &g == &atual);
        acoesDosGrupos_[size_t(g.numero - 1)]->setChecked(&g == &atual);
    }
    // Smooth turns apply to the current pattern's family, when it has turned copies.
    const std::optional<tessamura::Familia> familia = motor_.FamiliaAtual();
    AcaoVoltasSuaves->setEnabled(familia.has_value());
    AcaoVoltasSuaves->setChecked(familia && motor_.Suave(*familia));
    Acende(Bordas, atual.disposicao == tessamura::Disposicao::Faixa);
    Acende(Roseta, atual.disposicao == tessamura::Disposicao::Disco);
    for (QAction *a : MenuDasBordas->actions())
        a->setChecked(a->data().toInt() == atual.numero);
    if (atual.disposicao == tessamura::Disposicao::Disco) {
        // The order and the check show the current rosette, without pressing it again.
        const tessamura::Roseta r = tessamura::RosetaDe(atual.numero, 0, 0);
        const QSignalBlocker a(OrdemDaRoseta), b(EspelhosDaRoseta);
        OrdemDaRoseta->setValue(r.n);
        EspelhosDaRoseta->setChecked(r.espelhos);
    }
    const tessamura::Grupo &escolhida = *tessamura::GrupoDe(RosetaEscolhida());
    FazRoseta->setText(QStringLiteral("Make %1").arg(QString::fromUtf8(escolhida.legenda)));
    FazRoseta->setToolTip(TextoDaDica(escolhida.descricao));
}

int TForm1::RosetaEscolhida() const {
    return tessamura::NumeroDaRoseta(OrdemDaRoseta->value(), EspelhosDaRoseta->isChecked());
}

void TForm1::CriaBordasERosetas() {
    const auto botaoDoMenu = [this](const char *nome, const QString &legenda, int topo,
                                    const char *dica) {
        auto *b = new QPushButton(legenda, Panel1);
        b->setObjectName(QLatin1String(nome));
        b->setGeometry(EsquerdaDosBotoes, topo, LarguraDosBotoes, 30);
        // Lit while the current pattern is of its family; only MostraGrupoAtual sets that.
        b->setCheckable(true);
        b->setToolTip(QString::fromUtf8(dica));
        return b;
    };
    Bordas = botaoDoMenu("Bordas", QStringLiteral("Borders"), 783,
                         "Borders: the seven frieze groups, a strip that repeats along itself "
                         "across the canvas.");
    Roseta = botaoDoMenu("Roseta", QStringLiteral("Rosette"), 818,
                         "Rosettes: turns about one centre (Cn), with mirror lines through it "
                         "(Dn), in one disc.");
    setTabOrder(Simetria, Bordas);
    setTabOrder(Bordas, Roseta);

    MenuDasBordas = new QMenu(QStringLiteral("Borders"), this);
    MenuDasBordas->setObjectName(QStringLiteral("MenuDasBordas"));
    MenuDasBordas->setToolTipsVisible(true);
    for (const tessamura::Grupo &g : tessamura::Padroes()) {
        if (g.disposicao != tessamura::Disposicao::Faixa)
            continue;
        QAction *a = MenuDasBordas->addAction(
            QStringLiteral("%1\t%2").arg(QString::fromUtf8(g.legenda), QString::fromUtf8(g.botao)));
        a->setCheckable(true);
        a->setData(g.numero);
        a->setToolTip(TextoDaDica(g.descricao));
        const int numero = g.numero;
        connect(a, &QAction::triggered, this, [this, numero] { GrupoClick(numero); });
    }

    MenuDaRoseta = new QMenu(QStringLiteral("Rosette"), this);
    MenuDaRoseta->setObjectName(QStringLiteral("MenuDaRoseta"));
    MenuDaRoseta->setToolTipsVisible(true);
    auto *painel = new QWidget(MenuDaRoseta);
    auto *linha = new QHBoxLayout(painel);
    linha->setContentsMargins(8, 4, 8, 4);
    OrdemDaRoseta = new QSpinBox(painel);
    OrdemDaRoseta->setObjectName(QStringLiteral("OrdemDaRoseta"));
    OrdemDaRoseta->setRange(1, tessamura::MaiorOrdemDeRoseta);
    OrdemDaRoseta->setValue(6);
    OrdemDaRoseta->setPrefix(QStringLiteral("n = "));
    OrdemDaRoseta->setToolTip(QStringLiteral("The order: n-fold turns about the centre."));
    EspelhosDaRoseta = new QCheckBox(QStringLiteral("Mirrors"), painel);
    EspelhosDaRoseta->setObjectName(QStringLiteral("EspelhosDaRoseta"));
    EspelhosDaRoseta->setToolTip(QStringLiteral("n mirror lines through the centre (Dn)."));
    linha->addWidget(OrdemDaRoseta);
    linha->addWidget(EspelhosDaRoseta);
    auto *escolha = new QWidgetAction(MenuDaRoseta);
    escolha->setDefaultWidget(painel);
    MenuDaRoseta->addAction(escolha);
    FazRoseta = MenuDaRoseta->addAction(QString());
    FazRoseta->setObjectName(QStringLiteral("FazRoseta"));
    connect(FazRoseta, &QAction::triggered, this, [this] { GrupoClick(RosetaEscolhida()); });
    // The pattern follows the order and the check as they change.
    connect(OrdemDaRoseta, &QSpinBox::valueChanged, this,
            [this] { GrupoClick(RosetaEscolhida()); });
    connect(EspelhosDaRoseta, &QCheckBox::toggled, this, [this] { GrupoClick(RosetaEscolhida()); });

    // The button only opens its menu: its light stays the current pattern's.
    for (auto [b, menu] : {std::pair{Bordas, MenuDasBordas}, std::pair{Roseta, MenuDaRoseta}})
        connect(b, &QPushButton::clicked, this, [this, b, menu] {
            MostraGrupoAtual();
            menu->popup(b->mapToGlobal(QPoint(0, b->height())));
        });
}

void TForm1::AtualizaAcoes() {
    AcaoDesfazer->setEnabled(motor_.PodeDesfazer());
    AcaoRefazer->setEnabled(motor_.PodeRefazer());
    const tessamura::Caneta &c = motor_.CanetaAtual();
    BarraDaCaneta->Mostra(c);
    // Remembered for the next run, as it changes: a stroke changes the recent colours too.
    GuardaCaneta();
    AcaoMaisLarga->setEnabled(c.largura < tessamura::Caneta::LarguraMaxima);
    AcaoMaisFina->setEnabled(c.largura > tessamura::Caneta::LarguraMinima);
    AposMudanca();
}

void TForm1::AtualizaCursor() {
    const tessamura::Caneta &c = motor_.CanetaAtual();
    const tessamura::Ferramenta f = tessamura::FerramentaDe(c);
    Image1->setCursor(CursorDaCaneta(c.largura, devicePixelRatioF(), f));
    // On the canvas, the outline is the pen's width at the view's zoom.
    Vista->DefineFerramenta(f);
    Vista->DefineLarguraDaCaneta(c.largura);
}

std::optional<QString> TForm1::MostraDialogo(QFileDialog *dialogo) {
    if (!pasta_.isEmpty())
        dialogo->setDirectory(pasta_);
    // The dialog waits on the user, not the user on the program: no busy cursor over it.
    const int ocupado = ocupado_;
    for (int i = 0; i < ocupado; ++i)
        QGuiApplication::restoreOverrideCursor();
    const int resposta = dialogo->exec();
    for (int i = 0; i < ocupado; ++i)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    EscondeSobrasDoDialogo(dialogo);
    if (resposta != QDialog::Accepted || dialogo->selectedFiles().isEmpty())
        return std::nullopt;
    const QString nome = dialogo->selectedFiles().constFirst();
    pasta_ = QFileInfo(nome).absolutePath();
    return nome;
}

tessamura::Escala TForm1::PerguntaEscala(QSize tamanho, QSize reduzido) {
    const auto lados = [](QSize t) {
        return QStringLiteral("%1 \u00D7 %2").arg(t.width()).arg(t.height());
    };
    QMessageBox pergunta(QMessageBox::Question, QStringLiteral("Tessamura"),
                         QStringLiteral("Scale the picture to %1 so that its patterns repeat on "
                                        "the canvas?")
                             .arg(lados(reduzido)),
                         QMessageBox::NoButton, this);
    QPushButton *reduz = pergunta.addButton(QStringLiteral("Scale to %1").arg(lados(reduzido)),
                                            QMessageBox::AcceptRole);
    QPushButton *mantem =
        pergunta.addButton(QStringLiteral("Keep %1").arg(lados(tamanho)), QMessageBox::AcceptRole);
    // Escape (and the frame's close button) drops the load; that button is never shown.
    QPushButton *cancela = pergunta.addButton(QMessageBox::Cancel);
    cancela->hide();
    pergunta.setEscapeButton(cancela);
    pergunta.setDefaultButton(reduz);
    pergunta.exec();
    if (pergunta.clickedButton() == reduz)
        return tessamura::Escala::Reduz;
    if (pergunta.clickedButton() == mantem)
        return tessamura::Escala::Mantem;
    return tessamura::Escala::Cancela;
}

void TForm1::EscondeSobrasDoDialogo(QFileDialog *dialogo) {
    // Return in the name field closes the dialog while the list of names that complete it may
    // still show. That list is a window of its own, not the dialog's child, so closing the
    // dialog leaves it over the canvas until the next click.
    for (QCompleter *completa : dialogo->findChildren<QCompleter *>())
        if (completa->popup()->isVisible())
            completa->popup()->hide();
}

void TForm1::Atualiza() {
    Image1->update();
    Vista->Atualiza();
}

void TForm1::Executa(const std::function<std::optional<QString>()> &operacao) {
    std::optional<QString> erro;
    {
        const CursorOcupado ocupado(ocupado_);
        erro = operacao();
    }
    Atualiza();
    AtualizaAcoes();
    if (erro)
        MostraErro(*erro);
}

void TForm1::GrupoClick(int grupo) {
    // The press has toggled the button. Until the group is built (a failure shows a message
    // first), and after a failure, the lit button is the one of the group still current.
    MostraGrupoAtual();
    Executa([this, grupo] { return motor_.Clica(grupo); });
    MostraGrupoAtual();
}

namespace {

// Where each family's choice of smooth turns is remembered.
QString ChaveDasVoltasSuaves(tessamura::Familia f) {
    return f == tessamura::Familia::Rosetas ? QStringLiteral("smoothTurns/rosettes")
                                            : QStringLiteral("smoothTurns/hexagonal");
}

} // namespace

void TForm1::LeVoltasSuaves() {
    const QSettings ajustes = PreferenciasDoTessamura();
    for (const tessamura::Familia f : {tessamura::Familia::Rosetas, tessamura::Familia::Hexagonais})
        if (const QVariant v = ajustes.value(ChaveDasVoltasSuaves(f)); v.isValid())
            motor_.DefineSuave(f, v.toBool());
}

void TForm1::VoltasSuavesClick(bool suave) {
    const std::optional<tessamura::Familia> f = motor_.FamiliaAtual();
    if (!f)
        return;
    Executa([this, f, suave] { return motor_.DefineSuave(*f, suave); });
    PreferenciasDoTessamura().setValue(ChaveDasVoltasSuaves(*f), motor_.Suave(*f));
    MostraGrupoAtual();
}

void TForm1::SimetriaClick(bool mostra) {
    {
        // The first overlay of a hexagonal group works out which copies make its elements.
        const CursorOcupado ocupado(ocupado_);
        motor_.MostraSimetria(mostra);
    }
    Image2->update();
}

namespace {

// Shift draws a straight segment, held to multiples of 15 degrees with Ctrl too.
tessamura::Reta RetaDe(Qt::KeyboardModifiers teclas) {
    if (!(teclas & Qt::ShiftModifier))
        return tessamura::Reta::Nao;
    return teclas & Qt::ControlModifier ? tessamura::Reta::De15Em15 : tessamura::Reta::Livre;
}

// Ctrl+click, without Shift, takes a colour.
bool TomaCorCom(Qt::KeyboardModifiers teclas) {
    return (teclas & Qt::ControlModifier) && !(teclas & Qt::ShiftModifier);
}

} // namespace

void TForm1::Image1MouseDown(Botao Button, int X, int Y, Qt::KeyboardModifiers teclas) {
    const tessamura::Reta reta = RetaDe(teclas);
    if (Button == Botao::Esquerdo && TomaCorCom(teclas))
        TomaCor(motor_.CorDaMiniatura(X, Y));
    else if (Button == Botao::Direito) {
        // Documents and pictures alike, as Ctrl+O.
        std::optional<QString> nome;
        {
            const CursorOcupado ocupado(ocupado_);
            nome = EscolheArquivoParaAbrir()();
        }
        if (nome)
            AbreArquivo(*nome);
    } else if (Button == Botao::Esquerdo && motor_.CanetaAtual().balde &&
               reta == tessamura::Reta::Nao)
        PreencheNaMiniatura(X, Y);
    else
        MostraRisco(motor_.Image1MouseDown(Button, X, Y, Image1->pressao(), reta));
}

void TForm1::MostraRisco(const tessamura::Falha &falha) {
    // Only what the move changed is painted, when the window next paints: the segment on the
    // thumbnail, and the canvas where its motif pixels show.
    Image1->update(motor_.UltimoRisco());
    Vista->MostraMudanca(motor_.UltimaMudancaNaTela());
    if (falha)
        MostraErro(*falha);
}

void TForm1::Image1MouseMove(int X, int Y) {
    MostraRisco(motor_.Image1MouseMove(X, Y, Image1->pressao(), RetaDe(Image1->teclas())));
}

void TForm1::Image1MouseUp() {
    MostraRisco(motor_.Image1MouseUp());
    AtualizaAcoes();
}

void TForm1::Image2MouseDown(Botao Button, int X, int Y, Qt::KeyboardModifiers teclas) {
    Image2MouseDown(Button, QPointF(X, Y), teclas);
}

void TForm1::Image2MouseDown(Botao Button, QPointF ponto, Qt::KeyboardModifiers teclas) {
    const tessamura::Reta reta = RetaDe(teclas);
    if (Button == Botao::Esquerdo && TomaCorCom(teclas)) {
        const QPoint p = tessamura::Rasterizador::PixelDe(ponto);
        TomaCor(motor_.CorDaTela(p.x(), p.y()));
    } else if (Button == Botao::Direito)
        Executa([this, Button] { return motor_.Image2MouseDown(Button); });
    else if (Button == Botao::Esquerdo && motor_.CanetaAtual().balde &&
             reta == tessamura::Reta::Nao)
        PreencheNaTela(ponto);
    else
        MostraRisco(motor_.Image2MouseDown(Button, ponto, Image2->pressao(), reta));
}

void TForm1::Image2MouseMove(int X, int Y) {
    Image2MouseMove(QPointF(X, Y));
}

void TForm1::Image2MouseMove(QPointF ponto) {
    MostraRisco(motor_.Image2MouseMove(ponto, Image2->pressao(), RetaDe(Image2->teclas())));
}

void TForm1::Image2MouseUp() {
    MostraRisco(motor_.Image2MouseUp());
    AtualizaAcoes();
}

void TForm1::Desfaz() {
    MostraDesfeito(motor_.Desfaz());
}

void TForm1::Refaz() {
    MostraDesfeito(motor_.Refaz());
}

void TForm1::MostraDesfeito(const tessamura::Falha &falha) {
    // What came back is painted where it changed, as a stroke is: a stroke's pixels, or both
    // pictures whole for a load or a new motif.
    MostraRisco(falha);
    // Taking back an opened document brings back the pattern before it.
    MostraGrupoAtual();
    AtualizaAcoes();
}

void TForm1::NovoMotivo() {
    const std::optional<PedidoDeMotivo> pedido = PerguntaNovoMotivo();
    if (!pedido)
        return;
    Executa([this, &pedido] {
        return motor_.NovoMotivo(pedido->embutido ? std::nullopt : std::optional(pedido->tamanho));
    });
}

void TForm1::EscolheCorDaCaneta() {
    tessamura::Caneta c = motor_.CanetaAtual();
    if (const auto cor = EscolheCor(QColor::fromRgb(c.cor))) {
        c.cor = cor->rgb();
        // A colour chosen is a colour to draw with.
        c.borracha = false;
        MudaCaneta(c);
    }
}

void TForm1::PreencheNaTela(QPointF ponto) {
    const tessamura::Caneta &c = motor_.CanetaAtual();
    MostraRisco(motor_.PreencheNaTela(ponto, c.preenchimento));
    AtualizaAcoes();
}

void TForm1::PreencheNaMiniatura(int X, int Y) {
    const tessamura::Caneta &c = motor_.CanetaAtual();
    MostraRisco(motor_.PreencheNaMiniatura(X, Y, c.preenchimento));
    AtualizaAcoes();
}

void TForm1::TomaCor(std::optional<QRgb> cor) {
    if (!cor)
        return;
    tessamura::Caneta c = motor_.CanetaAtual();
    c.cor = *cor;
    MudaCaneta(c);
}

void TForm1::MudaCaneta(const tessamura::Caneta &caneta) {
    motor_.DefineCaneta(caneta);
    AtualizaAcoes();
    AtualizaCursor();
}

void TForm1::GuardaCaneta() {
    const tessamura::Caneta &c = motor_.CanetaAtual();
    if (canetaGuardada_ && *canetaGuardada_ == c)
        return;
    canetaGuardada_ = c;
    QSettings ajustes = PreferenciasDoTessamura();
    ajustes.beginGroup(ChaveDaCaneta);
    ajustes.setValue("colour", QColor::fromRgb(c.cor).name());
    ajustes.setValue("recent", TextoDasCores(c.recentes));
    ajustes.setValue("tool", int(tessamura::FerramentaDe(c)));
    ajustes.setValue("width", c.largura);
    ajustes.setValue("soft", c.suave);
    ajustes.setValue("opacity", c.opacidade);
    ajustes.setValue("pressureWidth", c.pressao.naLargura);
    ajustes.setValue("pressureOpacity", c.pressao.naOpacidade);
    ajustes.setValue("leastWidth", c.pressao.larguraMinima);
    ajustes.setValue("curve", c.pressao.gama);
    ajustes.setValue("smoothing", c.suavizacao);
    ajustes.setValue("tolerance", c.preenchimento.tolerancia);
    ajustes.setValue("grow", c.preenchimento.cresce);
    ajustes.setValue("closeGaps", c.preenchimento.fechaFendas);
}

void TForm1::MudaTamanhoDaTela() {
    const std::optional<QSize> tamanho = PerguntaTamanhoDaTela();
    if (!tamanho)
        return;
    Executa([this, &tamanho] { return motor_.MudaTamanhoDaTela(*tamanho); });
}

void TForm1::SalvaTileComo() {
    const auto nome = EscolheArquivoDoTile();
    if (!nome)
        return;
    Executa([this, &nome] { return motor_.SalvaTile(*nome); });
}

void TForm1::dragEnterEvent(QDragEnterEvent *e) {
    AceitaComoCopia(e);
}

void TForm1::dragMoveEvent(QDragMoveEvent *e) {
    AceitaComoCopia(e);
}

void TForm1::dropEvent(QDropEvent *e) {
    if (!AceitaComoCopia(e))
        return;
    // Loaded once the drop has finished, so that the program that the file came from does not
    // wait on the load, or on a message about it.
    const QString nome = *ArquivoArrastado(e->mimeData());
    QMetaObject::invokeMethod(
        this, [this, nome] { AbreArquivo(nome); }, Qt::QueuedConnection);
}

void TForm1::resizeEvent(QResizeEvent *) {
    // The menu bar and the pen's tool bar across the top; below them Panel1 keeps its width
    // against the right edge, and Panel2 takes the rest. A panel taller than the room scrolls,
    // its scroll bar beside it rather than over its buttons.
    const int largura = width();
    const int menu = MenuBar->sizeHint().height();
    MenuBar->setGeometry(0, 0, largura, menu);
    const int barra = BarraDaCaneta->sizeHint().height();
    BarraDaCaneta->setGeometry(0, menu, largura, barra);
    const int topo = menu + barra, altura = std::max(0, height() - topo);
    const int conteudo = Panel1->childrenRect().bottom() + 6;
    const bool rola = conteudo > altura;
    const int painel =
        LarguraPanel1 + (rola ? Rolagem->verticalScrollBar()->sizeHint().width() : 0);
    Rolagem->setVerticalScrollBarPolicy(rola ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Rolagem->setGeometry(largura - painel, topo, painel, altura);
    Panel1->resize(LarguraPanel1, std::max(conteudo, altura));
    Panel2->setGeometry(0, topo, std::max(0, largura - painel), altura);
}
