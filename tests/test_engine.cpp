// Start-up, paving, dispatch, drawing, loading and saving: the engine without a window.
#include "fixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tessamura {
namespace {

using teste::MotivoAleatorio;
using teste::Px;

// Every canvas pixel must come from the copy at (i*w, j*h) that covers it.
void EsperaPavimentado(const QImage &tela, const QImage &g) {
    // The remainder maps a canvas pixel back into the picture: with a 300-wide picture, canvas x =
    // 1150 is checked against picture x = 250. The picture must have area, or the remainder
    // divides by zero. FAIL leaves this helper at the first mismatch and not the test that called
    // it.
    for (int y = 0; y < tela.height(); ++y)
        for (int x = 0; x < tela.width(); ++x)
            if (Px(tela, x, y) != Px(g, x % g.width(), y % g.height()))
                FAIL() << "canvas pixel (" << x << ", " << y << ") is not the picture's pixel ("
                       << x % g.width() << ", " << y % g.height() << ")";
}

TEST(Paving, CopiesCoverTheCanvasRowByRowCutAtTheEdges) {
    // The sizes cover pictures smaller than the canvas, larger than it, and one pixel wide or
    // high. At 1201 x 3 the last column falls off the right edge, and at 640 x 999 the second row
    // of copies shows a single line of pixels.
    const QSize tamanhos[] = {{100, 100}, {300, 400}, {1500, 1200}, {7, 13},   {1, 1},
                              {1200, 1},  {1, 1000},  {1201, 3},    {640, 999}};
    uint32_t semente = 1;
    for (QSize t : tamanhos) {
        SCOPED_TRACE(testing::Message() << t.width() << " x " << t.height());
        QImage tela(1200, 1000, QImage::Format_RGB32);
        // The fill gives each pixel a known value, so a spot that paving skips keeps this colour
        // and shows up as a mismatch instead of holding uninitialised memory.
        tela.fill(0xFF123456);
        const QImage g = MotivoAleatorio(t.width(), t.height(), semente++);
        Tessamura(tela, g);
        EsperaPavimentado(tela, g);
    }
}

TEST(Paving, PictureWithoutAreaDrawsNothing) {
    for (QSize t : {QSize(0, 0), QSize(0, 10), QSize(10, 0)}) {
        QImage tela(1200, 1000, QImage::Format_RGB32);
        tela.fill(0xFF123456);
        // copy() makes a deep copy, so the reference shares no pixels with the canvas handed to
        // Tessamura.
        const QImage antes = tela.copy();
        // Qt makes a null image when either side is zero, so all three sizes reach Tessamura as a
        // picture with no pixels to read.
        Tessamura(tela, QImage(t, QImage::Format_RGB32));
        EXPECT_EQ(tela, antes);
    }
}

TEST(Paving, OtherCanvasSizesArePavedToo) {
    // Neither side divides evenly: 333 is 6 copies of 50 plus 33 pixels, and 77 is 3 copies of 20
    // plus 17, so copies are cut at both the right and the bottom edge.
    QImage tela(333, 77, QImage::Format_RGB32);
    const QImage g = MotivoAleatorio(50, 20, 9);
    Tessamura(tela, g);
    EsperaPavimentado(tela, g);
}

TEST(Engine, StartState) {
    Motor m;
    EXPECT_EQ(m.GrupoAtual().numero, 1);
    EXPECT_FALSE(m.Escrevendo());
    EXPECT_TRUE(SondaDoMotor::CelulaDaTela(m).isNull());
    EXPECT_TRUE(m.Tela().isNull()) << "nothing is paved before the first event";
    const QImage embutido = MotivoEmbutido();
    ASSERT_EQ(embutido.size(), QSize(100, 100));
    EXPECT_EQ(m.Motivo(), embutido);
    // The two pictures are equal here because the built-in motif is exactly as large as the
    // thumbnail, 100 x 100. A larger motif would be cropped and a smaller one surrounded by white.
    EXPECT_EQ(m.Miniatura(), embutido);
    EXPECT_EQ(m.Motivo().format(), QImage::Format_RGB32);
}

// A number outside the group table is never the current group: its press is refused, and
// rebuilds and paves nothing.
TEST(Engine, DispatchOutsideTheGroupsDoesNothing) {
    for (int n : {0, -1, 26, 100, 161, 261, 1000}) {
        Motor m;
        // Clica returns an optional message: holding a value means the press was refused, and
        // empty means it went through.
        EXPECT_TRUE(m.Clica(n)) << n;
        EXPECT_EQ(m.GrupoAtual().numero, 1);
        EXPECT_TRUE(m.Tela().isNull()) << n;
    }
}

// A press of a group that does not exist is refused, and says so.
TEST(Engine, PressingAGroupThatDoesNotExistIsAnError) {
    for (int n : {0, -1, 26, 100, 161, 261, 1000}) {
        SCOPED_TRACE(n);
        Motor m;
        // Group 12 is pressed first so that the state to preserve differs from the start state. A
        // refusal that fell back to group 1 would then be noticed.
        ASSERT_FALSE(m.Clica(12));
        const Retrato antes = teste::RetratoDe(m);
        const auto erro = m.Clica(n);
        ASSERT_TRUE(erro.has_value());
        EXPECT_TRUE(erro->contains(QString::number(n))) << erro->toStdString();
        teste::EsperaMesmoEstado(m, antes);
        EXPECT_EQ(GrupoDe(n), nullptr);
    }
}

// An engine that paints no canvas (the render tool's) makes none at a load, a press or a move,
// and saves none, but gives the same part of the pattern, cell and thumbnail as one that does.
TEST(Engine, AnEngineThatPaintsNoCanvasGivesTheSamePattern) {
    const QImage motivo = MotivoAleatorio(137, 91, 3);
    for (int grupo : {1, 9, 17, 18}) {
        SCOPED_TRACE(grupo);
        // Both engines get the same 300 x 200 canvas size; the second argument, false, turns off
        // canvas painting in the second one.
        Motor pinta(QSize(300, 200)), semTela(QSize(300, 200), false);
        for (Motor *m : {&pinta, &semTela}) {
            ASSERT_FALSE(m->UsaMotivo(motivo));
            ASSERT_FALSE(m->Clica(grupo));
            // The stroke is left without a release, so the comparisons below are made while it is
            // still in progress on both engines.
            m->Image1MouseDown(Botao::Esquerdo, 3, 4);
            ASSERT_FALSE(m->Image1MouseMove(60, 40));
        }
        EXPECT_TRUE(semTela.Tela().isNull());
        EXPECT_EQ(semTela.Miniatura(), pinta.Miniatura());
        EXPECT_EQ(teste::CelulaDe(semTela), teste::CelulaDe(pinta));
        ParteMostrada parte;
        // The part is requested at 300 x 200, the canvas size of the painting engine, so pixel (x,
        // y) of the part lines up with pixel (x, y) of that canvas.
        ASSERT_FALSE(semTela.ParteQueMostra(300, 200, &parte));
        // Linha writes one row of largura() pixels into this buffer, which is reused for each row,
        // so it must be sized before the first call.
        std::vector<QRgb> linha(size_t(parte.largura()));
        for (int y = 0; y < parte.altura(); ++y) {
            parte.Linha(y, linha.data());
            for (int x = 0; x < parte.largura(); ++x)
                ASSERT_EQ(linha[size_t(x)], Px(pinta.Tela(), x, y)) << x << ", " << y;
        }
        EXPECT_TRUE(semTela.SalvaTela(QStringLiteral("/nonexistent/x.bmp")));
    }
}

TEST(Engine, MovingOverTheThumbnailPavesWithTheMotif) {
    Motor m;
    // No press comes first: the move alone makes the canvas appear, and in the starting group the
    // canvas is plain copies of the motif.
    m.Image1MouseMove(50, 50);
    ASSERT_EQ(m.Tela().size(), QSize(1200, 1000));
    EsperaPavimentado(m.Tela(), m.Motivo());
    EXPECT_EQ(m.Motivo(), MotivoEmbutido()) << "a move without a press draws nothing";
}

TEST(Engine, GroupNamesResolveByNumberButtonOrCaption) {
    EXPECT_EQ(AchaGrupo("4")->numero, 4);
    EXPECT_EQ(AchaGrupo("Mobius")->numero, 4);
    EXPECT_EQ(AchaGrupo(QString::fromUtf8("Möbius"))->numero, 4);
    // Group 9 is found both by its caption with parentheses and by the form without them; the
    // lower-case d(632) below shows that letter case does not matter either.
    EXPECT_EQ(AchaGrupo("D2(22)")->numero, 9);
    EXPECT_EQ(AchaGrupo("D222")->numero, 9);
    EXPECT_EQ(AchaGrupo("d(632)")->numero, 17);
    EXPECT_EQ(AchaGrupo("0"), nullptr);
    EXPECT_EQ(AchaGrupo("18")->numero, 18);
    EXPECT_EQ(AchaGrupo("Dx")->numero, 18);
    EXPECT_EQ(AchaGrupo(QString::fromUtf8("D(×)"))->numero, 18);
    EXPECT_EQ(AchaGrupo("26"), nullptr); // past the borders, before the rosettes
    EXPECT_EQ(AchaGrupo("D(999)"), nullptr);
    ASSERT_EQ(Grupos().size(), 18u);
    // The table is ordered by number without gaps, from 1 at index 0 to 18 at index 17.
    for (size_t i = 0; i < Grupos().size(); ++i)
        EXPECT_EQ(Grupos()[i].numero, int(i + 1));
}

// A stroke goes into the motif and the thumbnail; every copy on the canvas follows.
TEST(Engine, StrokeDrawsIntoMotifThumbnailAndEveryCopy) {
    Motor m;
    const QImage antes = m.Motivo().copy();
    // The press sets where the stroke starts; the line to (30, 20) is drawn by the move, which
    // also paves the canvas.
    m.Image1MouseDown(Botao::Esquerdo, 10, 20);
    EXPECT_TRUE(m.Tela().isNull()) << "a press rebuilds nothing";
    m.Image1MouseMove(30, 20);
    m.Image1MouseUp();
    EXPECT_FALSE(m.Escrevendo());
    // Both ends belong to the line, so 21 pixels from x = 10 to x = 30 must be opaque black in
    // each picture.
    for (int x = 10; x <= 30; ++x) {
        EXPECT_EQ(Px(m.Motivo(), x, 20), 0xFF000000u) << x;
        EXPECT_EQ(Px(m.Miniatura(), x, 20), 0xFF000000u) << x;
    }
    // Rows 0 to 18 and 21 to 99 must stay as they were. The stroke is on row 20, and row 19 is not
    // compared.
    EXPECT_EQ(m.Motivo().copy(0, 0, 100, 19), antes.copy(0, 0, 100, 19));
    EXPECT_EQ(m.Motivo().copy(0, 21, 100, 79), antes.copy(0, 21, 100, 79));
    EsperaPavimentado(m.Tela(), m.Motivo());
    // After the release, moves no longer draw.
    const QImage depois = m.Motivo().copy();
    m.Image1MouseMove(60, 70);
    EXPECT_EQ(m.Motivo(), depois);
}

TEST(Engine, StrokeOutsideTheThumbnailIsClippedByEachPicture) {
    Motor m;
    // The motif has to be larger than the 100 x 100 thumbnail so that x = 150 lies inside one
    // picture and outside the other.
    ASSERT_FALSE(m.UsaMotivo(MotivoAleatorio(300, 200, 4)));
    m.Image1MouseDown(Botao::Esquerdo, 90, 50);
    m.Image1MouseMove(150, 50); // the grab keeps delivering moves beyond the thumbnail
    EXPECT_EQ(Px(m.Motivo(), 150, 50), 0xFF000000u);
    EXPECT_EQ(Px(m.Motivo(), 120, 50), 0xFF000000u);
    // Column 99 is the thumbnail's last. The stroke must reach it, which shows that a line ending
    // outside is cut at the edge and not dropped as a whole.
    EXPECT_EQ(Px(m.Miniatura(), 99, 50), 0xFF000000u);
}

TEST(Engine, PressAndReleaseWithoutMoveDrawsNothing) {
    Motor m;
    const Retrato antes = teste::RetratoDe(m);
    m.Image1MouseDown(Botao::Esquerdo, 40, 40);
    m.Image1MouseUp();
    EXPECT_EQ(m.Motivo(), antes.motivo);
    EXPECT_EQ(m.Miniatura(), antes.miniatura);
    // The canvas is still null, so neither the press nor the release paves; that takes a move.
    EXPECT_TRUE(m.Tela().isNull());
}

// Both file dialogs answer as if cancelled, and set `perguntou` when they are asked.
void CancelaOsDialogos(Motor &m, bool &perguntou) {
    // An empty optional stands for a cancelled dialog. The flag is captured by reference, so it
    // must outlive any call the engine makes to these callbacks.
    m.EscolheArquivoParaAbrir = [&perguntou] {
        perguntou = true;
        return std::optional<QString>();
    };
    // The same callback serves both dialogs, so opening either one sets the same flag.
    m.EscolheArquivoParaSalvar = m.EscolheArquivoParaAbrir;
}

TEST(Engine, MiddleButtonDoesNothing) {
    Motor m;
    bool abriu = false;
    CancelaOsDialogos(m, abriu);
    m.Image1MouseDown(Botao::Meio, 10, 10);
    // If the middle press had started a stroke, this move would draw from (10, 10) to (50, 50) and
    // the motif comparison below would fail.
    m.Image1MouseMove(50, 50);
    m.Image2MouseDown(Botao::Meio);
    EXPECT_FALSE(abriu);
    EXPECT_FALSE(m.Escrevendo());
    EXPECT_EQ(m.Motivo(), MotivoEmbutido());
    // The left button on the canvas starts a stroke, which draws nothing until the mouse moves.
    m.Image2MouseDown(Botao::Esquerdo, 10, 10);
    EXPECT_TRUE(m.Escrevendo());
    m.Image2MouseUp();
    EXPECT_FALSE(abriu);
    EXPECT_FALSE(m.Escrevendo());
    EXPECT_EQ(m.Motivo(), MotivoEmbutido());
    // A stroke that drew nothing must not leave an undo step behind.
    EXPECT_FALSE(m.PodeDesfazer());
}

// Gives each test its own temporary directory, removed when the fixture is destroyed, so tests can
// reuse file names without seeing each other's files. The helpers take names relative to that
// directory; Png encodes in memory, which lets a test cut the bytes short before writing them.
class Arquivos : public testing::Test {
  protected:
    QTemporaryDir dir;
    QString Caminho(const QString &nome) const { return dir.filePath(nome); }
    void Escreve(const QString &nome, const QByteArray &bytes) const {
        QFile f(Caminho(nome));
        // A failed ASSERT returns from this helper alone; the calling test carries on, already
        // marked as failed.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Le(const QString &nome) const {
        QFile f(Caminho(nome));
        // A file that cannot be opened reads as empty, the same as an empty file, so callers check
        // the size or content of what they get.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QByteArray Png(const QImage &img) const {
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "png");
        return bytes;
    }
};

