// Colours in and out: pictures whose files describe their colours (ICC profiles of RGB, grey and
// CMYK, HEIF's nclx box) load as lcms2 converts their decoded numbers to sRGB; damaged or
// unusable descriptions are ignored; what is written says it is sRGB, at the resolution asked.
// Every picture and profile is made here.
#include "colour.h"
#include "fixtures.h"
#include "poster.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <cstdio>
// After cstdio, which it needs.
#include <jpeglib.h>
#include <lcms2.h>
#include <zlib.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tessamura {
namespace {

using teste::MotivoAleatorio;
using teste::MotivoGradiente;
using teste::Px;

// ------------------------------------------------------------------------------------------
// Profiles, as lcms2 makes them.

QByteArray Bytes(cmsHPROFILE p) {
    cmsUInt32Number n = 0;
    EXPECT_TRUE(cmsSaveProfileToMem(p, nullptr, &n));
    EXPECT_GT(n, 0u);
    QByteArray b(qsizetype(n), '\0');
    cmsSaveProfileToMem(p, b.data(), &n);
    cmsCloseProfile(p);
    return b;
}

QByteArray PerfilRgb(cmsCIExyY branco, cmsCIExyYTRIPLE primarias, double gama) {
    cmsToneCurve *curva = cmsBuildGamma(nullptr, gama);
    cmsToneCurve *curvas[3] = {curva, curva, curva};
    const QByteArray b = Bytes(cmsCreateRGBProfile(&branco, &primarias, curvas));
    cmsFreeToneCurve(curva);
    return b;
}

// Adobe RGB (1998): D65, wide green, gamma 563/256.
QByteArray PerfilAdobe() {
    return PerfilRgb({0.3127, 0.3290, 1}, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}},
                     563.0 / 256);
}

// ProPhoto RGB: D50, primaries past the visible, gamma 1.8.
QByteArray PerfilProPhoto() {
    return PerfilRgb({0.3457, 0.3585, 1},
                     {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}}, 1.8);
}

