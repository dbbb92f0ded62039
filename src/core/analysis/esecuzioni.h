#pragma once

#include "core/analysis/analisi.h"
#include "core/analysis/risultatidataset.h"
#include "core/io/costruttoretraiettorie.h"
#include "core/text/textfile.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {

/// What a dataset command asks of its host (the main window or the batch command) beyond
/// the analysis itself. Called on the thread that runs the command.
class OspiteEsecuzione : public OspiteAnalisi {
public:
    /// Size both collision maps to the working area x `scala` and clear them.
    virtual void preparaMappe(const Modello& modello) { (void)modello; }
    /// A dataset of a multiple run has been loaded (title, file list, interval warning).
    virtual void datasetCaricato(const Modello& modello, const EsitoCaricamento& esito)
    {
        (void)modello, (void)esito;
    }
    /// The run's text files are written into `cartella` (once per dataset individually, once at
    /// the end of a combined run): write the pictures there, names ending in `suffisso`, and show
    /// the report. With "Analyze dangerous areas" the pictures of the eight area maps go there too
    /// (their tables are written right after). Throws core::Error naming a picture that cannot be
    /// written.
    virtual void risultatiSalvati(const Modello& modello, const std::filesystem::path& cartella,
                                  const std::string& suffisso)
    {
        (void)modello, (void)cartella, (void)suffisso;
    }
    /// Where to write the converted table of a comma-separated dataset just loaded by a run that
    /// analyses the files individually (offered once per file); empty writes nothing.
    virtual std::filesystem::path destinazioneEsportazione(const Modello& modello)
    {
        (void)modello;
        return {};
    }
    /// A dataset has been analysed: its figures, and its results in the model (analysed
    /// individually, its own area grids, laid out and normalised). Called before its files are
    /// written; `risultato.alternativa` is empty.
    virtual void datasetAnalizzato(const Modello& modello, const RisultatoDataset& risultato)
    {
        (void)modello, (void)risultato;
    }
    /// The frame in which a run that analyses the files individually loads every one of them,
    /// for the formats whose loader moves the positions (see `corniceComune`); none: each file
    /// its own.
    virtual std::optional<Cornice> cornice() const { return std::nullopt; }
    /// False for a run that only gathers results (a comparison of alternatives): it creates no
    /// folder, writes no file and does not call `risultatiSalvati`.
    virtual bool salvaRisultati() const { return true; }
    /// The three tones that mark the end of a stage.
    virtual void segnaleCompletamento() {}
    /// Wall time (s) of one stage of a dataset command: "load", "analysis" or "write"; "areas"
    /// for the dangerous-area files, part of "write".
    virtual void fase(const char* nome, double secondi) { (void)nome, (void)secondi; }
    /// Entries per slice when the datasets of a multiple run are read while they are analysed
    /// (only a window of instants in memory; the table is empty afterwards); 0 loads each whole.
    /// Reading while analysing, a dataset's `datasetCaricato` and map preparation come after its
    /// analysis, when its working area is known.
    virtual std::size_t vociPerFetta() const { return 0; }
};

/// TD + " L." + LE: the texts of the distraction time and of the minimum energy as typed.
/// Throws core::Error when either text could lead a file name out of its folder.
std::string suffissoUscita(const Impostazioni& impostazioni);

/// File names written by the multiple runs.
struct NomiUscita {
    static std::string rapporto(const std::string& suffisso) { return "Valori medi " + suffisso + ".txt"; }
    static std::string tabella(const std::string& nome, const std::string& suffisso)
    {
        return nome + " - tabella " + suffisso + ".txt";
    }
    static std::string mappaDirezioni(const std::string& s) { return "Tipi sbandamenti " + s + ".png"; }
    static std::string legendaDirezioni(const std::string& s)
    {
        return "Tipi sbandamenti - Legenda " + s + ".png";
    }
    static std::string mappaEnergie(const std::string& s) { return "Collisioni " + s + ".png"; }
    static std::string legendaEnergie(const std::string& s) { return "Collisioni - Legenda " + s + ".png"; }
};

