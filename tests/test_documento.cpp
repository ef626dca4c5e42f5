// Documents: the work written as an OpenRaster file and read back to the same canvas; the
// archive's layout; another program's file read as a picture; every damaged or hostile file
// refused in one line with nothing changed; writes that fail leave the old file as it was.
#include "engine.h"
#include "fixtures.h"
#include "lattice_rect.h"
#include "openraster.h"
#include "picture_files.h"
#include "rosetas.h"
#include "sonda.h"
#include "writers.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <zip.h>
#include <zlib.h>

namespace tessamura {
namespace {

using namespace teste;

void Traca(Motor &m, const std::vector<QPoint> &pontos) {
    ASSERT_FALSE(m.Image2MouseDown(Botao::Esquerdo, pontos[0].x(), pontos[0].y()));
    for (size_t i = 1; i < pontos.size(); ++i)
        ASSERT_FALSE(m.Image2MouseMove(pontos[i].x(), pontos[i].y()));
    m.Image2MouseUp();
}

QByteArray LeArquivo(const QString &nome) {
    QFile f(nome);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
    return f.readAll();
}

bool Grava(const QString &nome, const QByteArray &dados) {
    QFile f(nome);
    return f.open(QIODevice::WriteOnly) && f.write(dados) == dados.size();
}

// An archive built entry by entry, in order: (name, bytes, compressed).
struct Entrada {
    std::string nome;
    QByteArray dados;
    bool comprime = false;
};

QByteArray Zip(const std::vector<Entrada> &entradas) {
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t *mem = zip_source_buffer_create(nullptr, 0, 0, &e);
    zip_t *z = zip_open_from_source(mem, ZIP_TRUNCATE, &e);
    zip_source_keep(mem);
    for (const Entrada &en : entradas) {
        zip_source_t *s = zip_source_buffer(z, en.dados.constData(), en.dados.size(), 0);
        const zip_int64_t i = zip_file_add(z, en.nome.c_str(), s, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(z, i, en.comprime ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    EXPECT_EQ(zip_close(z), 0);
    zip_stat_t st;
    zip_source_stat(mem, &st);
    QByteArray bytes(qsizetype(st.size), 0);
    zip_source_open(mem);
    zip_source_read(mem, bytes.data(), st.size);
    zip_source_close(mem);
    zip_source_free(mem);
    zip_error_fini(&e);
    return bytes;
}

// An entry of an archive's bytes, read with libzip; empty when it is not there.
QByteArray Entrada_(const QByteArray &zip, const char *nome) {
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t *s = zip_source_buffer_create(zip.constData(), zip.size(), 0, &e);
    zip_t *z = zip_open_from_source(s, ZIP_RDONLY, &e);
    zip_error_fini(&e);
    if (!z) {
        zip_source_free(s);
        return {};
    }
    QByteArray saida;
    zip_stat_t st;
    if (zip_stat(z, nome, 0, &st) == 0) {
        saida.resize(qsizetype(st.size));
        zip_file_t *f = zip_fopen(z, nome, 0);
        zip_fread(f, saida.data(), st.size);
        zip_fclose(f);
    }
    zip_discard(z);
    return saida;
}

QByteArray Png(const QImage &imagem) {
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(imagem.save(&b, "PNG"));
    return png;
}

QImage Decodifica(const QByteArray &png) {
    QImage i = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32);
    i.setColorSpace({});
    return i;
}

// What makes the canvas, and everything a document keeps, so that a round trip can be held
// against it whole.
struct Obra {
    QImage tela, motivo, original;
    int32_t grupo;
    Tamanhos t;
    Caneta caneta;
};

Obra ObraDe(const Motor &m) {
    const Documento d = m.DocumentoAtual();
    return {m.Tela().copy(), d.motivo, d.original, d.grupo, m.TamanhosDoBotao(), d.caneta};
}

void EsperaMesmaObra(const Obra &a, const Obra &b) {
    EXPECT_EQ(a.grupo, b.grupo);
    EXPECT_EQ(a.t.Larg, b.t.Larg);
    EXPECT_EQ(a.t.Alt, b.t.Alt);
    EXPECT_EQ(a.t.Lado, b.t.Lado);
    EXPECT_EQ(a.caneta.cor, b.caneta.cor);
    EXPECT_EQ(a.caneta.largura, b.caneta.largura);
    EXPECT_EQ(a.caneta.suave, b.caneta.suave);
    EXPECT_TRUE(a.motivo == b.motivo) << "motif";
    EXPECT_TRUE(a.original == b.original) << "eraser's picture";
    EXPECT_TRUE(a.tela == b.tela) << "canvas";
}

// ---- the round trip

struct CasoDeIda {
    int32_t grupo;
    QSize motivo;
    bool carregaDepois; // a motif of another size loaded after the press: sizes apart from it
};

class IdaEVolta : public ::testing::TestWithParam<CasoDeIda> {};

TEST_P(IdaEVolta, ADocumentGivesBackTheCanvasByteForByte) {
    const CasoDeIda c = GetParam();
    QTemporaryDir dir;
    const QString nome = dir.filePath("p.ora");
    Motor m;
    ASSERT_FALSE(m.UsaMotivo(MotivoAleatorio(c.motivo.width(), c.motivo.height(), 7)));
    ASSERT_FALSE(m.Clica(c.grupo));
    if (c.carregaDepois)
        ASSERT_FALSE(m.UsaMotivo(MotivoAleatorio(c.motivo.width() + 9, c.motivo.height() + 4, 8)));
    Caneta caneta;
    caneta.cor = 0xFF12A0C3;
    caneta.largura = 7;
    caneta.suave = true;
    m.DefineCaneta(caneta);
    Traca(m, {{100, 500}, {600, 470}, {1100, 520}});
    const Obra antes = ObraDe(m);
    ASSERT_NE(antes.motivo, antes.original); // the stroke is in the motif only
    ASSERT_FALSE(m.SalvaDocumento(nome));
    EXPECT_FALSE(m.Alterado());

    // Another engine, in another state, opens it.
    Motor outro;
    ASSERT_FALSE(outro.UsaMotivo(MotivoAleatorio(50, 61, 3)));
    ASSERT_FALSE(outro.Clica(c.grupo == 17 ? 10 : 17));
    const Obra doOutro = ObraDe(outro);
    int perguntas = 0;
    outro.PerguntaEscala = [&](QSize, QSize) {
        ++perguntas;
        return Escala::Reduz;
    };
    bool documento = false;
    ASSERT_FALSE(outro.Abre(nome, &documento));
    EXPECT_TRUE(documento);
    EXPECT_EQ(perguntas, 0); // a document is never shrunk
    EXPECT_FALSE(outro.Alterado());
    EsperaMesmaObra(ObraDe(outro), antes);
    EXPECT_EQ(outro.GrupoAtual().numero, c.grupo);

    // Undo takes the opening back as it takes back a load, and redo puts it back.
    ASSERT_FALSE(outro.Desfaz());
    EXPECT_TRUE(outro.Alterado());
    const Obra desfeita = ObraDe(outro);
    EXPECT_EQ(desfeita.grupo, doOutro.grupo);
    EXPECT_TRUE(desfeita.motivo == doOutro.motivo);
    EXPECT_TRUE(desfeita.tela == doOutro.tela);
    ASSERT_FALSE(outro.Refaz());
    const Obra refeita = ObraDe(outro);
    EXPECT_TRUE(refeita.tela == antes.tela);
    EXPECT_EQ(refeita.grupo, c.grupo);
}

std::vector<CasoDeIda> Casos() {
    std::vector<CasoDeIda> casos;
    for (const Grupo &g : Grupos()) {
        casos.push_back({g.numero, {40, 40}, false});
        casos.push_back({g.numero, {37, 52}, g.numero % 3 == 0});
    }
    casos.push_back({Frisos().front().numero + 3, {41, 30}, false});
    casos.push_back({Frisos().front().numero + 5, {30, 30}, true});
    casos.push_back({PrimeiraDiedral + 6, {63, 50}, false});
    casos.push_back({PrimeiraRotacional + 5, {40, 40}, true});
    return casos;
}

INSTANTIATE_TEST_SUITE_P(Documentos, IdaEVolta, ::testing::ValuesIn(Casos()),
                         [](const ::testing::TestParamInfo<CasoDeIda> &i) {
                             return "g" + std::to_string(i.param.grupo) + "_" +
                                    std::to_string(i.param.motivo.width()) + "x" +
                                    std::to_string(i.param.motivo.height()) +
                                    (i.param.carregaDepois ? "_loaded" : "");
                         });

TEST(Documento, TheCanvasSizeComesBackWithTheDocumentAndUndoLeavesIt) {
    QTemporaryDir dir;
    const QString nome = dir.filePath("telefone.ora");
    Motor m;
    ASSERT_FALSE(m.UsaMotivo(MotivoAleatorio(50, 44, 9)));
    ASSERT_FALSE(m.Clica(PrimeiraDiedral + 5));
    ASSERT_FALSE(m.MudaTamanhoDaTela({540, 960}));
    Traca(m, {{200, 400}, {300, 600}});
    ASSERT_FALSE(m.SalvaDocumento(nome));
    Motor outro;
    ASSERT_FALSE(outro.Clica(3));
    ASSERT_FALSE(outro.Abre(nome));
    EXPECT_EQ(outro.TamanhoDaTelaAtual(), QSize(540, 960));
    EXPECT_EQ(outro.Tela(), m.Tela());
    // A change of size is no change to the motif: taking the opening back leaves it.
    ASSERT_FALSE(outro.Desfaz());
    EXPECT_EQ(outro.TamanhoDaTelaAtual(), QSize(540, 960));
    EXPECT_EQ(outro.GrupoAtual().numero, 3);
}

TEST(Documento, EachFamilysSmoothTurnsComeBackWithTheDocument) {
    QTemporaryDir dir;
    const QString nome = dir.filePath("suave.ora");
    Motor m;
    ASSERT_FALSE(m.UsaMotivo(MotivoAleatorio(60, 60, 4)));
    ASSERT_FALSE(m.DefineSuave(Familia::Hexagonais, true));
    ASSERT_FALSE(m.DefineSuave(Familia::Rosetas, false));
    ASSERT_FALSE(m.Clica(16));
    ASSERT_FALSE(m.SalvaDocumento(nome));
    Motor outro; // each family's default: rosettes smooth, the hexagonal groups exact
    ASSERT_TRUE(outro.Suave(Familia::Rosetas));
    ASSERT_FALSE(outro.Suave(Familia::Hexagonais));
    ASSERT_FALSE(outro.Abre(nome));
    EXPECT_TRUE(outro.Suave(Familia::Hexagonais));
    EXPECT_FALSE(outro.Suave(Familia::Rosetas));
    EXPECT_EQ(outro.Tela(), m.Tela());
}

// ---- the archive's layout

TEST(Documento, TheArchiveFollowsTheOpenRasterBaseline) {
    Motor m;
    ASSERT_FALSE(m.UsaMotivo(MotivoF(60, 45)));
    ASSERT_FALSE(m.Clica(17));
    Traca(m, {{10, 10}, {90, 90}});
    QByteArray ora;
    ASSERT_FALSE(CodificaOpenRaster(m.DocumentoAtual(), m.PadraoMostrado(), &ora));
    // The first local header: method 0 (stored), name "mimetype", then its bytes as they are.
    ASSERT_GT(ora.size(), 60);
    EXPECT_TRUE(ora.startsWith("PK\x03\x04"));
    const auto u16 = [&](int i) { return uint8_t(ora[i]) | (uint8_t(ora[i + 1]) << 8); };
    EXPECT_EQ(u16(8), 0) << "the first entry must be stored";
    EXPECT_EQ(u16(26), 8);
    EXPECT_EQ(ora.mid(30, 8), "mimetype");
    const int dados = 30 + 8 + u16(28);
    EXPECT_EQ(ora.mid(dados, 16), "image/openraster");
    EXPECT_EQ(Entrada_(ora, "mimetype"), "image/openraster");
    // The layers, the merged image (the motif) and the thumbnail (the pattern, fit to 256).
    const QByteArray pilha = Entrada_(ora, "stack.xml");
    EXPECT_TRUE(pilha.contains("src=\"data/motif.png\"")) << pilha.toStdString();
    EXPECT_TRUE(pilha.contains("name=\"As loaded\""));
    EXPECT_TRUE(pilha.contains("visibility=\"hidden\""));
    EXPECT_TRUE(pilha.contains("w=\"60\" h=\"45\""));
    EXPECT_EQ(Decodifica(Entrada_(ora, "data/motif.png")), m.Motivo());
    EXPECT_EQ(Decodifica(Entrada_(ora, "mergedimage.png")), m.Motivo());
    EXPECT_EQ(Decodifica(Entrada_(ora, "data/as-loaded.png")), m.DocumentoAtual().original);
    const QImage miniatura = Decodifica(Entrada_(ora, "Thumbnails/thumbnail.png"));
    EXPECT_EQ(miniatura.size(), QSize(256, 213));
    // The thumbnail shows the pattern, not the motif: each pixel the average of the canvas's
    // pixels that it covers, to within the rounding of the average.
    const QImage media = MediaExata(m.Tela(), {256, 213});
    int longe = 0;
    for (int y = 0; y < 213; ++y)
        for (int x = 0; x < 256; ++x) {
            const QRgb a = Px(media, x, y), b = Px(miniatura, x, y);
            longe += std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1 ||
                     std::abs(qBlue(a) - qBlue(b)) > 1;
        }
    EXPECT_EQ(longe, 0);
}

// ---- another program's file

TEST(Documento, AnotherProgramsFileIsItsVisibleLayersCompositedInOrder) {
    const QImage fundo = Solida(6, 5, qRgb(200, 0, 0));
    QImage frente(2, 2, QImage::Format_ARGB32);
    frente.fill(qRgba(0, 0, 255, 255));
    const QImage escondida = Solida(6, 5, qRgb(0, 255, 0));
    const QByteArray pilha = "<?xml version='1.0' encoding='UTF-8'?>\n"
                             "<image w=\"6\" h=\"5\"><stack>"
                             "<layer name=\"hidden\" src=\"data/c.png\" visibility=\"hidden\"/>"
                             "<layer name=\"top\" src=\"data/b.png\" x=\"3\" y=\"2\" "
                             "opacity=\"0.5\"/>"
                             "<stack x=\"1\" y=\"0\"><layer name=\"bottom\" src=\"data/a.png\" "
                             "x=\"-1\"/></stack>"
                             "</stack></image>";
    const QByteArray ora = Zip({{"mimetype", "image/openraster"},
                                {"stack.xml", pilha, true},
                                {"data/a.png", Png(fundo)},
                                {"data/b.png", Png(frente)},
                                {"data/c.png", Png(escondida)}});
    OpenRasterLido lido;
    ASSERT_FALSE(LeOpenRasterDeBytes(ora, &lido));
    ASSERT_FALSE(lido.documento);
    ASSERT_EQ(lido.imagem.size(), QSize(6, 5));
    EXPECT_EQ(Px(lido.imagem, 0, 0), qRgb(200, 0, 0));
    EXPECT_EQ(Px(lido.imagem, 2, 1), qRgb(200, 0, 0));
    // Half of blue over red.
    const QRgb meio = Px(lido.imagem, 3, 2);
    EXPECT_NEAR(qRed(meio), 100, 1);
    EXPECT_EQ(qGreen(meio), 0);
    EXPECT_NEAR(qBlue(meio), 128, 1);
    EXPECT_EQ(Px(lido.imagem, 4, 3), meio);
    EXPECT_EQ(Px(lido.imagem, 5, 4), qRgb(200, 0, 0));

    // Loaded as any picture: the offer to shrink it, and undo.
    QTemporaryDir dir;
    const QString nome = dir.filePath("outro.ora");
    const QImage grande = MotivoAleatorio(800, 500, 4);
    ASSERT_TRUE(Grava(nome, Zip({{"mimetype", "image/openraster"},
                                 {"stack.xml", "<image w=\"800\" h=\"500\"><stack><layer "
                                               "src=\"data/x.png\"/></stack></image>"},
                                 {"data/x.png", Png(Solida(800, 500, qRgb(9, 9, 9)))},
                                 {"mergedimage.png", Png(grande)}})));
    Motor m;
    ASSERT_FALSE(m.Clica(5));
    const QImage telaAntes = m.Tela().copy();
    QSize perguntado;
    m.PerguntaEscala = [&](QSize t, QSize) {
        perguntado = t;
        return Escala::Mantem;
    };
    bool documento = true;
    ASSERT_FALSE(m.Abre(nome, &documento));
    EXPECT_FALSE(documento);
    EXPECT_EQ(perguntado, QSize(800, 500));
    EXPECT_EQ(m.Motivo(), grande); // the merged image, not the layers
    EXPECT_EQ(m.GrupoAtual().numero, 5);
    ASSERT_FALSE(m.Desfaz());
    EXPECT_EQ(m.Tela(), telaAntes);
}

// ---- bad documents

QByteArray DocumentoBom() {
    Motor m;
    EXPECT_FALSE(m.UsaMotivo(MotivoAleatorio(20, 16, 2)));
    EXPECT_FALSE(m.Clica(9));
    QByteArray ora;
    EXPECT_FALSE(CodificaOpenRaster(m.DocumentoAtual(), m.PadraoMostrado(), &ora));
    return ora;
}

// `ora` with the sizes that an entry's two headers record claimed as `tamanho`.
QByteArray ComTamanhoDeclarado(QByteArray ora, const QByteArray &entrada, uint32_t tamanho) {
    const auto poe32 = [&](qsizetype i, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            ora[i + k] = char((v >> (8 * k)) & 0xFF);
    };
    // Local header: signature PK\3\4, uncompressed size at 22, name at 30.
    for (qsizetype i = ora.indexOf("PK\x03\x04"); i >= 0; i = ora.indexOf("PK\x03\x04", i + 4))
        if (ora.mid(i + 30, entrada.size()) == entrada)
            poe32(i + 22, tamanho);
    // Central directory: signature PK\1\2, uncompressed size at 24, name at 46.
    for (qsizetype i = ora.indexOf("PK\x01\x02"); i >= 0; i = ora.indexOf("PK\x01\x02", i + 4))
        if (ora.mid(i + 46, entrada.size()) == entrada)
            poe32(i + 24, tamanho);
    return ora;
}

QByteArray ComPilha(const QByteArray &pilha, const QByteArray &motivo = {}) {
    return Zip({{"mimetype", "image/openraster"},
                {"stack.xml", pilha, true},
                {"data/a.png", motivo.isEmpty() ? Png(Solida(4, 4, qRgb(1, 2, 3))) : motivo}});
}

struct CasoRuim {
    const char *nome;
    std::function<QByteArray()> faz;
    const char *diz; // a piece of the one line that says what is wrong
};

class DocumentoRuim : public ::testing::TestWithParam<CasoRuim> {};

TEST_P(DocumentoRuim, IsRefusedInOneLineAndNothingChanges) {
    const CasoRuim c = GetParam();
    QTemporaryDir dir;
    const QString nome = dir.filePath("ruim.ora");
    ASSERT_TRUE(Grava(nome, c.faz()));
    Motor m;
    ASSERT_FALSE(m.Clica(14));
    Traca(m, {{5, 5}, {50, 70}});
    const Retrato antes = RetratoDe(m);
    const QImage tela = m.Tela().copy();
    int perguntas = 0;
    m.PerguntaEscala = [&](QSize, QSize) {
        ++perguntas;
        return Escala::Mantem;
    };
    const Falha f = m.Abre(nome);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->contains(u'\n')) << f->toStdString();
    EXPECT_TRUE(f->contains(QString::fromUtf8(c.diz))) << f->toStdString();
    EXPECT_EQ(perguntas, 0);
    EsperaMesmoEstado(m, antes);
    EXPECT_EQ(m.Tela(), tela);
}

QByteArray Cortado() {
    const QByteArray ora = DocumentoBom();
    return ora.left(ora.size() * 2 / 3);
}

QByteArray Danificado() {
    QByteArray ora = DocumentoBom();
    // A byte of the motif's stored PNG changed: its checksum no longer holds.
    const qsizetype i = ora.indexOf("IDAT");
    ora[i + 40] = char(ora[i + 40] ^ 0x5A);
    return ora;
}

QByteArray PilhaAninhada(int niveis) {
    QByteArray xml = "<image w=\"4\" h=\"4\">";
    for (int i = 0; i < niveis; ++i)
        xml += "<stack>";
    xml += "<layer src=\"data/a.png\"/>";
    for (int i = 0; i < niveis; ++i)
        xml += "</stack>";
    return ComPilha(xml + "</image>");
}

INSTANTIATE_TEST_SUITE_P(
    Documentos, DocumentoRuim,
    ::testing::Values(
        CasoRuim{"truncated", Cortado, "zip"}, CasoRuim{"damaged", Danificado, "damaged"},
        CasoRuim{"not_a_zip", [] { return QByteArray("image/openraster, or so it says"); }, "zip"},
        CasoRuim{
            "wrong_mimetype",
            [] {
                return Zip({{"mimetype", "image/png"}, {"stack.xml", "<image w=\"4\" h=\"4\"/>"}});
            },
            "mimetype"},
        CasoRuim{"no_mimetype",
                 [] {
                     return Zip({{"stack.xml", "<image w=\"4\" h=\"4\"/>"}});
                 },
                 "mimetype"},
        CasoRuim{"no_stack",
                 [] {
                     return Zip({{"mimetype", "image/openraster"}});
                 },
                 "stack.xml"},
        CasoRuim{"missing_layer",
                 [] {
                     return ComPilha("<image w=\"4\" h=\"4\"><stack><layer "
                                     "src=\"data/gone.png\"/></stack></image>");
                 },
                 "data/gone.png"},
        CasoRuim{"layer_outside",
                 [] {
                     return ComPilha("<image w=\"4\" h=\"4\"><stack><layer "
                                     "src=\"../../etc/passwd\"/></stack></image>");
                 },
                 "outside the archive"},
        CasoRuim{"zip_bomb",
                 [] {
                     return ComTamanhoDeclarado(ComPilha("<image w=\"4\" h=\"4\"><stack><layer "
                                                         "src=\"data/a.png\"/></stack></image>"),
                                                "data/a.png", 0xF0000000u);
                 },
                 "more than"},
        CasoRuim{"layer_past_the_limit",
                 [] {
                     return ComPilha("<image w=\"4\" h=\"4\"><stack><layer "
                                     "src=\"data/a.png\"/></stack></image>",
                                     PngQueDiz(Png(Solida(4, 4, 0xFF102030)), 20000, 20000));
                 },
                 "1 GiB"},
        CasoRuim{"image_past_the_limit",
                 [] {
                     return ComPilha("<image w=\"30000\" h=\"30000\"><stack><layer "
                                     "src=\"data/a.png\"/></stack></image>");
                 },
                 "1 GiB"},
        CasoRuim{"nested_too_deep", [] { return PilhaAninhada(MaiorAninhamento + 3); }, "deep"},
        CasoRuim{"xml_broken", [] { return ComPilha("<image w=\"4\" h=\"4\"><stack><layer src="); },
                 "XML"},
        CasoRuim{"our_document_without_its_layer",
                 [] {
                     return ComPilha("<image w=\"4\" h=\"4\" xmlns:t=\"" +
                                     QByteArray(EspacoTessamura) +
                                     "\" t:pattern=\"5\" t:larg=\"4\" t:alt=\"4\" t:lado=\"4\">"
                                     "<stack><layer src=\"data/a.png\" t:role=\"motif\"/>"
                                     "</stack></image>");
                 },
                 "As loaded"},
        CasoRuim{"our_document_of_no_pattern",
                 [] {
                     return ComPilha("<image w=\"4\" h=\"4\" xmlns:t=\"" +
                                     QByteArray(EspacoTessamura) +
                                     "\" t:pattern=\"99\" t:larg=\"4\" t:alt=\"4\" t:lado=\"4\">"
                                     "<stack><layer src=\"data/a.png\" t:role=\"motif\"/>"
                                     "<layer src=\"data/a.png\" t:role=\"as-loaded\"/>"
                                     "</stack></image>");
                 },
                 "99"}),
    [](const ::testing::TestParamInfo<CasoRuim> &i) { return std::string(i.param.nome); });

TEST(Documento, NestingWithinTheLimitAndUnknownThingsAreRead) {
    OpenRasterLido lido;
    ASSERT_FALSE(LeOpenRasterDeBytes(PilhaAninhada(MaiorAninhamento - 1), &lido));
    EXPECT_EQ(lido.imagem.size(), QSize(4, 4));
    const QByteArray estranho =
        ComPilha("<image w=\"4\" h=\"4\" future=\"yes\" xmlns:o=\"urn:other\" o:x=\"1\">"
                 "<o:thing><layer src=\"data/none.png\"/></o:thing>"
                 "<stack><text>hello</text><layer src=\"data/a.png\" odd=\"1\"/></stack>"
                 "</image>");
    ASSERT_FALSE(LeOpenRasterDeBytes(estranho, &lido));
    EXPECT_EQ(Px(lido.imagem, 2, 2), qRgb(1, 2, 3));
}

// ---- safe writes

// Writes past this size fail as on a full disk (EFBIG), for as long as it lives.
class DiscoCheio {
  public:
    explicit DiscoCheio(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &antes_);
        sinal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = antes_;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~DiscoCheio() {
        setrlimit(RLIMIT_FSIZE, &antes_);
        std::signal(SIGXFSZ, sinal_);
    }

  private:
    rlimit antes_;
    void (*sinal_)(int);
};

TEST(EscritaSegura, AFailedWriteLeavesTheOldFileAndNoTemporaryOne) {
    QTemporaryDir dir;
    Motor m;
    ASSERT_FALSE(m.UsaMotivo(MotivoAleatorio(300, 300, 5)));
    ASSERT_FALSE(m.Clica(17));
    const QByteArray velho = "the old file, which must survive";
    const std::vector<std::pair<QString, std::function<Falha(const QString &)>>> escritas = {
        {"doc.ora", [&](const QString &n) { return m.SalvaDocumento(n); }},
        {"tela.bmp", [&](const QString &n) { return m.SalvaTela(n); }},
        {"tile.png", [&](const QString &n) { return m.SalvaTile(n); }},
        {"tile.jpg", [&](const QString &n) { return m.SalvaTile(n); }},
        {"tile.tif", [&](const QString &n) { return m.SalvaTile(n); }},
        {"tile.webp", [&](const QString &n) { return m.SalvaTile(n); }},
    };
    for (const auto &[arquivo, escreve] : escritas) {
        SCOPED_TRACE(arquivo.toStdString());
        const QString nome = dir.filePath(arquivo);
        ASSERT_TRUE(Grava(nome, velho));
        Falha f;
        {
            const DiscoCheio cheio(4096);
            f = escreve(nome);
        }
        ASSERT_TRUE(f);
        EXPECT_FALSE(f->contains(u'\n'));
        EXPECT_EQ(LeArquivo(nome), velho);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{arquivo});
        QFile::remove(nome);
    }
    // A folder that has gone.
    const QString sumida = dir.filePath("gone/doc.ora");
    const Falha f = m.SalvaDocumento(sumida);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->contains(sumida));
    EXPECT_FALSE(QFile::exists(sumida));
    EXPECT_TRUE(m.Alterado()); // nothing saved
}

} // namespace
} // namespace tessamura
