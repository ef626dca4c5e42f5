#include "poster.h"

#include <QFileInfo>
#include <QSaveFile>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tessamura {

namespace {

// Fills a row of n elements whose first `feitos` already hold one period of the pattern: each
// copy doubles what is there, so a narrow period takes few of them.
template <class T> void Repete(T *linha, size_t feitos, size_t n) {
    while (feitos < n) {
        const size_t k = std::min(feitos, n - feitos);
        std::memcpy(linha + feitos, linha, sizeof(T) * k);
        feitos += k;
    }
}

} // namespace

LinhasDoPoster::LinhasDoPoster(const ParteMostrada &parte, qint64 largura, Camada camada)
    : parte_(parte), largura_(largura), camada_(std::move(camada)),
      parte32_(size_t(parte.largura())) {}

void LinhasDoPoster::Pavimentada(qint64 y, QRgb *destino) {
    std::memcpy(destino, LinhaDaParte(y), sizeof(QRgb) * size_t(parte_.largura()));
    Repete(destino, size_t(parte_.largura()), size_t(largura_));
}

const QRgb *LinhasDoPoster::LinhaDaParte(qint64 y) {
    const int32_t r = int32_t(y % parte_.altura());
    if (r != feita_) {
        parte_.Linha(r, parte32_.data());
        feita_ = r;
    }
    return parte32_.data();
}

const uint8_t *LinhasDoPoster::Rgb(qint64 y) {
    rgb_.resize(size_t(largura_) * 3);
    if (camada_) {
        const QRgb *linha = Rgb32(y);
        uint8_t *p = rgb_.data();
        for (qint64 x = 0; x < largura_; ++x, p += 3) {
            p[0] = uint8_t(qRed(linha[x]));
            p[1] = uint8_t(qGreen(linha[x]));
            p[2] = uint8_t(qBlue(linha[x]));
        }
        return rgb_.data();
    }
    const QRgb *parte = LinhaDaParte(y);
    uint8_t *p = rgb_.data();
    for (int32_t x = 0; x < parte_.largura(); ++x, p += 3) {
        p[0] = uint8_t(qRed(parte[x]));
        p[1] = uint8_t(qGreen(parte[x]));
        p[2] = uint8_t(qBlue(parte[x]));
    }
    Repete(rgb_.data(), size_t(parte_.largura()) * 3, rgb_.size());
    return rgb_.data();
}

const QRgb *LinhasDoPoster::Rgb32(qint64 y) {
    if (camada_) {
        const qint64 inicio = y - y % Faixa;
        if (inicio != faixaFeita_) {
            faixa_.resize(size_t(largura_) * Faixa);
            for (int i = 0; i < Faixa; ++i)
                Pavimentada(inicio + i, faixa_.data() + size_t(largura_) * size_t(i));
            if (!camada_(inicio, Faixa, faixa_.data(), qsizetype(largura_)))
                throw std::bad_alloc();
            faixaFeita_ = inicio;
        }
        return faixa_.data() + size_t(largura_) * size_t(y - inicio);
    }
    rgb32_.resize(size_t(largura_));
    Pavimentada(y, rgb32_.data());
    return rgb32_.data();
}

FormatoPoster FormatoDoPoster(const QString &nome) {
    const QString ext = QFileInfo(nome).suffix().toLower();
    if (ext == QLatin1String("png"))
        return FormatoPoster::Png;
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        return FormatoPoster::Tiff;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return FormatoPoster::Jpeg;
    if (ext == QLatin1String("bmp"))
        return FormatoPoster::Bmp;
    return FormatoPoster::Inteiro;
}

