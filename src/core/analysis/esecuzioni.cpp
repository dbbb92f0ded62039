#include "core/analysis/esecuzioni.h"

#include "core/analysis/aree.h"
#include "core/analysis/membriaree.h"
#include "core/analysis/occorrenze.h"
#include "core/analysis/tabella.h"
#include "core/analysis/validazione.h"
#include "core/io/caricatraiettorie.h"
#include "core/io/esportassam.h"
#include "core/io/listafile.h"
#include "core/io/riconoscifile.h"
#include "core/support/error.h"
#include "core/support/stopwatch.h"
#include "core/text/textfile.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace core {

namespace fs = std::filesystem;

namespace {

bool nomeSicuro(const std::string& testo)
{
    return testo.find('/') == std::string::npos && testo.find('\\') == std::string::npos &&
           testo.find("..") == std::string::npos && testo.find('\0') == std::string::npos;
}

std::string senzaEstensione(std::string nome)
{
    // A compressed file is named after the file it holds ("fcd.xml.gz" as "fcd.xml").
    if (nome.size() > 3 && nome.ends_with(".gz"))
        nome.resize(nome.size() - 3);
    return nome.size() >= 4 ? nome.substr(0, nome.size() - 4) : std::string();
}

/// Runs `f`, naming `file` in any core::Error it throws that names no file yet.
template <class F> auto nominandoFile(const fs::path& file, F&& f)
{
    try {
        return f();
    } catch (const Error& e) {
        if (!e.file().empty())
            throw;
        throw Error(file.string(), 0, 0, e.what());
    }
}

/// How the dataset runs load a file: the list of a combined run is its own, not the folder's.
OpzioniCaricamento opzioniCaricamento(const Modello& m)
{
    OpzioniCaricamento o;
    o.aggiornaCartella = !(m.AnalisiMultipla && !m.impostazioni.AnalizzaFileSingolarmente);
    return o;
}

EsitoCaricamento carica(Modello& m, const fs::path& file, Feedback& feedback,
                        const std::optional<Cornice>& cornice = std::nullopt)
{
    return nominandoFile(file, [&] {
        OpzioniCaricamento opzioni = opzioniCaricamento(m);
        opzioni.cornice = cornice;
        return caricaTraiettorie(m.dataset, m.formato, m.dataset.TipoFileinput, file, opzioni, feedback);
    });
}

/// A comma-separated dataset loaded outside a combined run is offered for conversion.
void offriEsportazione(const Modello& m, OspiteEsecuzione& ospite)
{
    if (m.dataset.TipoFileinput != FormatoTraiettorie::Ssam)
        return;
    const fs::path destinazione = ospite.destinazioneEsportazione(m);
    if (!destinazione.empty())
        EsportaTabellaSsam(m.dataset.traiettorie, destinazione);
}

void eseguiDataset(Modello& m, const fs::path& file, int indice, OspiteEsecuzione& ospite, Feedback& feedback)
{
    nominandoFile(file, [&] { EseguiAnalisi(m, indice, ospite, feedback); });
}

/// The maps of the dataset just loaded must fit in a picture: checked before its analysis, so
/// that a run that cannot end does not start.
void controllaMappe(const Modello& m, const fs::path& file)
{
    nominandoFile(file, [&] {
        controllaDimensioneMappe(m.dataset.AreaLavoroX, m.dataset.AreaLavoroY, m.parametri.scala, m.formato);
    });
}

/// A dataset read while it is analysed, whose working area is checked as it grows: maps that no
/// picture can hold stop the run as soon as the lines that make them are read.
class FlussoControllato final : public FlussoIstanti {
public:
    FlussoControllato(FlussoTraiettorie& flusso, const Modello& m) : flusso_(flusso), m_(m) {}
    std::size_t istanti() const override { return flusso_.istanti(); }
    double tempo(std::size_t k) const override { return flusso_.tempo(k); }
    void leggiFino(std::size_t k) override
    {
        flusso_.leggiFino(k);
        // The working area so far, with the margins that the end of the read adds.
        const double x = m_.dataset.AreaLavoroX + kMargineAreaX;
        const double y = m_.dataset.AreaLavoroY + kMargineAreaY;
        controllaDimensioneMappe(x, y, m_.parametri.scala, m_.formato, true);
        // The grids of the dangerous areas, too, are refused as soon as the area outgrows them,
        // not after the whole file has been analysed.
        if (m_.impostazioni.AnalisiAree)
            ControllaGriglie(x, y, m_.parametri.LatoArea);
    }
    void rilascia(std::size_t k) override { flusso_.rilascia(k); }
    std::size_t vociPerFetta() const override { return flusso_.vociPerFetta(); }

private:
    FlussoTraiettorie& flusso_;
    const Modello& m_;
};

/// Reads and analyses dataset `indice` together, when the host asks for it and the file lends
/// itself to it: the load and the analysis stages are timed apart. `nomi` becomes the model's
/// file list before the analysis, as after a whole load. When the table is shown, its rows go
/// straight into `tabella`, opened in `cartellaTabella` (created) and left for the caller to
/// commit. The instants are counted into `esposizione` as they go. `cornice` is the frame of the
/// run's files, as for a whole load. False, with nothing done, when the dataset is to be loaded
/// whole instead.
bool eseguiInFlusso(Modello& m, const fs::path& file, int indice, const std::vector<std::string>& nomi,
                    const fs::path& cartellaTabella, const std::string& suffisso, OspiteEsecuzione& ospite,
                    Feedback& feedback, EsitoCaricamento& esito, std::unique_ptr<Latin1LineWriter>& tabella,
                    ContaEsposizione& esposizione, const std::optional<Cornice>& cornice = std::nullopt,
                    const VersaRiga* versaEsterna = nullptr)
{
    if (ospite.vociPerFetta() == 0)
        return false;
    const Stopwatch orologio;
    std::unique_ptr<FlussoTraiettorie> flusso = nominandoFile(file, [&] {
        OpzioniCaricamento opzioni = opzioniCaricamento(m);
        opzioni.cornice = cornice;
        return apriFlusso(m.dataset, m.formato, m.dataset.TipoFileinput, file, opzioni, feedback);
    });
    if (!flusso)
        return false;
    flusso->impostaVociPerFetta(ospite.vociPerFetta());
    m.dataset.Lista_File = nomi; // the loader lists the file's folder; the run keeps its own list
    VersaRiga versa;
    if (versaEsterna && !m.impostazioni.NonMostrareLaTabella) {
        versa = *versaEsterna;
    } else if (!m.impostazioni.NonMostrareLaTabella) {
        creaCartella(cartellaTabella);
        tabella = std::make_unique<Latin1LineWriter>(cartellaTabella /
                                                     NomiUscita::tabella(m.dataset.NomeDelFile, suffisso));
        tabella->line(intestazioneTabella());
        versa = [&tabella](const RigaTabella& r) { tabella->line(r.linea()); };
    }
    nominandoFile(file, [&] {
        FlussoControllato controllato(*flusso, m);
        FlussoEsposizione contato(controllato, m.dataset.traiettorie);
        EseguiAnalisi(m, indice, ospite, feedback, &contato, versa ? &versa : nullptr);
        // A stopped analysis leaves its exposure partial rather than read the rest of the file.
        if (!m.fermaAnalisi && !feedback.canceled())
            contato.completa();
        esposizione = contato.esposizione();
        esito = flusso->finisci();
        controllaDimensioneMappe(m.dataset.AreaLavoroX, m.dataset.AreaLavoroY, m.parametri.scala, m.formato);
        FissaGriglie(m.risultati.aree, m.dataset.AreaLavoroX, m.dataset.AreaLavoroY);
    });
    const double totale = orologio.seconds();
    ospite.fase("load", flusso->secondi());
    ospite.fase("analysis", std::max(totale - flusso->secondi(), 0.0));
    return true;
}

/// Hands the host the figures of the dataset just analysed: what the accumulators gained since
/// `prima`, and its exposure (counted while it was read, or now from the whole table).
void misura(const Modello& m, const MarcaAccumulatori& prima, bool inFlusso, ContaEsposizione esposizione,
            OspiteEsecuzione& ospite)
{
    if (!inFlusso)
        esposizione.conta(m.dataset.traiettorie, m.dataset.traiettorie.size());
    ospite.datasetAnalizzato(
        m, misuraDataset(m.risultati.acc, prima, esposizione, m.dataset.dtFile, m.dataset.NomeDelFile));
}

/// Runs `f` and reports its wall time to the host as stage `nome`.
template <class F> void cronometra(OspiteEsecuzione& ospite, const char* nome, F&& f)
{
    const Stopwatch orologio;
    f();
    ospite.fase(nome, orologio.seconds());
}

/// The table of the dataset just analysed, in `tabella`, written but not yet in place: its rows
/// went straight there while it was read, or they are written now from the model's table.
void preparaTabellaDataset(const Modello& m, const fs::path& cartella, const std::string& suffisso,
                           std::unique_ptr<Latin1LineWriter>& tabella)
{
    if (tabella || m.impostazioni.NonMostrareLaTabella)
        return;
    tabella =
        std::make_unique<Latin1LineWriter>(cartella / NomiUscita::tabella(m.dataset.NomeDelFile, suffisso));
    tabella->line(intestazioneTabella());
    for (const RigaTabella& r : m.risultati.tabella)
        tabella->line(r.linea());
}

/// Writes the table of the dataset just analysed (see `preparaTabellaDataset`).
void scriviTabellaDataset(Modello& m, const fs::path& cartella, const std::string& suffisso,
                          std::unique_ptr<Latin1LineWriter>& tabella)
{
    preparaTabellaDataset(m, cartella, suffisso, tabella);
    if (tabella) {
        tabella->commit();
        tabella.reset();
    }
}

/// With "Analyze frequencies": the occurrence tables into `cartella`, then the completion signal.
void occorrenze(Modello& m, const fs::path& cartella, OspiteEsecuzione& ospite, Feedback& feedback)
{
    if (!m.impostazioni.ValutaOccorrenze)
        return;
    AnalizzaOccorrenze(m.risultati, m.formato, m.impostazioni, cartella, feedback);
    ospite.segnaleCompletamento();
}

} // namespace

