/*
 * Turns a `DialogoFile` into a Qt file dialog, runs it and returns the one path picked. `filtroQt`
 * rewrites the filter first, and the mode then decides between a new name with a default suffix
 * and an existing file.
 */
#include "app/dialoghi.h"

#include <QFileDialog>
#include <QStringList>

QString DialogoFile::filtroQt() const
{
    // "a|*.x|b|*.y" holds description/pattern pairs; patterns inside one pair are split by ';'.
    const QStringList parti = filtro.split(QLatin1Char('|'));
    QStringList filtri;
    // "Dati|*.txt;*.csv" becomes "Dati (*.txt *.csv)"; a last part without a partner is dropped.
    for (qsizetype i = 0; i + 1 < parti.size(); i += 2) {
        QString schemi = parti[i + 1];
        schemi.replace(QLatin1Char(';'), QLatin1Char(' '));
        filtri << parti[i] + QStringLiteral(" (") + schemi + QLatin1Char(')');
    }
    // A filter without any bar forms no pair and is passed on as it stands.
    if (filtri.isEmpty() && !filtro.isEmpty())
        filtri << filtro;
    return filtri.join(QStringLiteral(";;"));
}

QString mostraDialogoFile(QWidget* parent, const DialogoFile& dialogo)
{
    QFileDialog finestra(parent);
    finestra.setOption(QFileDialog::DontUseNativeDialog, true);
    finestra.setNameFilter(dialogo.filtroQt());
    if (!dialogo.cartella.isEmpty())
        finestra.setDirectory(dialogo.cartella);
    if (dialogo.modo == DialogoFile::Modo::Salva) {
        finestra.setAcceptMode(QFileDialog::AcceptSave);
        finestra.setFileMode(QFileDialog::AnyFile);
        // The first pattern alone gives the suffix: "*.txt;*.csv" yields "txt".
        QString estensione = dialogo.schema.section(QLatin1Char(';'), 0, 0);
        if (estensione.startsWith(QStringLiteral("*.")))
            estensione = estensione.mid(2);
        finestra.setDefaultSuffix(estensione);
    } else {
        finestra.setAcceptMode(QFileDialog::AcceptOpen);
        finestra.setFileMode(QFileDialog::ExistingFile);
    }
    if (!dialogo.nomeProposto.isEmpty())
        finestra.selectFile(dialogo.nomeProposto);
    if (finestra.exec() != QDialog::Accepted || finestra.selectedFiles().isEmpty())
        return {};
    return finestra.selectedFiles().constFirst();
}
