// Hostile picture files, cells too large to allocate and saves that fail: each gives one clear
// message and leaves the motif, thumbnail, canvas, cell and group exactly as they were.
#include "diagnostics.h"
#include "fixtures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace tessamura {
namespace {

using teste::EspacoAte;
using teste::EspacoUsado;
using teste::EsperaMesmoEstado;
using teste::ExecucaoSimples;
using teste::MotivoAleatorio;

// An engine in use: a stroke drawn into the motif, `grupo` pressed, the canvas paved.
void EmUso(Motor &m, int32_t grupo) {
    m.Image1MouseDown(Botao::Esquerdo, 10, 12);
    m.Image1MouseMove(60, 40);
    m.Image1MouseUp();
    ASSERT_FALSE(m.Clica(grupo));
    m.Image1MouseMove(5, 5);
    ASSERT_EQ(m.GrupoAtual().numero, grupo);
    ASSERT_FALSE(m.Tela().isNull());
}

// Exactly one message; it names `nome` and gives a reason besides the name.
void EsperaUmAvisoSobre(const std::vector<QString> &avisos, const QString &nome) {
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_TRUE(avisos[0].contains(nome)) << avisos[0].toStdString();
    const QString semNome = QString(avisos[0]).remove(nome).simplified();
    EXPECT_GE(semNome.size(), 30) << "no reason given: " << avisos[0].toStdString();
}

// ------------------------------------------------------------------------------------------
// Picture files, generated here: small, and the same on every run.

QImage Amostra() {
    return MotivoAleatorio(32, 32, 11);
}

QByteArray Escrita(const QImage &imagem, const char *formato) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, formato).write(imagem);
    return bytes;
}

// The bytes of v, most significant first (`grande`) or least.
template <typename T> QByteArray Bytes(T v, bool grande) {
    QByteArray b(sizeof(T), '\0');
    if (grande)
        qToBigEndian(v, b.data());
    else
        qToLittleEndian(v, b.data());
    return b;
}
QByteArray Be32(quint32 v) {
    return Bytes(v, true);
}
QByteArray Le32(quint32 v) {
    return Bytes(v, false);
}
QByteArray Le16(quint16 v) {
    return Bytes(v, false);
}

// The sample as a PNG whose header claims w x h pixels.
QByteArray PngQueDiz(int w, int h) {
    return teste::PngQueDiz(Escrita(Amostra(), "png"), w, h);
}

// An icon directory with one 32 x 32 entry holding a PNG; tipo 1 is an icon, 2 a cursor (whose
// entry holds the hot spot where an icon's holds planes and bit count).
QByteArray Icone(const QByteArray &png, quint16 tipo) {
    const QByteArray campos = tipo == 1 ? Le16(1) + Le16(32) : Le16(0) + Le16(0);
    return Le16(0) + Le16(tipo) + Le16(1) + QByteArray("\x20\x20\x00\x00", 4) + campos +
           Le32(png.size()) + Le32(22) + png;
}

// A Mac icon file with one 32 x 32 PNG element. Built by hand: the files that Qt's own icns
// writer makes carry a table of contents that its reader rejects.
QByteArray Icns(const QByteArray &png) {
    return "icns" + Be32(16 + png.size()) + "icp5" + Be32(8 + png.size()) + png;
}

QByteArray BmpQueDiz(int w, int h) {
    QByteArray b = Escrita(Amostra(), "bmp");
    qToLittleEndian<qint32>(w, b.data() + 18);
    qToLittleEndian<qint32>(h, b.data() + 22);
    return b;
}

// A JPEG frame header holds 16-bit sizes: 65535 is the most it can claim.
QByteArray JpegQueDiz(int w, int h) {
    QByteArray j = Escrita(Amostra(), "jpeg");
    const qsizetype sof = j.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        return {};
    qToBigEndian<quint16>(quint16(std::min(h, 65535)), j.data() + sof + 5);
    qToBigEndian<quint16>(quint16(std::min(w, 65535)), j.data() + sof + 7);
    return j;
}

QByteArray NetpbmQueDiz(const char *tipo, int w, int h) {
    const bool bits = QByteArray(tipo) == "P4";
    return QStringLiteral("%1\n%2 %3\n%4")
               .arg(tipo)
               .arg(w)
               .arg(h)
               .arg(bits ? "" : "255\n")
               .toLatin1() +
           QByteArray(64, '\x5a');
}