// Display P3 as phones tag their photos: P3 primaries, D65, the sRGB curve.
QByteArray PerfilP3() {
    const cmsCIExyY branco{0.3127, 0.3290, 1};
    const cmsCIExyYTRIPLE p3{{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
    const double srgb[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve *curva = cmsBuildParametricToneCurve(nullptr, 4, srgb);
    cmsToneCurve *curvas[3] = {curva, curva, curva};
    const QByteArray b = Bytes(cmsCreateRGBProfile(&branco, &p3, curvas));
    cmsFreeToneCurve(curva);
    return b;
}

// Grey stored linear: its numbers look far too dark when taken as sRGB.
QByteArray PerfilCinzaLinear() {
    cmsToneCurve *curva = cmsBuildGamma(nullptr, 1.0);
    const QByteArray b = Bytes(cmsCreateGrayProfile(cmsD50_xyY(), curva));
    cmsFreeToneCurve(curva);
    return b;
}

// CMYK as a printer's profile has it: a table from ink to Lab. The inks here mix as the plain
// formula has them, but with a warm paper and a black that is not quite black.
int AmostraCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void *cargo) {
    const auto rgbParaLab = static_cast<cmsHTRANSFORM>(cargo);
    const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
    const double rgb[3] = {0.97 * (1 - c) * (1 - 0.9 * k), 0.95 * (1 - m) * (1 - 0.9 * k),
                           0.88 * (1 - y) * (1 - 0.9 * k)};
    cmsCIELab lab;
    cmsDoTransform(rgbParaLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return TRUE;
}

QByteArray PerfilCmyk() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM rgbParaLab =
        cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, 4.3);
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigCmykData);
    cmsSetPCS(p, cmsSigLabData);
    cmsPipeline *tabela = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage *grade = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(grade, AmostraCmyk, rgbParaLab, 0);
    // As a v4 profile keeps a table: curves, the grid, curves (here straight ones).
    cmsPipelineInsertStage(tabela, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(tabela, cmsAT_END, grade);
    cmsPipelineInsertStage(tabela, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(p, cmsSigAToB0Tag, tabela);
    cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipelineFree(tabela);
    cmsDeleteTransform(rgbParaLab);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return Bytes(p);
}

// ------------------------------------------------------------------------------------------
// lcms2's own conversion, in floating point, of numbers to sRGB: the reference.

enum class Espaco { Rgb, Cinza, Cmyk };

// `numeros`: RGB32 (RGB), Grayscale8 (grey) or the four C, M, Y, K bytes of RGB32 pixels, stored
// inverted (255 = no ink) as Adobe's programs store them.
QImage Referencia(const QImage &numeros, const QByteArray &icc, Espaco espaco) {
    cmsHPROFILE entrada = cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    const cmsUInt32Number formato = espaco == Espaco::Rgb     ? TYPE_RGB_DBL
                                    : espaco == Espaco::Cinza ? TYPE_GRAY_DBL
                                                              : TYPE_CMYK_DBL;
    const bool tabelas = espaco == Espaco::Cmyk;
    cmsHTRANSFORM t = cmsCreateTransform(entrada, formato, srgb, TYPE_RGB_DBL,
                                         tabelas ? INTENT_PERCEPTUAL : INTENT_RELATIVE_COLORIMETRIC,
                                         tabelas ? 0 : cmsFLAGS_BLACKPOINTCOMPENSATION);
    EXPECT_NE(t, nullptr);
    QImage r(numeros.size(), QImage::Format_RGB32);
    for (int y = 0; y < numeros.height(); ++y)
        for (int x = 0; x < numeros.width(); ++x) {
            double in[4], out[3];
            const QRgb p = numeros.format() == QImage::Format_Grayscale8 ? 0 : Px(numeros, x, y);
            if (espaco == Espaco::Cinza) {
                in[0] = numeros.constScanLine(y)[x] / 255.0;
            } else if (espaco == Espaco::Rgb) {
                in[0] = qRed(p) / 255.0, in[1] = qGreen(p) / 255.0, in[2] = qBlue(p) / 255.0;
            } else {
                const uchar *b = numeros.constScanLine(y) + 4 * x;
                for (int k = 0; k < 4; ++k)
                    in[k] = (255 - b[k]) * 100.0 / 255; // ink in percent
            }
            cmsDoTransform(t, in, out, 1);
            const auto nivel = [](double v) {
                return int(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            };
            r.setPixel(x, y, qRgb(nivel(out[0]), nivel(out[1]), nivel(out[2])));
        }
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(entrada);
    return r;
}

struct Diferenca {
    double media = 0; // per channel, in levels
    int maxima = 0;
};

Diferenca Compara(const QImage &a, const QImage &b) {
    Diferenca d;
    qint64 soma = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = Px(a, x, y), q = Px(b, x, y);
            for (const int e : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))}) {
                soma += e;
                d.maxima = std::max(d.maxima, e);
            }
        }
    d.media = double(soma) / (3.0 * a.width() * a.height());
    return d;
}

// ------------------------------------------------------------------------------------------
// Files.

QByteArray Escrita(const QImage &imagem, const char *formato) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter escritor(&buffer, formato);
    escritor.setQuality(100);
    EXPECT_TRUE(escritor.write(imagem));
    return bytes;
}

QByteArray Chunk(const char *tipo, const QByteArray &dados) {
    QByteArray c(4, '\0');
    qToBigEndian<quint32>(quint32(dados.size()), c.data());
    c += tipo + dados;
    QByteArray crc(4, '\0');
    const QByteArray corpo = c.mid(4);
    qToBigEndian<quint32>(
        quint32(crc32(0, reinterpret_cast<const Bytef *>(corpo.constData()), uInt(corpo.size()))),
        crc.data());
    return c + crc;
}

// A PNG with an iCCP chunk of `icc` (as stored: `icc` itself, compressed) after its header.
QByteArray PngComIcc(const QImage &imagem, const QByteArray &icc) {
    const QByteArray png = Escrita(imagem, "png");
    // qCompress puts the length first, then a zlib stream.
    const QByteArray iccp = QByteArray("perfil\0\0", 8) + qCompress(icc).mid(4);
    return png.left(33) + Chunk("iCCP", iccp) + png.mid(33);
}

