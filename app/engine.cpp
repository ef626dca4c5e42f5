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

void Tessamura(Estado &s, const QImage &Graphic) {
    Tessamura(s.Tela(), Graphic);
}

void DesenhaMotivoNaMiniatura(Estado &s) {
    const int largura = std::min(s.Image3.width(), s.Image1.width());
    const int altura = std::min(s.Image3.height(), s.Image1.height());
    for (int y = 0; y < altura; ++y)
        std::memcpy(s.Image1.scanLine(y), s.Image3.constScanLine(y), sizeof(QRgb) * largura);
}

bool CliqueDeGrupo(Estado &s, int32_t grupo, Dimensionamento dimensiona, Rotina desenvolve,
                   Rotina sombreia) {
    // Work on a copy until the cell exists, so that a failed allocation leaves everything as
    // it was. The copy shares the pictures' data; nothing is duplicated.
    Estado novo = s;
    novo.Orbifold = grupo;
    novo.Larg = novo.Image3.width();
    novo.Alt = novo.Image3.height();
    const QSize tamanho = dimensiona(novo);
    QImage celula;
    if (tamanho.width() > 0 && tamanho.height() > 0) {
        // A cell over 2 GiB (the most a QImage could hold before Qt 6) is refused before it
        // is asked for: the system may grant such a request lazily and then fail, or thrash,
        // only while the cell is being whitened.
        if (qint64(tamanho.width()) * tamanho.height() * 4 > std::numeric_limits<int32_t>::max())
            return false;
        celula = NovaCelula(tamanho);
        if (celula.isNull())
            return false;
        celula.fill(Branco);
    }
    novo.Bitmap = std::move(celula);
    s = std::move(novo);
    desenvolve(s);
    DesenhaMotivoNaMiniatura(s);
    if (sombreia)
        sombreia(s);
    return true;
}

void DesenvolveToro(Estado &s) {
    Tessamura(s, s.Image3);
}

bool ToroClick(Estado &s) {
    s.Orbifold = 1;
    DesenvolveToro(s);
    DesenhaMotivoNaMiniatura(s);
    return true;
}

const std::array<Grupo, 17> &Grupos() {
    static const std::array<Grupo, 17> tabela{{
        {1, "Toro", "Toro", ToroClick, DesenvolveToro},
        {2, "Anel", "Anel", AnelClick, DesenvolveAnel},
        {3, "Klein", "Klein", KleinClick, DesenvolveKlein},
        {4, "Mobius", "Möbius", MobiusClick, DesenvolveMobius},
        {5, "S2222", "S2222", S2222Click, DesenvolveS2222},
        {6, "P22", "P22", P22Click, DesenvolveP22},
        {7, "D2222", "D(2222)", D2222Click, DesenvolveD2222},
        {8, "D22", "D22", D22Click, DesenvolveD22},
        {9, "D222", "D2(22)", D222Click, DesenvolveD222},
        {10, "S442", "S442", S442Click, DesenvolveS442},
        {11, "D442", "D(442)", D442Click, DesenvolveD442},
        {12, "D42", "D4(2)", D42Click, DesenvolveD42},
        {13, "S333", "S333", S333Click, DesenvolveS333},
        {14, "D333", "D(333)", D333Click, DesenvolveD333},
        {15, "D33", "D3(3)", D33Click, DesenvolveD33},
        {16, "S632", "S632", S632Click, DesenvolveS632},
        {17, "D632", "D(632)", D632Click, DesenvolveD632},
    }};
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

void DesenvolveAtual(Estado &s) {
    if (s.Orbifold >= 1 && s.Orbifold <= 17)
        Grupos()[s.Orbifold - 1].Desenvolve(s);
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
      Avisa([](const QString &) {}) {
    FormCreate(s);
}

void Motor::Clica(int32_t grupo) {
    if (grupo < 1 || grupo > 17)
        return;
    const Grupo &g = Grupos()[grupo - 1];
    if (!g.Click(s))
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

bool Motor::CarregaMotivo(const QString &nome) {
    QImage motivo;
    if (const auto erro = CarregaImagem(nome, &motivo)) {
        Avisa(QStringLiteral("Cannot load \"%1\": %2.").arg(nome, *erro));
        return false;
    }
    s.Image3 = std::move(motivo);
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