QByteArray XpmQueDiz(int w, int h) {
    return QStringLiteral("/* XPM */\nstatic const char *const x[] = {\n\"%1 %2 1 1\",\n"
                          "\"a c #FF0000\",\n\"aaaa\",\n};\n")
        .arg(w)
        .arg(h)
        .toLatin1();
}

struct Formato {
    const char *extensao;
    QByteArray (*valida)();             // a small picture that loads
    QByteArray (*queDiz)(int w, int h); // a file whose header claims w x h pixels
};

const Formato kFormatos[] = {
    {"bmp", [] { return Escrita(Amostra(), "bmp"); }, BmpQueDiz},
    {"png", [] { return Escrita(Amostra(), "png"); }, PngQueDiz},
    {"jpg", [] { return Escrita(Amostra(), "jpeg"); }, JpegQueDiz},
    {"ppm", [] { return Escrita(Amostra(), "ppm"); },
     [](int w, int h) { return NetpbmQueDiz("P6", w, h); }},
    {"pgm", [] { return Escrita(Amostra(), "pgm"); },
     [](int w, int h) { return NetpbmQueDiz("P5", w, h); }},
    {"pbm", [] { return Escrita(Amostra(), "pbm"); },
     [](int w, int h) { return NetpbmQueDiz("P4", w, h); }},
    {"xpm", [] { return Escrita(Amostra(), "xpm"); }, XpmQueDiz},
    {"ico", [] { return Escrita(Amostra(), "ico"); },
     [](int w, int h) { return Icone(PngQueDiz(w, h), 1); }},
    {"cur", [] { return Icone(Escrita(Amostra(), "png"), 2); },
     [](int w, int h) { return Icone(PngQueDiz(w, h), 2); }},
    {"icns", [] { return Icns(Escrita(Amostra(), "png")); },
     [](int w, int h) { return Icns(PngQueDiz(w, h)); }},
    {"heic", [] { return teste::Heif(Amostra(), false); },
     [](int w, int h) { return teste::HeifQueDiz(false, w, h); }},
    {"avif", [] { return teste::Heif(Amostra(), true); },
     [](int w, int h) { return teste::HeifQueDiz(true, w, h); }},
};

// A format, other than `f`'s, whose content the loader recognises.
const char *FormatoDeOutro(const Formato &f) {
    const QByteArray ext(f.extensao);
    return ext == "png" ? "bmp" : ext == "bmp" ? "jpeg" : "png";
}

// The smallest square-ish picture that decoding refuses: one row more than 1 GiB allows at four
// bytes a pixel.
QSize LogoAlemDoLimite() {
    return QSize(16384, int(LimiteDeDecodificacao / (4 * 16384)) + 1);
}

QByteArray Aleatorios(int n, uint32_t semente) {
    std::mt19937 gerador(semente);
    QByteArray b(n, '\0');
    for (char &c : b)
        c = char(gerador() & 0xFF);
    return b;
}

struct Hostil {
    const char *nome;
    QByteArray (*gera)(const Formato &);
};

const Hostil kHostis[] = {
    {"Empty", [](const Formato &) { return QByteArray(); }},
    {"CutInTheHeader", [](const Formato &f) { return f.valida().left(10); }},
    {"CutInThePixels",
     [](const Formato &f) {
         const QByteArray v = f.valida();
         return v.left(v.size() / 2);
     }},
    // A file whose content is another format is read as what it holds (see below), with that
    // format's checks: here BMP and JPEG content cut short, which Qt's decoders would take.
    {"AnotherFormatCutInItsPixels",
     [](const Formato &f) {
         const QByteArray outro = Escrita(Amostra(), FormatoDeOutro(f));
         return outro.left(outro.size() * 3 / 4);
     }},
    {"Claims100000x100000", [](const Formato &f) { return f.queDiz(100000, 100000); }},
    {"ClaimsJustPastTheDecodingLimit",
     [](const Formato &f) {
         const QSize t = LogoAlemDoLimite();
         return f.queDiz(t.width(), t.height());
     }},
    {"RandomBytes",
     [](const Formato &f) { return Aleatorios(600, qHash(QByteArray(f.extensao))); }},
};

