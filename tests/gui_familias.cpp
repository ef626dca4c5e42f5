// The "Borders" and "Rosette" buttons of the real window: where they stand, the menus they open,
// the presses those make, and the light that follows the current pattern.
#include "gui_comum.h"
#include "main_window.h"

#include <QApplication>
#include <QtTest>

namespace {

// Whether exactly the button `aceso` is lit among the group buttons and the two family buttons
// (none when null), with a bold caption.
bool SoAceso(TForm1 &f, QPushButton *aceso) {
    std::vector<QPushButton *> todos{f.Bordas, f.Roseta};
    for (const tessamura::Grupo &g : tessamura::Grupos())
        todos.push_back(f.botao(g.numero));
    for (QPushButton *b : todos)
        if (b->isChecked() != (b == aceso) || b->font().bold() != (b == aceso)) {
            qWarning() << b->objectName() << b->isChecked() << b->font().bold();
            return false;
        }
    return true;
}

} // namespace

class FamiliasTeste : public QObject {
    Q_OBJECT
  private slots:
    void init() { janela::EsqueceCaneta(); }
    void estaoAbaixoDaSimetria();
    void bordasAbremOsSeteFrisos();
    void rosetaPressionaCnOuDn();
};

void FamiliasTeste::estaoAbaixoDaSimetria() {
    TForm1 f;
    QCOMPARE(f.Bordas->geometry(), QRect(5, 783, 115, 30));
    QCOMPARE(f.Roseta->geometry(), QRect(5, 818, 115, 30));
    QCOMPARE(f.Bordas->text(), QStringLiteral("Borders"));
    QCOMPARE(f.Roseta->text(), QStringLiteral("Rosette"));
    // The panel holds them, scrolled to on a short screen.
    f.show();
    QCoreApplication::processEvents();
    QVERIFY(f.Panel1->height() >= 818 + 30);
    QVERIFY(!f.Bordas->toolTip().isEmpty() && !f.Roseta->toolTip().isEmpty());
    // Still one button per group of the buttons' table.
    QCOMPARE(f.Panel1->findChildren<QPushButton *>().size(), qsizetype(18 + 3));
}

void FamiliasTeste::bordasAbremOsSeteFrisos() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QVERIFY(SoAceso(f, f.botao(1)));
    QTest::mouseClick(f.Bordas, Qt::LeftButton);
    QTRY_VERIFY(f.MenuDasBordas->isVisible());
    QVERIFY2(SoAceso(f, f.botao(1)), "opening the menu presses nothing");
    const QList<QAction *> acoes = f.MenuDasBordas->actions();
    QCOMPARE(acoes.size(), qsizetype(7));
    for (int i = 0; i < 7; ++i) {
        const tessamura::Grupo &g = *tessamura::GrupoDe(19 + i);
        QCOMPARE(acoes[i]->data().toInt(), 19 + i);
        QVERIFY(acoes[i]->text().contains(QString::fromUtf8(g.legenda)));
        QVERIFY(acoes[i]->text().contains(QString::fromUtf8(g.botao)));
        QVERIFY(acoes[i]->isCheckable());
        QVERIFY(acoes[i]->toolTip().startsWith(QStringLiteral("Symmetry ") +
                                               QString::fromUtf8(g.descricao.simetria)));
    }
    acoes[4]->trigger();
    QCOMPARE(f.motor().GrupoAtual().numero, 23);
    QVERIFY(SoAceso(f, f.Bordas));
    for (int i = 0; i < 7; ++i)
        QCOMPARE(acoes[i]->isChecked(), i == 4);
    f.MenuDasBordas->hide();
    QTest::mouseClick(f.botao(7), Qt::LeftButton);
    QVERIFY(SoAceso(f, f.botao(7)));
    QVERIFY(!acoes[4]->isChecked());
}

void FamiliasTeste::rosetaPressionaCnOuDn() {
    TForm1 f;
    QVERIFY(janela::MostraAtiva(f));
    QTest::mouseClick(f.Roseta, Qt::LeftButton);
    QTRY_VERIFY(f.MenuDaRoseta->isVisible());
    QCOMPARE(f.motor().GrupoAtual().numero, 1);
    // The order and the check press the rosette they name as they change.
    f.OrdemDaRoseta->setValue(7);
    QCOMPARE(f.motor().GrupoAtual().numero, 107);
    QVERIFY(SoAceso(f, f.Roseta));
    f.EspelhosDaRoseta->setChecked(true);
    QCOMPARE(f.motor().GrupoAtual().numero, 207);
    QCOMPARE(f.FazRoseta->text(), QStringLiteral("Make D7"));
    QVERIFY(f.FazRoseta->toolTip().startsWith(QString::fromUtf8("Symmetry *7•")));
    f.MenuDaRoseta->hide();
    // Another pattern puts the light out and leaves the choice; the entry presses it again.
    QTest::mouseClick(f.botao(3), Qt::LeftButton);
    QVERIFY(SoAceso(f, f.botao(3)));
    QCOMPARE(f.OrdemDaRoseta->value(), 7);
    f.FazRoseta->trigger();
    QCOMPARE(f.motor().GrupoAtual().numero, 207);
    QVERIFY(SoAceso(f, f.Roseta));
    QCOMPARE(f.OrdemDaRoseta->maximum(), 60);
    QCOMPARE(f.OrdemDaRoseta->minimum(), 1);
}

QTEST_MAIN(FamiliasTeste)
#include "gui_familias.moc"