TEST_F(Arquivos, LoadingA300x200PictureWhileToroPaves4By5Copies) {
    const QImage figura = MotivoAleatorio(300, 200, 7);
    ASSERT_TRUE(figura.save(Caminho("f.png")));
    Motor m;
    m.EscolheArquivoParaAbrir = [&] { return std::optional(Caminho("f.png")); };
    // A right press on the thumbnail asks for a file and loads it before returning, so the results
    // can be checked at once.
    m.Image1MouseDown(Botao::Direito, 5, 5);
    EXPECT_EQ(m.Motivo(), figura);
    EXPECT_EQ(m.Miniatura().size(), QSize(100, 100));
    EXPECT_EQ(m.Miniatura(), figura.copy(0, 0, 100, 100));
    EsperaPavimentado(m.Tela(), figura);
    // The canvas holds 1200 / 300 = 4 copies across and 1000 / 200 = 5 down. Pixel (905, 806) is
    // in the last copy of both, at the picture's (5, 6).
    EXPECT_EQ(Px(m.Tela(), 3 * 300 + 5, 4 * 200 + 6), Px(figura, 5, 6)) << "4 x 5 copies";
    EXPECT_FALSE(m.Escrevendo());
}

// The thumbnail shows the motif at its top-left corner and, where a smaller motif does not
// reach, white: never what an earlier motif or stroke left there.
TEST_F(Arquivos, TheThumbnailShowsTheMotifAndWhiteBeyondIt) {
    // The sizes fall short of the 100 x 100 thumbnail in both directions, in one direction, in
    // neither, and exceed it in both.
    const QSize tamanhos[] = {{3, 3}, {30, 40}, {100, 40}, {40, 100}, {100, 100}, {300, 200}};
    for (QSize t : tamanhos) {
        SCOPED_TRACE(testing::Message() << t.width() << " x " << t.height());
        const QImage figura = MotivoAleatorio(t.width(), t.height(), t.width() + 7 * t.height());
        ASSERT_TRUE(figura.save(Caminho("f.bmp")));
        QImage esperada(100, 100, QImage::Format_RGB32);
        esperada.fill(Branco);
        // The painter is a temporary that ends with the statement, so the image is no longer being
        // painted on when it is compared.
        QPainter(&esperada).drawImage(0, 0, figura);
        Motor m;
        ASSERT_FALSE(m.Clica(2));
        // A stroke across the whole thumbnail, then the load.
        m.Image1MouseDown(Botao::Esquerdo, 0, 0);
        m.Image1MouseMove(99, 99);
        m.Image1MouseUp();
        ASSERT_FALSE(m.CarregaMotivo(Caminho("f.bmp")));
        EXPECT_EQ(m.Miniatura(), esperada) << "after the load";
        // A stroke beyond the motif shows on the thumbnail until the group is pressed again.
        m.Image1MouseDown(Botao::Esquerdo, 99, 0);
        m.Image1MouseMove(0, 99);
        m.Image1MouseUp();
        ASSERT_FALSE(m.Clica(2));
        // The expected picture starts from the current motif, since the stroke may have crossed
        // it. Where the 100 x 100 rectangle reaches past the motif, copy() leaves zero pixels,
        // which the two fills below turn white.
        esperada = m.Motivo().copy(0, 0, 100, 100);
        // A QRect made from two points includes both corners. For a 30 x 40 motif the fills cover
        // columns 30 to 99 and rows 40 to 99; for a motif 100 wide this one has width 0 and paints
        // nothing.
        QPainter(&esperada).fillRect(QRect(QPoint(t.width(), 0), QPoint(99, 99)), Qt::white);
        QPainter(&esperada).fillRect(QRect(QPoint(0, t.height()), QPoint(99, 99)), Qt::white);
        EXPECT_EQ(m.Miniatura(), esperada) << "after the press";
    }
}