// Everything written to the process's stderr while this lives, at the descriptor, so that
// what a library prints with its own fprintf shows as well.
class CapturaStderr {
  public:
    CapturaStderr() {
        std::fflush(stderr);
        guardado_ = dup(STDERR_FILENO);
        arquivo_ = std::tmpfile();
        if (guardado_ >= 0 && arquivo_)
            dup2(fileno(arquivo_), STDERR_FILENO);
    }
    ~CapturaStderr() { Restaura(); }
    QByteArray Texto() {
        Restaura();
        QByteArray texto;
        if (!arquivo_)
            return "(no capture)";
        std::rewind(arquivo_);
        char bloco[512];
        for (size_t n; (n = std::fread(bloco, 1, sizeof bloco, arquivo_)) > 0;)
            texto.append(bloco, qsizetype(n));
        return texto;
    }

  private:
    void Restaura() {
        if (guardado_ < 0)
            return;
        std::fflush(stderr);
        dup2(guardado_, STDERR_FILENO);
        close(guardado_);
        guardado_ = -1;
    }
    int guardado_ = -1;
    std::FILE *arquivo_ = nullptr;
};

class HostileFile : public testing::TestWithParam<std::tuple<int, int>> {
  protected:
    QTemporaryDir pasta;
    const Formato &formato() const { return kFormatos[std::get<0>(GetParam())]; }
    const Hostil &hostil() const { return kHostis[std::get<1>(GetParam())]; }
    QString Grava(const QString &nome, const QByteArray &bytes) const {
        QFile f(pasta.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return f.fileName();
    }
};

TEST_P(HostileFile, GivesOneMessageNamingItAndChangesNothing) {
    ASSERT_TRUE(pasta.isValid());
    // The intact picture loads, so what fails below fails for its damage alone.
    const QString intacta =
        Grava(QStringLiteral("intacta.%1").arg(formato().extensao), formato().valida());
    {
        Motor m;
        ASSERT_FALSE(m.CarregaMotivo(intacta));
        ASSERT_EQ(m.Motivo().size(), QSize(32, 32));
    }

    const QString nome = Grava(QStringLiteral("%1.%2").arg(hostil().nome, formato().extensao),
                               hostil().gera(formato()));
    Motor m;
    // Some group, different from case to case, with its cell built and the canvas paved.
    ASSERT_NO_FATAL_FAILURE(
        EmUso(m, 2 + (std::get<0>(GetParam()) * 7 + std::get<1>(GetParam())) % 16));
    const Retrato antes = teste::RetratoDe(m);
    std::vector<QString> avisos;
    m.EscolheArquivoParaAbrir = [&] { return std::optional(nome); };
    // Both programs route Qt's messages through this handler; with it, the user's terminal
    // hears nothing of the decoders' complaints (libpng writes its own, past Qt).
    const QtMessageHandler anterior = qInstallMessageHandler(MensagemDoQt);
    QByteArray terminal;
    {
        CapturaStderr captura;
        if (const auto erro = m.Image1MouseDown(Botao::Direito, 7, 8))
            avisos.push_back(*erro);
        terminal = captura.Texto();
    }
    qInstallMessageHandler(anterior);
    EXPECT_EQ(terminal.toStdString(), "");
    EsperaUmAvisoSobre(avisos, nome);
    EsperaMesmoEstado(m, antes);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, HostileFile,
                         testing::Combine(testing::Range(0, int(std::size(kFormatos))),
                                          testing::Range(0, int(std::size(kHostis)))),
                         [](const testing::TestParamInfo<std::tuple<int, int>> &info) {
                             return std::string(kFormatos[std::get<0>(info.param)].extensao) + "_" +
                                    kHostis[std::get<1>(info.param)].nome;
                         });

// A file whose content is a picture of another format than its extension names (the canvas is
// saved as BMP whatever the name) loads as that picture. Lossless content, so exactly.
class ContentOfAnotherFormat : public testing::TestWithParam<int> {};

TEST_P(ContentOfAnotherFormat, LoadsAsThePictureItHolds) {
    const Formato &f = kFormatos[GetParam()];
    const char *outro = QByteArray(f.extensao) == "png" ? "bmp" : "png";
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString nome = pasta.filePath(QStringLiteral("outro.%1").arg(f.extensao));
    QFile arquivo(nome);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    ASSERT_GT(arquivo.write(Escrita(Amostra(), outro)), 0);
    arquivo.close();
    Motor m;
    const auto erro = m.CarregaMotivo(nome);
    ASSERT_FALSE(erro) << erro->toStdString();
    EXPECT_EQ(m.Motivo(), Amostra()) << outro << " content named ." << f.extensao;
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, ContentOfAnotherFormat,
                         testing::Range(0, int(std::size(kFormatos))),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::string(kFormatos[info.param].extensao);
                         });