CartellaUscita::CartellaUscita(const fs::path& cartella)
{
    std::error_code ec;
    for (fs::path p = cartella; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        nuove_.push_back(p);
        if (p == p.parent_path())
            break;
    }
}

CartellaUscita::~CartellaUscita()
{
    for (const fs::path& p : nuove_) { // the innermost first
        std::error_code ec;
        if (!fs::is_empty(p, ec) || ec)
            return;
        fs::remove(p, ec);
    }
}

std::string rigaFileSaltato(const fs::path& file)
{
    return "File non analizzato, non e' un file di traiettorie:\t" + file.filename().string();
}

FileDellaCorsa fileDellaCorsa(FormatoTraiettorie tipo, const std::vector<fs::path>& elenco,
                              Feedback& feedback)
{
    // The entries that are no trajectory files (a report or a table saved beside the datasets, a
    // sub-folder) are left out, each with a console line, and the run goes on with the others.
    // When none is, the run takes them all, and the loader says what is wrong with the first.
    FileDellaCorsa esito;
    std::vector<std::pair<fs::path, std::string>> esclusi;
    for (const auto& f : elenco) {
        std::string motivo = motivoNonTraiettorie(tipo, f);
        if (motivo.empty())
            esito.files.push_back(f);
        else
            esclusi.emplace_back(f, std::move(motivo));
    }
    if (esito.files.empty()) {
        esito.files = elenco;
        return esito;
    }
    for (const auto& [f, motivo] : esclusi) {
        esito.saltati.push_back(rigaFileSaltato(f));
        feedback.message(Severity::Warning, f.string() + ": not analysed, " + motivo);
    }
    return esito;
}

