#include "colour.h"

#include "faixas.h"
#include "picture_files.h"

#include <QtEndian>

#include <lcms2.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace tessamura {

namespace {

// Owns one of lcms2's objects, released by `Libera`.
template <typename T, auto Libera> struct Dono {
    T p = nullptr;
    explicit Dono(T p = nullptr) : p(p) {}
    Dono(const Dono &) = delete;
    Dono &operator=(const Dono &) = delete;
    ~Dono() {
        if (p)
            Libera(p);
    }
};
using Contexto = Dono<cmsContext, cmsDeleteContext>;
using Perfil = Dono<cmsHPROFILE, cmsCloseProfile>;
using Transformacao = Dono<cmsHTRANSFORM, cmsDeleteTransform>;

// lcms2 says through this why a profile cannot be used; such a profile is ignored without a word.
void Cala(cmsContext, cmsUInt32Number, const char *) {}

// No profile that describes a camera's, a screen's or a printer's colours comes near this.
constexpr qsizetype MaiorPerfil = qsizetype(64) << 20;

// The tone curve that undoes H.273's transfer characteristics `t`, or null for one that no
// screen shows as it is (PQ and HLG are HDR, which would need tone mapping) or that is unknown.
cmsToneCurve *CurvaDaTransferencia(cmsContext c, int t) {
    // Parametric type 4: Y = (aX + b)^g from X = d on, Y = cX below.
    const auto tipo4 = [c](double g, double a, double b, double cc, double d) {
        const double p[] = {g, a, b, cc, d};
        return cmsBuildParametricToneCurve(c, 4, p);
    };
    const auto gama = [c](double g) { return cmsBuildGamma(c, g); };
    switch (t) {
    case 2:  // unspecified: as sRGB, which a picture without a description is
    case 13: // IEC 61966-2-1, sRGB
        return tipo4(2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045);
    case 1: // BT.709, and the same curve of BT.601 and BT.2020
    case 6:
    case 14:
    case 15:
        return tipo4(1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081);
    case 7: // SMPTE 240M
        return tipo4(1 / 0.45, 1 / 1.1115, 0.1115 / 1.1115, 1 / 4.0, 0.0913);
    case 4:
        return gama(2.2);
    case 5:
        return gama(2.8);
    case 8:
        return gama(1.0);
    default:
        return nullptr;
    }
}

bool Cromaticidade(const double xy[2]) {
    return xy[0] > 0 && xy[0] < 1 && xy[1] > 0 && xy[1] < 1;
}

cmsHPROFILE PerfilNclx(cmsContext c, const CorNclx &n) {
    for (const double *xy : {n.vermelho, n.verde, n.azul, n.branco})
        if (!Cromaticidade(xy))
            return nullptr;
    cmsToneCurve *curva = CurvaDaTransferencia(c, n.transferencia);
    if (!curva)
        return nullptr;
    const cmsCIExyY branco{n.branco[0], n.branco[1], 1.0};
    const cmsCIExyYTRIPLE primarias{{n.vermelho[0], n.vermelho[1], 1.0},
                                    {n.verde[0], n.verde[1], 1.0},
                                    {n.azul[0], n.azul[1], 1.0}};
    cmsToneCurve *curvas[3] = {curva, curva, curva};
    cmsHPROFILE perfil = cmsCreateRGBProfileTHR(c, &branco, &primarias, curvas);
    cmsFreeToneCurve(curva);
    return perfil;
}

cmsHPROFILE AbrePerfil(cmsContext c, const DescricaoDeCor &cor) {
    if (!cor.icc.isEmpty()) {
        if (cor.icc.size() > MaiorPerfil)
            return nullptr;
        return cmsOpenProfileFromMemTHR(c, cor.icc.constData(), cmsUInt32Number(cor.icc.size()));
    }
    return cor.nclx ? PerfilNclx(c, *cor.nclx) : nullptr;
}

// Whether lcms2 may read pictures through the profile: one that describes a device or a colour
// space, not a link between two or an effect.
bool DescreveCores(cmsHPROFILE p) {
    switch (cmsUInt32Number(cmsGetDeviceClass(p))) {
    case cmsSigInputClass:
    case cmsSigDisplayClass:
    case cmsSigOutputClass:
    case cmsSigColorSpaceClass:
        return true;
    default:
        return false;
    }
}

// The transform to sRGB, 8-bit BGRA out, as photo viewers make it: the profile's perceptual
// intent where it has tables (which carry its maker's mapping of what sRGB cannot show),
// otherwise relative colorimetric with black-point compensation. Null when it cannot be made.
cmsHTRANSFORM ParaSrgb(cmsContext c, cmsHPROFILE entrada, cmsUInt32Number formato,
                       cmsUInt32Number bandeiras, cmsUInt32Number saida = TYPE_BGRA_8) {
    Perfil srgb(cmsCreate_sRGBProfileTHR(c));
    if (!srgb.p)
        return nullptr;
    const bool tabelas = cmsIsCLUT(entrada, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT);
    const cmsUInt32Number intencao = tabelas ? INTENT_PERCEPTUAL : INTENT_RELATIVE_COLORIMETRIC;
    // Every band of rows uses the transform at once: no cache of the last pixel. The grid that
    // lcms2 precomputes a table's transform on is made finer: the default one strays by up to
    // 6 levels from the table itself.
    bandeiras |=
        cmsFLAGS_NOCACHE | (tabelas ? cmsFLAGS_HIGHRESPRECALC : cmsFLAGS_BLACKPOINTCOMPENSATION);
    return cmsCreateTransformTHR(c, entrada, formato, srgb.p, saida, intencao, bandeiras);
}

// Whether the transform leaves RGB numbers as they are, to the level: a profile of sRGB itself,
// which cameras and phones embed, changes nothing.
bool Identidade(cmsHTRANSFORM t) {
    constexpr int Niveis = 17;
    std::vector<QRgb> grade, saida(Niveis * Niveis * Niveis);
    for (int r = 0; r < Niveis; ++r)
        for (int g = 0; g < Niveis; ++g)
            for (int b = 0; b < Niveis; ++b)
                grade.push_back(
                    qRgb(std::min(255, r * 16), std::min(255, g * 16), std::min(255, b * 16)));
    cmsDoTransform(t, grade.data(), saida.data(), cmsUInt32Number(grade.size()));
    return grade == saida;
}

// The plain formula for CMYK without a profile: each of R, G, B the white that the ink and the
// black leave, as Qt's JPEG reader computed it from numbers stored inverted.
void CmykSemPerfil(QImage &imagem, bool invertido) {
    EmFaixas(imagem.height(), [&](int32_t de, int32_t ate) {
        for (int32_t y = de; y < ate; ++y) {
            uchar *p = imagem.scanLine(y);
            auto *saida = reinterpret_cast<QRgb *>(p);
            for (int x = 0; x < imagem.width(); ++x, p += 4) {
                int c = p[0], m = p[1], a = p[2], k = p[3];
                if (!invertido)
                    c = 255 - c, m = 255 - m, a = 255 - a, k = 255 - k;
                saida[x] = qRgb(k * c / 255, k * m / 255, k * a / 255);
            }
        }
    });
}

// Makes the picture's memory its own before bands of rows are written on several threads at
// once: the first write to a picture that shares it copies it, and two threads must not both
// do that. False when the memory for the copy cannot be had.
bool Propria(QImage &imagem) {
    return imagem.isNull() || imagem.bits() != nullptr;
}

// Rows of four bytes a pixel, in place, through the transform, with `alfa` or'ed into each
// result: opaque for CMYK, whose fourth byte was ink; nothing for RGB, whose alpha the
// transform copies.
void LinhasComPerfil(QImage &imagem, cmsHTRANSFORM t, QRgb alfa) {
    EmFaixas(imagem.height(), [&](int32_t de, int32_t ate) {
        std::vector<QRgb> linha(size_t(imagem.width()));
        for (int32_t y = de; y < ate; ++y) {
            auto *p = reinterpret_cast<QRgb *>(imagem.scanLine(y));
            cmsDoTransform(t, p, linha.data(), cmsUInt32Number(imagem.width()));
            for (int x = 0; x < imagem.width(); ++x)
                p[x] = linha[size_t(x)] | alfa;
        }
    });
}

// Grey numbers into `saida` (RGB32 or ARGB32, the size of `cinza`), keeping saida's alpha,
// through a table of the 256 greys that the transform `t` (float in and out) makes: exact, where
// lcms2's own 8-bit path strays by up to 5 levels in the dark of a linear grey.
void CinzaComPerfil(const QImage &cinza, QImage &saida, cmsHTRANSFORM t) {
    float entrada[256], rgb[256 * 3];
    for (int v = 0; v < 256; ++v)
        entrada[v] = float(v) / 255;
    cmsDoTransform(t, entrada, rgb, 256);
    QRgb tabela[256];
    const auto nivel = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    for (int v = 0; v < 256; ++v)
        tabela[v] =
            qRgb(nivel(rgb[3 * v]), nivel(rgb[3 * v + 1]), nivel(rgb[3 * v + 2])) & 0xFFFFFFu;
    EmFaixas(cinza.height(), [&](int32_t de, int32_t ate) {
        for (int32_t y = de; y < ate; ++y) {
            const uchar *g = cinza.constScanLine(y);
            auto *p = reinterpret_cast<QRgb *>(saida.scanLine(y));
            for (int x = 0; x < cinza.width(); ++x)
                p[x] = tabela[g[x]] | (p[x] & 0xFF000000u);
        }
    });
}

// The grey numbers of a picture that holds only greys, 8 bits each; null when it holds another
// colour, or when the memory cannot be had (`semMemoria` then set).
QImage SoCinza(const QImage &imagem, bool *semMemoria) {
    *semMemoria = false;
    if (imagem.format() == QImage::Format_Grayscale8)
        return imagem;
    QImage cinza(imagem.size(), QImage::Format_Grayscale8);
    if (cinza.isNull()) {
        *semMemoria = true;
        return cinza;
    }
    for (int y = 0; y < imagem.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(imagem.constScanLine(y));
        uchar *g = cinza.scanLine(y);
        for (int x = 0; x < imagem.width(); ++x) {
            if (qRed(p[x]) != qGreen(p[x]) || qRed(p[x]) != qBlue(p[x]))
                return QImage();
            g[x] = uchar(qRed(p[x]));
        }
    }
    return cinza;
}

// A picture Qt decoded in any format, as 8-bit RGB32 or ARGB32; grey ones as Grayscale8.
QImage Em8Bits(const QImage &imagem) {
    switch (imagem.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_Grayscale8:
        return imagem;
    case QImage::Format_Grayscale16:
        return imagem.convertToFormat(QImage::Format_Grayscale8);
    default:
        return imagem.convertToFormat(imagem.hasAlphaChannel() ? QImage::Format_ARGB32
                                                               : QImage::Format_RGB32);
    }
}

} // namespace