// A JPEG of w x h pixels of `componentes` samples each (RGB, grey or CMYK as `espaco`), quality
// 95, with `icc` embedded.
QByteArray Jpeg(const uchar *amostras, int w, int h, int componentes, J_COLOR_SPACE espaco,
                const QByteArray &icc) {
    jpeg_compress_struct c{};
    jpeg_error_mgr erro;
    c.err = jpeg_std_error(&erro);
    jpeg_create_compress(&c);
    unsigned char *saida = nullptr;
    unsigned long tamanho = 0;
    jpeg_mem_dest(&c, &saida, &tamanho);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = componentes;
    c.in_color_space = espaco;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    jpeg_write_icc_profile(&c, reinterpret_cast<const JOCTET *>(icc.constData()),
                           unsigned(icc.size()));
    for (int y = 0; y < h; ++y) {
        JSAMPROW linha = const_cast<JSAMPROW>(amostras + qsizetype(y) * w * componentes);
        jpeg_write_scanlines(&c, &linha, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    const QByteArray bytes(reinterpret_cast<const char *>(saida), qsizetype(tamanho));
    std::free(saida);
    return bytes;
}

// A JPEG's CMYK numbers as stored, decoded by libjpeg.
QImage NumerosCmyk(const QByteArray &jpeg) {
    jpeg_decompress_struct c{};
    jpeg_error_mgr erro;
    c.err = jpeg_std_error(&erro);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                 (unsigned long)jpeg.size());
    jpeg_read_header(&c, TRUE);
    c.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&c);
    QImage r(int(c.output_width), int(c.output_height), QImage::Format_RGB32);
    while (c.output_scanline < c.output_height) {
        JSAMPROW linha = r.scanLine(int(c.output_scanline));
        jpeg_read_scanlines(&c, &linha, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    return r;
}

// The boxes of a HEIF file: size, type, and where each starts and its content starts.
struct Caixa {
    qsizetype inicio, conteudo, fim;
    QByteArray tipo;
};

std::vector<Caixa> Caixas(const QByteArray &f, qsizetype de, qsizetype ate) {
    std::vector<Caixa> caixas;
    while (de + 8 <= ate) {
        const qsizetype tamanho = qFromBigEndian<quint32>(f.constData() + de);
        if (tamanho < 8 || de + tamanho > ate)
            break;
        caixas.push_back({de, de + 8, de + tamanho, f.mid(de + 4, 4)});
        de += tamanho;
    }
    return caixas;
}

const Caixa *Acha(const std::vector<Caixa> &caixas, const char *tipo) {
    for (const Caixa &c : caixas)
        if (c.tipo == tipo)
            return &c;
    return nullptr;
}

void Soma32(QByteArray &f, qsizetype onde, qint64 d) {
    qToBigEndian<quint32>(quint32(qFromBigEndian<quint32>(f.constData() + onde) + d),
                          f.data() + onde);
}

// `heif` with a colour box of Display P3 as phones store it (nclx: primaries 12, the sRGB
// curve 13, and the matrix and range that libheif codes with by default, BT.601 and full)
// given to its picture, as libheif
// 1.15's encoder does not write one: the box goes at the end of the property container, its
// number into the picture's associations, the boxes around them grow, and the offsets of the
// coded data that come after them move by as much.
QByteArray ComNclxP3(QByteArray f) {
    const auto topo = Caixas(f, 0, f.size());
    const Caixa *meta = Acha(topo, "meta");
    if (!meta)
        return {};
    const auto filhos = Caixas(f, meta->conteudo + 4, meta->fim); // after version and flags
    const Caixa *iprp = Acha(filhos, "iprp"), *iloc = Acha(filhos, "iloc");
    if (!iprp || !iloc)
        return {};
    const auto propriedades = Caixas(f, iprp->conteudo, iprp->fim);
    const Caixa *ipco = Acha(propriedades, "ipco"), *ipma = Acha(propriedades, "ipma");
    if (!ipco || !ipma || ipma->inicio < ipco->fim || f.at(ipma->conteudo) != 0 ||
        (f.at(ipma->conteudo + 3) & 1))
        return {}; // only the short form of associations that libheif writes is handled
    const int numero = int(Caixas(f, ipco->conteudo, ipco->fim).size()) + 1;
    QByteArray colr("\0\0\0\x13"
                    "colrnclx\0\x0c\0\x0d\0\x06\x80",
                    19);
    const qint64 d = colr.size() + 1;
    // The iloc offsets first, while everything is where it was (v0/v1, file offsets).
    const uchar *l = reinterpret_cast<const uchar *>(f.constData()) + iloc->conteudo;
    const int versao = l[0], tamOffset = l[4] >> 4, tamLength = l[4] & 15, tamBase = l[5] >> 4,
              tamIndice = versao >= 1 ? l[5] & 15 : 0;
    if (versao > 1 || (tamOffset != 4 && tamOffset != 0) || (tamBase != 4 && tamBase != 0))
        return {};
    qsizetype p = iloc->conteudo + 6;
    const int itens = qFromBigEndian<quint16>(f.constData() + p);
    p += 2;
    for (int i = 0; i < itens; ++i) {
        p += 2; // item
        const bool doArquivo =
            versao == 0 || (qFromBigEndian<quint16>(f.constData() + p) & 15) == 0;
        p += versao >= 1 ? 2 : 0;
        p += 2; // data reference
        if (tamBase == 4 && doArquivo)
            Soma32(f, p, d);
        p += tamBase;
        const int extensoes = qFromBigEndian<quint16>(f.constData() + p);
        p += 2;
        for (int e = 0; e < extensoes; ++e) {
            p += tamIndice;
            if (tamBase == 0 && tamOffset == 4 && doArquivo)
                Soma32(f, p, d);
            p += tamOffset + tamLength;
        }
    }
    // The association of the first item (the picture), then the box itself.
    qsizetype q = ipma->conteudo + 8 + 2; // version, flags, entry count, item
    f[q] = char(f.at(q) + 1);
    f.insert(q + 1 + f.at(q) - 1, char(numero));
    Soma32(f, ipma->inicio, 1);
    f.insert(ipco->fim, colr);
    Soma32(f, ipco->inicio, colr.size());
    Soma32(f, iprp->inicio, d);
    Soma32(f, meta->inicio, d);
    return f;
}

// A HEIC of the picture's numbers with an nclx box of Display P3.
QByteArray HeicP3(const QImage &imagem) {
    heif_context *contexto = heif_context_alloc();
    heif_encoder *codificador = nullptr;
    heif_context_get_encoder_for_format(contexto, heif_compression_HEVC, &codificador);
    if (!codificador) {
        heif_context_free(contexto);
        return {};
    }
    heif_encoder_set_lossy_quality(codificador, 95);
    heif_image *h = nullptr;
    heif_image_create(imagem.width(), imagem.height(), heif_colorspace_RGB,
                      heif_chroma_interleaved_RGB, &h);
    heif_image_add_plane(h, heif_channel_interleaved, imagem.width(), imagem.height(), 8);
    int passo = 0;
    uint8_t *p = heif_image_get_plane(h, heif_channel_interleaved, &passo);
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x) {
            const QRgb c = Px(imagem, x, y);
            uint8_t *d = p + qsizetype(y) * passo + 3 * x;
            d[0] = uint8_t(qRed(c)), d[1] = uint8_t(qGreen(c)), d[2] = uint8_t(qBlue(c));
        }
    const heif_error erro = heif_context_encode_image(contexto, h, codificador, nullptr, nullptr);
    heif_encoder_release(codificador);
    heif_image_release(h);
    QByteArray bytes;
    if (erro.code == heif_error_Ok) {
        heif_writer escritor{1, [](heif_context *, const void *dados, size_t n, void *destino) {
                                 static_cast<QByteArray *>(destino)->append(
                                     static_cast<const char *>(dados), qsizetype(n));
                                 return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                             }};
        heif_context_write(contexto, &escritor, &bytes);
    }
    heif_context_free(contexto);
    return ComNclxP3(bytes);
}

// A HEIF picture's RGB numbers as libheif decodes them, with no colour management.
QImage NumerosHeif(const QString &nome) {
    heif_context *contexto = heif_context_alloc();
    heif_context_read_from_file(contexto, QFile::encodeName(nome).constData(), nullptr);
    heif_image_handle *principal = nullptr;
    heif_context_get_primary_image_handle(contexto, &principal);
    if (!principal) {
        heif_context_free(contexto);
        ADD_FAILURE() << "libheif cannot read " << nome.toStdString();
        return {};
    }
    heif_image *h = nullptr;
    heif_decode_image(principal, &h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr);
    int passo = 0;
    const uint8_t *p = heif_image_get_plane_readonly(h, heif_channel_interleaved, &passo);
    QImage r(heif_image_get_width(h, heif_channel_interleaved),
             heif_image_get_height(h, heif_channel_interleaved), QImage::Format_RGB32);
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) {
            const uint8_t *o = p + qsizetype(y) * passo + 3 * x;
            r.setPixel(x, y, qRgb(o[0], o[1], o[2]));
        }
    heif_image_release(h);
    heif_image_handle_release(principal);
    heif_context_free(contexto);
    return r;
}

