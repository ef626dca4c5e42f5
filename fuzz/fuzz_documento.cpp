// Fuzzes the document reader with the bytes of a file a user may open as an OpenRaster file:
// the zip archive, the mimetype, stack.xml and its layers. Whatever the bytes, the reader
// returns a picture or a reason, within the decoding limit, clean under the sanitizers; what it
// reads is either a Tessamura document whose two pictures have one size, or one opaque picture.
// Each input is also used as the stack.xml of an otherwise sound archive, so that the XML side
// is reached without the fuzzer having to find the zip's checksums.
#include "openraster.h"
#include "picture_files.h"

#include "comum.h"

#include <QBuffer>
#include <QImage>

#include <zip.h>

namespace {

using namespace tessamura;
using tessamura::fuzz::Exige;

void Confere(const QByteArray &dados) {
    OpenRasterLido lido;
    const Falha f = LeOpenRasterDeBytes(dados, &lido);
    if (f) {
        Exige(!f->isEmpty() && !f->contains(u'\n'), "a refusal says why in one line");
        return;
    }
    if (lido.documento) {
        const Documento &d = *lido.documento;
        Exige(!d.motivo.isNull() && d.motivo.size() == d.original.size(),
              "a document's two pictures have one size");
        Exige(d.motivo.format() == QImage::Format_RGB32, "a document's motif is opaque RGB32");
    } else {
        Exige(!lido.imagem.isNull() && lido.imagem.format() == QImage::Format_RGB32,
              "another program's file is one opaque picture");
        Exige(qint64(lido.imagem.width()) * lido.imagem.height() * 4 <= LimiteDeDecodificacao,
              "the picture stays within the decoding limit");
    }
}

QByteArray Png(int w, int h) {
    QImage i(w, h, QImage::Format_ARGB32);
    i.fill(qRgba(10, 200, 30, 128));
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    i.save(&b, "PNG");
    return png;
}

// A sound archive around `pilha` as its stack.xml, with two small layers.
QByteArray ComPilha(const QByteArray &pilha) {
    static const QByteArray tipo("image/openraster"), a = Png(4, 3), b = Png(2, 2);
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t *mem = zip_source_buffer_create(nullptr, 0, 0, &e);
    zip_t *z = zip_open_from_source(mem, ZIP_TRUNCATE, &e);
    zip_error_fini(&e);
    Exige(z != nullptr, "an archive in memory opens");
    zip_source_keep(mem);
    const std::pair<const char *, const QByteArray *> entradas[] = {
        {"mimetype", &tipo}, {"stack.xml", &pilha}, {"data/a.png", &a}, {"data/b.png", &b}};
    for (const auto &[nome, dados] : entradas)
        zip_file_add(z, nome, zip_source_buffer(z, dados->constData(), dados->size(), 0), 0);
    Exige(zip_close(z) == 0, "an archive in memory closes");
    zip_stat_t st;
    zip_source_stat(mem, &st);
    QByteArray bytes(qsizetype(st.size), 0);
    zip_source_open(mem);
    zip_source_read(mem, bytes.data(), st.size);
    zip_source_close(mem);
    zip_source_free(mem);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray dados(reinterpret_cast<const char *>(data), qsizetype(size));
    Confere(dados);
    if (size < 4096)
        Confere(ComPilha(dados));
    return 0;
}