// The byte check that finds a BMP cut short, on files whose headers lie; a JPEG cut short is
// found by libjpeg itself, which the loader reads it with.
TEST(ByteChecks, WholeFilesPassAndFilesCutInTheirPixelsOrLyingAboutThemDoNot) {
    const QByteArray bmp = Escrita(Amostra(), "bmp"), jpeg = Escrita(Amostra(), "jpeg");
    const auto comCampo = [](QByteArray b, int onde, qint32 valor) {
        qToLittleEndian(valor, b.data() + onde);
        return b;
    };
    // Each case: its name, its bytes, and whether the check takes them for a whole BMP.
    const auto confere = [](const char *nome, const QByteArray &bytes, bool bmpCompleto) {
        SCOPED_TRACE(nome);
        EXPECT_EQ(BmpCompleto(bytes), bmpCompleto);
    };
    confere("whole BMP", bmp, true);
    confere("BMP one byte short", bmp.chopped(1), false);
    confere("BMP with its header alone", bmp.left(54), false);
    confere("BMP claiming one row more", comCampo(bmp, 22, 33), false);
    confere("BMP claiming a negative width", comCampo(bmp, 18, -32), false);
    // Row length times row count is past 64 bits.
    confere("BMP claiming 2^31 - 1 rows of 2^31 - 1 pixels at 64 bits",
            comCampo(comCampo(comCampo(bmp, 18, 0x7FFFFFFF), 22, 0x7FFFFFFF), 28, 64), false);
    confere("BMP whose pixels start past its end", comCampo(bmp, 10, 0x7FFFFFFF), false);
    confere("whole JPEG", jpeg, true);

    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const std::pair<const char *, QByteArray> jpegs[] = {
        {"whole JPEG", jpeg},
        {"JPEG without its end marker", jpeg.chopped(2)},
        {"JPEG cut in its scan", jpeg.left(jpeg.size() * 3 / 4)},
        {"JPEG with its headers alone", jpeg.left(jpeg.indexOf("\xFF\xDA") + 2)},
    };
    for (const auto &[nome, bytes] : jpegs) {
        SCOPED_TRACE(nome);
        QFile f(pasta.filePath(QStringLiteral("a.jpg")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
        f.close();
        QImage lida;
        const auto erro = CarregaImagem(f.fileName(), &lida);
        EXPECT_EQ(!erro, bytes == jpeg) << erro.value_or(QString()).toStdString();
    }
}

// ------------------------------------------------------------------------------------------
// A picture that the system has not the memory for.

TEST(NotEnoughMemory, APictureTheSystemCannotHoldGivesOneMessageAndChangesNothing) {
#ifdef TESSAMURA_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves address space of its own";
#endif
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // From small files (written with little compression, which is quick); the JPEG takes more
    // than Qt's decoders allow unless told otherwise (128 MB).
    const std::pair<const char *, QSize> casos[] = {{"jpg", {6000, 6000}}, {"png", {4000, 3000}}};
    for (const auto &[formato, tamanho] : casos) {
        SCOPED_TRACE(formato);
        const QString nome = pasta.filePath(QStringLiteral("grande.%1").arg(formato));
        {
            QImage grande(tamanho, QImage::Format_RGB32);
            grande.fill(qRgb(30, 90, 160));
            ASSERT_TRUE(grande.save(nome, nullptr, 90));
        }
        Motor m;
        ASSERT_NO_FATAL_FAILURE(EmUso(m, 3));
        const Retrato antes = teste::RetratoDe(m);
        std::vector<QString> avisos;
        {
            const EspacoAte limite(EspacoUsado() + 24 * 1024 * 1024);
            ASSERT_TRUE(limite.valido());
            if (const auto erro = m.CarregaMotivo(nome))
                avisos.push_back(*erro);
        }
        EsperaUmAvisoSobre(avisos, nome);
        if (!avisos.empty()) {
            EXPECT_TRUE(avisos[0].contains(
                QStringLiteral("not enough memory for a picture of %1 x %2 pixels")
                    .arg(tamanho.width())
                    .arg(tamanho.height())))
                << avisos[0].toStdString();
        }
        EsperaMesmoEstado(m, antes);
        // With the memory, the same file loads.
        const auto erro = m.CarregaMotivo(nome);
        EXPECT_FALSE(erro) << erro.value_or(QString()).toStdString();
        EXPECT_EQ(m.Motivo().size(), tamanho);
    }
}

// A canvas that cannot be had leaves the pattern unable to follow the pen: the first move says
// so, in one message, the moves after it say nothing more (the strokes still go into the motif),
// and the next press, with the memory, makes the pattern follow again.
// A canvas size that the memory cannot hold is refused in one line, and the canvas, its size and
// the pattern stay as they were; with the memory, the same size is had.
TEST(NotEnoughMemory, ACanvasSizeTheSystemCannotHoldChangesNothing) {
#ifdef TESSAMURA_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves address space of its own";
#endif
    Motor m;
    ASSERT_NO_FATAL_FAILURE(EmUso(m, 17));
    const Retrato antes = teste::RetratoDe(m);
    Falha f;
    {
        const EspacoAte limite(EspacoUsado() + 16 * 1024 * 1024); // 4K's canvas takes 33 MB
        ASSERT_TRUE(limite.valido());
        f = m.MudaTamanhoDaTela({3840, 2160});
    }
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->contains(QLatin1Char('\n')));
    EXPECT_TRUE(f->contains(QStringLiteral("memory")) && f->contains(QStringLiteral("3840 x 2160")))
        << f->toStdString();
    EXPECT_EQ(m.TamanhoDaTelaAtual(), TamanhoDaTela);
    EsperaMesmoEstado(m, antes);
    EXPECT_FALSE(m.MudaTamanhoDaTela({3840, 2160}));
    EXPECT_EQ(m.Tela().size(), QSize(3840, 2160));
}

TEST(NotEnoughMemory, APatternThatCannotFollowThePenSaysSoOnceAndThePressRecovers) {
#ifdef TESSAMURA_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves address space of its own";
#endif
    Motor m; // no canvas yet: the first move makes it
    std::vector<QString> avisos;
    {
        const EspacoAte limite(EspacoUsado() + 1024 * 1024); // the canvas takes 4.8 MB
        ASSERT_TRUE(limite.valido());
        m.Image1MouseDown(Botao::Esquerdo, 10, 10);
        for (int x = 11; x < 40; ++x)
            if (const Falha f = m.Image1MouseMove(x, 10))
                avisos.push_back(*f);
        m.Image1MouseUp();
    }
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("cannot follow the pen")) &&
                avisos[0].contains(QStringLiteral("memory")))
        << avisos[0].toStdString();
    EXPECT_TRUE(m.Tela().isNull());
    EXPECT_EQ(teste::Px(m.Motivo(), 30, 10), 0xFF000000u) << "the stroke is in the motif";
    ASSERT_FALSE(m.Clica(5));
    ASSERT_FALSE(m.Tela().isNull());
    EXPECT_FALSE(m.Image1MouseMove(50, 50));
    ExecucaoSimples simples;
    simples.Clica(m);
    EXPECT_EQ(m.Tela(), simples.tela) << "the pattern follows the motif again";
}

