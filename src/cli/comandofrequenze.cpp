/*
 * Classifies an occurrence table by a list of thresholds and writes a pyramid picture, a frequency
 * chart and a text table of the classes. The arguments become an OpzioniFrequenze, the table is
 * loaded, and the threshold texts are chosen after that, since uniform ones depend on the loaded
 * maximum. The same texts feed the classification and the rows of the printed table. Errors travel
 * as exceptions and become exit statuses at the end of the command.
 */
#include "cli/comandofrequenze.h"

#include "cli/terminale.h"

#include "core/analysis/frequenze.h"
#include "core/support/error.h"
#include "core/text/numberformat.h"
#include "core/text/textfile.h"
#include "render/graficofrequenze.h"
#include "render/mappecollisioni.h"
#include "render/piramide.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace batch {

namespace fs = std::filesystem;

namespace {

// The viewer's pictures at its design size: the pyramid fills the left of the window, the chart
// the right column below the thresholds table.
constexpr double LarghezzaPiramide = 494.0, AltezzaPiramide = 529.0;
constexpr int LarghezzaGrafico = 400, AltezzaGrafico = 318;
const std::string kNomeBase = "Grafico";

// An empty tabella or cartellaUscita means not given, so an empty argument is refused like a
// missing one. The threshold fields are optional instead: an empty text still counts as given, and
// with neither set the default thresholds apply.
struct OpzioniFrequenze {
    std::string tabella;
    std::string cartellaUscita;
    std::optional<std::string> soglie;
    std::optional<std::string> uniformi;
};

// Options and the table may come in any order, and a repeated option keeps its last value. A value
// has to be a separate argument: "--out=DIR" is refused as an unknown option.
OpzioniFrequenze leggiOpzioni(const std::vector<std::string>& args)
{
    OpzioniFrequenze o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Stepping i here makes the loop go on after the value, so a value that begins with '-' is
        // not read as an option.
        auto valore = [&]() -> std::string {
            if (i + 1 >= args.size())
                throw UsageError("option " + a + " needs a value");
            return args[++i];
        };
        if (a == "--thresholds")
            o.soglie = valore();
        else if (a == "--uniform")
            o.uniformi = valore();
        else if (a == "--out")
            o.cartellaUscita = valore();
        else if (a.size() > 1 && a[0] == '-')
            throw UsageError("unknown option " + a);
        else if (o.tabella.empty())
            o.tabella = a;
        else
            throw UsageError("one occurrence table only");
    }
    if (o.tabella.empty())
        throw UsageError("no occurrence table given");
    if (o.cartellaUscita.empty())
        throw UsageError("--out DIR is needed");
    if (o.soglie && o.uniformi)
        throw UsageError("--thresholds and --uniform exclude each other");
    return o;
}

// Keeps empty parts: "2,5;10;" gives "2,5", "10" and "", and an empty text gives one empty part.
std::vector<std::string> divisiDaPuntoEVirgola(const std::string& testo)
{
    std::vector<std::string> parti;
    std::size_t inizio = 0;
    for (;;) {
        const std::size_t fine = testo.find(';', inizio);
        // Without a further ';' fine is npos, and substr cuts the huge count npos - inizio down to
        // the rest of the text.
        parti.push_back(testo.substr(inizio, fine - inizio));
        if (fine == std::string::npos)
            return parti;
        inizio = fine + 1;
    }
}

/// The "Soglia" texts the viewer would show: typed, uniform over the table's maximum as its
/// "Max" box shows it, or the default ones.
std::vector<std::string> testiSoglie(const OpzioniFrequenze& o, const core::DatiFrequenze& dati,
                                     const core::NumberFormat& formato)
{
    if (o.soglie)
        return divisiDaPuntoEVirgola(*o.soglie);
    if (!o.uniformi)
        return core::soglieBase();
    std::int32_t righe = 0;
    // Parsing the count needs formato, so a bad one is reported here, after the table has loaded,
    // and not by leggiOpzioni.
    if (!formato.tryToInt(*o.uniformi, righe) || righe < 2)
        throw UsageError("--uniform needs a number of rows of 2 or more");
    // The trip through text drops whatever digits general() does not print, so the rows are spread
    // over the displayed maximum.
    const double massimo = formato.toDouble(formato.general(dati.Max));
    std::vector<std::string> testi;
    for (const double s : core::soglieUniformi(massimo, righe))
        testi.push_back(formato.general(s));
    return testi;
}

} // namespace

std::string usoFrequenze()
{
    return "usage: sonnambulo-batch frequencies TABLE [--thresholds a;b;c...] [--uniform N] --out DIR\n"
           "Opens an occurrence table (\"Occorrenze - ... .txt\") like the frequency viewer, classifies it\n"
           "and writes \"Grafico piramide.png\", \"Grafico frequenze.png\" and \"Grafico soglie.txt\" into "
           "DIR.\n"
           "  --thresholds a;b;c   the class thresholds, separated by ';' (decimal comma: 2,5)\n"
           "  --uniform N          N rows of uniform thresholds up to the table's largest value\n"
           "Without either option the default thresholds are used: 2500;10000;50000;100000;500000;500000.\n";
}

int comandoFrequenze(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (chiedeAiuto(args)) {
        out << usoFrequenze();
        return 0;
    }
    try {
        const OpzioniFrequenze o = leggiOpzioni(args);
        core::NumberFormat formato;
        // Set before the table and the thresholds are read, since both go through formato.
        formato.setDecimalSeparator(',');
        const core::DatiFrequenze dati = core::caricaFrequenze(o.tabella, formato);
        const std::vector<std::string> soglie = testiSoglie(o, dati, formato);
        const core::ClassificazioneFrequenze classi =
            core::classificaFrequenze(dati, core::leggiSoglie(soglie, formato));
        // Stops before the folder is made, so a table with a zero total leaves no output.
        if (classi.totale == 0)
            throw core::Error(o.tabella, 0, 0,
                              "the table holds no occurrence (total 0): nothing to classify");

        std::vector<std::vector<std::string>> celle;
        // Count, percentage and text are paired by index, so classi must hold at least one count
        // and one percentage for each threshold text.
        for (std::size_t r = 0; r < soglie.size(); ++r)
            celle.push_back({std::to_string(classi.conteggi[r]),
                             formato.pattern(classi.percentuali[r], "0.000"), soglie[r]});
        const std::vector<std::string> righe = core::righeTabellaSoglie(celle);

        const fs::path cartella(o.cartellaUscita);
        core::creaCartella(cartella);
        render::scriviPng(
            render::immaginePiramide(QSizeF(LarghezzaPiramide, AltezzaPiramide), classi.percentuali),
            cartella / (kNomeBase + " piramide.png"));
        render::scriviPng(
            render::immagineGraficoFrequenze(QSize(LarghezzaGrafico, AltezzaGrafico), dati, formato),
            cartella / (kNomeBase + " frequenze.png"));
        core::writeLatin1Lines(cartella / (kNomeBase + " soglie.txt"), righe);

        out << "Caricati " << dati.VettoreEnergia.size() << " valori\n";
        for (const auto& riga : righe)
            out << riga << '\n';
        return 0;
    } catch (const UsageError& e) {
        err << "sonnambulo-batch frequencies: " << e.what() << "\n" << usoFrequenze();
        return 2;
    } catch (const std::exception& e) {
        err << "sonnambulo-batch frequencies: " << e.what() << "\n";
        return 1;
    }
}

} // namespace batch
