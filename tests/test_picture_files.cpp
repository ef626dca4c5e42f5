// Pictures as phones and cameras store them: turned or mirrored by their orientation, HEIC and
// AVIF, large ones offered shrunk; files without an extension; the one table of formats.
#include "diagnostics.h"
#include "fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tessamura {
namespace {

using teste::EsperaMesmoEstado;
using teste::Heif;
using teste::MotivoAleatorio;
using teste::MotivoGradiente;
using teste::Px;

// Whether two colours differ by at most `tolerancia` in every channel.
bool Perto(QRgb a, QRgb b, int tolerancia) {
    // Alpha is not compared, so 0x00FFFFFF and 0xFFFFFFFF count as near; a test that cares about
    // alpha has to look at it some other way.
    return std::abs(qRed(a) - qRed(b)) <= tolerancia &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerancia &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerancia;
}

using Pasta = teste::ComPasta;

// Encodes into memory with Qt's writer for `formato`; a quality of -1 leaves the codec at its
// default. A failed write is reported but does not stop the test, and the bytes come back as they
// are, so several callers check for an empty result before they go on.
QByteArray Escrita(const QImage &imagem, const char *formato, int qualidade = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter escritor(&buffer, formato);
    escritor.setQuality(qualidade);
    EXPECT_TRUE(escritor.write(imagem)) << formato;
    return bytes;
}

// ------------------------------------------------------------------------------------------
// Orientation.

constexpr QRgb Vermelho = 0xFFFF0000, Verde = 0xFF00FF00, Azul = 0xFF0000FF, Amarelo = 0xFFFFFF00;

// 64 x 32 as stored: red at top left, green at top right, blue at bottom left, yellow at
// bottom right.
QImage Quadrantes() {
    QImage imagem(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            imagem.setPixel(x, y, y < 16 ? (x < 32 ? Vermelho : Verde) : (x < 32 ? Azul : Amarelo));
    return imagem;
}

// The Exif data in TIFF layout (big-endian) of one entry: Orientation.
QByteArray TiffComOrientacao(int o) {
    // The length is passed because the literal holds zero bytes, at which a plain conversion would
    // stop. The finished block has 18 + 4 + 4 = 26 bytes; the WebpExif test patches bytes by their
    // distance from the end, so a change of length here moves its targets.
    QByteArray t("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01", 18);
    t += char(0), t += char(o), t += QByteArray(2, '\0'); // the SHORT, padded to four bytes
    t += QByteArray(4, '\0');                             // no next directory
    return t;
}

// A JPEG with an APP1 segment of Exif data after its start marker.
QByteArray JpegComOrientacao(const QImage &imagem, int o) {
    const QByteArray jpeg = Escrita(imagem, "jpeg", 95);
    const QByteArray exif = QByteArray("Exif\0\0", 6) + TiffComOrientacao(o);
    QByteArray app1("\xFF\xE1", 2);
    // The segment's length is big-endian and counts its own two bytes but not the marker: 6 + 26 =
    // 32 bytes of Exif data give 34, written as 0x00 0x22.
    app1 += char((exif.size() + 2) >> 8), app1 += char((exif.size() + 2) & 0xFF);
    return jpeg.left(2) + app1 + exif + jpeg.mid(2);
}

// A TIFF whose orientation tag Qt's own writer sets.
QByteArray TiffQt(const QImage &imagem, int o) {
    using T = QImageIOHandler;
    // Indexed by the Exif number, so entry 0 is only a filler and `o` must lie in 0..8. In Qt's
    // combined values the mirror or flip comes before the rotation: for 5, a flip and then a
    // quarter turn clockwise amount to a mirroring about the main diagonal.
    constexpr T::Transformations porExif[] = {
        T::TransformationNone,     T::TransformationNone,
        T::TransformationMirror,   T::TransformationRotate180,
        T::TransformationFlip,     T::TransformationFlipAndRotate90,
        T::TransformationRotate90, T::TransformationMirrorAndRotate90,
        T::TransformationRotate270};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter escritor(&buffer, "tiff");
    escritor.setTransformation(porExif[o]);
    EXPECT_TRUE(escritor.write(imagem));
    return bytes;
}

// RIFF sizes are little-endian, unlike the Exif block above, which is big-endian.
QByteArray Le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A lossless WebP in the extended layout: a VP8X header that announces Exif data, the picture,
// and an EXIF chunk.
QByteArray WebpComOrientacao(const QImage &imagem, int o) {
    // Quality 100 makes Qt's WebP writer lossless. The check on the chunk name confirms this, and
    // also that the picture's chunk starts right after the 12 bytes of RIFF header, which the
    // `mid(12)` below relies on.
    const QByteArray simples = Escrita(imagem, "webp", 100);
    EXPECT_EQ(simples.mid(12, 4), "VP8L");
    // The payload is 10 bytes: four of flags, then width and height, each less one, in three
    // little-endian bytes. A width of 64 is stored as 3F 00 00.
    QByteArray vp8x = "VP8X" + Le32(10) + QByteArray("\x08\0\0\0", 4);
    vp8x += Le32(imagem.width() - 1).left(3) + Le32(imagem.height() - 1).left(3);
    QByteArray exif = TiffComOrientacao(o);
    exif = "EXIF" + Le32(exif.size()) + exif;
    // RIFF chunks start at even offsets, and the padding byte is not counted in the chunk's size,
    // which is why it is added after the size is written. With 26 bytes of Exif data the chunk is
    // 8 + 26 = 34 bytes, so nothing is added here.
    if (exif.size() % 2)
        exif += '\0';
    const QByteArray corpo = "WEBP" + vp8x + simples.mid(12) + exif;
    // The RIFF size counts from "WEBP" onward, leaving out the first eight bytes of the file.
    return "RIFF" + Le32(corpo.size()) + corpo;
}

// The size expected after loading and the colour expected near each corner. The four colours all
// differ, so the corners alone tell the eight orientations apart.
struct Cantos {
    QSize tamanho;
    QRgb acimaEsquerda, acimaDireita, abaixoEsquerda, abaixoDireita;
};

// What a photo viewer shows for each Exif orientation of the stored quadrants.
const Cantos kEsperados[9] = {
    {},
    {{64, 32}, Vermelho, Verde, Azul, Amarelo}, // as stored
    {{64, 32}, Verde, Vermelho, Amarelo, Azul}, // mirrored left to right
    {{64, 32}, Amarelo, Azul, Verde, Vermelho}, // half a turn
    {{64, 32}, Azul, Amarelo, Vermelho, Verde}, // flipped top to bottom
    {{32, 64}, Vermelho, Azul, Verde, Amarelo}, // mirrored about the main diagonal
    {{32, 64}, Azul, Vermelho, Amarelo, Verde}, // a quarter turn clockwise
    {{32, 64}, Amarelo, Verde, Azul, Vermelho}, // mirrored about the other diagonal
    {{32, 64}, Verde, Amarelo, Vermelho, Azul}, // a quarter turn anticlockwise
};

// `extensao` serves as the file's extension and as the start of the test's name, so it must hold
// only characters that GoogleTest accepts in names. `gera` is a plain function pointer: a lambda
// put here cannot capture anything.
struct Recipiente {
    const char *extensao;
    QByteArray (*gera)(const QImage &, int orientacao);
};

// A test's first parameter is an index into this table. The range of indices is taken from the
// table's size, so a new row is tested in all eight orientations without further change.
const Recipiente kRecipientes[] = {
    {"jpg", JpegComOrientacao},
    {"tif", TiffQt},
    {"webp", WebpComOrientacao},
    {"heic", [](const QImage &i, int o) { return Heif(i, false, o); }},
};

class Orientation : public Pasta, public testing::WithParamInterface<std::tuple<int, int>> {};

// Each container stores the same unturned 64 x 32 quadrants and differs only in how it records the
// orientation. The loader must therefore find the tag and apply it for the corners to match the
// table.
TEST_P(Orientation, ThePictureLoadsUprightAsAPhotoViewerShowsIt) {
    const Recipiente &r = kRecipientes[std::get<0>(GetParam())];
    const int o = std::get<1>(GetParam());
    const QByteArray bytes = r.gera(Quadrantes(), o);
    ASSERT_FALSE(bytes.isEmpty());
    const QString nome = Grava(QStringLiteral("foto.%1").arg(r.extensao), bytes);
    QImage lida;
    const auto erro = CarregaImagem(nome, &lida);
    ASSERT_FALSE(erro) << erro->toStdString();
    const Cantos &e = kEsperados[o];
    // The sampling points below are derived from the loaded size, so a wrong size ends the test
    // here. Upright at 64 x 32 the far point is (59, 27); after a quarter turn it is (27, 59).
    ASSERT_EQ(lida.size(), e.tamanho);
    const int d = 4, x1 = lida.width() - 1 - d, y1 = lida.height() - 1 - d; // off the edges
    // The tolerance of 40 leaves room for lossy coding yet cannot hide a wrong quadrant, since any
    // two of the four colours differ by 255 in at least one channel.
    EXPECT_TRUE(Perto(Px(lida, d, d), e.acimaEsquerda, 40)) << std::hex << Px(lida, d, d);
    EXPECT_TRUE(Perto(Px(lida, x1, d), e.acimaDireita, 40)) << std::hex << Px(lida, x1, d);
    EXPECT_TRUE(Perto(Px(lida, d, y1), e.abaixoEsquerda, 40)) << std::hex << Px(lida, d, y1);
    EXPECT_TRUE(Perto(Px(lida, x1, y1), e.abaixoDireita, 40)) << std::hex << Px(lida, x1, y1);
}

// Four containers by orientations 1 to 8 (the end of a Range is excluded) make 32 tests, with
// names such as jpg_6.
INSTANTIATE_TEST_SUITE_P(EveryContainer, Orientation,
                         testing::Combine(testing::Range(0, int(std::size(kRecipientes))),
                                          testing::Range(1, 9)),
                         [](const testing::TestParamInfo<std::tuple<int, int>> &info) {
                             return std::string(kRecipientes[std::get<0>(info.param)].extensao) +
                                    "_" + std::to_string(std::get<1>(info.param));
                         });

TEST(WebpExif, OrientationIsFoundOnlyInAWellFormedEntry) {
    const QImage q = Quadrantes();
    QByteArray semOrientacao = WebpComOrientacao(q, 6);
    // The EXIF chunk is last in the file and has no padding, so its 26 bytes of TIFF data end the
    // file. Sixteen from the end is byte 10, the first of the tag; thirteen from the end, used
    // below, is byte 13, the low byte of the type.
    semOrientacao[semOrientacao.size() - 16] = 0x13; // another tag than 0x0112
    QByteArray tipoErrado = WebpComOrientacao(q, 6);
    tipoErrado[tipoErrado.size() - 13] = 0x04; // LONG, not SHORT
    QByteArray curto = WebpComOrientacao(q, 6);
    // This leaves 16 of the 26 bytes, while the entry takes up bytes 10 to 21. The sizes written
    // in the headers stay as they were, so they now claim more than there is.
    curto.chop(10); // the entry runs past the file's end
    // 1, the orientation "as stored", is also the answer whenever none can be read: a value
    // outside 1..8, a wrong tag or type, truncated data, no EXIF chunk, or a file that is not a
    // WebP at all.
    const std::pair<QByteArray, int> casos[] = {
        {WebpComOrientacao(q, 6), 6},
        {WebpComOrientacao(q, 8), 8},
        {WebpComOrientacao(q, 9), 1},
        {semOrientacao, 1},
        {tipoErrado, 1},
        {curto, 1},
        {Escrita(q, "webp", 100), 1},
        {JpegComOrientacao(q, 6), 1},
        {QByteArray("RIFF\xff\xff\xff\xffWEBPEXIF\xff\xff\xff\x7f", 20), 1}, // EXIF past the end
    };
    for (const auto &[bytes, esperada] : casos)
        EXPECT_EQ(OrientacaoDoWebp(bytes), esperada);
}

// ------------------------------------------------------------------------------------------
// HEIC and AVIF.

struct CasoHeif {
    // `nome` is both the file's extension and the test's name; `avif` chooses between AV1 and HEVC
    // coding.
    const char *nome;
    bool avif, alfa;
};

class HeifAndAvif : public Pasta, public testing::WithParamInterface<CasoHeif> {};

// Odd sizes, so that libheif's rows are padded past the picture's width.
TEST_P(HeifAndAvif, LoadAsThePictureTheyWereMadeFrom) {
    const CasoHeif &c = GetParam();
    QImage origem = MotivoGradiente(67, 45).convertToFormat(QImage::Format_ARGB32);
    if (c.alfa) // the left half transparent
        for (int y = 0; y < origem.height(); ++y)
            for (int x = 0; x < 30; ++x)
                origem.setPixel(x, y, qRgba(0, 0, 0, 0));
    else
        origem = origem.convertToFormat(QImage::Format_RGB32);
    const QByteArray bytes = Heif(origem, c.avif);
    ASSERT_FALSE(bytes.isEmpty()) << "libheif has no " << (c.avif ? "AV1" : "HEVC") << " encoder";
    Motor m;
    // At 67 x 45 the picture fits the motif's box, so no question about shrinking arises and
    // `PerguntaEscala` can stay unset.
    const auto erro = m.CarregaMotivo(Grava(QStringLiteral("f.%1").arg(c.nome), bytes));
    ASSERT_FALSE(erro) << erro.value_or(QString()).toStdString();
    const QImage &lida = m.Motivo();
    ASSERT_EQ(lida.size(), origem.size());
    EXPECT_EQ(lida.format(), QImage::Format_RGB32);
    // Lossy, so near: a swap of channels, a wrong row length or a lost alpha is far.
    int longe = 0;
    for (int y = 0; y < lida.height(); ++y)
        for (int x = 0; x < lida.width(); ++x) {
            // Transparent pixels are stored as black with alpha 0 and must load as white. A loader
            // that merely dropped the alpha would show them black, 30 x 45 = 1350 pixels far off.
            const QRgb esperado = c.alfa && x < 30 ? Branco : (Px(origem, x, y) | 0xFF000000);
            longe += !Perto(Px(lida, x, y), esperado, 12);
        }
    // One pixel in a hundred may be far off: 67 x 45 = 3015 pixels allow 30.
    EXPECT_LE(longe, lida.width() * lida.height() / 100);
}

// The third case is HEVC like the first, but with an alpha channel and under the other extension,
// .heif.
INSTANTIATE_TEST_SUITE_P(Kinds, HeifAndAvif,
                         testing::Values(CasoHeif{"heic", false, false},
                                         CasoHeif{"avif", true, false},
                                         CasoHeif{"heif", false, true}),
                         [](const testing::TestParamInfo<CasoHeif> &info) {
                             return std::string(info.param.nome) +
                                    (info.param.alfa ? "_alpha" : "");
                         });

// ------------------------------------------------------------------------------------------
// Names without an extension, and the limit.

// An uncompressed true-colour TGA: no signature, so never guessed.
QByteArray Tga(const QImage &imagem) {
    // The header's 18 bytes start as zeros, so only the fields that matter are set. Pixels follow
    // as blue, green, red with no padding between rows: 24 x 16 gives 18 + 1152 = 1170 bytes.
    QByteArray t(18, '\0');
    t[2] = 2;
    qToLittleEndian<quint16>(quint16(imagem.width()), t.data() + 12);
    qToLittleEndian<quint16>(quint16(imagem.height()), t.data() + 14);
    t[16] = 24;
    t[17] = 0x20; // top row first
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x) {
            const QRgb p = imagem.pixel(x, y);
            t += char(qBlue(p)), t += char(qGreen(p)), t += char(qRed(p));
        }
    return t;
}

TEST_F(Pasta, AFileWithoutAnExtensionIsReadByItsContent) {
    const QImage figura = MotivoAleatorio(24, 16, 3);
    // `Igual` asks for identical pixels, `MesmoTamanho` only for the right size, and `Recusado`
    // for an error that says something.
    enum Resultado { Igual, MesmoTamanho, Recusado };
    struct Caso {
        const char *nome;
        QByteArray bytes;
        Resultado resultado;
    };
    const Caso casos[] = {
        {"png", Escrita(figura, "png"), Igual},
        {"bmp", Escrita(figura, "bmp"), Igual},
        {"ppm", Escrita(figura, "ppm"), Igual},
        {"heic", Heif(figura, false), MesmoTamanho}, // lossy
        {"avif", Heif(figura, true), MesmoTamanho},
        {"tga", Tga(figura), Recusado},
        {"words", "no picture here, only words", Recusado},
        {"bmp cut short", Escrita(figura, "bmp").chopped(100), Recusado},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_FALSE(c.bytes.isEmpty());
        // Every case is written under the same name, so nothing but the bytes can tell the loader
        // what the format is.
        const QString nome = Grava(QStringLiteral("sem_extensao"), c.bytes);
        QImage lida;
        const auto erro = CarregaImagem(nome, &lida);
        if (c.resultado == Recusado) {
            ASSERT_TRUE(erro);
            EXPECT_GE(erro->size(), 30) << "no reason given: " << erro->toStdString();
            continue;
        }
        ASSERT_FALSE(erro) << erro->toStdString();
        EXPECT_EQ(lida.size(), figura.size());
        if (c.resultado == Igual) {
            // Equality of QImages takes in the pixel format as well, so the loader must also
            // return the format that `figura` has.
            EXPECT_EQ(lida, figura);
        }
    }
}

// The data underneath is a real PNG of only 32 x 32, so claiming a huge size costs no memory in
// building the case.
QByteArray PngQueDiz(int w, int h) {
    return teste::PngQueDiz(Escrita(MotivoAleatorio(32, 32, 1), "png"), w, h);
}

TEST_F(Pasta, PicturesPastOneGiBAreRefusedInOneLineNamingTheLimit) {
    struct Caso {
        const char *nome;
        QByteArray bytes;
        bool alemDoLimite;
    };
    // At four bytes a pixel, 16384 x 16384 is exactly 2^30 bytes, and one row more goes 65536
    // bytes past it, so the two cases sit on either side of the limit. The truncated JPEG is small
    // and must fail for another reason.
    const Caso casos[] = {
        {"a.png", PngQueDiz(30000, 30000), true},
        {"b.png", PngQueDiz(16384, 16385), true},
        {"c.heic", teste::HeifQueDiz(false, 30000, 30000), true},
        {"d.jpg", Escrita(MotivoAleatorio(16, 16, 1), "jpeg").left(200), false},
        // Exactly 1 GiB may be decoded; this one then fails for its missing pixels.
        {"e.png", PngQueDiz(16384, 16384), false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_FALSE(c.bytes.isEmpty());
        QImage lida;
        const auto erro = CarregaImagem(Grava(c.nome, c.bytes), &lida);
        ASSERT_TRUE(erro);
        // Checked in both directions: a picture past the limit must name it, and one that fails
        // for another reason must not.
        EXPECT_EQ(erro->contains(QStringLiteral("1 GiB")), c.alemDoLimite) << erro->toStdString();
        EXPECT_FALSE(erro->contains(QLatin1Char('\n')));
    }
}

// ------------------------------------------------------------------------------------------
// The offer to shrink a large picture.

TEST(ShrunkSize, TheLargestWithThePicturesProportionsThatFits) {
    // The longer side becomes 400 and the other is rounded to the nearest: 401 x 50 gives 49.9, so
    // 50. No side falls below 1 (8000 x 1), and a picture that already fits is never enlarged (12
    // x 7).
    const std::pair<QSize, QSize> casos[] = {
        {{4000, 3000}, {400, 300}}, {{720, 477}, {400, 265}}, {{300, 1000}, {120, 400}},
        {{401, 50}, {400, 50}},     {{400, 401}, {399, 400}}, {{8000, 1}, {400, 1}},
        {{400, 400}, {400, 400}},   {{12, 7}, {12, 7}},       {{1000, 1000}, {400, 400}},
    };
    for (const auto &[tamanho, esperado] : casos)
        EXPECT_EQ(TamanhoQueCabe(tamanho, CaixaDoMotivo), esperado)
            << tamanho.width() << " x " << tamanho.height();
}

class Offer : public Pasta {
  protected:
    Motor m;
    std::vector<std::pair<QSize, QSize>> perguntas;
    std::vector<QString> avisos;
    // Installs a callback that records each question, the picture's size first and the offered
    // size second, and gives the same answer every time. It captures the fixture, which owns `m`,
    // so it cannot outlive what it refers to.
    void Responde(Escala resposta) {
        m.PerguntaEscala = [this, resposta](QSize tamanho, QSize reduzido) {
            perguntas.emplace_back(tamanho, reduzido);
            return resposta;
        };
    }
};

TEST_F(Offer, ScaleGivesTheAreaAverageAndTheCanvasRepeatsIt) {
    // 2.5 source pixels to one across and down: most new pixels cover parts of old ones.
    const QImage figura = MotivoAleatorio(1000, 700, 8);
    const QString nome = Grava("grande.png", Escrita(figura, "png"));
    Responde(Escala::Reduz);
    ASSERT_FALSE(m.CarregaMotivo(nome));
    ASSERT_EQ(perguntas.size(), 1u);
    EXPECT_EQ(perguntas[0], std::make_pair(QSize(1000, 700), QSize(400, 280)));
    ASSERT_EQ(m.Motivo().size(), QSize(400, 280));
    EXPECT_EQ(m.Motivo().format(), QImage::Format_RGB32);
    const QImage esperada = teste::MediaExata(figura, QSize(400, 280));
    // The result need not match bit for bit, but no pixel at all may be more than 2 off in any
    // channel.
    int longe = 0;
    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 400; ++x)
            longe += !Perto(Px(m.Motivo(), x, y), Px(esperada, x, y), 2);
    EXPECT_EQ(longe, 0);
    // Toro: the canvas repeats the shrunk motif every 400 columns and 280 rows.
    EXPECT_EQ(m.Tela().copy(0, 0, 400, 280), m.Motivo());
    // The third repeat across and down, at 2 x 400 and 2 x 280: an error in the period would have
    // added up by here.
    EXPECT_EQ(m.Tela().copy(800, 560, 400, 280), m.Motivo());
    // The thumbnail is the motif's top left 100 x 100 at full scale, not a reduction of the whole.
    EXPECT_EQ(m.Miniatura(), m.Motivo().copy(0, 0, 100, 100));
}

TEST_F(Offer, KeepLoadsThePictureAsItIs) {
    const QImage figura = MotivoAleatorio(300, 900, 9);
    // The width of 300 fits and only the height is past 400, so one side too long is enough to
    // bring the question. The offer is 300 x 400 / 900 = 133.
    Responde(Escala::Mantem);
    m.Clica(7);
    const Retrato antes = teste::RetratoDe(m);
    ASSERT_FALSE(m.CarregaMotivo(Grava("alta.png", Escrita(figura, "png"))));
    ASSERT_EQ(perguntas.size(), 1u);
    EXPECT_EQ(perguntas[0], std::make_pair(QSize(300, 900), QSize(133, 400)));
    EXPECT_EQ(m.Motivo(), figura);
    // Rebuilt at the sizes of the last press, as any load.
    EXPECT_EQ(m.TamanhosDoBotao().Larg, antes.tamanhos.Larg);
    // Compared by size only, since the cell's content changes with the new motif.
    EXPECT_EQ(SondaDoMotor::CelulaDaTela(m).size(), antes.celula.size());
}

TEST_F(Offer, CancelLeavesEverythingAsItWas) {
    Responde(Escala::Cancela);
    // These inputs come before the snapshot, so that it is compared from a state in use and not
    // from that of a fresh `Motor`.
    m.Image1MouseDown(Botao::Esquerdo, 10, 10);
    m.Image1MouseMove(50, 60);
    m.Clica(13);
    const Retrato antes = teste::RetratoDe(m);
    m.EscolheArquivoParaAbrir = [&] {
        // 401 is one pixel past the box, the least that brings the question.
        return std::optional(Grava("grande.png", Escrita(MotivoAleatorio(401, 20, 1), "png")));
    };
    if (const auto erro = m.Image1MouseDown(Botao::Direito, 1, 1))
        avisos.push_back(*erro);
    // Shows that the load got as far as the question; without this the test would also pass if the
    // right button had opened nothing. Cancelling is not an error, so no message comes back
    // either.
    EXPECT_EQ(perguntas.size(), 1u);
    EXPECT_TRUE(avisos.empty());
    EsperaMesmoEstado(m, antes);
}

TEST_F(Offer, NotPutForAPictureThatFits) {
    // The answer is Cancel so that a question put by mistake would also drop the load and leave
    // the old motif. At 400 x 400 the picture sits exactly on the limit, which still counts as
    // fitting.
    Responde(Escala::Cancela);
    const QImage figura = MotivoAleatorio(400, 400, 2);
    ASSERT_FALSE(m.CarregaMotivo(Grava("cabe.png", Escrita(figura, "png"))));
    EXPECT_TRUE(perguntas.empty());
    EXPECT_EQ(m.Motivo(), figura);
}

// ------------------------------------------------------------------------------------------
// The one table of formats.

TEST(FormatTable, EveryFormatWrittenIsReadBackUnderItsExtension) {
    const QImage figura = MotivoAleatorio(20, 10, 5);
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    for (const FormatoDeGravacao &f : FormatosDeGravacao()) {
        // Qt's ICNS writer adds a table of contents that its own reader refuses; WBMP is only
        // written.
        if (QByteArray(f.formato) == "icns" || QByteArray(f.formato) == "wbmp")
            continue;
        SCOPED_TRACE(f.extensao);
        // Only the file name is put in capitals, not the folder, so the lookup by extension has to
        // ignore case.
        const QString nome = pasta.filePath(QStringLiteral("a.%1").arg(f.extensao).toUpper());
        QImageWriter escritor(nome, f.formato);
        ASSERT_TRUE(escritor.write(figura)) << escritor.errorString().toStdString();
        // Checked apart from the load, which could also succeed by recognising the content.
        EXPECT_EQ(FormatoParaLer(nome), QByteArray(f.formato));
        QImage lida;
        const auto erro = CarregaImagem(nome, &lida);
        ASSERT_FALSE(erro) << erro->toStdString();
        // Only the size is compared, because some formats are lossy or hold fewer colours.
        EXPECT_EQ(lida.size(), figura.size());
    }
}

TEST(FormatTable, TheFiltersListEveryExtensionOnce) {
    const QString leitura = FiltroDeLeitura(), gravacao = FiltroDeGravacao();
    // The character after the extension is part of the search, a space or the closing bracket at
    // the end of the list, so that a longer extension with the same beginning is not counted.
    for (const char *ext : {"bmp", "dib", "png", "jpg", "heic", "heif", "avif", "xbm", "tga"})
        EXPECT_EQ(leitura.count(QStringLiteral("*.%1 ").arg(ext)) +
                      leitura.count(QStringLiteral("*.%1)").arg(ext)),
                  1)
            << ext << " in " << leitura.toStdString();
    // The two filters differ where a format goes one way only: WBMP is written but not read, HEIC
    // read but not written.
    EXPECT_FALSE(leitura.contains(QLatin1String("wbmp")));
    EXPECT_TRUE(gravacao.contains(QLatin1String("*.wbmp")));
    EXPECT_FALSE(gravacao.contains(QLatin1String("heic")));
    EXPECT_TRUE(leitura.startsWith(QLatin1String("Pictures (*.")));
}

} // namespace
} // namespace tessamura