// lcms2's context, the picture's profile and the transforms made of it so far, each made at most
// once: a picture converted a band of rows at a time makes them for its first band.
struct ConversorParaSrgb::Estado {
    Contexto contexto;
    Perfil perfil;
    // As a number: a damaged header may name a colour space that the enumeration lacks.
    cmsUInt32Number espaco = 0;
    struct Feita {
        Transformacao t;
        bool tentada = false;
    };
    Feita cmyk[2], cinza, rgb; // cmyk[1]: stored inverted
    // Whether `rgb` leaves the numbers as they are, once it is known.
    std::optional<bool> rgbIdentidade;

    // The transform that `faz` makes, made the first time it is asked for; null when it cannot.
    template <typename Faz> cmsHTRANSFORM Obtem(Feita &f, Faz faz) {
        if (!f.tentada) {
            f.tentada = true;
            f.t.p = faz();
        }
        return f.t.p;
    }
};

ConversorParaSrgb::ConversorParaSrgb(const DescricaoDeCor &cor) : s(std::make_unique<Estado>()) {
    s->contexto.p = cmsCreateContext(nullptr, nullptr);
    if (!s->contexto.p)
        return;
    cmsSetLogErrorHandlerTHR(s->contexto.p, Cala);
    cmsHPROFILE aberto = AbrePerfil(s->contexto.p, cor);
    if (aberto && !DescreveCores(aberto)) {
        cmsCloseProfile(aberto);
        aberto = nullptr;
    }
    s->perfil.p = aberto;
    s->espaco = aberto ? cmsUInt32Number(cmsGetColorSpace(aberto)) : 0;
}

