#include "engine.h"

#include "lattice_hex.h"
#include "lattice_rect.h"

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

// Draws the motif on the thumbnail with its top-left corner at (0, 0).
void DesenhaMotivoNaMiniatura(Estado &s) {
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

// A cell over 2 GiB is refused before it is asked for: the system may grant such a request
// lazily and then fail, or thrash, only while the map is being made. So is one wider than a
// picture may be, since whoever asks for the whole cell gets it as a picture.
bool CelulaGrandeDemais(QSize tamanho) {
    return qint64(tamanho.width()) * tamanho.height() * 4 > std::numeric_limits<int32_t>::max() ||
           tamanho.width() > std::numeric_limits<int32_t>::max() / 32;
}

// Runs group g's construction on the motif's indices: the map of a cell of `tamanho` for the
// sizes t and `motivo`, with the copies and the record that `s` asks for. Null when the memory
// cannot be had. `sobra` receives what the construction leaves in its work points and Cor (an
// index, or IndiceVazio if it keeps none).
std::shared_ptr<const Mapa> ConstroiMapa(const Estado &s, const Grupo &g, const Tamanhos &t,
                                         QSize tamanho, const QImage &motivo, Construcao &sobra) {
    // Every index, plus one, must stay below 2^31 for the gather.
    if (motivo.isNull() || CelulaGrandeDemais(tamanho) ||
        qint64(motivo.bytesPerLine() / 4) * motivo.height() >= qint64(INT32_MAX))
        return nullptr;
    std::shared_ptr<Mapa> mapa;
    try {
        mapa = std::make_shared<Mapa>();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    mapa->indices = Matriz::Nova(tamanho.width(), tamanho.height());
    if (mapa->indices.Vazia())
        return nullptr;
    mapa->largMotivo = motivo.width();
    mapa->altMotivo = motivo.height();
    mapa->passoMotivo = motivo.bytesPerLine() / qsizetype(sizeof(QRgb));

    Construcao c;
    c.motivo = MotivoDe(motivo, true);
    c.Bitmap = mapa->indices.plano();
    c.Bitmap.referencia = s.CopiasDeReferencia;
    c.RegistroDestinos = s.RegistroDestinos;
    c.Branco = IndiceVazio;
    c.JaBranca = true; // a new Matriz holds IndiceVazio throughout: the white of the sizing
    c.Larg = t.Larg;
    c.Alt = t.Alt;
    c.Lado = t.Lado;
    // The program-wide points keep their values where a construction leaves them alone.
    c.P1 = s.P1, c.P2 = s.P2, c.P3 = s.P3, c.P4 = s.P4, c.V = s.V;
    c.Cor = IndiceVazio;
    g.Desenvolve(c);
    if (g.FechaCosturas) {
        try {
            FechaCosturas(c.Bitmap);
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
    }
    sobra = c;
    return mapa;
}

// Keeps what the construction of the new map left in the program-wide work points and Cor.
void GuardaSobras(Estado &s, const Construcao &c) {
    s.P1 = c.P1, s.P2 = c.P2, s.P3 = c.P3, s.P4 = c.P4, s.V = c.V;
    if (c.Cor != IndiceVazio)
        s.Cor = reinterpret_cast<const QRgb *>(s.Image3.constBits())[c.Cor - 1];
}

// A map of the current group and sizes for `motivo`; null when the memory cannot be had.
std::shared_ptr<const Mapa> MapaPara(const Estado &s, const QImage &motivo, Construcao &sobra) {
    const Grupo &g = Grupos()[s.Orbifold - 1];
    const Tamanhos t{s.Larg, s.Alt, s.Lado};
    const QSize tamanho(s.mapa->indices.largura(), s.mapa->indices.altura());
    return ConstroiMapa(s, g, t, tamanho, motivo, sobra);
}

// Makes the map refer to the current motif, after the motif changed its size. False (and no
// map) when the memory cannot be had.
bool AcertaMapa(Estado &s) {
    if (!s.mapa)
        return false;
    if (MapaServe(*s.mapa, s.Image3))
        return true;
    Construcao sobra;
    s.mapa = MapaPara(s, s.Image3, sobra);
    if (!s.mapa)
        return false;
    GuardaSobras(s, sobra);
    return true;
}

bool CabeNaTela(QSize celula, QSize tela) {
    return celula.width() <= tela.width() && celula.height() <= tela.height();
}

// Gathers the whole cell into Bitmap; false when it cannot be allocated.
bool RecolheCelula(Estado &s) {
    const Matriz &m = s.mapa->indices;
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

// The rebuild of groups 2 to 17 through the map. A cell that fits the canvas is gathered
// whole and paved; of a larger one only the part the canvas shows is gathered, straight into
// the canvas's top-left corner, which then repeats across the rest.
void Recompoe(Estado &s) {
    QImage &tela = s.Tela();
    const Matriz &m = s.mapa->indices;
    const QSize celula(m.largura(), m.altura());
    QRgb *destino = reinterpret_cast<QRgb *>(tela.bits());
    const qsizetype passo = tela.bytesPerLine() / 4;
    if (CabeNaTela(celula, tela.size())) {
        if (!RecolheCelula(s))
            return;
        Tessamura(tela, s.Bitmap);
        return;
    }
    const int32_t w = std::min(celula.width(), tela.width());
    const int32_t h = std::min(celula.height(), tela.height());
    Recolhe(m.Linha(0), m.largura(), reinterpret_cast<const QRgb *>(s.Image3.constBits()), destino,
            passo, w, h, Branco);
    Pavimenta(destino, tela.width(), tela.height(), passo, destino, w, h, passo);
}

} // namespace

void DesenvolveToro(Estado &s) {
    Tessamura(s.Tela(), s.Image3);
}

const std::array<Grupo, 17> &Grupos() {
    static const std::array<Grupo, 17> tabela = [] {
        std::array<Grupo, 17> t{};
        t[0] = {1, "Toro", "Toro", nullptr, nullptr, nullptr};
        std::copy(GruposRetangulares().begin(), GruposRetangulares().end(), t.begin() + 1);
        std::copy(GruposHexagonais().begin(), GruposHexagonais().end(), t.begin() + 12);
        return t;
    }();
    return tabela;
}

const Grupo *AchaGrupo(const QString &nome) {
    bool numero = false;
    const int n = nome.toInt(&numero);
    if (numero)
        return n >= 1 && n <= 17 ? &Grupos()[n - 1] : nullptr;
    for (const Grupo &g : Grupos())
        if (nome.compare(QLatin1String(g.botao), Qt::CaseInsensitive) == 0 ||
            nome.compare(QString::fromUtf8(g.legenda), Qt::CaseInsensitive) == 0)
            return &g;
    return nullptr;
}

bool Clica(Estado &s, int32_t grupo) {
    if (grupo < 1 || grupo > 17)
        return true;
    if (grupo == 1) {
        s.Orbifold = 1;
        DesenvolveToro(s);
        DesenhaMotivoNaMiniatura(s);
        return true;
    }
    const Grupo &g = Grupos()[grupo - 1];
    Tamanhos t{s.Image3.width(), s.Image3.height(), s.Lado};
    const QSize tamanho = g.Dimensiona(t);
    // Everything is made before anything changes, so that a press that cannot have its memory
    // leaves the state exactly as it was.
    std::shared_ptr<const Mapa> mapa;
    QImage bitmap;
    Construcao sobra;
    sobra.Cor = IndiceVazio;
    sobra.P1 = s.P1, sobra.P2 = s.P2, sobra.P3 = s.P3, sobra.P4 = s.P4, sobra.V = s.V;
    if (!tamanho.isEmpty()) {
        mapa = ConstroiMapa(s, g, t, tamanho, s.Image3, sobra);
        if (!mapa)
            return false;
        if (CabeNaTela(tamanho, s.TamanhoTela)) {
            bitmap = NovaCelula(tamanho);
            if (bitmap.isNull())
                return false;
        }
    }
    s.Orbifold = grupo;
    s.Larg = t.Larg;
    s.Alt = t.Alt;
    s.Lado = t.Lado;
    s.mapa = std::move(mapa);
    s.Bitmap = std::move(bitmap);
    GuardaSobras(s, sobra);
    DesenvolveAtual(s);
    DesenhaMotivoNaMiniatura(s);
    SombreiaMiniatura(s, g, t);
    return true;
}

void DesenvolveAtual(Estado &s) {
    if (s.Orbifold == 1)
        return DesenvolveToro(s);
    if (s.Orbifold < 2 || s.Orbifold > 17 || !AcertaMapa(s))
        return;
    Recompoe(s);
}

const QImage &CelulaCompleta(Estado &s) {
    static const QImage nenhuma;
    if (s.Orbifold < 2 || s.Orbifold > 17 || !AcertaMapa(s) || !RecolheCelula(s))
        return nenhuma;
    return s.Bitmap;
}

void ConstroiEmCores(const Estado &s, const Grupo &g, QImage &celula) {
    Construcao c;
    c.motivo = MotivoDe(s.Image3, false);
    c.Bitmap = Plano(celula);
    c.Bitmap.referencia = s.CopiasDeReferencia;
    c.Branco = Branco;
    c.Larg = s.Larg;
    c.Alt = s.Alt;
    c.Lado = s.Lado;
    g.Desenvolve(c);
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

Motor::Motor()
    : EscolheArquivoParaAbrir([] { return std::optional<QString>(); }),
      EscolheArquivoParaSalvar([] { return std::optional<QString>(); }),
      Avisa([](const QString &) {}), PerguntaEscala([](QSize, QSize) { return Escala::Mantem; }) {
    FormCreate(s);
}

void Motor::Clica(int32_t grupo) {
    if (grupo < 1 || grupo > 17)
        return;
    const Grupo &g = Grupos()[grupo - 1];
    if (!tessamura::Clica(s, grupo))
        Avisa(QStringLiteral("\"%1\": there is not enough memory for the cell of a %2 x %3 "
                             "motif.")
                  .arg(QString::fromUtf8(g.legenda))
                  .arg(s.Image3.width())
                  .arg(s.Image3.height()));
}

namespace {
void Risca(QImage &imagem, QPoint &caneta, QPoint ponto) {
    QPainter pintor(&imagem);
    pintor.setPen(QPen(Qt::black, 0));
    pintor.drawLine(caneta, ponto);
    caneta = ponto;
}
} // namespace

void Motor::Image1MouseDown(Botao botao, int X, int Y) {
    if (botao == Botao::Esquerdo) {
        s.CanetaImage1 = QPoint(X, Y);
        s.CanetaImage3 = QPoint(X, Y);
        s.Escreve = true;
    } else if (botao == Botao::Direito) {
        if (const auto nome = EscolheArquivoParaAbrir())
            CarregaMotivo(*nome);
    }
}

void Motor::Image1MouseMove(int X, int Y) {
    if (s.Escreve) {
        Risca(s.Image1, s.CanetaImage1, QPoint(X, Y));
        Risca(s.Image3, s.CanetaImage3, QPoint(X, Y));
    }
    DesenvolveAtual(s);
}

void Motor::Image1MouseUp() {
    s.Escreve = false;
}

void Motor::Image2MouseDown(Botao botao) {
    if (botao != Botao::Direito)
        return;
    if (const auto nome = EscolheArquivoParaSalvar())
        SalvaTela(*nome);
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

bool Motor::CarregaMotivo(const QString &nome) {
    QImage motivo;
    if (const auto erro = CarregaImagem(nome, &motivo)) {
        Avisa(QStringLiteral("Cannot load \"%1\": %2.").arg(nome, *erro));
        return false;
    }
    bool cancelada = false;
    if (const auto erro = OfereceReducao(motivo, cancelada)) {
        Avisa(QStringLiteral("Cannot load \"%1\": %2.").arg(nome, *erro));
        return false;
    }
    if (cancelada)
        return false;
    // A motif of another size needs a map of its own; without the memory for it, nothing changes.
    if (s.Orbifold >= 2 && s.mapa && !MapaServe(*s.mapa, motivo)) {
        Construcao sobra;
        sobra.Cor = IndiceVazio;
        std::shared_ptr<const Mapa> mapa = MapaPara(s, motivo, sobra);
        if (!mapa) {
            Avisa(QStringLiteral("Cannot load \"%1\": there is not enough memory to rebuild the "
                                 "pattern from a %2 x %3 motif.")
                      .arg(nome)
                      .arg(motivo.width())
                      .arg(motivo.height()));
            return false;
        }
        s.mapa = std::move(mapa);
        s.Image3 = std::move(motivo);
        GuardaSobras(s, sobra);
    } else {
        s.Image3 = std::move(motivo);
    }
    DesenhaMotivoNaMiniatura(s);
    DesenvolveAtual(s);
    return true;
}

bool Motor::SalvaTela(const QString &nome) {
    if (const auto erro = SalvaBmp(s.Tela(), nome)) {
        Avisa(QStringLiteral("Cannot save \"%1\": %2.").arg(nome, *erro));
        return false;
    }
    return true;
}

} // namespace tessamura
