// The symmetry overlay in the real window: the Symmetry button and Ctrl+G turn it on and off, it
// follows presses and loads, it shows over the canvas and is never part of what is saved.
#include "gui_comum.h"
#include "main_window.h"
#include "sobreposicao.h"

#include <QPainter>

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What the canvas's view shows, one picture pixel per device-independent pixel.
QImage Vista(TImage *vista) {
    QImage imagem = vista->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return imagem.scaled(vista->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// How many of the view's pixels differ from the canvas's, over the part that shows.
int Diferentes(const QImage &vista, const QImage &tela, QRect onde) {
    int n = 0;
    for (int y = onde.top(); y <= onde.bottom(); ++y)
        for (int x = onde.left(); x <= onde.right(); ++x)
            n += (vista.pixel(x, y) & 0xFFFFFF) != (tela.pixel(x, y) & 0xFFFFFF);
    return n;
}

// The canvas as the window shows it while the overlay is on: the marks laid over it.
QImage TelaComSimetria(const tessamura::Motor &m) {
    QImage com = m.Tela().copy();
    if (com.isNull()) { // before the first paving the canvas is blank
        com = QImage(tessamura::TamanhoDaTela, QImage::Format_RGB32);
        com.fill(Qt::white);
    }
    // The overlay repeats from the top-left corner, as the canvas repeats the cell.
    QPainter pintor(&com);
    const QImage &s = m.Sobreposicao();
    for (int y = 0; y < com.height(); y += s.height())
        for (int x = 0; x < com.width(); x += s.width())
            pintor.drawImage(x, y, s);
    return com;
}

// Whether the canvas with the overlay shows the marks of the pattern's symmetry over the canvas:
// laid over a cell and paved, they differ from the marks drawn over the whole canvas at once
// only where a dash starts elsewhere or an edge is shaded by another rounding; away from every
// mark it is the canvas itself.
bool MostraAsMarcas(tessamura::Motor &m) {
    const QImage &tela = m.Tela(), com = TelaComSimetria(m);
    QImage inteira = tela.copy();
    QPainter(&inteira).drawImage(0, 0, tessamura::FazSobreposicao(m.Simetria(), tela.size()));
    if (com.size() != tela.size())
        return false;
    long diferentes = 0, marcados = 0;
    for (int y = 0; y < tela.height(); ++y)
        for (int x = 0; x < tela.width(); ++x) {
            marcados += inteira.pixel(x, y) != tela.pixel(x, y);
            diferentes += com.pixel(x, y) != inteira.pixel(x, y);
            bool perto = false;
            for (int dy = -3; dy <= 3 && !perto; ++dy)
                for (int dx = -3; dx <= 3 && !perto; ++dx) {
                    const QPoint p(x + dx, y + dy);
                    perto = tela.rect().contains(p) && inteira.pixel(p) != tela.pixel(p);
                }
            if (!perto && com.pixel(x, y) != tela.pixel(x, y)) {
                qWarning("a mark at (%d, %d), far from every mark", x, y);
                return false;
            }
        }
    const long todos = long(tela.width()) * tela.height();
    if (marcados < todos / 50 || diferentes > todos / 20) {
        qWarning("%ld pixels marked, %ld of them otherwise than over the whole canvas", marcados,
                 diferentes);
        return false;
    }
    return true;
}

} // namespace

class SimetriaTeste : public QObject {
    Q_OBJECT
  private slots:
    void init() { janela::EsqueceCaneta(); }
    void initTestCase() { janela::PastasDoTeste(); }
    void botaoECtrlGLigamEDesligam();
    void marcasSobreATelaNuncaNela();
    void segueCadaPressaoECadaCarga();
};

// Off at start; the button and Ctrl+G each turn it on and off, the button showing which.
void SimetriaTeste::botaoECtrlGLigamEDesligam() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QVERIFY(!f.motor().SimetriaLigada());
    QVERIFY(f.Simetria->toolTip().contains(QStringLiteral("Ctrl+G")));
    QTest::mouseClick(f.Simetria, Qt::LeftButton);
    QVERIFY(f.motor().SimetriaLigada() && f.Simetria->isChecked());
    QVERIFY(!f.motor().Sobreposicao().isNull());
    QCOMPARE(f.motor().Sobreposicao().size(), f.motor().Simetria().celula); // Toro's: the motif
    QCOMPARE(f.Image2->sobreposicao(), &f.motor().Sobreposicao());
    QTest::keyClick(&f, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(!f.motor().SimetriaLigada() && !f.Simetria->isChecked());
    QVERIFY(f.motor().Sobreposicao().isNull());
    QCOMPARE(f.Image2->picture(), &f.motor().Tela());
    QTest::keyClick(&f, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(f.motor().SimetriaLigada() && f.Simetria->isChecked());
    // It is no group: the lit group stays.
    QCOMPARE(f.motor().GrupoAtual().numero, 1);
}

// On, the view shows marks over the canvas; off, the canvas alone. Either way the canvas, the
// BMP that the right click writes and the tile are the same.
void SimetriaTeste::marcasSobreATelaNuncaNela() {
    QTemporaryDir dir;
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QTest::mouseClick(f.botao(11), Qt::LeftButton); // D(442)
    const QImage tela = f.motor().Tela().copy();
    // The part of the canvas that the window shows.
    const QRect onde = f.Image2->visibleRegion().boundingRect().intersected(tela.rect());
    QVERIFY(onde.width() > 300 && onde.height() > 300);
    QCOMPARE(Diferentes(Vista(f.Image2), tela, onde), 0);

    QString nome;
    f.EscolheArquivoParaSalvar() = [&] { return std::optional(nome); };
    f.EscolheArquivoDoTile = [&] { return std::optional(nome); };
    QStringList avisos;
    f.MostraErro = [&](const QString &t) { avisos << t; };
    const auto cliqueDireito = [&f] {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), f.Image2->mapToGlobal(QPointF(5, 5)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(f.Image2, &e);
    };
    nome = dir.filePath("sem.bmp");
    cliqueDireito();
    nome = dir.filePath("tile-sem.png");
    QTest::keyClick(&f, Qt::Key_E, Qt::ControlModifier);

    QTest::keyClick(&f, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(f.motor().Tela(), tela);
    const int marcados = Diferentes(Vista(f.Image2), tela, onde);
    QVERIFY2(marcados > onde.width() * onde.height() / 50, qPrintable(QString::number(marcados)));
    // The view shows the canvas with the marks that the pattern's symmetry draws over it.
    QVERIFY(MostraAsMarcas(f.motor()));
    if (f.devicePixelRatioF() == 1) {
        QCOMPARE(Diferentes(Vista(f.Image2), TelaComSimetria(f.motor()), onde), 0);
    }
    nome = dir.filePath("com.bmp");
    cliqueDireito();
    nome = dir.filePath("clique.bmp");
    cliqueDireito();
    nome = dir.filePath("tile-com.png");
    QTest::keyClick(&f, Qt::Key_E, Qt::ControlModifier);
    QVERIFY(avisos.isEmpty());
    for (const char *arquivo : {"sem.bmp", "com.bmp", "clique.bmp"})
        QCOMPARE(QImage(dir.filePath(arquivo)).convertToFormat(QImage::Format_RGB32), tela);
    QCOMPARE(QImage(dir.filePath("tile-com.png")), QImage(dir.filePath("tile-sem.png")));

    QTest::keyClick(&f, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(Diferentes(Vista(f.Image2), tela, onde), 0);
}

// With the overlay on, each press and each load makes it again for the pattern as it now is, and
// each stroke's rebuild lays it over the canvas again.
void SimetriaTeste::segueCadaPressaoECadaCarga() {
    QTemporaryDir dir;
    QVERIFY(janela::Aleatoria(60, 40).save(dir.filePath("m.png")));
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QTest::mouseClick(f.Simetria, Qt::LeftButton);
    QImage antes = TelaComSimetria(f.motor());
    for (int g : {18, 17, 7, 14}) {
        QTest::mouseClick(f.botao(g), Qt::LeftButton);
        QCOMPARE(f.motor().GrupoAtual().numero, g);
        QVERIFY(TelaComSimetria(f.motor()) != antes);
        QVERIFY(MostraAsMarcas(f.motor()));
        antes = TelaComSimetria(f.motor());
    }
    // A stroke changes the canvas, not the symmetry.
    QMouseEvent baixo(QEvent::MouseButtonPress, QPointF(10, 30),
                      f.Image1->mapToGlobal(QPointF(10, 30)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(f.Image1, &baixo);
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 30), f.Image1->mapToGlobal(QPointF(40, 30)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.Image1, &move);
    QVERIFY(f.motor().Tela() != antes);
    QVERIFY(MostraAsMarcas(f.motor()));
    // Toro's cell is the motif: a load of another size moves its cell's lines.
    QTest::mouseClick(f.botao(1), Qt::LeftButton);
    f.EscolheArquivoParaAbrir() = [&] { return std::optional(dir.filePath("m.png")); };
    QTest::keyClick(&f, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(f.motor().Motivo().size(), QSize(60, 40));
    QCOMPARE(f.motor().Simetria().celula, QSize(60, 40));
    QVERIFY(MostraAsMarcas(f.motor()));
}

QTEST_MAIN(SimetriaTeste)
#include "gui_symmetry.moc"
