/*
 * Makes the pictures and encoded files the tests feed in, and works out by plain, slow means the
 * results they compare against. Motifs are drawn pixel by pixel from arithmetic or a seed, so a
 * test gets the same input on each run. ExecucaoSimples follows a Motor: Clica sizes a white cell,
 * then Refaz builds it in colours, closes its seams if the group asks for that, and covers a
 * canvas with it. The PNG and HEIF helpers produce valid bytes first and then, in the QueDiz
 * variants, overwrite only the declared size.
 */
#include "fixtures.h"

#include "diagnostics.h"

#include <QFile>
#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <memory>
#include <random>

// LeakSanitizer asks for this when the tests run under it: x265, which encodes the HEIC test
// pictures, keeps one block of its own to the end of the process.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libx265.so\n";
}

namespace tessamura::teste {

// No pixel is ever Branco, because FechaCosturasEmCores takes that value to mean "not filled": a
// white drawn by chance becomes 0xFFFFFFFE, one step less blue. The generator's sequence is fixed
// by the C++ standard, so a seed names the same picture on every platform.
QImage MotivoAleatorio(int largura, int altura, uint32_t semente) {
    QImage imagem(largura, altura, QImage::Format_RGB32);
    std::mt19937 gerador(semente);
    for (int y = 0; y < altura; ++y) {
        auto *linha = reinterpret_cast<QRgb *>(imagem.scanLine(y));
        for (int x = 0; x < largura; ++x) {
            linha[x] = 0xFF000000u | (gerador() & 0xFFFFFFu);
            if (linha[x] == Branco)
                linha[x] = 0xFFFFFFFEu;
        }
    }
    return imagem;
}

// An F has no symmetry of its own, so a turned or mirrored copy can be told from the upright one.
// At 100 x 100 the stem covers x 20 to 35 and y 10 to 89, and the top bar x 20 to 79 and y 10 to
// 21. The max(1, ...) terms keep strokes from vanishing in tiny motifs.
QImage MotivoF(int largura, int altura) {
    QImage imagem = Solida(largura, altura, qRgb(0, 0, 255));
    const int w = largura, h = altura;
    auto retangulo = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1 && y < h; ++y)
            for (int x = x0; x < x1 && x < w; ++x)
                reinterpret_cast<QRgb *>(imagem.scanLine(y))[x] = qRgb(255, 0, 0);
    };
    retangulo(w / 5, h / 10, w / 5 + std::max(1, w / 6), h * 9 / 10);        // the stem
    retangulo(w / 5, h / 10, w * 4 / 5, h / 10 + std::max(1, h / 8));        // the top bar
    retangulo(w / 5, h * 2 / 5, w * 3 / 5, h * 2 / 5 + std::max(1, h / 10)); // the middle bar
    return imagem;
}

// Red grows with x, green with y and blue with their sum. The max(1, ...) divisors avoid a
// division by zero when a side is one pixel long; that channel is then 0.
QImage MotivoGradiente(int largura, int altura) {
    QImage imagem(largura, altura, QImage::Format_RGB32);
    for (int y = 0; y < altura; ++y) {
        auto *linha = reinterpret_cast<QRgb *>(imagem.scanLine(y));
        for (int x = 0; x < largura; ++x)
            linha[x] = qRgb(255 * x / std::max(1, largura - 1), 255 * y / std::max(1, altura - 1),
                            255 * (x + y) / std::max(1, largura + altura - 2));
    }
    return imagem;
}

// Averages by area: each target pixel is the mean of the source pixels under it, weighted by the
// part of each that it covers. Shrinking width 3 to 2 gives sx = 1.5, so target 0 takes source 0
// with weight 1 and source 1 with weight 0.5, and target 1 takes the other half of source 1 and
// all of source 2.
QImage MediaExata(const QImage &origem, QSize t) {
    QImage r(t, QImage::Format_RGB32);
    const double sx = double(origem.width()) / t.width(), sy = double(origem.height()) / t.height();
    for (int Y = 0; Y < t.height(); ++Y)
        for (int X = 0; X < t.width(); ++X) {
            double soma[3] = {}, area = 0;
            for (int y = int(Y * sy); y < std::ceil((Y + 1) * sy); ++y)
                for (int x = int(X * sx); x < std::ceil((X + 1) * sx); ++x) {
                    const double a = (std::min((X + 1) * sx, x + 1.0) - std::max(X * sx, 1.0 * x)) *
                                     (std::min((Y + 1) * sy, y + 1.0) - std::max(Y * sy, 1.0 * y));
                    const QRgb p = Px(origem, x, y);
                    soma[0] += a * qRed(p), soma[1] += a * qGreen(p), soma[2] += a * qBlue(p);
                    area += a;
                }
            r.setPixel(X, Y,
                       qRgb(int(std::lround(soma[0] / area)), int(std::lround(soma[1] / area)),
                            int(std::lround(soma[2] / area))));
        }
    return r;
}

