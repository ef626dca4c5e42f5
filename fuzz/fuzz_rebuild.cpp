// Fuzzes a whole rebuild: a motif of any size from 1 x 1 to 300 x 300, a group's button, reruns
// of the dispatch (mouse moves over the thumbnail), strokes, other buttons, and motifs swapped in
// as a loaded file is, smaller or larger than the sizes the current group's button last set.
// Besides running clean under the sanitizers: the cell is what the group's construction makes of
// the motif's colours without a map (seams closed), a rerun keeps the group, its sizes and the
// cell's size, and two reruns in a row give the same cell and canvas.
#include "engine.h"

#include "comum.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace tessamura;
using fuzz::Exige;

// A motif of the input's size, its pixels from a generator started by the input. Small sizes
// come more often: they are where the cell formulas meet their edge cases, and they are cheap.
QImage MotivoAleatorio(FuzzedDataProvider &d) {
    const int maximo = d.ConsumeBool() ? 300 : 12;
    const int w = d.ConsumeIntegralInRange<int>(1, maximo);
    const int h = d.ConsumeIntegralInRange<int>(1, maximo);
    return fuzz::Aleatoria(d, w, h);
}

// The cell equals what the group's construction makes of the motif's colours, pixel by pixel,
// without a map. For groups 2 to 12 every rerun writes the same pixels, so a white cell stands
// for the one that the reruns kept; groups 13 to 17 whiten theirs, and their seams, white in
// the plain cell since no motif pixel is white, are closed in the map: only those may differ.
void ConfereComAConstrucao(Motor &m) {
    const Estado &s = m.estado();
    if (!m.GrupoAtual().Desenvolve || !s.mapa)
        return;
    const QImage &celula = m.CelulaCompleta();
    Exige(!celula.isNull(), "a small cell could not be made whole");
    QImage simples(celula.size(), QImage::Format_RGB32);
    simples.fill(Branco);
    const Grupo &g = m.GrupoAtual();
    ConstroiEmCores(s, g, simples);
    for (int y = 0; y < celula.height(); ++y)
        for (int x = 0; x < celula.width(); ++x) {
            const QRgb feito = celula.pixel(x, y), esperado = simples.pixel(x, y);
            if (g.FechaCosturas && esperado == Branco)
                Exige(feito != Branco, "a seam of a hexagonal cell was left white");
            else
                Exige(feito == esperado, "the cell differs from the plain construction");
        }
    // The canvas, made from the map of the part of the cell it shows, is the whole cell paved.
    if (!s.Image2.isNull()) {
        QImage tela(s.Image2.size(), QImage::Format_RGB32);
        tela.fill(Branco);
        Tessamura(tela, celula);
        Exige(tela == s.Image2, "the canvas differs from the whole cell paved");
    }
}

// What a rerun of the dispatch must not change.
struct Medidas {
    int32_t Orbifold, Larg, Alt, Lado;
    QSize celula;
    explicit Medidas(const Estado &s)
        : Orbifold(s.Orbifold), Larg(s.Larg), Alt(s.Alt), Lado(s.Lado),
          celula(s.mapa ? s.mapa->celula : QSize()) {}
    bool operator==(const Medidas &) const = default;
};

void Reexecuta(Motor &m, int x, int y) {
    const Medidas antes(m.estado());
    m.Image1MouseMove(x, y);
    Exige(Medidas(m.estado()) == antes, "a rerun changed the group, its sizes or the cell's size");
    ConfereComAConstrucao(m);
    if (m.estado().Escreve)
        return; // the move drew into the motif: the next rerun reads another motif
    const QImage celula = m.CelulaCompleta().copy(), tela = m.Tela().copy();
    m.Image1MouseMove(x, y);
    Exige(m.CelulaCompleta() == celula && m.Tela() == tela, "two reruns in a row disagree");
}

// A new motif as a loaded file becomes one, then the dispatch.
void TrocaMotivo(Motor &m, const QImage &motivo) {
    const Medidas antes(m.estado());
    Exige(!m.UsaMotivo(motivo), "a small motif could not be had");
    Exige(Medidas(m.estado()) == antes,
          "a new motif changed the group, its sizes or the cell's size");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
    FuzzedDataProvider d(dados, tamanho);
    Motor m(QSize(64, 48)); // a small canvas runs fast
    Exige(!m.UsaMotivo(MotivoAleatorio(d)), "a small motif could not be had");
    m.Clica(d.ConsumeIntegralInRange<int32_t>(1, int32_t(Grupos().size())));
    ConfereComAConstrucao(m);
    for (int passo = 0; passo < 6 && d.remaining_bytes() > 0; ++passo) {
        const int x = d.ConsumeIntegralInRange<int>(-50, 350);
        const int y = d.ConsumeIntegralInRange<int>(-50, 350);
        switch (d.ConsumeIntegralInRange<int>(0, 5)) {
        case 0:
        case 1:
            Reexecuta(m, x, y);
            break;
        case 2:
            m.Image1MouseDown(Botao::Esquerdo, x, y);
            break;
        case 3:
            m.Image1MouseUp();
            break;
        case 4:
            TrocaMotivo(m, MotivoAleatorio(d));
            break;
        default:
            m.Clica(d.ConsumeIntegralInRange<int32_t>(1, int32_t(Grupos().size())));
            break;
        }
        Exige(m.estado().Image1.size() == QSize(100, 100), "the thumbnail changed its size");
        Exige(m.estado().Image2.isNull() || m.estado().Image2.size() == QSize(64, 48),
              "the canvas changed its size");
    }
    return 0;
}
