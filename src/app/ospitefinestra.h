#pragma once

#include <atomic>
#include <functional>

#include <QPointer>
#include <QSizeF>
#include <QString>

#include "core/analysis/esecuzioni.h"
#include "render/mappearee.h"
#include "render/mappecollisioni.h"

#include <array>
#include <memory>

class QObject;
class RegistroPunti;

/// The main window as host of the dataset commands: the maps are drawn straight into the
/// window's `render::MappeCollisioni` (which the window copies out on a timer), everything that
/// touches a widget is handed to the user-interface thread. The run calls it on its own thread.
class OspiteFinestra : public core::OspiteEsecuzione {
public:
    using ImmaginiAree = std::array<render::ImmaginiAree, core::NumeroMembriAree>;

    /// What the window does with the run's news; each is called on the thread of `contesto`, after
    /// the run has moved on.
    struct Avvisi {
        /// The maps were sized and cleared: the controls take this size (pixels, unrounded).
        std::function<void(QSizeF dimensione)> mappePreparate;
        /// A dataset of a multiple run was loaded: its name and the interval warning (may be empty).
        std::function<void(const QString& nome, const QString& avviso)> datasetCaricato;
        /// The legends were redrawn at drawing scale `scala`.
        std::function<void(double scala)> legendeDisegnate;
        /// A stage has ended: sound the completion signal.
        std::function<void()> segnaleCompletamento;
        /// The eight area maps were drawn (member order): the windows show them, the maps at
        /// `dimensione` (pixels, unrounded), the legends at drawing scale `scala`.
        std::function<void(std::shared_ptr<const ImmaginiAree> immagini, QSizeF dimensione, double scala)>
            areeDisegnate;
        /// Asks where to write the conversion of the comma-separated dataset `nome` (the run waits
        /// for the answer): the chosen path, empty to write nothing.
        std::function<QString(const QString& nome)> esportazione;
        /// The text files and pictures of a report were written into `cartella`.
        std::function<void(const QString& cartella)> risultatiScritti;
        /// Keeps a record of every dot drawn, emptied with the maps; none when null.
        RegistroPunti* punti = nullptr;
    };

    OspiteFinestra(QObject* contesto, render::MappeCollisioni& mappe, Avvisi avvisi);

    /// Ends the command at its next load or map preparation (the window is closing); the scan
    /// itself stops through the feedback.
    void interrompi() { interrotto_ = true; }

    void preparaMappe(const core::Modello& modello) override;
    void datasetCaricato(const core::Modello& modello, const core::EsitoCaricamento& esito) override;
    void disegnaRete(const core::Modello& modello) override;
    void puntoCollisione(const core::Modello& modello, core::TPointF centro, double energia,
                         core::Direzione d) override;
    bool vuoleDettagli() const override { return avvisi_.punti != nullptr; }
    void dettaglioCollisione(const core::Modello& modello, core::TPointF centro, double energia,
                             core::Direzione d, const DettaglioCollisione& dettaglio) override;
    void risultatiPronti(const core::Modello& modello) override;
    void risultatiSalvati(const core::Modello& modello, const std::filesystem::path& cartella,
                          const std::string& suffisso) override;
    void segnaleCompletamento() override;
    std::filesystem::path destinazioneEsportazione(const core::Modello& modello) override;

private:
    void controllaInterruzione() const;
    void inoltra(std::function<void()> azione) const;

    QPointer<QObject> contesto_;
    render::MappeCollisioni& mappe_;
    Avvisi avvisi_;
    render::StileMappe stile_;
    std::shared_ptr<const ImmaginiAree> aree_; ///< the area maps of the last results, for saving
    std::atomic<bool> interrotto_{false};
};
