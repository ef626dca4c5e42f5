/*
 * Holds the pen's arithmetic, the mask for thin lines and the tiled record that lets a stroke be
 * laid, taken back or undone. Pixels arrive one at a time at Traco::Cobre, which copies a tile of
 * the picture before first writing to it and then blends from that copy. A stroke ends either
 * through Retrai, which puts the copies back, or through Entrega, which hands them out for
 * TrocaLadrilho to swap in later. The picture has to keep its size throughout, since each tile is
 * clipped to it anew every time.
 */
#include "desenho.h"

#include <QPainter>
#include <cstring>

namespace tessamura {

// The width falls linearly with the curve down to larguraMinima per cent, but not below one pixel:
// with largura 10, larguraMinima 20 and gama 1, pressure 0.5 gives 10 * (1 - 0.5 * 0.8) = 6, and
// pressure 0 gives 2.
Ponta Caneta::NaPressao(double p) const {
    p = std::clamp(p, 0.0, 1.0);
    const double curva = pressao.gama == 1 ? p : std::pow(p, pressao.gama);
    Ponta ponta{double(largura), opacidade / 100.0};
    // Written so that at full pressure the factors are exactly 1, and the pen exactly as set.
    if (pressao.naLargura)
        ponta.largura =
            std::max(1.0, largura * (1 - (1 - curva) * (1 - pressao.larguraMinima / 100.0)));
    // Opacity has no least value: at pressure 0 it is 0, and the rasterizer then reports no pixel.
    if (pressao.naOpacidade)
        ponta.opacidade *= curva;
    return ponta;
}

void Caneta::LembraCor(QRgb c) {
    // Alpha is forced to opaque first, so that one colour with two alphas does not take two
    // places.
    c |= 0xFF000000u;
    recentes.erase(std::remove(recentes.begin(), recentes.end(), c), recentes.end());
    recentes.insert(recentes.begin(), c);
    if (recentes.size() > MaximoDeRecentes)
        recentes.resize(MaximoDeRecentes);
}

void Caneta::Limita() {
    largura = std::clamp(largura, LarguraMinima, LarguraMaxima);
    opacidade = std::clamp(opacidade, OpacidadeMinima, OpacidadeMaxima);
    suavizacao = std::clamp(suavizacao, 0, SuavizacaoMaxima);
    pressao.larguraMinima = std::clamp(pressao.larguraMinima, AjustesDePressao::MinimaMinima,
                                       AjustesDePressao::MinimaMaxima);
    // NaN is caught apart because std::clamp would hand it back unchanged.
    pressao.gama = std::isnan(pressao.gama) ? 1
                                            : std::clamp(pressao.gama, AjustesDePressao::GamaMinimo,
                                                         AjustesDePressao::GamaMaximo);
    if (recentes.size() > MaximoDeRecentes)
        recentes.resize(MaximoDeRecentes);
    using O = OpcoesDePreenchimento;
    O &p = preenchimento;
    p.tolerancia = std::clamp(p.tolerancia, O::ToleranciaMinima, O::ToleranciaMaxima);
    p.cresce = std::clamp(p.cresce, O::CresceMinimo, O::CresceMaximo);
    p.fechaFendas = std::clamp(p.fechaFendas, O::FechaFendasMinimo, O::FechaFendasMaximo);
}

void Rasterizador::PreparaMascara(QSize plano) {
    // A mask of the right size is reused without clearing, which relies on Fina zeroing each pixel
    // it reads.
    if (mascara_.size() != plano) {
        mascara_ = QImage(plano, QImage::Format_Grayscale8);
        if (mascara_.isNull())
            throw std::bad_alloc();
        mascara_.fill(0);
    }
}

// No clip of its own: a clip moves the pixels of a clipped line as the plane's edges do. The
// line stays within its own box, where the reader clears what it drew.
void Rasterizador::LinhaFina(QLine linha) {
    QPainter pintor(&mascara_);
    // Width 0 is Qt's cosmetic pen, one pixel wide; white leaves 255 in the mask.
    pintor.setPen(QPen(Qt::white, 0));
    pintor.drawLine(linha);
}

void Rasterizador::LinhaFina(QLineF linha) {
    QPainter pintor(&mascara_);
    pintor.setPen(QPen(Qt::white, 0));
    pintor.drawLine(linha);
}

// The reference holds only until another tile is added, as the vector may then move its elements;
// ultimo_ is therefore set again after the push_back.
Traco::Ladrilho &Traco::LadrilhoDe(int32_t tx, int32_t ty) {
    if (ultimo_ && ultimo_->tx == tx && ultimo_->ty == ty)
        return *ultimo_;
    const int64_t chave = (int64_t(ty) << 32) | uint32_t(tx);
    const auto [lugar, novo] = indice_.try_emplace(chave, ladrilhos_.size());
    if (novo) {
        Ladrilho l;
        l.tx = tx;
        l.ty = ty;
        constexpr size_t n = size_t(LadoDoLadrilho) * LadoDoLadrilho;
        l.antes = std::make_unique<QRgb[]>(n);
        l.cobertura = std::make_unique<uint8_t[]>(n); // zero: not reached yet
        // A tile on the right or bottom edge copies fewer pixels, yet its rows stay LadoDoLadrilho
        // apart in the buffer.
        const QRect r = RetanguloDoLadrilho(l, imagem_->size());
        for (int32_t y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(&l.antes[size_t(y - r.top()) * LadoDoLadrilho],
                        reinterpret_cast<const QRgb *>(imagem_->constScanLine(y)) + r.left(),
                        sizeof(QRgb) * size_t(r.width()));
        ladrilhos_.push_back(std::move(l));
    }
    ultimo_ = &ladrilhos_[lugar->second];
    return *ultimo_;
}

// Blending starts from the colour before the stroke, so overlapping segments do not add up: black
// at 128 over white gives 127, a second 128 changes nothing, and a later 200 gives 55, just as if
// it had come first.
bool Traco::Cobre(int32_t x, int32_t y, uint8_t a, const Caneta &caneta) {
    Ladrilho &l = LadrilhoDe(x / LadoDoLadrilho, y / LadoDoLadrilho);
    const size_t i = size_t(y % LadoDoLadrilho) * LadoDoLadrilho + size_t(x % LadoDoLadrilho);
    if (a <= l.cobertura[i])
        return false;
    l.cobertura[i] = a;
    QRgb cor = caneta.cor;
    if (caneta.borracha)
        cor = original_ && x < original_->width() && y < original_->height()
                  ? reinterpret_cast<const QRgb *>(original_->constScanLine(y))[x]
                  : Branco;
    reinterpret_cast<QRgb *>(imagem_->scanLine(y))[x] = Mistura(l.antes[i], cor, a);
    return true;
}

// Unlike LadrilhoDe, a miss creates no tile, so asking for coverage never enlarges the stroke.
const Traco::Ladrilho *Traco::Procura(int32_t tx, int32_t ty) const {
    if (ultimo_ && ultimo_->tx == tx && ultimo_->ty == ty)
        return ultimo_;
    const auto lugar = indice_.find((int64_t(ty) << 32) | uint32_t(tx));
    return lugar == indice_.end() ? nullptr : &ladrilhos_[lugar->second];
}

uint8_t Traco::Cobertura(int32_t x, int32_t y) const {
    const Ladrilho *l = Procura(x / LadoDoLadrilho, y / LadoDoLadrilho);
    return l ? l->cobertura[size_t(y % LadoDoLadrilho) * LadoDoLadrilho +
                            size_t(x % LadoDoLadrilho)]
             : 0;
}

std::vector<Traco::Ladrilho> Traco::Entrega() {
    std::vector<Ladrilho> entregues = std::move(ladrilhos_);
    ladrilhos_.clear();
    indice_.clear();
    // The pointer would otherwise still aim at a tile that now belongs to the caller.
    ultimo_ = nullptr;
    // What a tile held before is all that an undo needs of it.
    for (Ladrilho &l : entregues) {
        const QRect r = RetanguloDoLadrilho(l, imagem_->size());
        for (int32_t y = r.top(); y <= r.bottom(); ++y)
            for (int32_t x = r.left(); x <= r.right(); ++x)
                if (l.cobertura[size_t(y - r.top()) * LadoDoLadrilho + size_t(x - r.left())])
                    l.mudou |= QRect(x, y, 1, 1);
        // The coverage is needed only to work out the box mudou, so it is freed before the tiles
        // are kept.
        l.cobertura.reset();
    }
    return entregues;
}

std::vector<QRect> Traco::Retrai() {
    std::vector<QRect> retirados;
    retirados.reserve(ladrilhos_.size());
    for (Ladrilho &l : ladrilhos_) {
        const QRect r = RetanguloDoLadrilho(l, imagem_->size());
        // Whole tiles go back, including pixels the stroke never covered.
        for (int32_t y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(reinterpret_cast<QRgb *>(imagem_->scanLine(y)) + r.left(),
                        &l.antes[size_t(y - r.top()) * LadoDoLadrilho],
                        sizeof(QRgb) * size_t(r.width()));
        retirados.push_back(r);
    }
    ladrilhos_.clear();
    indice_.clear();
    ultimo_ = nullptr;
    return retirados;
}

QRect RetanguloDoLadrilho(const Traco::Ladrilho &l, QSize tamanho) {
    constexpr int32_t n = Traco::LadoDoLadrilho;
    // In a picture 100 pixels wide, tile 3 starts at 96 and is cut to 4 pixels.
    return QRect(l.tx * n, l.ty * n, n, n) & QRect(QPoint(0, 0), tamanho);
}

// The tile holds the other state after each call, so calls must alternate between undo and redo.
void TrocaLadrilho(Traco::Ladrilho &l, QImage &imagem) {
    const QRect r = RetanguloDoLadrilho(l, imagem.size());
    for (int32_t y = r.top(); y <= r.bottom(); ++y) {
        QRgb *linha = reinterpret_cast<QRgb *>(imagem.scanLine(y)) + r.left();
        QRgb *guardado = &l.antes[size_t(y - r.top()) * Traco::LadoDoLadrilho];
        std::swap_ranges(linha, linha + r.width(), guardado);
    }
}

} // namespace tessamura