ConversorParaSrgb::~ConversorParaSrgb() = default;

bool ConversorParaSrgb::DeCinzas() const {
    return s->espaco == cmsSigGrayData;
}

Falha ConversorParaSrgb::Cmyk(Decodificada *d) {
    const bool invertido = d->numeros == Numeros::CmykInvertido;
    if (!Propria(d->imagem))
        return SemMemoria(d->imagem.size());
    if (s->espaco == cmsSigCmykData) {
        // lcms2's "reversed" flavour reads 255 as no ink, as Adobe's programs store it.
        const cmsHTRANSFORM t = s->Obtem(s->cmyk[invertido], [&] {
            return ParaSrgb(s->contexto.p, s->perfil.p, invertido ? TYPE_CMYK_8_REV : TYPE_CMYK_8,
                            0);
        });
        if (t) {
            LinhasComPerfil(d->imagem, t, 0xFF000000u);
            d->numeros = Numeros::Rgb;
            return std::nullopt;
        }
    }
    CmykSemPerfil(d->imagem, invertido);
    d->numeros = Numeros::Rgb;
    return std::nullopt;
}

Falha ConversorParaSrgb::Converte(Decodificada *d) {
    if (d->numeros != Numeros::Rgb)
        return Cmyk(d);

    QImage imagem = Em8Bits(d->imagem);
    if (imagem.isNull() && !d->imagem.isNull())
        return SemMemoria(d->imagem.size());
    // The numbers live in `imagem` alone from here, so converting them in place copies nothing.
    d->imagem = QImage();
    const QSize tamanho = imagem.size();
    // Short of memory: the numbers go back to d as they were read.
    const auto semMemoriaDevolve = [&](QImage numeros) {
        d->imagem = std::move(numeros);
        return SemMemoria(tamanho);
    };
    const bool cinza = imagem.format() == QImage::Format_Grayscale8;
    if (s->espaco == cmsSigGrayData) {
        bool semMemoria = false;
        const QImage cinzas = SoCinza(imagem, &semMemoria);
        if (semMemoria)
            return semMemoriaDevolve(std::move(imagem));
        const cmsHTRANSFORM t = cinzas.isNull() ? nullptr : s->Obtem(s->cinza, [&] {
            return ParaSrgb(s->contexto.p, s->perfil.p, TYPE_GRAY_FLT, 0, TYPE_RGB_FLT);
        });
        if (t) {
            QImage saida = cinza ? QImage(tamanho, QImage::Format_RGB32) : std::move(imagem);
            if (saida.isNull() || !Propria(saida))
                return semMemoriaDevolve(cinza ? std::move(imagem) : std::move(saida));
            if (cinza)
                saida.fill(0xFF000000u);
            CinzaComPerfil(cinzas, saida, t);
            d->imagem = std::move(saida);
            return std::nullopt;
        }
    } else if (s->espaco == cmsSigRgbData && !cinza) {
        const cmsHTRANSFORM t = s->Obtem(s->rgb, [&] {
            return ParaSrgb(s->contexto.p, s->perfil.p, TYPE_BGRA_8, cmsFLAGS_COPY_ALPHA);
        });
        if (t && !s->rgbIdentidade)
            s->rgbIdentidade = Identidade(t);
        if (t && !*s->rgbIdentidade) {
            if (!Propria(imagem))
                return semMemoriaDevolve(std::move(imagem));
            LinhasComPerfil(imagem, t, 0);
            d->imagem = std::move(imagem);
            return std::nullopt;
        }
    }
    d->imagem = std::move(imagem);
    return std::nullopt;
}

