#include "cli/batch.h"

#include "cli/comandoconfronto.h"
#include "cli/comandofrequenze.h"
#include "cli/comandozone.h"
#include "cli/opzionisumo.h"
#include "cli/replay.h"
#include "cli/terminale.h"

#include "core/analysis/esecuzioni.h"
#include "core/analysis/scalalegenda.h"
#include "core/analysis/validazione.h"
#include "core/io/caricaostacoli.h"
#include "core/io/caricassam.h"
#include "core/io/esportassam.h"
#include "core/io/listafile.h"
#include "core/support/error.h"
#include "core/support/stopwatch.h"
#include "render/mappearee.h"
#include "render/mappecollisioni.h"
#include "render/mappedifferite.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>

namespace batch {

namespace fs = std::filesystem;

namespace {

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
    /// the memory it may use can be analysed.
    std::size_t vociPerFetta() const override { return 100'000; }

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
    void risultatiSalvati(const core::Modello& modello, const fs::path& cartella,
                          const std::string& suffisso) override
    {
        for (const auto& riga : modello.risultati.console)
            out_ << riga << '\n';
        out_.flush();
        if (modello.impostazioni.ValutaOccorrenze) {
            occorrenzeInAttesa_ = &modello;
            righeStampate_ = modello.risultati.console.size();
        }
        mappe_.salva(render::stileMappe(modello), cartella, suffisso);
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

struct Opzioni {
    core::Impostazioni impostazioni;
    std::vector<std::string> percorsi;
    std::string cartellaUscita;
    std::string rete;
    std::string motore = "fast";
    std::string formato;        ///< "ssam", "corvina" or empty: from the files' extension
    std::string esportaSsam;    ///< where to write the conversion of a comma-separated file
    OpzioniSumo sumo;           ///< the SUMO simulator's files
    bool usciteChieste = false; ///< an option asks for an analysis output beyond the defaults
    bool tempi = false;
};

/// The options that ask for the outputs of an analysis: with --export-ssam alone nothing is analysed.
bool chiedeUscite(const std::string& opzione)
{
    static const char* const kUscite[] = {"--table", "--individually", "--out", "--areas", "--frequencies"};
    const std::string nome = opzione.substr(0, opzione.find('='));
    return std::find_if(std::begin(kUscite), std::end(kUscite), [&](const char* u) { return nome == u; }) !=
           std::end(kUscite);
}

Opzioni leggiArgomenti(const std::vector<std::string>& args)
{
    Opzioni o;
    o.impostazioni.TempoDistrazione = "3";
    const std::map<std::string, std::string*> valori = {
        {"--distraction-time", &o.impostazioni.TempoDistrazione},
        {"--scale", &o.impostazioni.scala},
        {"--grid", &o.impostazioni.LatoArea},
        {"--min-energy", &o.impostazioni.LimiteEnergiaMinima},
        {"--angle", &o.impostazioni.Angolo},
        {"--round-frequencies", &o.impostazioni.ArrotondaOccorrenze},
        {"--out", &o.cartellaUscita},
        {"--network", &o.rete},
        {"--engine", &o.motore},
        {"--format", &o.formato},
        {"--export-ssam", &o.esportaSsam},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        o.usciteChieste = o.usciteChieste || chiedeUscite(a);
        if (a == "--table") {
            o.impostazioni.NonMostrareLaTabella = false;
        } else if (a == "--areas") {
            o.impostazioni.AnalisiAree = true;
        } else if (a == "--individually") {
            o.impostazioni.AnalizzaFileSingolarmente = true;
        } else if (a == "--timings") {
            o.tempi = true;
        } else if (a == "--frequencies") {
            o.impostazioni.ValutaOccorrenze = true;
        } else if (leggiOpzioneSumo(args, i, o.sumo)) {
        } else if (auto it = valori.find(a); it != valori.end()) {
            if (i + 1 >= args.size())
                throw UsageError("option " + a + " needs a value");
            *it->second = args[++i];
        } else if (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos &&
                   valori.count(a.substr(0, a.find('=')))) {
            *valori.at(a.substr(0, a.find('='))) = a.substr(a.find('=') + 1);
        } else if (a.size() > 1 && a[0] == '-') {
            throw UsageError("unknown option " + a);
        } else {
            o.percorsi.push_back(a);
        }
    }
    if (o.percorsi.empty())
        throw UsageError("no trajectory file or folder given");
    static const std::vector<std::string> ammessi = {"1", "10", "100", "1000", "10000"};
    if (std::find(ammessi.begin(), ammessi.end(), o.impostazioni.ArrotondaOccorrenze) == ammessi.end())
        throw UsageError("--round-frequencies must be one of 1, 10, 100, 1000, 10000");
    if (o.motore != "fast" && o.motore != "reference")
        throw UsageError("--engine must be fast or reference");
    if (!o.formato.empty() && o.formato != "ssam" && o.formato != "corvina")
        throw UsageError("--format must be ssam or corvina");
    return o;
}

bool estensioneCsv(const fs::path& p)
{
    std::string e = p.extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    return e == ".csv";
}

/// The format of the run: --format, else SUMO's with --fcd or when the files are (see `corsaSumo`),
/// else comma-separated when the files named are ".csv" files.
core::FormatoTraiettorie formatoDellaCorsa(const Opzioni& o)
{
    if (o.formato.empty() && (o.sumo.fcd || corsaSumo(o.percorsi)))
        return core::FormatoTraiettorie::Sumo;
    if (!o.formato.empty())
        return o.formato == "ssam" ? core::FormatoTraiettorie::Ssam : core::FormatoTraiettorie::Corvina;
    std::optional<bool> csv;
    for (const auto& p : o.percorsi) {
        if (fs::is_directory(p))
            continue;
        if (csv && *csv != estensioneCsv(p))
            throw UsageError("the files are of two formats (.csv and others): choose one with --format");
        csv = estensioneCsv(p);
    }
    return csv.value_or(false) ? core::FormatoTraiettorie::Ssam : core::FormatoTraiettorie::Corvina;
}

/// Expands folders into their files of the run's format ("*.txt" or "*.csv"), sorted by name.
std::vector<fs::path> fileDaAnalizzare(const std::vector<std::string>& percorsi,
                                       core::FormatoTraiettorie formato)
{
    std::vector<fs::path> files;
    for (const auto& p : percorsi) {
        const fs::path percorso(p);
        if (fs::is_directory(percorso)) {
            const auto nomi = core::listaDataset(percorso, formato);
            const std::size_t prima = files.size();
            for (const auto& n : nomi)
                if (fs::is_regular_file(percorso / n))
                    files.push_back(percorso / n);
            // Entries of the pattern that are no files (a sub-folder "x.txt", a dangling link)
            // do not count.
            if (files.size() == prima) {
                std::string testo = formato == core::FormatoTraiettorie::Sumo
                                        ? std::string("the folder holds no SUMO trajectory file")
                                        : std::string("the folder holds no ") +
                                              (core::schemaFile(formato) + 1) + " trajectory file";
                if (formato == core::FormatoTraiettorie::Corvina &&
                    !core::CaricaListaFile(percorso, core::schemaFile(core::FormatoTraiettorie::Ssam))
                         .empty())
                    testo += " (--format ssam reads its .csv files)";
                throw core::Error(percorso.string(), 0, 0, testo);
            }
        } else if (fs::is_regular_file(percorso)) {
            files.push_back(percorso);
        } else {
            throw core::Error(percorso.string(), 0, 0, "no such file or folder");
        }
    }
    return files;
}

/// Loads the comma-separated file `file` alone (its own frame) and writes its conversion to `destinazione`.
void esporta(core::Modello& modello, const fs::path& file, const fs::path& destinazione,
             core::Feedback& feedback)
{
    core::CaricaTraiettorieSSAM(modello.dataset, modello.formato, file, {}, feedback);
    core::EsportaTabellaSsam(modello.dataset.traiettorie, destinazione);
    // The analysis that may follow starts from no dataset, as it would without the conversion.
    const core::FormatoTraiettorie tipo = modello.dataset.TipoFileinput;
    modello.dataset = core::Dataset{};
    modello.dataset.TipoFileinput = tipo;
}

} // namespace

std::string usage()
{
    return "usage: sonnambulo-batch [options] PATH...\n"
           "PATH: a trajectory text file, a comma-separated trajectory file (.csv), a SUMO trajectory file\n"
           "(.xml, .xml.gz), or a folder (its *.txt files, or its *.csv files with --format ssam, or its\n"
           "SUMO trajectory files, sorted by name).\n"
           "Analyses the datasets like \"Multiple dataset analysis\": combined by default.\n"
           "  --distraction-time S   maximum distraction time [s] (default 3)\n"
           "  --scale PX             graphic drawing scale, pixels per metre (default 2)\n"
           "  --grid M               grid size [m] (default 5)\n"
           "  --min-energy J         minimum energy threshold [J] (default 0)\n"
           "  --angle DEG            veer angle of the side distractions (default 15)\n"
           "  --round-frequencies N  1, 10, 100, 1000 or 10000 (default 1000)\n"
           "  --network FILE.ost     network obstacle file, loaded before the runs\n"
           "  --table                write the individual collisions tables\n"
           "  --individually         analyse and save each dataset separately\n"
           "  --areas                analyse dangerous areas: write the eight area maps' tables and "
           "pictures\n"
           "  --frequencies          write the four occurrence tables (\"Occorrenze - ...\")\n"
           "  --out DIR              write under DIR instead of beside the inputs\n"
           "  --engine E             scan engine: fast (default) or reference; the results are the same\n"
           "  --timings              print the wall time of loading, analysis and writing on stderr\n"
           "  --format F             ssam or corvina: the format of every file (default: .csv files are "
           "ssam)\n"
           "  --export-ssam FILE     write the conversion of one .csv file as a trajectory text file;\n"
           "                         it is analysed too only with --table, --out, --individually, --areas\n"
           "                         or --frequencies\n" +
           usoSumo() +
           "Numbers are typed with a decimal comma (e.g. 2,5), as in the application.\n"
           "Subcommands (see sonnambulo-batch SUBCOMMAND --help):\n"
           "  compare A=DIR B=DIR ... compare design alternatives, each a folder of replications\n"
           "  frequencies TABLE ... classify an occurrence table and draw its pyramid and chart\n"
           "  replay --time T ...   the picture of a step of the collision animation\n"
           "  zones --zones F ...   analyse the zones of a .zon file against saved grid tables\n";
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // A subcommand is named by the first argument and takes the rest.
    using Sottocomando = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);
    static const std::map<std::string, Sottocomando> sottocomandi = {
        {"compare", &comandoConfronto},
        {"frequencies", &comandoFrequenze},
        {"replay", &runReplay},
        {"zones", &comandoZone},
    };
    if (!args.empty())
        if (const auto it = sottocomandi.find(args.front()); it != sottocomandi.end())
            return it->second(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
    if (std::find(args.begin(), args.end(), "--help") != args.end() ||
        std::find(args.begin(), args.end(), "-h") != args.end()) {
        out << usage();
        return 0;
    }
    Opzioni opzioni;
    core::FormatoTraiettorie formato = core::FormatoTraiettorie::Corvina;
    try {
        opzioni = leggiArgomenti(args);
        formato = formatoDellaCorsa(opzioni);
        if (!opzioni.esportaSsam.empty() &&
            (opzioni.percorsi.size() != 1 || fs::is_directory(opzioni.percorsi.front()) ||
             formato != core::FormatoTraiettorie::Ssam))
            throw UsageError("--export-ssam converts one comma-separated (.csv or --format ssam) file");
        if (const std::string e = controllaOpzioniSumo(opzioni.sumo, formato, opzioni.rete, opzioni.percorsi);
            !e.empty())
            throw UsageError(e);
    } catch (const UsageError& e) {
        err << "sonnambulo-batch: " << e.what() << "\n" << usage();
        return 2;
    }

    try {
        // A setting that is no number in its range, or unsafe in a file name, stops before any
        // work. Numbers typed on the command line follow the files' decimal comma.
        core::NumberFormat virgola;
        virgola.setDecimalSeparator(',');
        core::validaImpostazioni(opzioni.impostazioni, virgola);
    } catch (const core::Error& e) {
        err << "sonnambulo-batch: " << e.what() << "\n";
        return 2;
    }

    const InterruptGuard ctrlC;
    TerminalFeedback feedback(err);
    try {
        const std::vector<fs::path> files = fileDaAnalizzare(opzioni.percorsi, formato);
        const core::Stopwatch orologioComando;
        core::Modello modello;
        modello.legenda = core::scalaPredefinita();
        modello.impostazioni = opzioni.impostazioni;
        modello.parametri.motore =
            opzioni.motore == "reference" ? core::Motore::Riferimento : core::Motore::Veloce;
        modello.dataset.TipoFileinput = formato;
        // Numbers typed on the command line follow the files' decimal comma.
        modello.formato.setDecimalSeparator(',');
        if (!opzioni.esportaSsam.empty()) {
            esporta(modello, files.front(), opzioni.esportaSsam, feedback);
            if (!opzioni.usciteChieste)
                return 0;
        }
        const core::Stopwatch orologioRete;
        if (!opzioni.rete.empty())
            core::CaricaOstacoli(modello.rete, modello.formato, opzioni.rete);
        caricaScenarioSumo(modello, opzioni.sumo, feedback);
        if (esportaSumo(modello, opzioni.sumo, files.front(), feedback) && !opzioni.usciteChieste)
            return 0;

        const fs::path cartella =
            opzioni.cartellaUscita.empty() ? files.front().parent_path() : fs::path(opzioni.cartellaUscita);
        if (opzioni.tempi && !opzioni.rete.empty())
            printTiming(err, "network", orologioRete.seconds());

        OspiteComando ospite(out, err, opzioni.tempi);
        core::AnalisiMultipla(modello, files, cartella.empty() ? fs::path(".") : cartella, ospite, feedback);
        ospite.stampaTotali();
        if (opzioni.tempi)
            printTiming(err, "total", orologioComando.seconds());
        if (interrupted()) {
            err << "sonnambulo-batch: interrupted; the outputs cover the part analysed\n";
            return 130;
        }
        return 0;
    } catch (const core::Error& e) {
        err << "sonnambulo-batch: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        err << "sonnambulo-batch: " << e.what() << "\n";
        return 1;
    }
}

} // namespace batch
