/*
 * Turns rows of pixels into picture files, or into PNG bytes in memory. GravaLinhas picks the
 * writer by the format's `escrita` and lets it pull rows from a Linhas; SalvaImagem finds the
 * format from the name, checks the size and wraps a whole picture as such rows, or hands it
 * directly to Qt. PNG, JPEG and TIFF are written to the temporary file of a QSaveFile, committed
 * only after the encoder succeeds. libpng and libjpeg fail by a jump and libtiff by a return
 * value; each writer turns that into a Falha with the text its handler left in an ErroC.
 */
#include "writers.h"

#include "colour.h"
#include "diagnostics.h"

#include <QColorSpace>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tessamura {

int32_t PontosPorMetro(int ppi) {
    // An inch is 0.0254 m, hence the factor 10000 / 254, rounded to the nearest whole: 300 ppi
    // gives 11811.02 and so 11811, 72 ppi gives 2834.6 and so 2835.
    return int32_t(std::nearbyint((long double)ppi * 10000 / 254));
}

void ParaRgb(const QRgb *de, qint64 n, uint8_t *para) {
    for (qint64 x = 0; x < n; ++x, para += 3) {
        para[0] = uint8_t(qRed(de[x]));
        para[1] = uint8_t(qGreen(de[x]));
        para[2] = uint8_t(qBlue(de[x]));
    }
}

const uint8_t *LinhasDaImagem::Rgb(qint64 y) {
    // The width does not change, so only the first call allocates; later rows overwrite the same
    // buffer.
    rgb_.resize(size_t(imagem_.width()) * 3);
    ParaRgb(Rgb32(y), imagem_.width(), rgb_.data());
    return rgb_.data();
}

const QRgb *LinhasDaImagem::Rgb32(qint64 y) {
    // No copy is made: the pointer leads into the picture itself, and constScanLine does not
    // detach it.
    return reinterpret_cast<const QRgb *>(imagem_.constScanLine(int(y)));
}

bool PrecisaBigTiff(qint64 largura, qint64 altura) {
    // The pixels, two 32-bit numbers for each strip of rows (a strip holds a row at least) and
    // room for the header and the tags.
    const quint64 bytes = quint64(largura) * 3 * quint64(altura) + quint64(altura) * 8 + 65536;
    // 30000 x 30000 pixels come to 2,700,305,536 bytes and fit a classic TIFF; 40000 x 40000 come
    // to 4,800,385,536, past 4,294,967,295. The casts keep the sum in 64 bits, or it would wrap
    // before the comparison.
    return bytes > std::numeric_limits<quint32>::max();
}

