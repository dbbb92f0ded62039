#include "cli/batch.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdlib>
#include <iostream>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // Blocks of a megabyte and more (the window of instants, the result lists as they grow) go
    // straight back to the system when freed, instead of lingering in the heap once glibc has
    // raised its threshold: the peak memory of a long run stays that of what it holds.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    // Pictures are drawn off screen: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Without it Qt warns on every start; a private folder of our own keeps stderr clean.
        const QString dir =
            QDir::tempPath() + QStringLiteral("/sonnambulo-runtime-") + QString::number(getuid());
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    QGuiApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    return batch::run(args, std::cout, std::cerr);
}
