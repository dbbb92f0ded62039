/*
 * Runs the command line from its arguments to an exit status. A first argument that names a
 * subcommand hands over everything else; otherwise the options are parsed and checked against each
 * other, the settings are validated, and one of three runs follows: partial, parallel, or the
 * sequential one carried out here. The sequential run sets up a model, makes the requested
 * conversions, loads the network and passes the files to the multiple analysis. Options and
 * settings are checked before any dataset is loaded, and a refusal there gives status 2, while a
 * failure during the sequential work gives 1.
 */
#include "cli/batch.h"

#include "cli/comandoconfronto.h"
#include "cli/comandofrequenze.h"
#include "cli/comandounione.h"
#include "cli/comandozone.h"
#include "cli/corseparziali.h"
#include "cli/opzionibatch.h"
#include "cli/opzionisumo.h"
#include "cli/ospitecomando.h"
#include "cli/replay.h"
#include "cli/terminale.h"

#include "core/analysis/esecuzioni.h"
#include "core/analysis/validazione.h"
#include "core/io/caricassam.h"
#include "core/io/esportassam.h"
#include "core/support/error.h"
#include "core/support/stopwatch.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>

namespace batch {

namespace fs = std::filesystem;

namespace {

/// Loads the comma-separated file `file` alone (its own frame) and writes its conversion to `destinazione`.
void esporta(core::Modello& modello, const fs::path& file, const fs::path& destinazione,
             core::Feedback& feedback)
{
    core::CaricaTraiettorieSSAM(modello.dataset, modello.formato, file, {}, feedback);
    core::EsportaTabellaSsam(modello.dataset.traiettorie, destinazione);
    // The analysis that may follow starts from no dataset, as it would without the conversion.
    const core::FormatoTraiettorie tipo = modello.dataset.TipoFileinput;
    // Assigning a fresh dataset resets every field, so the file type is copied out first and put
    // back afterwards.
    modello.dataset = core::Dataset{};
    modello.dataset.TipoFileinput = tipo;
}

} // namespace

std::string usage()
{
    // The SUMO options come from usoSumo and are spliced between the two literals. The defaults
    // quoted here are plain text, not read from Opzioni, so a changed default has to be repeated
    // here.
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
           "                         or --frequencies\n"
           "  --jobs N               analyse N datasets of a combined run at a time, then merge them\n"
           "                         (the same files as one at a time)\n"
           "  --partial OUT.part     analyse the one file given as a dataset of the combined run of its\n"
           "                         folder and write only its partial result (see merge --help)\n" +
           usoSumo() +
           "Numbers are typed with a decimal comma (e.g. 2,5), as in the application.\n"
           "Subcommands (see sonnambulo-batch SUBCOMMAND --help):\n"
           "  compare A=DIR B=DIR ... compare design alternatives, each a folder of replications\n"
           "  frequencies TABLE ... classify an occurrence table and draw its pyramid and chart\n"
           "  merge --out DIR PART... merge partial results into the files of the combined run\n"
           "  replay --time T ...   the picture of a step of the collision animation\n"
           "  zones --zones F ...   analyse the zones of a .zon file against saved grid tables\n";
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // A subcommand is named by the first argument and takes the rest.
    using Sottocomando = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&);
    // Each handler has the signature of run itself, so a new subcommand needs a row here and a
    // line in the usage text. The match is on the exact word: a folder called merge given as the
    // first path is taken for the subcommand, while ./merge is not.
    static const std::map<std::string, Sottocomando> sottocomandi = {
        {"compare", &comandoConfronto}, {"frequencies", &comandoFrequenze},
        {"merge", &comandoUnione},      {"replay", &runReplay},
        {"zones", &comandoZone},
    };
    // Looked up before the help test, so that "compare --help" reaches the help of compare and not
    // the general one.
    if (!args.empty())
        if (const auto it = sottocomandi.find(args.front()); it != sottocomandi.end())
            return it->second(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
    if (chiedeAiuto(args)) {
        out << usage();
        return 0;
    }
    // Declared outside the try block because the later stages use both values.
    Opzioni opzioni;
    core::FormatoTraiettorie formato = core::FormatoTraiettorie::Corvina;
    try {
        opzioni = leggiArgomenti(args);
        formato = formatoDellaCorsa(opzioni);
        // The count is tested first, so front is reached only when there is exactly one path. A
        // folder is refused even if it holds a single file.
        if (!opzioni.esportaSsam.empty() &&
            (opzioni.percorsi.size() != 1 || fs::is_directory(opzioni.percorsi.front()) ||
             formato != core::FormatoTraiettorie::Ssam))
            throw UsageError("--export-ssam converts one comma-separated (.csv or --format ssam) file");
        // The check answers with a message, empty when there is nothing to object to; throwing it
        // gives the same output and status as the other usage errors.
        if (const std::string e = controllaOpzioniSumo(opzioni.sumo, formato, opzioni.rete, opzioni.percorsi);
            !e.empty())
            throw UsageError(e);
        controllaCorseParziali(opzioni);
    } catch (const UsageError& e) {
        // A usage error prints the usage text as well; a setting out of range, below, prints only
        // its message. Both return 2.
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

    // These two runs take over completely and their status is returned as it is. The partial run
    // is tested first, so it wins over the number of jobs.
    if (!opzioni.parziale.empty())
        return corsaParziale(opzioni, formato, err);
    if (opzioni.jobs > 1)
        return corsaInParallelo(opzioni, formato, out, err);

    // Lives until the function returns, so the interrupted test after the analysis still falls
    // within its lifetime.
    const InterruptGuard ctrlC;
    TerminalFeedback feedback(err);
    try {
        // The steps below take the first file for the conversions and for the default output
        // folder, so they rely on a list that is not empty.
        const std::vector<fs::path> files = fileDaAnalizzare(opzioni.percorsi, formato);
        const core::Stopwatch orologioComando;
        core::Modello modello;
        impostaModello(modello, opzioni, formato);
        if (!opzioni.esportaSsam.empty()) {
            esporta(modello, files.front(), opzioni.esportaSsam, feedback);
            // A conversion alone ends the command here. When outputs were asked for too, the run
            // goes on with the dataset cleared by esporta and loads the file again for the
            // analysis.
            if (!opzioni.usciteChieste)
                return 0;
        }
        const core::Stopwatch orologioRete;
        caricaRete(modello, opzioni, feedback);
        // The call stands to the left of the && so that it runs whether or not outputs were
        // requested; only the early end depends on usciteChieste.
        if (esportaSumo(modello, opzioni.sumo, files.front(), feedback) && !opzioni.usciteChieste)
            return 0;

        // Without an output folder, the results go beside the first file, even when the paths lie
        // in several folders. For data/run1.txt that is data; for a bare run1.txt the parent is
        // empty and becomes "." in the call below.
        const fs::path cartella =
            opzioni.cartellaUscita.empty() ? files.front().parent_path() : fs::path(opzioni.cartellaUscita);
        if (opzioni.tempi && !opzioni.rete.empty())
            printTiming(err, "network", orologioRete.seconds());

        // One host serves the whole analysis, so its totals are printed only after the analysis
        // returns.
        OspiteComando ospite(out, err, opzioni.tempi);
        core::AnalisiMultipla(modello, files, cartella.empty() ? fs::path(".") : cartella, ospite, feedback);
        ospite.stampaTotali();
        if (opzioni.tempi)
            printTiming(err, "total", orologioComando.seconds());
        // An interruption is not an exception: the analysis returns normally and the flag is read
        // afterwards, so the totals and timings of the part done are still printed. 130 is the
        // shell convention of 128 plus signal number 2.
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