std::optional<QString> LimiteDoPoster(const QString &nome, qint64 largura, qint64 altura) {
    const QString tamanho = QStringLiteral("%1 x %2").arg(largura).arg(altura);
    if (largura < 1 || altura < 1)
        return QStringLiteral("a picture of %1 pixels has nothing in it").arg(tamanho);
    if (largura > MaxLadoPoster || altura > MaxLadoPoster)
        return QStringLiteral("%1 is too large: a side holds at most %2 pixels")
            .arg(tamanho)
            .arg(MaxLadoPoster);
    switch (FormatoDoPoster(nome)) {
    case FormatoPoster::Png:
    case FormatoPoster::Tiff:
        return std::nullopt;
    case FormatoPoster::Jpeg:
        if (largura > JPEG_MAX_DIMENSION || altura > JPEG_MAX_DIMENSION)
            return QStringLiteral("%1 is too large for a JPEG file, whose sides hold at most %2 "
                                  "pixels")
                .arg(tamanho)
                .arg(JPEG_MAX_DIMENSION);
        return std::nullopt;
    case FormatoPoster::Bmp:
        return LimiteDoBmp(largura, altura);
    case FormatoPoster::Inteiro:
        break;
    }
    if (largura * altura > MaxPixelsInteiro)
        return QStringLiteral("%1 is too large: a canvas holds at most %2 pixels (2 GiB at 4 "
                              "bytes a pixel), e.g. 23170x23170, except in PNG, TIFF, JPEG and "
                              "BMP")
            .arg(tamanho)
            .arg(MaxPixelsInteiro);
    return std::nullopt;
}

bool PrecisaBigTiff(qint64 largura, qint64 altura) {
    // The pixels, two 32-bit numbers for each strip of rows (a strip holds a row at least) and
    // room for the header and the tags.
    const quint64 bytes = quint64(largura) * 3 * quint64(altura) + quint64(altura) * 8 + 65536;
    return bytes > std::numeric_limits<quint32>::max();
}

namespace {

// What a C library said when it failed.
struct ErroC {
    char texto[JMSG_LENGTH_MAX + 256] = "";
    QString Texto(const char *padrao) const {
        return QString::fromLocal8Bit(texto[0] ? texto : padrao);
    }
};

// The temporary file of a QSaveFile as a C stream that the encoders write to; the file replaces
// `nome` only when the stream has been written and closed without an error.
std::optional<QString> GravaPorStream(const QString &nome,
                                      const std::function<std::optional<QString>(int fd)> &grava) {
    QSaveFile arquivo(nome);
    if (!arquivo.open(QIODevice::WriteOnly))
        return arquivo.errorString();
    std::optional<QString> erro = grava(arquivo.handle());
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
std::optional<QString> ComStream(int fd,
                                 const std::function<std::optional<QString>(FILE *)> &grava) {
    const int meu = dup(fd);
    FILE *f = meu >= 0 ? fdopen(meu, "wb") : nullptr;
    if (!f) {
        const QString motivo = QString::fromLocal8Bit(std::strerror(errno));
        if (meu >= 0)
            close(meu);
        return motivo;
    }
    std::optional<QString> erro = grava(f);
    if (std::fflush(f) != 0 && !erro)
        erro = QString::fromLocal8Bit(std::strerror(errno));
    if (std::fclose(f) != 0 && !erro)
        erro = QString::fromLocal8Bit(std::strerror(errno));
    return erro;
}

// ---- PNG

// The compression that libvips's PNG saver uses by default: level 6, no row filter.
constexpr int NivelPng = 6;

void ErroPng(png_structp png, png_const_charp texto) {
    auto *erro = static_cast<ErroC *>(png_get_error_ptr(png));
    std::snprintf(erro->texto, sizeof erro->texto, "%s", texto);
    png_longjmp(png, 1);
}

void AvisoPng(png_structp, png_const_charp) {}

// libpng reports an error by a jump back here; nothing between the jump and this frame owns a
// resource.
bool LinhasPng(png_structp png, png_infop info, FILE *f, LinhasDoPoster &linhas, qint64 largura,
               qint64 altura, const Avanco &avanco) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, f);
    png_set_user_limits(png, png_uint_32(MaxLadoPoster), png_uint_32(MaxLadoPoster));
    png_set_IHDR(png, info, png_uint_32(largura), png_uint_32(altura), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, NivelPng);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (qint64 y = 0; y < altura; ++y) {
        png_write_row(png, linhas.Rgb(y));
        if (avanco)
            avanco(y + 1, altura);
    }
    png_write_end(png, info);
    return true;
}