// Colours from every corner of the RGB cube: a gradient with noise over it.
QImage Cores(int w, int h) {
    QImage g = MotivoGradiente(w, h);
    const QImage ruido = MotivoAleatorio(w, h, 21);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb a = Px(g, x, y), b = Px(ruido, x, y);
            g.setPixel(x, y,
                       qRgb((3 * qRed(a) + qRed(b)) / 4, (3 * qGreen(a) + qGreen(b)) / 4,
                            (3 * qBlue(a) + qBlue(b)) / 4));
        }
    return g;
}

class Cor : public teste::ComPasta {
  protected:
    QImage Carrega(const QString &nome) {
        QImage lida;
        const auto erro = CarregaImagem(nome, &lida);
        EXPECT_FALSE(erro) << erro.value_or(QString()).toStdString();
        return lida;
    }
};

// ------------------------------------------------------------------------------------------
// Colour in.

struct Caso {
    const char *nome;
    QString arquivo;
    QImage numeros; // as decoded, before any colour management
    QByteArray icc;
    Espaco espaco;
    // lcms2 precomputes a table profile's transform on a grid, which strays a little more.
    int maxima = 3;
};

TEST_F(Cor, EachKindOfDescriptionLoadsAsLcms2ConvertsTheDecodedNumbers) {
    // Tall enough for the conversion to share its rows among threads.
    const QImage cores = Cores(96, 200);
    std::vector<Caso> casos;

    {
        const QString nome = Grava(QStringLiteral("adobe.jpg"), [&] {
            std::vector<uchar> rgb;
            for (int y = 0; y < cores.height(); ++y)
                for (int x = 0; x < cores.width(); ++x)
                    for (int v :
                         {qRed(Px(cores, x, y)), qGreen(Px(cores, x, y)), qBlue(Px(cores, x, y))})
                        rgb.push_back(uchar(v));
            return Jpeg(rgb.data(), cores.width(), cores.height(), 3, JCS_RGB, PerfilAdobe());
        }());
        // Qt's reader takes no notice of the profile: the numbers as decoded.
        casos.push_back({"Adobe RGB JPEG", nome,
                         QImage(nome, "jpeg").convertToFormat(QImage::Format_RGB32), PerfilAdobe(),
                         Espaco::Rgb});
    }
    casos.push_back({"ProPhoto PNG",
                     Grava(QStringLiteral("prophoto.png"), PngComIcc(cores, PerfilProPhoto())),
                     cores, PerfilProPhoto(), Espaco::Rgb});
    {
        const QByteArray heic = HeicP3(cores);
        ASSERT_FALSE(heic.isEmpty()) << "libheif has no HEVC encoder";
        const QString nome = Grava(QStringLiteral("p3.heic"), heic);
        casos.push_back(
            {"Display P3 HEIC by nclx", nome, NumerosHeif(nome), PerfilP3(), Espaco::Rgb});
    }
    {
        const QImage cinza = cores.convertToFormat(QImage::Format_Grayscale8);
        casos.push_back({"grey PNG",
                         Grava(QStringLiteral("cinza.png"), PngComIcc(cinza, PerfilCinzaLinear())),
                         cinza, PerfilCinzaLinear(), Espaco::Cinza});
    }
    {
        // Inverted, as Adobe's programs store CMYK; libjpeg writes their marker.
        std::vector<uchar> cmyk;
        for (int y = 0; y < cores.height(); ++y)
            for (int x = 0; x < cores.width(); ++x) {
                const QRgb p = Px(cores, x, y);
                cmyk.insert(cmyk.end(), {uchar(qRed(p)), uchar(qGreen(p)), uchar(qBlue(p)),
                                         uchar(255 - (x * 255) / cores.width() / 2)});
            }
        const QByteArray jpeg =
            Jpeg(cmyk.data(), cores.width(), cores.height(), 4, JCS_CMYK, PerfilCmyk());
        casos.push_back({"CMYK JPEG", Grava(QStringLiteral("cmyk.jpg"), jpeg), NumerosCmyk(jpeg),
                         PerfilCmyk(), Espaco::Cmyk, 4});
    }

    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        const QImage lida = Carrega(c.arquivo);
        ASSERT_EQ(lida.size(), cores.size());
        const Diferenca d = Compara(lida, Referencia(c.numeros, c.icc, c.espaco));
        EXPECT_LE(d.media, 1.0);
        EXPECT_LE(d.maxima, c.maxima);
        // The numbers taken as sRGB would be far from it: the conversion did something.
        if (c.espaco != Espaco::Cmyk) {
            const QImage comoSrgb = c.numeros.convertToFormat(QImage::Format_RGB32);
            EXPECT_GT(Compara(comoSrgb, Referencia(c.numeros, c.icc, c.espaco)).media, 3.0);
        }
    }
}

