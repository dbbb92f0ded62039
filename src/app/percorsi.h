#pragma once

#include <filesystem>

#include <QFile>
#include <QString>

/// A path chosen in a dialog as the standard library wants it: the wide form on Windows, the
/// file system's own bytes elsewhere.
inline std::filesystem::path percorsoNativo(const QString& percorso)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(percorso.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(percorso).toStdString());
#endif
}
