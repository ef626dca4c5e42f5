// How fast the pattern follows the pen: one rebuild per group, and one button press, against
// the cost of touching every byte of the canvas once.
#include "disposicao.h"
#include "engine.h"
#include "main_window.h"
#include "picture_files.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <sys/resource.h>

// Counts every heap allocation, including QImage's, so that a rebuild can show it makes none.
namespace {
std::atomic<long> alocacoes{0};
}
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *malloc(size_t n) {
    alocacoes.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void *calloc(size_t n, size_t m) {
    alocacoes.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, m);
}
void *realloc(void *p, size_t n) {
    alocacoes.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
}

namespace {

using namespace tessamura;

QImage Aleatoria(int largura, int altura) {
    QImage img(largura, altura, QImage::Format_RGB32);
    std::mt19937 gerador(2024);
    for (int y = 0; y < altura; ++y) {
        auto *linha = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < largura; ++x)
            linha[x] = 0xFF000000u | (gerador() & 0xFFFFFFu);
    }
    return img;
}

QImage Aleatoria(int lado) {
    return Aleatoria(lado, lado);
}

void Piso(benchmark::State &estado) {
    QImage tela(TamanhoDaTela, QImage::Format_RGB32);
    QRgb cor = 0xFF000000;
    for (auto _ : estado) {
        tela.fill(cor++);
        benchmark::DoNotOptimize(tela.constBits());
        benchmark::ClobberMemory();
    }
}

void Reconstrucao(benchmark::State &estado, int grupo, const QImage &motivo) {
    Motor motor;
    if (motor.UsaMotivo(motivo) || motor.Clica(grupo))
        return estado.SkipWithError("the motif or the cell could not be had");
    motor.DesenvolveAtual(); // the first rerun may still settle shared data
    const long antes = alocacoes.load();
    long rodadas = 0;
    for (auto _ : estado) {
        motor.DesenvolveAtual();
        benchmark::DoNotOptimize(motor.Tela().constBits());
        benchmark::ClobberMemory();
        ++rodadas;
    }
    estado.counters["allocs_per_rebuild"] =
        rodadas ? double(alocacoes.load() - antes) / double(rodadas) : 0.0;
}

// One button press: the cell's map worked out from scratch, then the rebuild through it. With
// `suave`, the pattern's family is sampled smoothly or not, as it says.
void Pressao(benchmark::State &estado, int grupo, const QImage &motivo,
             std::optional<bool> suave = std::nullopt) {
    Motor motor;
    if (suave)
        if (const std::optional<Familia> f = FamiliaDe(*GrupoDe(grupo)))
            motor.DefineSuave(*f, *suave);
    if (motor.UsaMotivo(motivo))
        return estado.SkipWithError("the motif could not be had");
    for (auto _ : estado) {
        motor.Clica(grupo);
        benchmark::DoNotOptimize(motor.Tela().constBits());
        benchmark::ClobberMemory();
    }
}

// A small motif loaded after a press of D(632) with a large one: the map of the part that the
// canvas shows is made again for the small motif, at the cell's size that the press set.
void PequenoAposGrande(benchmark::State &estado, const QImage &grande) {
    const QImage pequeno = Aleatoria(3);
    Motor motor;
    if (motor.UsaMotivo(grande) || motor.Clica(17))
        return estado.SkipWithError("the large motif could not be had");
    for (auto _ : estado) {
        estado.PauseTiming();
        motor.UsaMotivo(grande);
        estado.ResumeTiming();
        // What a load does once the file is read: the new motif, then the rebuild.
        motor.UsaMotivo(pequeno);
        benchmark::DoNotOptimize(motor.Tela().constBits());
        benchmark::ClobberMemory();
    }
}

