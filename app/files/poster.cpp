#include "poster.h"

#include <algorithm>
#include <cstring>

namespace tessamura {

namespace {

// Fills a row of n elements whose first `feitos` already hold one period of the pattern: each
// copy doubles what is there, so a narrow period takes few of them.
template <class T> void Repete(T *linha, size_t feitos, size_t n) {
    while (feitos < n) {
        const size_t k = std::min(feitos, n - feitos);
        std::memcpy(linha + feitos, linha, sizeof(T) * k);
        feitos += k;
    }
}

} // namespace

LinhasDoPoster::LinhasDoPoster(const ParteMostrada &parte, qint64 largura, Camada camada)
    : parte_(parte), largura_(largura), parte32_(size_t(parte.largura())),
      camada_(std::move(camada)) {}

void LinhasDoPoster::Pavimentada(qint64 y, QRgb *destino) {
    std::memcpy(destino, LinhaDaParte(y), sizeof(QRgb) * size_t(parte_.largura()));
    Repete(destino, size_t(parte_.largura()), size_t(largura_));
}

const QRgb *LinhasDoPoster::LinhaDaParte(qint64 y) {
    const int32_t r = int32_t(y % parte_.altura());
    if (r != feita_) {
        parte_.Linha(r, parte32_.data());
        feita_ = r;
    }
    return parte32_.data();
}

const uint8_t *LinhasDoPoster::Rgb(qint64 y) {
    rgb_.resize(size_t(largura_) * 3);
    if (camada_) {
        // The layer lies over the whole row, not over one period of it.
        ParaRgb(Rgb32(y), largura_, rgb_.data());
        return rgb_.data();
    }
    ParaRgb(LinhaDaParte(y), parte_.largura(), rgb_.data());
    Repete(rgb_.data(), size_t(parte_.largura()) * 3, rgb_.size());
    return rgb_.data();
}

const QRgb *LinhasDoPoster::Rgb32(qint64 y) {
    if (camada_) {
        const qint64 inicio = y - y % Faixa;
        if (inicio != faixaFeita_) {
            faixa_.resize(size_t(largura_) * Faixa);
            for (int i = 0; i < Faixa; ++i)
                Pavimentada(inicio + i, faixa_.data() + size_t(largura_) * size_t(i));
            if (!camada_(inicio, Faixa, faixa_.data(), qsizetype(largura_)))
                throw std::bad_alloc();
            faixaFeita_ = inicio;
        }
        return faixa_.data() + size_t(largura_) * size_t(y - inicio);
    }
    rgb32_.resize(size_t(largura_));
    Pavimentada(y, rgb32_.data());
    return rgb32_.data();
}

FormatoPoster FormatoDoPoster(const QString &nome) {
    const FormatoDeGravacao *f = FormatoDeGravacaoDe(nome);
    return f ? f->escrita : FormatoPoster::Inteiro;
}

Falha LimiteDoPoster(const QString &nome, qint64 largura, qint64 altura) {
    // A name that names no format: the limits of any format, and the write says the rest.
    static constexpr FormatoDeGravacao Qualquer{"", "", nullptr, FormatoPoster::Inteiro,
                                                MaxLadoPoster};
    const FormatoDeGravacao *f = FormatoDeGravacaoDe(nome);
    return LimiteDeGravacao(f ? *f : Qualquer, largura, altura);
}

namespace {

Falha Escreve(const ParteMostrada &parte, qint64 largura, qint64 altura, const QString &nome,
              const FormatoDeGravacao &f, int ppi, const Avanco &avanco, const Camada &camada) {
    LinhasDoPoster linhas(parte, largura, camada);
    // The row is had before any encoder starts: a failure to have it is then no failure inside
    // a C library, and every later row reuses it.
    if (f.escrita == FormatoPoster::Bmp || f.escrita == FormatoPoster::Inteiro)
        linhas.Rgb32(0);
    else
        linhas.Rgb(0);
    return GravaLinhas(linhas, largura, altura, nome, f, ppi, avanco);
}

} // namespace

Falha SalvaPoster(const ParteMostrada &parte, qint64 largura, qint64 altura, const QString &nome,
                  const Avanco &avanco, int ppi, const Camada &camada) {
    if (const auto erro = LimiteDoPoster(nome, largura, altura))
        return erro;
    const FormatoDeGravacao *f = FormatoDeGravacaoDe(nome);
    if (!f)
        return QStringLiteral("cannot tell a picture format from the name");
    try {
        return Escreve(parte, largura, altura, nome, *f, ppi, avanco, camada);
    } catch (const std::bad_alloc &) {
        return QStringLiteral("not enough memory for a row of %1 pixels").arg(largura);
    }
}

Progresso::Progresso(QString rotulo, std::function<double()> segundos,
                     std::function<void(const QString &)> escreve)
    : rotulo_(std::move(rotulo)), segundos_(std::move(segundos)), escreve_(std::move(escreve)) {}

void Progresso::operator()(qint64 feitas, qint64 total) {
    const int percentual = total > 0 ? int(feitas * 100 / total) : 100;
    if (percentual == visto_)
        return;
    visto_ = percentual;
    if (segundos_() < 1.0)
        return;
    escreve_(QStringLiteral("\r%1 %2%").arg(rotulo_).arg(percentual));
    mostrado_ = percentual;
}

void Progresso::Termina() {
    if (mostrado_ >= 0)
        escreve_(QStringLiteral("\n"));
    mostrado_ = -1;
}

} // namespace tessamura
