/*
 * Carries out the comparison of design alternatives from arguments to exit status. The arguments
 * become a list of alternatives, each with its own settings, plus options common to the
 * comparison. The core then analyses the alternatives and returns one result, from which the
 * report is printed and the tables, box plots and difference maps are written. Progress, timings
 * and errors go to the error stream, so the output stream carries only the report or the requested
 * help. An interrupted analysis writes no results.
 */
#include "cli/comandoconfronto.h"

#include "cli/terminale.h"

#include "core/analysis/confronto.h"
#include "core/analysis/rapportoconfronto.h"
#include "core/support/error.h"
#include "core/support/stopwatch.h"
#include "render/boxplot.h"
#include "render/mappedifferenze.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>

namespace batch {

namespace fs = std::filesystem;

namespace {

/// The setting options and the field of each alternative's settings they set.
const std::map<std::string, std::string core::Impostazioni::*> kImpostazioni = {
    {"--distraction-time", &core::Impostazioni::TempoDistrazione},
    {"--scale", &core::Impostazioni::scala},
    {"--grid", &core::Impostazioni::LatoArea},
    {"--min-energy", &core::Impostazioni::LimiteEnergiaMinima},
    {"--angle", &core::Impostazioni::Angolo},
};

// Settings and network live in each alternative, because they may differ between them; confronto
// holds what applies to the comparison as a whole, and the other two fields are used only by this
// command.
struct OpzioniComando {
    std::vector<core::Alternativa> alternative;
    core::OpzioniConfronto confronto;
    std::string cartellaUscita;
    bool tempi = false;
};

/// NAME=VALUE when NAME is one of the alternatives: the alternative's index and the value.
std::optional<std::pair<std::size_t, std::string>> perAlternativa(const std::vector<core::Alternativa>& alt,
                                                                  const std::string& valore)
{
    // With alternatives A and B, "B=2,5" gives index 1 and "2,5". "C=2,5" gives none, and the
    // caller then applies the whole text to every alternative, so a file path containing an equals
    // sign still works unless its beginning is an alternative's name.
    const auto uguale = valore.find('=');
    if (uguale == std::string::npos)
        return std::nullopt;
    for (std::size_t i = 0; i < alt.size(); ++i)
        if (alt[i].nome == valore.substr(0, uguale))
            return std::pair{i, valore.substr(uguale + 1)};
    return std::nullopt;
}

// Works in two passes: the first collects alternatives and option pairs, the second applies the
// pairs in the order typed. A later one overwrites an earlier one: "--grid 5 --grid B=2" leaves A
// at 5 and B at 2, while the reverse order leaves both at 5.
OpzioniComando leggiOpzioni(const std::vector<std::string>& args)
{
    OpzioniComando o;
    // The alternatives first, so that an option may name one wherever it stands.
    std::vector<std::pair<std::string, std::string>> opzioni;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--timings") {
            o.tempi = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // Unknown options are refused before their value is looked for. A lone "-" does not
            // come here; it is refused below for having no equals sign.
            if (!kImpostazioni.count(a) && a != "--network" && a != "--out" && a != "--engine" &&
                a != "--format")
                throw UsageError("unknown option " + a);
            if (i + 1 >= args.size())
                throw UsageError("option " + a + " needs a value");
            // Stepping over the value keeps "--network A=x.ost" from adding a second alternative
            // A.
            opzioni.emplace_back(a, args[++i]);
        } else {
            // Both sides must be present, so "=dir" and "A=" are refused. The split is at the
            // first equals sign: "A=x=y" is alternative A in folder "x=y".
            const auto uguale = a.find('=');
            if (uguale == std::string::npos || uguale == 0 || uguale + 1 == a.size())
                throw UsageError("an alternative is given as NAME=FOLDER, not \"" + a + "\"");
            core::Alternativa alt;
            alt.nome = a.substr(0, uguale);
            alt.cartella = a.substr(uguale + 1);
            o.alternative.push_back(std::move(alt));
        }
    }
    if (o.alternative.size() < 2)
        throw UsageError("a comparison needs at least two alternatives (NAME=FOLDER)");
    for (const auto& [nome, valore] : opzioni) {
        if (nome == "--out") {
            o.cartellaUscita = valore;
        } else if (nome == "--engine") {
            if (valore != "fast" && valore != "reference")
                throw UsageError("--engine must be fast or reference");
            o.confronto.motore = valore == "reference" ? core::Motore::Riferimento : core::Motore::Veloce;
        } else if (nome == "--format") {
            // The field is set only when the option is given; otherwise it keeps its initial
            // value.
            if (valore != "ssam" && valore != "corvina")
                throw UsageError("--format must be ssam or corvina");
            o.confronto.formato =
                valore == "ssam" ? core::FormatoTraiettorie::Ssam : core::FormatoTraiettorie::Corvina;
        } else {
            // A setting: for one alternative (NAME=VALUE), else for all of them.
            const auto imposta = [&](core::Alternativa& alt, const std::string& v) {
                // The lookup always finds its key: the first pass admits only the setting names
                // and four others, three of which are handled by the branches above and the
                // fourth, the network, here. The member pointer it yields selects the field to
                // write.
                if (nome == "--network")
                    alt.rete = v;
                else
                    alt.impostazioni.*kImpostazioni.at(nome) = v;
            };
            if (const auto una = perAlternativa(o.alternative, valore))
                imposta(o.alternative[una->first], una->second);
            else
                for (core::Alternativa& alt : o.alternative)
                    imposta(alt, valore);
        }
    }
    // Checked after the second pass, since the folder is known only then; an empty value counts as
    // missing.
    if (o.cartellaUscita.empty())
        throw UsageError("compare needs --out DIR");
    return o;
}

} // namespace

