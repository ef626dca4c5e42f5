// tessamura-render: runs the engine without a window, as the program would after a button
// press, and writes the canvas, the cell and the thumbnail to files.
#include "diagnostics.h"
#include "engine.h"
#include "openraster.h"
#include "poster.h"
#include "rosetas.h"
#include "sobreposicao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>

#include <unistd.h>

using namespace tessamura;

namespace {

constexpr int ErroDeUso = 2;
constexpr int Falhou = 1; // the exit code of any other failure
// The most dots per inch that --ppi takes: past the finest printers.
constexpr int MaiorPpi = 10000;

const char *const Uso =
    "usage: tessamura-render [--motif FILE] [--fit] [--group G] [--out FILE] [--cell FILE]\n"
    "                        [--thumbnail FILE] [--size WxH] [--ppi N] [--symmetry]\n"
    "                        [--elements FILE] [--smooth | --exact] [--document FILE]\n"
    "                        [--list] [--help]\n"
    "\n"
    "Builds the pattern of group G (a number 1-%5, a button name such as Mobius or D222,\n"
    "or a caption such as \"Möbius\" or \"D2(22)\"; default 1) from the built-in motif or\n"
    "from FILE, as the window's button does. G may also be a border, 19-25, by its caption\n"
    "(\"∞∞\" ... \"*22∞\"), its name (hop, step, sidle, spinning-hop, spinning-sidle, jump,\n"
    "spinning-jump) or its crystallographic name (p1, p11g, p1m1, p2, p2mg, p11m, p2mm): the\n"
    "cell repeated along one strip across the canvas's middle; or a rosette, C1-C60 (n-fold\n"
    "turns) or D1-D60 (with n mirrors), also as \"n•\" or \"*n•\" (D22, D33 and D42 are the\n"
    "groups of those buttons; the rosettes are 222, 233 and 242): one disc in the middle.\n"
    "It writes the canvas (--out), the cell\n"
    "(--cell; for group 1 the motif) and the thumbnail with its shading (--thumbnail),\n"
    "each in the format that its extension names (bmp: 24-bit). --size sets the canvas\n"
    "size (default %6x%7): PNG, TIFF, JPEG and BMP are written a row at a time, up to\n"
    "2147483647 pixels a side (JPEG 65500, BMP 4 GiB in all; TIFF past 4 GiB is BigTIFF),\n"
    "other formats up to 536870911 pixels in all (WebP 16383 a side). --ppi sets the\n"
    "resolution written into the files, 1 to %9 dots per inch (default %8). PNG, JPEG,\n"
    "TIFF and WebP files say that their colours are sRGB. --list prints the %5 groups,\n"
    "the borders and the rosettes.\n"
    "\n"
    "FILE is read upright, as its orientation records, in the format that its extension\n"
    "names or, without an extension, as its content shows; at most 1 GiB at 4 bytes a\n"
    "pixel. Its colours are converted to sRGB from the ICC profile or the HEIF colour box\n"
    "that it carries, if any. --fit shrinks a motif larger than %1x%2 to the largest size\n"
    "with its proportions that fits %1x%2, each pixel the average of the area it covers,\n"
    "so that its patterns repeat on the canvas. A Tessamura pattern (.ora) gives its motif\n"
    "and its pattern, which --group overrides; --document writes one (an OpenRaster file)\n"
    "of the motif and the pattern that the command builds, which the window opens as it\n"
    "was.\n"
    "Formats read:    %3\n"
    "Formats written: %4\n"
    "\n"
    "--symmetry draws over --out the pattern's mirrors (solid), glide axes (dashed), turn\n"
    "centres (a lens for 2, a triangle for 3, a square for 4, a hexagon for 6; a rosette's\n"
    "centre a polygon of its order, a circle for 1) and cell\n"
    "(dotted), as the window's Symmetry button shows them. --elements writes to FILE, as\n"
    "JSON, those that meet the canvas of --size, in its pixel coordinates: pixel (x, y) is the\n"
    "point (x, y), lines cut to the rectangle from (-1/2, -1/2) to (width - 1/2, height - 1/2).\n"
    "\n"
    "--smooth samples the turned copies of rosettes and of groups 13-17 smoothly: each of\n"
    "their pixels takes the motif at the exact point that the construction maps it to,\n"
    "between pixels; --exact gives the construction's own pixels. By default rosettes are\n"
    "smooth and groups 13-17 exact; the canvas, posters and the cell follow the choice.\n"
    "\n"
    "--group all writes to --out a contact sheet: the %5 patterns side by side,\n"
    "each a captioned tile of 320x320 pixels of its canvas. --group borders stacks the\n"
    "seven borders, each on a canvas of 960x240; --group rosettes shows C2-C8 and D1-D8,\n"
    "each on a canvas of 240x240.\n";

// The usage with the groups of the group tables and the formats of the table that the loader
// and the writer go by.
QByteArray TextoDeUso() {
    return QString::fromUtf8(Uso)
        .arg(CaixaDoMotivo.width())
        .arg(CaixaDoMotivo.height())
        .arg(ExtensoesQueLe().join(QLatin1Char(' ')), ExtensoesQueGrava().join(QLatin1Char(' ')))
        .arg(Grupos().size())
        .arg(TamanhoDaTela.width())
        .arg(TamanhoDaTela.height())
        .arg(PpiPadrao)
        .arg(MaiorPpi)
        .toLocal8Bit();
}

void Erro(const QString &texto) {
    std::fprintf(stderr, "tessamura-render: %s\n", texto.toLocal8Bit().constData());
}

// A motor that shrinks a motif too large to repeat on the canvas when `reduz` is set, and
// otherwise keeps it as it is.
void RespondeEscala(Motor &motor, bool reduz) {
    motor.PerguntaEscala = [reduz](QSize, QSize) { return reduz ? Escala::Reduz : Escala::Mantem; };
}

// A contact sheet: which patterns, on canvases of what size, in how many columns. An empty
// place (0) starts the next row.
struct Folha {
    std::vector<int32_t> numeros;
    QSize tela;
    int colunas;
};

// The sheets that --group names: "all" the buttons' eighteen groups, "borders" the seven
// borders stacked, "rosettes" C2 to C8 above D1 to D8.
std::optional<Folha> FolhaChamada(const QString &nome) {
    const auto e = [&nome](const char *n) {
        return nome.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
    };
    Folha f;
    if (e("all")) {
        for (const Grupo &g : Grupos())
            f.numeros.push_back(g.numero);
        return Folha{f.numeros, {320, 320}, 6};
    }
    if (e("borders")) {
        for (int32_t n = 19; n <= 25; ++n)
            f.numeros.push_back(n);
        return Folha{f.numeros, {960, 240}, 1};
    }
    if (e("rosettes")) {
        for (int32_t n = 2; n <= 8; ++n)
            f.numeros.push_back(NumeroDaRoseta(n, false));
        f.numeros.push_back(0);
        for (int32_t n = 1; n <= 8; ++n)
            f.numeros.push_back(NumeroDaRoseta(n, true));
        return Folha{f.numeros, {240, 240}, 8};
    }
    return std::nullopt;
}

// The caption under a pattern: its number and caption, and a border's name.
QString LegendaDe(const Grupo &g) {
    QString texto = QStringLiteral("%1  %2").arg(g.numero).arg(QString::fromUtf8(g.legenda));
    if (g.disposicao == Disposicao::Faixa)
        texto += QStringLiteral("  ") + QString::fromUtf8(g.botao);
    return texto;
}

// The engine's choice of smooth turns as --smooth or --exact asks.
void AplicaSuave(Motor &motor, std::optional<bool> suave) {
    if (!suave)
        return;
    for (const Familia f : {Familia::Rosetas, Familia::Hexagonais})
        motor.DefineSuave(f, *suave);
}

// The patterns of the sheet for one motif side by side, each captioned; with `simetria`, each
// with its symmetry drawn over it.
Falha FolhaDeContato(const Folha &f, const QString &motivo, bool reduz, bool simetria,
                     std::optional<bool> suave, QImage *folha) {
    constexpr int Legenda = 34, Margem = 12;
    const int largura = f.tela.width(), altura = f.tela.height(), Colunas = f.colunas;
    // Each pattern's place, row by row.
    std::vector<std::pair<int32_t, QPoint>> lugares;
    int coluna = 0, linha = 0;
    for (int32_t numero : f.numeros) {
        if (numero == 0 || coluna == Colunas) {
            coluna = 0;
            ++linha;
            if (numero == 0)
                continue;
        }
        lugares.push_back({numero, QPoint(Margem + coluna * (largura + Margem),
                                          Margem + linha * (altura + Legenda + Margem))});
        ++coluna;
    }
    const int linhas = linha + 1;
    *folha = QImage(Margem + Colunas * (largura + Margem),
                    Margem + linhas * (altura + Legenda + Margem), QImage::Format_RGB32);
    folha->fill(QColor(0x2b, 0x2d, 0x31));
    QPainter pintor(folha);
    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setPixelSize(20);
    pintor.setFont(fonte);
    pintor.setPen(QColor(0xee, 0xee, 0xee));
    for (const auto &[numero, canto] : lugares) {
        const Grupo &g = *GrupoDe(numero);
        Motor motor(f.tela);
        AplicaSuave(motor, suave);
        RespondeEscala(motor, reduz);
        if (!motivo.isEmpty())
            if (auto erro = motor.CarregaMotivo(motivo))
                return erro;
        if (auto erro = motor.Clica(g.numero))
            return erro;
        pintor.drawImage(canto, motor.Tela());
        if (simetria) {
            pintor.save();
            pintor.setClipRect(QRect(canto, motor.Tela().size()));
            pintor.translate(canto);
            DesenhaSimetria(pintor, motor.Simetria(), AreaDaFigura(QSizeF(motor.Tela().size())));
            pintor.restore();
        }
        pintor.drawText(QRect(canto.x(), canto.y() + altura, largura, Legenda), Qt::AlignCenter,
                        LegendaDe(g));
    }
    return std::nullopt;
}

// What the command line asks for.
struct Pedido {
    QString motivo, saida, celula, miniatura, elementos, documento, grupo = QStringLiteral("1");
    bool grupoDado = false; // --group was given: it overrides a document's pattern
    qint64 largura = TamanhoDaTela.width(), altura = TamanhoDaTela.height(); // of --out
    int ppi = PpiPadrao;
    bool ajuda = false, lista = false, cabe = false, simetria = false;
    // --smooth or --exact for every family; each family's own default when neither is given.
    std::optional<bool> suave;
};

// Reads --ppi's value; on failure returns the message.
Falha LePpi(const QString &valor, Pedido *p) {
    bool ok = false;
    const int ppi = valor.toInt(&ok);
    if (!ok || ppi < 1 || ppi > MaiorPpi)
        return QStringLiteral("bad --ppi \"%1\": expected dots per inch from 1 to %2")
            .arg(valor)
            .arg(MaiorPpi);
    p->ppi = ppi;
    return std::nullopt;
}

// Reads --size's value WxH; on failure returns the message. What a format holds is checked
// once the output's name is known.
Falha LeTamanho(const QString &valor, Pedido *p) {
    const auto m = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(valor);
    if (!m.hasMatch())
        return QStringLiteral("bad --size \"%1\": expected WxH, e.g. %2x%3")
            .arg(valor)
            .arg(TamanhoDaTela.width())
            .arg(TamanhoDaTela.height());
    bool okW = false, okH = false;
    const qint64 w = m.captured(1).toLongLong(&okW), h = m.captured(2).toLongLong(&okH);
    if (okW && okH && (w < 1 || h < 1))
        return QStringLiteral("bad --size \"%1\": width and height must be at least 1").arg(valor);
    if (!okW || !okH || w > MaxLadoPoster || h > MaxLadoPoster)
        return QStringLiteral("--size \"%1\" is too large: a side holds at most %2 pixels")
            .arg(valor)
            .arg(MaxLadoPoster);
    p->largura = w;
    p->altura = h;
    return std::nullopt;
}

// Reads the arguments after the program's name; on a usage error returns the message.
Falha LeArgumentos(const QStringList &args, Pedido *p) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            p->ajuda = true;
            return std::nullopt;
        }
        if (a == QLatin1String("--list")) {
            p->lista = true;
            return std::nullopt;
        }
        if (a == QLatin1String("--fit")) {
            p->cabe = true;
            continue;
        }
        if (a == QLatin1String("--symmetry")) {
            p->simetria = true;
            continue;
        }
        if (a == QLatin1String("--smooth") || a == QLatin1String("--exact")) {
            const bool suave = a == QLatin1String("--smooth");
            if (p->suave && *p->suave != suave)
                return QStringLiteral("--smooth and --exact cannot both be given");
            p->suave = suave;
            continue;
        }
        const std::pair<const char *, QString *> comValor[] = {{"--motif", &p->motivo},
                                                               {"--group", &p->grupo},
                                                               {"--out", &p->saida},
                                                               {"--cell", &p->celula},
                                                               {"--size", nullptr},
                                                               {"--ppi", nullptr},
                                                               {"--thumbnail", &p->miniatura},
                                                               {"--elements", &p->elementos},
                                                               {"--document", &p->documento}};
        const auto opcao = std::find_if(std::begin(comValor), std::end(comValor),
                                        [&](const auto &o) { return a == QLatin1String(o.first); });
        if (opcao == std::end(comValor))
            return QStringLiteral("unknown option \"%1\" (see --help)").arg(a);
        if (i + 1 >= args.size())
            return QStringLiteral("%1 needs a value (see --help)").arg(a);
        const QString &valor = args[++i];
        p->grupoDado = p->grupoDado || opcao->second == &p->grupo;
        if (opcao->second)
            *opcao->second = valor;
        else if (const auto erro =
                     a == QLatin1String("--ppi") ? LePpi(valor, p) : LeTamanho(valor, p))
            return erro;
    }
    if (!p->saida.isEmpty())
        if (const auto erro = LimiteDoPoster(p->saida, p->largura, p->altura))
            return QStringLiteral("--size for \"%1\": %2").arg(p->saida, *erro);
    return std::nullopt;
}

