#pragma once

#include "core/model/dataset.h"

#include <filesystem>
#include <string>

namespace core {

/// Whether `file`, an entry of a dataset folder, can be a trajectory file of format `tipo`: an
/// entry that is not a regular file cannot, nor can a trajectory text file whose header (line 2)
/// has no "identificativo" column, such as a report or a table saved beside the datasets. Empty
/// when it can (a file that cannot be read is left to the loader, which names the fault); else
/// the reason, for a message.
std::string motivoNonTraiettorie(FormatoTraiettorie tipo, const std::filesystem::path& file);

} // namespace core
