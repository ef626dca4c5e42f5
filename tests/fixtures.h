// Shared test pictures and helpers.
#pragma once

#include "engine.h"
#include "sonda.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define TESSAMURA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSAMURA_ASAN 1
#endif
#endif

namespace tessamura::teste {

// Random opaque pixels from a fixed seed, never pure white (so that in a cell built from them,
// white shows the fill).
QImage MotivoAleatorio(int largura, int altura, uint32_t semente = 1);
// A red letter "F" on blue: any wrong flip, turn or channel swap shows at once.
QImage MotivoF(int largura, int altura);
// A smooth colour gradient (red grows to the right, green downwards, blue along the diagonal).
QImage MotivoGradiente(int largura, int altura);
// `origem` shrunk to `t`, each pixel the exact average of the area of `origem` that it covers
// (pixels cut by its edges counting by the part inside), worked out in doubles pixel by pixel:
// what the loader's shrinking is held against.
QImage MediaExata(const QImage &origem, QSize t);

// A test with a temporary folder of its own, and a way to write a file into it.
class ComPasta : public testing::Test {
  protected:
    QTemporaryDir pasta;
    void SetUp() override { ASSERT_TRUE(pasta.isValid()); }
    // Writes `bytes` to the file `nome` in the folder; returns its path.
    QString Grava(const QString &nome, const QByteArray &bytes);
};

// A solid picture.
QImage Solida(int largura, int altura, QRgb cor);
// The pixel at (x, y) of a 32-bit picture, read from its row as the engine writes it.
inline QRgb Px(const QImage &img, int x, int y) {
    return reinterpret_cast<const QRgb *>(img.constScanLine(y))[x];
}

// While it lives, every triangle copy takes the plain long double scan; then the switch is put
// back as it was.
class CopiasDeReferencia {
  public:
    CopiasDeReferencia() : antes_(UsaCopiasDeReferencia(true)) {}
    ~CopiasDeReferencia() { UsaCopiasDeReferencia(antes_); }
    CopiasDeReferencia(const CopiasDeReferencia &) = delete;
    CopiasDeReferencia &operator=(const CopiasDeReferencia &) = delete;

  private:
    bool antes_;
};

// A HEIC (`avif` false: HEVC) or AVIF (AV1) file of `imagem`, made by libheif's own encoders,
// recording the Exif-numbered `orientacao` as its turn and mirror; with an alpha channel when
// the picture has one. Empty when libheif cannot encode it.
QByteArray Heif(const QImage &imagem, bool avif, int orientacao = 1);
// A 32 x 32 HEIC or AVIF whose image size boxes ("ispe") all claim w x h: libheif gives a
// picture this small a hidden coded image of its own, cropped.
QByteArray HeifQueDiz(bool avif, int w, int h);

// `png`, a PNG file, with its header (IHDR) claiming w x h pixels and a CRC that fits the
// change, so that the file is wrong only in what it claims.
QByteArray PngQueDiz(QByteArray png, int w, int h);

// Every field of the engine's state, so that a change to anything shows.
void EsperaMesmoEstado(const Motor &agora, const Retrato &antes);
inline Retrato RetratoDe(const Motor &m) {
    return SondaDoMotor::Retrata(m);
}

// The whole cell of the current pattern; a failure to make it fails the test.
QImage CelulaDe(Motor &m);

// The program as its constructions define it, without a map: every rebuild runs the current
// group's construction on the motif's colours into a cell that keeps its pixels from one
// rebuild to the next, then paves the canvas with it.
struct ExecucaoSimples {
    QImage celula;   // as the construction leaves it
    QImage mostrada; // the cell the pattern shows: for groups 13 to 17 with its seams closed
    QImage tela;
    // What a button press of the group that `m` now holds does: a white cell of the group's
    // size for the sizes its button set, then a rebuild.
    // `tela`: the canvas's size, when it is not that of m's canvas.
    void Clica(const Motor &m, QSize tela = QSize());
    // A rebuild from m's motif with the sizes of the last press, on a canvas of m's size (or
    // `tela`).
    void Refaz(const Motor &m, QSize tela = QSize());
};

// Closes the seams of a cell of colours built from a motif without white, whose white pixels
// are then those that hold the fill: in passes over the cell in row order, each white pixel
// takes the colour of the first of its neighbours left, right, above, below (wrapping around
// the cell's edges) that was not white when the pass began, until none is white or a pass
// changes nothing.
QImage FechaCosturasEmCores(QImage celula);

// Colour c laid at coverage a (of 255) over `sob`, each channel rounded to nearest.
inline QRgb Sobre(QRgb sob, QRgb c, int a) {
    if (a >= 255)
        return c | 0xFF000000u;
    const auto canal = [&](int v, int w) { return (v * (255 - a) + w * a + 127) / 255; };
    return qRgb(canal(qRed(sob), qRed(c)), canal(qGreen(sob), qGreen(c)),
                canal(qBlue(sob), qBlue(c)));
}

// The motif, the thumbnail and the canvas as they stand: what an undo or a redo gives back.
struct Quadro {
    QImage motivo, miniatura, tela;
};
inline Quadro QuadroDe(const Motor &m) {
    return {m.Motivo().copy(), m.Miniatura().copy(), m.Tela().copy()};
}
inline void EsperaQuadro(const Motor &m, const Quadro &q) {
    ASSERT_EQ(m.Motivo(), q.motivo);
    ASSERT_EQ(m.Miniatura(), q.miniatura);
    ASSERT_EQ(m.Tela(), q.tela);
}

// The address space that the process holds now, in bytes.
inline rlim_t EspacoUsado() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return rlim_t(statm.readAll().split(' ').value(0).toLongLong()) * rlim_t(sysconf(_SC_PAGESIZE));
}

// While this lives, the process may not grow past `bytes` of address space: an allocation
// beyond fails as it does when the system has no more memory to give.
class EspacoAte {
  public:
    explicit EspacoAte(rlim_t bytes) {
        getrlimit(RLIMIT_AS, &antigo_);
        rlimit novo = antigo_;
        novo.rlim_cur = std::min(bytes, antigo_.rlim_max);
        valido_ = bytes > 0 && setrlimit(RLIMIT_AS, &novo) == 0;
    }
    ~EspacoAte() { setrlimit(RLIMIT_AS, &antigo_); }
    EspacoAte(const EspacoAte &) = delete;
    EspacoAte &operator=(const EspacoAte &) = delete;
    bool valido() const { return valido_; }

  private:
    rlimit antigo_{};
    bool valido_ = false;
};

} // namespace tessamura::teste