namespace {

/// The report, the pictures (through the host), the occurrence tables and the area tables of a
/// finished run, in `cartella`; its tables are already in place.
void scriviRisultati(Modello& m, const fs::path& cartella, const std::string& suffisso,
                     OspiteEsecuzione& ospite, Feedback& feedback)
{
    writeLatin1Lines(cartella / NomiUscita::rapporto(suffisso), m.risultati.console);
    ospite.segnaleCompletamento();
    ospite.risultatiSalvati(m, cartella, suffisso);
    occorrenze(m, cartella, ospite, feedback);
    if (m.impostazioni.AnalisiAree && m.risultati.aree.presenti())
        cronometra(ospite, "areas", [&] { SalvaMatriciAree(m, cartella); });
}

} // namespace

void SalvaAnalisiCombinata(Modello& m, const fs::path& cartella, const std::string& suffisso,
                           TabelleInAttesa& tabelle, OspiteEsecuzione& ospite, Feedback& feedback)
{
    creaCartella(cartella);
    for (auto& [file, tabella] : tabelle)
        tabella->commit();
    tabelle.clear();
    scriviRisultati(m, cartella, suffisso, ospite, feedback);
}

EsitoDatasetParziale AnalisiDatasetParziale(Modello& m, const fs::path& file,
                                            const std::optional<Cornice>& cornice, OspiteEsecuzione& ospite,
                                            Feedback& feedback, const VersaRiga& versaRiga)
{
    const std::string suffisso = avviaCorsa(m);
    m.AnalisiMultipla = true;
    const std::vector<std::string> nomi = {file.filename().string()};
    m.dataset.Lista_File = nomi;
    ospite.preparaMappe(m);
    EsitoDatasetParziale esito;
    std::unique_ptr<Latin1LineWriter> nessuna;
    ContaEsposizione esposizione;
    esito.inFlusso = eseguiInFlusso(m, file, 0, nomi, {}, suffisso, ospite, feedback, esito.esito, nessuna,
                                    esposizione, cornice, &versaRiga);
    if (!esito.inFlusso) {
        cronometra(ospite, "load", [&] { esito.esito = carica(m, file, feedback, cornice); });
        m.dataset.Lista_File = nomi;
        controllaMappe(m, file);
    }
    ospite.datasetCaricato(m, esito.esito);
    if (!esito.inFlusso) {
        cronometra(ospite, "analysis", [&] { eseguiDataset(m, file, 0, ospite, feedback); });
        for (const RigaTabella& r : m.risultati.tabella)
            versaRiga(r);
    }
    return esito;
}