namespace {

// What a C library said when it failed.
struct ErroC {
    // libjpeg's format_message may fill JMSG_LENGTH_MAX bytes, so the buffer must not be shorter
    // than that.
    char texto[JMSG_LENGTH_MAX + 256] = "";
    QString Texto(const char *padrao) const {
        return QString::fromLocal8Bit(texto[0] ? texto : padrao);
    }
};

// The temporary file of a QSaveFile as a C stream that the encoders write to; the file replaces
// `nome` only when the stream has been written and closed without an error.
Falha GravaPorStream(const QString &nome, const std::function<Falha(int fd)> &grava) {
    // Should `grava` throw, the QSaveFile is destroyed without a commit and an older file of that
    // name stays as it was.
    QSaveFile arquivo(nome);
    if (!arquivo.open(QIODevice::WriteOnly))
        return arquivo.errorString();
    Falha erro = grava(arquivo.handle());
    if (erro) {
        arquivo.cancelWriting();
        return erro;
    }
    if (!arquivo.commit())
        return arquivo.errorString();
    return std::nullopt;
}

// Runs `grava` on a C stream of its own on `fd`, and closes it: a write that failed on the way
// or while the last buffer goes out is reported.
Falha ComStream(int fd, const std::function<Falha(FILE *)> &grava) {
    // fclose closes the descriptor it works on, while the QSaveFile still needs its own for the
    // commit; the stream therefore gets a duplicate, which shares the file position.
    const int meu = dup(fd);
    FILE *f = meu >= 0 ? fdopen(meu, "wb") : nullptr;
    if (!f) {
        // The reason is taken before close, which may change errno.
        const QString motivo = QString::fromLocal8Bit(std::strerror(errno));
        if (meu >= 0)
            close(meu);
        return motivo;
    }
    Falha erro = grava(f);
    // An error from the encoder is the earlier cause and is kept; flushing and closing add theirs
    // only when there is none. The stream is closed in either case.
    if (std::fflush(f) != 0 && !erro)
        erro = QString::fromLocal8Bit(std::strerror(errno));
    if (std::fclose(f) != 0 && !erro)
        erro = QString::fromLocal8Bit(std::strerror(errno));
    return erro;
}

// ---- PNG

// The compression that libvips's PNG saver uses by default: level 6, no row filter.
constexpr int NivelPng = 6;

// libpng does not allow its error handler to return, so this one keeps the text and jumps to the
// setjmp in LinhasPng.
void ErroPng(png_structp png, png_const_charp texto) {
    auto *erro = static_cast<ErroC *>(png_get_error_ptr(png));
    std::snprintf(erro->texto, sizeof erro->texto, "%s", texto);
    png_longjmp(png, 1);
}

void AvisoPng(png_structp, png_const_charp) {}

// libpng reports an error by a jump back here; nothing between the jump and this frame owns a
// resource.
bool LinhasPng(png_structp png, png_infop info, FILE *f, Linhas &linhas, qint64 largura,
               qint64 altura, int ppi, const Avanco &avanco) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Without a stream, the caller has set where the bytes go.
    if (f)
        png_init_io(png, f);
    // libpng checks the size in the header against limits of its own, a million a side by default;
    // the largest poster side takes their place.
    png_set_user_limits(png, png_uint_32(MaxLadoPoster), png_uint_32(MaxLadoPoster));
    png_set_IHDR(png, info, png_uint_32(largura), png_uint_32(altura), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    const auto ppm = png_uint_32(PontosPorMetro(ppi));
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    png_set_compression_level(png, NivelPng);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // Size, colour space, resolution and compression have to be set by now: this call writes the
    // chunks that stand before the pixels.
    png_write_info(png, info);
    for (qint64 y = 0; y < altura; ++y) {
        png_write_row(png, linhas.Rgb(y));
        if (avanco)
            avanco(y + 1, altura);
    }
    png_write_end(png, info);
    return true;
}

Falha EscrevePng(FILE *f, Linhas &linhas, qint64 largura, qint64 altura, int ppi,
                 const Avanco &avanco) {
    ErroC erro;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &erro, ErroPng, AvisoPng);
    if (!png)
        return QStringLiteral("not enough memory for the PNG writer");
    png_infop info = png_create_info_struct(png);
    // When `info` could not be allocated no handler has run, `erro` is empty and the fallback text
    // below is returned. The destroy call accepts the null `info`.
    const bool escreveu = info && LinhasPng(png, info, f, linhas, largura, altura, ppi, avanco);
    png_destroy_write_struct(&png, &info);
    if (!escreveu)
        return erro.Texto("the PNG writer failed");
    return std::nullopt;
}

// Where a PNG made in memory goes: its bytes appended as libpng hands them over.
void AcrescentaPng(png_structp png, png_bytep dados, size_t n) {
    auto *destino = static_cast<QByteArray *>(png_get_io_ptr(png));
    // No exception may cross libpng's C frames: its own error jump instead.
    bool coube = true;
    try {
        destino->append(reinterpret_cast<const char *>(dados), qsizetype(n));
    } catch (const std::bad_alloc &) {
        coube = false;
    }
    // Raised only once the catch block has ended: a jump out of the block would skip the release
    // of the caught exception.
    if (!coube)
        png_error(png, "not enough memory for the PNG's bytes");
}

// libpng's default flush takes the I/O pointer for a FILE, but in CodificaPng it is a QByteArray,
// so a function that does nothing has to stand in.
void NadaAEsvaziar(png_structp) {}

// ---- JPEG

// The quality that Qt's and libvips's writers use by default.
constexpr int QualidadeJpeg = 75;

struct ErroJpeg {
    // `mgr` must stay the first member: libjpeg only knows its address, and SaiJpeg casts that
    // back to the whole struct to reach `salto` and `erro`.
    jpeg_error_mgr mgr;
    std::jmp_buf salto;
    ErroC erro;
};

