// The results commands of the main window that write files (the console report, the energy map
// picture, the individual collisions table) and the legend scale dialog.

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QSaveFile>

#include "app/barraimpostazioni.h"
#include "app/console.h"
#include "app/finestrascalalegenda.h"
#include "app/mapview.h"
#include "app/menuge.h"
#include "app/percorsi.h"

#include "core/analysis/tabella.h"
#include "core/text/textfile.h"

namespace {

// The pattern in each Schema constant appears again after the bar in its Filtro constant, so the
// two must be changed together.
const QString kSchemaTesto = QStringLiteral("*.txt");
const QString kFiltroTesto = QStringLiteral("file di testo|*.txt");
const QString kSchemaImmagine = QStringLiteral("*.png");
const QString kFiltroImmagine = QStringLiteral("Immagine PNG|*.png");

/// Rows of the collisions table between two moves of the progress bar.
constexpr std::size_t kRighePerAvanzamento = 10;

} // namespace

// The proposed name is built from three parts: with results named "incrocio", the part " - tabella
// " and a TempoDistrazione of "1.5" it reads "incrocio - tabella 1.5". The callers take an empty
// return as "no file chosen" and stop without writing.
QString TMenuGEN::scegliFileDaSalvare(const QString& schema, const QString& filtro, const QString& parte)
{
    DialogoSalva.imposta(schema, filtro);
    DialogoSalva.nomeProposto = QString::fromStdString(nomeRisultati()) + parte +
                                QString::fromStdString(impostazioniRisultati().TempoDistrazione);
    return sceltaFile(DialogoSalva);
}

// When corsaRisultati_ holds a run, its stored settings win over the texts now in the settings
// bar. Editing the bar after a run therefore does not change the name proposed for that run's
// files.
core::Impostazioni TMenuGEN::impostazioniRisultati() const
{
    return corsaRisultati_ ? corsaRisultati_->first : barraImpostazioni_->testi();
}

// Follows the same choice as impostazioniRisultati(), so that the name and the distraction time in
// a proposed file name come from the same source.
std::string TMenuGEN::nomeRisultati() const
{
    return corsaRisultati_ ? corsaRisultati_->second : modello_.dataset.NomeDelFile;
}

void TMenuGEN::CambiaScalaLegenda_MENClick()
{
    TScalaLegenda* dialogo = finestre_.ScalaLegenda;
    if (!dialogo)
        return;
    // The values are loaded again before every exec(), because the same dialog object is reused
    // and could still hold what was typed the last time.
    dialogo->CaricaValoriAttuali();
    dialogo->exec();
}

void TMenuGEN::SalvaRisultati_MENClick()
{
    const QString percorso = scegliFileDaSalvare(kSchemaTesto, kFiltroTesto, QStringLiteral(" - riepilogo "));
    if (percorso.isEmpty())
        return;
    // The report as the console shows it, line by line.
    std::vector<std::string> righe;
    const QString testo = Console_TXT->toPlainText();
    // Splitting an empty string gives one empty part, so without this test an empty console would
    // be written as one blank line instead of no lines.
    if (!testo.isEmpty())
        for (const QString& riga : testo.split(QLatin1Char('\n')))
            righe.push_back(riga.toStdString());
    // A failed write is caught here and shown to the user, since an exception must not travel out
    // of a slot into Qt's event loop.
    try {
        core::writeLatin1Lines(percorsoNativo(percorso), righe);
    } catch (const std::exception& e) {
        mostraErrore(QString::fromStdString(e.what()));
    }
}

void TMenuGEN::SalvaImmagini_MENClick()
{
    aggiornaMappe();
    const QString percorso =
        scegliFileDaSalvare(kSchemaImmagine, kFiltroImmagine, QStringLiteral(" - collisioni "));
    if (percorso.isEmpty())
        return;
    // The energy map as the control shows it, at the control's size cut to whole pixels.
    const QSizeF dimensione = Disegno_IMG->dimensione();
    // A width of 812.7 becomes 812 and a negative one becomes 0. A zero side makes the QImage
    // null, which the test below turns into a message.
    const double w = std::max(0.0, std::trunc(dimensione.width()));
    const double h = std::max(0.0, std::trunc(dimensione.height()));
    QImage immagine(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
    if (immagine.isNull()) {
        mostraErrore(percorso + QStringLiteral(": the collision map is empty, there is no picture to save."));
        return;
    }
    // A new QImage has uninitialised pixels. When the control holds no picture, this fill is all
    // that gets saved.
    immagine.fill(Qt::transparent);
    if (!Disegno_IMG->immagine().isNull()) {
        QPainter pittore(&immagine);
        // Source mode copies the pixels with their alpha instead of blending them. With smoothing
        // off, a magnified pixel keeps hard edges. The target rectangle uses the uncut size, so
        // the scale matches the control and only the fraction past the last whole pixel is
        // clipped.
        pittore.setCompositionMode(QPainter::CompositionMode_Source);
        pittore.setRenderHint(QPainter::SmoothPixmapTransform, false);
        pittore.drawImage(QRectF(QPointF(0, 0), dimensione), Disegno_IMG->immagine());
    }
    QSaveFile file(percorso);
    // QSaveFile writes to a temporary file and replaces the target at commit(). If an earlier step
    // fails, commit() is not reached and a file already at that path keeps its content.
    if (!file.open(QIODevice::WriteOnly) || !immagine.save(&file, "PNG") || !file.commit())
        mostraErrore(percorso + QStringLiteral(": ") + file.errorString());
}

// The busy state starts after the file has been chosen, so a cancelled dialog has nothing to undo.
// A failed write is caught and does not return, so it still reaches the call that ends the busy
// state.
void TMenuGEN::SalvaTabellaCollisioniSingole_MENClick()
{
    const QString percorso = scegliFileDaSalvare(kSchemaTesto, kFiltroTesto, QStringLiteral(" - tabella "));
    if (percorso.isEmpty())
        return;
    // The bar moves and the window answers while the lines are built; nothing may change the table
    // meanwhile.
    impostaOccupato(true);
    // This is a reference, not a copy, and it stays in use across processEvents(). The rows must
    // not be refilled or resized until the loop ends.
    const std::vector<core::RigaTabella>& tabella = modello_.risultati.tabella;
    barra->setRange(0, static_cast<int>(std::min<std::size_t>(tabella.size(), INT_MAX)));
    barra->setValue(0);
    // Called with no rows, righeTabella() supplies what goes ahead of them. The reserve counts on
    // one such line.
    std::vector<std::string> righe = core::righeTabella({});
    righe.reserve(tabella.size() + 1);
    // Rows are taken in blocks: 25 rows give 0-9, 10-19 and 20-24, the last one cut by the min()
    // below. Events are processed once per block, not once per row, which keeps their cost low.
    for (std::size_t i = 0; i < tabella.size(); i += kRighePerAvanzamento) {
        barra->setValue(static_cast<int>(i));
        QApplication::processEvents();
        const std::size_t fine = std::min(tabella.size(), i + kRighePerAvanzamento);
        for (std::size_t j = i; j < fine; ++j)
            righe.push_back(tabella[j].linea());
    }
    barra->setValue(barra->maximum());
    try {
        core::writeLatin1Lines(percorsoNativo(percorso), righe);
    } catch (const std::exception& e) {
        mostraErrore(QString::fromStdString(e.what()));
    }
    impostaOccupato(false);
}