std::string suffissoUscita(const Impostazioni& imp)
{
    if (!nomeSicuro(imp.TempoDistrazione) || !nomeSicuro(imp.LimiteEnergiaMinima))
        throw Error(
            "The texts of \"Maximum distraction time [s]\" and \"Min. energy threshold\" are used in file "
            "names and must not contain '/', '\\' or \"..\".");
    return imp.TempoDistrazione + " L." + imp.LimiteEnergiaMinima;
}

void leggiParametri(Modello& m)
{
    m.parametri.scala = numeroCasella(Casella::scala, m.impostazioni.scala, m.formato);
    m.parametri.LimiteEnergiaMinima =
        numeroCasella(Casella::LimiteEnergiaMinima, m.impostazioni.LimiteEnergiaMinima, m.formato);
    m.parametri.LimiteAngolo = numeroCasella(Casella::Angolo, m.impostazioni.Angolo, m.formato);
}

std::string avviaCorsa(Modello& m)
{
    // Every trajectory loader reads and sets the decimal comma: the settings of the run are read
    // with it from the start, before the first dataset is loaded.
    m.formato.setDecimalSeparator(',');
    validaImpostazioni(m.impostazioni, m.formato);
    std::string suffisso = suffissoUscita(m.impostazioni);
    leggiParametri(m);
    m.fermaAnalisi = false;
    return suffisso;
}

void AnalisiSingola(Modello& m, OspiteEsecuzione& ospite, Feedback& feedback)
{
    validaImpostazioni(m.impostazioni, m.formato);
    if (!m.dataset.erroreCaricamento.empty())
        throw Error("The dataset \"" + m.dataset.NomeDelFile +
                    "\" was not loaded completely, so it is not analysed: " + m.dataset.erroreCaricamento);
    leggiParametri(m);
    if (!m.dataset.traiettorie.empty())
        controllaDimensioneMappe(m.dataset.AreaLavoroX, m.dataset.AreaLavoroY, m.parametri.scala, m.formato);
    ospite.preparaMappe(m);
    m.fermaAnalisi = false;
    m.AnalisiMultipla = false;
    cronometra(ospite, "analysis", [&] { EseguiAnalisi(m, 0, ospite, feedback); });
    misura(m, {}, false, {}, ospite);
    ospite.segnaleCompletamento();
    if (m.impostazioni.ValutaOccorrenze)
        cronometra(ospite, "write",
                   [&] { occorrenze(m, fs::path(m.dataset.CartellaDelFile) / "Tabelle", ospite, feedback); });
}

