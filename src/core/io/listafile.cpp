#include "core/io/listafile.h"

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

} // namespace

const char* schemaFile(FormatoTraiettorie formato)
{
    switch (formato) {
    case FormatoTraiettorie::Corvina:
        return "*.txt";
    case FormatoTraiettorie::Ssam:
        return "*.csv";
    }
    return "*";
}

std::vector<std::string> CaricaListaFile(const fs::path& cartella, std::string_view pattern)
{
    std::vector<std::string> nomi;
    std::error_code ec;
    for (fs::directory_iterator it(cartella, ec), fine; !ec && it != fine; it.increment(ec)) {
        std::string nome = it->path().filename().string();
        if (corrisponde(nome, pattern))
            nomi.push_back(std::move(nome));
    }
    std::sort(nomi.begin(), nomi.end());
    return nomi;
}

std::string nomeDelFile(const fs::path& percorso)
{
    // Four characters as the user sees them: step back over whole UTF-8 sequences, and count a
    // character outside the basic plane as two, as a UTF-16 name would.
    const std::string nome = percorso.filename().string();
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
        dataset.Lista_File = CaricaListaFile(
            dataset.CartellaDelFile.empty() ? fs::path(".") : percorso.parent_path(), schemaFile(formato));
    }
}

} // namespace core
