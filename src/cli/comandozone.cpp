/*
 * Analyses the zones of a zone file against saved grid tables and, when trajectory files are
 * given, counts the flows through them. Options are collected as texts, and the grid is read from
 * the zone file's own texts before its zones are built and snapped to it. Everything then goes to
 * the analysis in one ZoneDaAnalizzare, whose result rows feed the printed table and both optional
 * files. An interruption does not discard the rows: they are still written, and the exit status
 * reports it.
 */
#include "cli/comandozone.h"

#include "cli/opzionibatch.h"
#include "cli/terminale.h"

#include "core/analysis/analisizone.h"
#include "core/io/filezone.h"
#include "core/io/listafile.h"
#include "core/support/error.h"
#include "core/text/numberformat.h"
#include "core/text/textfile.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace batch {

namespace fs = std::filesystem;

namespace {

struct OpzioniZone {
    std::string zone;
    std::string griglie;
    // Empty means that the time step of the zone file stays; a given text replaces it, even an
    // empty one.
    std::optional<std::string> deltaTempo;
    // For this path and esporta, an empty text means that the file is not written.
    std::string salvaTabella;
    std::string esporta;
    // This and the energy limit stay texts because they select the saved tables by the texts they
    // were saved for; "3" and "3,0" are different texts.
    std::string TempoDistrazione = "3";
    std::string LimiteEnergiaMinima = "0";
    std::string formato;
    std::vector<std::string> traiettorie;
};

// Each option may be written "--name value" or "--name=value", and a repeated one keeps its last
// value. Other arguments are trajectory paths, kept in order because the flows are counted in that
// order.
OpzioniZone leggiOpzioni(const std::vector<std::string>& args)
{
    OpzioniZone o;
    // The table below needs a plain string to point at, so the time step lands here first and is
    // copied into the optional field once it is seen.
    std::string deltaTempo;
    // The pointers lead into the local o and deltaTempo, so the table must not outlive this call.
    const std::map<std::string, std::string*> valori = {
        {"--zones", &o.zone},
        {"--grids", &o.griglie},
        {"--time-step", &deltaTempo},
        {"--save-table", &o.salvaTabella},
        {"--export", &o.esporta},
        {"--distraction-time", &o.TempoDistrazione},
        {"--min-energy", &o.LimiteEnergiaMinima},
        {"--format", &o.formato},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Without '=' find returns npos and substr the whole argument, so nome equal to a means
        // that the value is the next argument.
        const std::string nome = a.substr(0, a.find('='));
        if (const auto it = valori.find(nome); it != valori.end()) {
            // Cuts at the first '=' alone: "--zones=a=b.zon" gives the value "a=b.zon".
            if (nome != a) {
                *it->second = a.substr(a.find('=') + 1);
            } else {
                if (i + 1 >= args.size())
                    throw UsageError("option " + a + " needs a value");
                *it->second = args[++i];
            }
            if (nome == "--time-step")
                o.deltaTempo = deltaTempo;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is one character long, so it does not get here and is taken as a path.
            throw UsageError("unknown option " + a);
        } else {
            o.traiettorie.push_back(a);
        }
    }
    // "--zones=" leaves an empty text and is refused here like a missing option; the same holds
    // for --grids.
    if (o.zone.empty())
        throw UsageError("--zones FILE.zon is needed");
    if (o.griglie.empty())
        throw UsageError("--grids DIR is needed (the folder of the saved grid tables)");
    if (!o.formato.empty() && o.formato != "ssam" && o.formato != "corvina")
        throw UsageError("--format must be ssam or corvina");
    return o;
}

/// The format of the trajectory files: --format, else comma-separated when they are ".csv" files.
core::FormatoTraiettorie formatoDeiFile(const OpzioniZone& o)
{
    return formatoDeiNomi(o.formato, o.traiettorie, "trajectory files");
}

/// The files in the order given, a folder standing for its files of the format, sorted by name.
std::vector<fs::path> fileDeiFlussi(const std::vector<std::string>& percorsi,
                                    core::FormatoTraiettorie formato)
{
    // Nothing removes duplicates: a file named by itself and also found through its folder is
    // listed twice.
    std::vector<fs::path> files;
    for (const auto& p : percorsi) {
        const fs::path percorso(p);
        if (fs::is_directory(percorso)) {
            const auto nomi = core::CaricaListaFile(percorso, core::schemaFile(formato));
            // A folder without matching files is an error, so a wrong path or format does not pass
            // as a count over fewer files. The + 1 leaves the first character of the pattern out
            // of the message.
            if (nomi.empty())
                throw core::Error(percorso.string(), 0, 0,
                                  std::string("the folder holds no ") + (core::schemaFile(formato) + 1) +
                                      " trajectory file");
            for (const auto& n : nomi)
                files.push_back(percorso / n);
        } else if (fs::is_regular_file(percorso)) {
            // A file named directly is taken whatever its extension; the pattern applies to
            // folders.
            files.push_back(percorso);
        } else {
            throw core::Error(percorso.string(), 0, 0, "no such file or folder");
        }
    }
    return files;
}

} // namespace

