/*
 * Screens a folder entry by its file status and, for the Corvina format alone, by the second line
 * of its text.
 */
#include "core/io/riconoscifile.h"

#include "core/io/colonnecorvina.h"
#include "core/io/lettorerighe.h"

#include <fstream>
#include <system_error>

namespace core {

namespace fs = std::filesystem;

std::string motivoNonTraiettorie(FormatoTraiettorie tipo, const fs::path& file)
{
    std::error_code ec;
    const fs::file_status stato = fs::status(file, ec);
    if (ec || !fs::is_regular_file(stato))
        return fs::is_directory(stato) ? "it is a folder" : "it is not a regular file";
    if (tipo != FormatoTraiettorie::Corvina)
        return {};
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    // The header alone: a small block is enough for it.
    detail::LettoreRighe righe(in, std::size_t{1} << 16);
    std::string_view riga;
    if (!righe.prossima(riga) || !righe.prossima(riga) ||
        !detail::leggiIntestazione(riga).ha("identificativo"))
        return "its header has no \"identificativo\" column";
    return {};
}

} // namespace core