// ------------------------------------------------------------------------------------------
// A cell that cannot be allocated.

// A w x h motif that costs no memory: a read-only view of zero pages, which stay unbacked
// unless something reads them.
QImage MotivoSemMemoria(int w, int h) {
    const size_t bytes = size_t(w) * 4 * size_t(h);
    void *p = mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED)
        return {};
    struct Mapa {
        void *p;
        size_t n;
    };
    auto *mapa = new Mapa{p, bytes};
    const auto desfaz = [](void *info) {
        auto *m = static_cast<Mapa *>(info);
        munmap(m->p, m->n);
        delete m;
    };
    QImage motivo(static_cast<const uchar *>(p), w, h, qsizetype(w) * 4, QImage::Format_RGB32,
                  desfaz, mapa);
    if (motivo.isNull())
        desfaz(mapa);
    return motivo;
}

struct CelulaImpossivel {
    const char *nome;
    int32_t grupo;
    int largura, altura;
};

const CelulaImpossivel kCelulas[] = {
    // Four motifs side by side: 67 108 864 pixels, one more than a QImage row may hold.
    {"WiderThanAnyPicture", 8, 16'777'216, 1},
    // Side 3 x 5100: a cell of 17 667 x 30 600 pixels, just past 2 GiB.
    {"JustPastTwoGiB", 17, 8'900, 5'100},
    // Side 1.5 x 40 000: a cell of 69 282 x 120 000 pixels, 33 GB.
    {"MoreThanTheMachineHolds", 16, 40'000, 40'000},
};

