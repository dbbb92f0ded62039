// The one application object a test executable that paints or writes pictures needs.

#pragma once

#include <QGuiApplication>

#include <string>

/// Creates the executable's application object on the first call (on the offscreen platform unless
/// another is asked for): text needs the platform's font database.
inline void applicazioneGrafica(const char* programma)
{
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::string nome = programma;
    static int argc = 1;
    static char* argv[] = {nome.data(), nullptr};
    // Kept to the end of the process.
    new QGuiApplication(argc, argv);
}
