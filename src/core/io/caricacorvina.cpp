#include "core/io/caricacorvina.h"

#include "core/io/caricatorecorvina.h"
#include "core/io/listafile.h"
#include "core/text/textfile.h"

#include <fstream>
#include <sstream>

namespace core {

namespace fs = std::filesystem;

namespace {

EsitoCaricamento caricaDa(Dataset& dataset, NumberFormat& formato, std::istream& in,
                          const std::string& origine, Feedback& feedback, const detail::FileCaricato* file)
{
    formato.setDecimalSeparator(',');
    if (in.tellg() == std::istream::pos_type(-1)) {
        // Two passes need a stream that can go back; read any other kind whole.
        std::stringstream copia;
        copia << in.rdbuf();
        detail::CaricatoreCorvina c(dataset, formato, copia, origine, feedback, nullptr);
        return c.carica();
    }
    detail::CaricatoreCorvina c(dataset, formato, in, origine, feedback, file);
    return c.carica();
}

} // namespace

EsitoCaricamento CaricaTraiettorieCorvina(Dataset& dataset, NumberFormat& formato, std::istream& in,
                                          const std::string& origine, Feedback& feedback)
{
    return caricaDa(dataset, formato, in, origine, feedback, nullptr);
}

EsitoCaricamento CaricaTraiettorieCorvina(Dataset& dataset, NumberFormat& formato, const fs::path& percorso,
                                          const OpzioniCaricamento& opzioni, Feedback& feedback)
{
    formato.setDecimalSeparator(',');
    preparaDataset(dataset, percorso, FormatoTraiettorie::Corvina, opzioni.aggiornaCartella);
    // A regular file can be read again later for the details of its vehicles; remember which
    // file it was, and in which state, before reading it.
    detail::FileCaricato file;
    const bool rileggibile = detail::fileRileggibile(percorso, file);
    std::ifstream in;
    openForReading(in, percorso);
    return caricaDa(dataset, formato, in, percorso.string(), feedback, rileggibile ? &file : nullptr);
}

} // namespace core