void AnalisiMultipla(Modello& m, const std::vector<fs::path>& elenco, const fs::path& F,
                     OspiteEsecuzione& ospite, Feedback& feedback)
{
    const std::string suffisso = avviaCorsa(m);
    const bool singolarmente = m.impostazioni.AnalizzaFileSingolarmente;
    const FileDellaCorsa corsa = fileDellaCorsa(m.dataset.TipoFileinput, elenco, feedback);
    const std::vector<fs::path>& files = corsa.files;
    const std::vector<std::string>& saltati = corsa.saltati;
    m.dataset.Lista_File.clear();
    for (const auto& f : files)
        m.dataset.Lista_File.push_back(f.filename().string());
    const std::vector<std::string> nomi = m.dataset.Lista_File;

    if (singolarmente) {
        m.AnalisiMultipla = false;
        for (std::size_t i = 0; i < files.size(); ++i) {
            EsitoCaricamento esito;
            const int indice = static_cast<int>(i);
            const fs::path cartella = F / ("Tabelle " + senzaEstensione(nomi[i]));
            const CartellaUscita guardia(cartella);
            std::unique_ptr<Latin1LineWriter> tabella;
            ContaEsposizione esposizione;
            // A dataset read while analysed is known in full (working area, warning) only after
            // its analysis; one loaded whole is analysed after the host has seen it.
            const bool inFlusso = eseguiInFlusso(m, files[i], indice, nomi, cartella, suffisso, ospite,
                                                 feedback, esito, tabella, esposizione, ospite.cornice());
            if (!inFlusso) {
                cronometra(ospite, "load", [&] { esito = carica(m, files[i], feedback, ospite.cornice()); });
                m.dataset.Lista_File = nomi; // the loader lists the file's folder; the run keeps its own list
                controllaMappe(m, files[i]);
            }
            ospite.datasetCaricato(m, esito);
            if (!inFlusso)
                offriEsportazione(m, ospite);
            ospite.preparaMappe(m);
            if (!inFlusso)
                cronometra(ospite, "analysis", [&] { eseguiDataset(m, files[i], indice, ospite, feedback); });
            misura(m, {}, inFlusso, esposizione, ospite);
            if (!ospite.salvaRisultati())
                continue;
            cronometra(ospite, "write", [&] {
                creaCartella(cartella);
                scriviTabellaDataset(m, cartella, suffisso, tabella);
                scriviRisultati(m, cartella, suffisso, ospite, feedback);
            });
        }
        m.risultati.console.insert(m.risultati.console.end(), saltati.begin(), saltati.end());
        return;
    }

    m.AnalisiMultipla = true;
    if (m.dataset.dtFile != 0.0) // the maps take the working area of the dataset open before the run
        controllaDimensioneMappe(m.dataset.AreaLavoroX, m.dataset.AreaLavoroY, m.parametri.scala, m.formato);
    ospite.preparaMappe(m);
    const fs::path cartella = F / "Tabelle";
    const CartellaUscita guardia(cartella);
    // The tables of the datasets wait, written but not in place, until the report is written: a
    // run that fails on a later dataset leaves no table that looks like a result.
    TabelleInAttesa tabelle;
    // Files whose loader moves their positions share one frame, so that the maps add up.
    const Stopwatch orologioCornice;
    const std::optional<Cornice> cornice = corniceComune(m.dataset, m.dataset.TipoFileinput, files, feedback);
    if (cornice)
        ospite.fase("load", orologioCornice.seconds());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EsitoCaricamento esito;
        const int indice = static_cast<int>(i);
        // Two datasets of one name (from two folders): the later table replaces the earlier.
        const fs::path fileTabella = cartella / NomiUscita::tabella(nomeDelFile(files[i]), suffisso);
        tabelle.erase(fileTabella);
        std::unique_ptr<Latin1LineWriter> tabella;
        ContaEsposizione esposizione;
        // The accumulators gather the whole folder: this dataset's collisions are those it adds.
        const MarcaAccumulatori prima = i == 0 ? MarcaAccumulatori{} : marcaAccumulatori(m.risultati.acc);
        const bool inFlusso = eseguiInFlusso(m, files[i], indice, nomi, cartella, suffisso, ospite, feedback,
                                             esito, tabella, esposizione, cornice);
        if (!inFlusso) {
            cronometra(ospite, "load", [&] { esito = carica(m, files[i], feedback, cornice); });
            controllaMappe(m, files[i]);
        }
        ospite.datasetCaricato(m, esito);
        if (!inFlusso)
            cronometra(ospite, "analysis", [&] { eseguiDataset(m, files[i], indice, ospite, feedback); });
        misura(m, prima, inFlusso, esposizione, ospite);
        m.risultati.console.push_back("File analizati:\t" + std::to_string(i + 1));
        if (ospite.salvaRisultati())
            cronometra(ospite, "write", [&] {
                creaCartella(cartella);
                preparaTabellaDataset(m, cartella, suffisso, tabella);
                if (tabella) {
                    tabella->finish();
                    tabelle[fileTabella] = std::move(tabella);
                }
            });
    }
    m.risultati.console.insert(m.risultati.console.end(), saltati.begin(), saltati.end());
    if (!ospite.salvaRisultati())
        return;
    cronometra(ospite, "write",
               [&] { SalvaAnalisiCombinata(m, cartella, suffisso, tabelle, ospite, feedback); });
}

} // namespace core