TEST_F(Cor, ADamagedOrUnusableDescriptionIsIgnoredAndTheNumbersLoadAsTheyAre) {
    const QImage cores = Cores(40, 30);
    QByteArray cortado = PerfilAdobe();
    cortado.truncate(cortado.size() / 2);
    // The tag table follows the 128-byte header: a count, then signature, offset and size.
    QByteArray tabelaQuebrada = PerfilAdobe();
    const int etiquetas = int(qFromBigEndian<quint32>(tabelaQuebrada.constData() + 128));
    for (int i = 0; i < etiquetas; ++i)
        if (tabelaQuebrada.mid(132 + 12 * i, 4) == "rXYZ")
            qToBigEndian<quint32>(0x7FFFFFF0u, tabelaQuebrada.data() + 132 + 12 * i + 4);
    const std::pair<const char *, QByteArray> perfis[] = {
        {"bytes that are no profile", QByteArray("not a profile at all, only words")},
        {"a profile cut short", cortado},
        {"a profile whose red primary lies past its end", tabelaQuebrada},
        {"a CMYK profile on RGB numbers", PerfilCmyk()},
        {"a grey profile on colours", PerfilCinzaLinear()},
        {"sRGB itself", Bytes(cmsCreate_sRGBProfile())},
    };
    for (const auto &[nome, icc] : perfis) {
        SCOPED_TRACE(nome);
        Motor m;
        const auto erro = m.CarregaMotivo(Grava(QStringLiteral("a.png"), PngComIcc(cores, icc)));
        EXPECT_FALSE(erro) << erro.value_or(QString()).toStdString();
        EXPECT_EQ(m.Motivo(), cores);
    }
    // A PNG whose profile chunk is itself damaged: a zlib stream cut short.
    QByteArray png = PngComIcc(cores, PerfilAdobe());
    const qsizetype iccp = png.indexOf("iCCP");
    png[iccp + 30] = char(png[iccp + 30] ^ 0x55);
    EXPECT_EQ(Carrega(Grava(QStringLiteral("b.png"), png)), cores);
}

