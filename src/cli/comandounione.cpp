/*
 * Merges partial results into one output folder, using the settings recorded in the partials
 * themselves. The command line is parsed first, then the partials are verified, and the settings
 * of the first one are the reference against which the given options and files are checked. The
 * checked options supply the paths of the network and SUMO files, while the recorded settings fill
 * the model handed to the merge. A conflict is thrown as core::Error naming the first partial, and
 * nothing is merged.
 */
#include "cli/comandounione.h"

#include "cli/opzionibatch.h"
#include "cli/ospitecomando.h"
#include "cli/terminale.h"
#include "core/analysis/scalalegenda.h"
#include "core/analysis/unioneparziali.h"
#include "core/support/error.h"
#include "core/support/stopwatch.h"

#include <algorithm>
#include <optional>
#include <ostream>

namespace batch {

namespace fs = std::filesystem;

namespace {

/// A setting of the partials and the options that set it.
struct VoceOpzione {
    // The name under which the setting is looked up in the recorded settings.
    const char* voce;
    // Any one of these on the command line marks the setting as given; the first is the name shown
    // in a refusal, so the list must not be empty.
    std::vector<const char*> opzioni;
};
// Settings are compared in this order, so the first row that differs is the one reported. Options
// that name files are not here: they are compared by contents through kOpzioniFile.
const VoceOpzione kVociOpzioni[] = {
    {"distraction-time", {"--distraction-time"}},
    {"scale", {"--scale"}},
    {"grid", {"--grid"}},
    {"min-energy", {"--min-energy"}},
    {"angle", {"--angle"}},
    {"round-frequencies", {"--round-frequencies"}},
    {"table", {"--table"}},
    {"areas", {"--areas"}},
    {"frequencies", {"--frequencies"}},
    {"engine", {"--engine"}},
    {"format", {"--format", "--fcd"}},
    {"obstacle-types", {"--obstacle-types"}},
    {"sumo-no-internal", {"--sumo-no-internal"}},
};

// The shared options of a run plus the one that belongs to the merge. Without --expect, attesi
// stays empty and is passed on that way to verificaParziali.
struct OpzioniUnione {
    Opzioni batch;
    std::optional<std::size_t> attesi;
};

// Takes --expect out in both its forms and hands the remaining arguments, in their order, to the
// shared parser leggiArgomenti. The rules of the merge are checked on the parsed result.
OpzioniUnione leggiOpzioniUnione(const std::vector<std::string>& args)
{
    OpzioniUnione u;
    std::vector<std::string> resto;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--expect" && args[i].rfind("--expect=", 0) != 0) {
            resto.push_back(args[i]);
            continue;
        }
        if (args[i] == "--expect" && i + 1 >= args.size())
            throw UsageError("option --expect needs a value");
        // "--expect=" is 9 characters long, so "--expect=12" leaves "12". The separate form steps
        // i over its value, which the check above has shown to exist.
        const std::string n = args[i] == "--expect" ? args[++i] : args[i].substr(9);
        // Text that is no number, a number too large for long, trailing characters and values
        // below 1 all end in the handler below and give the same message.
        try {
            std::size_t fine = 0;
            const long v = std::stol(n, &fine);
            // stol stops at the first character it cannot use: "3x" gives v = 3 with fine = 1,
            // while the text has 2 characters, so it is refused.
            if (fine != n.size() || v < 1)
                throw std::invalid_argument(n);
            u.attesi = static_cast<std::size_t>(v);
        } catch (const std::exception&) {
            throw UsageError("--expect must be a whole number of 1 or more");
        }
    }
    u.batch = leggiArgomenti(resto, false);
    const Opzioni& o = u.batch;
    if (o.percorsi.empty())
        throw UsageError("no partial result given");
    if (o.cartellaUscita.empty())
        throw UsageError("merge needs --out DIR");
    // The shared parser knows these options, so they have to be refused here by looking them up
    // among the options given.
    for (const char* escluse : {"--individually", "--partial", "--jobs", "--export-ssam", "--export-sumo"})
        if (o.date.count(escluse))
            throw UsageError(std::string("merge does not take ") + escluse);
    return u;
}

