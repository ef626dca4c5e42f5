// tessamura-render: runs the engine without a window, as the program would after a button
// press, and writes the canvas, the cell and the thumbnail to files.
#include "diagnostics.h"
#include "engine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>

using namespace tessamura;

namespace {

constexpr int ErroDeUso = 2;
constexpr int Falha = 1;

const char *const Uso =
    "usage: tessamura-render [--motif FILE] [--fit] [--group G] [--out FILE] [--cell FILE]\n"
    "                        [--thumbnail FILE] [--size WxH] [--list] [--help]\n"
    "\n"
    "Builds the pattern of group G (a number 1-17, a button name such as Mobius or D222,\n"
    "or a caption such as \"Möbius\" or \"D2(22)\"; default 1) from the built-in motif or\n"
    "from FILE, as the window's button does, and writes the canvas (--out), the cell\n"
    "(--cell; for group 1 the motif) and the thumbnail with its shading (--thumbnail),\n"
    "each in the format that its extension names (bmp: 24-bit). --size sets the canvas\n"
    "size (default 1200x1000). --list prints the seventeen groups.\n"
    "\n"
    "FILE is read upright, as its orientation records, in the format that its extension\n"
    "names or, without an extension, as its content shows; at most 1 GiB at 4 bytes a\n"
    "pixel. --fit shrinks a motif larger than %1x%2 to the largest size with its\n"
    "proportions that fits %1x%2, each pixel the average of the area it covers, so that\n"
    "its patterns repeat on the canvas.\n"
    "Formats read:    %3\n"
    "Formats written: %4\n"
    "\n"
    "--group all writes to --out a contact sheet: the seventeen patterns side by side,\n"
    "each a captioned tile of 320x320 pixels of its canvas.\n";

// The usage with the formats of the table that the loader and the writer go by.
QByteArray TextoDeUso() {
    return QString::fromUtf8(Uso)
        .arg(CaixaDoMotivo.width())
        .arg(CaixaDoMotivo.height())
        .arg(ExtensoesQueLe().join(QLatin1Char(' ')), ExtensoesQueGrava().join(QLatin1Char(' ')))
        .toLocal8Bit();
}

void Erro(const QString &texto) {
    std::fprintf(stderr, "tessamura-render: %s\n", texto.toLocal8Bit().constData());
}

// Writes a picture in the format its extension names; bmp always as 24-bit.
std::optional<QString> Grava(const QImage &imagem, const QString &nome) {
    const QString ext = QFileInfo(nome).suffix().toLower();
    if (ext == QLatin1String("bmp"))
        return SalvaBmp(imagem, nome);
    const QByteArray formato = FormatoParaGravar(nome);
    if (formato.isEmpty())
        return QStringLiteral("cannot tell a picture format from the name");
    QSaveFile arquivo(nome);
    if (!arquivo.open(QIODevice::WriteOnly))
        return arquivo.errorString();
    QImageWriter escritor(&arquivo, formato);
    bool escreveu;
    {
        const CalaDecodificadores cala; // libpng reports a failed write on stderr as well
        escreveu = escritor.write(imagem);
    }
    if (!escreveu) {
        arquivo.cancelWriting();
        return escritor.error() == QImageWriter::UnsupportedFormatError
                   ? QStringLiteral("no writer for %1 pictures is installed")
                         .arg(QString::fromLatin1(formato))
                   : escritor.errorString();
    }
    if (!arquivo.commit())
        return arquivo.errorString();
    return std::nullopt;
}

// A motor that shrinks a motif too large to repeat on the canvas when `reduz` is set, and
// otherwise keeps it as it is.
void RespondeEscala(Motor &motor, bool reduz) {
    motor.PerguntaEscala = [reduz](QSize, QSize) { return reduz ? Escala::Reduz : Escala::Mantem; };
}

// The seventeen patterns of one motif side by side, each captioned with its button's caption.
std::optional<QString> FolhaDeContato(const QString &motivo, bool reduz, QImage *folha) {
    constexpr int Lado = 320, Legenda = 34, Margem = 12, Colunas = 6;
    const int linhas = (int(Grupos().size()) + Colunas - 1) / Colunas;
    *folha = QImage(Margem + Colunas * (Lado + Margem), Margem + linhas * (Lado + Legenda + Margem),
                    QImage::Format_RGB32);
    folha->fill(QColor(0x2b, 0x2d, 0x31));
    QPainter pintor(folha);
    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setPixelSize(20);
    pintor.setFont(fonte);
    pintor.setPen(QColor(0xee, 0xee, 0xee));
    for (const Grupo &g : Grupos()) {
        Motor motor;
        RespondeEscala(motor, reduz);
        motor.s.TamanhoTela = QSize(Lado, Lado);
        QString aviso;
        motor.Avisa = [&aviso](const QString &texto) { aviso = texto; };
        if (!motivo.isEmpty() && !motor.CarregaMotivo(motivo))
            return aviso;
        motor.Clica(g.numero);
        if (!aviso.isEmpty())
            return aviso;
        const int i = g.numero - 1;
        const QPoint canto(Margem + (i % Colunas) * (Lado + Margem),
                           Margem + (i / Colunas) * (Lado + Legenda + Margem));
        pintor.drawImage(canto, motor.s.Tela());
        pintor.drawText(QRect(canto.x(), canto.y() + Lado, Lado, Legenda), Qt::AlignCenter,
                        QStringLiteral("%1  %2").arg(g.numero).arg(QString::fromUtf8(g.legenda)));
    }
    return std::nullopt;
}

// What the command line asks for.
struct Pedido {
    QString motivo, saida, celula, miniatura, grupo = QStringLiteral("1");
    QSize tamanho{1200, 1000};
    bool ajuda = false, lista = false, cabe = false;
};

// The largest canvas: 2 GiB at four bytes a pixel, the bound that the cells keep too.
constexpr qint64 MaxPixelsTela = std::numeric_limits<int32_t>::max() / 4;

// Reads --size's value WxH; on failure returns the message.
std::optional<QString> LeTamanho(const QString &valor, QSize *tamanho) {
    const auto m = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(valor);
    if (!m.hasMatch())
        return QStringLiteral("bad --size \"%1\": expected WxH, e.g. 1200x1000").arg(valor);
    bool okW = false, okH = false;
    const qint64 w = m.captured(1).toLongLong(&okW), h = m.captured(2).toLongLong(&okH);
    if (okW && okH && (w < 1 || h < 1))
        return QStringLiteral("bad --size \"%1\": width and height must be at least 1").arg(valor);
    if (!okW || !okH || w > MaxPixelsTela || h > MaxPixelsTela || w * h > MaxPixelsTela)
        return QStringLiteral("--size \"%1\" is too large: a canvas holds at most %2 pixels "
                              "(2 GiB at 4 bytes a pixel), e.g. 23170x23170")
            .arg(valor)
            .arg(MaxPixelsTela);
    *tamanho = QSize(int(w), int(h));
    return std::nullopt;
}

// Reads the arguments after the program's name; on a usage error returns the message.
std::optional<QString> LeArgumentos(const QStringList &args, Pedido *p) {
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
        const std::pair<const char *, QString *> comValor[] = {
            {"--motif", &p->motivo}, {"--group", &p->grupo},         {"--out", &p->saida},
            {"--cell", &p->celula},  {"--thumbnail", &p->miniatura}, {"--size", nullptr}};
        const auto opcao = std::find_if(std::begin(comValor), std::end(comValor),
                                        [&](const auto &o) { return a == QLatin1String(o.first); });
        if (opcao == std::end(comValor))
            return QStringLiteral("unknown option \"%1\" (see --help)").arg(a);
        if (i + 1 >= args.size())
            return QStringLiteral("%1 needs a value (see --help)").arg(a);
        const QString &valor = args[++i];
        if (opcao->second)
            *opcao->second = valor;
        else if (const auto erro = LeTamanho(valor, &p->tamanho))
            return erro;
    }
    return std::nullopt;
}