// libjpeg expects error_exit not to return. The message is formatted before the jump, while the
// state that it describes is still there.
[[noreturn]] void SaiJpeg(j_common_ptr c) {
    auto *e = reinterpret_cast<ErroJpeg *>(c->err);
    c->err->format_message(c, e->erro.texto);
    std::longjmp(e->salto, 1);
}

// Takes the place of libjpeg's own output_message, which prints to stderr.
void CalaJpeg(j_common_ptr) {}

bool LinhasJpeg(jpeg_compress_struct &c, ErroJpeg &e, FILE *f, Linhas &linhas, qint64 largura,
                qint64 altura, int ppi, const Avanco &avanco) {
    // Set before jpeg_create_compress, since that call can already fail and leave through SaiJpeg.
    if (setjmp(e.salto))
        return false;
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(largura);
    c.image_height = JDIMENSION(altura);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults are chosen from in_color_space and overwrite quality and density, so the former
    // is set before this call and the latter two after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, QualidadeJpeg, TRUE);
    c.density_unit = 1; // dots per inch
    c.X_density = c.Y_density = UINT16(ppi);
    jpeg_start_compress(&c, TRUE);
    // The profile travels in marker segments, which libjpeg accepts only between the start of
    // compression and the first row.
    const QByteArray &srgb = PerfilSrgb();
    jpeg_write_icc_profile(&c, reinterpret_cast<const JOCTET *>(srgb.constData()),
                           unsigned(srgb.size()));
    for (qint64 y = 0; y < altura; ++y) {
        // libjpeg's row type is not const, but the compressor only reads the row.
        JSAMPROW linha = const_cast<JSAMPROW>(linhas.Rgb(y));
        jpeg_write_scanlines(&c, &linha, 1);
        if (avanco)
            avanco(y + 1, altura);
    }
    jpeg_finish_compress(&c);
    return true;
}

Falha EscreveJpeg(FILE *f, Linhas &linhas, qint64 largura, qint64 altura, int ppi,
                  const Avanco &avanco) {
    // Zeroed, so that it can be destroyed whether or not its creation got through.
    jpeg_compress_struct c{};
    ErroJpeg e;
    c.err = jpeg_std_error(&e.mgr);
    e.mgr.error_exit = SaiJpeg;
    e.mgr.output_message = CalaJpeg;
    const bool escreveu = LinhasJpeg(c, e, f, linhas, largura, altura, ppi, avanco);
    // Reached after success and after a jump alike, because LinhasJpeg returns normally in both
    // cases.
    jpeg_destroy_compress(&c);
    if (!escreveu)
        return e.erro.Texto("the JPEG writer failed");
    return std::nullopt;
}

// ---- TIFF

int ErroTiff(TIFF *, void *dados, const char *modulo, const char *formato, va_list args) {
    auto *erro = static_cast<ErroC *>(dados);
    if (!erro->texto[0]) { // the first error says why; what follows is its consequence
        const int n = std::snprintf(erro->texto, sizeof erro->texto, "%s: ", modulo ? modulo : "");
        std::vsnprintf(erro->texto + n, sizeof erro->texto - size_t(n), formato, args);
    }
    return 1;
}

int AvisoTiff(TIFF *, void *, const char *, const char *, va_list) {
    return 1;
}

bool LinhasTiff(TIFF *tif, Linhas &linhas, qint64 largura, qint64 altura, int ppi,
                const Avanco &avanco) {
    const QByteArray &srgb = PerfilSrgb();
    // The order matters: TIFFDefaultStripSize works from the width, bits, samples and layout set
    // before it. It aims at strips of about 8 KB, so at 1000 pixels, 3000 bytes a row, a strip
    // holds 2 rows, and a row longer than the strip still gets one. The chain stops at the first
    // tag refused.
    const bool etiquetas =
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(largura)) &&
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(altura)) &&
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) &&
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3) &&
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0)) &&
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(ppi)) &&
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(ppi)) &&
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(srgb.size()), srgb.constData());
    if (!etiquetas)
        return false;
    for (qint64 y = 0; y < altura; ++y) {
        // libtiff does not write into a row of 8-bit samples that it is given uncompressed.
        if (TIFFWriteScanline(tif, const_cast<uint8_t *>(linhas.Rgb(y)), uint32_t(y), 0) < 0)
            return false;
        if (avanco)
            avanco(y + 1, altura);
    }
    // Writes out the last strip and the directory now, while a failure can still be returned;
    // TIFFClose returns nothing.
    return TIFFFlush(tif) == 1;
}

