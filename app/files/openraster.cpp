/*
 * Reads and writes zip archives of PNG pictures described by a stack.xml, and tells such archives
 * by name or first bytes. Reading runs from a libzip source through Arquivo to LeDe, which checks
 * the mimetype, has LePilha parse stack.xml, then takes either LeDocumento, when the image carries
 * this program's attributes, or LeImagem, which yields one flat picture. Writing goes the other
 * way: CodificaOpenRaster encodes the PNGs, PilhaDe writes the XML, Empacota zips them in memory
 * and GravaOpenRaster puts the bytes on disk. The attribute names, roles and colour text are
 * shared by both directions, so a change to one side needs the same change to the other.
 */
#include "openraster.h"

#include "cores.h"
#include "diagnostics.h"
#include "picture_files.h"
#include "writers.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zip.h>

#include <future>
#include <memory>
#include <vector>

namespace tessamura {

namespace {

// Compared byte for byte with the whole mimetype entry, so it goes into the archive with no line
// end after it.
constexpr char TipoOra[] = "image/openraster";

// The entries of a Tessamura document.
constexpr char EntradaMotivo[] = "data/motif.png";
constexpr char EntradaOriginal[] = "data/as-loaded.png";
constexpr char EntradaMiniatura[] = "Thumbnails/thumbnail.png";
constexpr char EntradaMesclada[] = "mergedimage.png";
// LeDocumento finds its layers by these roles, not by their names or paths, so changing one makes
// documents already saved unreadable.
constexpr char PapelMotivo[] = "motif";
constexpr char PapelOriginal[] = "as-loaded";

// The text belongs to the zip_error_t, so it has to be copied into a QString before zip_error_fini
// frees it; the callers keep to that order.
QString ErroZip(zip_error_t *e) {
    return QString::fromLocal8Bit(zip_error_strerror(e));
}

// Here the text belongs to the archive: call this before zip_discard.
QString ErroZip(zip_t *z) {
    return QString::fromLocal8Bit(zip_strerror(z));
}

// ---- reading

// An archive opened for reading, closed with its source when it goes.
class Arquivo {
  public:
    ~Arquivo() {
        // zip_ stays null when Abre failed, and the source was freed there. Otherwise the archive
        // owns the source, and discarding the one frees the other.
        if (zip_)
            zip_discard(zip_);
    }
    // Takes the source, whether it opens or not.
    Falha Abre(zip_source_t *fonte) {
        zip_error_t e;
        zip_error_init(&e);
        // ZIP_CHECKCONS makes libzip compare the archive's headers with one another and refuse it
        // here if they disagree, rather than halfway through the reading.
        zip_ = zip_open_from_source(fonte, ZIP_RDONLY | ZIP_CHECKCONS, &e);
        if (!zip_) {
            // libzip takes over the source only when the open succeeds; after a failure it is
            // still ours to free.
            zip_source_free(fonte);
            const QString motivo = ErroZip(&e);
            zip_error_fini(&e);
            return QStringLiteral("it is not a readable zip archive (%1)").arg(motivo);
        }
        zip_error_fini(&e);
        return std::nullopt;
    }

