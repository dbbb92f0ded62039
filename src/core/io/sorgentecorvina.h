#pragma once

#include "core/model/traiettorie.h"
#include "core/text/numberformat.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace core::detail {

/// The file a table was loaded from, as it was when the load began.
struct FileCaricato {
    std::filesystem::path percorso; // absolute, so that a change of the working folder does not matter
    std::uintmax_t dimensione = 0;
    std::filesystem::file_time_type modifica{};
};

/// Which file `percorso` is, in which state: false when it is not a regular file that can be
/// read again later for the details of its vehicles.
bool fileRileggibile(const std::filesystem::path& percorso, FileCaricato& file);

/// The line of the loaded file that starts at byte `posizione`, once the file is known to be the
/// one loaded. The file is opened for each request and never kept open, so a loaded table never
/// locks it. Throws core::Error when the file is gone or has changed (a changed file is refused
/// rather than misread).
std::string rigaDelFile(const FileCaricato& file, std::uint64_t posizione);
/// Throws the error of a loaded file whose lines no longer hold what was loaded.
[[noreturn]] void fileCambiato(const FileCaricato& file);

/// The details of the observations of a trajectory text file, read again from its lines with
/// the conversions of the load; `perIndice` maps each cell of a line to its column (see
/// `Intestazione`).
std::shared_ptr<const SorgenteDettagli> sorgenteCorvina(FileCaricato file, const NumberFormat& formato,
                                                        std::vector<int> perIndice);

} // namespace core::detail
