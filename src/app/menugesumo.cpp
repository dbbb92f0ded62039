// The main window's commands for the SUMO simulator's files: its trajectories, its network and the
// route and additional files that give vehicle types and obstacles.

#include <exception>
#include <stdexcept>

#include <QLineEdit>

#include "app/menuge.h"
#include "app/percorsi.h"

#include "core/io/retesumo.h"
#include "core/io/tipisumo.h"
#include "core/text/xmlreader.h"

namespace {

// Plain and gzip-compressed files are both offered. The same list stands after the bar in the two
// filters below.
const QString kSchemaSumo = QStringLiteral("*.xml;*.xml.gz");
const QString kFiltroTraiettorieSumo = QStringLiteral("File SUMO con le traiettorie|*.xml;*.xml.gz");
const QString kFiltroFileSumo = QStringLiteral("File SUMO: rete, tipi di veicolo, poligoni|*.xml;*.xml.gz");

} // namespace

void TMenuGEN::CaricaTraiettorie_SUMO_MENClick()
{
    DialogoApri.imposta(kSchemaSumo, kFiltroTraiettorieSumo);
    modello_.dataset.TipoFileinput = core::FormatoTraiettorie::Sumo;
    modello_.AnalisiMultipla = false;
    const QString percorso = sceltaFile(DialogoApri);
    if (!percorso.isEmpty())
        caricaTraiettorieSumo(percorso);
}

void TMenuGEN::Carica_Rete_SUMO_MENClick()
{
    DialogoApri.imposta(kSchemaSumo, kFiltroFileSumo);
    const QString percorso = sceltaFile(DialogoApri);
    if (!percorso.isEmpty())
        caricaFileSumo(percorso);
}

// A request made while the background work is running is dropped without a message. fileSumo_ is
// set after that test, so a dropped request does not replace the remembered path, which
// caricaFileSumo() uses to read the trajectories again.
void TMenuGEN::caricaTraiettorieSumo(const QString& percorso)
{
    if (lavoro_->isRunning())
        return;
    fileSumo_ = percorso;
    caricaTraiettorie(percorso, core::FormatoTraiettorie::Sumo);
}

// Loads a network, route or additional file into the model, then sizes and redraws the maps. It
// changes modello_ on the calling thread, so it must not overlap with the background work. The
// trajectories are read again at the end only if they are of the SUMO type, are not empty and have
// a remembered path.
void TMenuGEN::caricaFileSumo(const QString& percorso)
{
    if (lavoro_->isRunning())
        return;
    // These files are small: they load on this thread.
    const std::filesystem::path file = percorsoNativo(percorso);
    try {
        // The root element decides how the file is read, not its name: a file called "area.xml"
        // that starts with <additional> goes to the second branch.
        const std::string radice = core::xmlRootElement(file);
        if (radice == "net") {
            core::CaricaReteSumo(modello_.rete, modello_.dataset.sumo, file);
        } else if (radice == "routes" || radice == "additional") {
            // A route or additional file may hold vehicle types, polygons or both, so the same
            // file is read for each in turn.
            core::CaricaTipiSumo(modello_.dataset.sumo, file);
            core::CaricaPoligoniSumo(modello_.rete, modello_.dataset.sumo, file,
                                     core::leggiTipiOstacolo(core::kTipiOstacoloPredefiniti));
        } else {
            // Thrown inside the try so that an unsuitable file is reported by the same handler as
            // a failed read.
            throw std::runtime_error(percorso.toStdString() +
                                     ": not a SUMO network, route or additional file (its root element is <" +
                                     radice + ">)");
        }
        // The scale is read inside the try as well, so an exception from the conversion also ends
        // in the message below and the maps keep their size.
        modello_.parametri.scala = modello_.formato.toDouble(scala_TXT->text().toStdString());
    } catch (const std::exception& e) {
        mostraErrore(QString::fromStdString(e.what()));
        return;
    }
    // The work area times the scale gives the size in pixels: 200 by 100 at scale 5 is 1000 by
    // 500. The maps are prepared at the new scale before the network is drawn on them.
    dimensionaMappe(QSizeF(modello_.dataset.AreaLavoroX * modello_.parametri.scala,
                           modello_.dataset.AreaLavoroY * modello_.parametri.scala));
    mappe_.prepara(render::dimensioneMappe(modello_.dataset, modello_.parametri.scala));
    mappe_.disegnaRete(modello_.rete, modello_.parametri.scala);
    aggiornaMappe();
    // The SUMO dataset in memory was placed and sized without this file: read it again with it.
    if (modello_.dataset.TipoFileinput == core::FormatoTraiettorie::Sumo &&
        !modello_.dataset.traiettorie.empty() && !fileSumo_.isEmpty())
        caricaTraiettorieSumo(fileSumo_);
}
