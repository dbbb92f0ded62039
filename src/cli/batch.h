#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace batch {

/// Runs the batch command with its arguments (without the program name). Writes the console
/// report to `out` and messages to `err`; returns the exit status (0 done, 1 failure,
/// 2 usage error, 130 interrupted).
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// The usage text.
std::string usage();

} // namespace batch