int FolhaParaArquivo(const Pedido &p, const Folha &f) {
    if (p.saida.isEmpty() || !p.celula.isEmpty() || !p.miniatura.isEmpty() ||
        !p.elementos.isEmpty() || !p.documento.isEmpty()) {
        Erro(QStringLiteral("--group %1 writes only --out, and needs it (see --help)")
                 .arg(p.grupo.toLower()));
        return ErroDeUso;
    }
    QImage folha;
    if (const auto erro = FolhaDeContato(f, p.motivo, p.cabe, p.simetria, p.suave, &folha)) {
        Erro(*erro);
        return Falhou;
    }
    if (const auto erro = SalvaImagem(folha, p.saida, p.ppi)) {
        Erro(QStringLiteral("cannot write \"%1\": %2").arg(p.saida, *erro));
        return Falhou;
    }
    return 0;
}

// Writes the canvas of the pattern at the asked size, a row at a time, with a progress line
// on a terminal once it takes more than a second.
Falha GravaTela(Motor &motor, const Pedido &p, const QElapsedTimer &relogio) {
    ParteMostrada parte;
    if (const auto erro = motor.ParteQueMostra(p.largura, p.altura, &parte))
        return erro;
    std::optional<Progresso> progresso;
    if (isatty(STDERR_FILENO))
        progresso.emplace(
            QStringLiteral("tessamura-render: writing %1").arg(p.saida),
            [&relogio] { return relogio.elapsed() / 1000.0; },
            [](const QString &texto) {
                std::fputs(texto.toLocal8Bit().constData(), stderr);
                std::fflush(stderr);
            });
    const Avanco avanco = progresso ? Avanco(std::ref(*progresso)) : Avanco();
    // The symmetry is drawn over the rows a band at a time as they are made, so that a poster
    // takes no more memory for it than a band of its width.
    Camada camada;
    if (p.simetria)
        camada = [simetria = motor.SimetriaNaFigura(p.largura, p.altura),
                  largura = p.largura](qint64 y0, int n, QRgb *linhas, qsizetype passo) {
            return SobrepoeFaixa(simetria, largura, y0, n, linhas, passo);
        };
    const auto erro = SalvaPoster(parte, p.largura, p.altura, p.saida, avanco, p.ppi, camada);
    if (progresso)
        progresso->Termina();
    return erro;
}

