// tessamura-render: runs the engine without a window, as the program would after a button
// press, and writes the canvas, the cell and the thumbnail to files.
#include "engine.h"

#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <optional>

using namespace tessamura;

namespace {

constexpr int ErroDeUso = 2;
constexpr int Falha = 1;

const char *const Uso =
    "usage: tessamura-render [--motif FILE] [--group G] [--out FILE] [--cell FILE]\n"
    "                        [--thumbnail FILE] [--size WxH] [--list] [--help]\n"
    "\n"
    "Builds the pattern of group G (a number 1-17, a button name such as Mobius or D222,\n"
    "or a caption such as \"Möbius\" or \"D2(22)\"; default 1) from the built-in motif or\n"
    "from FILE, as the window's button does, and writes the canvas (--out), the cell\n"
    "(--cell; for group 1 the motif) and the thumbnail with its shading (--thumbnail),\n"
    "each in the format that its extension names (bmp: 24-bit). --size sets the canvas\n"
    "size (default 1200x1000). --list prints the seventeen groups.\n"
    "\n"
    "--group all writes to --out a contact sheet: the seventeen patterns side by side,\n"
    "each a captioned tile of 320x320 pixels of its canvas.\n";

void Erro(const QString &texto) {
    std::fprintf(stderr, "tessamura-render: %s\n", texto.toLocal8Bit().constData());
}

// Writes a picture in the format its extension names; bmp always as 24-bit.
std::optional<QString> Grava(const QImage &imagem, const QString &nome) {
    const QString ext = QFileInfo(nome).suffix().toLower();
    if (ext == QLatin1String("bmp"))
        return SalvaBmp(imagem, nome);
    const QByteArray formato = ext == QLatin1String("jpg") ? QByteArray("jpeg") : ext.toLatin1();
    if (ext.isEmpty() || !QImageWriter::supportedImageFormats().contains(formato))
        return QStringLiteral("cannot tell a picture format from the name");
    QSaveFile arquivo(nome);
    if (!arquivo.open(QIODevice::WriteOnly))
        return arquivo.errorString();
    QImageWriter escritor(&arquivo, formato);
    if (!escritor.write(imagem)) {
        arquivo.cancelWriting();
        return escritor.errorString();
    }
    if (!arquivo.commit())
        return arquivo.errorString();
    return std::nullopt;
}

// The seventeen patterns of one motif side by side, each captioned with its button's caption.
std::optional<QString> FolhaDeContato(const QString &motivo, QImage *folha) {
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

} // namespace

int main(int argc, char *argv[]) {
    // Errors reach the user as one line of our own; the decoders' chatter would only repeat it.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // No window is ever shown; the offscreen platform is enough to draw the captions.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    QString motivo, saida, celula, miniatura, grupo = QStringLiteral("1");
    QSize tamanho(1200, 1000);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(Uso, stdout);
            return 0;
        }
        if (a == QLatin1String("--list")) {
            for (const Grupo &g : Grupos())
                std::printf("%d\t%s\t%s\n", g.numero, g.botao, g.legenda);
            return 0;
        }
        const bool comValor = a == QLatin1String("--motif") || a == QLatin1String("--group") ||
                              a == QLatin1String("--out") || a == QLatin1String("--cell") ||
                              a == QLatin1String("--thumbnail") || a == QLatin1String("--size");
        if (!comValor) {
            Erro(QStringLiteral("unknown option \"%1\" (see --help)").arg(a));
            return ErroDeUso;
        }
        if (i + 1 >= args.size()) {
            Erro(QStringLiteral("%1 needs a value (see --help)").arg(a));
            return ErroDeUso;
        }
        const QString valor = args[++i];
        if (a == QLatin1String("--motif"))
            motivo = valor;
        else if (a == QLatin1String("--group"))
            grupo = valor;
        else if (a == QLatin1String("--out"))
            saida = valor;
        else if (a == QLatin1String("--cell"))
            celula = valor;
        else if (a == QLatin1String("--thumbnail"))
            miniatura = valor;
        else {
            const auto m =
                QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(valor);
            if (!m.hasMatch() || m.captured(1).toInt() < 1 || m.captured(2).toInt() < 1) {
                Erro(QStringLiteral("bad --size \"%1\": expected WxH, e.g. 1200x1000").arg(valor));
                return ErroDeUso;
            }
            tamanho = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        }
    }
    if (grupo.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
        if (saida.isEmpty() || !celula.isEmpty() || !miniatura.isEmpty()) {
            Erro(QStringLiteral("--group all writes only --out, and needs it (see --help)"));
            return ErroDeUso;
        }
        QImage folha;
        if (const auto erro = FolhaDeContato(motivo, &folha)) {
            Erro(*erro);
            return Falha;
        }
        if (const auto erro = Grava(folha, saida)) {
            Erro(QStringLiteral("cannot write \"%1\": %2").arg(saida, *erro));
            return Falha;
        }
        return 0;
    }
    const Grupo *g = AchaGrupo(grupo);
    if (!g) {
        Erro(QStringLiteral("unknown group \"%1\" (see --list)").arg(grupo));
        return ErroDeUso;
    }

    Motor motor;
    motor.s.TamanhoTela = tamanho;
    QString aviso;
    motor.Avisa = [&aviso](const QString &texto) { aviso = texto; };
    if (!motivo.isEmpty() && !motor.CarregaMotivo(motivo)) {
        Erro(aviso);
        return Falha;
    }
    motor.Clica(g->numero);
    if (!aviso.isEmpty()) {
        Erro(aviso);
        return Falha;
    }

    const QImage &imagemCelula = g->numero == 1 ? motor.s.Image3 : CelulaCompleta(motor.s);
    const std::pair<const QString *, const QImage *> saidas[] = {
        {&saida, &motor.s.Tela()}, {&celula, &imagemCelula}, {&miniatura, &motor.s.Image1}};
    for (const auto &[nome, imagem] : saidas) {
        if (nome->isEmpty())
            continue;
        if (imagem->isNull()) {
            Erro(QStringLiteral("cannot write \"%1\": the picture is empty").arg(*nome));
            return Falha;
        }
        if (const auto erro = Grava(*imagem, *nome)) {
            Erro(QStringLiteral("cannot write \"%1\": %2").arg(*nome, *erro));
            return Falha;
        }
    }
    return 0;
}
