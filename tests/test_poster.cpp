// Posters made a row at a time and the tile of the whole cell: their pixels against the plain
// paving, their files, the sizes each format refuses, the progress line.
#include "fixtures.h"
#include "poster.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

namespace tessamura {
namespace {

using teste::ExecucaoSimples;
using teste::MotivoAleatorio;

// A pattern as the render tool makes it: the group pressed with a canvas of its own size, which
// has nothing to do with the poster's.
Motor Padrao(int grupo, const QImage &motivo) {
    Motor m(QSize(40, 30));
    EXPECT_FALSE(m.UsaMotivo(motivo));
    EXPECT_FALSE(m.Clica(grupo));
    return m;
}

// The plain program's canvas of that size: the construction on colours, then the paving.
QImage TelaSimples(const Motor &m, QSize tamanho) {
    Estado s = m.estado();
    s.TamanhoTela = tamanho;
    if (s.Orbifold == 1) {
        QImage tela = teste::Solida(tamanho.width(), tamanho.height(), Branco);
        Tessamura(tela, s.Image3);
        return tela;
    }
    ExecucaoSimples simples;
    simples.Clica(s);
    return simples.tela;
}

ParteMostrada Parte(Motor &m, qint64 w, qint64 h) {
    ParteMostrada parte;
    const auto erro = m.ParteQueMostra(w, h, &parte);
    EXPECT_FALSE(erro) << erro->toStdString();
    return parte;
}

// Every group, with posters smaller than the cell, larger than it, and one pixel high or wide.
TEST(Poster, RowsAreThePavingOfTheCanvasForEveryGroup) {
    const QImage motivo = MotivoAleatorio(37, 29, 5);
    const QSize tamanhos[] = {{23, 17}, {301, 203}, {1, 97}, {250, 1}};
    for (int grupo = 1; grupo <= int(Grupos().size()); ++grupo) {
        Motor m = Padrao(grupo, motivo);
        ASSERT_EQ(m.estado().Orbifold, grupo);
        for (QSize t : tamanhos) {
            SCOPED_TRACE(testing::Message()
                         << "group " << grupo << ", " << t.width() << " x " << t.height());
            const QImage esperada = TelaSimples(m, t);
            const ParteMostrada parte = Parte(m, t.width(), t.height());
            LinhasDoPoster linhas(parte, t.width());
            for (int y = 0; y < t.height(); ++y) {
                const auto *linha = reinterpret_cast<const QRgb *>(esperada.constScanLine(y));
                ASSERT_EQ(std::memcmp(linhas.Rgb32(y), linha, sizeof(QRgb) * t.width()), 0)
                    << "row " << y;
                const uint8_t *rgb = linhas.Rgb(y);
                for (int x = 0; x < t.width(); ++x)
                    ASSERT_EQ(qRgb(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]), linha[x])
                        << "pixel (" << x << ", " << y << ")";
            }
        }
    }
}

// The rows are asked for out of order, as the BMP writer asks for them (bottom up).
TEST(Poster, RowsDoNotDependOnTheOrderTheyAreAskedIn) {
    Motor m = Padrao(14, MotivoAleatorio(30, 26, 8));
    const QImage esperada = TelaSimples(m, QSize(90, 200));
    const ParteMostrada parte = Parte(m, 90, 200);
    LinhasDoPoster linhas(parte, 90);
    for (int y = 199; y >= 0; y -= 7)
        ASSERT_EQ(std::memcmp(linhas.Rgb32(y), esperada.constScanLine(y), 90 * sizeof(QRgb)), 0)
            << "row " << y;
}

// Each lossless format read back gives the paving; JPEG gives a picture near it.
TEST(Poster, FilesHoldThePaving) {
    Motor m = Padrao(17, MotivoAleatorio(37, 29, 3));
    const QSize t(301, 203);
    const QImage esperada = TelaSimples(m, t);
    const ParteMostrada parte = Parte(m, t.width(), t.height());
    QTemporaryDir dir;
    for (const char *nome : {"p.png", "p.tif", "p.TIFF", "p.bmp", "p.ppm", "p.jpg"}) {
        SCOPED_TRACE(nome);
        const QString arquivo = dir.filePath(QString::fromLatin1(nome));
        int chamadas = 0;
        qint64 ultima = 0;
        const auto erro =
            SalvaPoster(parte, t.width(), t.height(), arquivo, [&](qint64 feitas, qint64 total) {
                ++chamadas;
                ultima = feitas;
                EXPECT_EQ(total, t.height());
            });
        ASSERT_FALSE(erro) << erro->toStdString();
        const QImage lida = QImage(arquivo).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(lida.size(), t);
        if (FormatoDoPoster(arquivo) != FormatoPoster::Inteiro) {
            EXPECT_EQ(ultima, t.height()) << chamadas << " progress calls";
        }
        if (FormatoDoPoster(arquivo) != FormatoPoster::Jpeg) {
            EXPECT_EQ(lida, esperada);
            continue;
        }
        qint64 diferenca = 0;
        for (int y = 0; y < t.height(); ++y)
            for (int x = 0; x < t.width(); ++x)
                diferenca += std::abs(qGreen(lida.pixel(x, y)) - qGreen(esperada.pixel(x, y)));
        EXPECT_LT(diferenca / (t.width() * t.height()), 40);
    }
}

// A failure leaves no file and an existing one as it was.
TEST(Poster, FailureLeavesNoFile) {
    Motor m = Padrao(1, MotivoAleatorio(10, 10, 1));
    const ParteMostrada parte = Parte(m, 50, 40);
    QTemporaryDir dir;
    for (const char *nome : {"falta/p.png", "falta/p.tif", "falta/p.jpg", "falta/p.bmp"}) {
        SCOPED_TRACE(nome);
        const auto erro = SalvaPoster(parte, 50, 40, dir.filePath(QString::fromLatin1(nome)));
        ASSERT_TRUE(erro);
        EXPECT_FALSE(erro->isEmpty());
    }
    // A BMP past 4 GiB is refused before anything is written over the old file.
    const QString velho = dir.filePath(QStringLiteral("velho.bmp"));
    {
        QFile f(velho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    const auto erro = SalvaPoster(parte, 40000, 40000, velho);
    ASSERT_TRUE(erro);
    EXPECT_TRUE(erro->contains(QStringLiteral("4 GiB"))) << erro->toStdString();
    QFile f(velho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("velho.bmp")});
}

TEST(Poster, WhatEachFormatHolds) {
    struct Caso {
        const char *nome;
        qint64 w, h;
        bool cabe;
    };
    const Caso casos[] = {
        {"a.png", 2147483647, 2147483647, true},
        {"a.png", 2147483648, 1, false},
        {"a.tif", 1, 2147483647, true},
        {"a.tiff", 1, 2147483648, false},
        {"a.jpg", 65500, 65500, true},
        {"a.jpeg", 65501, 10, false},
        {"a.jpg", 10, 65501, false},
        {"a.bmp", 37000, 38000, true},
        {"a.bmp", 38000, 38000, false},
        {"a.bmp", 1, 2147483647, false},
        {"a.ppm", 23170, 23170, true},
        {"a.ppm", 23171, 23170, false},
        {"a.webp", 1, 536870912, false},
        {"a.png", 0, 10, false},
    };
    for (const Caso &c : casos) {
        const auto erro = LimiteDoPoster(QString::fromLatin1(c.nome), c.w, c.h);
        EXPECT_EQ(!erro, c.cabe) << c.nome << " " << c.w << " x " << c.h
                                 << (erro ? ": " + erro->toStdString() : "");
    }
}

TEST(Poster, BigTiffOnlyPastFourGiB) {
    EXPECT_FALSE(PrecisaBigTiff(20160, 20034)); // 1.2 GB
    EXPECT_FALSE(PrecisaBigTiff(36000, 39000)); // 4.21 GB... of 4.29
    EXPECT_TRUE(PrecisaBigTiff(37000, 39000));  // 4.33 GB
    EXPECT_TRUE(PrecisaBigTiff(60000, 40000));
    EXPECT_TRUE(PrecisaBigTiff(1, 2147483647));
}

TEST(Progresso, SilentForASecondThenThePercentInPlace) {
    double agora = 0;
    QStringList escrito;
    Progresso p(
        QStringLiteral("x.png"), [&] { return agora; }, [&](const QString &t) { escrito << t; });
    p(1, 4);
    agora = 0.9;
    p(2, 4);
    EXPECT_TRUE(escrito.isEmpty());
    p.Termina(); // nothing shown: nothing to end
    EXPECT_TRUE(escrito.isEmpty());
    agora = 1.5;
    p(300, 1000); // 30 %
    p(301, 1000); // still 30 %: not written again
    p(1000, 1000);
    p.Termina();
    EXPECT_EQ(escrito, (QStringList{QStringLiteral("\rx.png 30%"), QStringLiteral("\rx.png 100%"),
                                    QStringLiteral("\n")}));
}

// The tile is the whole cell (for Toro the motif), whatever part of it the canvas shows.
TEST(Tile, IsTheWholeCellInTheNamedFormat) {
    const QImage motivo = MotivoAleatorio(37, 29, 11);
    QTemporaryDir dir;
    for (int grupo : {1, 4, 12, 17}) {
        for (const char *nome : {"t.png", "t.bmp", "t.tif", "sem-extensao"}) {
            SCOPED_TRACE(testing::Message() << "group " << grupo << ", " << nome);
            Motor m = Padrao(grupo, motivo);
            QImage esperado = motivo;
            if (grupo != 1) {
                ExecucaoSimples simples;
                Estado e = m.estado();
                simples.Clica(e);
                esperado = simples.mostrada;
            }
            const QImage tela = m.Tela().copy();
            const QString arquivo = dir.filePath(QString::fromLatin1(nome));
            const auto erro = m.SalvaTile(arquivo);
            ASSERT_FALSE(erro) << erro->toStdString();
            const QString escrito =
                QFileInfo(arquivo).suffix().isEmpty() ? arquivo + QStringLiteral(".png") : arquivo;
            const QImage lido = QImage(escrito).convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(lido, esperado);
            EXPECT_EQ(m.Tela(), tela);
            EXPECT_EQ(m.estado().Orbifold, grupo);
        }
    }
    // A name without an extension is written as PNG under that name plus ".png".
    QFile f(dir.filePath(QStringLiteral("sem-extensao.png")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(4), QByteArray("\x89PNG"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("sem-extensao"))));
}

// Pictures made under a window take the screen's resolution; the tile's file does not, so that
// the window and the render tool write the same bytes.
TEST(Tile, ResolutionDoesNotDependOnTheScreen) {
    QTemporaryDir dir;
    for (int grupo : {1, 9}) {
        QImage motivo = MotivoAleatorio(20, 20, 4);
        motivo.setDotsPerMeterX(5000);
        motivo.setDotsPerMeterY(6000);
        Motor m = Padrao(grupo, motivo);
        const QString arquivo = dir.filePath(QStringLiteral("t%1.png").arg(grupo));
        ASSERT_FALSE(m.SalvaTile(arquivo));
        const QImage lido(arquivo);
        EXPECT_EQ(lido.dotsPerMeterX(), 2835) << grupo;
        EXPECT_EQ(lido.dotsPerMeterY(), 2835) << grupo;
    }
}

TEST(Tile, FailureSaysWhyAndKeepsTheState) {
    QTemporaryDir dir;
    Motor m = Padrao(17, MotivoAleatorio(30, 20, 2));
    const QImage tela = m.Tela().copy();
    for (const char *nome : {"falta/t.png", "t.xyz"}) {
        const QString arquivo = dir.filePath(QString::fromLatin1(nome));
        const auto erro = m.SalvaTile(arquivo);
        ASSERT_TRUE(erro) << nome;
        EXPECT_TRUE(erro->startsWith(QStringLiteral("Cannot save the tile")))
            << erro->toStdString();
        EXPECT_TRUE(erro->contains(arquivo)) << erro->toStdString();
        EXPECT_FALSE(QFile::exists(arquivo));
        EXPECT_EQ(m.Tela(), tela);
        EXPECT_EQ(m.estado().Orbifold, 17);
    }
}

} // namespace
} // namespace tessamura