// The expectations are not fatal: after a failed write the test is marked failed but still gets
// the path back.
QString ComPasta::Grava(const QString &nome, const QByteArray &bytes) {
    QFile f(pasta.filePath(nome));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(f.write(bytes), bytes.size());
    return f.fileName();
}

QImage Solida(int largura, int altura, QRgb cor) {
    QImage imagem(largura, altura, QImage::Format_RGB32);
    imagem.fill(cor);
    return imagem;
}

void ExecucaoSimples::Clica(const Motor &m, QSize tamanhoDaTela) {
    Tamanhos t = m.TamanhosDoBotao();
    const QSize tamanho = m.GrupoAtual().Dimensiona(t);
    celula = Solida(tamanho.width(), tamanho.height(), Branco);
    Refaz(m, tamanhoDaTela);
}

// Needs a cell already sized by Clica, and hands it to ConstroiEmCores without whitening it again.
// Seams are closed on a deep copy, so celula keeps the cell as built while mostrada holds what is
// shown.
void ExecucaoSimples::Refaz(const Motor &m, QSize tamanhoDaTela) {
    const Grupo &g = m.GrupoAtual();
    ConstroiEmCores(g, m.Motivo(), m.TamanhosDoBotao(), celula);
    mostrada = g.FechaCosturas ? FechaCosturasEmCores(celula.copy()) : celula.copy();
    // An empty size stands for the size of the Motor's own canvas.
    if (tamanhoDaTela.isEmpty())
        tamanhoDaTela = m.Tela().size();
    tela = Solida(tamanhoDaTela.width(), tamanhoDaTela.height(), Branco);
    Tessamura(tela, mostrada);
}

QImage CelulaDe(Motor &m) {
    QImage celula;
    const Falha f = m.CelulaCompleta(&celula);
    // The message is evaluated only when the expectation fails, so f is dereferenced only when it
    // holds a failure.
    EXPECT_FALSE(f) << f->toStdString();
    return celula;
}

// Grows colour into white pixels one step per round, with neighbours wrapping round the cell's
// edges. Each round reads the copy taken at its start, so the scan order does not matter: a
// one-row cell R, white, white, B becomes R, R, B, B, whereas reading in place would carry R into
// both. A round that changes nothing ends the loop, which also covers an all-white cell.
QImage FechaCosturasEmCores(QImage celula) {
    const int w = celula.width(), h = celula.height();
    for (bool mudou = true; mudou;) {
        mudou = false;
        const QImage antes = celula.copy();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (antes.pixel(x, y) != Branco)
                    continue;
                // The order left, right, up, down settles which colour wins when several
                // neighbours are filled.
                const QPoint vizinhos[] = {
                    {(x + w - 1) % w, y}, {(x + 1) % w, y}, {x, (y + h - 1) % h}, {x, (y + 1) % h}};
                for (QPoint v : vizinhos)
                    if (antes.pixel(v) != Branco) {
                        celula.setPixel(x, y, antes.pixel(v));
                        mudou = true;
                        break;
                    }
            }
    }
    return celula;
}