std::optional<QString> EscrevePng(FILE *f, LinhasDoPoster &linhas, qint64 largura, qint64 altura,
                                  const Avanco &avanco) {
    ErroC erro;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &erro, ErroPng, AvisoPng);
    if (!png)
        return QStringLiteral("not enough memory for the PNG writer");
    png_infop info = png_create_info_struct(png);
    const bool escreveu = info && LinhasPng(png, info, f, linhas, largura, altura, avanco);
    png_destroy_write_struct(&png, &info);
    if (!escreveu)
        return erro.Texto("the PNG writer failed");
    return std::nullopt;
}

// ---- JPEG

// The quality that Qt's and libvips's writers use by default.
constexpr int QualidadeJpeg = 75;

struct ErroJpeg {
    jpeg_error_mgr mgr;
    std::jmp_buf salto;
    ErroC erro;
};

[[noreturn]] void SaiJpeg(j_common_ptr c) {
    auto *e = reinterpret_cast<ErroJpeg *>(c->err);
    c->err->format_message(c, e->erro.texto);
    std::longjmp(e->salto, 1);
}

void CalaJpeg(j_common_ptr) {}

bool LinhasJpeg(jpeg_compress_struct &c, ErroJpeg &e, FILE *f, LinhasDoPoster &linhas,
                qint64 largura, qint64 altura, const Avanco &avanco) {
    if (setjmp(e.salto))
        return false;
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(largura);
    c.image_height = JDIMENSION(altura);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, QualidadeJpeg, TRUE);
    jpeg_start_compress(&c, TRUE);
    for (qint64 y = 0; y < altura; ++y) {
        JSAMPROW linha = const_cast<JSAMPROW>(linhas.Rgb(y));
        jpeg_write_scanlines(&c, &linha, 1);
        if (avanco)
            avanco(y + 1, altura);
    }
    jpeg_finish_compress(&c);
    return true;
}

std::optional<QString> EscreveJpeg(FILE *f, LinhasDoPoster &linhas, qint64 largura, qint64 altura,
                                   const Avanco &avanco) {
    // Zeroed, so that it can be destroyed whether or not its creation got through.
    jpeg_compress_struct c{};
    ErroJpeg e;
    c.err = jpeg_std_error(&e.mgr);
    e.mgr.error_exit = SaiJpeg;
    e.mgr.output_message = CalaJpeg;
    const bool escreveu = LinhasJpeg(c, e, f, linhas, largura, altura, avanco);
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

bool LinhasTiff(TIFF *tif, LinhasDoPoster &linhas, qint64 largura, qint64 altura,
                const Avanco &avanco) {
    const bool etiquetas = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(largura)) &&
                           TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(altura)) &&
                           TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8) &&
                           TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3) &&
                           TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
                           TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
                           TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
                           TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    if (!etiquetas)
        return false;
    for (qint64 y = 0; y < altura; ++y) {
        // libtiff does not write into a row of 8-bit samples that it is given uncompressed.
        if (TIFFWriteScanline(tif, const_cast<uint8_t *>(linhas.Rgb(y)), uint32_t(y), 0) < 0)
            return false;
        if (avanco)
            avanco(y + 1, altura);
    }
    return TIFFFlush(tif) == 1;
}

std::optional<QString> EscreveTiff(int fd, const QString &nome, LinhasDoPoster &linhas,
                                   qint64 largura, qint64 altura, const Avanco &avanco) {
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
        if (meu >= 0)
            close(meu);
        return erro.Texto("the TIFF writer cannot start");
    }
    const bool escreveu = LinhasTiff(tif, linhas, largura, altura, avanco);
    TIFFClose(tif);
    if (!escreveu)
        return erro.Texto("the TIFF writer failed");
    return std::nullopt;
}

// ---- BMP and the rest

