#pragma once

#include "core/analysis/confronto.h"
#include "core/text/numberformat.h"

#include <filesystem>
#include <string>
#include <vector>

namespace core {

/// File names of a comparison's outputs.
struct NomiConfronto {
    static constexpr const char* rapporto = "comparison.txt";
    static constexpr const char* dataset = "datasets.csv";
    static constexpr const char* confronto = "comparison.csv";
    /// The box plot of a figure: "boxplot_collisions_per_vh.png".
    static std::string grafico(const std::string& figura) { return "boxplot_" + figura + ".png"; }
    /// The difference map of alternative `b` against `a` and its legend.
    static std::string differenza(const std::string& b, const std::string& a)
    {
        return "difference_" + b + "_" + a + ".png";
    }
    static std::string legendaDifferenza(const std::string& b, const std::string& a)
    {
        return "difference_" + b + "_" + a + "_legend.png";
    }
};

/// A number of the comparison report: six significant digits in the general format of `formato`
/// (decimal separator in force); "n/a" for a value that is missing.
std::string testoValoreConfronto(double valore, const NumberFormat& formato);
/// A p-value of the report: pattern "0.0000", "< 0,0001" below that, "n/a" when missing, and " *"
/// after it when `segnato` (significant).
std::string testoPConfronto(double p, bool segnato, const NumberFormat& formato);

/// The lines of the comparison report, tab-separated like the console report: the alternatives
/// with their replications and exposure, the settings, each figure's mean, standard deviation
/// and 95 % interval per alternative, each alternative against the first (difference with its
/// interval, p-values of Welch's and the Mann–Whitney test, Hedges' g; with more than two
/// alternatives the Holm-corrected p-values and Welch's ANOVA), the reasons of every "n/a", and the
/// methods. Significant p-values (below 0.05; Holm-corrected ones with more than two alternatives)
/// are marked with "*".
std::vector<std::string> righeRapportoConfronto(const EsitoConfronto& esito, const NumberFormat& formato);

/// The lines of "comparison.csv": one per figure and alternative against the first, the columns
/// "figure", "alternative", "mean_a", "mean_b", "diff", "ci_low", "ci_high", "p_welch",
/// "p_mannwhitney", "hedges_g", then "reference", "n_a", "n_b", "sd_a", "sd_b", "ci_a_low",
/// "ci_a_high", "ci_b_low", "ci_b_high", "t_welch", "df_welch", "u_mannwhitney",
/// "method_mannwhitney", "p_welch_holm", "p_mannwhitney_holm", "f_anova_welch", "df1_anova_welch",
/// "df2_anova_welch", "p_anova_welch", "note". Numbers as `csvNumber` writes them; a value that is
/// missing is an empty cell, and "note" says why.
std::vector<std::string> righeComparisonCsv(const EsitoConfronto& esito);

/// Writes the comparison's text files into `cartella` (created when missing): the report
/// (Latin-1, CR LF, like the console report), "datasets.csv" and "comparison.csv". Throws
/// core::Error naming the folder or file that cannot be written.
void ScriviConfronto(const EsitoConfronto& esito, const std::filesystem::path& cartella,
                     const NumberFormat& formato);

} // namespace core
