#pragma once

// The columns of a trajectory text file: which header names the loader reads, how each cell
// converts and which field it feeds. Shared by the loader, its streamed reader and the
// re-reading of details.

#include "core/io/lettorerighe.h"
#include "core/io/limiti.h"
#include "core/model/traiettorie.h"
#include "core/text/numberformat.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core::detail {

enum class Conversione : std::uint8_t { Reale, Intero, Booleano, Testo };

/// Where a column's value goes: a field of `Veicolo`, or a detail of the column store.
enum class Campo : std::uint8_t {
    Nessuno,
    istante,
    identificativo,
    Velocita,
    Peso,
    Lunghezza,
    Larghezza,
    Angolo,
    Spigolo,
    Dettaglio
};

struct Colonna {
    std::string_view nome;
    Conversione conversione;
    Campo campo;
    std::uint8_t indice = 0; ///< corner coordinate 0..7 (X0, Y0, X1, ...) or the `Dettaglio`
};

inline constexpr std::uint8_t det(Dettaglio d)
{
    return static_cast<std::uint8_t>(d);
}

/// The columns of a trajectory file that the loader reads, with their conversion and field.
inline constexpr Colonna kColonne[] = {
    {"istante", Conversione::Reale, Campo::istante},
    {"identificativo", Conversione::Intero, Campo::identificativo},
    {"Percorso", Conversione::Intero, Campo::Dettaglio, det(Dettaglio::NumeroPercorso)},
    {"Veicolo", Conversione::Intero, Campo::Dettaglio, det(Dettaglio::NumeroVeicolo)},
    {"Arco_Nodo_Iniziale", Conversione::Intero, Campo::Dettaglio, det(Dettaglio::Arco_NodoIniziale)},
    {"Arco_Nodo_Finale", Conversione::Intero, Campo::Dettaglio, det(Dettaglio::Arco_NodoFinale)},
    {"Corsia", Conversione::Intero, Campo::Dettaglio, det(Dettaglio::Corsia)},
    {"Percorso_Nodo_Iniziale", Conversione::Intero, Campo::Dettaglio, det(Dettaglio::Percorso_NodoIniziale)},
    {"Percorso_Nodo_Finale", Conversione::Intero, Campo::Dettaglio, det(Dettaglio::Percorso_NodoFinale)},
    {"Nodo_attuale", Conversione::Intero, Campo::Dettaglio, det(Dettaglio::Percorso_NodoAttuale)},
    {"In_sorpasso", Conversione::Booleano, Campo::Dettaglio, det(Dettaglio::InSorpasso)},
    {"Numero_di_sorpassi", Conversione::Intero, Campo::Dettaglio, det(Dettaglio::NumeroDiSorpassi)},
    {"incidentato", Conversione::Booleano, Campo::Dettaglio, det(Dettaglio::incidentato)},
    {"Guidatore", Conversione::Testo, Campo::Dettaglio, det(Dettaglio::Guidatore)},
    {"Aggressivit\xC3\xA0", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::Aggressivita)},
    {"Tipo_di_flotta", Conversione::Intero, Campo::Dettaglio, det(Dettaglio::TipoDiFlotta)},
    {"Modello", Conversione::Testo, Campo::Dettaglio, det(Dettaglio::Modello)},
    {"Accelerazione", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::Accelerazione)},
    {"Velocit\xC3\xA0", Conversione::Reale, Campo::Velocita},
    {"Spazio_percorso", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::SpazioPercorso)},
    {"Spazio_precedente", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::SpazioPrecedente)},
    {"Spazio_in_DT", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::SpazioInDT)},
    {"Fattore_di_aderenza", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::FattoreAderenza)},
    {"distanza_fra_veicoli", Conversione::Testo, Campo::Dettaglio, det(Dettaglio::distanza_veicoli)},
    {"distanza_di_sicurezza", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::distanza_sicurezza)},
    {"Accelerazione_Max", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::AccelMax)},
    {"Decelerazione_Max", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::DecelMax)},
    {"Velocit\xC3\xA0_Max", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::VelocitaMax)},
    {"Lunghezza", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::Lunghezza)},
    {"Larghezza", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::Larghezza)},
    {"Altezza", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::Altezza)},
    {"Peso", Conversione::Reale, Campo::Peso},
    {"Emissioni", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::CO2)},
    {"Consumo_base", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::ConsumoBase)},
    {"Tempo_da_fermo", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::TempoDaFermo)},
    {"distanza_di_sorpasso", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::distanza_sorpasso)},
    {"distanza_di_inserimento", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::distanza_inserimento)},
    {"GNSS", Conversione::Booleano, Campo::Dettaglio, det(Dettaglio::GNSS)},
    {"GNSS_X", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::GNSS_X)},
    {"GNSS_Y", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::GNSS_Y)},
    {"GNSS_Accuratezza", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::GNSS_Accuratezza)},
    {"GNSS_Errore_Distanza", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::GNSS_Distanza)},
    {"GNSS_Errore_Angolo", Conversione::Reale, Campo::Dettaglio, det(Dettaglio::GNSS_Angolo)},
    {"Vehicle_Corner_TopLeft_X", Conversione::Reale, Campo::Spigolo, 0},
    {"Vehicle_Corner_TopLeft_Y", Conversione::Reale, Campo::Spigolo, 1},
    {"Vehicle_Width", Conversione::Reale, Campo::Lunghezza},
    {"Vehicle_Height", Conversione::Reale, Campo::Larghezza},
    {"Vehicle_RotationAngle", Conversione::Reale, Campo::Angolo},
    {"Vehicle_Corner_TopRight_X", Conversione::Reale, Campo::Spigolo, 2},
    {"Vehicle_Corner_TopRight_Y", Conversione::Reale, Campo::Spigolo, 3},
    {"Vehicle_Corner_BottomRight_X", Conversione::Reale, Campo::Spigolo, 4},
    {"Vehicle_Corner_BottomRight_Y", Conversione::Reale, Campo::Spigolo, 5},
    {"Vehicle_Corner_BottomLeft_X", Conversione::Reale, Campo::Spigolo, 6},
    {"Vehicle_Corner_BottomLeft_Y", Conversione::Reale, Campo::Spigolo, 7},
};
inline constexpr std::size_t kNumColonne = std::size(kColonne);