// A grey profile on a colour JPEG whose upper half is grey: the picture is not all grey, so the
// profile is ignored, on "Scale" (decoded and made sRGB a band of rows at a time) as on "Keep".
TEST_F(Cor, AGreyProfileOnAColourJpegIsIgnoredWhenScaledAsWhenKept) {
    constexpr int w = 1800, h = 1200;
    const QImage cores = Cores(w, h);
    std::vector<uchar> amostras(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = Px(cores, x, y);
            const int cinza = qGray(c);
            uchar *a = &amostras[(size_t(y) * w + x) * 3];
            a[0] = uchar(y < h / 2 ? cinza : qRed(c));
            a[1] = uchar(y < h / 2 ? cinza : qGreen(c));
            a[2] = uchar(y < h / 2 ? cinza : qBlue(c));
        }
    const QString nome = Grava(QStringLiteral("meio.jpg"),
                               Jpeg(amostras.data(), w, h, 3, JCS_RGB, PerfilCinzaLinear()));
    const QImage inteira = Carrega(nome);
    Motor m;
    m.PerguntaEscala = [](QSize, QSize) { return Escala::Reduz; };
    ASSERT_FALSE(m.CarregaMotivo(nome));
    const QImage exata = teste::MediaExata(inteira, m.Motivo().size());
    ASSERT_EQ(m.Motivo().size(), QSize(400, 267));
    // Only the upper half, which a grey profile would brighten by half its range.
    const Diferenca d = Compara(m.Motivo().copy(0, 0, 400, 120), exata.copy(0, 0, 400, 120));
    // The reduced decode alone strays from the whole one by under a level on average; made
    // brighter by the profile, the grey half strays by about 64.
    EXPECT_LE(d.media, 1.5);
}

