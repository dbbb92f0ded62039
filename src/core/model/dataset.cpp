/*
 * Maps trajectory formats to their display names and back; the reverse lookup compares against the
 * forward one, so both share a single set of spellings.
 */
#include "core/model/dataset.h"

namespace core {

const char* nomeFormato(FormatoTraiettorie formato)
{
    switch (formato) {
    case FormatoTraiettorie::Corvina:
        return "CORVINA";
    case FormatoTraiettorie::Ssam:
        return "SSAM";
    case FormatoTraiettorie::Sumo:
        return "SUMO";
    }
    return "";
}

std::optional<FormatoTraiettorie> formatoDaNome(std::string_view nome)
{
    // A format left out of this list is never recognised; matching is case-sensitive.
    for (FormatoTraiettorie f :
         {FormatoTraiettorie::Corvina, FormatoTraiettorie::Ssam, FormatoTraiettorie::Sumo})
        if (nome == nomeFormato(f))
            return f;
    return std::nullopt;
}

} // namespace core
