/*
 * Takes colour data straight out of a TIFF with libtiff. Both entry points open the file through
 * TiffAberto, which closes it on every return and keeps the first error of that one file.
 * LeCmykDoTiff tests the layout with CmykEmFaixas; a file that does not open or is laid out
 * otherwise comes back without a reason and with `lida` false, so another reader can take it. The
 * rest is read by rows into a local result, handed over only when whole.
 */
#include "tiff_reader.h"

#include "picture_files.h"

#include <QFile>

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>

namespace tessamura {

namespace {

// The first error libtiff gives, which says why; what follows is its consequence.
struct ErroTiff {
    char texto[512] = "";
};

int AoErrar(TIFF *, void *dados, const char *modulo, const char *formato, va_list args) {
    auto *erro = static_cast<ErroTiff *>(dados);
    if (!erro->texto[0]) {
        const int n = std::snprintf(erro->texto, sizeof erro->texto, "%s: ", modulo ? modulo : "");
        std::vsnprintf(erro->texto + n, sizeof erro->texto - size_t(n), formato, args);
    }
    // Nonzero tells libtiff that the message has been dealt with; on 0 it would go on to the
    // global handler as well.
    return 1;
}

int AoAvisar(TIFF *, void *, const char *, const char *, va_list) {
    return 1;
}

// An open TIFF whose messages go to `erro` rather than to stderr.
struct TiffAberto {
    TIFF *tif = nullptr;
    ErroTiff erro;
    explicit TiffAberto(const QString &nome) {
        TIFFOpenOptions *opcoes = TIFFOpenOptionsAlloc();
        if (!opcoes)
            return;
        TIFFOpenOptionsSetErrorHandlerExtR(opcoes, AoErrar, &erro);
        TIFFOpenOptionsSetWarningHandlerExtR(opcoes, AoAvisar, nullptr);
        tif = TIFFOpenExt(QFile::encodeName(nome).constData(), "r", opcoes);
        // The open TIFF keeps its own copy of the handlers, so the options can go whether or not
        // the opening worked.
        TIFFOpenOptionsFree(opcoes);
    }
    ~TiffAberto() {
        if (tif)
            TIFFClose(tif);
    }
    // The handler holds the address of this object's `erro`, and the destructor closes `tif`: a
    // copy would close it twice.
    TiffAberto(const TiffAberto &) = delete;
    TiffAberto &operator=(const TiffAberto &) = delete;
    QString Motivo() const {
        return QStringLiteral("the picture cannot be read (%1)")
            .arg(erro.texto[0] ? QString::fromLocal8Bit(erro.texto)
                               : QStringLiteral("no TIFF picture"));
    }
};

QByteArray Perfil(TIFF *tif) {
    uint32_t n = 0;
    void *dados = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_ICCPROFILE, &n, &dados) || !dados)
        return {};
    // The bytes belong to libtiff and go with TIFFClose, so they are copied.
    return QByteArray(static_cast<const char *>(dados), qsizetype(n));
}

// Whether the current picture is 8-bit CMYK in strips, each pixel's four samples together.
bool CmykEmFaixas(TIFF *tif) {
    uint16_t fotometria = 0, amostras = 0, bits = 0, planos = 0, tintas = 0;
    // The photometric tag has no default, so a file without it is refused; a missing samples tag
    // counts as 1 and fails the test for 4.
    return TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &fotometria) &&
           fotometria == PHOTOMETRIC_SEPARATED &&
           TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &amostras) && amostras == 4 &&
           TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits) && bits == 8 &&
           TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planos) &&
           planos == PLANARCONFIG_CONTIG && TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &tintas) &&
           tintas == INKSET_CMYK && !TIFFIsTiled(tif);
}

} // namespace

QByteArray PerfilDoTiff(const QString &nome) {
    const TiffAberto t(nome);
    return t.tif ? Perfil(t.tif) : QByteArray();
}

Falha LeCmykDoTiff(const QString &nome, Decodificada *d, bool *lida) {
    *lida = false;
    const TiffAberto t(nome);
    if (!t.tif || !CmykEmFaixas(t.tif))
        return std::nullopt; // Qt's reader says what is wrong with it, if anything
    uint32_t largura = 0, altura = 0;
    uint16_t orientacao = ORIENTATION_TOPLEFT;
    TIFFGetField(t.tif, TIFFTAG_IMAGEWIDTH, &largura);
    TIFFGetField(t.tif, TIFFTAG_IMAGELENGTH, &altura);
    TIFFGetFieldDefaulted(t.tif, TIFFTAG_ORIENTATION, &orientacao);
    // The side limits come first and keep the product within qint64: at most about 2^29 * 2^31 * 4
    // = 2^62.
    if (largura == 0 || altura == 0 || largura > uint32_t(INT32_MAX) / 4 ||
        altura > uint32_t(INT32_MAX) || qint64(largura) * altura * 4 > LimiteDeDecodificacao)
        return QStringLiteral("the picture claims %1 x %2 pixels, more than the 1 GiB that may "
                              "be decoded, or none")
            .arg(largura)
            .arg(altura);
    Decodificada lido;
    // RGB32 only lends its four bytes per pixel: libtiff fills them with C, M, Y, K in that order,
    // and `numeros` says so.
    lido.imagem = QImage(int(largura), int(altura), QImage::Format_RGB32);
    if (lido.imagem.isNull())
        return SemMemoria(QSize(int(largura), int(altura)));
    // TIFF's CMYK is ink: 0 is none.
    lido.numeros = Numeros::Cmyk;
    lido.cor.icc = Perfil(t.tif);
    lido.orientacao = orientacao >= 1 && orientacao <= 8 ? orientacao : 1;
    // Rows are read in ascending order, as compressed strips decode forwards only.
    for (uint32_t y = 0; y < altura; ++y)
        if (TIFFReadScanline(t.tif, lido.imagem.scanLine(int(y)), y, 0) < 0)
            return t.Motivo();
    *d = std::move(lido);
    *lida = true;
    return std::nullopt;
}

} // namespace tessamura