TEST_F(Arquivos, TransparencyIsFlattenedOntoWhite) {
    QImage figura(4, 1, QImage::Format_ARGB32);
    figura.setPixel(0, 0, qRgba(0, 0, 0, 0));
    figura.setPixel(1, 0, qRgba(255, 0, 0, 255));
    // Blue with alpha 0 must come out white: the colour stored under full transparency may not
    // show through.
    figura.setPixel(2, 0, qRgba(0, 0, 255, 0));
    figura.setPixel(3, 0, qRgba(0, 0, 0, 128));
    ASSERT_TRUE(figura.save(Caminho("t.png")));
    Motor m;
    ASSERT_FALSE(m.CarregaMotivo(Caminho("t.png")));
    EXPECT_EQ(m.Motivo().format(), QImage::Format_RGB32);
    EXPECT_EQ(Px(m.Motivo(), 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Px(m.Motivo(), 1, 0), 0xFFFF0000u);
    EXPECT_EQ(Px(m.Motivo(), 2, 0), 0xFFFFFFFFu);
    // Black at alpha 128 over white gives 255 x (1 - 128/255) = 127; the tolerance of 1 allows for
    // rounding.
    EXPECT_NEAR(qRed(Px(m.Motivo(), 3, 0)), 127, 1);
}

TEST_F(Arquivos, FormatIsChosenByExtension) {
    const QImage figura = MotivoAleatorio(20, 10, 5);
    // Each pair is a file name and the format written into it. The last three check an upper-case
    // extension and two less common JPEG ones.
    const char *formatos[][2] = {{"a.bmp", "bmp"},   {"a.png", "png"}, {"a.ppm", "ppm"},
                                 {"a.xpm", "xpm"},   {"a.ico", "ico"}, {"a.JPG", "jpeg"},
                                 {"a.jfif", "jpeg"}, {"a.jpe", "jpeg"}};
    for (auto [nome, formato] : formatos) {
        SCOPED_TRACE(nome);
        QImageWriter w(Caminho(nome), formato);
        ASSERT_TRUE(w.write(figura)) << w.errorString().toStdString();
        Motor m;
        ASSERT_FALSE(m.CarregaMotivo(Caminho(nome)));
        // Sizes are compared and not pixels, because JPEG does not preserve pixels exactly.
        EXPECT_EQ(m.Motivo().size(), figura.size());
    }
}

TEST_F(Arquivos, BadFilesShowAMessageAndChangeNothing) {
    const QImage figura = MotivoAleatorio(50, 50, 2);
    const QByteArray png = Png(figura);
    // The content is a whole, valid PNG, so the unknown extension is the reason this one must be
    // refused.
    Escreve("dados.xyz", png);
    // No extension: read by its content, which is no picture.
    Escreve("semextensao", "just words, no picture");
    // The length is the 8-byte PNG signature plus 14 bytes of text: the file looks like PNG at the
    // start and has no valid chunk after it.
    Escreve("corrompido.png", QByteArray("\x89PNG\r\n\x1a\nlixo lixo lixo", 22));
    Escreve("truncado.png", png.left(png.size() / 2));
    Escreve("vazio.bmp", {});
    // PNG content under a BMP name is read as PNG, and this one is cut short.
    Escreve("errado.bmp", png.left(png.size() / 2));
    // A header that claims 100 000 x 100 000 pixels: past the reader's allocation limit.
    Escreve("enorme.ppm", "P6\n100000 100000\n255\n" + QByteArray(64, '\x7f'));
    const char *nomes[] = {"dados.xyz", "semextensao", "corrompido.png", "truncado.png",
                           "vazio.bmp", "errado.bmp",  "enorme.ppm",     "inexistente.png"};
    for (const char *nome : nomes) {
        SCOPED_TRACE(nome);
        Motor m;
        m.Clica(1);
        // The move makes sure a canvas has been paved, so the check that it is unchanged compares
        // real pixels.
        m.Image1MouseMove(1, 1);
        const Retrato antes = teste::RetratoDe(m);
        m.EscolheArquivoParaAbrir = [&] { return std::optional(Caminho(nome)); };
        // No message becomes an empty string, which then fails the checks on the file name and the
        // length.
        const QString aviso = m.Image1MouseDown(Botao::Direito, 1, 1).value_or(QString());
        EXPECT_TRUE(aviso.contains(QString::fromUtf8(nome))) << aviso.toStdString();
        EXPECT_GT(aviso.size(), QString(nome).size() + 20) << "the message gives a reason";
        EXPECT_EQ(m.Motivo(), antes.motivo);
        EXPECT_EQ(m.Miniatura(), antes.miniatura);
        EXPECT_EQ(m.Tela(), antes.tela);
        EXPECT_EQ(m.GrupoAtual().numero, antes.grupo);
    }
}

TEST_F(Arquivos, CancellingEitherDialogChangesNothing) {
    Motor m;
    bool perguntou = false;
    CancelaOsDialogos(m, perguntou);
    m.Image1MouseDown(Botao::Direito, 1, 1);
    m.Image2MouseDown(Botao::Direito);
    EXPECT_TRUE(perguntou);
    EXPECT_TRUE(m.Tela().isNull()) << "nothing rebuilt, nothing saved";
    EXPECT_EQ(m.Motivo(), MotivoEmbutido());
    // An empty directory shows that the cancelled save wrote no file.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Reads a BMP header: width, height, bits per pixel.
std::tuple<int, int, int> CabecalhoBmp(const QByteArray &b) {
    // BMP stores numbers with the low byte first. The cast to uint8_t matters because char may be
    // signed: 1200 is 0x04B0, and its low byte 0xB0 would otherwise extend to a negative number
    // and spoil the result.
    auto le32 = [&](int o) {
        return int(uint8_t(b[o]) | uint8_t(b[o + 1]) << 8 | uint8_t(b[o + 2]) << 16 |
                   uint8_t(b[o + 3]) << 24);
    };
    return {le32(18), le32(22), uint8_t(b[28]) | uint8_t(b[29]) << 8};
}

TEST_F(Arquivos, SaveWritesTheWholeCanvasAs24BitBmpUnderTheNameAsChosen) {
    Motor m;
    m.Image1MouseMove(0, 0);
    m.EscolheArquivoParaSalvar = [&] { return std::optional(Caminho("tela.png")); };
    m.Image2MouseDown(Botao::Direito);
    const QByteArray bytes = Le("tela.png");
    // The two BMP headers take 14 + 40 = 54 bytes. Stopping here on a shorter file also keeps
    // CabecalhoBmp, which reads up to byte 29, within the array.
    ASSERT_GT(bytes.size(), 54);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(CabecalhoBmp(bytes), std::make_tuple(1200, 1000, 24));
    EXPECT_EQ(QImage::fromData(bytes, "bmp").convertToFormat(QImage::Format_RGB32), m.Tela());
    EXPECT_FALSE(QFile::exists(Caminho("tela.png.bmp")));
}

TEST_F(Arquivos, TheCanvasSavedUnderAnyNameLoadsBackIdentical) {
    Motor m;
    m.Clica(17);
    const QImage tela = m.Tela().copy();
    for (const char *nome : {"padrao.png", "padrao.jpg", "padrao.bmp", "padrao.gif"}) {
        SCOPED_TRACE(nome);
        ASSERT_FALSE(m.SalvaTela(Caminho(nome)));
        Motor outro;
        // The saved files hold BMP data whatever their extension says, so loading has to recognise
        // the content for the .png, .jpg and .gif names to work.
        const auto erro = outro.CarregaMotivo(Caminho(nome));
        ASSERT_FALSE(erro) << erro->toStdString();
        EXPECT_EQ(outro.Motivo(), tela);
    }
}

TEST_F(Arquivos, SavedBmpHasTheBytesOfQtsOwnBmpWriter) {
    // Widths whose rows need 0 to 3 bytes of padding, and one row or column alone.
    const QSize tamanhos[] = {{1, 1}, {2, 3}, {3, 2}, {4, 1}, {1, 5}, {137, 91}, {1200, 1000}};
    for (const QSize t : tamanhos) {
        SCOPED_TRACE(testing::Message() << t.width() << " x " << t.height());
        const QImage figura = MotivoAleatorio(t.width(), t.height(), t.width() * 31 + t.height());
        ASSERT_FALSE(SalvaBmp(figura, Caminho("nosso.bmp")).has_value());
        QByteArray doQt;
        QBuffer b(&doQt);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&b, "bmp").write(figura));
        // Comparing inside EXPECT_TRUE keeps a failure from printing both byte arrays, about 3.6
        // million bytes each at 1200 x 1000.
        EXPECT_TRUE(Le("nosso.bmp") == doQt);
    }
}

