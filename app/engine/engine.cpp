#include "engine.h"

#include "disposicao.h"
#include "estado.h"
#include "lattice_hex.h"
#include "lattice_rect.h"
#include "openraster.h"
#include "parte.h"
#include "rosetas.h"
#include "sobreposicao.h"
#include "sonda.h"
#include "suave.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>
#include <vector>

namespace tessamura {

QImage &Estado::Tela() {
    if (Image2.isNull()) {
        Image2 = QImage(TamanhoTela, QImage::Format_RGB32);
        if (!Image2.isNull())
            Image2.fill(Branco);
    }
    return Image2;
}

namespace {

const CopiasDoPadrao *CopiasAtuais(Estado &s);

// The copies that the smooth sampler reads for the current pattern, when its family's choice is
// smooth; none otherwise.
const CopiasDoPadrao *CopiasSuaves(Estado &s) {
    const std::optional<Familia> f = FamiliaDe(*GrupoDe(s.Orbifold));
    if (!f || !s.suave[int(*f)])
        return nullptr;
    return CopiasAtuais(s);
}

// What the smooth sampler reads over the gathered cell or part of w x h pixels, whose pixels are
// the picture's: the copies' points, worked out once for them on every core and made ready for
// the motif. A motif of another size under the same press makes them again.
const Estado::Amostras &AmostrasDaUnidade(Estado &s, const CopiasDoPadrao &copias, int32_t w,
                                          int32_t h) {
    const Amostrador motivo = AmostradorDe(s.Image3);
    if (const Estado::Amostras *a = s.amostras.get(); a && a->largura == w && a->altura == h &&
                                                      a->motivo == s.Image3.size() &&
                                                      a->passo == motivo.passo)
        return *a;
    auto a = std::make_shared<Estado::Amostras>();
    a->largura = w;
    a->altura = h;
    a->motivo = s.Image3.size();
    a->passo = motivo.passo;
    a->indices.resize(size_t(w) * size_t(h));
    a->pesos.resize(size_t(w) * size_t(h));
    EmFaixas(h, [&](int32_t de, int32_t ate) {
        std::vector<float> px(static_cast<size_t>(w)), py(static_cast<size_t>(w));
        for (int32_t y = de; y < ate; ++y) {
            copias.Pontos(y, 0, w, px.data(), py.data());
            PreparaAmostras(motivo, px.data(), py.data(), w, &a->indices[size_t(y) * w],
                            &a->pesos[size_t(y) * w]);
        }
    });
    s.amostras = std::move(a);
    return *s.amostras;
}

// The smooth sampler over the rows `de` to `ate` - 1, pixels x0 to x1 - 1, of `unidade` (the
// gathered cell, or the canvas's corner that holds the part, w x h), by the samples made for it:
// a pixel whose point rounds inside the motif takes the motif there; the others keep what the
// map gives them (for a rosette white, as the formula has it).
void SuavizaLinhas(Estado &s, const Estado::Amostras &amostras, QRgb *unidade, qsizetype passo,
                   int32_t de, int32_t ate, int32_t x0, int32_t x1) {
    const Amostrador motivo = AmostradorDe(s.Image3);
    for (int32_t y = de; y < ate; ++y) {
        const size_t i = size_t(y) * amostras.largura + x0;
        Amostra(motivo, amostras.indices.data() + i, amostras.pesos.data() + i, x1 - x0,
                unidade + qsizetype(y) * passo + x0);
    }
}

// The same by the copies themselves, for a picture whose points are not kept (a tile).
void SuavizaLinhas(Estado &s, const CopiasDoPadrao &copias, QRgb *unidade, qsizetype passo,
                   int32_t de, int32_t ate, int32_t x0, int32_t x1) {
    for (int32_t y = de; y < ate; ++y)
        Suaviza(copias, s.Image3, y, x0, x1, unidade + qsizetype(y) * passo + x0);
}

// Draws the motif on the thumbnail with its top-left corner at (0, 0). Where a smaller motif
// does not reach, the thumbnail is white: it must not go on showing a motif that is gone.
void DesenhaMotivoNaMiniatura(Estado &s) {
    if (s.Image3.width() < s.Image1.width() || s.Image3.height() < s.Image1.height())
        s.Image1.fill(Branco);
    const int largura = std::min(s.Image3.width(), s.Image1.width());
    const int altura = std::min(s.Image3.height(), s.Image1.height());
    for (int y = 0; y < altura; ++y)
        std::memcpy(s.Image1.scanLine(y), s.Image3.constScanLine(y), sizeof(QRgb) * largura);
}

// Greys the thumbnail where the group does not read the motif.
void SombreiaMiniatura(Estado &s, const Grupo &g, const Tamanhos &t) {
    if (!g.Sombreia)
        return;
    std::vector<FaixaCinza> cinza;
    g.Sombreia(t, cinza);
    QImage &mini = s.Image1;
    for (const FaixaCinza &f : cinza) {
        if (f.X < 0 || f.X >= mini.width())
            continue;
        for (int32_t Y = std::max(f.de, 0), fim = std::min(f.ate, mini.height() - 1); Y <= fim; ++Y)
            reinterpret_cast<QRgb *>(mini.scanLine(Y))[f.X] = Cinza;
    }
}

// Whether the map's indices refer to this motif's pixels.
bool MapaServe(const Mapa &m, const QImage &motivo) {
    return m.largMotivo == motivo.width() && m.altMotivo == motivo.height() &&
           m.passoMotivo == motivo.bytesPerLine() / qsizetype(sizeof(QRgb));
}

// A motif as the constructions read it: its colours, or each pixel's index.
Motivo MotivoDe(const QImage &motivo, bool indices) {
    return {indices ? nullptr : reinterpret_cast<const uint32_t *>(motivo.constBits()),
            motivo.width(), motivo.height(), motivo.bytesPerLine() / qsizetype(sizeof(QRgb))};
}

// The most bytes a whole cell may take. A larger one is refused before it is asked for: the
// system may grant such a request lazily and then fail, or thrash, only while the map is being
// made.
constexpr qint64 MaiorCelula = std::numeric_limits<int32_t>::max();

// Why the whole cell of this size cannot be made, or nothing. Whoever asks for the whole cell
// gets it as a picture, so it may be no wider than a picture either.
Falha CelulaGrandeDemais(const Grupo &g, QSize tamanho) {
    if (qint64(tamanho.width()) * tamanho.height() * 4 <= MaiorCelula &&
        tamanho.width() <= std::numeric_limits<int32_t>::max() / 32)
        return std::nullopt;
    return QStringLiteral("the cell of %1 for this motif is %2 x %3 pixels, and cells of over "
                          "2 GiB (%4 pixels) are refused")
        .arg(QString::fromUtf8(g.legenda))
        .arg(tamanho.width())
        .arg(tamanho.height())
        .arg(MaiorCelula / 4);
}

Falha SemMemoriaParaOMapa(QSize parte) {
    return QStringLiteral("there is not enough memory for the map of the %1 x %2 part of the "
                          "cell that is shown")
        .arg(parte.width())
        .arg(parte.height());
}

// The top-left part of a cell that a canvas of size `tela` shows: the paving starts at (0, 0).
QSize ParteDaTela(QSize celula, QSize tela) {
    return celula.boundedTo(tela);
}

// Runs group g's construction on the motif's indices: the map of the top-left `parte` of a cell
// of size `celula` for the sizes t and `motivo`, into `mapa`.
//
// `origens`, when given, are those of a map of the same group, sizes and part for another motif
// (see Memoria): the new map is read through them.
Falha ConstroiMapa(const Grupo &g, const Tamanhos &t, QSize celula, QSize parte,
                   const QImage &motivo, std::shared_ptr<const Mapa> *mapa,
                   Reservas *reservas = nullptr, std::shared_ptr<const Matriz> origens = nullptr) {
    if (motivo.isNull() || parte.isEmpty())
        return QStringLiteral("the motif has no pixels");
    if (parte == celula)
        if (Falha f = CelulaGrandeDemais(g, celula))
            return f;
    // Every index, plus one, must stay below 2^31 for the gather.
    if (qint64(motivo.bytesPerLine() / 4) * motivo.height() >= qint64(INT32_MAX))
        return QStringLiteral("a motif of %1 x %2 pixels has more pixels than a map can name")
            .arg(motivo.width())
            .arg(motivo.height());
    try {
        auto novo = std::make_shared<Mapa>();
        novo->indices =
            // ConstroiParte and ParteDasOrigens write every value of it: no need to clear it.
            reservas ? Matriz::Reaproveita(std::move(reservas->mapa), parte.width(), parte.height(),
                                           false)
                     : Matriz::Nova(parte.width(), parte.height());
        if (novo->indices.Vazia())
            return SemMemoriaParaOMapa(parte);
        novo->celula = celula;
        novo->largMotivo = motivo.width();
        novo->altMotivo = motivo.height();
        novo->passoMotivo = motivo.bytesPerLine() / qsizetype(sizeof(QRgb));

        Construcao c;
        c.motivo = MotivoDe(motivo, true);
        // A new Matriz holds IndiceVazio throughout: the white of the sizing.
        c.Branco = IndiceVazio;
        c.Larg = t.Larg;
        c.Alt = t.Alt;
        c.Lado = t.Lado;
        Plano plano = novo->indices.plano();
        if (origens && g.ValorInicial && origens->largura() == parte.width() &&
            origens->altura() == parte.height()) {
            ParteDasOrigens(g, c, *origens, plano);
            novo->origens = std::move(origens);
        } else {
            Memoria *memoria = reservas ? &reservas->trabalho : nullptr;
            ConstroiParte(g, c, celula, plano, memoria);
            if (memoria && !memoria->origens.Vazia())
                novo->origens = std::make_shared<Matriz>(std::move(memoria->origens));
        }
        *mapa = std::move(novo);
        return std::nullopt;
    } catch (const std::bad_alloc &) {
        return SemMemoriaParaOMapa(parte);
    }
}

// A map of the current group and sizes for `motivo`, for the part of the cell that the canvas
// shows.
Falha MapaPara(Estado &s, const QImage &motivo, std::shared_ptr<const Mapa> *mapa) {
    const Grupo &g = *GrupoDe(s.Orbifold);
    if (g.disposicao != Disposicao::Pavimento)
        return MapaDisposto(g, {s.Larg, s.Alt, s.Lado}, s.TamanhoTela, motivo,
                            std::move(s.reservas.mapa), mapa);
    const QSize celula = s.mapa->celula;
    return ConstroiMapa(g, {s.Larg, s.Alt, s.Lado}, celula, ParteDaTela(celula, s.TamanhoTela),
                        motivo, mapa, &s.reservas, s.mapa->origens);
}

// Puts `mapa` in the state in place of the map there, whose memory is kept for the next map
// when nothing else holds it.
void TrocaMapa(Estado &s, std::shared_ptr<const Mapa> mapa) {
    std::shared_ptr<const Mapa> velho = std::exchange(s.mapa, std::move(mapa));
    s.danos = MapaDeDanos();
    s.vizinhanca = nullptr;
    if (!velho || velho.use_count() != 1)
        return;
    // Every map is made as a Mapa that may change (ConstroiMapa), and no one else sees it; so
    // are its origins, when no other map shares them.
    Mapa &m = const_cast<Mapa &>(*velho);
    s.reservas.mapa = std::move(m.indices);
    if (m.origens && m.origens.use_count() == 1)
        s.reservas.trabalho.origens = std::move(const_cast<Matriz &>(*m.origens));
}

// Whether the map serves the current state: it refers to this motif's pixels and holds the part
// of the cell that the canvas shows.
bool MapaServe(const Estado &s, const Mapa &m, const QImage &motivo) {
    return MapaServe(m, motivo) &&
           QSize(m.indices.largura(), m.indices.altura()) == ParteDaTela(m.celula, s.TamanhoTela);
}

// Gathers the map, which must hold the whole cell, into `celula`, made anew when it has not the
// map's size.
Falha RecolheCelula(const Estado &s, const Mapa &mapa, QImage &celula) {
    const Matriz &m = mapa.indices;
    const QSize tamanho(m.largura(), m.altura());
    if (celula.size() != tamanho || celula.format() != QImage::Format_RGB32) {
        celula = NovaCelula(tamanho);
        if (celula.isNull())
            return QStringLiteral("there is not enough memory for the %1 x %2 cell")
                .arg(tamanho.width())
                .arg(tamanho.height());
    }
    Recolhe(m.Linha(0), m.largura(), reinterpret_cast<const QRgb *>(s.Image3.constBits()),
            reinterpret_cast<QRgb *>(celula.bits()), celula.bytesPerLine() / 4, m.largura(),
            m.altura(), Branco);
    return std::nullopt;
}

Falha SemMemoriaParaATela(QSize tela) {
    return QStringLiteral("there is not enough memory for the %1 x %2 canvas")
        .arg(tela.width())
        .arg(tela.height());
}

// The rebuild through the map. A cell that fits the canvas is gathered whole and paved; of a
// larger one the map holds only the part the canvas shows, which is gathered straight into the
// canvas's top-left corner and then repeats across the rest.
//
// `emFaixas`: the gather of a part in row bands on every core, for a press or a load; a
// rebuild of a mouse move allocates nothing.
Falha Recompoe(Estado &s, bool emFaixas) {
    QImage &tela = s.Tela();
    const Mapa &mapa = *s.mapa;
    const Matriz &m = mapa.indices;
    const CopiasDoPadrao *suave = CopiasSuaves(s);
    if (mapa.Inteiro()) {
        if (Falha f = RecolheCelula(s, mapa, s.Bitmap))
            return f;
        if (suave) {
            QRgb *unidade = reinterpret_cast<QRgb *>(s.Bitmap.bits());
            const qsizetype passo = s.Bitmap.bytesPerLine() / qsizetype(sizeof(QRgb));
            const Estado::Amostras &amostras =
                AmostrasDaUnidade(s, *suave, s.Bitmap.width(), s.Bitmap.height());
            EmFaixas(s.Bitmap.height(), [&](int32_t de, int32_t ate) {
                SuavizaLinhas(s, amostras, unidade, passo, de, ate, 0, s.Bitmap.width());
            });
        }
        Tessamura(tela, s.Bitmap);
        return std::nullopt;
    }
    QRgb *destino = reinterpret_cast<QRgb *>(tela.bits());
    const qsizetype passo = tela.bytesPerLine() / 4;
    const int32_t w = std::min(m.largura(), tela.width());
    const int32_t h = std::min(m.altura(), tela.height());
    const QRgb *motivo = reinterpret_cast<const QRgb *>(s.Image3.constBits());
    const Estado::Amostras *amostras = suave ? &AmostrasDaUnidade(s, *suave, w, h) : nullptr;
    const auto faixa = [&](int32_t de, int32_t ate) {
        Recolhe(m.Linha(de), m.largura(), motivo, destino + qsizetype(de) * passo, passo, w,
                ate - de, Branco);
        if (amostras)
            SuavizaLinhas(s, *amostras, destino, passo, de, ate, 0, w);
    };
    if (emFaixas)
        EmFaixas(h, faixa);
    else
        faixa(0, h);
    Pavimenta(destino, tela.width(), tela.height(), passo, destino, w, h, passo);
    return std::nullopt;
}

// Rebuilds the current group from the motif with the sizes its button last set: the gather
// through the map, then the paving (Toro paves with the motif). With `emFaixas`, a large gather
// is shared among the processor's cores, which starts threads (for a press or a load, not for
// the rebuild of every mouse move, which allocates nothing).
Falha DesenvolveAtual(Estado &s, bool emFaixas = false) {
    if (!s.Pinta)
        return std::nullopt; // no canvas to pave
    Falha f;
    if (s.Tela().isNull())
        f = SemMemoriaParaATela(s.TamanhoTela);
    else if (!GrupoDe(s.Orbifold)->Desenvolve)
        Tessamura(s.Image2, s.Image3); // Toro paves with the motif
    else
        // A press always leaves a map that serves the motif: a load of a motif of another size
        // makes its own before the motif changes.
        f = Recompoe(s, emFaixas);
    s.TelaEmDia = !f;
    return f;
}

// Copies onto the canvas's rectangles `naTela` what the paving puts there: the w x h picture
// `fonte` (passoFonte values a row), repeated from (0, 0). `fonte` may be the canvas's own
// top-left corner.
void PavimentaEm(QImage &tela, const QRegion &naTela, const QRgb *fonte, int32_t w, int32_t h,
                 qsizetype passoFonte) {
    QRgb *base = reinterpret_cast<QRgb *>(tela.bits());
    const qsizetype passo = tela.bytesPerLine() / qsizetype(sizeof(QRgb));
    for (const QRect &r : naTela)
        for (int32_t y = r.top(); y <= r.bottom(); ++y) {
            const QRgb *origem = fonte + qsizetype(y % h) * passoFonte;
            QRgb *linha = base + qsizetype(y) * passo;
            for (int32_t x = r.left(); x <= r.right();) {
                const int32_t sx = x % w, n = std::min(r.right() + 1 - x, w - sx);
                if (linha + x != origem + sx)
                    std::memcpy(linha + x, origem + sx, sizeof(QRgb) * size_t(n));
                x += n;
            }
        }
}

// The rebuild of a stroke on a canvas that showed the pattern of the motif as it was before it:
// the gather of the tiles of the shown part that its segment reaches, and the paving of the
// canvas's pixels where they show. The same pixels as the whole rebuild, for what the stroke
// costs rather than what the canvas holds.
void RecompoeDanos(Estado &s, const Danos &d) {
    const auto *motivo = reinterpret_cast<const QRgb *>(s.Image3.constBits());
    if (!s.mapa) {
        // Toro: the motif is the cell.
        PavimentaEm(s.Image2, d.naTela, motivo, s.Image3.width(), s.Image3.height(),
                    s.Image3.bytesPerLine() / qsizetype(sizeof(QRgb)));
        return;
    }
    const Matriz &m = s.mapa->indices;
    // A cell that fits the canvas is gathered into the cell's picture, a larger one's part into
    // the canvas's corner (see Recompoe).
    QImage &unidade = s.mapa->Inteiro() ? s.Bitmap : s.Image2;
    QRgb *destino = reinterpret_cast<QRgb *>(unidade.bits());
    const qsizetype passo = unidade.bytesPerLine() / qsizetype(sizeof(QRgb));
    const CopiasDoPadrao *suave = CopiasSuaves(s);
    const int32_t w = std::min(m.largura(), unidade.width()),
                  h = std::min(m.altura(), unidade.height());
    const Estado::Amostras *amostras = suave ? &AmostrasDaUnidade(s, *suave, w, h) : nullptr;
    // Tiles side by side in a band are gathered as one run: fewer, longer rows.
    std::vector<QRect> corridas;
    corridas.reserve(d.naParte.size());
    for (const QRect &r : d.naParte) {
        QRect *ultima = corridas.empty() ? nullptr : &corridas.back();
        if (ultima && ultima->top() == r.top() && ultima->bottom() == r.bottom() &&
            ultima->right() + 1 == r.left())
            ultima->setRight(r.right());
        else
            corridas.push_back(r);
    }
    for (const QRect &r : corridas) {
        Recolhe(m.Linha(r.top()) + r.left(), m.largura(), motivo,
                destino + qsizetype(r.top()) * passo + r.left(), passo, r.width(), r.height(),
                Branco);
        if (amostras)
            SuavizaLinhas(s, *amostras, destino, passo, r.top(), std::min(r.bottom() + 1, h),
                          r.left(), std::min(r.right() + 1, w));
    }
    PavimentaEm(s.Image2, d.naTela, destino, m.largura(), m.altura(), passo);
}

// The map as a pattern to hold elements against, over a canvas of `tela`: the whole cell
// repeats; of a part, only its pixels are had. It reads the map, which must outlive it.
Padrao PadraoDoMapa(const Mapa &mapa, QSize tela) {
    const Matriz &m = mapa.indices;
    return {m.Linha(0), m.largura(), m.altura(), m.largura(), mapa.Inteiro(), tela};
}

// The mirrors, glide axes and turn centres of the current pattern, cell by cell: what the
// pattern that the canvas shows has, where its construction puts it; for Toro, the cell alone.
// Worked out at most once per press or load.
const SimetriaDoPadrao &SimetriaAtual(Estado &s) {
    if (s.simetriaFeita)
        return s.simetria;
    s.simetria = {};
    const Grupo &g = *GrupoDe(s.Orbifold);
    // Toro's cell is the motif.
    s.simetria.celula = g.Desenvolve ? s.mapa->celula : s.Image3.size();
    if (g.disposicao != Disposicao::Pavimento) {
        s.simetria = SimetriaDisposta(g, {s.Larg, s.Alt, s.Lado}, s.TamanhoTela.width(),
                                      s.TamanhoTela.height());
    } else if (g.Simetria && !s.simetria.celula.isEmpty()) {
        const Padrao padrao = PadraoDoMapa(*s.mapa, s.TamanhoTela);
        g.Simetria({s.Larg, s.Alt, s.Lado}, &padrao, s.simetria.elementos);
    }
    s.simetriaFeita = true;
    return s.simetria;
}

// The overlay as the pattern now is, while it is on. The marks repeat with the cell, so when the
// canvas repeats a whole cell they are drawn over one cell, which is laid over the canvas as the
// canvas repeats the cell: a cell's drawing and a cell's memory rather than the canvas's, and the
// same marks wherever the cell shows. Over the shown part of a larger cell they are drawn over
// the canvas. No memory for it: the canvas shows without it.
void RefazSobreposicao(Estado &s) {
    s.Sobreposicao = QImage();
    if (!s.MostraSimetria)
        return;
    try {
        const SimetriaDoPadrao &simetria = SimetriaAtual(s);
        const QSize tela = s.TamanhoTela, celula = simetria.celula;
        const bool repete =
            !celula.isEmpty() && celula.width() <= tela.width() && celula.height() <= tela.height();
        s.Sobreposicao = FazSobreposicao(simetria, repete ? celula : tela);
    } catch (const std::bad_alloc &) {
        // No memory for the marks: the canvas shows without them.
    }
}

// A press or a load has changed the pattern: its symmetry is worked out again when asked for, and
// at once when the overlay shows it.
void PadraoMudou(Estado &s) {
    s.simetriaFeita = false;
    RefazSobreposicao(s);
}

// The map that a press of g makes for the sizes t, whose cell is `celula`: of the part of the cell
// that the canvas shows, or for a border or a rosette, of the canvas as it lays them out.
Falha MapaDoBotao(Estado &s, const Grupo &g, const Tamanhos &t, QSize celula,
                  std::shared_ptr<const Mapa> *mapa) {
    if (g.disposicao != Disposicao::Pavimento)
        return MapaDisposto(g, t, s.TamanhoTela, s.Image3, std::move(s.reservas.mapa), mapa);
    return ConstroiMapa(g, t, celula, ParteDaTela(celula, s.TamanhoTela), s.Image3, mapa,
                        &s.reservas);
}

// What a group button does: set Orbifold, Larg and Alt (and Lado), size the cell, work out the
// map of the part of it that the canvas shows, rebuild, redraw the thumbnail and shade it where
// the group reads only part of the motif. Everything is made before anything changes, so that
// a press that cannot have its memory leaves the state exactly as it was.
Falha Clica(Estado &s, const Grupo &g, std::optional<Tamanhos> dados = std::nullopt) {
    if (!g.Desenvolve) {
        // The motif is the cell: no map to keep.
        if (s.Pinta && s.Tela().isNull())
            return SemMemoriaParaATela(s.TamanhoTela);
        s.Orbifold = g.numero;
        TrocaMapa(s, nullptr);
        DesenvolveAtual(s);
        DesenhaMotivoNaMiniatura(s);
        PadraoMudou(s);
        return std::nullopt;
    }
    // A press sizes the pattern for the motif; a document gives back the sizes of its last one.
    Tamanhos t = dados ? *dados : Tamanhos{s.Image3.width(), s.Image3.height(), s.Lado};
    const QSize tamanho = g.Dimensiona(t);
    std::shared_ptr<const Mapa> mapa;
    QImage bitmap;
    if (tamanho.isEmpty())
        return QStringLiteral("a motif of %1 x %2 pixels gives no cell")
            .arg(s.Image3.width())
            .arg(s.Image3.height());
    if (Falha f = MapaDoBotao(s, g, t, tamanho, &mapa))
        return f;
    if (mapa->Inteiro() && s.Pinta) {
        bitmap = NovaCelula(mapa->celula);
        if (bitmap.isNull())
            return QStringLiteral("there is not enough memory for the %1 x %2 cell")
                .arg(mapa->celula.width())
                .arg(mapa->celula.height());
    }
    if (s.Pinta && s.Tela().isNull())
        return SemMemoriaParaATela(s.TamanhoTela);
    s.Orbifold = g.numero;
    s.Larg = t.Larg;
    s.Alt = t.Alt;
    s.Lado = t.Lado;
    TrocaMapa(s, std::move(mapa));
    s.Bitmap = std::move(bitmap);
    // With the canvas and the cell in hand, the rebuild needs no memory of its own.
    DesenvolveAtual(s, true);
    DesenhaMotivoNaMiniatura(s);
    SombreiaMiniatura(s, g, t);
    PadraoMudou(s);
    return std::nullopt;
}

// The map of the top-left part of the current group's cell of size `parte` (cut to the cell),
// for the current motif and the sizes the button last set: exactly that corner of the whole
// cell's map, made without making the cell.
Falha MapaDaParte(const Estado &s, QSize parte, std::shared_ptr<const Mapa> *mapa) {
    const Grupo &g = *GrupoDe(s.Orbifold);
    const QSize celula = s.mapa->celula;
    return ConstroiMapa(g, {s.Larg, s.Alt, s.Lado}, celula, parte.boundedTo(celula), s.Image3,
                        mapa);
}

// The motif at start-up: the built-in motif drawn on a white picture of the thumbnail's size.
QImage MotivoInicial() {
    QImage motivo(100, 100, QImage::Format_RGB32);
    motivo.fill(Branco);
    QPainter(&motivo).drawImage(0, 0, MotivoEmbutido());
    return motivo;
}

void FormCreate(Estado &s) {
    s.Image1 = MotivoInicial();
    // The motif is a copy of the thumbnail's picture at the thumbnail's size.
    s.Image3 = s.Image1.copy();
    s.Original = s.Image3;
    s.Orbifold = 1;
    s.Bitmap = QImage();
}

// The motif pixels that changed in one move, in rectangles of a damage tile or less: a stroke on
// the canvas that crosses the edge of a copy reaches motif pixels far apart, which one box round
// them all would make a rebuild of most of the canvas.
class Mudancas {
  public:
    void Marca(int32_t x, int32_t y) {
        constexpr int32_t n = MapaDeDanos::Lado;
        const int64_t chave = (int64_t(y / n) << 32) | uint32_t(x / n);
        if (chave != ultima_) {
            ultima_ = chave;
            atual_ = &caixas_[chave];
        }
        *atual_ |= QRect(x, y, 1, 1);
    }
    // Every pixel of r (not negative): in each box, the corners of r's part there.
    void Marca(const QRect &r) {
        constexpr int32_t n = MapaDeDanos::Lado;
        for (int32_t y = r.top() / n * n; y <= r.bottom(); y += n)
            for (int32_t x = r.left() / n * n; x <= r.right(); x += n) {
                Marca(std::max(x, r.left()), std::max(y, r.top()));
                Marca(std::min(x + n - 1, r.right()), std::min(y + n - 1, r.bottom()));
            }
    }
    bool Vazia() const { return caixas_.empty(); }
    std::vector<QRect> Retangulos() const {
        std::vector<QRect> r;
        r.reserve(caixas_.size());
        for (const auto &[chave, caixa] : caixas_)
            r.push_back(caixa);
        return r;
    }