// A number as JSON writes it: as few digits as say it to a millionth of a pixel.
QString Numero(double v) {
    QString texto = QString::number(v, 'f', 6);
    while (texto.endsWith(QLatin1Char('0')))
        texto.chop(1);
    if (texto.endsWith(QLatin1Char('.')))
        texto.chop(1);
    return texto == QLatin1String("-0") ? QStringLiteral("0") : texto;
}

QString Par(double x, double y) {
    return QStringLiteral("[%1, %2]").arg(Numero(x), Numero(y));
}

// Writes, as JSON, the elements of the pattern that meet a canvas of largura x altura.
Falha GravaElementos(Motor &motor, const Pedido &p, const Grupo &g) {
    const SimetriaDoPadrao s = motor.SimetriaNaFigura(p.largura, p.altura);
    // The cell that --cell writes: for a border or a rosette its tile, which the picture does
    // not repeat as a wallpaper's.
    Tamanhos t = motor.TamanhosDoBotao();
    const QSize celula = g.disposicao == Disposicao::Pavimento ? s.celula : g.Dimensiona(t);
    QSaveFile arquivo(p.elementos);
    if (!arquivo.open(QIODevice::WriteOnly))
        return arquivo.errorString();
    const auto escreve = [&](const QString &texto) { arquivo.write(texto.toUtf8()); };
    escreve(QStringLiteral("{\"group\": %1, \"caption\": \"%2\", \"symmetry\": \"%3\", "
                           "\"canvas\": [%4, %5], \"cell\": [%6, %7],\n \"elements\": [")
                .arg(g.numero)
                .arg(QString::fromUtf8(g.legenda), QString::fromUtf8(g.descricao.simetria))
                .arg(p.largura)
                .arg(p.altura)
                .arg(celula.width())
                .arg(celula.height()));
    bool primeiro = true;
    ElementosNaArea(
        s, AreaDaFigura(QSizeF(double(p.largura), double(p.altura))), [&](const Elemento &e) {
            QString linha;
            switch (e.tipo) {
            case TipoElemento::Espelho:
                linha = QStringLiteral("{\"kind\": \"mirror\", \"from\": %1, "
                                       "\"to\": %2}")
                            .arg(Par(e.de.x, e.de.y), Par(e.ate.x, e.ate.y));
                break;
            case TipoElemento::Deslizamento:
                linha = QStringLiteral("{\"kind\": \"glide\", \"from\": %1, "
                                       "\"to\": %2, \"shift\": %3}")
                            .arg(Par(e.de.x, e.de.y), Par(e.ate.x, e.ate.y),
                                 Par(e.desloca.x, e.desloca.y));
                break;
            case TipoElemento::Rotacao:
                linha = QStringLiteral("{\"kind\": \"rotation\", \"order\": %1, "
                                       "\"at\": %2}")
                            .arg(e.ordem)
                            .arg(Par(e.centro.x, e.centro.y));
                break;
            }
            escreve((primeiro ? QStringLiteral("\n  ") : QStringLiteral(",\n  ")) + linha);
            primeiro = false;
        });
    escreve(QStringLiteral("\n ]}\n"));
    if (!arquivo.commit())
        return arquivo.errorString();
    return std::nullopt;
}

