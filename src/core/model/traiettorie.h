#pragma once

#include "model/veicolo.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace core {

/// Interned texts: each distinct text gets a small number once. Keys and the repeating
/// texts of a trajectory file (model, driver) are stored this way.
class TextPool {
public:
    std::uint32_t intern(std::string_view text);
    /// The number of a text already interned, or npos.
    std::uint32_t find(std::string_view text) const;
    std::string_view text(std::uint32_t id) const { return texts_[id]; }
    std::size_t size() const { return texts_.size(); }
    void clear();
    static constexpr std::uint32_t npos = 0xFFFFFFFFu;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::vector<std::string> texts_;
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> ids_;
};

/// The loaded fields of `VeicoloDettagli`, numbered for the column store.
enum class Dettaglio : std::uint8_t {
    NumeroPercorso, NumeroVeicolo, TipoDiFlotta, Arco_NodoIniziale, Arco_NodoFinale, Corsia,
    Percorso_NodoIniziale, Percorso_NodoFinale, Percorso_NodoAttuale, NumeroDiSorpassi,
    Accelerazione, SpazioPercorso, SpazioPrecedente, FattoreAderenza, SpazioInDT, distanza_sicurezza,
    AccelMax, DecelMax, VelocitaMax, Lunghezza, Larghezza, CO2, ConsumoBase, Altezza, Aggressivita,
    TempoDaFermo, incidentato, InSorpasso, distanza_inserimento, distanza_sorpasso, GNSS_X, GNSS_Y,
    GNSS_Accuratezza, GNSS_Distanza, GNSS_Angolo, GNSS,
    NumericiFine, // end of the numeric fields; the texts follow
    Modello = NumericiFine, Guidatore, distanza_veicoli,
    Fine
};
constexpr std::size_t kNumDettagliNumerici = static_cast<std::size_t>(Dettaglio::NumericiFine);
constexpr std::size_t kNumDettagliTesto = static_cast<std::size_t>(Dettaglio::Fine) - kNumDettagliNumerici;

/// The trajectory table: one list of observations per instant, in file order. Instant k
/// stands for time k x dt and always holds at least one entry (a "-1" placeholder when the
/// file gave none). Entry j of instant k has a key (the identifier text as the file wrote it)
/// and a `Veicolo`.
///
/// Observations are stored contiguously; fields the analysis does not read are kept in a
/// column store that holds only the columns the file had.
class Traiettorie {
public:
    /// Number of instants.
    std::size_t size() const { return inizio_.empty() ? 0 : inizio_.size() - 1; }
    bool empty() const { return size() == 0; }
    /// Number of observations in all instants (placeholders included).
    std::size_t osservazioni() const { return veicoli_.size(); }

    /// The entries of instant k, in list order.
    std::span<const Veicolo> operator[](std::size_t k) const
    {
        return {veicoli_.data() + inizio_[k], inizio_[k + 1] - inizio_[k]};
    }
    std::span<Veicolo> istante(std::size_t k)
    {
        return {veicoli_.data() + inizio_[k], inizio_[k + 1] - inizio_[k]};
    }
    std::size_t conta(std::size_t k) const { return inizio_[k + 1] - inizio_[k]; }

    /// The key text of an entry.
    std::string_view chiave(const Veicolo& v) const { return chiavi_.text(v.chiave); }
    std::string_view chiave(std::size_t k, std::size_t j) const { return chiave((*this)[k][j]); }
    /// Index of the first entry of instant k whose key is `chiave`, -1 when none.
    int indiceDi(std::size_t k, std::uint32_t chiave) const;
    /// The key number of a text, or TextPool::npos when no entry has it.
    std::uint32_t trovaChiave(std::string_view testo) const { return chiavi_.find(testo); }

    /// Every field of entry j of instant k that the analysis does not read.
    VeicoloDettagli dettagli(std::size_t k, std::size_t j) const;
    /// True when the loaded file carried that column.
    bool haDettaglio(Dettaglio d) const;

    // --- building (loaders) ---
    void clear();
    /// Appends an instant with no entry yet. An instant left empty before it gets the "-1"
    /// placeholder at time dt x its index, so placeholders never need moving later.
    void nuovoIstante(double dt);
    /// Appends an entry with key `chiave` to the last instant and returns its observation.
    /// Present detail columns get their default value for it.
    Veicolo& aggiungi(std::string_view chiave);
    /// Declares that the file carries detail column d (before the first `aggiungi`).
    void dichiaraDettaglio(Dettaglio d);
    /// Sets a detail of the last entry added (the column must have been declared).
    void impostaDettaglio(Dettaglio d, double valore);
    void impostaDettaglio(Dettaglio d, std::string_view testo);
    /// Gives the last instant the "-1" placeholder when it has no entry (see `nuovoIstante`).
    void completaSegnaposto(double dt);
    /// Reserves room for about n observations.
    void riserva(std::size_t n);

private:
    std::vector<Veicolo> veicoli_;
    std::vector<std::size_t> inizio_; // inizio_[k]..inizio_[k+1] are the entries of instant k
    TextPool chiavi_;
    std::vector<std::vector<double>> numerici_ = std::vector<std::vector<double>>(kNumDettagliNumerici);
    std::vector<std::vector<std::uint32_t>> testi_ = std::vector<std::vector<std::uint32_t>>(kNumDettagliTesto);
    std::vector<bool> presenti_ = std::vector<bool>(static_cast<std::size_t>(Dettaglio::Fine), false);
    TextPool testiDettaglio_;
};

/// The "-1" placeholder observation of an empty instant at time `istante`.
Veicolo segnaposto(double istante);

} // namespace core