Falha ParaSrgb(Decodificada *d) {
    return ConversorParaSrgb(d->cor).Converte(d);
}

const QByteArray &PerfilSrgb() {
    static const QByteArray perfil = [] {
        Contexto c(cmsCreateContext(nullptr, nullptr));
        Perfil srgb(c.p ? cmsCreate_sRGBProfileTHR(c.p) : nullptr);
        cmsUInt32Number n = 0;
        if (!srgb.p || !cmsSaveProfileToMem(srgb.p, nullptr, &n))
            return QByteArray();
        QByteArray bytes(qsizetype(n), '\0');
        if (!cmsSaveProfileToMem(srgb.p, bytes.data(), &n))
            return QByteArray();
        return bytes;
    }();
    return perfil;
}

namespace {

// A zlib stream inflated, or empty when it is damaged, cut short or past MaiorPerfil.
QByteArray Infla(QByteArrayView z) {
    z_stream s{};
    if (inflateInit(&s) != Z_OK)
        return {};
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(z.data()));
    s.avail_in = uInt(std::min<qsizetype>(z.size(), std::numeric_limits<uInt>::max()));
    QByteArray saida;
    int r = Z_OK;
    while (r == Z_OK) {
        const qsizetype feito = saida.size();
        if (feito >= MaiorPerfil)
            break;
        saida.resize(std::min(MaiorPerfil, std::max<qsizetype>(4096, feito * 2)));
        s.next_out = reinterpret_cast<Bytef *>(saida.data()) + feito;
        s.avail_out = uInt(saida.size() - feito);
        r = inflate(&s, Z_NO_FLUSH);
        saida.resize(qsizetype(s.total_out));
    }
    inflateEnd(&s);
    return r == Z_STREAM_END ? saida : QByteArray();
}

} // namespace