  private:
    std::unordered_map<int64_t, QRect> caixas_;
    int64_t ultima_ = -1;
    QRect *atual_ = nullptr;
};

// The pen, smoothed by `suavizacao` (0 to 100), one step from `caneta` towards `mouse`: the
// average of the mouse's recent positions, the newer weighing more. At 0 it is the mouse.
QPointF Suaviza(QPointF caneta, QPointF mouse, int32_t suavizacao) {
    if (suavizacao <= 0)
        return mouse;
    const double passo = 10.0 / (10.0 + suavizacao);
    return caneta + (mouse - caneta) * passo;
}

// The end of a straight segment from `de` towards `ate`: `ate` itself, or held to the nearest
// multiple of 15 degrees, as far along as `ate` lies.
QPointF Restringe(QPointF de, QPointF ate, Reta reta) {
    if (reta != Reta::De15Em15 || de == ate)
        return ate;
    constexpr long double Pi = 3.141592653589793238462643383279502884L;
    const long double dx = ate.x() - de.x(), dy = ate.y() - de.y();
    const long double passo = Pi / 12;
    const long double angulo = std::nearbyint(std::atan2(dy, dx) / passo) * passo;
    const long double comprimento = dx * std::cos(angulo) + dy * std::sin(angulo);
    return QPointF(double(de.x() + comprimento * std::cos(angulo)),
                   double(de.y() + comprimento * std::sin(angulo)));
}

// A stroke starts: what it covers is laid over the motif and the thumbnail as they are now.
void ComecaTraco(Estado &s) {
    s.tracoMotivo = Traco(&s.Image3, &s.Original);
    s.tracoMiniatura = Traco(&s.Image1, &s.Original);
}

// The stroke under way ends, and becomes one change that can be taken back.
void TerminaTraco(Estado &s) {
    // Where it ended is where a Shift+click's straight segment starts.
    if (s.Escreve)
        s.fimNaMiniatura = s.CanetaImage1;
    if (s.EscreveNaTela)
        s.fimNaTela = s.CanetaImage2;
    s.Escreve = false;
    s.EscreveNaTela = false;
    s.rasterMotivo.Solta();
    if (s.tracoMotivo.Vazio() && s.tracoMiniatura.Vazio())
        return;
    if (!s.caneta.borracha)
        s.caneta.LembraCor(s.caneta.cor);
    Mudanca m;
    m.motivo = s.tracoMotivo.Entrega();
    m.miniatura = s.tracoMiniatura.Entrega();
    s.historico.Registra(std::move(m));
}

// The motif pixel that canvas pixel (x, y) shows, when it shows one.
std::optional<QPoint> PixelDoMotivo(const Estado &s, int32_t x, int32_t y) {
    if (!s.mapa) // Toro: the motif repeated
        return QPoint(x % s.Image3.width(), y % s.Image3.height());
    const Matriz &m = s.mapa->indices;
    const uint32_t v = m.Linha(y % m.altura())[x % m.largura()];
    if (v == IndiceVazio)
        return std::nullopt;
    const qsizetype indice = qsizetype(v) - 1, passo = s.mapa->passoMotivo;
    return QPoint(int32_t(indice % passo), int32_t(indice / passo));
}

// How far, along either axis, the motif pixel that a canvas pixel shows may lie from its copy's
// point and still be one that the copy's rounding shows.
constexpr double ForaDaCopia = 1.0;

// The copies of the current pattern that show the motif turned, made for the first stroke on the
// canvas after a press changed them; null for the patterns that show it by whole steps.
const CopiasDoPadrao *CopiasAtuais(Estado &s) {
    const ChaveDasCopias chave{s.Orbifold, s.Larg, s.Alt, s.Lado, s.TamanhoTela};
    if (!s.copiasFeitas || !(s.chaveDasCopias == chave)) {
        s.copias = CopiasDoGrupo(*GrupoDe(s.Orbifold), {s.Larg, s.Alt, s.Lado}, s.TamanhoTela);
        s.amostras = nullptr;
        s.chaveDasCopias = chave;
        s.copiasFeitas = true;
    }
    return s.copias.get();
}

// The pattern of a motif that has just become the motif. With the map and the canvas in hand,
// only a cell that is gathered whole may still want memory; then the canvas keeps the pattern of
// the old motif, and the pen says why.
Falha SegueOutroMotivo(Estado &s) {
    if (Falha f = DesenvolveAtual(s, true)) {
        s.AvisouQueNaoSegue = true;
        return QStringLiteral("the pattern cannot follow the new motif: %1. Press a group button "
                              "to try again")
            .arg(*f);
    }
    return std::nullopt;
}

// A segment wants memory for the tiles it reaches (and the thin pen on a large motif a mask of
// the motif's size): without it the segment is not drawn, and the user is told, rather than
// the program ended.
template <class Risca> Falha ComMemoriaParaDesenhar(Risca &&risca) {
    try {
        return risca();
    } catch (const std::bad_alloc &) {
        return QStringLiteral("There is not enough memory to draw on this motif.");
    }
}

// The state as a load or a new motif finds it: what taking that change back gives back.
Mudanca LadoAnterior(const Estado &s) {
    Mudanca m;
    m.inteira = true;
    m.motivoInteiro = s.Image3;
    m.original = s.Original;
    m.miniaturaInteira = s.Image1;
    m.tamanhos = {s.Larg, s.Alt, s.Lado};
    m.mapa = s.mapa;
    m.grupo = s.Orbifold;
    return m;
}

// The change `m` has been made: it is kept, to be taken back.
void Registra(Estado &s, Mudanca m) {
    m.grupoDeste = s.Orbifold;
    m.mapaDeste = s.mapa;
    s.historico.Registra(std::move(m));
}

// Whether any of the values on the picture's edge names a motif pixel: a rosette's disc that the
// canvas cuts.
bool TocaABorda(const Matriz &m) {
    const auto vazia = [](const uint32_t *l, int32_t n, qsizetype passo) {
        for (int32_t k = 0; k < n; ++k)
            if (l[qsizetype(k) * passo] != IndiceVazio)
                return false;
        return true;
    };
    const int32_t w = m.largura(), h = m.altura();
    return !vazia(m.Linha(0), w, 1) || !vazia(m.Linha(h - 1), w, 1) || !vazia(m.Linha(0), h, w) ||
           !vazia(m.Linha(0) + (w - 1), h, w);
}

// The map whose neighbours are the pattern's: all that the canvas repeats, even where the canvas
// shows only part of it, so that a region goes on beyond the canvas's edge as the pattern does.
// A wallpaper group's whole cell, whose edges meet across and down; a border's whole cell along
// its strip, whose ends meet; a rosette's whole disc, laid out on a picture larger than the
// canvas by as much on either side, so that its pixels round as the canvas's do. The map of the
// shown part serves when it holds all that. When the memory for the whole cannot be had, the
// shown part is taken: then the region stops at the canvas's edge where the part is cut.
std::shared_ptr<const Mapa> UnidadeDaVizinhanca(const Estado &s, bool *dobraX, bool *dobraY) {
    const Grupo &g = *GrupoDe(s.Orbifold);
    Tamanhos t{s.Larg, s.Alt, s.Lado};
    const Mapa &mapa = *s.mapa;
    std::shared_ptr<const Mapa> inteira;
    *dobraX = g.disposicao != Disposicao::Disco;
    *dobraY = g.disposicao == Disposicao::Pavimento;
    if (g.disposicao == Disposicao::Pavimento) {
        if (!mapa.Inteiro() && ConstroiMapa(g, t, mapa.celula, mapa.celula, s.Image3, &inteira))
            inteira = nullptr;
    } else if (g.disposicao == Disposicao::Faixa) {
        // The whole cell as a picture of its own size lays it out, the strip from its top row.
        const QSize ladrilho = g.Dimensiona(t);
        if ((mapa.indices.largura() < ladrilho.width() ||
             ladrilho.height() > s.TamanhoTela.height()) &&
            MapaDisposto(g, t, ladrilho, s.Image3, Matriz(), &inteira))
            inteira = nullptr;
    } else if (TocaABorda(mapa.indices)) {
        // The disc's centre moves by whole pixels when the picture grows by twice as many.
        const auto lado = [&](int32_t tela) {
            return tela + 2 * std::max<int32_t>(0, (2 * s.Lado + 3 - tela) / 2);
        };
        const QSize figura(lado(s.TamanhoTela.width()), lado(s.TamanhoTela.height()));
        if (MapaDisposto(g, t, figura, s.Image3, Matriz(), &inteira))
            inteira = nullptr;
    }
    if (inteira)
        return inteira;
    *dobraX = *dobraX && mapa.indices.largura() == mapa.celula.width();
    *dobraY = *dobraY && mapa.indices.altura() == mapa.celula.height();
    return s.mapa;
}

// The pattern's neighbours for the Fill tool, made once for a map (for Toro, for the motif's
// size: the motif repeated, its edges meeting).
std::shared_ptr<const Vizinhanca> VizinhancaDoPadrao(Estado &s) {
    const QImage &motivo = s.Image3;
    const qsizetype passo = motivo.bytesPerLine() / qsizetype(sizeof(QRgb));
    if (s.vizinhanca && s.vizinhanca->Serve(motivo.width(), motivo.height(), passo))
        return s.vizinhanca;
    s.vizinhanca = nullptr;
    if (!s.mapa) {
        s.vizinhanca = std::make_shared<Vizinhanca>(
            Vizinhanca::DoMotivo(motivo.width(), motivo.height(), passo, true));
        return s.vizinhanca;
    }
    bool dobraX = false, dobraY = false;
    const std::shared_ptr<const Mapa> unidade = UnidadeDaVizinhanca(s, &dobraX, &dobraY);
    s.vizinhanca = std::make_shared<Vizinhanca>(Vizinhanca::DaUnidade(
        unidade->indices, motivo.width(), motivo.height(), passo, dobraX, dobraY));
    return s.vizinhanca;
}

// The motif's rectangles that a fill changed, a stroke's tile or less each. A fill that changed
// many of them is given as the one box round them all: its damage is most of the pattern, and
// telling it tile by tile would cost more than the rebuild it saves.
class MudancasDoPreenchimento {
  public:
    void Junta(const QRect &r) {
        retangulos_.push_back(r);
        toda_ |= r;
    }
    std::vector<QRect> Retangulos() {
        if (retangulos_.size() > MaisDeUmaCaixa)
            return {toda_};
        return std::move(retangulos_);
    }

