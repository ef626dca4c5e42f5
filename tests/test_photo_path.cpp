// The photo path: the offer to shrink a large picture comes from its header, before any pixel is
// decoded; "Scale" decodes a JPEG at the codec's reduction that leaves at least twice the size
// asked and then takes the area average; a header that lies about the size fails cleanly.
#include "fixtures.h"
#include "jpeg_reader.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTransform>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tessamura {
namespace {

using teste::EsperaMesmoEstado;
using teste::Px;

QByteArray Jpeg(const QImage &imagem, int qualidade = 90) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter escritor(&buffer, "jpeg");
    escritor.setQuality(qualidade);
    EXPECT_TRUE(escritor.write(imagem));
    return bytes;
}

// A JPEG with an Exif orientation right after its start marker.
QByteArray ComOrientacao(const QByteArray &jpeg, int o) {
    QByteArray tiff("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 19);
    tiff += char(o), tiff += QByteArray(6, '\0');
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    app1 += char((exif.size() + 2) >> 8), app1 += char((exif.size() + 2) & 0xFF);
    return jpeg.left(2) + app1 + exif + jpeg.mid(2);
}

// A photograph's worth of detail: smooth shapes and fine noise.
QImage Fotografia(int w, int h) {
    QImage imagem(w, h, QImage::Format_RGB32);
    const QImage ruido = teste::MotivoAleatorio(w, h, 5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            const int r = int(127 + 120 * std::sin(9 * u + 4 * v)),
                      g = int(127 + 120 * std::cos(7 * v - 3 * u)),
                      b = int(127 + 120 * std::sin(5 * (u + v) * (u - v)));
            const QRgb n = Px(ruido, x, y);
            imagem.setPixel(
                x, y, qRgb((7 * r + qRed(n)) / 8, (7 * g + qGreen(n)) / 8, (7 * b + qBlue(n)) / 8));
        }
    return imagem;
}

class Foto : public teste::ComPasta {
  protected:
    Motor m;
    std::vector<std::pair<QSize, QSize>> perguntas;
    void Responde(Escala resposta) {
        m.PerguntaEscala = [this, resposta](QSize tamanho, QSize reduzido) {
            perguntas.emplace_back(tamanho, reduzido);
            return resposta;
        };
    }
};

// A JPEG whose header is whole but whose pixels are cut short: the question comes all the same,
// so it comes before any pixel is decoded; Escape then costs nothing and says nothing.
TEST_F(Foto, TheQuestionComesFromTheHeaderBeforeAnyPixel) {
    const QByteArray inteiro = ComOrientacao(Jpeg(Fotografia(1200, 800)), 6);
    const QString nome = Grava(QStringLiteral("cortada.jpg"), inteiro.left(inteiro.size() / 2));
    m.Clica(12);
    const Retrato antes = teste::RetratoDe(m);
    const std::pair<Escala, bool> respostas[] = {
        {Escala::Cancela, false}, {Escala::Mantem, true}, {Escala::Reduz, true}};
    for (const auto &[resposta, falha] : respostas) {
        perguntas.clear();
        Responde(resposta);
        const auto erro = m.CarregaMotivo(nome);
        // Turned a quarter by its orientation: upright it is 800 x 1200.
        ASSERT_EQ(perguntas.size(), 1u);
        EXPECT_EQ(perguntas[0], std::make_pair(QSize(800, 1200), QSize(267, 400)));
        EXPECT_EQ(bool(erro), falha);
        if (erro) {
            EXPECT_TRUE(erro->contains(QStringLiteral("cut short"))) << erro->toStdString();
        }
        EsperaMesmoEstado(m, antes);
    }
}

TEST(ReducaoJpeg, TheSmallestThatLeavesTwiceTheSizeAsked) {
    struct Caso {
        QSize tamanho, minimo;
        int reducao;
    };
    const Caso casos[] = {
        {{6000, 4000}, {800, 534}, 4}, // 1500 x 1000; an eighth would be 750 wide
        {{6000, 4000}, {750, 500}, 8}, {{6001, 4001}, {751, 501}, 8}, // sides round up
        {{4032, 3024}, {800, 600}, 4}, {{1000, 700}, {800, 560}, 1},
        {{1000, 700}, {500, 350}, 2},  {{401, 50}, {800, 100}, 1},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ReducaoJpeg(c.tamanho, c.minimo), c.reducao)
            << c.tamanho.width() << " x " << c.tamanho.height();
}

// Decoded at a quarter and averaged, the motif is within 0.6 % of the exact area average of the
// whole picture, whatever its orientation.
TEST_F(Foto, ScaleIsNearTheAreaAverageOfTheWholeDecode) {
    const QByteArray jpeg = Jpeg(Fotografia(1800, 1200), 92);
    for (int o : {1, 6}) {
        SCOPED_TRACE(o);
        const QString nome = Grava(QStringLiteral("foto%1.jpg").arg(o), ComOrientacao(jpeg, o));
        QImage inteira;
        ASSERT_FALSE(CarregaImagem(nome, &inteira));
        Responde(Escala::Reduz);
        ASSERT_FALSE(m.CarregaMotivo(nome));
        const QSize reduzido = o == 6 ? QSize(267, 400) : QSize(400, 267);
        ASSERT_EQ(m.Motivo().size(), reduzido);
        const QImage exata = teste::MediaExata(inteira, reduzido);
        qint64 soma = 0;
        for (int y = 0; y < exata.height(); ++y)
            for (int x = 0; x < exata.width(); ++x) {
                const QRgb a = Px(m.Motivo(), x, y), b = Px(exata, x, y);
                soma += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                        std::abs(qBlue(a) - qBlue(b));
            }
        const double erro = double(soma) / (3.0 * 255 * exata.width() * exata.height());
        EXPECT_LE(erro, 0.006);
    }
}

// A JPEG that its orientation turns a quarter is laid upright a band of rows at a time as it is
// decoded and made sRGB: the same pixels as the whole picture decoded, made sRGB and turned, over
// several bands and a last one cut short, with a colour profile and without.
TEST_F(Foto, AQuarterTurnedJpegLoadsAsTheWholePictureTurned) {
    QImage foto = Fotografia(150, 131);
    for (const bool perfil : {false, true}) {
        if (perfil)
            foto.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
        const QByteArray jpeg = Jpeg(foto);
        QImage guardada;
        ASSERT_FALSE(
            CarregaImagem(Grava(QStringLiteral("o1.jpg"), ComOrientacao(jpeg, 1)), &guardada));
        for (int o : {5, 6, 7, 8}) {
            SCOPED_TRACE(testing::Message() << "profile " << perfil << ", orientation " << o);
            QImage lida;
            ASSERT_FALSE(CarregaImagem(
                Grava(QStringLiteral("o%1.jpg").arg(o), ComOrientacao(jpeg, o)), &lida));
            const bool espelha = o == 7, vira = o == 5;
            QImage esperada = espelha || vira ? guardada.mirrored(espelha, vira) : guardada;
            esperada = esperada.transformed(QTransform().rotate(o == 8 ? 270 : 90));
            EXPECT_EQ(lida.convertToFormat(QImage::Format_RGB32),
                      esperada.convertToFormat(QImage::Format_RGB32));
        }
    }
}

// A HEIC whose size boxes claim 500 x 400 but that codes 32 x 32: the question is put for
// 500 x 400, and the load then fails in one message that changes nothing.
TEST_F(Foto, AHeaderThatLiesAboutTheSizeFailsCleanly) {
    const QByteArray heic = teste::HeifQueDiz(false, 500, 400);
    ASSERT_FALSE(heic.isEmpty());
    const QString nome = Grava(QStringLiteral("mente.heic"), heic);
    m.Clica(5);
    const Retrato antes = teste::RetratoDe(m);
    for (Escala resposta : {Escala::Mantem, Escala::Reduz}) {
        perguntas.clear();
        Responde(resposta);
        const auto erro = m.CarregaMotivo(nome);
        ASSERT_TRUE(erro);
        EXPECT_TRUE(erro->contains(nome)) << erro->toStdString();
        EXPECT_FALSE(erro->contains(QLatin1Char('\n')));
        EXPECT_EQ(perguntas.size(), 1u);
        EsperaMesmoEstado(m, antes);
    }
}

} // namespace
} // namespace tessamura