// The real window, shown and exposed (until it is, a repaint paints nothing: the moves would not
// be measured with it), with the pattern of `grupo` of `motivo` and the pen `caneta`; null when
// the window could not be shown.
std::unique_ptr<TForm1> JanelaPronta(benchmark::State &estado, int grupo, const QImage &motivo,
                                     const Caneta &caneta) {
    // What the window works out beside the event loop at its start, done before it is timed.
    PreparaSimetria();
    auto janela = std::make_unique<TForm1>();
    janela->resize(1400, 1000);
    janela->show();
    for (int i = 0; i < 1000 && !janela->windowHandle()->isExposed(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!janela->windowHandle()->isExposed()) {
        estado.SkipWithError("the window was never exposed");
        return nullptr;
    }
    if (!motivo.isNull() && janela->motor().UsaMotivo(motivo)) {
        estado.SkipWithError("the motif could not be had");
        return nullptr;
    }
    janela->GrupoClick(grupo);
    janela->MudaCaneta(caneta);
    return janela;
}

void Envia(QWidget *w, QEvent::Type tipo, Qt::MouseButton botao, Qt::MouseButtons botoes,
           QPoint p) {
    QMouseEvent e(tipo, QPointF(p), w->mapToGlobal(QPointF(p)), botao, botoes, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Where the pen is at move `passo` of a small circle of strokes about `centro`, `altura` pixels up
// and down: each move draws a short segment.
QPoint NoCirculo(QPoint centro, int passo, int altura = 10) {
    return centro + QPoint((passo % 40) - 20, (passo / 40) % 2 ? altura : -altura);
}

// One mouse move with the pen down in the real window, on the thumbnail or on the canvas, repaint
// included: the window paints what the move changed, as it does before the next move comes. With
// `simetria`, with the symmetry overlay on, painted over the canvas on every repaint.
void MovimentoDesenhando(benchmark::State &estado, bool naTela, int grupo, QImage motivo,
                         Caneta caneta, bool simetria, QPoint centro, int altura) {
    const auto janela = JanelaPronta(estado, grupo, motivo, caneta);
    if (!janela)
        return;
    if (simetria)
        janela->Simetria->setChecked(true);
    QWidget *alvo = naTela ? static_cast<QWidget *>(janela->Image2) : janela->Image1;
    Envia(alvo, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, centro);
    int passo = 0;
    for (auto _ : estado) {
        // A stroke never draws a pixel twice over: once round the circle, the pen is lifted and
        // put down again, untimed, so that every move draws.
        if (passo > 0 && passo % 80 == 0) {
            estado.PauseTiming();
            Envia(alvo, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, centro);
            Envia(alvo, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                  NoCirculo(centro, passo - 1, altura));
            QApplication::processEvents();
            estado.ResumeTiming();
        }
        Envia(alvo, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
              NoCirculo(centro, passo++, altura));
        QApplication::processEvents();
    }
    Envia(alvo, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, centro);
}

// A tablet's pen, for the events of one.
const QPointingDevice *CanetaDoTablet() {
    static const QPointingDevice caneta(
        QStringLiteral("stylus"), 1, QInputDevice::DeviceType::Stylus,
        QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
    return &caneta;
}

void EnviaToque(QWidget *w, QEvent::Type tipo, Qt::MouseButton botao, Qt::MouseButtons botoes,
                QPoint p, double pressao) {
    QTabletEvent e(tipo, CanetaDoTablet(), QPointF(p), w->mapToGlobal(QPointF(p)), pressao, 0, 0, 0,
                   0, 0, Qt::NoModifier, botao, botoes);
    QApplication::sendEvent(w, &e);
}

// One move of a tablet's pen on the thumbnail, its pressure changing from move to move, repaint
// included: the pen's width and opacity go along each segment.
void MovimentoComPressao(benchmark::State &estado, int grupo, Caneta caneta, QPoint centro,
                         int altura) {
    const auto janela = JanelaPronta(estado, grupo, QImage(), caneta);
    if (!janela)
        return;
    QWidget *alvo = janela->Image1;
    const auto pressao = [](int passo) { return 0.3 + 0.7 * ((passo * 7) % 10) / 9.0; };
    EnviaToque(alvo, QEvent::TabletPress, Qt::LeftButton, Qt::LeftButton, centro, 0.5);
    int passo = 0;
    for (auto _ : estado) {
        if (passo > 0 && passo % 80 == 0) {
            estado.PauseTiming();
            EnviaToque(alvo, QEvent::TabletRelease, Qt::LeftButton, Qt::NoButton, centro, 0);
            EnviaToque(alvo, QEvent::TabletPress, Qt::LeftButton, Qt::LeftButton,
                       NoCirculo(centro, passo - 1, altura), pressao(passo - 1));
            QApplication::processEvents();
            estado.ResumeTiming();
        }
        const QPoint p = NoCirculo(centro, passo, altura);
        EnviaToque(alvo, QEvent::TabletMove, Qt::NoButton, Qt::LeftButton, p, pressao(passo++));
        QApplication::processEvents();
    }
    EnviaToque(alvo, QEvent::TabletRelease, Qt::LeftButton, Qt::NoButton, centro, 0);
}

// Ctrl+Z after a stroke of 200 segments on the canvas, repaint included; the stroke is put back
// between the undos, untimed.
void DesfazTraco(benchmark::State &estado) {
    Caneta caneta;
    caneta.largura = 8;
    const auto janela = JanelaPronta(estado, 17, Aleatoria(400), caneta);
    if (!janela)
        return;
    const QPoint centro(300, 300);
    Envia(janela->Image2, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, centro);
    for (int passo = 0; passo < 200; ++passo)
        Envia(janela->Image2, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
              NoCirculo(centro, passo));
    Envia(janela->Image2, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, centro);
    QApplication::processEvents();
    for (auto _ : estado) {
        janela->Desfaz();
        QApplication::processEvents();
        estado.PauseTiming();
        janela->Refaz();
        QApplication::processEvents();
        estado.ResumeTiming();
    }
}

// A photograph's size and smoothness: the built-in photograph enlarged to 4000 x 3000.
QImage Fotografia() {
    return MotivoEmbutido()
        .scaled(4000, 3000, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

// Saving a document of `foto` in D(632): as loaded (its "As loaded" layer is the motif), or with
// a stroke drawn, when the two layers are two pictures to encode.
void SalvaDocumento(benchmark::State &estado, const QImage &foto, bool riscado) {
    Motor m;
    if (m.UsaMotivo(foto) || m.Clica(17))
        return estado.SkipWithError("the motif could not be had");
    if (riscado) {
        m.Image2MouseDown(Botao::Esquerdo, 100, 100);
        m.Image2MouseMove(900, 700);
        m.Image2MouseUp();
    }
    QTemporaryDir dir;
    const QString nome = dir.filePath(QStringLiteral("doc.ora"));
    for (auto _ : estado)
        if (m.SalvaDocumento(nome))
            return estado.SkipWithError("the document could not be written");
}

// The motif alone as one PNG file, by the same writer and settings (level 6, no row filter) as
// libvips's PNG saver uses by default: what a document's save is held against.
void SalvaPng(benchmark::State &estado, const QImage &foto) {
    QTemporaryDir dir;
    const QString nome = dir.filePath(QStringLiteral("motif.png"));
    for (auto _ : estado)
        if (SalvaImagem(foto, nome))
            return estado.SkipWithError("the PNG could not be written");
}

// Opening that document, up to the canvas shown; and, to hold it against, loading the motif's
// PNG and pressing D(632).
void AbreDocumento(benchmark::State &estado, const QImage &foto, bool documento) {
    QTemporaryDir dir;
    const QString ora = dir.filePath(QStringLiteral("doc.ora"));
    const QString png = dir.filePath(QStringLiteral("motif.png"));
    {
        Motor m;
        if (m.UsaMotivo(foto) || m.Clica(17) || m.SalvaDocumento(ora) || SalvaImagem(foto, png))
            return estado.SkipWithError("the files could not be written");
    }
    for (auto _ : estado) {
        Motor m;
        const Falha f =
            documento ? m.Abre(ora) : (m.CarregaMotivo(png) ? Falha(QString()) : m.Clica(17));
        if (f) {
            static std::string motivo;
            motivo = f->toStdString();
            return estado.SkipWithError(motivo.c_str());
        }
        benchmark::DoNotOptimize(m.Tela().constBits());
    }
}

// A pen move on the canvas over the photograph's document, while its autosave is being
// written beside the event loop (a new one starts, untimed, whenever the last has ended); and
// the same move without it.
void MovimentoAutosalvando(benchmark::State &estado, const QImage &foto, bool autosalvando) {
    Caneta fina;
    const auto janela = JanelaPronta(estado, 17, foto, fina);
    if (!janela)
        return;
    Autosalvamento &a = janela->autosalvamento();
    const QPoint centro(300, 300);
    Envia(janela->Image2, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, centro);
    int passo = 0;
    long escritas = 0;
    for (auto _ : estado) {
        if ((passo > 0 && passo % 80 == 0) || (autosalvando && !a.Escrevendo())) {
            estado.PauseTiming();
            Envia(janela->Image2, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, centro);
            QApplication::processEvents();
            if (autosalvando && !a.Escrevendo()) {
                a.Mudou();
                a.Escreve();
                ++escritas;
            }
            Envia(janela->Image2, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                  NoCirculo(centro, passo, 10));
            QApplication::processEvents();
            estado.ResumeTiming();
        }
        Envia(janela->Image2, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
              NoCirculo(centro, passo++, 10));
        QApplication::processEvents();
    }
    Envia(janela->Image2, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, centro);
    a.Espera();
    a.Descarta();
    estado.counters["autosaves"] = double(escritas);
    // The process's peak, to run alone (--benchmark_filter) and hold against the same without
    // the autosave: what the autosave's copies cost.
    rusage uso;
    getrusage(RUSAGE_SELF, &uso);
    estado.counters["peak_MiB"] = double(uso.ru_maxrss) / 1024;
}

// The window with a view of 1600 x 1000 points over a canvas of `tela` showing D(632) of the
// 1000 x 1000 motif, at zoom level `nivel`; null when it could not be had.
std::unique_ptr<TForm1> VistaPronta(benchmark::State &estado, QSize tela, int nivel) {
    Caneta caneta;
    auto janela = JanelaPronta(estado, 17, Aleatoria(1000), caneta);
    if (!janela)
        return nullptr;
    if (janela->motor().MudaTamanhoDaTela(tela)) {
        estado.SkipWithError("the canvas could not be had");
        return nullptr;
    }
    janela->Vista->Atualiza();
    janela->Vista->DefineNivel(nivel, QPointF(0, 0));
    // The view's size is the window's less the panel, the scroll bars and the bars above and
    // below; two rounds settle it.
    for (int i = 0; i < 2; ++i) {
        const QSize falta = QSize(1600, 1000) - janela->Vista->visor()->size();
        janela->resize(janela->size() + falta);
        QApplication::processEvents();
    }
    if (janela->Vista->visor()->size() != QSize(1600, 1000)) {
        estado.SkipWithError("the view could not be made 1600 x 1000");
        return nullptr;
    }
    return janela;
}

int NivelDe(int num, int den) {
    for (size_t i = 0; i < NiveisDeZoom().size(); ++i)
        if (NiveisDeZoom()[i].num == num && NiveisDeZoom()[i].den == den)
            return int(i);
    return NivelDeCem();
}

// The view moved by 37 points across and back, repaint included. The canvas is a 4K screen's, so
// that it is larger than the view at 100 % too.
void Panoramica(benchmark::State &estado, int num, int den) {
    const auto janela = VistaPronta(estado, {3840, 2160}, NivelDe(num, den));
    if (!janela)
        return;
    janela->Vista->Desloca(QPoint(-400, -300));
    QApplication::processEvents();
    int lado = -1;
    for (auto _ : estado) {
        janela->Vista->Desloca(QPoint(37 * lado, 0));
        lado = -lado;
        QApplication::processEvents();
    }
}

// One zoom step up from the level and back, about the view's middle, repaint included; on a
// canvas of `tela`, with the process's peak memory, to run alone (--benchmark_filter) and hold
// against the same on another canvas.
void PassoDeZoom(benchmark::State &estado, int num, int den, QSize tela) {
    const int nivel = NivelDe(num, den);
    const auto janela = VistaPronta(estado, tela, nivel);
    if (!janela)
        return;
    const QPointF meio(800, 500);
    bool acima = false;
    for (auto _ : estado) {
        janela->Vista->DefineNivel(acima ? nivel : nivel + 1, meio);
        acima = !acima;
        QApplication::processEvents();
    }
    rusage uso;
    getrusage(RUSAGE_SELF, &uso);
    estado.counters["peak_MiB"] = double(uso.ru_maxrss) / 1024;
}

// The whole view painted again at 100 %, nothing else changed: what any step that shows a new
// picture in every pixel of the view costs at least, for the zoom steps to be held against.
void PintaAVista(benchmark::State &estado) {
    const auto janela = VistaPronta(estado, TamanhoDaTela, NivelDeCem());
    if (!janela)
        return;
    for (auto _ : estado) {
        janela->Vista->visor()->update();
        QApplication::processEvents();
    }
}

// A pen move on the canvas at a zoom, repaint included: the thin pen in D(442), as at 100 %.
void MovimentoComZoom(benchmark::State &estado, int num, int den) {
    const auto janela = JanelaPronta(estado, 11, QImage(), Caneta());
    if (!janela)
        return;
    janela->Vista->DefineNivel(NivelDe(num, den), QPointF(0, 0));
    QApplication::processEvents();
    QWidget *alvo = janela->Image2;
    const QPoint centro = QPoint(300, 300) * num / den;
    Envia(alvo, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, centro);
    int passo = 0;
    for (auto _ : estado) {
        if (passo > 0 && passo % 80 == 0) {
            estado.PauseTiming();
            Envia(alvo, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, centro);
            Envia(alvo, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                  NoCirculo(centro, passo - 1));
            QApplication::processEvents();
            estado.ResumeTiming();
        }
        Envia(alvo, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, NoCirculo(centro, passo++));
        QApplication::processEvents();
    }
    Envia(alvo, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, centro);
}

// A press on a canvas of another size than the window's.
void PressaoNaTela(benchmark::State &estado, int grupo, const QImage &motivo, QSize tela) {
    Motor motor(tela);
    if (motor.UsaMotivo(motivo))
        return estado.SkipWithError("the motif could not be had");
    for (auto _ : estado) {
        motor.Clica(grupo);
        benchmark::DoNotOptimize(motor.Tela().constBits());
        benchmark::ClobberMemory();
    }
}

// A click of the Fill tool on the white of a new 400 x 400 motif with an outline drawn (a ring
// 3 pixels wide), in group `grupo`, on the window's canvas; the fill is taken back between the
// clicks, untimed. The first fill, which works out the pattern's neighbours for the map, is
// measured on its own.
void Preenche(benchmark::State &estado, int grupo) {
    Motor motor;
    if (motor.NovoMotivo(QSize(400, 400)) || motor.Clica(1))
        return estado.SkipWithError("the motif could not be had");
    Caneta caneta;
    caneta.largura = 3;
    motor.DefineCaneta(caneta);
    motor.Image2MouseDown(Botao::Esquerdo, QPointF(320, 200));
    for (int passo = 1; passo <= 64; ++passo) {
        const double angulo = passo * 2 * 3.14159265358979 / 64;
        motor.Image2MouseMove(QPointF(200 + 120 * std::cos(angulo), 200 + 120 * std::sin(angulo)));
    }
    motor.Image2MouseUp();
    if (motor.Clica(grupo))
        return estado.SkipWithError("the pattern could not be had");
    // The canvas pixel nearest the middle that shows a white motif pixel.
    const QSize tela = motor.TamanhoDaTelaAtual();
    QPoint clique(-1, -1);
    for (int r = 0; r < 500 && clique.x() < 0; ++r)
        for (int dx = -r; dx <= r && clique.x() < 0; ++dx) {
            const QPoint p(tela.width() / 2 + dx, tela.height() / 2 + r);
            if (motor.PixelDoMotivoNaTela(p.x(), p.y()) && motor.CorDaTela(p.x(), p.y()) == Branco)
                clique = p;
        }
    if (clique.x() < 0)
        return estado.SkipWithError("no white pixel to click");
    motor.DefineCaneta(Caneta{});
    const QImage antes = motor.Motivo().copy();
    QElapsedTimer relogio;
    relogio.start();
    if (motor.PreencheNaTela(QPointF(clique), OpcoesDePreenchimento{}))
        return estado.SkipWithError("the fill failed");
    estado.counters["first_fill_ms"] = double(relogio.nsecsElapsed()) / 1e6;
    long cheios = 0;
    for (int y = 0; y < antes.height(); ++y)
        for (int x = 0; x < antes.width(); ++x)
            cheios += antes.pixel(x, y) != motor.Motivo().pixel(x, y);
    estado.counters["filled_pixels"] = double(cheios);
    motor.Desfaz();
    for (auto _ : estado) {
        motor.PreencheNaTela(QPointF(clique), OpcoesDePreenchimento{});
        benchmark::DoNotOptimize(motor.Tela().constBits());
        benchmark::ClobberMemory();
        estado.PauseTiming();
        motor.Desfaz();
        estado.ResumeTiming();
    }
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QImage embutido = MotivoEmbutido();
    const QImage grande = Aleatoria(1000);

    benchmark::RegisterBenchmark("floor", Piso)->Unit(benchmark::kMicrosecond);
    for (int g = 1; g <= int(Grupos().size()); ++g) {
        const std::string nome = "rebuild/" + std::to_string(g);
        benchmark::RegisterBenchmark((nome + "/builtin").c_str(), Reconstrucao, g, embutido)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((nome + "/1000").c_str(), Reconstrucao, g, grande)
            ->Unit(benchmark::kMicrosecond);
    }
    for (int g = 1; g <= int(Grupos().size()); ++g)
        benchmark::RegisterBenchmark(("press/" + std::to_string(g) + "/1000").c_str(), Pressao, g,
                                     grande, std::nullopt)
            ->Unit(benchmark::kMillisecond);
    // D(632)'s turned copies sampled smoothly, against its exact press above.
    benchmark::RegisterBenchmark("press/17/1000/smooth", Pressao, 17, grande, true)
        ->Unit(benchmark::kMillisecond);
    // A camera's picture: the cells are far larger than the canvas.
    const QImage foto = Aleatoria(6000, 4000);
    for (int g = 1; g <= int(Grupos().size()); ++g)
        benchmark::RegisterBenchmark(("press/" + std::to_string(g) + "/6000x4000").c_str(), Pressao,
                                     g, foto, std::nullopt)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("load/small-after-large", PequenoAposGrande, foto)
        ->Unit(benchmark::kMillisecond);
    const Caneta fina;
    Caneta larga;
    larga.largura = 32;
    larga.suave = true;
    const QPoint mini(50, 50);
    benchmark::RegisterBenchmark("drawing/move", MovimentoDesenhando, false, 17, QImage(), fina,
                                 false, mini, 10)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("drawing/move/symmetry", MovimentoDesenhando, false, 17, QImage(),
                                 fina, true, mini, 10)
        ->Unit(benchmark::kMicrosecond);
    // The same move with a tablet's pressure on a 6-pixel pen at 60 % opacity, and with the mouse
    // smoothed at 50.
    Caneta sobPressao;
    sobPressao.largura = 6;
    sobPressao.opacidade = 60;
    benchmark::RegisterBenchmark("drawing/move/pressure", MovimentoComPressao, 17, sobPressao, mini,
                                 10)
        ->Unit(benchmark::kMicrosecond);
    Caneta suavizada;
    suavizada.suavizacao = 50;
    benchmark::RegisterBenchmark("drawing/move/smoothed", MovimentoDesenhando, false, 17, QImage(),
                                 suavizada, false, mini, 10)
        ->Unit(benchmark::kMicrosecond);
    // The borders and the rosettes: a press with a 400 x 400 motif (a rosette's disc of radius
    // 400, every pixel of it worked out by the formula), and a pen move on a rosette.
    const QImage medio = Aleatoria(400);
    for (int g = 19; g <= 25; ++g)
        benchmark::RegisterBenchmark(("press/frieze/" + std::to_string(g)).c_str(), Pressao, g,
                                     medio, std::nullopt)
            ->Unit(benchmark::kMillisecond);
    // Smooth, as rosettes are until told otherwise; D12 also exact, the construction's pixels.
    for (const char *nome : {"C1", "C5", "D12", "C60", "D60"})
        benchmark::RegisterBenchmark(("press/rosette/" + std::string(nome)).c_str(), Pressao,
                                     AchaGrupo(QLatin1String(nome))->numero, medio, std::nullopt)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("press/rosette/D12/exact", Pressao,
                                 AchaGrupo(QStringLiteral("D12"))->numero, medio, false)
        ->Unit(benchmark::kMillisecond);
    // Inside D12's wedge, which runs 15 degrees down from the motif's top edge.
    benchmark::RegisterBenchmark("drawing/move/rosette", MovimentoDesenhando, false,
                                 AchaGrupo(QStringLiteral("D12"))->numero, QImage(), fina, false,
                                 QPoint(70, 8), 3)
        ->Unit(benchmark::kMicrosecond);
    // On the pattern itself: a thin pen in D(442), a wide soft one in D(632) over a large motif.
    benchmark::RegisterBenchmark("drawing/canvas", MovimentoDesenhando, true, 11, QImage(), fina,
                                 false, QPoint(300, 300), 10)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("drawing/canvas/wide", MovimentoDesenhando, true, 17,
                                 Aleatoria(400), larga, false, QPoint(300, 300), 10)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("undo", DesfazTraco)->Unit(benchmark::kMicrosecond);
    // Documents of a 4000 x 3000 photograph.
    const QImage fotografia = Fotografia();
    benchmark::RegisterBenchmark("png/save", SalvaPng, fotografia)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("document/save", SalvaDocumento, fotografia, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("document/save/drawn", SalvaDocumento, fotografia, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("png/open+press", AbreDocumento, fotografia, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("document/open", AbreDocumento, fotografia, true)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("drawing/move/photograph", MovimentoAutosalvando, fotografia,
                                 false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("drawing/move/autosaving", MovimentoAutosalvando, fotografia, true)
        ->Unit(benchmark::kMicrosecond);
    // The view: a pan, a zoom step, a pen move at a zoom; a press on a 4K screen's canvas.
    for (const auto &[num, den] : {std::pair{1, 1}, std::pair{3, 1}})
        benchmark::RegisterBenchmark(("view/pan/" + std::to_string(100 * num / den)).c_str(),
                                     Panoramica, num, den)
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("view/repaint", PintaAVista)->Unit(benchmark::kMicrosecond);
    for (const auto &[num, den] : {std::pair{2, 3}, std::pair{1, 1}, std::pair{4, 1}})
        benchmark::RegisterBenchmark(("view/zoom/" + std::to_string(100 * num / den)).c_str(),
                                     PassoDeZoom, num, den, TamanhoDaTela)
            ->Unit(benchmark::kMicrosecond);
    // Between 50 % and 67 %, both averaged and kept, on the default canvas and a 4K screen's.
    for (const QSize tela : {TamanhoDaTela, QSize(3840, 2160)})
        benchmark::RegisterBenchmark(("view/zoom/50/" + std::to_string(tela.width()) + "x" +
                                      std::to_string(tela.height()))
                                         .c_str(),
                                     PassoDeZoom, 1, 2, tela)
            ->Unit(benchmark::kMicrosecond);
    for (const auto &[num, den] : {std::pair{1, 4}, std::pair{4, 1}})
        benchmark::RegisterBenchmark(
            ("drawing/move/zoomed/" + std::to_string(100 * num / den)).c_str(), MovimentoComZoom,
            num, den)
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("press/17/1000/3840x2160", PressaoNaTela, 17, grande,
                                 QSize(3840, 2160))
        ->Unit(benchmark::kMillisecond);
    // The Fill tool on the pattern: D(632), and Toro.
    benchmark::RegisterBenchmark("fill/canvas", Preenche, 17)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("fill/toro", Preenche, 1)->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
