#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace batch {

/// `sonnambulo-batch merge [settings] --out DIR [--expect N] PART...`: merges the partial results
/// of datasets (written by --partial) into what the combined run of their folder writes under
/// DIR, byte for byte. Settings given must be those of the partials; those not given are the
/// partials'. The network and SUMO files the partials were analysed with are drawn under the maps:
/// the partials record their paths and checksums, and the merge reads them there unless the same
/// option names a copy (same contents). `args` follow the word "merge". Returns the exit status
/// (0 done, 1 failure or refusal, 2 usage error, 130 interrupted).
int comandoUnione(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// The usage text of the subcommand.
std::string usoUnione();

} // namespace batch