// The conversion shares the rows among threads: a picture that shares its memory with another
// (as a decoded picture does with the loader's copy) is converted whole, every row.
TEST(ColourConversion, EveryRowOfALargePictureIsConverted) {
    for (const auto &[espaco, icc] :
         {std::pair(Espaco::Rgb, PerfilAdobe()), std::pair(Espaco::Cinza, PerfilCinzaLinear()),
          std::pair(Espaco::Cmyk, PerfilCmyk())}) {
        SCOPED_TRACE(int(espaco));
        Decodificada d;
        d.imagem = QImage(
            1600, 1200, espaco == Espaco::Cinza ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
        d.imagem.fill(espaco == Espaco::Cinza ? 0x40u : 0xFF20A040u);
        d.numeros = espaco == Espaco::Cmyk ? Numeros::CmykInvertido : Numeros::Rgb;
        d.cor.icc = icc;
        const QImage outra = d.imagem; // shares its memory
        ASSERT_FALSE(ParaSrgb(&d));
        const QRgb primeiro = Px(d.imagem, 0, 0);
        EXPECT_NE(primeiro, 0xFF20A040u);
        int diferentes = 0;
        for (int y = 0; y < d.imagem.height(); ++y)
            for (int x = 0; x < d.imagem.width(); x += 97)
                diferentes += Px(d.imagem, x, y) != primeiro;
        EXPECT_EQ(diferentes, 0);
        EXPECT_EQ(outra.pixel(0, 0) & 0xFFFFFFu, espaco == Espaco::Cinza ? 0x404040u : 0x20A040u);
    }
}

// ------------------------------------------------------------------------------------------
// Colour and resolution out.

// Whether the PNG has an sRGB chunk before its pixels.
bool TemChunkSrgb(const QByteArray &png) {
    const qsizetype srgb = png.indexOf("sRGB"), idat = png.indexOf("IDAT");
    return srgb > 0 && srgb < idat;
}

TEST_F(Cor, WrittenFilesSayTheyAreSrgbAtTheResolutionAsked) {
    const QImage cores = Cores(50, 40);
    Motor m(QSize(60, 50));
    ASSERT_FALSE(m.UsaMotivo(cores));
    ASSERT_FALSE(m.Clica(14));
    ParteMostrada parte;
    ASSERT_FALSE(m.ParteQueMostra(90, 70, &parte));
    struct Saida {
        const char *nome;
        bool poster;
        int ppi;
    };
    const Saida saidas[] = {{"t.png", false, PpiPadrao}, {"t.jpg", false, 300},
                            {"t.tif", false, 150},       {"t.webp", false, PpiPadrao},
                            {"p.png", true, 600},        {"p.jpg", true, PpiPadrao},
                            {"p.tif", true, 300},        {"p.webp", true, 96}};
    for (const Saida &s : saidas) {
        SCOPED_TRACE(s.nome);
        const QString nome = pasta.filePath(QString::fromLatin1(s.nome));
        const auto erro = s.poster ? SalvaPoster(parte, 90, 70, nome, {}, s.ppi)
                                   : SalvaImagem(teste::CelulaDe(m), nome, s.ppi);
        ASSERT_FALSE(erro) << erro->toStdString();
        const QImage lida(nome);
        ASSERT_FALSE(lida.isNull());
        // Read back by Qt, which knows the sRGB chunk and reads ICC profiles.
        EXPECT_EQ(lida.colorSpace().primaries(), QColorSpace::Primaries::SRgb);
        EXPECT_EQ(lida.colorSpace().transferFunction(), QColorSpace::TransferFunction::SRgb);
        if (!QByteArray(s.nome).endsWith("webp")) { // WebP keeps no resolution
            // JPEG and TIFF keep dots per inch, which Qt gives in whole dots per metre.
            EXPECT_EQ(std::lround(lida.dotsPerMeterX() * 0.0254), s.ppi);
            EXPECT_EQ(std::lround(lida.dotsPerMeterY() * 0.0254), s.ppi);
        }
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (QByteArray(s.nome).endsWith("png")) {
            EXPECT_TRUE(TemChunkSrgb(f.readAll()));
        }
    }
    EXPECT_EQ(PontosPorMetro(72), 2835);
    EXPECT_EQ(PontosPorMetro(300), 11811);
    // The canvas stays plain numbers.
    const QString tela = pasta.filePath(QStringLiteral("tela.bmp"));
    ASSERT_FALSE(m.SalvaTela(tela));
    EXPECT_FALSE(QImage(tela).colorSpace().isValid());
}

} // namespace
} // namespace tessamura
