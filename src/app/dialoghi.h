#pragma once

#include <QString>

class QWidget;

/// The set-up of a file dialog as the commands leave it: default pattern (or extension),
/// filter in the "description|pattern" form, proposed file name. A dialog keeps its last
/// set-up between commands.
struct DialogoFile {
    enum class Modo { Apri, Salva };

    Modo modo = Modo::Apri;
    QString schema;       ///< default pattern, "*.txt"; for saving also the default extension
    QString filtro;       ///< "File di testo con le traiettorie|*.txt"
    QString nomeProposto; ///< file name offered when the dialog opens
    QString cartella;     ///< folder the dialog opens in; empty for the current one

    /// Sets pattern and filter together, as the open and save commands do.
    void imposta(const QString& nuovoSchema, const QString& nuovoFiltro)
    {
        schema = nuovoSchema;
        filtro = nuovoFiltro;
    }

    /// The filter in the form the Qt file dialog wants: "description (pattern pattern)".
    QString filtroQt() const;
};

/// Open dialog set-ups of the three loaders.
namespace impostazioniDialogo {
inline const QString kSchemaTraiettorie = QStringLiteral("*.txt");
inline const QString kFiltroTraiettorie = QStringLiteral("File di testo con le traiettorie|*.txt");
inline const QString kSchemaOstacoli = QStringLiteral("*.ost");
inline const QString kFiltroOstacoli = QStringLiteral("File di testo con gli ostacoli|*.ost");
inline const QString kSchemaSsam = QStringLiteral("*.csv");
inline const QString kFiltroSsam = QStringLiteral("File SSAM con le traiettorie|*.csv");
} // namespace impostazioniDialogo

/// Shows `dialogo` as a modal Qt file dialog (not the desktop's native one, so it looks the same
/// everywhere) and returns the chosen path, or an empty string when the user cancels. A save dialog
/// adds the default extension and asks before replacing an existing file.
QString mostraDialogoFile(QWidget* parent, const DialogoFile& dialogo);