// Returns the first match, or an empty text when the name is absent. Callers therefore cannot tell
// a missing entry from an empty one; for the file entries both mean that no file was recorded.
std::string valoreVoce(const core::VociImpostazioni& voci, const std::string& nome)
{
    for (const auto& [n, v] : voci)
        if (n == nome)
            return v;
    return {};
}

/// The files an option of `kOpzioniFile` names on the merge's command line.
std::vector<std::string> fileOpzione(const Opzioni& o, const std::string& opzione)
{
    // Options not named in these branches fall through to the polygon files, so a new entry in
    // kOpzioniFile needs a branch here and in impostaFileOpzione.
    if (opzione == "--network")
        return o.rete.empty() ? std::vector<std::string>{} : std::vector{o.rete};
    if (opzione == "--vtypes")
        return o.sumo.tipi;
    if (opzione == "--sumo-net")
        return o.sumo.rete.empty() ? std::vector<std::string>{} : std::vector{o.sumo.rete};
    return o.sumo.poligoni;
}

// Counterpart of fileOpzione. The network and the SUMO net hold a single path, so just the first
// of the list is kept; an empty list clears the field.
void impostaFileOpzione(Opzioni& o, const std::string& opzione, const std::vector<std::string>& file)
{
    if (opzione == "--network")
        o.rete = file.empty() ? std::string() : file.front();
    else if (opzione == "--vtypes")
        o.sumo.tipi = file;
    else if (opzione == "--sumo-net")
        o.sumo.rete = file.empty() ? std::string() : file.front();
    else
        o.sumo.poligoni = file;
}

/// The options of the run the partials record, checked against those given: the settings given
/// must be the partials', the files given must have the recorded contents. Throws core::Error
/// naming `parziale`.
Opzioni opzioniDeiParziali(const Opzioni& date, const core::VociImpostazioni& voci, const fs::path& parziale)
{
    // Always throws, so the code after a call to it can rely on the condition having been met.
    auto rifiuta = [&](const std::string& testo) { throw core::Error(parziale.string(), 0, 0, testo); };
    core::Modello dato;
    // The FCD option takes precedence over --format, and Corvina remains when neither selects
    // another format.
    core::FormatoTraiettorie formato = core::FormatoTraiettorie::Corvina;
    if (date.sumo.fcd)
        formato = core::FormatoTraiettorie::Sumo;
    else if (date.formato == "ssam")
        formato = core::FormatoTraiettorie::Ssam;
    // The given options pass through a scratch model to become name and value texts, the form in
    // which the recorded settings come. The two SUMO entries are added by hand from the options.
    impostaModello(dato, date, formato);
    core::VociImpostazioni proprie = core::vociImpostazioni(dato);
    proprie.emplace_back("obstacle-types", date.sumo.tipiOstacolo);
    proprie.emplace_back("sumo-no-internal", date.sumo.senzaCorsieInterne ? "yes" : "no");
    for (const VoceOpzione& vo : kVociOpzioni) {
        // Settings left out are not compared, because their value here is merely a default. With
        // "20" recorded for the angle, no --angle is accepted, while one that yields "30" is
        // refused.
        const bool data = std::any_of(vo.opzioni.begin(), vo.opzioni.end(),
                                      [&](const char* op) { return date.date.count(op) > 0; });
        const std::string registrata = valoreVoce(voci, vo.voce);
        const std::string propria = valoreVoce(proprie, vo.voce);
        if (data && propria != registrata)
            rifiuta(std::string("the partial results were written with other settings: ") +
                    vo.opzioni.front() + " is \"" + registrata + "\" there, \"" + propria + "\" here");
    }
    Opzioni o = date;
    for (const OpzioneFile& of : kOpzioniFile) {
        const std::string registrata = valoreVoce(voci, of.voce);
        const std::vector<std::string> dati = fileOpzione(date, of.opzione);
        if (date.date.count(of.opzione)) {
            // A file given for a run that recorded none is refused, since the merge would
            // otherwise use a file the partials never had.
            if (registrata.empty())
                rifiuta(std::string("the partial results were written without ") + of.opzione);
            if (const std::string f = fileCambiato(registrata, &dati); !f.empty())
                rifiuta(std::string("the partial results were written with another ") + of.opzione +
                        " file than " + f);
        } else if (!registrata.empty()) {
            // Without a list of copies the recorded paths themselves are checked; once they match,
            // they go into o so that caricaRete finds them.
            if (const std::string f = fileCambiato(registrata); !f.empty())
                rifiuta(std::string("the ") + of.opzione + " file " + f +
                        " of the partial results is missing or changed; give a copy of it with " +
                        of.opzione);
            impostaFileOpzione(o, of.opzione, percorsiImpronta(registrata));
        }
    }
    // Taking the recorded values loses nothing: had either option been given, the loop above would
    // have refused a different value.
    o.sumo.tipiOstacolo = valoreVoce(voci, "obstacle-types");
    o.sumo.senzaCorsieInterne = valoreVoce(voci, "sumo-no-internal") == "yes";
    return o;
}

} // namespace

