#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace batch {

/// `sonnambulo-batch zones --zones FILE.zon --grids DIR [--time-step dT] [--save-table FILE]
/// [--export FILE] [TRAJECTORY…]`: imports the zones as the zone window does (snapped, with the
/// file's texts), analyses them against the grid tables in DIR and, with trajectory files (or
/// folders) given, counts the flows over them in the order given. Prints what "Save table" writes
/// on `out` and writes the "Save table" and "Export" files when asked; notes go to `err`.
/// `args` follow the word "zones". Returns the exit status (0 done, 1 failure, 2 usage error,
/// 130 interrupted).
int comandoZone(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// The usage text of the subcommand.
std::string usoZone();

} // namespace batch
