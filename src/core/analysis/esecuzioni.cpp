#include "analysis/esecuzioni.h"

#include "analysis/tabella.h"
#include "support/error.h"
#include "text/textfile.h"

#include <chrono>
#include <system_error>

namespace core {

namespace fs = std::filesystem;

namespace {

bool nomeSicuro(const std::string& testo)
{
    return testo.find('/') == std::string::npos && testo.find('\\') == std::string::npos &&
           testo.find("..") == std::string::npos && testo.find('\0') == std::string::npos;
}

void creaCartella(const fs::path& cartella)
{
    std::error_code ec;
    fs::create_directories(cartella, ec);
    if (ec || !fs::is_directory(cartella))
        throw Error(cartella.string() + ": cannot create the folder (" + ec.message() + ")");
}

std::string senzaEstensione(const std::string& nome)
{
    return nome.size() >= 4 ? nome.substr(0, nome.size() - 4) : std::string();
}

EsitoCaricamento carica(Modello& m, const fs::path& file, Feedback& feedback)
{
    if (m.TipoFileinput != "CORVINA")
        throw Error(file.string() + ": only trajectory text files can be analysed in a multiple run for now.");
    try {
        return CaricaTraiettorieCorvina(m, file, feedback);
    } catch (const Error& e) {
        // Name the file even when the loader's own message does not.
        const std::string testo = e.what();
        if (testo.find(file.string()) != std::string::npos)
            throw;
        throw Error(file.string() + ": " + testo);
    }
}

void eseguiDataset(Modello& m, const fs::path& file, int indice, OspiteEsecuzione& ospite, Feedback& feedback)
{
    try {
        EseguiAnalisi(m, indice, ospite, feedback);
    } catch (const Error& e) {
        throw Error(file.string() + ": " + e.what());
    }
}

/// Runs `f` and reports its wall time to the host as stage `nome`.
template <class F>
void cronometra(OspiteEsecuzione& ospite, const char* nome, F&& f)
{
    const auto inizio = std::chrono::steady_clock::now();
    f();
    ospite.fase(nome, std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count());
}

} // namespace

std::string suffissoUscita(const Impostazioni& imp)
{
    if (!nomeSicuro(imp.TempoDistrazione) || !nomeSicuro(imp.LimiteEnergiaMinima))
        throw Error("The texts of \"Maximum distraction time [s]\" and \"Min. energy threshold\" are used in file "
                    "names and must not contain '/', '\\' or \"..\".");
    return imp.TempoDistrazione + " L." + imp.LimiteEnergiaMinima;
}

void leggiParametri(Modello& m)
{
    m.scala = m.formato.toDouble(m.impostazioni.scala);
    m.LimiteEnergiaMinima = m.formato.toDouble(m.impostazioni.LimiteEnergiaMinima);
    m.LimiteAngolo = m.formato.toDouble(m.impostazioni.Angolo);
}

void AnalisiSingola(Modello& m, OspiteEsecuzione& ospite, Feedback& feedback)
{
    leggiParametri(m);
    ospite.preparaMappe(m);
    m.fermaAnalisi = false;
    m.AnalisiMultipla = false;
    cronometra(ospite, "analysis", [&] { EseguiAnalisi(m, 0, ospite, feedback); });
    ospite.segnaleCompletamento();
}

void AnalisiMultipla(Modello& m, const std::vector<fs::path>& files, const fs::path& F, OspiteEsecuzione& ospite,
                     Feedback& feedback)
{
    const std::string suffisso = suffissoUscita(m.impostazioni);
    leggiParametri(m);
    m.fermaAnalisi = false;
    const bool singolarmente = m.impostazioni.AnalizzaFileSingolarmente;
    m.Lista_File.clear();
    for (const auto& f : files)
        m.Lista_File.push_back(f.filename().string());
    const std::vector<std::string> nomi = m.Lista_File;

    if (singolarmente) {
        m.AnalisiMultipla = false;
        for (std::size_t i = 0; i < files.size(); ++i) {
            EsitoCaricamento esito;
            cronometra(ospite, "load", [&] { esito = carica(m, files[i], feedback); });
            m.Lista_File = nomi; // the loader lists the file's folder; the run keeps its own list
            ospite.datasetCaricato(m, esito);
            ospite.preparaMappe(m);
            cronometra(ospite, "analysis", [&] { eseguiDataset(m, files[i], static_cast<int>(i), ospite, feedback); });
            cronometra(ospite, "write", [&] {
                const fs::path cartella = F / ("Tabelle " + senzaEstensione(nomi[i]));
                creaCartella(cartella);
                if (!m.impostazioni.NonMostrareLaTabella)
                    scriviTabella(cartella / NomiUscita::tabella(m.NomeDelFile, suffisso), m.tabella);
                writeLatin1Lines(cartella / NomiUscita::rapporto(suffisso), m.console);
                ospite.rapportoSalvato(m, cartella / NomiUscita::rapporto(suffisso));
                ospite.segnaleCompletamento();
                ospite.salvaMappe(m, cartella, suffisso);
            });
        }
        return;
    }

    m.AnalisiMultipla = true;
    ospite.preparaMappe(m);
    const fs::path cartella = F / "Tabelle";
    for (std::size_t i = 0; i < files.size(); ++i) {
        EsitoCaricamento esito;
        cronometra(ospite, "load", [&] { esito = carica(m, files[i], feedback); });
        ospite.datasetCaricato(m, esito);
        cronometra(ospite, "analysis", [&] { eseguiDataset(m, files[i], static_cast<int>(i), ospite, feedback); });
        m.console.push_back("File analizati:\t" + std::to_string(i + 1));
        cronometra(ospite, "write", [&] {
            creaCartella(cartella);
            if (!m.impostazioni.NonMostrareLaTabella)
                scriviTabella(cartella / NomiUscita::tabella(m.NomeDelFile, suffisso), m.tabella);
        });
    }
    cronometra(ospite, "write", [&] {
        creaCartella(cartella);
        writeLatin1Lines(cartella / NomiUscita::rapporto(suffisso), m.console);
        ospite.rapportoSalvato(m, cartella / NomiUscita::rapporto(suffisso));
        ospite.segnaleCompletamento();
        ospite.salvaMappe(m, cartella, suffisso);
    });
}

} // namespace core
