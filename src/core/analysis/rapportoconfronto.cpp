/*
 * Lays out a finished comparison of alternatives as a readable report and as CSV lines, and writes
 * both to disk together with the dataset table. The statistics of the tests arrive computed in the
 * EsitoConfronto; only the descriptive figures per alternative are worked out here, through
 * descrittive. The first alternative is the reference throughout, and differences read as the
 * other alternative minus the reference. Missing values travel as NaN and become "n/a" in the
 * report. ScriviConfronto ties the parts together: folder first, then the three files.
 */
#include "core/analysis/rapportoconfronto.h"

#include "core/text/csv.h"
#include "core/text/textfile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace core {

namespace fs = std::filesystem;

namespace {

// The comparison stores its alternative as an index into e.alternative, so that list must keep its
// order and size once the comparisons are made.
std::string nomeB(const EsitoConfronto& e, const ConfrontoFigura& c)
{
    return e.alternative[c.alternativa].alternativa.nome;
}

// Needs at least one alternative, since front() of an empty vector is undefined. The report
// returns early in that case, and the CSV asks for the name only inside its loop over the
// comparisons.
std::string nomeA(const EsitoConfronto& e)
{
    return e.alternative.front().alternativa.nome;
}

// The limit itself does not count as significant, and NaN compares false, so a missing p-value is
// never marked.
bool significativo(double p)
{
    return p < LivelloSignificativita;
}

/// The tab-joined cells of a report line.
std::string riga(const std::vector<std::string>& celle)
{
    std::string out;
    for (std::size_t i = 0; i < celle.size(); ++i) {
        if (i > 0)
            out += '\t';
        out += celle[i];
    }
    return out;
}

// A NaN U means that the test has no result, so the method cell stays empty instead of naming a
// method that gave nothing.
const char* testoMetodo(const ConfrontoFigura& c)
{
    if (std::isnan(c.mannWhitney.U))
        return "";
    return c.mannWhitney.metodo == MetodoMannWhitney::Esatto ? "exact" : "normal";
}

} // namespace

std::string testoValoreConfronto(double valore, const NumberFormat& formato)
{
    if (std::isnan(valore))
        return "n/a";
    // Six significant digits say what a comparison needs; the CSV files carry every digit.
    char buf[64];
    // Rounding goes through text: 1234.5678 becomes "1234.57" and is read back as 1234.57, which
    // the general format then prints without further digits. Printing and reading use the same C
    // locale, so the decimal separator matches between the two calls.
    std::snprintf(buf, sizeof buf, "%.6g", valore);
    return formato.general(std::strtod(buf, nullptr));
}

std::string testoPConfronto(double p, bool segnato, const NumberFormat& formato)
{
    if (std::isnan(p))
        return "n/a";
    // Four decimals would show a tiny p as zero, so 0.00004 is given as below 0.0001 instead. The
    // bound goes through the same pattern to get the decimal separator in force.
    std::string t = p < 0.0001 ? "< " + formato.pattern(0.0001, "0.0000") : formato.pattern(p, "0.0000");
    if (segnato)
        t += " *";
    return t;
}