class ImpossibleCell : public testing::TestWithParam<CelulaImpossivel> {};

// The canvas needs only the part of the cell it shows, so the button works whatever the cell's
// size; the whole cell, asked for on its own, is refused for its size, with the size in the
// message, and the state stays as the button left it.
TEST_P(ImpossibleCell, TheButtonWorksAndOnlyTheWholeCellIsRefused) {
    const CelulaImpossivel &c = GetParam();
    Motor m;
    ASSERT_NO_FATAL_FAILURE(EmUso(m, 5));
    // The motif's memory is never touched beyond what the current group's cell reads.
    ASSERT_FALSE(m.UsaMotivo(MotivoSemMemoria(c.largura, c.altura)));
    ASSERT_EQ(m.Motivo().size(), QSize(c.largura, c.altura));
    const auto falha = m.Clica(c.grupo);
    EXPECT_FALSE(falha.has_value()) << falha.value_or(QString()).toStdString();
    const Retrato depois = teste::RetratoDe(m);
    ASSERT_EQ(depois.grupo, c.grupo);
    ASSERT_TRUE(depois.mapa);
    const QSize celula = depois.mapa->celula;
    EXPECT_EQ(QSize(depois.mapa->indices.largura(), depois.mapa->indices.altura()),
              celula.boundedTo(TamanhoDaTela));
    EXPECT_TRUE(depois.celula.isNull()) << "no picture of the whole cell for the canvas";
    QImage inteira;
    const Falha erro = m.CelulaCompleta(&inteira);
    ASSERT_TRUE(erro);
    EXPECT_TRUE(inteira.isNull());
    EXPECT_TRUE(erro->contains(QStringLiteral("refused")) &&
                erro->contains(QStringLiteral("%1 x %2").arg(celula.width()).arg(celula.height())))
        << erro->toStdString();
    EXPECT_FALSE(erro->contains(QStringLiteral("memory"))) << erro->toStdString();
    EsperaMesmoEstado(m, depois);
}

INSTANTIATE_TEST_SUITE_P(Motifs, ImpossibleCell, testing::ValuesIn(kCelulas),
                         [](const testing::TestParamInfo<CelulaImpossivel> &info) {
                             return std::string(info.param.nome);
                         });

// ------------------------------------------------------------------------------------------
// Saves that fail.

// While this lives, files may not grow past `bytes`: a write beyond fails (EFBIG) as it would
// on a full disk, with SIGXFSZ ignored so that it is an error and not the end of the process.
class ArquivosAte {
  public:
    explicit ArquivosAte(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &antigo_);
        sinal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit novo = antigo_;
        novo.rlim_cur = std::min(bytes, antigo_.rlim_max);
        valido_ = setrlimit(RLIMIT_FSIZE, &novo) == 0;
    }
    ~ArquivosAte() {
        setrlimit(RLIMIT_FSIZE, &antigo_);
        std::signal(SIGXFSZ, sinal_);
    }
    bool valido() const { return valido_; }

  private:
    rlimit antigo_{};
    void (*sinal_)(int) = nullptr;
    bool valido_ = false;
};

// Whether this user may create files in `pasta` whatever its permissions say (root, or a
// process with CAP_DAC_OVERRIDE).
bool PermissoesNaoValem(const QString &pasta) {
    QFile sonda(pasta + QStringLiteral("/sonda"));
    if (!sonda.open(QIODevice::WriteOnly))
        return false;
    sonda.remove();
    return true;
}

enum class Gravacao { PastaInexistente, PastaSomenteLeitura, PaiEArquivo, EscritaParaNoMeio };