Falha EscreveTiff(int fd, const QString &nome, Linhas &linhas, qint64 largura, qint64 altura,
                  int ppi, const Avanco &avanco) {
    ErroC erro;
    TIFFOpenOptions *opcoes = TIFFOpenOptionsAlloc();
    if (!opcoes)
        return QStringLiteral("not enough memory for the TIFF writer");
    TIFFOpenOptionsSetErrorHandlerExtR(opcoes, ErroTiff, &erro);
    TIFFOpenOptionsSetWarningHandlerExtR(opcoes, AvisoTiff, nullptr);
    const int meu = dup(fd); // TIFFClose closes the descriptor it was given
    TIFF *tif = meu >= 0 ? TIFFFdOpenExt(meu, nome.toLocal8Bit().constData(),
                                         PrecisaBigTiff(largura, altura) ? "w8" : "w", opcoes)
                         : nullptr;
    TIFFOpenOptionsFree(opcoes);
    if (!tif) {
        // libtiff takes over the descriptor only when the opening succeeds, so after a failure the
        // duplicate is closed here.
        if (meu >= 0)
            close(meu);
        return erro.Texto("the TIFF writer cannot start");
    }
    const bool escreveu = LinhasTiff(tif, linhas, largura, altura, ppi, avanco);
    // Closed on failure too, and before GravaPorStream commits or cancels the file.
    TIFFClose(tif);
    if (!escreveu)
        return erro.Texto("the TIFF writer failed");
    return std::nullopt;
}

// ---- BMP and the rest

Falha EscreveBmp(Linhas &linhas, qint64 largura, qint64 altura, const QString &nome, int ppi,
                 const Avanco &avanco) {
    // Progress counts the rows asked for rather than using y, which falls as the file is written
    // from the bottom up.
    qint64 pedidas = 0;
    const int32_t ppm = PontosPorMetro(ppi);
    return SalvaBmpDeLinhas(
        int32_t(largura), int32_t(altura), QPoint(ppm, ppm),
        [&](int32_t y) {
            if (avanco)
                avanco(++pedidas, altura);
            return linhas.Rgb32(y);
        },
        nome);
}

// A picture written whole by Qt's writer; WebP gets the sRGB profile, which Qt embeds.
Falha EscreveComQt(QImage imagem, const QString &nome, const FormatoDeGravacao &f, int ppi) {
    imagem.setDotsPerMeterX(PontosPorMetro(ppi));
    imagem.setDotsPerMeterY(PontosPorMetro(ppi));
    if (qstrcmp(f.formato, "webp") == 0)
        imagem.setColorSpace(QColorSpace::fromIccProfile(PerfilSrgb()));
    QSaveFile arquivo(nome);
    if (!arquivo.open(QIODevice::WriteOnly))
        return arquivo.errorString();
    // The format comes from the table entry, so Qt does not have to guess it from a file name.
    QImageWriter escritor(&arquivo, f.formato);
    bool escreveu;
    {
        const CalaDecodificadores cala;
        escreveu = escritor.write(imagem);
    }
    if (!escreveu) {
        // Without a commit the older file, if there is one, keeps its place.
        arquivo.cancelWriting();
        return escritor.error() == QImageWriter::UnsupportedFormatError
                   ? QStringLiteral("no writer for %1 pictures is installed")
                         .arg(QString::fromLatin1(f.formato))
                   : escritor.errorString();
    }
    if (!arquivo.commit())
        return arquivo.errorString();
    return std::nullopt;
}

// A format that is not written as it goes: the whole picture, then Qt's writer.
Falha EscreveInteiro(Linhas &linhas, qint64 largura, qint64 altura, const QString &nome,
                     const FormatoDeGravacao &f, int ppi) {
    // Holds all the pixels at once, at 4 bytes each: 20000 x 10000 need 800 MB, where the row
    // writers get by with a row at a time.
    QImage imagem(int(largura), int(altura), QImage::Format_RGB32);
    if (imagem.isNull())
        return QStringLiteral("not enough memory for a picture of %1 x %2 pixels")
            .arg(largura)
            .arg(altura);
    for (int y = 0; y < imagem.height(); ++y)
        std::memcpy(imagem.scanLine(y), linhas.Rgb32(y), sizeof(QRgb) * size_t(largura));
    return EscreveComQt(std::move(imagem), nome, f, ppi);
}

} // namespace

