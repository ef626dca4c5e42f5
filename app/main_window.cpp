#include "main_window.h"

#include "rosetas.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QShortcut>
#include <QWidgetAction>

#include <algorithm>
#include <utility>

using tessamura::Botao;

namespace {

Botao BotaoDe(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return Botao::Esquerdo;
    case Qt::RightButton:
        return Botao::Direito;
    case Qt::MiddleButton:
        return Botao::Meio;
    default:
        return Botao::Outro;
    }
}

// Position of a mouse event in whole pixels of the control.
QPoint Posicao(const QMouseEvent *e) {
    return e->position().toPoint();
}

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

// Nothing says otherwise what the two pictures do with the mouse: there is no menu.
const char *const DicaDaMiniatura =
    "The motif: draw on it with the left button.\n"
    "Right click or Ctrl+O loads a picture as the motif; so does dropping a picture file on the "
    "window.";
const char *const DicaDaTela =
    "The pattern: right click or Ctrl+S saves it as a BMP file; Ctrl+E saves its tile.";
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

} // namespace

TImage::TImage(QWidget *parent) : QWidget(parent) {
    // The control paints every pixel itself, so nothing behind it needs repainting first.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void TImage::paintEvent(QPaintEvent *e) {
    QPainter pintor(this);
    const QRect area = picture_ ? picture_->rect() : QRect();
    // Only the damaged part, and around a missing or smaller picture the window's background.
    for (const QRect &r : e->region() - area)
        pintor.fillRect(r, palette().window());
    // The marks repeat as the canvas repeats the cell; a region's rectangles never overlap, so
    // each takes its marks right after its pixels.
    const bool marcas = sobreposicao_ && !sobreposicao_->isNull();
    const int w = marcas ? sobreposicao_->width() : 0, h = marcas ? sobreposicao_->height() : 0;
    for (const QRect &r : e->region() & area) {
        pintor.drawImage(r.topLeft(), *picture_, r);
        if (marcas)
            for (int y = r.top() / h * h; y <= r.bottom(); y += h)
                for (int x = r.left() / w * w; x <= r.right(); x += w) {
                    const QRect copia = r & QRect(x, y, w, h);
                    pintor.drawImage(copia.topLeft(), *sobreposicao_, copia.translated(-x, -y));
                }
    }
}

void TImage::mousePressEvent(QMouseEvent *e) {
    if (OnMouseDown)
        OnMouseDown(BotaoDe(e->button()), Posicao(e).x(), Posicao(e).y());
}

void TImage::mouseMoveEvent(QMouseEvent *e) {
    if (OnMouseMove)
        OnMouseMove(Posicao(e).x(), Posicao(e).y());
}

void TImage::mouseReleaseEvent(QMouseEvent *e) {
    if (OnMouseUp)
        OnMouseUp(BotaoDe(e->button()), Posicao(e).x(), Posicao(e).y());
}

TForm1::TForm1(QWidget *parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Tessamura"));
    // The layout's position is the frame's, not the client area's: placed at the client area,
    // a window manager's title bar would start above the screen's top edge, out of reach.
    resize(775, 689);
    move(419, 4);
    // Room for the button panel, the thumbnail, the buttons below it and a little of the canvas.
    setMinimumSize(425, 855);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 0, 650, 689);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(650, 0, LarguraPanel1, 689);

    Image2 = new TImage(Panel2);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(QRect(QPoint(-8, 8), tessamura::TamanhoDaTela));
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
    OpenPictureDialog1->setNameFilters({tessamura::FiltroDeLeitura(), tr("All files (*)")});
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

    motor_.EscolheArquivoParaAbrir = [this] { return MostraDialogo(OpenPictureDialog1); };
    motor_.EscolheArquivoParaSalvar = [this] { return MostraDialogo(SavePictureDialog1); };
    MostraErro = [this](const QString &texto) {
        QMessageBox::warning(this, QStringLiteral("Tessamura"), texto);
    };
    PerguntaAoFechar = [this] { return PerguntaSeSalva(); };
    motor_.PerguntaEscala = [this](QSize tamanho, QSize reduzido) {
        return PerguntaEscala(tamanho, reduzido);
    };

    Image1->OnMouseDown = [this](Botao b, int x, int y) { Image1MouseDown(b, x, y); };
    Image1->OnMouseMove = [this](int x, int y) { Image1MouseMove(x, y); };
    Image1->OnMouseUp = [this](Botao, int, int) { Image1MouseUp(); };
    Image2->OnMouseDown = [this](Botao b, int, int) { Image2MouseDown(b); };

    // The keyboard's way to the right clicks: open a motif, save the canvas.
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this,
                  [this] { Image1MouseDown(Botao::Direito, 0, 0); });
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this,
                  [this] { Image2MouseDown(Botao::Direito); });
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this, [this] { SalvaTileComo(); });
    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), this, [this] { Simetria->toggle(); });
    // A picture file dropped anywhere on the window becomes the motif.
    setAcceptDrops(true);

    FormCreate();
    preparo_ = std::thread(tessamura::PreparaSimetria);
}

