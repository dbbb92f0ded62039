#include <QApplication>

#include "application.h"
#include "logo.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonnambulo"));
    QApplication::setWindowIcon(iconaLogo());

    Application sonnambulo;
    sonnambulo.mostra();
    return QApplication::exec();
}