/// "Single dataset analysis": analyses the table in memory; writes no file but, with "Analyze
/// frequencies", the occurrence tables into `CartellaDelFile` / "Tabelle" (created when missing).
/// Throws core::Error before any work for a setting out of its range (`validaImpostazioni`), a
/// dataset whose load failed (`Dataset::erroreCaricamento`) or maps that no picture can hold.
void AnalisiSingola(Modello& modello, OspiteEsecuzione& ospite, Feedback& feedback);

/// "Multiple dataset analysis" over `files` (in order), individually or combined as the
/// settings say, writing everything under `cartella` ("Tabelle" or "Tabelle <name>").
/// `modello.dataset.Lista_File` becomes the files' names. The settings are checked first
/// (`validaImpostazioni`, with the decimal comma that the loaders set); entries that are no
/// trajectory files are left out with a console line each. A run that fails leaves no table or
/// report of the datasets it did not finish (individually, those of the datasets done stay).
/// Throws core::Error naming the file at which the run stopped (load failure, a dataset that
/// cannot be analysed, maps that no picture can hold, a folder or file that cannot be written).
void AnalisiMultipla(Modello& modello, const std::vector<std::filesystem::path>& files,
                     const std::filesystem::path& cartella, OspiteEsecuzione& ospite, Feedback& feedback);

/// The files of a multiple run: those of `elenco` that hold trajectories of format `tipo`, in
/// order, and the console lines of the entries left out (each also a warning on `feedback`).
/// When none holds trajectories, all of them: the loader then says what is wrong with the first.
struct FileDellaCorsa {
    std::vector<std::filesystem::path> files;
    std::vector<std::string> saltati;
};
FileDellaCorsa fileDellaCorsa(FormatoTraiettorie tipo, const std::vector<std::filesystem::path>& elenco,
                              Feedback& feedback);

/// The console line of a folder entry that a multiple run leaves out.
std::string rigaFileSaltato(const std::filesystem::path& file);

/// An output folder that a run may create, with the folders above it that do not exist yet:
/// those the run leaves empty (it failed before writing into them) go again, so that a failed
/// run leaves nothing behind.
class CartellaUscita {
public:
    explicit CartellaUscita(const std::filesystem::path& cartella);
    ~CartellaUscita();
    CartellaUscita(const CartellaUscita&) = delete;
    CartellaUscita& operator=(const CartellaUscita&) = delete;

private:
    std::vector<std::filesystem::path> nuove_;
};

/// The individual collisions tables of the datasets of a combined run, written but not in place
/// until the report is written, by file.
using TabelleInAttesa = std::map<std::filesystem::path, std::unique_ptr<Latin1LineWriter>>;

/// The files a combined run writes once its last dataset is analysed, into `cartella`
/// ("Tabelle", created): the waiting tables put in place, the report, the host's pictures, the
/// occurrence tables and the area tables. Throws core::Error.
void SalvaAnalisiCombinata(Modello& modello, const std::filesystem::path& cartella,
                           const std::string& suffisso, TabelleInAttesa& tabelle, OspiteEsecuzione& ospite,
                           Feedback& feedback);

/// How a dataset analysed alone for a combined run was read.
struct EsitoDatasetParziale {
    EsitoCaricamento esito;
    bool inFlusso = false; ///< read while analysed (its grids laid out at the end), not loaded whole
};

/// Dataset `file` analysed alone exactly as a combined run analyses it among others (read while
/// analysed when the host asks for it, positions in frame `cornice`): the host sees its counted
/// collisions in scan order, the rows of its individual collisions table go to `versaRiga` in
/// table order. The settings are checked first. Throws core::Error naming the file.
EsitoDatasetParziale AnalisiDatasetParziale(Modello& modello, const std::filesystem::path& file,
                                            const std::optional<Cornice>& cornice, OspiteEsecuzione& ospite,
                                            Feedback& feedback, const VersaRiga& versaRiga);

/// Reads `scala`, `LimiteEnergiaMinima` and `LimiteAngolo` from the settings texts.
void leggiParametri(Modello& modello);

/// The start of a dataset command: the decimal comma set, the settings checked, the numbers read
/// (`leggiParametri`) and the stop flag cleared. Gives the suffix of the output names.
std::string avviaCorsa(Modello& modello);

} // namespace core
