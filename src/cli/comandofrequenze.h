#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace batch {

/// `sonnambulo-batch frequencies TABLE [--thresholds a;b;c…] [--uniform N] --out DIR`: opens an
/// occurrence table as the frequency viewer does, sets the thresholds (the default ones unless
/// given), classifies it and writes what the viewer's "Salva Tutto" writes for the name
/// "Grafico": "Grafico piramide.png", "Grafico frequenze.png" and "Grafico soglie.txt". Prints the
/// viewer's message and the thresholds table on `out`. `args` follow the word "frequencies".
/// Returns the exit status (0 done, 1 failure, 2 usage error).
int comandoFrequenze(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// The usage text of the subcommand.
std::string usoFrequenze();

} // namespace batch
