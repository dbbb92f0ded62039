#include "core/model/dataset.h"

namespace core {

const char* nomeFormato(FormatoTraiettorie formato)
{
    switch (formato) {
    case FormatoTraiettorie::Corvina:
        return "CORVINA";
    case FormatoTraiettorie::Ssam:
        return "SSAM";
    }
    return "";
}

std::optional<FormatoTraiettorie> formatoDaNome(std::string_view nome)
{
    for (FormatoTraiettorie f : {FormatoTraiettorie::Corvina, FormatoTraiettorie::Ssam})
        if (nome == nomeFormato(f))
            return f;
    return std::nullopt;
}

} // namespace core