    // The entry `nome` whole, refused when it claims more than `limite` bytes: a zip's entry
    // says what it inflates to before any of it is inflated, and what it gives is held to that.
    Falha Le(const QString &nome, qint64 limite, QByteArray *dados) const {
        const QByteArray utf8 = nome.toUtf8();
        const zip_int64_t i = zip_name_locate(zip_, utf8.constData(), ZIP_FL_ENC_UTF_8);
        if (i < 0)
            return QStringLiteral("\"%1\" is missing from the archive").arg(nome);
        zip_stat_t st;
        zip_stat_init(&st);
        // The size is used for the limit and for the buffer, so an entry whose size libzip cannot
        // tell is refused like one that cannot be examined.
        if (zip_stat_index(zip_, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return QStringLiteral("\"%1\" cannot be read (%2)").arg(nome, ErroZip(zip_));
        if (st.size > zip_uint64_t(limite))
            return QStringLiteral("\"%1\" claims %2 bytes unpacked, more than the %3 that may be "
                                  "read")
                .arg(nome)
                .arg(st.size)
                .arg(limite);
        QByteArray saida;
        try {
            // The size comes from the file and may be large though under the limit, so running out
            // of memory here becomes a reason that names the entry.
            saida.resize(qsizetype(st.size));
        } catch (const std::bad_alloc &) {
            return QStringLiteral("there is not enough memory to read \"%1\"").arg(nome);
        }
        zip_file_t *f = zip_fopen_index(zip_, zip_uint64_t(i), 0);
        if (!f)
            return QStringLiteral("\"%1\" cannot be read (%2)").arg(nome, ErroZip(zip_));
        zip_int64_t lidos = 0;
        // zip_fread may give fewer bytes than asked, so the reads go on from where the last one
        // ended. Zero or a negative count ends the loop early, and the comparison with st.size
        // below then refuses the entry. An empty entry skips the loop.
        while (lidos < zip_int64_t(st.size)) {
            const zip_int64_t n =
                zip_fread(f, saida.data() + lidos, zip_uint64_t(zip_int64_t(st.size) - lidos));
            if (n <= 0)
                break;
            lidos += n;
        }
        // One more read: the entry must end where it said, and its checksum is tested there.
        char sobra;
        // Zero is the good answer: the end was reached and the checksum agreed. One means more
        // data than was claimed, and a negative value a failed check. A short read is given -1 so
        // that it falls under the same refusal.
        const zip_int64_t alem = lidos == zip_int64_t(st.size) ? zip_fread(f, &sobra, 1) : -1;
        // The text belongs to the open entry and has to be copied before zip_fclose.
        const QString motivo = QString::fromLocal8Bit(zip_file_strerror(f));
        zip_fclose(f);
        if (lidos != zip_int64_t(st.size) || alem != 0)
            return QStringLiteral("\"%1\" is damaged (%2)").arg(nome, motivo);
        *dados = std::move(saida);
        return std::nullopt;
    }

    bool Tem(const char *nome) const { return zip_name_locate(zip_, nome, ZIP_FL_ENC_UTF_8) >= 0; }

    // The first entry's name, or empty.
    QString Primeira() const {
        const char *n = zip_get_num_entries(zip_, 0) > 0 ? zip_get_name(zip_, 0, 0) : nullptr;
        return n ? QString::fromUtf8(n) : QString();
    }

  private:
    zip_t *zip_ = nullptr;
};

// A layer of stack.xml, with what the stacks around it add: offsets, opacity, visibility.
struct Camada {
    // The path of the layer's PNG in the archive, and the role our own documents give it; the role
    // is empty in a layer without that attribute.
    QString src, papel;
    int x = 0, y = 0;
    double opacidade = 1;
    bool visivel = true;
};

// What stack.xml says.
struct Pilha {
    int largura = 0, altura = 0;
    std::vector<Camada> camadas; // the top one first, as the file lists them
    bool nossa = false;          // the image carries our attributes
    QXmlStreamAttributes atributos;
};

// Whether a layer's path stays inside the archive: relative, without ".." or a drive.
bool CaminhoDentro(const QString &src) {
    if (src.isEmpty() || src.startsWith(u'/') || src.contains(u'\\') || src.contains(u':'))
        return false;
    for (const QStringView parte : QStringView(src).split(u'/'))
        if (parte == u"..")
            return false;
    return true;
}

// A missing attribute reads as empty text, which is no number, so it gives `padrao` just as "abc"
// or "12.5" does.
int Inteiro(const QXmlStreamAttributes &a, const char *nome, int padrao = 0) {
    bool ok = false;
    const int v = a.value(QLatin1StringView(nome)).toInt(&ok);
    return ok ? v : padrao;
}

// A missing or unreadable opacity counts as opaque, and numbers outside the range are pulled in:
// "1.7" gives 1 and "-2" gives 0.
double Opacidade(const QXmlStreamAttributes &a) {
    if (!a.hasAttribute(QStringLiteral("opacity")))
        return 1;
    bool ok = false;
    const double v = a.value(QStringLiteral("opacity")).toDouble(&ok);
    return ok ? std::clamp(v, 0.0, 1.0) : 1;
}

// Hidden takes the exact word; a missing attribute or another value leaves the layer visible.
bool Visivel(const QXmlStreamAttributes &a) {
    return a.value(QStringLiteral("visibility")) != u"hidden";
}

// Walks the XML once, keeping a stack of the open levels, so each layer gets its final offset,
// opacity and visibility as it is met. A stack at x=10 with opacity 0.5 holding a layer at x=5
// with opacity 0.5 yields a layer at x=15 with opacity 0.25. `pilha` is set only when the whole
// text was accepted.
Falha LePilha(const QByteArray &xml, Pilha *pilha) {
    QXmlStreamReader r(xml);
    Pilha p;
    // The offsets, opacity and visibility that the open stacks give what they hold.
    struct Nivel {
        int x = 0, y = 0;
        double opacidade = 1;
        bool visivel = true;
    };
    // The last one is the innermost open stack. The image itself puts in a first, neutral level,
    // so back() has something to return even for a layer outside any stack.
    std::vector<Nivel> niveis;
    bool imagem = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QStringView nome = r.name();
            const QXmlStreamAttributes a = r.attributes();
            if (!imagem) {
                if (nome != u"image" || !r.namespaceUri().isEmpty())
                    return QStringLiteral("stack.xml does not start with an image");
                imagem = true;
                p.largura = Inteiro(a, "w");
                p.altura = Inteiro(a, "h");
                p.atributos = a;
                // This attribute alone decides whether LeDe reads a full document or a flat
                // picture.
                p.nossa =
                    a.hasAttribute(QLatin1StringView(EspacoTessamura), QStringLiteral("pattern"));
                niveis.push_back({});
                continue;
            }
            if (!r.namespaceUri().isEmpty()) {
                // Skipping consumes the element's own end and all it holds, so a "stack" inside it
                // neither adds a level nor takes one away below.
                r.skipCurrentElement(); // another program's element
                continue;
            }
            if (nome == u"stack") {
                // The image's level counts as one, so the first stack sees a size of 1 and the nth
                // nested one a size of n: exactly MaiorAninhamento stacks may be open at once.
                if (int(niveis.size()) > MaiorAninhamento)
                    return QStringLiteral("stack.xml nests stacks more than %1 deep")
                        .arg(MaiorAninhamento);
                const Nivel &fora = niveis.back();
                // The new level is worked out in full from `fora` before it is added. The vector
                // may move its contents when it grows, so `fora` must not be used after this call.
                niveis.push_back({fora.x + Inteiro(a, "x"), fora.y + Inteiro(a, "y"),
                                  fora.opacidade * Opacidade(a), fora.visivel && Visivel(a)});
            } else if (nome == u"layer") {
                const Nivel &fora = niveis.back();
                Camada c;
                c.src = a.value(QStringLiteral("src")).toString();
                c.papel =
                    a.value(QLatin1StringView(EspacoTessamura), QStringLiteral("role")).toString();
                c.x = fora.x + Inteiro(a, "x");
                c.y = fora.y + Inteiro(a, "y");
                c.opacidade = fora.opacidade * Opacidade(a);
                c.visivel = fora.visivel && Visivel(a);
                // Checked for hidden layers too, and before the layer is kept, so the paths in
                // `camadas` have all passed it.
                if (!CaminhoDentro(c.src))
                    return QStringLiteral("a layer's path \"%1\" lies outside the archive")
                        .arg(c.src);
                p.camadas.push_back(std::move(c));
                r.skipCurrentElement();
            } else {
                r.skipCurrentElement(); // text, filters and the like: nothing a picture needs
            }
        } else if (r.isEndElement() && r.name() == u"stack" && niveis.size() > 1) {
            // Returns to the level of the enclosing stack. The size test keeps the image's own
            // level in place.
            niveis.pop_back();
        }
    }
    // The loop also ends when the parser gives up, so an error has to be ruled out before what was
    // gathered is used.
    if (r.hasError())
        return QStringLiteral("stack.xml is not well-formed XML (line %1: %2)")
            .arg(r.lineNumber())
            .arg(r.errorString());
    if (!imagem)
        return QStringLiteral("stack.xml holds no image");
    if (p.largura <= 0 || p.altura <= 0)
        return QStringLiteral("stack.xml gives the image no size");
    if (qint64(p.largura) * p.altura * 4 > LimiteDeDecodificacao)
        return QStringLiteral("the image claims %1 x %2 pixels, more than the 1 GiB that may be "
                              "decoded")
            .arg(p.largura)
            .arg(p.altura);
    *pilha = std::move(p);
    return std::nullopt;
}

// A layer's picture: its PNG read from the archive and decoded, within the limits.
Falha LeCamada(const Arquivo &a, const QString &src, bool opaca, QImage *imagem) {
    QByteArray png;
    if (Falha f = a.Le(src, LimiteDeDecodificacao, &png))
        return f;
    if (Falha f = DecodificaPng(png, opaca, imagem))
        return QStringLiteral("the layer \"%1\": %2").arg(src, *f);
    return std::nullopt;
}

// Takes "#rrggbb" and adds full alpha: "#00ff80" gives 0xFF00FF80. Text of another length, or that
// is not hexadecimal, gives `padrao`.
QRgb Cor(const QString &texto, QRgb padrao) {
    if (texto.size() != 7 || !texto.startsWith(u'#'))
        return padrao;
    bool ok = false;
    const uint v = QStringView(texto).mid(1).toUInt(&ok, 16);
    return ok ? (0xFF000000u | v) : padrao;
}

// The pen's other settings, each where the file gives it (older documents give none); the
// engine holds them to their limits.
void LeAjustesDaCaneta(const QXmlStreamAttributes &at, Caneta &c) {
    const QLatin1StringView ns(EspacoTessamura);
    const auto valor = [&](const char *nome) { return at.value(ns, QLatin1StringView(nome)); };
    // Missing or unreadable numbers leave the pen's present value as it is; `sim` does the same
    // for text other than "true" and "false".
    const auto inteiro = [&](const char *nome, int32_t &v) {
        bool ok = false;
        const int lido = valor(nome).toInt(&ok);
        if (ok)
            v = lido;
    };
    const auto sim = [&](const char *nome, bool &v) {
        if (valor(nome) == u"true" || valor(nome) == u"false")
            v = valor(nome) == u"true";
    };
    const QStringView ferramenta = valor("pen-tool");
    // The pen is replaced whole by what ComFerramenta returns, so this comes before the settings
    // below, which are then laid over it. An unknown tool name leaves the pen alone.
    if (ferramenta == u"pen" || ferramenta == u"eraser" || ferramenta == u"fill")
        c = ComFerramenta(c, ferramenta == u"eraser" ? Ferramenta::Borracha
                             : ferramenta == u"fill" ? Ferramenta::Balde
                                                     : Ferramenta::Pincel);
    inteiro("pen-opacity", c.opacidade);
    sim("pen-pressure-width", c.pressao.naLargura);
    sim("pen-pressure-opacity", c.pressao.naOpacidade);
    inteiro("pen-least-width", c.pressao.larguraMinima);
    bool ok = false;
    if (const double gama = valor("pen-curve").toDouble(&ok); ok)
        c.pressao.gama = gama;
    inteiro("pen-smoothing", c.suavizacao);
    // The attribute's presence counts, not its content: an empty one means a list that was saved
    // empty, while a missing one keeps the colours the pen started with.
    if (at.hasAttribute(ns, QStringLiteral("pen-recent"))) {
        c.recentes.clear();
        // Zero can stand for "unreadable" because a colour that was read has full alpha: even
        // black is 0xFF000000. Unreadable entries are passed over, and those beyond the maximum
        // are dropped from the end.
        for (const QString &t : valor("pen-recent").toString().split(u' ', Qt::SkipEmptyParts))
            if (c.recentes.size() < Caneta::MaximoDeRecentes)
                if (const QRgb cor = Cor(t, 0); cor)
                    c.recentes.push_back(cor);
    }
    inteiro("fill-tolerance", c.preenchimento.tolerancia);
    inteiro("fill-grow", c.preenchimento.cresce);
    inteiro("fill-close-gaps", c.preenchimento.fechaFendas);
}

// A Tessamura document: both layers, at the image's size, and what the attributes say.
Falha LeDocumento(const Arquivo &a, const Pilha &p, Documento *d) {
    // These point into p.camadas, which stays unchanged throughout. Where a role occurs twice, the
    // layer nearer the top is taken and the other ignored.
    const Camada *motivo = nullptr, *original = nullptr;
    for (const Camada &c : p.camadas) {
        if (c.papel == QLatin1StringView(PapelMotivo) && !motivo)
            motivo = &c;
        else if (c.papel == QLatin1StringView(PapelOriginal) && !original)
            original = &c;
    }
    if (!motivo || !original)
        return QStringLiteral("the document lacks its %1 layer")
            .arg(motivo ? QStringLiteral("\"As loaded\"") : QStringLiteral("\"Motif\""));
    Documento lido;
    // The archive is read by one thread at a time; the two layers are then decoded side by
    // side, which is the larger part of opening a document.
    QByteArray pngMotivo, pngOriginal;
    if (Falha f = a.Le(motivo->src, LimiteDeDecodificacao, &pngMotivo))
        return f;
    if (Falha f = a.Le(original->src, LimiteDeDecodificacao, &pngOriginal))
        return f;
    // Silencing the decoders and their limit are the whole process's, set once around both.
    const CalaDecodificadores cala;
    PreparaDecodificacao();
    const auto decodifica = [](const QString &src, const QByteArray &png, QImage *imagem) -> Falha {
        if (Falha f = DecodificaPng(png, true, imagem, false))
            return QStringLiteral("the layer \"%1\": %2").arg(src, *f);
        return std::nullopt;
    };
    // Untouched since its load, the motif is its eraser's picture: one decode, shared.
    const bool mesma = pngMotivo == pngOriginal;
    Falha erroOriginal;
    // Declared after the buffers, the picture and the error that its thread uses, and so destroyed
    // before them. The destructor of a future from std::async waits for the thread, so an
    // exception thrown by the other decode cannot free them while they are in use.
    std::future<void> outra;
    if (!mesma)
        outra = std::async(std::launch::async, [&] {
            erroOriginal = decodifica(original->src, pngOriginal, &lido.original);
        });
    Falha erroMotivo = decodifica(motivo->src, pngMotivo, &lido.motivo);
    // Waits for the thread: lido.original and erroOriginal may not be read before this. An
    // exception thrown in the thread comes out here.
    if (outra.valid())
        outra.get();
    if (erroMotivo)
        return erroMotivo;
    if (erroOriginal)
        return erroOriginal;
    // QImage shares its pixels until one copy is changed, so this costs no second picture. It has
    // to follow the error checks, once the motif is known to be decoded.
    if (mesma)
        lido.original = lido.motivo;
    const QSize tamanho(p.largura, p.altura);
    if (lido.motivo.size() != tamanho || lido.original.size() != tamanho)
        return QStringLiteral("its layers are not the image's %1 x %2 pixels")
            .arg(p.largura)
            .arg(p.altura);
    const QLatin1StringView ns(EspacoTessamura);
    const QXmlStreamAttributes &at = p.atributos;
    // Tells a missing or unreadable number apart from zero, so that the caller can refuse it, as
    // with the sizes, or fall back, as with the pen's width.
    const auto numero = [&](const char *nome) {
        bool ok = false;
        const int v = at.value(ns, QLatin1StringView(nome)).toInt(&ok);
        return ok ? std::optional<int>(v) : std::nullopt;
    };
    const auto grupo = numero("pattern");
    const auto larg = numero("larg"), alt = numero("alt"), lado = numero("lado");
    // No motif that may be decoded has a side longer than the limit's pixels.
    constexpr int maior = int(LimiteDeDecodificacao / 4);
    // With a limit of 1 GiB at four bytes a pixel, `maior` is 268435456. Zero is let through.
    const auto fora = [](std::optional<int> v) { return !v || *v < 0 || *v > maior; };
    if (!grupo || fora(larg) || fora(alt) || fora(lado))
        return QStringLiteral("its pattern or sizes are missing, not numbers or out of range");
    lido.grupo = *grupo;
    lido.tamanhos = {*larg, *alt, *lado};
    Caneta &c = lido.caneta;
    c.cor = Cor(at.value(ns, QStringLiteral("pen-colour")).toString(), c.cor);
    c.largura = std::clamp(numero("pen-width").value_or(c.largura), Caneta::LarguraMinima,
                           Caneta::LarguraMaxima);
    // Unlike the settings read below, this one does not keep the pen's default: a missing
    // attribute means false.
    c.suave = at.value(ns, QStringLiteral("pen-soft")) == u"true";
    LeAjustesDaCaneta(at, c);
    lido.origem = at.value(ns, QStringLiteral("origin")).toString();
    // Three answers: true, false, or not given. PilhaDe leaves out an attribute that was not
    // given, so the difference survives opening and saving.
    const auto sim = [&](const char *nome) -> std::optional<bool> {
        const QStringView v = at.value(ns, QLatin1StringView(nome));
        if (v == u"true" || v == u"false")
            return v == u"true";
        return std::nullopt;
    };
    lido.suaveRosetas = sim("smooth-rosettes");
    lido.suaveHexagonais = sim("smooth-hexagonal");
    // The canvas's size, when the file gives one; the engine holds it to its limits.
    const auto larguraDaTela = numero("canvas-width"), alturaDaTela = numero("canvas-height");
    // One side without the other, or a side of zero or less, is ignored and does not make the
    // document fail.
    if (larguraDaTela && alturaDaTela && *larguraDaTela > 0 && *alturaDaTela > 0)
        lido.tela = QSize(*larguraDaTela, *alturaDaTela);
    *d = std::move(lido);
    return std::nullopt;
}

// Another program's file: its merged image, or its visible layers composited in order.
Falha LeImagem(const Arquivo &a, const Pilha &p, QImage *imagem) {
    // The merged image spares the compositing and shows the picture as the program that saved it
    // saw it, so the layers are not even read when there is one.
    if (a.Tem(EntradaMesclada))
        return LeCamada(a, QString::fromLatin1(EntradaMesclada), true, imagem);
    // Premultiplied alpha is the form QPainter composites into most directly.
    QImage composta(p.largura, p.altura, QImage::Format_ARGB32_Premultiplied);
    if (composta.isNull())
        return SemMemoria(QSize(p.largura, p.altura));
    // A new QImage's pixels are uninitialised, and places that no layer covers would otherwise
    // show whatever was in memory.
    composta.fill(Qt::transparent);
    {
        // The painter has its own block so that it has finished with `composta` before the picture
        // is flattened below.
        QPainter pintor(&composta);
        // The file lists the top layer first.
        for (auto c = p.camadas.rbegin(); c != p.camadas.rend(); ++c) {
            // Tested before the read, so a layer that would not show costs no decoding and cannot
            // make the file fail by being damaged.
            if (!c->visivel || c->opacidade <= 0)
                continue;
            QImage camada;
            if (Falha f = LeCamada(a, c->src, false, &camada))
                return f;
            pintor.setOpacity(c->opacidade);
            // The offset may be negative or reach past the edge; the painter clips what falls
            // outside.
            pintor.drawImage(c->x, c->y, camada);
        }
    }
    QImage opaca = Achatada(composta);
    if (opaca.isNull())
        return SemMemoria(composta.size());
    *imagem = std::move(opaca);
    return std::nullopt;
}

// Takes the source over through Abre. The result is gathered in `saida` and moved out at the end,
// so a failure leaves `lido` as it was.
Falha LeDe(zip_source_t *fonte, OpenRasterLido *lido) {
    Arquivo a;
    if (Falha f = a.Abre(fonte))
        return f;
    QByteArray tipo;
    // The expected text has 16 bytes, so a limit of 64 is ample and a large entry is refused
    // without being unpacked. A missing entry, an oversized one and other text share one answer:
    // it is not this kind of file.
    if (a.Le(QStringLiteral("mimetype"), 64, &tipo) || tipo != TipoOra)
        return QStringLiteral("it is not an OpenRaster file: its \"mimetype\" entry is missing or "
                              "is not \"%1\"")
            .arg(QLatin1StringView(TipoOra));
    QByteArray xml;
    if (Falha f = a.Le(QStringLiteral("stack.xml"), MaiorPilha, &xml))
        return f;
    Pilha p;
    if (Falha f = LePilha(xml, &p))
        return f;
    OpenRasterLido saida;
    if (p.nossa) {
        Documento d;
        if (Falha f = LeDocumento(a, p, &d))
            return f;
        saida.documento = std::move(d);
    } else if (Falha f = LeImagem(a, p, &saida.imagem)) {
        return f;
    }
    *lido = std::move(saida);
    return std::nullopt;
}

// ---- writing

QString TextoDaCor(QRgb c) {
    return QStringLiteral("#%1").arg(c & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

// Must be called while the image's start tag is still open, before a child element is begun, since
// QXmlStreamWriter adds attributes to the tag just started. The names are those that
// LeAjustesDaCaneta looks for.
void EscreveAjustesDaCaneta(QXmlStreamWriter &w, const Caneta &c) {
    const QLatin1StringView ns(EspacoTessamura);
    const auto sim = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    const Ferramenta f = FerramentaDe(c);
    w.writeAttribute(ns, QStringLiteral("pen-tool"),
                     f == Ferramenta::Borracha ? QStringLiteral("eraser")
                     : f == Ferramenta::Balde  ? QStringLiteral("fill")
                                               : QStringLiteral("pen"));
    w.writeAttribute(ns, QStringLiteral("pen-opacity"), QString::number(c.opacidade));
    w.writeAttribute(ns, QStringLiteral("pen-pressure-width"), sim(c.pressao.naLargura));
    w.writeAttribute(ns, QStringLiteral("pen-pressure-opacity"), sim(c.pressao.naOpacidade));
    w.writeAttribute(ns, QStringLiteral("pen-least-width"),
                     QString::number(c.pressao.larguraMinima));
    // Seventeen significant digits bring a double back exactly; the usual six would shift the
    // curve a little at a save.
    w.writeAttribute(ns, QStringLiteral("pen-curve"), QString::number(c.pressao.gama, 'g', 17));
    w.writeAttribute(ns, QStringLiteral("pen-smoothing"), QString::number(c.suavizacao));
    QStringList recentes;
    for (const QRgb cor : c.recentes)
        recentes << TextoDaCor(cor);
    // Written even when the list is empty, so that the reader clears its default colours.
    w.writeAttribute(ns, QStringLiteral("pen-recent"), recentes.join(u' '));
    w.writeAttribute(ns, QStringLiteral("fill-tolerance"),
                     QString::number(c.preenchimento.tolerancia));
    w.writeAttribute(ns, QStringLiteral("fill-grow"), QString::number(c.preenchimento.cresce));
    w.writeAttribute(ns, QStringLiteral("fill-close-gaps"),
                     QString::number(c.preenchimento.fechaFendas));
}

QByteArray PilhaDe(const Documento &d) {
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // Given before the element is started, the declaration lands on the image's own tag. The image
    // itself stays without a namespace, which LePilha requires.
    w.writeNamespace(QLatin1StringView(EspacoTessamura), QStringLiteral("tessamura"));
    w.writeStartElement(QStringLiteral("image"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("0.0.5"));
    // The size is the motif's; LeDocumento later refuses layers of another size, and
    // CodificaOpenRaster checks beforehand that both pictures agree.
    w.writeAttribute(QStringLiteral("w"), QString::number(d.motivo.width()));
    w.writeAttribute(QStringLiteral("h"), QString::number(d.motivo.height()));
    w.writeAttribute(QStringLiteral("xres"), QString::number(PpiPadrao));
    w.writeAttribute(QStringLiteral("yres"), QString::number(PpiPadrao));
    const QLatin1StringView ns(EspacoTessamura);
    w.writeAttribute(ns, QStringLiteral("pattern"), QString::number(d.grupo));
    w.writeAttribute(ns, QStringLiteral("larg"), QString::number(d.tamanhos.Larg));
    w.writeAttribute(ns, QStringLiteral("alt"), QString::number(d.tamanhos.Alt));
    w.writeAttribute(ns, QStringLiteral("lado"), QString::number(d.tamanhos.Lado));
    w.writeAttribute(ns, QStringLiteral("pen-colour"), TextoDaCor(d.caneta.cor));
    w.writeAttribute(ns, QStringLiteral("pen-width"), QString::number(d.caneta.largura));
    w.writeAttribute(ns, QStringLiteral("pen-soft"),
                     d.caneta.suave ? QStringLiteral("true") : QStringLiteral("false"));
    EscreveAjustesDaCaneta(w, d.caneta);
    if (d.tela.isValid()) {
        w.writeAttribute(ns, QStringLiteral("canvas-width"), QString::number(d.tela.width()));
        w.writeAttribute(ns, QStringLiteral("canvas-height"), QString::number(d.tela.height()));
    }
    for (const auto &[nome, suave] : {std::pair{"smooth-rosettes", d.suaveRosetas},
                                      std::pair{"smooth-hexagonal", d.suaveHexagonais}})
        if (suave)
            w.writeAttribute(ns, QString::fromLatin1(nome),
                             *suave ? QStringLiteral("true") : QStringLiteral("false"));
    if (!d.origem.isEmpty())
        w.writeAttribute(ns, QStringLiteral("origin"), d.origem);
    w.writeStartElement(QStringLiteral("stack"));
    const auto camada = [&](const char *nome, const char *src, bool visivel, const char *papel) {
        w.writeEmptyElement(QStringLiteral("layer"));
        w.writeAttribute(QStringLiteral("name"), QString::fromUtf8(nome));
        w.writeAttribute(QStringLiteral("src"), QString::fromLatin1(src));
        w.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
        w.writeAttribute(QStringLiteral("opacity"), QStringLiteral("1.0"));
        w.writeAttribute(QStringLiteral("visibility"),
                         visivel ? QStringLiteral("visible") : QStringLiteral("hidden"));
        w.writeAttribute(QStringLiteral("composite-op"), QStringLiteral("svg:src-over"));
        w.writeAttribute(ns, QStringLiteral("role"), QString::fromLatin1(papel));
    };
    // The motif comes first, hence on top, and is the visible one. The picture as loaded is
    // hidden, so a program that composites the layers shows the motif alone.
    camada("Motif", EntradaMotivo, true, PapelMotivo);
    camada("As loaded", EntradaOriginal, false, PapelOriginal);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

// Whether two pictures hold the same pixels: the eraser's picture is often the motif itself.
bool Iguais(const QImage &a, const QImage &b) {
    // Equal cache keys mean shared pixels, which settles the common case without comparing the
    // pictures pixel by pixel.
    return a.cacheKey() == b.cacheKey() || a == b;
}

// The archive's entries, in order; the first is stored, as the format asks, and so are the
// PNG files, which inflating again would only slow.
struct Entrada {
    const char *nome;
    // Borrowed, not copied: libzip reads these bytes when the archive is closed, so they must
    // outlive the call to Empacota.
    const QByteArray *dados;
    bool comprime;
};

// Builds the archive in a growing memory buffer and copies it out. Each way out must let go of
// both the archive and our own hold on the buffer; `saida` is set on success alone.
Falha Empacota(const std::vector<Entrada> &entradas, QByteArray *saida) {
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t *memoria = zip_source_buffer_create(nullptr, 0, 0, &e);
    if (!memoria) {
        const QString motivo = ErroZip(&e);
        zip_error_fini(&e);
        return motivo;
    }
    zip_t *z = zip_open_from_source(memoria, ZIP_TRUNCATE, &e);
    if (!z) {
        zip_source_free(memoria);
        const QString motivo = ErroZip(&e);
        zip_error_fini(&e);
        return motivo;
    }
    zip_error_fini(&e);
    // The bytes stay with us once the archive is closed.
    zip_source_keep(memoria);
    for (const Entrada &en : entradas) {
        zip_source_t *s =
            zip_source_buffer(z, en.dados->constData(), zip_uint64_t(en.dados->size()), 0);
        // Once added, the source belongs to the archive; when adding fails it remains ours.
        const zip_int64_t i = s ? zip_file_add(z, en.nome, s, ZIP_FL_ENC_UTF_8) : -1;
        if (i < 0 || zip_set_file_compression(
                         z, zip_uint64_t(i), en.comprime ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0) {
            // A failure to set the compression comes after the source was handed over, and
            // zip_discard then frees it. Freeing it here as well would free it twice, hence the
            // test of `i`.
            if (s && i < 0)
                zip_source_free(s);
            const QString motivo = ErroZip(z);
            zip_discard(z);
            zip_source_free(memoria);
            return motivo;
        }
    }
    // This is where the entries are read, compressed and written; until now they were only
    // registered. After a failure the archive is still open and has to be discarded.
    if (zip_close(z) != 0) {
        const QString motivo = ErroZip(z);
        zip_discard(z);
        zip_source_free(memoria);
        return motivo;
    }
    QByteArray bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    bool leu = zip_source_stat(memoria, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
               zip_source_open(memoria) == 0;
    if (leu) {
        try {
            // An exception caught here, rather than by the caller, lets the close and the free
            // below still run.
            bytes.resize(qsizetype(st.size));
            leu = zip_source_read(memoria, bytes.data(), st.size) == zip_int64_t(st.size);
        } catch (const std::bad_alloc &) {
            leu = false;
        }
        zip_source_close(memoria);
    }
    zip_source_free(memoria);
    if (!leu)
        return QStringLiteral("not enough memory to make the archive");
    *saida = std::move(bytes);
    return std::nullopt;
}

} // namespace

bool NomeDeOpenRaster(const QString &nome) {
    return QFileInfo(nome).suffix().compare(QStringLiteral("ora"), Qt::CaseInsensitive) == 0;
}

// Enough to know an archive without opening it: 30 bytes of fixed header and 8 of name make the 38
// required. It relies on the mimetype being the first entry, which is where CodificaOpenRaster
// puts it.
bool PareceOpenRaster(const QByteArray &inicio) {
    // A local file header ("PK\3\4"), whose name (at byte 30, 8 long) is "mimetype".
    return inicio.size() >= 38 && inicio.startsWith("PK\x03\x04") &&
           inicio.mid(30, 8) == "mimetype";
}

bool EhOpenRaster(const QString &nome) {
    // The name is enough, without opening the file, so a damaged or absent .ora also answers true
    // and the reader gives the reason later.
    if (NomeDeOpenRaster(nome))
        return true;
    QFile arquivo(nome);
    return arquivo.open(QIODevice::ReadOnly) && PareceOpenRaster(arquivo.read(64));
}

Falha LeOpenRaster(const QString &nome, OpenRasterLido *lido) {
    const QFileInfo info(nome);
    if (!info.exists())
        return QStringLiteral("the file does not exist");
    if (info.isDir())
        return QStringLiteral("it is a folder, not a document");
    zip_error_t e;
    zip_error_init(&e);
    // Start 0 and length -1 take the file from its beginning to its end.
    zip_source_t *fonte = zip_source_file_create(QFile::encodeName(nome).constData(), 0, -1, &e);
    if (!fonte) {
        const QString motivo = ErroZip(&e);
        zip_error_fini(&e);
        return QStringLiteral("the file cannot be read (%1)").arg(motivo);
    }
    zip_error_fini(&e);
    try {
        // LeDe owns `fonte` from here on, so nothing is left to free when memory runs out. The
        // catch also covers what the decoding thread threw, passed on by its future.
        return LeDe(fonte, lido);
    } catch (const std::bad_alloc &) {
        return QStringLiteral("there is not enough memory to read the document");
    }
}

Falha LeOpenRasterDeBytes(const QByteArray &dados, OpenRasterLido *lido) {
    zip_error_t e;
    zip_error_init(&e);
    // The final 0 before the error tells libzip not to free the bytes. They are used in place, so
    // `dados` has to stay alive until LeDe returns, by which time the archive is closed.
    zip_source_t *fonte =
        zip_source_buffer_create(dados.constData(), zip_uint64_t(dados.size()), 0, &e);
    zip_error_fini(&e);
    if (!fonte)
        return QStringLiteral("not enough memory to read the document");
    try {
        return LeDe(fonte, lido);
    } catch (const std::bad_alloc &) {
        return QStringLiteral("there is not enough memory to read the document");
    }
}

// A null image comes back both for a null pattern and when the reduction fails. A picture already
// at the fitted size is converted but not resampled.
QImage MiniaturaDoPadrao(const QImage &padrao) {
    if (padrao.isNull())
        return {};
    const QSize tamanho = TamanhoQueCabe(padrao.size(), {LadoDaMiniaturaOra, LadoDaMiniaturaOra});
    if (tamanho == padrao.size())
        return padrao.convertToFormat(QImage::Format_RGB32);
    QImage reduzida;
    if (Reduz(padrao.convertToFormat(QImage::Format_RGB32), tamanho, &reduzida))
        return {};
    return reduzida;
}

Falha CodificaOpenRaster(const Documento &d, const QImage &padrao, QByteArray *ora) {
    // LeDocumento refuses layers of unequal size, so such a document is turned down here before it
    // can be saved.
    if (d.motivo.isNull() || d.original.size() != d.motivo.size())
        return QStringLiteral("the document has no motif, or its eraser's picture is another size");
    try {
        // The motif and the eraser's picture are encoded side by side: they are most of the
        // time a save takes. The eraser's picture is often the motif untouched, encoded once.
        const bool mesma = Iguais(d.motivo, d.original);
        QByteArray pngOriginal;
        Falha erroOriginal;
        // As in LeDocumento, it comes after what its thread writes, so that leaving by an
        // exception waits for the thread before those go.
        std::future<void> outra;
        if (!mesma)
            outra = std::async(std::launch::async,
                               [&] { erroOriginal = CodificaPng(d.original, &pngOriginal); });
        QByteArray pngMotivo, pngMiniatura;
        Falha erro = CodificaPng(d.motivo, &pngMotivo);
        if (!erro)
            erro =
                CodificaPng(MiniaturaDoPadrao(padrao.isNull() ? d.motivo : padrao), &pngMiniatura);
        // Waits even when the motif has failed: erroOriginal is read just below, and the thread
        // must be done with it first.
        if (outra.valid())
            outra.get();
        if (erro || erroOriginal)
            return erro ? erro : erroOriginal;
        if (mesma)
            pngOriginal = pngMotivo;
        const QByteArray tipo(TipoOra);
        const QByteArray pilha = PilhaDe(d);
        // The motif's PNG goes in twice, as the layer and as the merged image that other programs
        // look for, so `padrao` reaches the thumbnail alone. The mimetype must stay first and
        // uncompressed for PareceOpenRaster to find it.
        return Empacota({{"mimetype", &tipo, false},
                         {"stack.xml", &pilha, true},
                         {EntradaMotivo, &pngMotivo, false},
                         {EntradaOriginal, &pngOriginal, false},
                         {EntradaMiniatura, &pngMiniatura, false},
                         {EntradaMesclada, &pngMotivo, false}},
                        ora);
    } catch (const std::bad_alloc &) {
        return QStringLiteral("there is not enough memory to make the document");
    }
}

Falha GravaOpenRaster(const Documento &d, const QImage &padrao, const QString &nome) {
    QByteArray bytes;
    // The whole archive is made before the file is touched, so a failed encoding leaves the disk
    // as it was.
    if (Falha f = CodificaOpenRaster(d, padrao, &bytes))
        return f;
    // QSaveFile writes to a temporary file and puts it in place at commit, so an earlier document
    // under this name survives a write that fails.
    QSaveFile arquivo(nome);
    if (!arquivo.open(QIODevice::WriteOnly))
        return arquivo.errorString();
    if (arquivo.write(bytes) != bytes.size()) {
        // Taken before cancelWriting, so that the reason given is that of the failed write.
        const QString motivo = arquivo.errorString();
        arquivo.cancelWriting();
        return motivo;
    }
    // Errors that show up late, while flushing or renaming, are reported here; without this call
    // the document would not be saved at all.
    if (!arquivo.commit())
        return arquivo.errorString();
    return std::nullopt;
}

} // namespace tessamura