namespace {

// The CRC of PNG chunks.
quint32 Crc32(QByteArrayView dados) {
    quint32 c = 0xFFFFFFFFu;
    for (char ch : dados) {
        c ^= quint8(ch);
        // The subtraction makes a mask of all ones when the low bit is set and zero otherwise, so
        // the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// libheif passes back the pointer given to heif_context_write, here the QByteArray being filled;
// chunks are appended in the order they arrive.
heif_error Acumula(heif_context *, const void *dados, size_t n, void *destino) {
    static_cast<QByteArray *>(destino)->append(static_cast<const char *>(dados), qsizetype(n));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

// The picture as libheif's interleaved 8-bit RGB or RGBA.
heif_image *ImagemHeif(const QImage &imagem) {
    // Asked of the original picture, since the ARGB32 conversion below always has an alpha
    // channel.
    const bool alfa = imagem.hasAlphaChannel();
    const QImage argb = imagem.convertToFormat(QImage::Format_ARGB32);
    heif_image *h = nullptr;
    if (heif_image_create(argb.width(), argb.height(), heif_colorspace_RGB,
                          alfa ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &h)
            .code != heif_error_Ok)
        return nullptr;
    heif_image_add_plane(h, heif_channel_interleaved, argb.width(), argb.height(), 8);
    int passo = 0;
    uint8_t *p = heif_image_get_plane(h, heif_channel_interleaved, &passo);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *linha = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        // Rows are found through the stride libheif reports, which may be wider than the pixels
        // need.
        uint8_t *d = p + qsizetype(y) * passo;
        for (int x = 0; x < argb.width(); ++x) {
            *d++ = uint8_t(qRed(linha[x]));
            *d++ = uint8_t(qGreen(linha[x]));
            *d++ = uint8_t(qBlue(linha[x]));
            if (alfa)
                *d++ = uint8_t(qAlpha(linha[x]));
        }
    }
    return h;
}

} // namespace

// The 8-byte signature, chunk length and chunk type put the width at 16 and the height at 20. The
// CRC at 29 covers the type and the 13 data bytes, 17 from offset 12, so it has to be computed
// after both writes; otherwise a reader could reject the chunk before looking at the size.
QByteArray PngQueDiz(QByteArray png, int w, int h) {
    qToBigEndian<quint32>(w, png.data() + 16); // IHDR's width and height
    qToBigEndian<quint32>(h, png.data() + 20);
    qToBigEndian<quint32>(Crc32(QByteArrayView(png).sliced(12, 17)), png.data() + 29);
    return png;
}

// Returns an empty array if there is no encoder for the format, or if making, encoding or writing
// the picture fails.
QByteArray Heif(const QImage &imagem, bool avif, int orientacao) {
    const CalaDecodificadores cala; // x265 reports its settings on stderr
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> contexto(heif_context_alloc(),
                                                                               heif_context_free);
    heif_encoder *codificador = nullptr;
    if (heif_context_get_encoder_for_format(
            contexto.get(), avif ? heif_compression_AV1 : heif_compression_HEVC, &codificador)
            .code != heif_error_Ok)
        return {};
    heif_encoder_set_lossy_quality(codificador, 95);
    heif_image *h = ImagemHeif(imagem);
    heif_encoding_options *opcoes = heif_encoding_options_alloc();
    opcoes->image_orientation = heif_orientation(orientacao);
    // A missing picture is turned into an ordinary error, so both outcomes pass through the same
    // releases before the code is checked.
    const heif_error erro =
        h ? heif_context_encode_image(contexto.get(), h, codificador, opcoes, nullptr)
          : heif_error{heif_error_Memory_allocation_error, heif_suberror_Unspecified, ""};
    heif_encoding_options_free(opcoes);
    heif_encoder_release(codificador);
    if (h)
        heif_image_release(h);
    if (erro.code != heif_error_Ok)
        return {};
    QByteArray bytes;
    heif_writer escritor{1, Acumula};
    if (heif_context_write(contexto.get(), &escritor, &bytes).code != heif_error_Ok)
        return {};
    return bytes;
}

// Patches every "ispe" box found, while the coded picture stays 32 x 32. Offsets count from the
// box's type: 4 bytes of type and 4 of version and flags come before the width. Nothing changes
// length, so the file's other offsets still hold. An empty result from Heif has no match and is
// returned as it is.
QByteArray HeifQueDiz(bool avif, int w, int h) {
    QByteArray heif = Heif(MotivoAleatorio(32, 32, 1), avif);
    for (qsizetype ispe = heif.indexOf("ispe"); ispe >= 0; ispe = heif.indexOf("ispe", ispe + 1)) {
        qToBigEndian<quint32>(quint32(w), heif.data() + ispe + 8); // after version and flags
        qToBigEndian<quint32>(quint32(h), heif.data() + ispe + 12);
    }
    return heif;
}

// Expectations rather than assertions let one run report every part that differs. Pictures are
// compared inside EXPECT_TRUE with a label, so a failure names the part.
void EsperaMesmoEstado(const Motor &m, const Retrato &antes) {
    const Retrato agora = RetratoDe(m);
    EXPECT_EQ(agora.grupo, antes.grupo);
    EXPECT_EQ(agora.escrevendo, antes.escrevendo);
    EXPECT_EQ(agora.tamanhos.Larg, antes.tamanhos.Larg);
    EXPECT_EQ(agora.tamanhos.Alt, antes.tamanhos.Alt);
    EXPECT_EQ(agora.tamanhos.Lado, antes.tamanhos.Lado);
    EXPECT_TRUE(agora.celula == antes.celula) << "cell";
    EXPECT_EQ(agora.mapa, antes.mapa) << "map";
    EXPECT_TRUE(agora.motivo == antes.motivo) << "motif";
    EXPECT_TRUE(agora.miniatura == antes.miniatura) << "thumbnail";
    EXPECT_TRUE(agora.tela == antes.tela) << "canvas";
    EXPECT_EQ(agora.alterado, antes.alterado) << "unsaved work";
    EXPECT_TRUE(agora.canetaMiniatura == antes.canetaMiniatura &&
                agora.canetaMotivo == antes.canetaMotivo)
        << "pens";
}

} // namespace tessamura::teste
