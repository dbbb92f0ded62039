#pragma once

#include "cli/terminale.h"
#include "core/analysis/esecuzioni.h"
#include "core/support/stopwatch.h"
#include "render/mappearee.h"
#include "render/mappecollisioni.h"
#include "render/mappedifferite.h"

#include <filesystem>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <map>
#include <ostream>
#include <string>

namespace batch {

/// The batch command's host: draws the maps with the same code as the application, prints
/// each dataset's console as its report is written and, when asked, the wall time of each stage.
class OspiteComando : public core::OspiteEsecuzione {
public:
    OspiteComando(std::ostream& out, std::ostream& err, bool tempi) : out_(out), err_(err), tempi_(tempi) {}

    void fase(const char* nome, double secondi) override
    {
        totali_[nome] += secondi;
        if (tempi_)
            printTiming(err_, nome, secondi);
    }

    /// "timing total-<phase>" for load, analysis and write.
    void stampaTotali() const
    {
        if (!tempi_)
            return;
        for (const char* nome : {"load", "analysis", "write", "areas"}) {
            if (std::string(nome) == "areas" && !totali_.count(nome))
                continue;
            const auto it = totali_.find(nome);
            printTiming(err_, std::string("total-") + nome, it == totali_.end() ? 0.0 : it->second);
        }
    }

    /// The batch command reads each dataset while it analyses it, so that a file larger than
    /// the memory it may use can be analysed. Slices of 25,000 entries (about a hundred instants
    /// of a city network) analyse as fast as larger ones and keep less of the table in memory.
    std::size_t vociPerFetta() const override { return 25'000; }

    /// The maps of a combined run take the working area of the dataset open before the run;
    /// the batch command has none, so it waits for the first dataset of its list, which gives
    /// the pictures the application draws after opening that dataset. The maps are painted
    /// only when saved (a dataset read while analysed has its working area only at the end).
    void preparaMappe(const core::Modello& modello) override
    {
        mappeInAttesa_ = modello.dataset.dtFile == 0.0; // no dataset read yet
        if (!mappeInAttesa_)
            mappe_.prepara(render::dimensioneMappe(modello.dataset, modello.parametri.scala));
    }
    void datasetCaricato(const core::Modello& modello, const core::EsitoCaricamento&) override
    {
        if (mappeInAttesa_) {
            mappe_.prepara(render::dimensioneMappe(modello.dataset, modello.parametri.scala));
            mappeInAttesa_ = false;
        }
    }
    void disegnaRete(const core::Modello& modello) override
    {
        // A run reads its settings once, at this reset: the dots of the run use this style.
        stile_ = render::stileMappe(modello);
        mappe_.disegnaRete(modello.rete, modello.parametri.scala);
    }
    void puntoCollisione(const core::Modello&, core::TPointF centro, double energia,
                         core::Direzione d) override
    {
        mappe_.punto(stile_, centro, energia, d);
    }
    void risultatiPronti(const core::Modello& modello) override
    {
        mappe_.disegnaLegende(render::stileMappe(modello));
    }
    /// Prints the console report, then paints and writes the pictures (the area maps' too).
    void risultatiSalvati(const core::Modello& modello, const std::filesystem::path& cartella,
                          const std::string& suffisso) override
    {
        for (const auto& riga : modello.risultati.console)
            out_ << riga << '\n';
        out_.flush();
        if (modello.impostazioni.ValutaOccorrenze) {
            occorrenzeInAttesa_ = &modello;
            righeStampate_ = modello.risultati.console.size();
        }
#if defined(__GLIBC__)
        // What the analysis freed goes back to the system before the pictures take their room.
        malloc_trim(0);
#endif
        mappe_.salva(render::stileMappe(modello), cartella, suffisso);
        mappe_.rilascia(); // written once: the pictures that follow need the room
        if (modello.impostazioni.AnalisiAree && modello.risultati.aree.presenti()) {
            const core::Stopwatch orologio;
            render::dipingiESalvaAree(modello, cartella);
            fase("areas", orologio.seconds());
        }
    }
    /// The occurrence tables follow the pictures and end with this signal: their console lines.
    void segnaleCompletamento() override
    {
        if (!occorrenzeInAttesa_)
            return;
        const auto& console = occorrenzeInAttesa_->risultati.console;
        for (std::size_t i = righeStampate_; i < console.size(); ++i)
            out_ << console[i] << '\n';
        out_.flush();
        occorrenzeInAttesa_ = nullptr;
    }

private:
    std::ostream& out_;
    std::ostream& err_;
    bool tempi_;
    std::map<std::string, double> totali_;
    render::MappeDifferite mappe_;
    render::StileMappe stile_;
    bool mappeInAttesa_ = false;
    const core::Modello* occorrenzeInAttesa_ = nullptr;
    std::size_t righeStampate_ = 0;
};

} // namespace batch
