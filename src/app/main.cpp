/*
 * Starts the program; QApplication must exist before iconaLogo builds its pixmaps and before any
 * window is created.
 */
#include <QApplication>

#include "app/application.h"
#include "app/logo.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonnambulo"));
    QApplication::setWindowIcon(iconaLogo());

    Application sonnambulo;
    sonnambulo.mostra();
    return QApplication::exec();
}
