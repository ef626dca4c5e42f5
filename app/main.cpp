#include "main_window.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessamura"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tessamura.ico")));
    TForm1 Form1;
    Form1.showMaximized();
    return app.exec();
}