/// The header of a file: which column feeds which field.
struct Intestazione {
    /// For every column index up to the last one read, the entry of kColonne it feeds, or -1.
    std::vector<int> perIndice;
    /// Column index of every entry of kColonne, -1 when the header lacks it.
    std::array<int, kNumColonne> indice{};
    std::vector<Dettaglio> dettagliNumerici;
    std::vector<Dettaglio> dettagliTesto;

    bool ha(std::string_view nome) const
    {
        for (std::size_t k = 0; k < kNumColonne; ++k)
            if (kColonne[k].nome == nome)
                return indice[k] >= 0;
        return false;
    }
};

/// Reads the header line: the later of two columns of the same name wins.
Intestazione leggiIntestazione(std::string_view riga);

/// The text in double quotes.
std::string virgolette(std::string_view s);

/// Converts a cell of a numeric column (integers and flags as reals); false when it does not
/// convert. Inline: it runs for every cell of every line of a file.
inline bool converti(const Colonna& col, std::string_view cella, const NumberFormat& f, double& x)
{
    switch (col.conversione) {
    case Conversione::Reale:
        return leggiReale(cella, f, x);
    case Conversione::Intero: {
        std::int32_t n = 0;
        if (!leggiIntero(cella, f, n))
            return false;
        x = n;
        return true;
    }
    case Conversione::Booleano: {
        bool b = false;
        if (!leggiBooleano(cella, f, b))
            return false;
        x = b ? 1.0 : 0.0;
        return true;
    }
    case Conversione::Testo:
        break;
    }
    return false;
}

/// The message for a cell of column `col` that does not convert.
std::string nonConverte(const Colonna& col, std::string_view cella);

/// The range of the values of a field that the analysis reads (see `Grandezza`); none for the
/// fields that need no bound.
inline bool grandezzaDi(Campo campo, Grandezza& g)
{
    switch (campo) {
    case Campo::Spigolo:
        g = Grandezza::Posizione;
        return true;
    case Campo::Lunghezza:
    case Campo::Larghezza:
        g = Grandezza::Dimensione;
        return true;
    case Campo::Velocita:
        g = Grandezza::Velocita;
        return true;
    case Campo::Peso:
        g = Grandezza::Peso;
        return true;
    default:
        return false;
    }
}

/// The message for a cell of column `col` whose value lies outside the range `g`.
std::string fuoriLimite(const Colonna& col, std::string_view cella, Grandezza g);

} // namespace core::detail