  private:
    static constexpr size_t MaisDeUmaCaixa = 32;
    std::vector<QRect> retangulos_;
    QRect toda_;
};

// Why a motif this large cannot be filled: its pixels are named by 32-bit numbers.
Falha GrandeDemaisParaPreencher(const QImage &motivo) {
    if (qint64(motivo.bytesPerLine() / 4) * motivo.height() < qint64(INT32_MAX))
        return std::nullopt;
    return QStringLiteral("A motif of %1 x %2 pixels is too large to fill.")
        .arg(motivo.width())
        .arg(motivo.height());
}

} // namespace

// The eighteen groups of the buttons first, by number, then the borders and the rosettes: one
// table, so that a pattern is at one address whichever list it is reached through.
std::span<const Grupo> Padroes() {
    static const std::vector<Grupo> tabela = [] {
        // Toro has no construction: its cell is the motif.
        std::vector<Grupo> t{{1,
                              "Toro",
                              "Toro",
                              {5, 30, 0},
                              {"o", "translations only: the motif repeated as it is"},
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr}};
        for (const std::span<const Grupo> familia : {GruposRetangulares(), GruposHexagonais()})
            t.insert(t.end(), familia.begin(), familia.end());
        std::sort(t.begin(), t.end(),
                  [](const Grupo &a, const Grupo &b) { return a.numero < b.numero; });
        for (const std::span<const Grupo> familia : {Frisos(), Rosetas()})
            t.insert(t.end(), familia.begin(), familia.end());
        return t;
    }();
    return tabela;
}

std::span<const Grupo> Grupos() {
    const std::span<const Grupo> todos = Padroes();
    return todos.first(
        size_t(std::find_if(todos.begin(), todos.end(),
                            [](const Grupo &g) { return g.disposicao != Disposicao::Pavimento; }) -
               todos.begin()));
}

const Grupo *GrupoDe(int32_t numero) {
    for (const Grupo &g : Padroes())
        if (g.numero == numero)
            return &g;
    return nullptr;
}

const Grupo *AchaGrupo(const QString &nome) {
    bool numero = false;
    const int n = nome.toInt(&numero);
    if (numero)
        return GrupoDe(n);
    // The wallpaper groups first: their names D22, D33 and D42 are also those of rosettes.
    const auto chama = [&nome](const char *n) {
        return n && nome.compare(QString::fromUtf8(n), Qt::CaseInsensitive) == 0;
    };
    for (const Grupo &g : Padroes())
        if (chama(g.botao) || chama(g.legenda) || chama(g.apelido) ||
            (g.disposicao != Disposicao::Pavimento && chama(g.descricao.simetria)))
            return &g;
    return nullptr;
}

void PreparaSimetria() {
    for (const Grupo &g : Grupos())
        if (g.Simetria && g.Dimensiona) {
            Tamanhos t{30, 30, 0};
            g.Dimensiona(t);
            std::vector<Elemento> e;
            g.Simetria(t, nullptr, e);
        }
}

QImage MotivoEmbutido() {
    return QImage(QStringLiteral(":/motivo.jpg")).convertToFormat(QImage::Format_RGB32);
}

void ConstroiEmCores(const Grupo &g, const QImage &motivo, const Tamanhos &t, QImage &celula) {
    Construcao c;
    c.motivo = MotivoDe(motivo, false);
    c.Bitmap = Plano(celula);
    c.Branco = Branco;
    c.Larg = t.Larg;
    c.Alt = t.Alt;
    c.Lado = t.Lado;
    g.Desenvolve(c);
}

ParteMostrada::ParteMostrada() = default;
ParteMostrada::~ParteMostrada() = default;
ParteMostrada::ParteMostrada(ParteMostrada &&) noexcept = default;
ParteMostrada &ParteMostrada::operator=(ParteMostrada &&) noexcept = default;

void ParteMostrada::Linha(int32_t y, QRgb *destino) const {
    LinhaExata(y, destino);
    if (suave_)
        Suaviza(*suave_, motivo_, y, 0, largura_, destino);
}

void ParteMostrada::LinhaExata(int32_t y, QRgb *destino) const {
    if (porLinha_)
        return porLinha_(y, destino);
    const qsizetype passoMotivo = motivo_.bytesPerLine() / qsizetype(sizeof(QRgb));
    const auto *motivo = reinterpret_cast<const QRgb *>(motivo_.constBits());
    if (!mapa_) {
        std::memcpy(destino, motivo + y * passoMotivo, sizeof(QRgb) * largura_);
        return;
    }
    const Matriz &m = mapa_->indices;
    Recolhe(m.Linha(y), m.largura(), motivo, destino, largura_, largura_, 1, Branco);
}

Motor::Motor(QSize tela, bool pinta)
    : EscolheArquivoParaAbrir([] { return std::optional<QString>(); }),
      EscolheArquivoParaSalvar([] { return std::optional<QString>(); }),
      PerguntaEscala([](QSize, QSize) { return Escala::Mantem; }), s(std::make_unique<Estado>()) {
    s->TamanhoTela = tela;
    s->Pinta = pinta;
    FormCreate(*s);
}

Motor::~Motor() = default;
Motor::Motor(Motor &&) noexcept = default;
Motor &Motor::operator=(Motor &&) noexcept = default;

Falha Motor::Clica(int32_t grupo) {
    const Grupo *g = GrupoDe(grupo);
    if (!g)
        return QStringLiteral("There is no group %1: the groups are numbered 1 to %2, the "
                              "borders %3 to %4, the rosettes Cn %5 + n and Dn %6 + n (n = 1 to "
                              "%7).")
            .arg(grupo)
            .arg(Grupos().size())
            .arg(Frisos().front().numero)
            .arg(Frisos().back().numero)
            .arg(PrimeiraRotacional - 1)
            .arg(PrimeiraDiedral - 1)
            .arg(MaiorOrdemDeRoseta);
    if (Falha f = tessamura::Clica(*s, *g))
        return QStringLiteral("\"%1\" with a %2 x %3 motif: %4.")
            .arg(QString::fromUtf8(g->legenda))
            .arg(s->Image3.width())
            .arg(s->Image3.height())
            .arg(*f);
    s->AvisouQueNaoSegue = false;
    MarcaMudanca(*s);
    return std::nullopt;
}

Falha Motor::Image1MouseDown(Botao botao, int X, int Y) {
    return Image1MouseDown(botao, X, Y, 1, Reta::Nao);
}

Falha Motor::Image1MouseDown(Botao botao, int X, int Y, double pressao, Reta reta) {
    if (botao == Botao::Esquerdo) {
        TerminaTraco(*s);
        ComecaTraco(*s);
        const QPoint ponto(X, Y);
        Percurso &p = s->percursoMiniatura;
        p = Percurso{QPointF(ponto), QPointF(ponto), QPointF(ponto), pressao};
        s->CanetaImage1 = s->CanetaImage3 = ponto;
        s->Escreve = true;
        // Shift+click: a straight segment from where the last stroke ended.
        if (reta != Reta::Nao && s->fimNaMiniatura) {
            p.inicio = QPointF(*s->fimNaMiniatura);
            return ComMemoriaParaDesenhar([&] { return RetaNaMiniatura(ponto, pressao, reta); });
        }
    } else if (botao == Botao::Direito) {
        if (const auto nome = EscolheArquivoParaAbrir())
            return CarregaMotivo(*nome);
    }
    return std::nullopt;
}

// What a change of the motif within `mudancas` may have changed (see Danos).
Danos DanosDe(Estado &s, const std::vector<QRect> &mudancas) {
    if (!s.mapa)
        return DanosDoMotivo(mudancas, s.Image3.size(), s.Image2.size());
    if (s.danos.Vazio())
        s.danos = MapaDeDanos(*s.mapa);
    if (!CopiasSuaves(s))
        return s.danos.Calcula(mudancas, s.Image2.size());
    // A smooth pixel reads the motif pixels within two of its point, and its point lies within a
    // pixel of the one the map names: a change reaches the pixels that show those within three.
    std::vector<QRect> perto;
    perto.reserve(mudancas.size());
    for (const QRect &r : mudancas)
        perto.push_back(r.adjusted(-3, -3, 3, 3) & s.Image3.rect());
    return s.danos.Calcula(perto, s.Image2.size());
}

Falha Motor::Image1MouseMove(int X, int Y) {
    return Image1MouseMove(X, Y, 1, Reta::Nao);
}

Falha Motor::Image1MouseMove(int X, int Y, double pressao, Reta reta) {
    return ComMemoriaParaDesenhar([&] {
        if (s->Escreve && reta != Reta::Nao)
            return RetaNaMiniatura(QPoint(X, Y), pressao, reta);
        if (!s->Escreve)
            return RiscaNaMiniatura(s->CanetaImage1, QPoint(X, Y), {});
        Percurso &p = s->percursoMiniatura;
        p.mouse = QPointF(X, Y);
        p.pen = Suaviza(p.pen, p.mouse, s->caneta.suavizacao);
        const QPoint ate = Rasterizador::PixelDe(p.pen);
        const Rasterizador::Pontas pontas{s->caneta.NaPressao(p.pressao),
                                          s->caneta.NaPressao(pressao)};
        p.pressao = pressao;
        return RiscaNaMiniatura(s->CanetaImage1, ate, pontas);
    });
}

// A stroke on the thumbnail made one straight segment: what it has laid so far is taken back,
// and the segment from its start to `ate` laid instead.
Falha Motor::RetaNaMiniatura(QPoint ate, double pressao, Reta reta) {
    Percurso &p = s->percursoMiniatura;
    p.mouse = p.pen = QPointF(Restringe(p.inicio, QPointF(ate), reta));
    p.pressao = pressao;
    const QPoint fim = Rasterizador::PixelDe(p.pen);
    std::vector<QRect> retirado = s->tracoMotivo.Retrai();
    QRect risco;
    for (const QRect &r : s->tracoMiniatura.Retrai())
        risco |= r;
    const Ponta ponta = s->caneta.NaPressao(pressao);
    Falha f = RiscaNaMiniatura(Rasterizador::PixelDe(p.inicio), fim,
                               Rasterizador::Pontas{ponta, ponta}, &retirado);
    s->UltimoRisco |= risco;
    return f;
}

Falha Motor::RiscaNaMiniatura(QPoint de, QPoint ate, std::optional<Rasterizador::Pontas> pontas,
                              const std::vector<QRect> *retirado) {
    s->UltimoRisco = QRect();
    s->UltimaMudancaNaTela = QRegion();
    Mudancas mudancas;
    if (retirado)
        for (const QRect &r : *retirado)
            mudancas.Marca(r);
    if (s->Escreve) {
        s->CanetaImage1 = s->CanetaImage3 = ate;
        const Caneta &c = s->caneta;
        const Rasterizador::Pontas extremos = pontas.value_or(Rasterizador::Iguais(c));
        s->rasterMotivo.Segmento(
            c, de, ate, s->Image3.size(),
            [&](int32_t x, int32_t y, uint8_t a) {
                if (s->tracoMotivo.Cobre(x, y, a, c))
                    mudancas.Marca(x, y);
            },
            extremos);
        QRect &risco = s->UltimoRisco;
        s->rasterMiniatura.Segmento(
            c, de, ate, s->Image1.size(),
            [&](int32_t x, int32_t y, uint8_t a) {
                if (s->tracoMiniatura.Cobre(x, y, a, c))
                    risco |= QRect(x, y, 1, 1);
            },
            extremos);
        if (!mudancas.Vazia() || !risco.isEmpty())
            MarcaMudanca(*s);
    }
    // Where the canvas already shows the pattern, only what the segment changed needs a rebuild,
    // and a move that drew nothing changed nothing.
    if (s->TelaEmDia && mudancas.Vazia())
        return std::nullopt;
    return SegueOMotivo(mudancas.Retangulos());
}

Falha Motor::SegueOMotivo(const std::vector<QRect> &mudancas) {
    if (s->TelaEmDia) {
        try {
            const Danos d = DanosDe(*s, mudancas);
            RecompoeDanos(*s, d);
            s->UltimaMudancaNaTela = d.naTela;
            return std::nullopt;
        } catch (const std::bad_alloc &) {
            // No memory for the bookkeeping: the whole rebuild needs none.
        }
    }
    const Falha f = DesenvolveAtual();
    if (s->TelaEmDia)
        s->UltimaMudancaNaTela = QRegion(s->Image2.rect());
    return f;
}

Falha Motor::Image1MouseUp() {
    // A smoothed pen catches up with the mouse before the stroke ends.
    Falha f;
    Percurso &p = s->percursoMiniatura;
    if (s->Escreve && p.pen != p.mouse) {
        const QPoint ate = Rasterizador::PixelDe(p.mouse);
        p.pen = p.mouse;
        const Ponta ponta = s->caneta.NaPressao(p.pressao);
        f = ComMemoriaParaDesenhar([&] {
            return RiscaNaMiniatura(s->CanetaImage1, ate, Rasterizador::Pontas{ponta, ponta});
        });
    }
    TerminaTraco(*s);
    return f;
}

Falha Motor::Image2MouseDown(Botao botao, int X, int Y) {
    return Image2MouseDown(botao, QPointF(X, Y));
}

Falha Motor::Image2MouseDown(Botao botao, QPointF ponto, double pressao, Reta reta) {
    if (botao == Botao::Esquerdo) {
        TerminaTraco(*s);
        ComecaTraco(*s);
        Percurso &p = s->percursoTela;
        p = Percurso{ponto, ponto, ponto, pressao};
        s->CanetaImage2 = ponto;
        s->EscreveNaTela = true;
        // Shift+click: a straight segment from where the last stroke ended.
        if (reta != Reta::Nao && s->fimNaTela) {
            p.inicio = *s->fimNaTela;
            return ComMemoriaParaDesenhar([&] { return RetaNaTela(ponto, pressao, reta); });
        }
        return std::nullopt;
    }
    if (botao != Botao::Direito)
        return std::nullopt;
    if (const auto nome = EscolheArquivoParaSalvar())
        return SalvaTela(*nome);
    return std::nullopt;
}

Falha Motor::Image2MouseMove(int X, int Y) {
    return Image2MouseMove(QPointF(X, Y));
}

Falha Motor::Image2MouseMove(QPointF ponto, double pressao, Reta reta) {
    return ComMemoriaParaDesenhar([&] {
        s->UltimoRisco = QRect();
        s->UltimaMudancaNaTela = QRegion();
        if (!s->EscreveNaTela)
            return Falha();
        if (reta != Reta::Nao)
            return RetaNaTela(ponto, pressao, reta);
        Percurso &p = s->percursoTela;
        p.mouse = ponto;
        p.pen = Suaviza(p.pen, ponto, s->caneta.suavizacao);
        const Rasterizador::Pontas pontas{s->caneta.NaPressao(p.pressao),
                                          s->caneta.NaPressao(pressao)};
        p.pressao = pressao;
        const QPointF de = s->CanetaImage2;
        s->CanetaImage2 = p.pen;
        return RiscaNaTela(de, p.pen, pontas);
    });
}

// A stroke on the canvas made one straight segment: what it has laid so far is taken back, and
// the segment from its start to `ate` laid instead.
Falha Motor::RetaNaTela(QPointF ate, double pressao, Reta reta) {
    Percurso &p = s->percursoTela;
    p.mouse = p.pen = s->CanetaImage2 = Restringe(p.inicio, ate, reta);
    p.pressao = pressao;
    const std::vector<QRect> retirado = s->tracoMotivo.Retrai();
    for (const QRect &r : s->tracoMiniatura.Retrai())
        s->UltimoRisco |= r;
    const Ponta ponta = s->caneta.NaPressao(pressao);
    return RiscaNaTela(p.inicio, p.pen, {ponta, ponta}, &retirado);
}

Falha Motor::RiscaNaTela(QPointF de, QPointF ate, const Rasterizador::Pontas &pontas,
                         const std::vector<QRect> *retirado) {
    if (!s->Pinta || s->Tela().isNull() || s->Image3.isNull())
        return std::nullopt;
    const Caneta &c = s->caneta;
    const QRect miniatura = s->Image1.rect();
    Mudancas mudancas;
    if (retirado)
        for (const QRect &r : *retirado)
            mudancas.Marca(r);
    QRect &risco = s->UltimoRisco;
    const auto noMotivo = [&](int32_t x, int32_t y, uint8_t a) {
        if (!s->tracoMotivo.Cobre(x, y, a, c))
            return;
        mudancas.Marca(x, y);
        // The thumbnail shows the motif's corner: the pixel changes there too.
        if (miniatura.contains(x, y) && s->tracoMiniatura.Cobre(x, y, a, c))
            risco |= QRect(x, y, 1, 1);
    };
    // A copy by whole steps shows each motif pixel once: each covered canvas pixel goes into the
    // motif pixel it shows. A turned copy shows the motif through a rounding that shows some
    // pixels twice and some never, so the segment is carried into the motif by the copy's
    // motion and laid there once, whole. Where the construction shows a pixel away from its
    // copy's point (a seam closed with its neighbour's pixel, a read held at the motif's edge),
    // that canvas pixel takes the pen as a copy by whole steps does, or the stroke would pass it
    // by there. A hexagonal cell shown exactly has come through several rounded copies, so along
    // the stroke's edge the pixels it shows may stand a pixel in or out of where the carried
    // segment lays it, and a pixel under the pen would show the motif as it was between dark
    // neighbours: there every canvas pixel that the pen covers whole also takes it into the pixel
    // it shows (a soft edge's part coverage would speckle the other copies' edges). A rosette
    // rounds once, the smooth sampler not at all: they show the carried segment alone.
    const CopiasDoPadrao *copias = CopiasAtuais(*s);
    const bool tambemOMostrado =
        FamiliaDe(*GrupoDe(s->Orbifold)) == Familia::Hexagonais && !CopiasSuaves(*s);
    // The coverage of a pixel the pen covers whole, at the pen's opacity there (the lesser of
    // its ends' under pressure).
    const uint8_t inteira =
        Opaco(CoberturaTotal, std::min(pontas.de.opacidade, pontas.ate.opacidade));
    std::vector<Movimento> giradas;
    const auto cobre = [&](int32_t x, int32_t y, uint8_t a) {
        const std::optional<QPoint> p = PixelDoMotivo(*s, x, y);
        if (!p)
            return;
        if (copias) {
            const std::optional<Movimento> m = copias->NoPixel(x, y);
            if (m && !PorPassosInteiros(*m)) {
                if (std::find(giradas.begin(), giradas.end(), *m) == giradas.end())
                    giradas.push_back(*m);
                const PontoR q = (*m)({double(x), double(y)});
                if (!(tambemOMostrado && a >= inteira) && std::abs(q.x - p->x()) <= ForaDaCopia &&
                    std::abs(q.y - p->y()) <= ForaDaCopia)
                    return;
            }
        }
        noMotivo(p->x(), p->y(), a);
    };
    // On the canvas, where the pen lands between pixels on a zoomed view, the thin pen draws
    // from the pixel each point lies in; a wider one measures from the points as they are.
    if (c.Fina())
        s->rasterTela.Segmento(c, Rasterizador::PixelDe(de), Rasterizador::PixelDe(ate),
                               s->Image2.size(), cobre, pontas);
    else
        s->rasterTela.Segmento(c, de, ate, s->Image2.size(), cobre, pontas);
    for (const Movimento &m : giradas) {
        const PontoR d = m({double(de.x()), double(de.y())}),
                     a = m({double(ate.x()), double(ate.y())});
        s->rasterMotivo.Segmento(c, QPointF(d.x, d.y), QPointF(a.x, a.y), s->Image3.size(),
                                 noMotivo, pontas);
    }
    if (mudancas.Vazia())
        return std::nullopt;
    MarcaMudanca(*s);
    return SegueOMotivo(mudancas.Retangulos());
}

Falha Motor::Image2MouseUp() {
    // A smoothed pen catches up with the mouse before the stroke ends.
    Falha f;
    Percurso &p = s->percursoTela;
    if (s->EscreveNaTela && p.pen != p.mouse) {
        const QPointF de = s->CanetaImage2;
        p.pen = s->CanetaImage2 = p.mouse;
        const Ponta ponta = s->caneta.NaPressao(p.pressao);
        f = ComMemoriaParaDesenhar([&] {
            s->UltimoRisco = QRect();
            s->UltimaMudancaNaTela = QRegion();
            return RiscaNaTela(de, p.mouse, Rasterizador::Pontas{ponta, ponta});
        });
    }
    TerminaTraco(*s);
    return f;
}

Falha Motor::PreencheNaTela(QPointF ponto, const OpcoesDePreenchimento &opcoes) {
    TerminaTraco(*s);
    s->UltimoRisco = QRect();
    s->UltimaMudancaNaTela = QRegion();
    const QPoint p = Rasterizador::PixelDe(ponto);
    if (!s->Pinta || s->Image2.isNull() || s->Image3.isNull() || !s->Image2.rect().contains(p))
        return std::nullopt;
    // White that no copy reaches is no motif pixel: nothing to fill.
    const std::optional<QPoint> semente = PixelDoMotivo(*s, p.x(), p.y());
    if (!semente)
        return std::nullopt;
    if (Falha f = GrandeDemaisParaPreencher(s->Image3))
        return f;
    return ComMemoriaParaDesenhar([&] {
        const std::shared_ptr<const Vizinhanca> v = VizinhancaDoPadrao(*s);
        return PintaRegiao(AchaRegiao(*v, s->Image3, *semente, opcoes));
    });
}

Falha Motor::PreencheNaMiniatura(int X, int Y, const OpcoesDePreenchimento &opcoes) {
    TerminaTraco(*s);
    s->UltimoRisco = QRect();
    s->UltimaMudancaNaTela = QRegion();
    if (!s->Image1.rect().contains(X, Y) || !s->Image3.rect().contains(X, Y))
        return std::nullopt;
    if (Falha f = GrandeDemaisParaPreencher(s->Image3))
        return f;
    return ComMemoriaParaDesenhar([&] {
        const QImage &motivo = s->Image3;
        const Vizinhanca v =
            Vizinhanca::DoMotivo(motivo.width(), motivo.height(),
                                 motivo.bytesPerLine() / qsizetype(sizeof(QRgb)), false);
        return PintaRegiao(AchaRegiao(v, motivo, QPoint(X, Y), opcoes));
    });
}

Falha Motor::PintaRegiao(const RegiaoDePreenchimento &regiao) {
    const int32_t opacidade =
        std::clamp(s->caneta.opacidade, Caneta::OpacidadeMinima, Caneta::OpacidadeMaxima);
    const auto a = uint8_t(std::nearbyint(255.0L * opacidade / 100));
    // Each pixel of the region is laid once, at the one coverage, over the colour it had: what a
    // stroke lays, in bulk. The thumbnail shows the motif's corner, which changes there too.
    Mudanca m;
    m.motivo = CobreRegiao(regiao, s->Image3, s->caneta.cor, a);
    try {
        m.miniatura = CobreRegiao(regiao, s->Image1, s->caneta.cor, a);
    } catch (const std::bad_alloc &) {
        // Half a fill is no change: the motif goes back as it was.
        for (Traco::Ladrilho &l : m.motivo)
            TrocaLadrilho(l, s->Image3);
        throw;
    }
    if (m.motivo.empty())
        return std::nullopt;
    MudancasDoPreenchimento mudancas;
    for (const Traco::Ladrilho &l : m.motivo)
        mudancas.Junta(l.mudou);
    for (const Traco::Ladrilho &l : m.miniatura)
        s->UltimoRisco |= l.mudou;
    MarcaMudanca(*s);
    const Falha f = SegueOMotivo(mudancas.Retangulos());
    s->historico.Registra(std::move(m));
    // A colour filled with is a colour drawn with.
    s->caneta.LembraCor(s->caneta.cor);
    return f;
}

void Motor::DefineCaneta(const Caneta &caneta) {
    s->caneta = caneta;
    s->caneta.Limita();
}

const Caneta &Motor::CanetaAtual() const {
    return s->caneta;
}

namespace {

std::optional<QRgb> CorEm(const QImage &imagem, int X, int Y) {
    if (imagem.isNull() || !imagem.rect().contains(X, Y))
        return std::nullopt;
    return reinterpret_cast<const QRgb *>(imagem.constScanLine(Y))[X] | 0xFF000000u;
}

} // namespace

std::optional<QRgb> Motor::CorDaMiniatura(int X, int Y) const {
    return CorEm(s->Image1, X, Y);
}

std::optional<QRgb> Motor::CorDaTela(int X, int Y) const {
    return CorEm(s->Image2, X, Y);
}

std::optional<QPoint> Motor::PixelDoMotivoNaTela(int X, int Y) const {
    if (s->Image2.isNull() || !s->Image2.rect().contains(X, Y) || s->Image3.isNull())
        return std::nullopt;
    return PixelDoMotivo(*s, X, Y);
}

QSize Motor::TamanhoDaTelaAtual() const {
    return s->TamanhoTela;
}

Falha Motor::MudaTamanhoDaTela(QSize tamanho) {
    const auto lados = [](QSize t) {
        return QStringLiteral("%1 x %2").arg(t.width()).arg(t.height());
    };
    if (tamanho.width() < MenorLadoDaTela || tamanho.height() < MenorLadoDaTela ||
        tamanho.width() > MaiorLadoDaTela || tamanho.height() > MaiorLadoDaTela)
        return QStringLiteral("A canvas of %1 cannot be had: each side is from %2 to %3 pixels.")
            .arg(lados(tamanho))
            .arg(MenorLadoDaTela)
            .arg(MaiorLadoDaTela);
    if (tamanho == s->TamanhoTela)
        return std::nullopt;
    TerminaTraco(*s);
    // Everything the new size needs is had before anything changes: the canvas, the map of the
    // part of the cell it shows, the cell. A size the memory cannot hold leaves all as it was.
    const QSize antes = s->TamanhoTela;
    QImage tela;
    std::shared_ptr<const Mapa> mapa;
    QImage bitmap = s->Bitmap;
    Falha f;
    try {
        if (s->Pinta) {
            tela = QImage(tamanho, QImage::Format_RGB32);
            if (tela.isNull())
                f = SemMemoriaParaATela(tamanho);
        }
        if (!f && s->mapa) {
            s->TamanhoTela = tamanho;
            f = MapaPara(*s, s->Image3, &mapa);
            s->TamanhoTela = antes;
        }
        if (!f && mapa && mapa->Inteiro() && s->Pinta && bitmap.size() != mapa->celula) {
            bitmap = NovaCelula(mapa->celula);
            if (bitmap.isNull())
                f = QStringLiteral("there is not enough memory for the %1 x %2 cell")
                        .arg(mapa->celula.width())
                        .arg(mapa->celula.height());
        }
    } catch (const std::bad_alloc &) {
        s->TamanhoTela = antes;
        f = SemMemoriaParaATela(tamanho);
    }
    if (f)
        return QStringLiteral("The canvas stays %1: %2.").arg(lados(antes), *f);
    s->TamanhoTela = tamanho;
    const bool pintada = !s->Image2.isNull();
    s->Image2 = std::move(tela);
    if (!s->Image2.isNull())
        s->Image2.fill(Branco);
    if (mapa) {
        TrocaMapa(*s, std::move(mapa));
        s->Bitmap = std::move(bitmap);
    }
    s->UltimoRisco = QRect();
    s->UltimaMudancaNaTela = QRegion(QRect(QPoint(0, 0), tamanho));
    // The document keeps the size: a change to save, though not one to undo.
    MarcaMudanca(*s);
    PadraoMudou(*s);
    // A canvas that was still blank stays blank until the first press.
    if (pintada)
        return tessamura::DesenvolveAtual(*s, true);
    s->Image2 = QImage();
    return std::nullopt;
}

Falha Motor::TrocaTraco(Mudanca &m) {
    std::vector<QRect> mudancas;
    for (Traco::Ladrilho &l : m.motivo) {
        TrocaLadrilho(l, s->Image3);
        if (!l.mudou.isEmpty())
            mudancas.push_back(l.mudou);
    }
    s->UltimoRisco = QRect();
    for (Traco::Ladrilho &l : m.miniatura) {
        TrocaLadrilho(l, s->Image1);
        s->UltimoRisco |= l.mudou;
    }
    s->UltimaMudancaNaTela = QRegion();
    return SegueOMotivo(mudancas);
}

Falha Motor::TrocaInteira(Mudanca &m, bool *trocou) {
    if (s->Pinta && s->Tela().isNull())
        return SemMemoriaParaATela(s->TamanhoTela);
    // While the pattern is still the one of this side of the change, the other side comes back
    // whole, its pattern with it; after a group press, its motif comes back into that group, as
    // a load would bring it.
    const bool mesmoPadrao = s->Orbifold == m.grupoDeste && s->mapa == m.mapaDeste;
    std::shared_ptr<const Mapa> mapa = s->mapa;
    Tamanhos t{s->Larg, s->Alt, s->Lado};
    int32_t grupo = s->Orbifold;
    if (mesmoPadrao) {
        mapa = m.mapa;
        t = m.tamanhos;
        grupo = m.grupo; // an opened document brought its own pattern
    } else if (s->mapa && !MapaServe(*s, *s->mapa, m.motivoInteiro)) {
        if (Falha f = MapaPara(*s, m.motivoInteiro, &mapa))
            return f;
    }
    Mudanca outro = LadoAnterior(*s);
    *trocou = true;
    s->Image3 = std::move(m.motivoInteiro);
    s->Original = std::move(m.original);
    s->Orbifold = grupo;
    s->Larg = t.Larg;
    s->Alt = t.Alt;
    s->Lado = t.Lado;
    TrocaMapa(*s, std::move(mapa));
    if (mesmoPadrao)
        s->Image1 = std::move(m.miniaturaInteira);
    else
        DesenhaMotivoNaMiniatura(*s);
    m = std::move(outro);
    m.grupoDeste = s->Orbifold;
    m.mapaDeste = s->mapa;
    s->AvisouQueNaoSegue = false;
    PadraoMudou(*s);
    s->UltimoRisco = s->Image1.rect();
    s->UltimaMudancaNaTela = QRegion(QRect(QPoint(0, 0), s->TamanhoTela));
    return SegueOutroMotivo(*s);
}

Falha Motor::Troca(Mudanca &m, bool *trocou) {
    if (!m.inteira) {
        *trocou = true; // a stroke's tiles always swap; only the rebuild after them can fail
        return TrocaTraco(m);
    }
    return TrocaInteira(m, trocou);
}

Falha Motor::Desfaz() {
    return Volta(true);
}

Falha Motor::Refaz() {
    return Volta(false);
}

Falha Motor::Volta(bool desfaz) {
    TerminaTraco(*s);
    Historico &h = s->historico;
    if (desfaz ? !h.PodeDesfazer() : !h.PodeRefazer())
        return std::nullopt;
    Mudanca m = desfaz ? h.TiraUltimaFeita() : h.TiraUltimaDesfeita();
    bool trocou = false;
    const Falha f = Troca(m, &trocou);
    // Swapped, the change stands on its other side; not swapped, where it stood.
    if (trocou == desfaz)
        h.Desfeita(std::move(m));
    else
        h.Refeita(std::move(m));
    if (trocou)
        MarcaMudanca(*s);
    if (f)
        return (desfaz ? QStringLiteral("Cannot undo: %1.") : QStringLiteral("Cannot redo: %1."))
            .arg(*f);
    return std::nullopt;
}

bool Motor::PodeDesfazer() const {
    return s->historico.PodeDesfazer() || !s->tracoMotivo.Vazio() || !s->tracoMiniatura.Vazio();
}

bool Motor::PodeRefazer() const {
    return s->historico.PodeRefazer();
}

qint64 Motor::MemoriaDoHistorico() const {
    return s->historico.Bytes();
}

Falha Motor::NovoMotivo(std::optional<QSize> tamanho) {
    TerminaTraco(*s);
    QImage novo;
    if (tamanho) {
        const auto lado = [](int v) { return v >= MenorLadoNovo && v <= MaiorLadoNovo; };
        if (!lado(tamanho->width()) || !lado(tamanho->height()))
            return QStringLiteral("A new motif is %1 to %2 pixels each way, not %3 x %4.")
                .arg(MenorLadoNovo)
                .arg(MaiorLadoNovo)
                .arg(tamanho->width())
                .arg(tamanho->height());
        novo = QImage(*tamanho, QImage::Format_RGB32);
        if (novo.isNull())
            return QStringLiteral("There is not enough memory for a %1 x %2 motif.")
                .arg(tamanho->width())
                .arg(tamanho->height());
        novo.fill(Branco);
    } else {
        novo = MotivoInicial();
    }
    Mudanca antes = LadoAnterior(*s);
    s->Image3 = novo;
    s->Original = novo;
    // The current group pressed again, sized for the new motif.
    if (Falha f = tessamura::Clica(*s, GrupoAtual())) {
        s->Image3 = std::move(antes.motivoInteiro);
        s->Original = std::move(antes.original);
        return QStringLiteral("Cannot start a %1 x %2 motif: %3.")
            .arg(novo.width())
            .arg(novo.height())
            .arg(*f);
    }
    s->AvisouQueNaoSegue = false;
    MarcaMudanca(*s);
    Registra(*s, std::move(antes));
    return std::nullopt;
}

Falha Motor::DesenvolveAtual() {
    const Falha f = tessamura::DesenvolveAtual(*s);
    if (!f || s->AvisouQueNaoSegue)
        return std::nullopt;
    s->AvisouQueNaoSegue = true;
    return QStringLiteral("The pattern cannot follow the pen: %1. Press a group button to try "
                          "again.")
        .arg(*f);
}

Falha Motor::TrocaMotivo(QImage &motivo) {
    TerminaTraco(*s);
    if (s->Pinta && s->Tela().isNull())
        return SemMemoriaParaATela(s->TamanhoTela);
    Mudanca antes = LadoAnterior(*s);
    // A motif of another size needs a map of its own (of the part of the cell that the canvas
    // shows, as any map); without the memory for it, nothing changes.
    if (s->mapa && !MapaServe(*s, *s->mapa, motivo)) {
        std::shared_ptr<const Mapa> mapa;
        if (Falha f = MapaPara(*s, motivo, &mapa))
            return f;
        TrocaMapa(*s, std::move(mapa));
    }
    s->Image3 = std::move(motivo);
    s->Original = s->Image3;
    MarcaMudanca(*s);
    s->AvisouQueNaoSegue = false;
    Registra(*s, std::move(antes));
    DesenhaMotivoNaMiniatura(*s);
    // Toro's cell is the motif: its lines move with the motif's size.
    PadraoMudou(*s);
    return SegueOutroMotivo(*s);
}

Escala Motor::OfereceReducao(QSize tamanho, QSize *reduzido) {
    *reduzido = TamanhoQueCabe(tamanho, CaixaDoMotivo);
    return *reduzido == tamanho ? Escala::Mantem : PerguntaEscala(tamanho, *reduzido);
}

Falha Motor::CarregaMotivo(const QString &nome) {
    return CarregaMotivo(nome, nullptr);
}

Falha Motor::CarregaMotivo(const QString &nome, bool *documento) {
    if (documento)
        *documento = false;
    ImagemAberta aberta;
    if (EhOpenRaster(nome)) {
        OpenRasterLido lido;
        if (Falha f = LeOpenRaster(nome, &lido))
            return QStringLiteral("Cannot open \"%1\": %2.").arg(nome, *f);
        if (lido.documento) {
            if (Falha f = AbreDocumento(std::move(*lido.documento)))
                return QStringLiteral("Cannot open \"%1\": %2.").arg(nome, *f);
            if (documento)
                *documento = true;
            return std::nullopt;
        }
        // Another program's file: its picture, loaded as any picture is.
        aberta.nome = nome;
        aberta.formato = "ora";
        aberta.tamanho = lido.imagem.size();
        aberta.contexto = QStringLiteral("%1");
        aberta.inteira = std::move(lido.imagem);
    } else if (Falha f = AbreImagem(nome, &aberta)) {
        // The header first: the offer to shrink a large picture comes before any of its pixels
        // is decoded, and the answer says how far they need to be.
        return QStringLiteral("Cannot load \"%1\": %2.").arg(nome, *f);
    }
    return CarregaAberta(aberta);
}

Falha Motor::CarregaAberta(const ImagemAberta &aberta) {
    const QString &nome = aberta.nome;
    QSize reduzido;
    const Escala resposta = OfereceReducao(aberta.tamanho, &reduzido);
    if (resposta == Escala::Cancela)
        return std::nullopt;
    QImage motivo;
    if (Falha f = DecodificaImagem(aberta, resposta == Escala::Reduz ? reduzido : QSize(), &motivo))
        return QStringLiteral("Cannot load \"%1\": %2.").arg(nome, *f);
    if (Falha f = TrocaMotivo(motivo))
        return QStringLiteral("Cannot load \"%1\": %2.").arg(nome, *f);
    return std::nullopt;
}

Falha Motor::Abre(const QString &nome, bool *documento) {
    return CarregaMotivo(nome, documento);
}

Documento Motor::DocumentoAtual() const {
    Documento d;
    d.motivo = s->Image3;
    d.original = s->Original;
    d.grupo = s->Orbifold;
    d.tamanhos = {s->Larg, s->Alt, s->Lado};
    d.caneta = s->caneta;
    d.tela = s->TamanhoTela;
    d.suaveRosetas = Suave(Familia::Rosetas);
    d.suaveHexagonais = Suave(Familia::Hexagonais);
    return d;
}

Falha Motor::AbreDocumento(Documento d) {
    TerminaTraco(*s);
    const Grupo *g = GrupoDe(d.grupo);
    if (!g)
        return QStringLiteral("its pattern, number %1, is not one that Tessamura makes")
            .arg(d.grupo);
    if (d.motivo.isNull() || d.original.size() != d.motivo.size())
        return QStringLiteral("its motif is missing, or its eraser's picture is another size");
    d.motivo = d.motivo.convertToFormat(QImage::Format_RGB32);
    d.original = d.original.convertToFormat(QImage::Format_RGB32);
    if (d.motivo.isNull() || d.original.isNull())
        return SemMemoria(d.motivo.size());
    if (s->Pinta && s->Tela().isNull())
        return SemMemoriaParaATela(s->TamanhoTela);
    // The canvas's size first, which no undo takes back, as a change of size made by hand.
    const QSize telaAntes = s->TamanhoTela;
    if (s->Pinta && d.tela.isValid() && d.tela != telaAntes)
        if (Falha f = MudaTamanhoDaTela(d.tela))
            return f;
    // The way turned copies are sampled, which no undo takes back either, before the press
    // that shows them.
    for (const auto &[f, suave] : {std::pair{Familia::Rosetas, d.suaveRosetas},
                                   std::pair{Familia::Hexagonais, d.suaveHexagonais}})
        if (suave && *suave != Suave(f))
            if (Falha falha = DefineSuave(f, *suave))
                return falha;
    Mudanca antes = LadoAnterior(*s);
    s->Image3 = std::move(d.motivo);
    s->Original = std::move(d.original);
    // The pattern pressed as its last press did, with the sizes it set: the canvas comes back
    // as it was, whatever size the motif has had since.
    if (Falha f = tessamura::Clica(*s, *g, d.tamanhos)) {
        s->Image3 = std::move(antes.motivoInteiro);
        s->Original = std::move(antes.original);
        MudaTamanhoDaTela(telaAntes);
        return f;
    }
    if (!g->Desenvolve) {
        // Toro's press sets no sizes; the ones the document kept stay for what follows.
        s->Larg = d.tamanhos.Larg;
        s->Alt = d.tamanhos.Alt;
        s->Lado = d.tamanhos.Lado;
    }
    Caneta c = d.caneta;
    c.Limita();
    s->caneta = c;
    s->AvisouQueNaoSegue = false;
    Registra(*s, std::move(antes));
    MarcaMudanca(*s);
    // What is shown is what the document holds.
    s->Alterado = false;
    s->UltimoRisco = s->Image1.rect();
    s->UltimaMudancaNaTela = QRegion(QRect(QPoint(0, 0), s->TamanhoTela));
    return std::nullopt;
}

QImage Motor::PadraoMostrado() const {
    if (s->Pinta && !s->Image2.isNull())
        return s->Image2;
    ParteMostrada parte;
    if (const_cast<Motor *>(this)->ParteQueMostra(s->TamanhoTela.width(), s->TamanhoTela.height(),
                                                  &parte))
        return {};
    QImage celula(parte.largura(), parte.altura(), QImage::Format_RGB32);
    QImage tela(s->TamanhoTela, QImage::Format_RGB32);
    if (celula.isNull() || tela.isNull())
        return {};
    for (int32_t y = 0; y < parte.altura(); ++y)
        parte.Linha(y, reinterpret_cast<QRgb *>(celula.scanLine(y)));
    tela.fill(Branco);
    Tessamura(tela, celula);
    return tela;
}

Falha Motor::SalvaDocumento(const QString &nome) {
    TerminaTraco(*s);
    if (Falha f = GravaOpenRaster(DocumentoAtual(), PadraoMostrado(), nome))
        return QStringLiteral("Cannot save \"%1\": %2.").arg(nome, *f);
    s->Alterado = false;
    return std::nullopt;
}

void Motor::MarcaAlterado() {
    MarcaMudanca(*s);
}

uint64_t Motor::Versao() const {
    return s->Versao;
}

Falha Motor::UsaMotivo(QImage motivo) {
    if (motivo.isNull() || motivo.format() != QImage::Format_RGB32)
        return QStringLiteral("The motif must be an opaque picture of at least one pixel.");
    if (Falha f = TrocaMotivo(motivo))
        return QStringLiteral("Cannot use the %1 x %2 motif: %3.")
            .arg(motivo.width())
            .arg(motivo.height())
            .arg(*f);
    return std::nullopt;
}

Falha Motor::SalvaTela(const QString &nome) {
    if (!s->Pinta)
        return QStringLiteral("Cannot save \"%1\": this engine shows no canvas.").arg(nome);
    if (s->Tela().isNull())
        return QStringLiteral("Cannot save \"%1\": %2.")
            .arg(nome, *SemMemoriaParaATela(s->TamanhoTela));
    if (Falha f = SalvaBmp(s->Image2, nome))
        return QStringLiteral("Cannot save \"%1\": %2.").arg(nome, *f);
    return std::nullopt;
}

namespace {

// The tile of a border or a rosette: the border's cell, or the square around the rosette's disc.
Falha Ladrilho(const Estado &s, const Grupo &g, QImage *celula) {
    Tamanhos t{s.Larg, s.Alt, s.Lado};
    const QSize tamanho = g.Dimensiona(t);
    std::shared_ptr<const Mapa> inteiro;
    if (Falha f = ConstroiMapa(g, t, tamanho, tamanho, s.Image3, &inteiro))
        return f;
    QImage feita;
    if (Falha f = RecolheCelula(s, *inteiro, feita))
        return f;
    *celula = std::move(feita);
    return std::nullopt;
}

// The whole cell or tile, gathered, through the smooth sampler when the pattern's choice is
// smooth: a rosette's tile is the square round its disc, laid out for its own size.
void SuavizaCelula(Estado &s, QImage &celula) {
    if (!CopiasSuaves(s))
        return;
    const std::shared_ptr<const CopiasDoPadrao> copias =
        CopiasDoGrupo(*GrupoDe(s.Orbifold), {s.Larg, s.Alt, s.Lado}, celula.size());
    if (!copias)
        return;
    celula.detach();
    QRgb *unidade = reinterpret_cast<QRgb *>(celula.bits());
    const qsizetype passo = celula.bytesPerLine() / qsizetype(sizeof(QRgb));
    EmFaixas(celula.height(), [&](int32_t de, int32_t ate) {
        SuavizaLinhas(s, *copias, unidade, passo, de, ate, 0, celula.width());
    });
}

} // namespace

Falha Motor::DefineSuave(Familia f, bool suave) {
    if (s->suave[int(f)] == suave)
        return std::nullopt;
    s->suave[int(f)] = suave;
    if (FamiliaAtual() != f || !s->TelaEmDia)
        return std::nullopt;
    return tessamura::DesenvolveAtual(*s, true);
}

bool Motor::Suave(Familia f) const {
    return s->suave[int(f)];
}

std::optional<Familia> Motor::FamiliaAtual() const {
    return FamiliaDe(GrupoAtual());
}

Falha Motor::CelulaCompleta(QImage *celula) {
    const Grupo &g = GrupoAtual();
    // A group without a construction paves with the motif itself.
    if (!g.Desenvolve) {
        *celula = s->Image3;
        return std::nullopt;
    }
    if (g.disposicao != Disposicao::Pavimento) {
        if (Falha f = Ladrilho(*s, g, celula))
            return f;
        SuavizaCelula(*s, *celula);
        return std::nullopt;
    }
    const Mapa &mapa = *s->mapa;
    if (mapa.Inteiro()) {
        if (Falha f = RecolheCelula(*s, mapa, s->Bitmap))
            return f;
        *celula = s->Bitmap;
        SuavizaCelula(*s, *celula);
        return std::nullopt;
    }
    // Made whole only here, and not kept: the rebuilds need only the part they show.
    std::shared_ptr<const Mapa> inteiro;
    if (Falha f = ConstroiMapa(g, TamanhosDoBotao(), mapa.celula, mapa.celula, s->Image3, &inteiro))
        return f;
    QImage feita;
    if (Falha f = RecolheCelula(*s, *inteiro, feita))
        return f;
    SuavizaCelula(*s, feita);
    *celula = std::move(feita);
    return std::nullopt;
}

Falha Motor::SalvaTile(const QString &nome) {
    const QString arquivo =
        QFileInfo(nome).suffix().isEmpty() ? nome + QStringLiteral(".png") : nome;
    QImage tile;
    if (Falha f = CelulaCompleta(&tile))
        return QStringLiteral("Cannot save the tile \"%1\": %2.").arg(arquivo, *f);
    if (Falha f = SalvaImagem(tile, arquivo))
        return QStringLiteral("Cannot save the tile \"%1\": %2.").arg(arquivo, *f);
    return std::nullopt;
}

// The one place that knows where a picture's part of the cell comes from: the map that the
// press made when it covers the part (it is the same corner of the cell), else the map of the
// part itself.
Falha Motor::ParteQueMostra(qint64 largura, qint64 altura, ParteMostrada *parte) {
    if (largura < 1 || altura < 1)
        return QStringLiteral("a picture needs at least one pixel each way");
    ParteMostrada p;
    if (GrupoAtual().disposicao != Disposicao::Pavimento) {
        LinhasDispostas linhas;
        if (Falha f =
                ParteDisposta(GrupoAtual(), TamanhosDoBotao(), s->Image3, largura, altura, &linhas))
            return f;
        p.largura_ = linhas.largura;
        p.altura_ = linhas.altura;
        p.porLinha_ = std::move(linhas.linha);
    } else if (!GrupoAtual().Desenvolve) {
        p.largura_ = int32_t(std::min<qint64>(largura, s->Image3.width()));
        p.altura_ = int32_t(std::min<qint64>(altura, s->Image3.height()));
    } else {
        const QSize celula = s->mapa->celula;
        const QSize tamanho(int32_t(std::min<qint64>(largura, celula.width())),
                            int32_t(std::min<qint64>(altura, celula.height())));
        std::shared_ptr<const Mapa> mapa = s->mapa;
        if (mapa->indices.largura() < tamanho.width() || mapa->indices.altura() < tamanho.height())
            if (Falha f = MapaDaParte(*s, tamanho, &mapa))
                return f;
        p.mapa_ = std::move(mapa);
        p.largura_ = tamanho.width();
        p.altura_ = tamanho.height();
    }
    p.motivo_ = s->Image3;
    // The copies as the picture lays the pattern out: a rosette's disc in its own middle.
    if (CopiasSuaves(*s))
        p.suave_ = CopiasDoGrupo(GrupoAtual(), TamanhosDoBotao(),
                                 QSize(int32_t(std::min<qint64>(largura, INT32_MAX)),
                                       int32_t(std::min<qint64>(altura, INT32_MAX))));
    *parte = std::move(p);
    return std::nullopt;
}

const QImage &Motor::Motivo() const {
    return s->Image3;
}

const QImage &Motor::Miniatura() const {
    return s->Image1;
}

const QImage &Motor::Tela() const {
    return s->Image2;
}

const Grupo &Motor::GrupoAtual() const {
    return *GrupoDe(s->Orbifold);
}

Tamanhos Motor::TamanhosDoBotao() const {
    return {s->Larg, s->Alt, s->Lado};
}

bool Motor::Escrevendo() const {
    return s->Escreve || s->EscreveNaTela;
}

void Motor::MostraSimetria(bool mostra) {
    s->MostraSimetria = mostra;
    RefazSobreposicao(*s);
}

bool Motor::SimetriaLigada() const {
    return s->MostraSimetria;
}

const QImage &Motor::Sobreposicao() const {
    return s->Sobreposicao;
}

const SimetriaDoPadrao &Motor::Simetria() const {
    return SimetriaAtual(*s);
}

SimetriaDoPadrao Motor::SimetriaNaFigura(qint64 largura, qint64 altura) const {
    const Grupo &g = GrupoAtual();
    if (g.disposicao == Disposicao::Pavimento)
        return SimetriaAtual(*s);
    return SimetriaDisposta(g, TamanhosDoBotao(), largura, altura);
}

QRect Motor::UltimoRisco() const {
    return s->UltimoRisco;
}

QRegion Motor::UltimaMudancaNaTela() const {
    return s->UltimaMudancaNaTela;
}

bool Motor::Alterado() const {
    return s->Alterado;
}

Retrato SondaDoMotor::Retrata(const Motor &m) {
    const Estado &e = *m.s;
    return {e.Orbifold, e.Escreve, e.Alterado, {e.Larg, e.Alt, e.Lado}, e.Bitmap,      e.Image3,
            e.Image1,   e.Image2,  e.mapa,     e.CanetaImage1,          e.CanetaImage3};
}

std::shared_ptr<const Mapa> SondaDoMotor::MapaAtual(const Motor &m) {
    return m.s->mapa;
}

const QImage &SondaDoMotor::CelulaDaTela(const Motor &m) {
    return m.s->Bitmap;
}

} // namespace tessamura
