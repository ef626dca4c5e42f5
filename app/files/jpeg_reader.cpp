#include "jpeg_reader.h"

#include "picture_files.h"

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>

namespace tessamura {

namespace {

// libjpeg reports an error by a jump back to the function that set `salto`. Nothing between
// the jump and that function owns a resource, and that function keeps no C++ object of its
// own: what it makes goes to its caller's objects.
struct ErroJpeg {
    jpeg_error_mgr mgr;
    std::jmp_buf salto;
    char texto[JMSG_LENGTH_MAX] = "";
    // The data ended before the decoder had all it needed; libjpeg then goes on with grey.
    bool cortado = false;
};

[[noreturn]] void Sai(j_common_ptr c) {
    auto *e = reinterpret_cast<ErroJpeg *>(c->err);
    c->err->format_message(c, e->texto);
    std::longjmp(e->salto, 1);
}

// Warnings go nowhere, but the one that says the file ends early is remembered.
void Avisa(j_common_ptr c, int nivel) {
    if (nivel < 0 && c->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErroJpeg *>(c->err)->cortado = true;
}

// A decompressor that reads `arquivo` and keeps the markers that say how to show the picture.
void Prepara(jpeg_decompress_struct &c, ErroJpeg &e, std::FILE *arquivo) {
    c.err = jpeg_std_error(&e.mgr);
    e.mgr.error_exit = Sai;
    e.mgr.emit_message = Avisa;
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, arquivo);
    jpeg_save_markers(&c, JPEG_APP0 + 1, 0xFFFF); // Exif
    jpeg_save_markers(&c, JPEG_APP0 + 2, 0xFFFF); // ICC profile, in pieces
}

int Orientacao(const jpeg_decompress_struct &c) {
    for (jpeg_saved_marker_ptr m = c.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1) {
            const QByteArrayView dados(m->data, qsizetype(m->data_length));
            if (dados.startsWith(QByteArrayView("Exif\0\0", 6)))
                return OrientacaoExif(dados);
        }
    return 1;
}

bool Cabecalho(jpeg_decompress_struct &c, ErroJpeg &e, std::FILE *arquivo, CabecalhoJpeg *h) {
    if (setjmp(e.salto))
        return false;
    Prepara(c, e, arquivo);
    jpeg_read_header(&c, TRUE);
    h->tamanho = QSize(int(c.image_width), int(c.image_height));
    h->orientacao = Orientacao(c);
    return true;
}

// The rows, as many at a time as the decoder hands out.
void LeLinhas(jpeg_decompress_struct &c, QImage *imagem) {
    JSAMPROW linhas[16];
    while (c.output_scanline < c.output_height) {
        const int n = std::min(int(c.output_height - c.output_scanline),
                               std::clamp(c.rec_outbuf_height, 1, 16));
        for (int k = 0; k < n; ++k)
            linhas[k] = imagem->scanLine(int(c.output_scanline) + k);
        jpeg_read_scanlines(&c, linhas, JDIMENSION(n));
    }
}

enum class Resultado { Lida, Falhou, SemMemoria, AlemDoLimite };

Resultado Decodifica(jpeg_decompress_struct &c, ErroJpeg &e, std::FILE *arquivo, int reducao,
                     Decodificada *d, JOCTET **icc, unsigned *tamanhoIcc) {
    if (setjmp(e.salto))
        return Resultado::Falhou;
    Prepara(c, e, arquivo);
    jpeg_read_header(&c, TRUE);
    if (!jpeg_read_icc_profile(&c, icc, tamanhoIcc))
        *icc = nullptr;
    d->orientacao = Orientacao(c);
    d->reducao = reducao;
    c.scale_num = 1;
    c.scale_denom = unsigned(reducao);
    QImage::Format formato = QImage::Format_RGB32;
    switch (c.jpeg_color_space) {
    case JCS_GRAYSCALE:
        c.out_color_space = JCS_GRAYSCALE;
        formato = QImage::Format_Grayscale8;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        c.out_color_space = JCS_CMYK;
        // Adobe's programs store CMYK inverted and say so by their marker.
        d->numeros = c.saw_Adobe_marker ? Numeros::CmykInvertido : Numeros::Cmyk;
        break;
    default:
        c.out_color_space = JCS_EXT_BGRA; // RGB32's bytes, alpha set to 0xFF
        break;
    }
    jpeg_calc_output_dimensions(&c);
    const QSize tamanho(int(c.output_width), int(c.output_height));
    if (qint64(tamanho.width()) * tamanho.height() * 4 > LimiteDeDecodificacao)
        return Resultado::AlemDoLimite;
    d->imagem = QImage(tamanho, formato);
    if (d->imagem.isNull())
        return Resultado::SemMemoria;
    jpeg_start_decompress(&c);
    LeLinhas(c, &d->imagem);
    jpeg_finish_decompress(&c);
    return Resultado::Lida;
}

QString Motivo(const ErroJpeg &e) {
    return e.texto[0] ? QStringLiteral("the picture cannot be read (%1)")
                            .arg(QString::fromLocal8Bit(e.texto))
                      : QStringLiteral("the picture cannot be read");
}

} // namespace

Falha LeCabecalhoJpeg(std::FILE *arquivo, CabecalhoJpeg *cabecalho) {
    // Zeroed, so that it can be destroyed whether or not its creation got through.
    jpeg_decompress_struct c{};
    ErroJpeg e;
    CabecalhoJpeg h;
    const bool lido = Cabecalho(c, e, arquivo, &h);
    jpeg_destroy_decompress(&c);
    if (!lido)
        return Motivo(e);
    *cabecalho = h;
    return std::nullopt;
}

int ReducaoJpeg(QSize tamanho, QSize minimo) {
    for (int reducao : {8, 4, 2}) {
        // libjpeg rounds a reduced side up.
        const auto lado = [reducao](int l) { return (qint64(l) + reducao - 1) / reducao; };
        if (lado(tamanho.width()) >= minimo.width() && lado(tamanho.height()) >= minimo.height())
            return reducao;
    }
    return 1;
}

Falha DecodificaJpeg(std::FILE *arquivo, int reducao, Decodificada *d) {
    jpeg_decompress_struct c{};
    ErroJpeg e;
    Decodificada lida;
    JOCTET *icc = nullptr;
    unsigned tamanhoIcc = 0;
    const Resultado r = Decodifica(c, e, arquivo, reducao, &lida, &icc, &tamanhoIcc);
    const QSize tamanho(int(c.output_width), int(c.output_height));
    jpeg_destroy_decompress(&c);
    if (icc) {
        lida.cor.icc = QByteArray(reinterpret_cast<const char *>(icc), qsizetype(tamanhoIcc));
        std::free(icc);
    }
    switch (r) {
    case Resultado::Falhou:
        return Motivo(e);
    case Resultado::SemMemoria:
        return QStringLiteral("there is not enough memory for a picture of %1 x %2 pixels")
            .arg(tamanho.width())
            .arg(tamanho.height());
    case Resultado::AlemDoLimite:
        return QStringLiteral("the picture claims %1 x %2 pixels, more than the 1 GiB that may "
                              "be decoded")
            .arg(tamanho.width())
            .arg(tamanho.height());
    case Resultado::Lida:
        break;
    }
    if (e.cortado)
        return QStringLiteral("the file ends before the last of its pixels (it is cut short)");
    *d = std::move(lida);
    return std::nullopt;
}

} // namespace tessamura
