#include "jpeg_reader.h"

#include "picture_files.h"

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include <csetjmp>
#include <cstdlib>
#include <utility>
#include <vector>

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

enum class Resultado { Lida, Falhou, AlemDoLimite };

// Reads the header and starts the decoder at 1/reducao, its numbers going out as `formato`.
Resultado Comeca(jpeg_decompress_struct &c, ErroJpeg &e, std::FILE *arquivo, int reducao,
                 Decodificada *d, JOCTET **icc, unsigned *tamanhoIcc, QImage::Format *formato) {
    if (setjmp(e.salto))
        return Resultado::Falhou;
    Prepara(c, e, arquivo);
    jpeg_read_header(&c, TRUE);
    if (!jpeg_read_icc_profile(&c, icc, tamanhoIcc))
        *icc = nullptr;
    d->orientacao = Orientacao(c);
    c.scale_num = 1;
    c.scale_denom = unsigned(reducao);
    // A reduced picture is averaged down further: the plain doubling of its colour samples
    // serves as well as the smooth one, which costs more.
    c.do_fancy_upsampling = reducao == 1;
    *formato = QImage::Format_RGB32;
    switch (c.jpeg_color_space) {
    case JCS_GRAYSCALE:
        c.out_color_space = JCS_GRAYSCALE;
        *formato = QImage::Format_Grayscale8;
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
    if (qint64(c.output_width) * c.output_height * 4 > LimiteDeDecodificacao)
        return Resultado::AlemDoLimite;
    jpeg_start_decompress(&c);
    return Resultado::Lida;
}

// The next n rows into `linhas`.
bool LeFaixa(jpeg_decompress_struct &c, ErroJpeg &e, JSAMPROW *linhas, int n) {
    if (setjmp(e.salto))
        return false;
    for (int feitas = 0; feitas < n;)
        feitas += int(jpeg_read_scanlines(&c, linhas + feitas, JDIMENSION(n - feitas)));
    return true;
}

bool Termina(jpeg_decompress_struct &c, ErroJpeg &e) {
    if (setjmp(e.salto))
        return false;
    jpeg_finish_decompress(&c);
    return true;
}

// Rows [de, de + n) of `imagem` as libjpeg's row pointers.
void Linhas(QImage &imagem, int de, int n, std::vector<JSAMPROW> &linhas) {
    linhas.resize(size_t(n));
    for (int k = 0; k < n; ++k)
        linhas[size_t(k)] = imagem.scanLine(de + k);
}

// A decoder started on `arquivo`, destroyed with this.
struct Jpeg {
    jpeg_decompress_struct c{}; // zeroed: it can be destroyed whether or not it was created
    ErroJpeg e;
    Decodificada lida;
    QImage::Format formato = QImage::Format_RGB32;
    Jpeg() = default;
    Jpeg(const Jpeg &) = delete;
    Jpeg &operator=(const Jpeg &) = delete;
    ~Jpeg() { jpeg_destroy_decompress(&c); }
    QSize Tamanho() const { return QSize(int(c.output_width), int(c.output_height)); }
    QString Motivo() const;
    Falha Comeca(std::FILE *arquivo, int reducao);
};

QString Motivo(const ErroJpeg &e) {
    return e.texto[0] ? QStringLiteral("the picture cannot be read (%1)")
                            .arg(QString::fromLocal8Bit(e.texto))
                      : QStringLiteral("the picture cannot be read");
}

QString Jpeg::Motivo() const {
    return tessamura::Motivo(e);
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

Falha Jpeg::Comeca(std::FILE *arquivo, int reducao) {
    JOCTET *icc = nullptr;
    unsigned tamanhoIcc = 0;
    const Resultado r =
        tessamura::Comeca(c, e, arquivo, reducao, &lida, &icc, &tamanhoIcc, &formato);
    if (icc) {
        lida.cor.icc = QByteArray(reinterpret_cast<const char *>(icc), qsizetype(tamanhoIcc));
        std::free(icc);
    }
    switch (r) {
    case Resultado::Falhou:
        return Motivo();
    case Resultado::AlemDoLimite:
        return QStringLiteral("the picture claims %1 x %2 pixels, more than the 1 GiB that may "
                              "be decoded")
            .arg(Tamanho().width())
            .arg(Tamanho().height());
    case Resultado::Lida:
        break;
    }
    return std::nullopt;
}

namespace {

// The picture's rows a band at a time, each made sRGB as the whole picture would be, handed as
// RGB32 rows to usa(first row, rows, band). Then checks that the file held them all.
template <class Usa> Falha PorFaixas(Jpeg &j, Usa usa) {
    constexpr int Faixa = 64;
    const QSize tamanho = j.Tamanho();
    ConversorParaSrgb conversor(j.lida.cor);
    // A grey profile holds for colour numbers only when every pixel is grey, which only the
    // whole picture tells: such a picture is one band.
    const int porFaixa = conversor.DeCinzas() && j.formato != QImage::Format_Grayscale8
                             ? tamanho.height()
                             : std::min(Faixa, tamanho.height());
    QImage faixa;
    std::vector<JSAMPROW> linhas;
    for (int de = 0; de < tamanho.height(); de += porFaixa) {
        const int n = std::min(porFaixa, tamanho.height() - de);
        // The last band's memory, unless its conversion gave it another format.
        if (faixa.format() != j.formato)
            faixa = QImage(tamanho.width(), porFaixa, j.formato);
        if (faixa.isNull())
            return SemMemoria(QSize(tamanho.width(), porFaixa));
        Linhas(faixa, 0, n, linhas);
        if (!LeFaixa(j.c, j.e, linhas.data(), n))
            return j.Motivo();
        Decodificada parte;
        // Its one owner, so that it is converted where it lies.
        parte.imagem = std::exchange(faixa, QImage());
        parte.numeros = j.lida.numeros;
        if (auto erro = conversor.Converte(&parte))
            return erro;
        {
            const QImage rgb = parte.imagem.convertToFormat(QImage::Format_RGB32);
            if (rgb.isNull())
                return SemMemoria(parte.imagem.size());
            usa(de, n, rgb);
        }
        faixa = std::move(parte.imagem);
    }
    if (!Termina(j.c, j.e))
        return j.Motivo();
    if (j.e.cortado)
        return QStringLiteral("the file ends before the last of its pixels (it is cut short)");
    return std::nullopt;
}

// A picture that its orientation turns a quarter, made sRGB a band at a time, each band laid
// turned into the upright picture: the turn needs no second picture of the whole size. Each
// pixel goes where turning the whole picture would put it.
Falha DecodificaVirando(Jpeg &j, Decodificada *d) {
    const int w = j.Tamanho().width(), h = j.Tamanho().height(), o = j.lida.orientacao;
    // Stored pixel (x, y) goes to column y and row x, the column counted from the right for 6
    // and 7 and the row from the bottom for 7 and 8.
    const bool colunaDaDireita = o == 6 || o == 7, linhaDeBaixo = o == 7 || o == 8;
    QImage direita(h, w, QImage::Format_RGB32);
    if (direita.isNull())
        return SemMemoria(direita.size());
    auto *const base = reinterpret_cast<QRgb *>(direita.bits());
    const qsizetype passo = direita.bytesPerLine() / qsizetype(sizeof(QRgb));
    if (auto erro = PorFaixas(j, [&](int de, int n, const QImage &rgb) {
            for (int x = 0; x < w; ++x) {
                QRgb *linha = base + qsizetype(linhaDeBaixo ? w - 1 - x : x) * passo;
                for (int k = 0; k < n; ++k) {
                    const int y = de + k;
                    linha[colunaDaDireita ? h - 1 - y : y] =
                        reinterpret_cast<const QRgb *>(rgb.constScanLine(k))[x];
                }
            }
        }))
        return erro;
    j.lida.imagem = std::move(direita);
    j.lida.numeros = Numeros::Rgb;
    j.lida.cor = DescricaoDeCor();
    j.lida.orientacao = 1;
    *d = std::move(j.lida);
    return std::nullopt;
}

} // namespace

Falha DecodificaJpeg(std::FILE *arquivo, int reducao, Decodificada *d) {
    Jpeg j;
    if (auto erro = j.Comeca(arquivo, reducao))
        return erro;
    if (TrocaOsLados(j.lida.orientacao)) {
        try {
            return DecodificaVirando(j, d);
        } catch (const std::bad_alloc &) {
            return SemMemoria(j.Tamanho());
        }
    }
    j.lida.imagem = QImage(j.Tamanho(), j.formato);
    if (j.lida.imagem.isNull())
        return SemMemoria(j.Tamanho());
    std::vector<JSAMPROW> linhas;
    Linhas(j.lida.imagem, 0, j.Tamanho().height(), linhas);
    if (!LeFaixa(j.c, j.e, linhas.data(), j.Tamanho().height()) || !Termina(j.c, j.e))
        return j.Motivo();
    if (j.e.cortado)
        return QStringLiteral("the file ends before the last of its pixels (it is cut short)");
    *d = std::move(j.lida);
    return std::nullopt;
}

Falha DecodificaJpegEmMedia(std::FILE *arquivo, int reducao, QSize destino, Decodificada *d) {
    Jpeg j;
    if (auto erro = j.Comeca(arquivo, reducao))
        return erro;
    const QSize tamanho = j.Tamanho();
    if (destino.width() > tamanho.width() || destino.height() > tamanho.height() ||
        destino.isEmpty())
        return QStringLiteral("the picture is smaller than the size asked");
    try {
        MediaDeAreas media(tamanho, destino);
        if (auto erro = PorFaixas(j, [&media](int de, int n, const QImage &rgb) {
                for (int k = 0; k < n; ++k)
                    media.Linha(de + k, reinterpret_cast<const QRgb *>(rgb.constScanLine(k)));
            }))
            return erro;
        j.lida.imagem = media.Resultado();
    } catch (const std::bad_alloc &) {
        return SemMemoria(destino);
    }
    if (j.lida.imagem.isNull())
        return SemMemoria(destino);
    j.lida.numeros = Numeros::Rgb;
    j.lida.cor = DescricaoDeCor();
    j.lida.media = true;
    *d = std::move(j.lida);
    return std::nullopt;
}

} // namespace tessamura