std::string usoUnione()
{
    return "usage: sonnambulo-batch merge [settings] --out DIR [--expect N] PART...\n"
           "Merges the partial results of datasets, each written by\n"
           "  sonnambulo-batch [settings] --partial OUT.part FILE\n"
           "into what \"sonnambulo-batch [settings] --out DIR FOLDER\" writes for the folder of those files\n"
           "(report, tables, area and occurrence tables, pictures), byte for byte.\n"
           "  --out DIR      where to write (the files go under DIR/Tabelle, as for the run)\n"
           "  --expect N     refuse unless exactly N partial results are given\n"
           "  settings       the options of a run (--distraction-time, --grid, --table, --areas,\n"
           "                 --network, ...): each one given must be the partials' own; those not\n"
           "                 given are taken from the partials.\n"
           "The partials record the path and checksum of the --network file (and of the SUMO\n"
           "files), which the pictures draw under the maps: the merge reads it from that path, or\n"
           "from the copy named by --network, and refuses a file whose contents differ.\n"
           "Refused, with the file named: a partial of another format or program version, of other\n"
           "settings, damaged (checksum), a dataset given twice, a count other than --expect.\n";
}

int comandoUnione(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (chiedeAiuto(args)) {
        out << usoUnione();
        return 0;
    }
    OpzioniUnione u;
    try {
        u = leggiOpzioniUnione(args);
    } catch (const UsageError& e) {
        err << "sonnambulo-batch merge: " << e.what() << "\n" << usoUnione();
        return 2;
    }
    // Lives until the function returns, so the handler at the end can still ask interrupted().
    const InterruptGuard ctrlC;
    TerminalFeedback feedback(err);
    try {
        const core::Stopwatch orologio;
        std::vector<fs::path> parziali(u.batch.percorsi.begin(), u.batch.percorsi.end());
        const core::ParzialiVerificati verificati = core::verificaParziali(parziali, u.attesi);
        // Refers into verificati, which must outlive it. front() needs at least one partial, and
        // leggiOpzioniUnione has refused an empty list.
        const core::VociImpostazioni& voci = verificati.intestazioni.front().impostazioni;
        const Opzioni o = opzioniDeiParziali(u.batch, voci, verificati.percorsi.front());
        core::Modello modello;
        modello.legenda = core::scalaPredefinita();
        modello.formato.setDecimalSeparator(',');
        // The recorded settings go in after the preset legend and separator, and before the files
        // are loaded and the merge starts.
        core::applicaVociImpostazioni(voci, modello);
        caricaRete(modello, o, feedback);
        OspiteComando ospite(out, err, o.tempi);
        core::UnisciParziali(modello, verificati, o.cartellaUscita, ospite, feedback);
        if (o.tempi)
            printTiming(err, "total", orologio.seconds());
        // The merge may return normally after Ctrl+C, so the flag is checked here as well as in
        // the handler, and both ways give 130.
        if (interrupted()) {
            err << "sonnambulo-batch merge: interrupted\n";
            return 130;
        }
        return 0;
    } catch (const std::exception& e) {
        err << "sonnambulo-batch merge: " << e.what() << "\n";
        return interrupted() ? 130 : 1;
    }
}

} // namespace batch
