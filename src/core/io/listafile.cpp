#include "core/io/listafile.h"

#include "core/io/caricasumo.h"

#include <algorithm>
#include <system_error>

namespace core {

namespace fs = std::filesystem;

namespace {

/// Shell-style match of a file name: '*' any run of characters, '?' one character.
bool corrisponde(std::string_view nome, std::string_view schema)
{
    std::size_t n = 0, s = 0;
    std::size_t stella = std::string_view::npos, ripresa = 0;
    while (n < nome.size()) {
        if (s < schema.size() && (schema[s] == '?' || schema[s] == nome[n])) {
            ++n;
            ++s;
        } else if (s < schema.size() && schema[s] == '*') {
            stella = s++;
            ripresa = n;
        } else if (stella != std::string_view::npos) {
            s = stella + 1;
            n = ++ripresa;
        } else {
            return false;
        }
    }
    while (s < schema.size() && schema[s] == '*')
        ++s;
    return s == schema.size();
}

/// Whether a name matches one of the patterns of a list such as "*.xml;*.xml.gz".
bool corrispondeAUno(std::string_view nome, std::string_view schemi)
{
    for (std::size_t inizio = 0;;) {
        const std::size_t fine = schemi.find(';', inizio);
        if (corrisponde(nome, schemi.substr(inizio, fine - inizio)))
            return true;
        if (fine == std::string_view::npos)
            return false;
        inizio = fine + 1;
    }
}

} // namespace

const char* schemaFile(FormatoTraiettorie formato)
{
    switch (formato) {
    case FormatoTraiettorie::Corvina:
        return "*.txt";
    case FormatoTraiettorie::Ssam:
        return "*.csv";
    case FormatoTraiettorie::Sumo:
        return "*.xml;*.xml.gz";
    }
    return "*";
}

std::vector<std::string> CaricaListaFile(const fs::path& cartella, std::string_view pattern)
{
    std::vector<std::string> nomi;
    std::error_code ec;
    for (fs::directory_iterator it(cartella, ec), fine; !ec && it != fine; it.increment(ec)) {
        std::string nome = it->path().filename().string();
        if (corrispondeAUno(nome, pattern))
            nomi.push_back(std::move(nome));
    }
    std::sort(nomi.begin(), nomi.end());
    return nomi;
}

std::string nomeDelFile(const fs::path& percorso)
{
    // Four characters as the user sees them: step back over whole UTF-8 sequences, and count a
    // character outside the basic plane as two, as a UTF-16 name would.
    std::string nome = percorso.filename().string();
    // A compressed file is named after the file it holds ("fcd.xml.gz" as "fcd.xml").
    if (nome.size() > 3 && nome.ends_with(".gz"))
        nome.resize(nome.size() - 3);
    std::size_t fine = nome.size();
    int daTogliere = 4;
    while (daTogliere > 0 && fine > 0) {
        std::size_t inizio = fine - 1;
        while (inizio > 0 && (static_cast<unsigned char>(nome[inizio]) & 0xC0) == 0x80)
            --inizio;
        daTogliere -= (static_cast<unsigned char>(nome[inizio]) >= 0xF0) ? 2 : 1;
        fine = inizio;
    }
    return daTogliere > 0 ? std::string() : nome.substr(0, fine);
}

void preparaDataset(Dataset& dataset, const fs::path& percorso, FormatoTraiettorie formato,
                    bool aggiornaCartella)
{
    dataset.NomeDelFile = nomeDelFile(percorso);
    if (aggiornaCartella) {
        dataset.CartellaDelFile = percorso.parent_path().string();
        dataset.Lista_File =
            listaDataset(dataset.CartellaDelFile.empty() ? fs::path(".") : percorso.parent_path(), formato);
    }
}

std::vector<std::string> listaDataset(const fs::path& cartella, FormatoTraiettorie formato)
{
    std::vector<std::string> nomi = CaricaListaFile(cartella, schemaFile(formato));
    // The simulator's folders hold its networks, routes and other XML files beside the
    // trajectories: only these are datasets.
    if (formato == FormatoTraiettorie::Sumo)
        std::erase_if(nomi, [&](const std::string& n) { return !fileFcd(cartella / n); });
    return nomi;
}

} // namespace core