int PadraoParaArquivos(const Pedido &p, const Grupo &g) {
    QElapsedTimer relogio;
    relogio.start();
    // The engine's own canvas is only what a window would show of the pattern; --out is made
    // apart from it, at any size, so the engine makes no canvas. Its maps are those of a canvas
    // of --out's size, up to the window's, which --out then reads.
    Motor motor(QSize(int(std::min<qint64>(p.largura, TamanhoDaTela.width())),
                      int(std::min<qint64>(p.altura, TamanhoDaTela.height()))),
                false);
    AplicaSuave(motor, p.suave);
    RespondeEscala(motor, p.cabe);
    bool documento = false;
    if (!p.motivo.isEmpty())
        if (const auto erro = motor.CarregaMotivo(p.motivo, &documento)) {
            Erro(*erro);
            return Falhou;
        }
    // A document brings its own pattern and way of sampling turned copies, which --group and
    // --smooth or --exact override.
    if (documento)
        AplicaSuave(motor, p.suave);
    if (!documento || p.grupoDado)
        if (const auto erro = motor.Clica(g.numero)) {
            Erro(*erro);
            return Falhou;
        }
    const Grupo &atual = motor.GrupoAtual();
    if (!p.saida.isEmpty())
        if (const auto erro = GravaTela(motor, p, relogio)) {
            Erro(QStringLiteral("cannot write \"%1\": %2").arg(p.saida, *erro));
            return Falhou;
        }
    if (!p.elementos.isEmpty())
        if (const auto erro = GravaElementos(motor, p, atual)) {
            Erro(QStringLiteral("cannot write \"%1\": %2").arg(p.elementos, *erro));
            return Falhou;
        }

    // The whole cell is made only when it is asked for: the canvas needs only its shown part.
    QImage tile;
    if (!p.celula.isEmpty())
        if (const Falha erro = motor.CelulaCompleta(&tile)) {
            Erro(QStringLiteral("cannot write \"%1\": %2").arg(p.celula, *erro));
            return Falhou;
        }
    const std::pair<const QString *, const QImage *> saidas[] = {
        {&p.celula, &tile}, {&p.miniatura, &motor.Miniatura()}};
    for (const auto &[nome, imagem] : saidas) {
        if (nome->isEmpty())
            continue;
        if (const Falha erro = SalvaImagem(*imagem, *nome, p.ppi)) {
            Erro(QStringLiteral("cannot write \"%1\": %2").arg(*nome, *erro));
            return Falhou;
        }
    }
    if (!p.documento.isEmpty()) {
        // The document keeps --size as its canvas's, where a canvas may be that size.
        Documento d = motor.DocumentoAtual();
        if (p.largura >= MenorLadoDaTela && p.largura <= MaiorLadoDaTela &&
            p.altura >= MenorLadoDaTela && p.altura <= MaiorLadoDaTela)
            d.tela = QSize(int(p.largura), int(p.altura));
        if (const Falha erro = GravaOpenRaster(d, motor.PadraoMostrado(), p.documento)) {
            Erro(QStringLiteral("cannot write \"%1\": %2").arg(p.documento, *erro));
            return Falhou;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    qInstallMessageHandler(MensagemDoQt);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    Pedido pedido;
    if (const auto erro = LeArgumentos(args, &pedido)) {
        Erro(*erro);
        return ErroDeUso;
    }
    if (pedido.ajuda) {
        std::fputs(TextoDeUso().constData(), stdout);
        return 0;
    }
    if (pedido.lista) {
        for (const Grupo &g : Padroes())
            std::printf("%d\t%s\t%s\n", g.numero, g.botao, g.legenda);
        return 0;
    }
    const std::optional<Folha> folha = FolhaChamada(pedido.grupo);
    const Grupo *g = folha ? nullptr : AchaGrupo(pedido.grupo);
    if (!folha && !g) {
        Erro(QStringLiteral("unknown group \"%1\" (see --list)").arg(pedido.grupo));
        return ErroDeUso;
    }
    if (pedido.saida.isEmpty() && pedido.celula.isEmpty() && pedido.miniatura.isEmpty() &&
        pedido.elementos.isEmpty() && pedido.documento.isEmpty()) {
        // Nothing to write: a run would build the pattern only to throw it away, silently.
        std::fputs(TextoDeUso().constData(), stderr);
        return ErroDeUso;
    }
    if (folha) {
        // The captions need fonts, and fonts a GUI platform; no window is ever shown, so the
        // offscreen one does, whatever the environment names for the user's windows.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return FolhaParaArquivo(pedido, *folha);
    }
    // Pictures are read, built and written without any GUI platform: starting one costs more
    // than the whole pattern.
    QCoreApplication app(argc, argv);
    return PadraoParaArquivos(pedido, *g);
}
