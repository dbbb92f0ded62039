/*
 * Reads, checks and applies the options for SUMO files. The parser of the batch command offers
 * each argument here; a missing value is stored in the options rather than thrown, and comes out
 * when the combination is checked. That check should precede loading, which takes the options as
 * consistent. Loading fills the model with vehicle types, then the network, then the polygons that
 * become obstacles. The export uses the same model and empties its dataset afterwards, keeping the
 * scenario.
 */
#include "cli/opzionisumo.h"

#include "core/io/caricasumo.h"
#include "core/io/listafile.h"
#include "core/io/retesumo.h"
#include "core/io/tipisumo.h"
#include "core/support/error.h"

#include <map>

namespace batch {

namespace fs = std::filesystem;

// Returns true when the argument belongs to this group, even if its value is missing. `i` moves on
// only when the value was the next argument, so the caller's loop continues after it.
bool leggiOpzioneSumo(const std::vector<std::string>& args, std::size_t& i, OpzioniSumo& o)
{
    const std::string& a = args[i];
    // The flags are matched whole: `--fcd=1` is not taken here and ends as an unknown option in
    // `leggiArgomenti`.
    if (a == "--fcd") {
        o.fcd = true;
        return true;
    }
    if (a == "--sumo-no-internal") {
        o.senzaCorsieInterne = true;
        return true;
    }
    // For these options the last value given wins, while those in the next map add to a list each
    // time.
    const std::map<std::string, std::string*> singoli = {
        {"--sumo-net", &o.rete}, {"--obstacle-types", &o.tipiOstacolo}, {"--export-sumo", &o.esporta}};
    const std::map<std::string, std::vector<std::string>*> multipli = {{"--vtypes", &o.tipi},
                                                                       {"--sumo-poly", &o.poligoni}};
    // Only the first '=' separates name and value, so `--obstacle-types=building=Rigido` gives the
    // value `building=Rigido`.
    const std::size_t uguale = a.find('=');
    const std::string nome = a.substr(0, uguale);
    const auto singolo = singoli.find(nome);
    const auto multiplo = multipli.find(nome);
    if (singolo == singoli.end() && multiplo == multipli.end())
        return false;
    std::string valore;
    if (uguale != std::string::npos) {
        valore = a.substr(uguale + 1);
    } else if (i + 1 < args.size()) {
        valore = args[++i];
    } else {
        o.errore = "option " + a + " needs a value";
        return true;
    }
    if (singolo != singoli.end())
        *singolo->second = valore;
    else
        multiplo->second->push_back(valore);
    return true;
}

bool corsaSumo(const std::vector<std::string>& percorsi)
{
    // Without this the loop would find nothing against SUMO and the answer would be true.
    if (percorsi.empty())
        return false;
    for (const auto& p : percorsi) {
        const fs::path percorso(p);
        if (fs::is_directory(percorso)) {
            // A folder counts only if it has SUMO files and none of the other two formats, so a
            // mixed folder is left to the usual choice by name. One path that does not qualify
            // decides for the whole run.
            if (!core::listaDataset(percorso, core::FormatoTraiettorie::Corvina).empty() ||
                !core::listaDataset(percorso, core::FormatoTraiettorie::Ssam).empty() ||
                core::listaDataset(percorso, core::FormatoTraiettorie::Sumo).empty())
                return false;
        } else if (!core::fileFcd(percorso)) {
            return false;
        }
    }
    return true;
}

std::string controllaOpzioniSumo(const OpzioniSumo& o, core::FormatoTraiettorie formato,
                                 const std::string& reteOst, const std::vector<std::string>& percorsi)
{
    // Comes first because an option without its value looks as if it had not been given, and the
    // checks below would then complain of something else. An empty return means the options go
    // together.
    if (!o.errore.empty())
        return o.errore;
    const bool sumo = formato == core::FormatoTraiettorie::Sumo;
    if (!sumo && (o.usate() || !o.esporta.empty()))
        return "--fcd, --vtypes, --sumo-net, --sumo-poly and --export-sumo go with SUMO trajectory files "
               "(floating-car data)";
    if (!o.rete.empty() && !reteOst.empty())
        return "--sumo-net and --network are two networks: give one";
    // These three form a chain: obstacle types need polygons, and polygons need the network.
    if (!o.poligoni.empty() && o.rete.empty())
        return "--sumo-poly needs --sumo-net: the polygons are placed in the network's frame";
    if (!o.tipiOstacolo.empty() && o.poligoni.empty())
        return "--obstacle-types maps the types of the --sumo-poly polygons: give those too";
    if (o.senzaCorsieInterne && o.rete.empty())
        return "--sumo-no-internal leaves out lanes of the --sumo-net network: give that too";
    if (!o.esporta.empty() && (percorsi.size() != 1 || fs::is_directory(percorsi.front())))
        return "--export-sumo converts one SUMO trajectory file";
    if (!o.tipiOstacolo.empty()) {
        // The map is parsed only to find its errors before anything is loaded; the result is
        // dropped and `caricaScenarioSumo` parses it again.
        try {
            core::leggiTipiOstacolo(o.tipiOstacolo);
        } catch (const core::Error& e) {
            return "--obstacle-types: " + e.message();
        }
    }
    return {};
}

void caricaScenarioSumo(core::Modello& modello, const OpzioniSumo& o, core::Feedback& feedback)
{
    for (const auto& t : o.tipi)
        core::CaricaTipiSumo(modello.dataset.sumo, t);
    // The network has to precede the polygons, which are placed in its frame. The flag is negated
    // because the option says what to leave out and the argument what to include.
    if (!o.rete.empty())
        core::CaricaReteSumo(modello.rete, modello.dataset.sumo, o.rete, !o.senzaCorsieInterne);
    if (o.poligoni.empty())
        return;
    const core::TipiOstacolo tipi = core::leggiTipiOstacolo(
        o.tipiOstacolo.empty() ? std::string(core::kTipiOstacoloPredefiniti) : o.tipiOstacolo);
    // The count runs over all the files, so one file without a matching polygon causes no warning
    // as long as another has some.
    std::size_t presi = 0;
    for (const auto& p : o.poligoni)
        presi += core::CaricaPoligoniSumo(modello.rete, modello.dataset.sumo, p, tipi);
    if (presi == 0)
        feedback.message(core::Severity::Warning,
                         "no polygon of the --sumo-poly files is of a type that makes obstacles "
                         "(see --obstacle-types)");
}

bool esportaSumo(core::Modello& modello, const OpzioniSumo& o, const fs::path& file, core::Feedback& feedback)
{
    // False means that no conversion was asked for; failures of the load or the export come as
    // exceptions.
    if (o.esporta.empty())
        return false;
    core::CaricaTraiettorieSumo(modello.dataset, modello.formato, file, {}, feedback);
    core::EsportaTabellaSumo(modello.dataset.traiettorie, o.esporta);
    // The analysis that may follow starts from no dataset, as it would without the conversion.
    core::Dataset vuoto;
    vuoto.TipoFileinput = modello.dataset.TipoFileinput;
    // The scenario must be moved out before the assignment below replaces the dataset that holds
    // it; otherwise the analysis would lose the types and the frame already loaded.
    vuoto.sumo = std::move(modello.dataset.sumo);
    modello.dataset = std::move(vuoto);
    return true;
}

std::string usoSumo()
{
    // The default obstacle types are inserted from the same constant that loading uses, so the
    // help follows it when it changes.
    return "  --fcd                  the files are SUMO floating-car data (.xml, .xml.gz; found by their\n"
           "                         root element <fcd-export> when every file named is one)\n"
           "  --vtypes FILE          SUMO route or additional file with the <vType> sizes and masses\n"
           "                         (several allowed; other types take the passenger car's)\n"
           "  --sumo-net FILE        SUMO network (.net.xml): its lanes under the maps, its frame for all\n"
           "  --sumo-no-internal     leave the lanes inside the junctions out of the maps\n"
           "  --sumo-poly FILE       SUMO additional file whose polygons become obstacles (several allowed)\n"
           "  --obstacle-types MAP   polygon types that are obstacles, TYPE=Rigido or TYPE=Elastico, comma-\n"
           "                         separated (default " +
           std::string(core::kTipiOstacoloPredefiniti) +
           ")\n"
           "  --export-sumo FILE     write the conversion of one SUMO trajectory file as a trajectory text\n"
           "                         file; analysed too only with the options that ask for outputs\n";
}

} // namespace batch