QByteArray PerfilDoPng(QIODevice &arquivo) {
    if (!arquivo.seek(0) || arquivo.read(8) != QByteArrayView("\x89PNG\r\n\x1a\n", 8))
        return {};
    // Each chunk: its length, its type, its data and a CRC.
    for (;;) {
        const QByteArray cabecalho = arquivo.read(8);
        if (cabecalho.size() < 8)
            return {};
        const quint32 tamanho = qFromBigEndian<quint32>(cabecalho.constData());
        const QByteArrayView tipo = QByteArrayView(cabecalho).sliced(4);
        if (tipo == "IDAT" || tipo == "IEND")
            return {};
        if (tipo == "iCCP") {
            if (tamanho > quint32(MaiorPerfil))
                return {};
            const QByteArray dados = arquivo.read(tamanho);
            // A name of 1 to 79 bytes, its end, the compression method (0, zlib), the profile.
            const qsizetype fim = dados.indexOf('\0');
            if (dados.size() != qsizetype(tamanho) || fim < 1 || fim > 79 ||
                fim + 2 > dados.size() || dados[fim + 1] != 0)
                return {};
            return Infla(QByteArrayView(dados).sliced(fim + 2));
        }
        if (!arquivo.seek(arquivo.pos() + qint64(tamanho) + 4))
            return {};
    }
}

QByteArray PerfilDoWebp(QIODevice &arquivo) {
    if (!arquivo.seek(0))
        return {};
    const QByteArray riff = arquivo.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WEBP")
        return {};
    // Chunks: a four-letter name, a 32-bit little-endian length, the data padded to even.
    for (;;) {
        const QByteArray cabecalho = arquivo.read(8);
        if (cabecalho.size() < 8)
            return {};
        const quint32 tamanho = qFromLittleEndian<quint32>(cabecalho.constData() + 4);
        const QByteArrayView nome = QByteArrayView(cabecalho).first(4);
        if (nome == "ICCP") {
            if (tamanho > quint32(MaiorPerfil))
                return {};
            QByteArray dados = arquivo.read(tamanho);
            return dados.size() == qsizetype(tamanho) ? dados : QByteArray();
        }
        // The profile comes before the picture's own chunks.
        if (nome == "VP8 " || nome == "VP8L" || nome == "ALPH" || nome == "ANIM")
            return {};
        if (!arquivo.seek(arquivo.pos() + qint64(tamanho) + (tamanho & 1)))
            return {};
    }
}

} // namespace tessamura
