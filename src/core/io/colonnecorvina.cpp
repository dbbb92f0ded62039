/*
 * Turns a header line into a two-way map between the file's columns and the entries of `kColonne`,
 * and words the messages for cells that do not convert or lie out of range. Names must match
 * exactly: unknown columns are ignored and absent ones stay at -1.
 */
#include "core/io/colonnecorvina.h"

#include "core/io/lettorerighe.h"
#include "core/text/quote.h"

#include <algorithm>

namespace core::detail {

Intestazione leggiIntestazione(std::string_view riga)
{
    Intestazione h;
    h.indice.fill(-1);
    CelleRiga celle(riga);
    std::string_view cella;
    for (int i = 0; celle.prossima(cella); ++i)
        for (std::size_t k = 0; k < kNumColonne; ++k)
            if (kColonne[k].nome == cella)
                h.indice[k] = i; // a later column of the same name wins
    int ultimo = -1;
    for (int i : h.indice)
        ultimo = std::max(ultimo, i);
    // Sized to the last recognised column: matches at 0 and 3 give four entries, with 1 and 2 at
    // -1. With no match `ultimo` is -1 and the vector is empty.
    h.perIndice.assign(static_cast<std::size_t>(ultimo + 1), -1);
    for (std::size_t k = 0; k < kNumColonne; ++k) {
        if (h.indice[k] < 0)
            continue;
        // Filled from the winning index, so a name found at columns 2 and 5 maps only 5.
        h.perIndice[static_cast<std::size_t>(h.indice[k])] = static_cast<int>(k);
        if (kColonne[k].campo == Campo::Dettaglio) {
            const auto d = static_cast<Dettaglio>(kColonne[k].indice);
            (static_cast<std::size_t>(d) < kNumDettagliNumerici ? h.dettagliNumerici : h.dettagliTesto)
                .push_back(d);
        }
    }
    return h;
}

std::string virgolette(std::string_view s)
{
    return "\"" + std::string(s) + "\"";
}

std::string nonConverte(const Colonna& col, std::string_view cella)
{
    const char* tipo = col.conversione == Conversione::Intero     ? "integer"
                       : col.conversione == Conversione::Booleano ? "boolean"
                                                                  : "floating point";
    return quotedForMessage(cella) + " is not a valid " + tipo + " value (column " + virgolette(col.nome) +
           ")";
}

std::string fuoriLimite(const Colonna& col, std::string_view cella, Grandezza g)
{
    return quotedForMessage(cella) + " is not " + limiteDi(g) + " (column " + virgolette(col.nome) + ")";
}

} // namespace core::detail