TForm1::~TForm1() {
    if (preparo_.joinable())
        preparo_.join();
}

void TForm1::FormCreate() {
    // The engine has already set up its state; the views show its pictures.
    Image1->setPicture(&motor_.Miniatura());
    Image2->setPicture(&motor_.Tela());
    // The symmetry's marks, laid over the canvas while they are on.
    Image2->setSobreposicao(&motor_.Sobreposicao());
    Image3->setPicture(&motor_.Motivo());
    MostraGrupoAtual();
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
    for (const tessamura::Grupo &g : tessamura::Grupos())
        Acende(botao(g.numero), &g == &atual);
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
    Image2->update();
}

void TForm1::Executa(const std::function<std::optional<QString>()> &operacao) {
    std::optional<QString> erro;
    {
        const CursorOcupado ocupado(ocupado_);
        erro = operacao();
    }
    Atualiza();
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

void TForm1::SimetriaClick(bool mostra) {
    {
        // The first overlay of a hexagonal group works out which copies make its elements.
        const CursorOcupado ocupado(ocupado_);
        motor_.MostraSimetria(mostra);
    }
    Image2->update();
}

void TForm1::Image1MouseDown(Botao Button, int X, int Y) {
    if (Button == Botao::Direito)
        Executa([this, Button, X, Y] { return motor_.Image1MouseDown(Button, X, Y); });
    else
        motor_.Image1MouseDown(Button, X, Y);
}

void TForm1::Image1MouseMove(int X, int Y) {
    const tessamura::Falha falha = motor_.Image1MouseMove(X, Y);
    // Only what the move changed is painted, when the window next paints: the segment on the
    // thumbnail, and the canvas where its motif pixels show.
    Image1->update(motor_.UltimoRisco());
    Image2->update(motor_.UltimaMudancaNaTela());
    if (falha)
        MostraErro(*falha);
}

void TForm1::Image1MouseUp() {
    motor_.Image1MouseUp();
}

void TForm1::Image2MouseDown(Botao Button) {
    if (Button == Botao::Direito)
        Executa([this, Button] { return motor_.Image2MouseDown(Button); });
}

QMessageBox::StandardButton TForm1::PerguntaSeSalva() {
    QMessageBox caixa(QMessageBox::Warning, QStringLiteral("Tessamura"),
                      QStringLiteral("Save the canvas before closing?"),
                      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    caixa.setInformativeText(QStringLiteral("A stroke or a loaded motif has not been saved; "
                                            "closing without saving loses it."));
    caixa.setDefaultButton(QMessageBox::Save);
    caixa.setEscapeButton(QMessageBox::Cancel);
    return QMessageBox::StandardButton(caixa.exec());
}

void TForm1::closeEvent(QCloseEvent *e) {
    if (!motor_.Alterado())
        return e->accept();
    switch (PerguntaAoFechar()) {
    case QMessageBox::Save:
        // The canvas's own save, dialog and all; the window closes only once it has saved.
        Image2MouseDown(Botao::Direito);
        return motor_.Alterado() ? e->ignore() : e->accept();
    case QMessageBox::Discard:
        return e->accept();
    default:
        return e->ignore();
    }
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
        this, [this, nome] { CarregaArquivo(nome); }, Qt::QueuedConnection);
}

void TForm1::CarregaArquivo(const QString &nome) {
    // The same load, checks and messages as a file chosen in the open dialog.
    Executa([this, &nome] { return motor_.CarregaMotivo(nome); });
}

void TForm1::resizeEvent(QResizeEvent *) {
    // Panel1 keeps its width against the right edge; Panel2 takes the rest.
    const int largura = width(), altura = height();
    Panel1->setGeometry(largura - LarguraPanel1, 0, LarguraPanel1, altura);
    Panel2->setGeometry(0, 0, std::max(0, largura - LarguraPanel1), altura);
}