int FolhaParaArquivo(const Pedido &p) {
    if (p.saida.isEmpty() || !p.celula.isEmpty() || !p.miniatura.isEmpty()) {
        Erro(QStringLiteral("--group all writes only --out, and needs it (see --help)"));
        return ErroDeUso;
    }
    QImage folha;
    if (const auto erro = FolhaDeContato(p.motivo, p.cabe, &folha)) {
        Erro(*erro);
        return Falha;
    }
    if (const auto erro = Grava(folha, p.saida)) {
        Erro(QStringLiteral("cannot write \"%1\": %2").arg(p.saida, *erro));
        return Falha;
    }
    return 0;
}

int PadraoParaArquivos(const Pedido &p, const Grupo &g) {
    Motor motor;
    RespondeEscala(motor, p.cabe);
    motor.s.TamanhoTela = p.tamanho;
    QString aviso;
    motor.Avisa = [&aviso](const QString &texto) { aviso = texto; };
    if (!p.motivo.isEmpty() && !motor.CarregaMotivo(p.motivo)) {
        Erro(aviso);
        return Falha;
    }
    motor.Clica(g.numero);
    if (!aviso.isEmpty()) {
        Erro(aviso);
        return Falha;
    }

    const QImage &imagemCelula = g.numero == 1 ? motor.s.Image3 : CelulaCompleta(motor.s);
    const std::pair<const QString *, const QImage *> saidas[] = {
        {&p.saida, &motor.s.Tela()}, {&p.celula, &imagemCelula}, {&p.miniatura, &motor.s.Image1}};
    for (const auto &[nome, imagem] : saidas) {
        if (nome->isEmpty())
            continue;
        if (imagem->isNull()) {
            Erro(QStringLiteral("cannot write \"%1\": not enough memory for a picture of that "
                                "size")
                     .arg(*nome));
            return Falha;
        }
        if (const auto erro = Grava(*imagem, *nome)) {
            Erro(QStringLiteral("cannot write \"%1\": %2").arg(*nome, *erro));
            return Falha;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    qInstallMessageHandler(MensagemDoQt);
    if (argc < 2) {
        std::fputs(TextoDeUso().constData(), stderr);
        return ErroDeUso;
    }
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
        for (const Grupo &g : Grupos())
            std::printf("%d\t%s\t%s\n", g.numero, g.botao, g.legenda);
        return 0;
    }
    if (pedido.grupo.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
        // The captions need fonts, and fonts a GUI platform; no window is ever shown, so the
        // offscreen one does, whatever the environment names for the user's windows.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return FolhaParaArquivo(pedido);
    }
    const Grupo *g = AchaGrupo(pedido.grupo);
    if (!g) {
        Erro(QStringLiteral("unknown group \"%1\" (see --list)").arg(pedido.grupo));
        return ErroDeUso;
    }
    // Pictures are read, built and written without any GUI platform: starting one costs more
    // than the whole pattern.
    QCoreApplication app(argc, argv);
    return PadraoParaArquivos(pedido, *g);
}
