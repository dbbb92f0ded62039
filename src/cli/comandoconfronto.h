#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace batch {

/// `sonnambulo-batch compare A=DIR_A B=DIR_B [C=DIR_C …] --out DIR [settings]`: compares design
/// alternatives, each a folder whose trajectory files are replications (`core::EseguiConfronto`).
/// Prints the comparison report on `out` and writes under DIR the report, "datasets.csv",
/// "comparison.csv", the box plots of the key figures and the difference maps. A setting option
/// may name one alternative (`--network B=FILE`, `--angle B=20`); alternatives whose figures
/// would not be comparable are refused. `args` follow the word "compare". Returns the exit status
/// (0 done, 1 failure, 2 usage error, 130 interrupted).
int comandoConfronto(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// The usage text of the subcommand.
std::string usoConfronto();

} // namespace batch