std::string usoZone()
{
    return "usage: sonnambulo-batch zones --zones FILE.zon --grids DIR [--time-step dT] [--save-table FILE]\n"
           "                              [--export FILE] [TRAJECTORY...]\n"
           "Imports the zones of FILE.zon like \"Import zones\" (snapped to its grid), analyses them "
           "against\n"
           "the grid tables saved in DIR like \"Analyze zones\" and prints the results table. With "
           "trajectory\n"
           "files (or folders of them) \"Flow Sum\" is ticked: the vehicles through each zone are counted\n"
           "over the files in the order given.\n"
           "  --time-step dT         the time step of the flow count [s] instead of the one the file holds\n"
           "  --save-table FILE      write the table as \"Save table\" does (with its three label rows)\n"
           "  --export FILE          write the table as \"Export\" does (one header line)\n"
           "  --distraction-time T   with --min-energy M: read the tables saved for these texts\n"
           "  --min-energy M         (default 3 and 0: \"Aree energia totale Totale 3  L.0.txt\" ...)\n"
           "  --format F             ssam or corvina: the format of the trajectory files (default: .csv\n"
           "                         files are ssam, read in the one frame of a combined run)\n"
           "Numbers are typed with a decimal comma (e.g. 0,5), as in the application.\n";
}

int comandoZone(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (chiedeAiuto(args)) {
        out << usoZone();
        return 0;
    }
    try {
        const OpzioniZone o = leggiOpzioni(args);
        const core::FormatoTraiettorie tipo = formatoDeiFile(o);
        core::NumberFormat formato;
        formato.setDecimalSeparator(',');

        // "Import zones": the file's texts (the time step replaced when given), its zones snapped.
        core::FileZone file = core::leggiFileZone(o.zone, formato);
        // Replaced before leggiGrigliaZone reads the texts, so a given time step is in place for
        // every later reader of them.
        if (o.deltaTempo)
            file.testi.deltaTempo = *o.deltaTempo;
        core::ZoneDaAnalizzare dati;
        dati.griglia = core::leggiGrigliaZone(file.testi, formato);
        dati.zone = core::zoneDelFile(file, formato);
        // Needs the cell side and scale of the grid, so the grid has to be read first; the
        // analysis then works on the snapped zones.
        core::RettificaPosizioneZone(dati.zone, dati.griglia.LatoArea, dati.griglia.scala);
        dati.CartellaGriglie = o.griglie;
        dati.TempoDistrazione = o.TempoDistrazione;
        dati.LimiteEnergiaMinima = o.LimiteEnergiaMinima;
        dati.TipoFileinput = tipo;
        // Folders are expanded and paths checked before the analysis, so a missing file ends the
        // command with no table printed.
        dati.file = fileDeiFlussi(o.traiettorie, tipo);
        // Flow counting follows from the list: with no trajectory given it is off and the zones
        // are analysed against the grids alone.
        dati.AnalizzaFlussi = !dati.file.empty();

        std::vector<core::RigaZone> righe;
        std::vector<std::string> note;
        bool fermato = false;
        {
            // Ctrl+C stops the flow count between two checks; the rest of the command goes on.
            const InterruptGuard ctrlC;
            SilentTerminalFeedback feedback;
            note = core::AnalizzaZone(dati, righe, formato, feedback);
            // Read while the guard still exists and kept in fermato, because the exit status is
            // decided after this block has ended.
            fermato = interrupted();
        }

        // Notes go to err so that out carries nothing but the table.
        for (const auto& nota : note)
            err << nota << '\n';
        const std::vector<std::string> tabella = core::righeSalvaTabellaZone(righe);
        for (const auto& riga : tabella)
            out << riga << '\n';
        // Both files are written even after an interruption, with the rows the analysis had filled
        // by then.
        if (!o.salvaTabella.empty())
            core::writeLatin1Lines(o.salvaTabella, tabella);
        if (!o.esporta.empty())
            core::writeLatin1Lines(o.esporta, core::righeEsportaZone(righe));
        // Checked last, so status 130 means that the table was printed and the requested files
        // were written, with flows that cover part of the input.
        if (fermato) {
            err << "sonnambulo-batch zones: interrupted; the flows cover the files counted\n";
            return 130;
        }
        return 0;
    } catch (const UsageError& e) {
        // Kept ahead of the general handler so that a usage error returns 2 with the usage text,
        // while other failures return 1 with their message alone.
        err << "sonnambulo-batch zones: " << e.what() << "\n" << usoZone();
        return 2;
    } catch (const std::exception& e) {
        err << "sonnambulo-batch zones: " << e.what() << "\n";
        return 1;
    }
}

} // namespace batch