std::vector<std::string> righeRapportoConfronto(const EsitoConfronto& e, const NumberFormat& f)
{
    std::vector<std::string> out;
    // Everything below may use the first alternative, for the settings and for the reference name,
    // so an empty outcome ends here with no lines.
    if (e.alternative.empty())
        return out;
    const auto V = [&](double x) { return testoValoreConfronto(x, f); };
    // With two alternatives each figure has a single comparison and needs no correction. From
    // three on, the Holm and ANOVA columns appear and the asterisks move to them from the plain
    // p-values.
    const bool piuDiDue = e.alternative.size() > 2;

    out.push_back("Comparison of alternatives");
    out.push_back("Alternative\tReplications\tVehicle-hours\tFolder\tNetwork");
    for (const AlternativaAnalizzata& a : e.alternative)
        out.push_back(riga({a.alternativa.nome, std::to_string(a.repliche.size()), V(a.oreVeicolo()),
                            a.alternativa.cartella.string(),
                            a.alternativa.rete.empty() ? "-" : a.alternativa.rete.string()}));

    // Only the settings of the first alternative are printed, standing for the whole comparison.
    const Impostazioni& imp = e.alternative.front().alternativa.impostazioni;
    out.emplace_back();
    out.push_back("Settings");
    out.push_back("Maximum distraction time [s]:\t" + imp.TempoDistrazione);
    out.push_back("Min. energy threshold [J]:\t" + imp.LimiteEnergiaMinima);
    out.push_back("Angle [\xC2\xB0]:\t" + imp.Angolo);
    out.push_back("Grid size [m]:\t" + imp.LatoArea);

    out.emplace_back();
    out.push_back("Figure\tAlternative\tn\tMean\tStDv\tCI 95% low\tCI 95% high");
    // Figures outside, alternatives inside, so that the values to be compared stand on
    // neighbouring lines.
    for (const FiguraDataset& fig : FigureDataset())
        for (const AlternativaAnalizzata& a : e.alternative) {
            const Descrittive d = descrittive(a.valori(fig));
            out.push_back(riga({fig.nome, a.alternativa.nome, std::to_string(d.n), V(d.media), V(d.sd),
                                V(d.icBasso), V(d.icAlto)}));
        }

    out.emplace_back();
    std::string intestazione =
        "Figure\tComparison\tDiff.\tCI 95% low\tCI 95% high\tp Welch\tp Mann-Whitney\tHedges g";
    // The heading grows from 8 to 12 columns under the same condition as the cells below; the two
    // places must change together.
    if (piuDiDue)
        intestazione += "\tp Welch Holm\tp Mann-Whitney Holm\tF ANOVA Welch\tp ANOVA Welch";
    out.push_back(intestazione);
    for (const ConfrontoFigura& c : e.confronti) {
        // The cells follow the heading one by one. A positive difference means that the
        // alternative named first in the second cell has the higher mean.
        std::vector<std::string> celle = {
            c.figura,
            nomeB(e, c) + " - " + nomeA(e),
            V(c.welch.diff),
            V(c.welch.icBasso),
            V(c.welch.icAlto),
            testoPConfronto(c.welch.p, !piuDiDue && significativo(c.welch.p), f),
            testoPConfronto(c.mannWhitney.p, !piuDiDue && significativo(c.mannWhitney.p), f),
            V(c.hedges.g)};
        if (piuDiDue) {
            // The asterisk is decided on the corrected value shown in this cell. A plain p of 0.03
            // corrected to 0.06 therefore carries no mark in either column.
            celle.push_back(testoPConfronto(c.pWelchHolm, significativo(c.pWelchHolm), f));
            celle.push_back(testoPConfronto(c.pMannWhitneyHolm, significativo(c.pMannWhitneyHolm), f));
            celle.push_back(V(c.anova.F));
            celle.push_back(testoPConfronto(c.anova.p, significativo(c.anova.p), f));
        }
        out.push_back(riga(celle));
    }

    out.emplace_back();
    out.push_back("n/a");
    bool nessuna = true;
    // Collects the notes of all comparisons in one block, so that the tables above keep only short
    // cells. The flag lets the block say "none" rather than end after its title.
    for (const ConfrontoFigura& c : e.confronti)
        if (!c.nota.empty()) {
            out.push_back(riga({c.figura, nomeB(e, c) + " - " + nomeA(e), c.nota}));
            nessuna = false;
        }
    if (nessuna)
        out.push_back("none");

    out.emplace_back();
    out.push_back("Methods");
    out.push_back("Exposure:\tvehicle-hours = vehicles present at each instant x time step / 3600, over the "
                  "whole trajectory table; \"_per_vh\" figures divide by them.");
    out.push_back(
        "Welch:\tt test with unequal variances, Welch-Satterthwaite degrees of freedom, two-sided p; "
        "Diff. = mean of the alternative - mean of " +
        nomeA(e) + ", with its 95% interval.");
    // The limit for the exact distribution comes from the constant, so the text follows when the
    // constant changes.
    out.push_back("Mann-Whitney:\ttwo-sided p, exact permutation distribution of the rank sum (mid-ranks for "
                  "ties) with up to " +
                  std::to_string(MassimoEsattoMannWhitney) +
                  " replications per alternative, otherwise normal approximation with tie and continuity "
                  "corrections.");
    // The last factor corrects for small samples: with 5 replications on each side it is 1 - 3 /
    // (40 - 9) = 0.903.
    out.push_back("Hedges g:\t(mean of the alternative - mean of " + nomeA(e) +
                  ") / pooled standard deviation x (1 - 3 / (4 (n1 + n2) - 9)).");
    if (piuDiDue)
        out.push_back("Holm:\tp-values corrected over the alternatives compared with " + nomeA(e) +
                      ", test by test; Welch's one-way ANOVA over all alternatives.");
    // States which p-values the asterisk refers to, following the same switch that placed it in
    // the table.
    out.push_back("*:\tp < " + f.pattern(LivelloSignificativita, "0.00") +
                  (piuDiDue ? " (Holm-corrected p-values and ANOVA)" : ""));
    return out;
}