TEST_F(Arquivos, SavingBeforeAnyPavingWritesAWhiteCanvas) {
    Motor m;
    // The canvas is still null at this point, yet the save succeeds and writes a picture of the
    // full canvas size.
    ASSERT_FALSE(m.SalvaTela(Caminho("branca.bmp")));
    QImage lida(Caminho("branca.bmp"));
    ASSERT_EQ(lida.size(), QSize(1200, 1000));
    QImage branca(1200, 1000, QImage::Format_RGB32);
    branca.fill(Branco);
    // QImage equality also compares formats, so the picture read from the 24-bit file is converted
    // to RGB32 first.
    EXPECT_EQ(lida.convertToFormat(QImage::Format_RGB32), branca);
}

TEST_F(Arquivos, FailedSaveShowsAMessageAndKeepsWhatWasThere) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("pasta"));
    Motor m;
    m.Image1MouseMove(0, 0);
    // The first name lies in a folder that does not exist; the second is itself a folder, so it
    // cannot be written as a file.
    const char *nomes[] = {"falta/tela.bmp", "pasta"};
    for (const char *nome : nomes) {
        SCOPED_TRACE(nome);
        m.EscolheArquivoParaSalvar = [&] { return std::optional(Caminho(nome)); };
        const QString aviso = m.Image2MouseDown(Botao::Direito).value_or(QString());
        EXPECT_TRUE(aviso.contains(Caminho(nome))) << aviso.toStdString();
    }
    // The failed saves must neither replace the existing folder with a file nor create the one
    // that was absent.
    EXPECT_TRUE(QFileInfo(Caminho("pasta")).isDir());
    EXPECT_FALSE(QFile::exists(Caminho("falta")));
}

} // namespace
} // namespace tessamura
