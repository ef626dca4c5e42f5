#include "engine.h"

#include "lattice_hex.h"
#include "lattice_rect.h"
#include "parte.h"
#include "sobreposicao.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tessamura {

QImage &Estado::Tela() {
    if (Image2.isNull()) {
        Image2 = QImage(TamanhoTela, QImage::Format_RGB32);
        Image2.fill(Branco);
    }
    return Image2;
}

namespace {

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

// A whole cell over 2 GiB is refused before it is asked for: the system may grant such a
// request lazily and then fail, or thrash, only while the map is being made. So is one wider than
// a picture may be, since whoever asks for the whole cell gets it as a picture.
bool CelulaGrandeDemais(QSize tamanho) {
    return qint64(tamanho.width()) * tamanho.height() * 4 > std::numeric_limits<int32_t>::max() ||
           tamanho.width() > std::numeric_limits<int32_t>::max() / 32;
}

// The top-left part of a cell that a canvas of size `tela` shows: the paving starts at (0, 0).
QSize ParteDaTela(QSize celula, QSize tela) {
    return celula.boundedTo(tela);
}

// Runs group g's construction on the motif's indices: the map of the top-left `parte` of a cell
// of size `celula` for the sizes t and `motivo`, with the copies and the record that `s` asks
// for. Null when the memory cannot be had, and for a whole cell over the size that cells may have.
//
// `origens`, when given, are those of a map of the same group, sizes and part for another motif
// (see Memoria): the new map is read through them.
std::shared_ptr<const Mapa> ConstroiMapa(const Estado &s, const Grupo &g, const Tamanhos &t,
                                         QSize celula, QSize parte, const QImage &motivo,
                                         Reservas *reservas = nullptr,
                                         std::shared_ptr<const Matriz> origens = nullptr) {
    // Every index, plus one, must stay below 2^31 for the gather.
    if (motivo.isNull() || parte.isEmpty() || (parte == celula && CelulaGrandeDemais(celula)) ||
        qint64(motivo.bytesPerLine() / 4) * motivo.height() >= qint64(INT32_MAX))
        return nullptr;
    try {
        auto mapa = std::make_shared<Mapa>();
        mapa->indices =
            // ConstroiParte and ParteDasOrigens write every value of it: no need to clear it.
            reservas ? Matriz::Reaproveita(std::move(reservas->mapa), parte.width(), parte.height(),
                                           false)
                     : Matriz::Nova(parte.width(), parte.height());
        if (mapa->indices.Vazia())
            return nullptr;
        mapa->celula = celula;
        mapa->largMotivo = motivo.width();
        mapa->altMotivo = motivo.height();
        mapa->passoMotivo = motivo.bytesPerLine() / qsizetype(sizeof(QRgb));

        Construcao c;
        c.motivo = MotivoDe(motivo, true);
        c.RegistroDestinos = s.RegistroDestinos;
        // A new Matriz holds IndiceVazio throughout: the white of the sizing.
        c.Branco = IndiceVazio;
        c.Larg = t.Larg;
        c.Alt = t.Alt;
        c.Lado = t.Lado;
        Plano plano = mapa->indices.plano();
        if (origens && g.ValorInicial && origens->largura() == parte.width() &&
            origens->altura() == parte.height()) {
            ParteDasOrigens(g, c, *origens, plano);
            mapa->origens = std::move(origens);
            return mapa;
        }
        Memoria *memoria = reservas ? &reservas->trabalho : nullptr;
        ConstroiParte(g, c, celula, plano, memoria);
        if (memoria && !memoria->origens.Vazia())
            mapa->origens = std::make_shared<Matriz>(std::move(memoria->origens));
        return mapa;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

// A map of the current group and sizes for `motivo`, for the part of the cell that the canvas
// shows; null when the memory cannot be had.
std::shared_ptr<const Mapa> MapaPara(Estado &s, const QImage &motivo) {
    const Grupo *g = GrupoDe(s.Orbifold);
    if (!g || !g->Desenvolve || !s.mapa)
        return nullptr;
    const QSize celula = s.mapa->celula;
    return ConstroiMapa(s, *g, {s.Larg, s.Alt, s.Lado}, celula, ParteDaTela(celula, s.TamanhoTela),
                        motivo, &s.reservas, s.mapa->origens);
}

// Puts `mapa` in the state in place of the map there, whose memory is kept for the next map
// when nothing else holds it.
void TrocaMapa(Estado &s, std::shared_ptr<const Mapa> mapa) {
    std::shared_ptr<const Mapa> velho = std::exchange(s.mapa, std::move(mapa));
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

// Makes the map refer to the current motif, after the motif changed its size. False (and no
// map) when the memory cannot be had.
bool AcertaMapa(Estado &s) {
    if (!s.mapa)
        return false;
    if (MapaServe(s, *s.mapa, s.Image3))
        return true;
    std::shared_ptr<const Mapa> mapa = MapaPara(s, s.Image3);
    if (!mapa) {
        s.mapa = nullptr;
        return false;
    }
    TrocaMapa(s, std::move(mapa));
    return true;
}

// Gathers the map, which must hold the whole cell, into Bitmap; false when it cannot be
// allocated.
bool RecolheCelula(Estado &s, const Mapa &mapa) {
    const Matriz &m = mapa.indices;
    const QSize tamanho(m.largura(), m.altura());
    if (s.Bitmap.size() != tamanho || s.Bitmap.format() != QImage::Format_RGB32) {
        s.Bitmap = NovaCelula(tamanho);
        if (s.Bitmap.isNull())
            return false;
    }
    Recolhe(m.Linha(0), m.largura(), reinterpret_cast<const QRgb *>(s.Image3.constBits()),
            reinterpret_cast<QRgb *>(s.Bitmap.bits()), s.Bitmap.bytesPerLine() / 4, m.largura(),
            m.altura(), Branco);
    return true;
}

// The rebuild through the map. A cell that fits the canvas is gathered whole and paved; of a
// larger one the map holds only the part the canvas shows, which is gathered straight into the
// canvas's top-left corner and then repeats across the rest.
//
// `emFaixas`: the gather of a part in row bands on every core, for a press or a load; a
// rebuild of a mouse move allocates nothing.
void Recompoe(Estado &s, bool emFaixas = false) {
    QImage &tela = s.Tela();
    const Mapa &mapa = *s.mapa;
    const Matriz &m = mapa.indices;
    if (QSize(m.largura(), m.altura()) == mapa.celula) {
        if (!RecolheCelula(s, mapa))
            return;
        Tessamura(tela, s.Bitmap);
        return;
    }
    QRgb *destino = reinterpret_cast<QRgb *>(tela.bits());
    const qsizetype passo = tela.bytesPerLine() / 4;
    const int32_t w = std::min(m.largura(), tela.width());
    const int32_t h = std::min(m.altura(), tela.height());
    const QRgb *motivo = reinterpret_cast<const QRgb *>(s.Image3.constBits());
    const auto faixa = [&](int32_t de, int32_t ate) {
        Recolhe(m.Linha(de), m.largura(), motivo, destino + qsizetype(de) * passo, passo, w,
                ate - de, Branco);
    };
    if (emFaixas)
        EmFaixas(h, faixa);
    else
        faixa(0, h);
    Pavimenta(destino, tela.width(), tela.height(), passo, destino, w, h, passo);
}

// The map as a pattern to hold elements against: the whole cell repeats; of a part, only its
// pixels are had.
Padrao PadraoDoMapa(std::shared_ptr<const Mapa> mapa) {
    const Matriz &m = mapa->indices;
    const long long w = m.largura(), h = m.altura();
    const bool inteiro = QSize(int(w), int(h)) == mapa->celula;
    const auto existe = [inteiro, w, h](long long x, long long y) {
        return inteiro || (x >= 0 && y >= 0 && x < w && y < h);
    };
    return {[mapa, existe, inteiro, w, h](long long x, long long y) -> uint32_t {
                if (!existe(x, y))
                    return 0x80000000u; // no motif pixel's index reaches it
                const Matriz &m = mapa->indices;
                return inteiro ? m.Linha(int32_t(((y % h) + h) % h))[((x % w) + w) % w]
                               : m.Linha(int32_t(y))[x];
            },
            existe};
}

// The cell that the canvas repeats, when the canvas has been paved with it whole: the motif for
// Toro, else the cell; null when the canvas shows only part of a larger cell. Before the first
// paving the canvas is blank: a blank cell then.
const QImage *CelulaPavimentada(const Estado &s) {
    const Grupo *g = GrupoDe(s.Orbifold);
    if (!g)
        return nullptr;
    if (s.Image2.isNull()) {
        static QImage branca;
        const QSize celula = SimetriaAtual(const_cast<Estado &>(s)).celula;
        if (celula.isEmpty() || celula.width() > s.TamanhoTela.width() ||
            celula.height() > s.TamanhoTela.height())
            return nullptr;
        if (branca.size() != celula) {
            branca = QImage(celula, QImage::Format_RGB32);
            branca.fill(Branco);
        }
        return &branca;
    }
    if (g->Desenvolve &&
        (!s.mapa || QSize(s.mapa->indices.largura(), s.mapa->indices.altura()) != s.mapa->celula))
        return nullptr;
    const QImage &celula = g->Desenvolve ? s.Bitmap : s.Image3;
    if (celula.isNull() || celula.width() > s.Image2.width() || celula.height() > s.Image2.height())
        return nullptr;
    return &celula;
}

// Copies `de` into `para`, whose memory is kept from one rebuild to the next.
void CopiaPara(const QImage &de, QImage &para) {
    if (para.size() != de.size() || para.format() != QImage::Format_RGB32)
        para = QImage(de.size(), QImage::Format_RGB32);
    for (int y = 0; y < de.height(); ++y)
        std::memcpy(para.scanLine(y), de.constScanLine(y), sizeof(QRgb) * size_t(de.width()));
}

// The canvas with the overlay over it, as the canvas now is. The marks repeat with the cell, so
// over a canvas paved with a cell they are laid over the cell once and paved with it: a stroke's
// rebuild blends a cell, not the whole canvas.
void SobrepoeATela(Estado &s) {
    if (!s.MostraSimetria) {
        s.TelaComSimetria = s.CelulaComSimetria = QImage();
        return;
    }
    const QImage *celula = CelulaPavimentada(s);
    if (celula && s.SobreposicaoDaCelula.size() == celula->size()) {
        CopiaPara(*celula, s.CelulaComSimetria);
        QPainter(&s.CelulaComSimetria).drawImage(0, 0, s.SobreposicaoDaCelula);
        const QSize tela = s.Image2.isNull() ? s.TamanhoTela : s.Image2.size();
        if (s.TelaComSimetria.size() != tela)
            s.TelaComSimetria = QImage(tela, QImage::Format_RGB32);
        Tessamura(s.TelaComSimetria, s.CelulaComSimetria);
        return;
    }
    if (s.Image2.isNull()) {
        // Before the first paving the canvas is blank.
        s.TelaComSimetria = QImage(s.TamanhoTela, QImage::Format_RGB32);
        s.TelaComSimetria.fill(Branco);
    } else {
        CopiaPara(s.Image2, s.TelaComSimetria);
    }
    QPainter(&s.TelaComSimetria).drawImage(0, 0, s.SobreposicaoDaTela);
}

// The overlay as the pattern now is, while it is on, and the canvas with it.
void RefazSobreposicao(Estado &s) {
    s.SobreposicaoDaCelula = s.SobreposicaoDaTela = QImage();
    if (s.MostraSimetria) {
        const SimetriaDoPadrao &simetria = SimetriaAtual(s);
        if (const QImage *celula = CelulaPavimentada(s))
            s.SobreposicaoDaCelula = FazSobreposicao(simetria, celula->size());
        else
            s.SobreposicaoDaTela = FazSobreposicao(simetria, s.TamanhoTela);
    }
    SobrepoeATela(s);
}

// A press or a load has changed the pattern: its symmetry is worked out again when asked for, and
// at once when the overlay shows it.
void PadraoMudou(Estado &s) {
    s.simetriaFeita = false;
    RefazSobreposicao(s);
}

} // namespace

const SimetriaDoPadrao &SimetriaAtual(Estado &s) {
    if (s.simetriaFeita)
        return s.simetria;
    s.simetria = {};
    if (const Grupo *g = GrupoDe(s.Orbifold)) {
        // Toro's cell is the motif.
        s.simetria.celula = g->Desenvolve ? (s.mapa ? s.mapa->celula : QSize()) : s.Image3.size();
        if (g->Simetria && s.mapa && !s.simetria.celula.isEmpty()) {
            const Padrao padrao = PadraoDoMapa(s.mapa);
            g->Simetria({s.Larg, s.Alt, s.Lado}, &padrao, s.simetria.elementos);
        }
    }
    s.simetriaFeita = true;
    return s.simetria;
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

void DesenvolveToro(Estado &s) {
    Tessamura(s.Tela(), s.Image3);
}

std::span<const Grupo> Grupos() {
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
        return t;
    }();
    return tabela;
}

const Grupo *GrupoDe(int32_t numero) {
    for (const Grupo &g : Grupos())
        if (g.numero == numero)
            return &g;
    return nullptr;
}

const Grupo *AchaGrupo(const QString &nome) {
    bool numero = false;
    const int n = nome.toInt(&numero);
    if (numero)
        return GrupoDe(n);
    for (const Grupo &g : Grupos())
        if (nome.compare(QLatin1String(g.botao), Qt::CaseInsensitive) == 0 ||
            nome.compare(QString::fromUtf8(g.legenda), Qt::CaseInsensitive) == 0)
            return &g;
    return nullptr;
}

bool Clica(Estado &s, int32_t grupo) {
    const Grupo *g = GrupoDe(grupo);
    if (!g)
        return false;
    if (!g->Desenvolve) {
        // The motif is the cell: no map to keep.
        s.Orbifold = grupo;
        s.mapa.reset();
        DesenvolveToro(s);
        DesenhaMotivoNaMiniatura(s);
        PadraoMudou(s);
        return true;
    }
    Tamanhos t{s.Image3.width(), s.Image3.height(), s.Lado};
    const QSize tamanho = g->Dimensiona(t);
    // Everything is made before anything changes, so that a press that cannot have its memory
    // leaves the state exactly as it was.
    std::shared_ptr<const Mapa> mapa;
    QImage bitmap;
    if (!tamanho.isEmpty()) {
        mapa = ConstroiMapa(s, *g, t, tamanho, ParteDaTela(tamanho, s.TamanhoTela), s.Image3,
                            &s.reservas);
        if (!mapa)
            return false;
        if (ParteDaTela(tamanho, s.TamanhoTela) == tamanho) {
            bitmap = NovaCelula(tamanho);
            if (bitmap.isNull())
                return false;
        }
    }
    s.Orbifold = grupo;
    s.Larg = t.Larg;
    s.Alt = t.Alt;
    s.Lado = t.Lado;
    TrocaMapa(s, std::move(mapa));
    s.Bitmap = std::move(bitmap);
    DesenvolveAtual(s, true);
    DesenhaMotivoNaMiniatura(s);
    SombreiaMiniatura(s, *g, t);
    PadraoMudou(s);
    return true;
}

void DesenvolveAtual(Estado &s, bool emFaixas) {
    const Grupo *g = GrupoDe(s.Orbifold);
    if (!g)
        return;
    if (!g->Desenvolve)
        DesenvolveToro(s);
    else if (AcertaMapa(s))
        Recompoe(s, emFaixas);
    SobrepoeATela(s);
}

std::shared_ptr<const Mapa> MapaDaParte(const Estado &s, QSize parte) {
    const Grupo *g = GrupoDe(s.Orbifold);
    if (!g || !g->Desenvolve || !s.mapa)
        return nullptr;
    const QSize celula = s.mapa->celula;
    return ConstroiMapa(s, *g, {s.Larg, s.Alt, s.Lado}, celula, parte.boundedTo(celula), s.Image3);
}

const QImage &CelulaCompleta(Estado &s, QString *erro) {
    static const QImage nenhuma;
    const Grupo *g = GrupoDe(s.Orbifold);
    if (!g || !g->Desenvolve || !AcertaMapa(s)) {
        if (erro)
            *erro = QStringLiteral("there is no cell of a group's construction to make");
        return nenhuma;
    }
    const QSize celula = s.mapa->celula;
    if (QSize(s.mapa->indices.largura(), s.mapa->indices.altura()) == celula) {
        if (RecolheCelula(s, *s.mapa))
            return s.Bitmap;
    } else if (CelulaGrandeDemais(celula)) {
        if (erro)
            *erro = QStringLiteral("the cell of %1 for this motif is %2 x %3 pixels, and cells "
                                   "of over 2 GiB (%4 pixels) are refused")
                        .arg(QString::fromUtf8(g->legenda))
                        .arg(celula.width())
                        .arg(celula.height())
                        .arg(std::numeric_limits<int32_t>::max() / 4);
        return nenhuma;
    } else {
        // Made whole only here, and not kept: the rebuilds need only the part they show.
        const std::shared_ptr<const Mapa> inteiro =
            ConstroiMapa(s, *g, {s.Larg, s.Alt, s.Lado}, celula, celula, s.Image3);
        if (inteiro && RecolheCelula(s, *inteiro))
            return s.Bitmap;
    }
    if (erro)
        *erro = QStringLiteral("there is not enough memory for the %1 x %2 cell")
                    .arg(celula.width())
                    .arg(celula.height());
    return nenhuma;
}

const QImage &Tile(Estado &s, QString *erro) {
    static const QImage nenhuma;
    constexpr int PontosPorMetro = 2835; // 72 dots per inch
    const Grupo *g = GrupoDe(s.Orbifold);
    if (!g) {
        if (erro)
            *erro = QStringLiteral("there is no pattern yet");
        return nenhuma;
    }
    // A group without a construction repeats the motif itself.
    if (g->Desenvolve && CelulaCompleta(s, erro).isNull())
        return nenhuma;
    QImage &tile = g->Desenvolve ? s.Bitmap : s.Image3;
    tile.setDotsPerMeterX(PontosPorMetro);
    tile.setDotsPerMeterY(PontosPorMetro);
    return tile;
}

void ConstroiEmCores(const Estado &s, const Grupo &g, QImage &celula) {
    Construcao c;
    c.motivo = MotivoDe(s.Image3, false);
    c.Bitmap = Plano(celula);
    c.Branco = Branco;
    c.Larg = s.Larg;
    c.Alt = s.Alt;
    c.Lado = s.Lado;
    g.Desenvolve(c);
}

void ParteMostrada::Linha(int32_t y, QRgb *destino) const {
    const qsizetype passoMotivo = motivo_.bytesPerLine() / qsizetype(sizeof(QRgb));
    const auto *motivo = reinterpret_cast<const QRgb *>(motivo_.constBits());
    if (!mapa_) {
        std::memcpy(destino, motivo + y * passoMotivo, sizeof(QRgb) * largura_);
        return;
    }
    const Matriz &m = mapa_->indices;
    Recolhe(m.Linha(y), m.largura(), motivo, destino, largura_, largura_, 1, Branco);
}

// The one place that knows where a picture's part of the cell comes from: the map that the
// press made when it covers the part (it is the same corner of the cell), else the map of the
// part itself.
std::optional<QString> ParteQueMostra(Estado &s, qint64 largura, qint64 altura,
                                      ParteMostrada *parte) {
    if (largura < 1 || altura < 1)
        return QStringLiteral("a picture needs at least one pixel each way");
    const Grupo *g = GrupoDe(s.Orbifold);
    if (!g)
        return QStringLiteral("there is no pattern yet");
    ParteMostrada p;
    if (!g->Desenvolve) {
        p.largura_ = int32_t(std::min<qint64>(largura, s.Image3.width()));
        p.altura_ = int32_t(std::min<qint64>(altura, s.Image3.height()));
    } else {
        if (!AcertaMapa(s))
            return QStringLiteral("there is not enough memory for the map of this pattern");
        const QSize celula = s.mapa->celula;
        const QSize tamanho(int32_t(std::min<qint64>(largura, celula.width())),
                            int32_t(std::min<qint64>(altura, celula.height())));
        std::shared_ptr<const Mapa> mapa = s.mapa;
        if (mapa->indices.largura() < tamanho.width() ||
            mapa->indices.altura() < tamanho.height()) {
            mapa = MapaDaParte(s, tamanho);
            if (!mapa)
                return QStringLiteral("there is not enough memory for the map of the %1 x %2 "
                                      "part of the cell that the picture shows")
                    .arg(tamanho.width())
                    .arg(tamanho.height());
        }
        p.mapa_ = std::move(mapa);
        p.largura_ = tamanho.width();
        p.altura_ = tamanho.height();
    }
    p.motivo_ = s.Image3;
    *parte = std::move(p);
    return std::nullopt;
}

QImage MotivoEmbutido() {
    return QImage(QStringLiteral(":/motivo.jpg")).convertToFormat(QImage::Format_RGB32);
}

void FormCreate(Estado &s) {
    const QImage embutido = MotivoEmbutido();
    s.Image1 = QImage(100, 100, QImage::Format_RGB32);
    s.Image1.fill(Branco);
    QPainter(&s.Image1).drawImage(0, 0, embutido);
    // The motif is a copy of the thumbnail's picture at the thumbnail's size.
    s.Image3 = s.Image1.copy();
    s.Orbifold = 1;
    s.Bitmap = QImage();
}

Motor::Motor(QSize tela)
    : EscolheArquivoParaAbrir([] { return std::optional<QString>(); }),
      EscolheArquivoParaSalvar([] { return std::optional<QString>(); }),
      PerguntaEscala([](QSize, QSize) { return Escala::Mantem; }) {
    s.TamanhoTela = tela;
    FormCreate(s);
}

std::optional<QString> Motor::Clica(int32_t grupo) {
    const Grupo *g = GrupoDe(grupo);
    if (!g)
        return QStringLiteral("There is no group %1: the groups are numbered 1 to %2.")
            .arg(grupo)
            .arg(Grupos().size());
    if (!tessamura::Clica(s, grupo))
        return QStringLiteral("\"%1\": there is not enough memory for the map of a %2 x %3 "
                              "motif.")
            .arg(QString::fromUtf8(g->legenda))
            .arg(s.Image3.width())
            .arg(s.Image3.height());
    return std::nullopt;
}

namespace {
void Risca(QImage &imagem, QPoint &caneta, QPoint ponto) {
    QPainter pintor(&imagem);
    pintor.setPen(QPen(Qt::black, 0));
    pintor.drawLine(caneta, ponto);
    caneta = ponto;
}
} // namespace

std::optional<QString> Motor::Image1MouseDown(Botao botao, int X, int Y) {
    if (botao == Botao::Esquerdo) {
        s.CanetaImage1 = QPoint(X, Y);
        s.CanetaImage3 = QPoint(X, Y);
        s.Escreve = true;
    } else if (botao == Botao::Direito) {
        if (const auto nome = EscolheArquivoParaAbrir())
            return CarregaMotivo(*nome);
    }
    return std::nullopt;
}

void Motor::Image1MouseMove(int X, int Y) {
    if (s.Escreve) {
        Risca(s.Image1, s.CanetaImage1, QPoint(X, Y));
        Risca(s.Image3, s.CanetaImage3, QPoint(X, Y));
        s.Alterado = true;
    }
    tessamura::DesenvolveAtual(s);
}

void Motor::Image1MouseUp() {
    s.Escreve = false;
}

std::optional<QString> Motor::Image2MouseDown(Botao botao) {
    if (botao != Botao::Direito)
        return std::nullopt;
    if (const auto nome = EscolheArquivoParaSalvar())
        return SalvaTela(*nome);
    return std::nullopt;
}

bool Motor::TrocaMotivo(QImage &motivo) {
    // A motif of another size needs a map of its own (of the part of the cell that the canvas
    // shows, as any map); without the memory for it, nothing changes.
    if (s.mapa && !MapaServe(s, *s.mapa, motivo)) {
        std::shared_ptr<const Mapa> mapa = MapaPara(s, motivo);
        if (!mapa)
            return false;
        TrocaMapa(s, std::move(mapa));
    }
    s.Image3 = std::move(motivo);
    s.Alterado = true;
    DesenhaMotivoNaMiniatura(s);
    tessamura::DesenvolveAtual(s, true);
    PadraoMudou(s);
    return true;
}

std::optional<QString> Motor::OfereceReducao(QImage &motivo, bool &cancelada) {
    cancelada = false;
    const QSize reduzido = TamanhoQueCabe(motivo.size(), CaixaDoMotivo);
    if (reduzido == motivo.size())
        return std::nullopt;
    switch (PerguntaEscala(motivo.size(), reduzido)) {
    case Escala::Cancela:
        cancelada = true;
        return std::nullopt;
    case Escala::Mantem:
        return std::nullopt;
    case Escala::Reduz:
        break;
    }
    return Reduz(motivo, reduzido, &motivo);
}

std::optional<QString> Motor::CarregaMotivo(const QString &nome) {
    QImage motivo;
    if (const auto erro = CarregaImagem(nome, &motivo))
        return QStringLiteral("Cannot load \"%1\": %2.").arg(nome, *erro);
    bool cancelada = false;
    if (const auto erro = OfereceReducao(motivo, cancelada))
        return QStringLiteral("Cannot load \"%1\": %2.").arg(nome, *erro);
    if (cancelada)
        return std::nullopt;
    const QSize tamanho = motivo.size();
    if (!TrocaMotivo(motivo))
        return QStringLiteral("Cannot load \"%1\": there is not enough memory to rebuild the "
                              "pattern from a %2 x %3 motif.")
            .arg(nome)
            .arg(tamanho.width())
            .arg(tamanho.height());
    return std::nullopt;
}

std::optional<QString> Motor::UsaMotivo(QImage motivo) {
    const QSize tamanho = motivo.size();
    if (motivo.isNull() || motivo.format() != QImage::Format_RGB32)
        return QStringLiteral("The motif must be an opaque picture of at least one pixel.");
    if (!TrocaMotivo(motivo))
        return QStringLiteral("There is not enough memory to rebuild the pattern from a %1 x %2 "
                              "motif.")
            .arg(tamanho.width())
            .arg(tamanho.height());
    return std::nullopt;
}

std::optional<QString> Motor::SalvaTela(const QString &nome) {
    if (const auto erro = SalvaBmp(s.Tela(), nome))
        return QStringLiteral("Cannot save \"%1\": %2.").arg(nome, *erro);
    s.Alterado = false;
    return std::nullopt;
}

void Motor::DesenvolveAtual() {
    tessamura::DesenvolveAtual(s);
}

void Motor::MostraSimetria(bool mostra) {
    s.MostraSimetria = mostra;
    RefazSobreposicao(s);
}

const QImage &Motor::CelulaCompleta(QString *erro) {
    // A group without a construction paves with the motif itself.
    if (!GrupoAtual().Desenvolve)
        return s.Image3;
    return tessamura::CelulaCompleta(s, erro);
}

std::optional<QString> Motor::SalvaTile(const QString &nome) {
    const QString arquivo =
        QFileInfo(nome).suffix().isEmpty() ? nome + QStringLiteral(".png") : nome;
    QString porQue;
    const QImage &tile = tessamura::Tile(s, &porQue);
    if (tile.isNull())
        return QStringLiteral("Cannot save the tile \"%1\": %2.").arg(arquivo, porQue);
    const auto erro = SalvaImagem(tile, arquivo);
    // A cell larger than the canvas was made whole for the file alone: it need not stay.
    if (GrupoAtual().Desenvolve && ParteDaTela(s.Bitmap.size(), s.TamanhoTela) != s.Bitmap.size())
        s.Bitmap = QImage();
    if (erro)
        return QStringLiteral("Cannot save the tile \"%1\": %2.").arg(arquivo, *erro);
    s.Alterado = false;
    return std::nullopt;
}

} // namespace tessamura