std::string usoConfronto()
{
    return "usage: sonnambulo-batch compare NAME=FOLDER NAME=FOLDER [NAME=FOLDER...] --out DIR [options]\n"
           "Compares design alternatives: each FOLDER holds the replications of one alternative (every\n"
           "trajectory file a simulation run), each analysed on its own. Prints the comparison report and\n"
           "writes into DIR: comparison.txt, datasets.csv (the figures of every replication), "
           "comparison.csv\n"
           "(every figure of every alternative against the first: means, 95% intervals, Welch's t-test,\n"
           "Mann-Whitney U test, Hedges' g; with more than two alternatives Holm-corrected p-values and\n"
           "Welch's ANOVA), boxplot_<figure>.png for the key figures and difference_<B>_<A>.png maps.\n"
           "  --distraction-time S, --scale PX, --grid M, --min-energy J, --angle DEG\n"
           "                         the settings, as for the analysis (numbers with a decimal comma);\n"
           "                         NAME=VALUE sets one alternative's only\n"
           "  --network FILE.ost     network obstacle file of every alternative, or NAME=FILE.ost for one\n"
           "  --format F             ssam or corvina (default: the files of the folders say it)\n"
           "  --engine E             fast (default) or reference\n"
           "  --timings              print the wall time of the analyses and of the comparison on stderr\n";
}

int comandoConfronto(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (chiedeAiuto(args)) {
        out << usoConfronto();
        return 0;
    }
    OpzioniComando o;
    try {
        // Only argument errors are caught here; they print the usage text too and return 2, unlike
        // failures of the comparison, which return 1.
        o = leggiOpzioni(args);
    } catch (const UsageError& e) {
        err << "sonnambulo-batch compare: " << e.what() << "\n" << usoConfronto();
        return 2;
    }

    const InterruptGuard ctrlC;
    // Made outside the try block so that the handler at the end can finish it as well.
    TerminalFeedback avanzamento(err, false);
    try {
        // Runs to the end and is read twice: once for the analyses alone, once for the total.
        const core::Stopwatch orologio;
        // Numbers typed on the command line follow the files' decimal comma.
        o.confronto.numeri.setDecimalSeparator(',');
        // Each replication is read while it is analysed, as the analysis command does.
        o.confronto.vociPerFetta = 100'000;
        // Adds up the seconds reported under each phase name: 0.4 and then 0.6 for "load" make
        // 1.0. The callback holds the map by reference, so the map has to outlive the analysis
        // call.
        std::map<std::string, double> fasi;
        o.confronto.fase = [&fasi](const char* nome, double secondi) { fasi[nome] += secondi; };
        const core::EsitoConfronto esito = core::EseguiConfronto(o.alternative, o.confronto, avanzamento);
        // The progress display is ended before anything else is printed.
        avanzamento.finish();
        const double analisi = orologio.seconds();
        // Tested before any output, so no report is printed and no result file is written from
        // incomplete figures.
        if (esito.interrotto) {
            err << "sonnambulo-batch compare: interrupted; nothing compared\n";
            return 130;
        }
        const core::Stopwatch orologioConfronto;
        for (const std::string& riga : core::righeRapportoConfronto(esito, o.confronto.numeri))
            out << riga << '\n';
        // Pushes the report out before the files are written, so it is already delivered if
        // writing them fails.
        out.flush();
        const fs::path cartella(o.cartellaUscita);
        // The text results are written before the pictures are drawn, so a failure while drawing
        // comes after this call has finished.
        core::ScriviConfronto(esito, cartella, o.confronto.numeri);
        render::salvaGraficiConfronto(esito, cartella, o.confronto.numeri);
        render::salvaDifferenze(esito, cartella, o.confronto.numeri);
        if (o.tempi) {
            // These names must match the ones passed to the callback. A phase that was never
            // reported prints as 0, because the map creates missing entries with that value.
            for (const char* fase : {"load", "analysis"})
                printTiming(err, std::string("total-") + fase, fasi[fase]);
            printTiming(err, "analyses", analisi);
            // This time covers the printing of the report and the writing of tables and pictures,
            // since its watch started once the analyses were complete.
            printTiming(err, "comparison", orologioConfronto.seconds());
            printTiming(err, "total", orologio.seconds());
        }
        return 0;
    } catch (const std::exception& e) {
        // An exception can arrive while the progress display is still active, so it is ended
        // before the message.
        avanzamento.finish();
        err << "sonnambulo-batch compare: " << e.what() << "\n";
        return 1;
    }
}

} // namespace batch