std::vector<std::string> righeComparisonCsv(const EsitoConfronto& e)
{
    std::vector<std::string> out;
    // These 30 names and the 30 cells built per comparison below are matched by position alone. A
    // column added, moved or removed in one list needs the same change in the other.
    out.push_back(csvLine({"figure",
                           "alternative",
                           "mean_a",
                           "mean_b",
                           "diff",
                           "ci_low",
                           "ci_high",
                           "p_welch",
                           "p_mannwhitney",
                           "hedges_g",
                           "reference",
                           "n_a",
                           "n_b",
                           "sd_a",
                           "sd_b",
                           "ci_a_low",
                           "ci_a_high",
                           "ci_b_low",
                           "ci_b_high",
                           "t_welch",
                           "df_welch",
                           "u_mannwhitney",
                           "method_mannwhitney",
                           "p_welch_holm",
                           "p_mannwhitney_holm",
                           "f_anova_welch",
                           "df1_anova_welch",
                           "df2_anova_welch",
                           "p_anova_welch",
                           "note"}));
    const auto N = [](double x) { return csvNumber(x); };
    // Unlike the report, the columns do not depend on the number of alternatives, so readers of
    // the file can count on one layout. The suffix a is the reference and b the alternative.
    // Without comparisons only the heading comes out.
    for (const ConfrontoFigura& c : e.confronti)
        out.push_back(csvLine({csvField(c.figura),
                               csvField(nomeB(e, c)),
                               N(c.a.media),
                               N(c.b.media),
                               N(c.welch.diff),
                               N(c.welch.icBasso),
                               N(c.welch.icAlto),
                               N(c.welch.p),
                               N(c.mannWhitney.p),
                               N(c.hedges.g),
                               csvField(nomeA(e)),
                               std::to_string(c.a.n),
                               std::to_string(c.b.n),
                               N(c.a.sd),
                               N(c.b.sd),
                               N(c.a.icBasso),
                               N(c.a.icAlto),
                               N(c.b.icBasso),
                               N(c.b.icAlto),
                               N(c.welch.t),
                               N(c.welch.gl),
                               N(c.mannWhitney.U),
                               testoMetodo(c),
                               N(c.pWelchHolm),
                               N(c.pMannWhitneyHolm),
                               N(c.anova.F),
                               N(c.anova.gl1),
                               N(c.anova.gl2),
                               N(c.anova.p),
                               csvField(c.nota)}));
    return out;
}

void ScriviConfronto(const EsitoConfronto& e, const fs::path& cartella, const NumberFormat& formato)
{
    // The folder has to exist before the first file is opened. The files are written one after
    // another, so an error in a later one leaves the earlier ones in place.
    creaCartella(cartella);
    writeLatin1Lines(cartella / NomiConfronto::rapporto, righeRapportoConfronto(e, formato));
    scriviDatasetCsv(cartella / NomiConfronto::dataset, righeDataset(e));
    writeCsvLines(cartella / NomiConfronto::confronto, righeComparisonCsv(e));
}

} // namespace core