Falha GravaLinhas(Linhas &linhas, qint64 largura, qint64 altura, const QString &nome,
                  const FormatoDeGravacao &f, int ppi, const Avanco &avanco) {
    // EscrevePng and EscreveJpeg share one signature, so one lambda puts either behind
    // GravaPorStream and ComStream. TIFF skips ComStream because libtiff works on a descriptor,
    // not on a C stream.
    const auto porStream = [&](auto escreve) {
        return GravaPorStream(nome, [&](int fd) {
            return ComStream(
                fd, [&](FILE *c) { return escreve(c, linhas, largura, altura, ppi, avanco); });
        });
    };
    switch (f.escrita) {
    case FormatoPoster::Png:
        return porStream(EscrevePng);
    case FormatoPoster::Jpeg:
        return porStream(EscreveJpeg);
    case FormatoPoster::Tiff:
        return GravaPorStream(nome, [&](int fd) {
            return EscreveTiff(fd, nome, linhas, largura, altura, ppi, avanco);
        });
    case FormatoPoster::Bmp:
        return EscreveBmp(linhas, largura, altura, nome, ppi, avanco);
    case FormatoPoster::Inteiro:
        break;
    }
    return EscreveInteiro(linhas, largura, altura, nome, f, ppi);
}

Falha CodificaPng(const QImage &imagem, QByteArray *png, int ppi) {
    const QImage rgb = imagem.format() == QImage::Format_RGB32
                           ? imagem
                           : imagem.convertToFormat(QImage::Format_RGB32);
    // A null result from a picture that was not null means the conversion ran out of memory. A
    // null picture passes on, and libpng refuses its zero width.
    if (rgb.isNull() && !imagem.isNull())
        return QStringLiteral("not enough memory to convert the picture");
    QByteArray saida;
    ErroC erro;
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, &erro, ErroPng, AvisoPng);
    if (!p)
        return QStringLiteral("not enough memory for the PNG writer");
    png_infop info = png_create_info_struct(p);
    bool escreveu = false;
    // A row may throw while `p` and `info` exist. They have no destructor, so the catch frees them
    // before it returns, as the normal path does below.
    try {
        LinhasDaImagem linhas(rgb);
        if (info) {
            // The destination must be set before LinhasPng, which gets no stream and therefore
            // leaves it alone.
            png_set_write_fn(p, &saida, AcrescentaPng, NadaAEsvaziar);
            escreveu = LinhasPng(p, info, nullptr, linhas, rgb.width(), rgb.height(), ppi, {});
        }
    } catch (const std::bad_alloc &) {
        png_destroy_write_struct(&p, &info);
        return QStringLiteral("not enough memory for a PNG of %1 x %2 pixels")
            .arg(rgb.width())
            .arg(rgb.height());
    }
    png_destroy_write_struct(&p, &info);
    if (!escreveu)
        return erro.Texto("the PNG writer failed");
    *png = std::move(saida);
    return std::nullopt;
}

Falha SalvaImagem(const QImage &imagem, const QString &nome, int ppi) {
    const FormatoDeGravacao *f = FormatoDeGravacaoDe(nome);
    if (!f)
        return QStringLiteral("cannot tell a picture format from the name");
    // The size is checked before the conversion, so a picture the format cannot hold costs no
    // memory.
    if (auto erro = LimiteDeGravacao(*f, imagem.width(), imagem.height()))
        return erro;
    const QImage rgb = imagem.convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull() && !imagem.isNull())
        return QStringLiteral("not enough memory to convert the picture");
    // The picture is whole already; through GravaLinhas, EscreveInteiro would copy it row by row
    // into a second one.
    if (f->escrita == FormatoPoster::Inteiro)
        return EscreveComQt(rgb, nome, *f, ppi);
    // LinhasDaImagem keeps only a reference, so `rgb` has to live until GravaLinhas returns.
    LinhasDaImagem linhas(rgb);
    try {
        return GravaLinhas(linhas, rgb.width(), rgb.height(), nome, *f, ppi);
    } catch (const std::bad_alloc &) {
        return QStringLiteral("not enough memory for a row of %1 pixels").arg(rgb.width());
    }
}

} // namespace tessamura