class FailedSave : public testing::TestWithParam<Gravacao> {
  protected:
    QTemporaryDir dir;
    const QByteArray anterior = Escrita(MotivoAleatorio(8, 8, 4), "bmp");

    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override {
        QFile::setPermissions(dir.filePath("protegida"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void Grava(const QString &caminho, const QByteArray &bytes) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QStringList Conteudo(const QString &pasta) {
        return QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                     QDir::NoDotAndDotDot);
    }
    static QByteArray Le(const QString &caminho) {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(cannot be read)");
    }
};

TEST_P(FailedSave, GivesOneMessageAndKeepsTheCanvasAndAnyOldFile) {
    // Where the save goes, whether a file is there already, and the folder that must not gain
    // anything (not even a temporary file).
    QString alvo, pastaVigiada;
    bool existente = false;
    int erro = 0; // the system's reason, which the message must give
    rlim_t limite = RLIM_INFINITY;
    switch (GetParam()) {
    case Gravacao::PastaInexistente:
        alvo = dir.filePath("falta/tela.bmp");
        pastaVigiada = dir.path();
        erro = ENOENT;
        break;
    case Gravacao::PastaSomenteLeitura: {
        const QString protegida = dir.filePath("protegida");
        ASSERT_TRUE(QDir(dir.path()).mkdir("protegida"));
        alvo = protegida + "/tela.bmp";
        Grava(alvo, anterior);
        existente = true;
        pastaVigiada = protegida;
        erro = EACCES;
        ASSERT_TRUE(QFile::setPermissions(protegida, QFile::ReadOwner | QFile::ExeOwner));
        if (PermissoesNaoValem(protegida)) {
            // Permission bits do not bind this user; /proc/sys/kernel takes no new files from
            // anyone, and unlike /proc itself its listing does not change while other
            // processes come and go.
            alvo = QStringLiteral("/proc/sys/kernel/tessamura-%1.bmp")
                       .arg(QCoreApplication::applicationPid());
            existente = false;
            pastaVigiada = QStringLiteral("/proc/sys/kernel"); // refused: EACCES, as above
        }
        break;
    }
    case Gravacao::PaiEArquivo:
        Grava(dir.filePath("nota.txt"), "not a folder");
        alvo = dir.filePath("nota.txt/tela.bmp");
        pastaVigiada = dir.path();
        erro = ENOTDIR;
        break;
    case Gravacao::EscritaParaNoMeio:
        alvo = dir.filePath("tela.bmp");
        Grava(alvo, anterior);
        existente = true;
        pastaVigiada = dir.path();
        limite = 64 * 1024; // the canvas takes 3.6 MB
        erro = EFBIG;
        break;
    }

    Motor m;
    ASSERT_NO_FATAL_FAILURE(EmUso(m, 13));
    const Retrato antes = teste::RetratoDe(m);
    const QStringList conteudoAntes = Conteudo(pastaVigiada);
    std::vector<QString> avisos;
    m.EscolheArquivoParaSalvar = [&] { return std::optional(alvo); };
    {
        ArquivosAte ate(limite);
        ASSERT_TRUE(ate.valido());
        if (const auto erro = m.Image2MouseDown(Botao::Direito))
            avisos.push_back(*erro);
    }
    EsperaUmAvisoSobre(avisos, alvo);
    if (!avisos.empty()) {
        EXPECT_TRUE(avisos[0].contains(QString::fromLocal8Bit(std::strerror(erro))))
            << "not the system's reason, " << std::strerror(erro) << ": "
            << avisos[0].toStdString();
    }
    EsperaMesmoEstado(m, antes);
    if (existente)
        EXPECT_EQ(Le(alvo), anterior) << "the old file was changed";
    else
        EXPECT_FALSE(QFileInfo::exists(alvo));
    EXPECT_EQ(Conteudo(pastaVigiada), conteudoAntes);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedSave,
                         testing::Values(Gravacao::PastaInexistente, Gravacao::PastaSomenteLeitura,
                                         Gravacao::PaiEArquivo, Gravacao::EscritaParaNoMeio),
                         [](const testing::TestParamInfo<Gravacao> &info) {
                             switch (info.param) {
                             case Gravacao::PastaInexistente:
                                 return "MissingFolder";
                             case Gravacao::PastaSomenteLeitura:
                                 return "ReadOnlyFolder";
                             case Gravacao::PaiEArquivo:
                                 return "ParentIsAFile";
                             case Gravacao::EscritaParaNoMeio:
                                 return "WriteFailsHalfway";
                             }
                             return "Unknown";
                         });

} // namespace
} // namespace tessamura