std::optional<QString> EscreveBmp(LinhasDoPoster &linhas, qint64 largura, qint64 altura,
                                  const QString &nome, const Avanco &avanco) {
    qint64 pedidas = 0;
    // The resolution that a new picture has, which the canvas written whole had too: the same
    // file as before for the same pattern.
    const QImage nova(1, 1, QImage::Format_RGB32);
    return SalvaBmpDeLinhas(
        int32_t(largura), int32_t(altura), QPoint(nova.dotsPerMeterX(), nova.dotsPerMeterY()),
        [&](int32_t y) {
            if (avanco)
                avanco(++pedidas, altura);
            return linhas.Rgb32(y);
        },
        nome);
}

// A format that is not written as it goes: the whole poster, then Qt's writer.
std::optional<QString> EscreveInteiro(LinhasDoPoster &linhas, qint64 largura, qint64 altura,
                                      const QString &nome) {
    QImage imagem(int(largura), int(altura), QImage::Format_RGB32);
    if (imagem.isNull())
        return QStringLiteral("not enough memory for a picture of %1 x %2 pixels")
            .arg(largura)
            .arg(altura);
    for (int y = 0; y < imagem.height(); ++y)
        std::memcpy(imagem.scanLine(y), linhas.Rgb32(y), sizeof(QRgb) * size_t(largura));
    return SalvaImagem(imagem, nome);
}

std::optional<QString> Escreve(const ParteMostrada &parte, qint64 largura, qint64 altura,
                               const QString &nome, const Avanco &avanco, const Camada &camada) {
    LinhasDoPoster linhas(parte, largura, camada);
    // The row is had before any encoder starts: a failure to have it is then no failure inside
    // a C library, and every later row reuses it.
    const FormatoPoster formato = FormatoDoPoster(nome);
    if (formato == FormatoPoster::Bmp || formato == FormatoPoster::Inteiro)
        linhas.Rgb32(0);
    else
        linhas.Rgb(0);
    const auto porStream = [&](auto escreve) {
        return GravaPorStream(nome, [&](int fd) {
            return ComStream(fd,
                             [&](FILE *f) { return escreve(f, linhas, largura, altura, avanco); });
        });
    };
    switch (formato) {
    case FormatoPoster::Png:
        return porStream(EscrevePng);
    case FormatoPoster::Jpeg:
        return porStream(EscreveJpeg);
    case FormatoPoster::Tiff:
        return GravaPorStream(
            nome, [&](int fd) { return EscreveTiff(fd, nome, linhas, largura, altura, avanco); });
    case FormatoPoster::Bmp:
        return EscreveBmp(linhas, largura, altura, nome, avanco);
    case FormatoPoster::Inteiro:
        break;
    }
    return EscreveInteiro(linhas, largura, altura, nome);
}

} // namespace

std::optional<QString> SalvaPoster(const ParteMostrada &parte, qint64 largura, qint64 altura,
                                   const QString &nome, const Avanco &avanco,
                                   const Camada &camada) {
    if (const auto erro = LimiteDoPoster(nome, largura, altura))
        return erro;
    try {
        return Escreve(parte, largura, altura, nome, avanco, camada);
    } catch (const std::bad_alloc &) {
        return QStringLiteral("not enough memory for a row of %1 pixels").arg(largura);
    }
}

Progresso::Progresso(QString rotulo, std::function<double()> segundos,
                     std::function<void(const QString &)> escreve)
    : rotulo_(std::move(rotulo)), segundos_(std::move(segundos)), escreve_(std::move(escreve)) {}

void Progresso::operator()(qint64 feitas, qint64 total) {
    const int percentual = total > 0 ? int(feitas * 100 / total) : 100;
    if (percentual == visto_)
        return;
    visto_ = percentual;
    if (segundos_() < 1.0)
        return;
    escreve_(QStringLiteral("\r%1 %2%").arg(rotulo_).arg(percentual));
    mostrado_ = percentual;
}

void Progresso::Termina() {
    if (mostrado_ >= 0)
        escreve_(QStringLiteral("\n"));
    mostrado_ = -1;
}

} // namespace tessamura
