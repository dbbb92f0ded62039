#pragma once

#include "core/model/veicolo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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
    NumeroPercorso,
    NumeroVeicolo,
    TipoDiFlotta,
    Arco_NodoIniziale,
    Arco_NodoFinale,
    Corsia,
    Percorso_NodoIniziale,
    Percorso_NodoFinale,
    Percorso_NodoAttuale,
    NumeroDiSorpassi,
    Accelerazione,
    SpazioPercorso,
    SpazioPrecedente,
    FattoreAderenza,
    SpazioInDT,
    distanza_sicurezza,
    AccelMax,
    DecelMax,
    VelocitaMax,
    Lunghezza,
    Larghezza,
    CO2,
    ConsumoBase,
    Altezza,
    Aggressivita,
    TempoDaFermo,
    incidentato,
    InSorpasso,
    distanza_inserimento,
    distanza_sorpasso,
    GNSS_X,
    GNSS_Y,
    GNSS_Accuratezza,
    GNSS_Distanza,
    GNSS_Angolo,
    GNSS,
    NumericiFine, // end of the numeric fields; the texts follow
    Modello = NumericiFine,
    Guidatore,
    distanza_veicoli,
    Fine
};
constexpr std::size_t kNumDettagliNumerici = static_cast<std::size_t>(Dettaglio::NumericiFine);
constexpr std::size_t kNumDettagliTesto = static_cast<std::size_t>(Dettaglio::Fine) - kNumDettagliNumerici;

/// Sets numeric detail d of `out` (integer details take the value truncated, 0 when it lies
/// beyond 32 bits; flags true when non-zero). d must be numeric.
void assegnaDettaglio(VeicoloDettagli& out, Dettaglio d, double valore);
/// Sets text detail d of `out`. d must be a text.
void assegnaDettaglio(VeicoloDettagli& out, Dettaglio d, std::string testo);

/// Gives back the details of the observations of a loaded table by reading their lines again
/// from the file they came from, so that a table of a large file keeps only what the analysis
/// reads in memory. A loader whose files can be read again provides one (see
/// `Traiettorie::usaSorgente`); it may be shared by copies of the table and called from several
/// threads.
class SorgenteDettagli {
public:
    virtual ~SorgenteDettagli() = default;
    /// The details of the observation whose line starts `posizione` bytes into the file and
    /// whose key is `chiave`. Throws core::Error when the file is gone or no longer the one
    /// that was loaded.
    virtual VeicoloDettagli leggi(std::uint64_t posizione, std::string_view chiave) const = 0;
};

/// The trajectory table: one list of observations per instant, in file order. Instant k
/// stands for time k x dt and always holds at least one entry (a "-1" placeholder when the
/// file gave none). Entry j of instant k has a key (the identifier text as the file wrote it)
/// and a `Veicolo`.
///
/// The entries of one instant are contiguous; the table itself grows in blocks of a few
/// megabytes, so it never holds two copies of itself while it grows. Fields the analysis does
/// not read are either read again from the loaded file on request (`usaSorgente`) or, for
/// tables built otherwise, kept in a column store that holds only the declared columns.
class Traiettorie {
public:
    /// Number of instants.
    std::size_t size() const { return posti_.size(); }
    bool empty() const { return size() == 0; }
    /// Number of observations in all instants (placeholders included).
    std::size_t osservazioni() const { return inizio_.empty() ? 0 : inizio_.back(); }

    /// The entries of instant k, in list order.
    std::span<const Veicolo> operator[](std::size_t k) const
    {
        return {blocchi_[posti_[k].blocco].data() + posti_[k].primo, inizio_[k + 1] - inizio_[k]};
    }
    std::span<Veicolo> istante(std::size_t k)
    {
        return {blocchi_[posti_[k].blocco].data() + posti_[k].primo, inizio_[k + 1] - inizio_[k]};
    }
    std::size_t conta(std::size_t k) const { return inizio_[k + 1] - inizio_[k]; }

    /// The key text of an entry.
    std::string_view chiave(const Veicolo& v) const { return chiavi_.text(v.chiave); }
    std::string_view chiave(std::size_t k, std::size_t j) const { return chiave((*this)[k][j]); }
    /// Index of the first entry of instant k whose key is `chiave`, -1 when none.
    int indiceDi(std::size_t k, std::uint32_t chiave) const;
    /// The key number of a text, or TextPool::npos when no entry has it.
    std::uint32_t trovaChiave(std::string_view testo) const { return chiavi_.find(testo); }
    /// Number of distinct keys so far: every entry's key number is below it.
    std::size_t numeroChiavi() const { return chiavi_.size(); }

    /// Every field of entry j of instant k that the analysis does not read. A placeholder, and
    /// an entry whose source line is unknown, has the default details. With a source
    /// (`usaSorgente`) the entry's line is read again: throws core::Error when the file is gone
    /// or has changed since the load.
    VeicoloDettagli dettagli(std::size_t k, std::size_t j) const;
    /// True when the loaded file carried that column.
    bool haDettaglio(Dettaglio d) const;

    // --- building (loaders) ---
    /// Empties the table, frees its memory and forgets its source.
    void clear();
    /// Appends an instant with no entry yet. An instant left empty before it gets the "-1"
    /// placeholder at time dt x its index, so placeholders never need moving later.
    void nuovoIstante(double dt);
    /// Appends an entry with key `chiave` to the last instant and returns its observation.
    /// Present detail columns get their default value for it. Entries of the last instant
    /// may move (earlier references to them become invalid); other instants never move.
    Veicolo& aggiungi(std::string_view chiave);
    /// Declares that the file carries detail column d (before the first `aggiungi`).
    void dichiaraDettaglio(Dettaglio d);
    /// Sets a detail of the last entry added (the column must have been declared). Ignored
    /// when the table reads its details from a source.
    void impostaDettaglio(Dettaglio d, double valore);
    void impostaDettaglio(Dettaglio d, std::string_view testo);
    /// From now on the details are not stored: `dettagli` asks `sorgente` for them, at the
    /// position each entry gets from `impostaPosizione` (call on an empty table, before the
    /// first `aggiungi`; `clear` forgets it).
    void usaSorgente(std::shared_ptr<const SorgenteDettagli> sorgente);
    bool haSorgente() const { return sorgente_ != nullptr; }
    /// Records where the line of the last entry added starts in the source (bytes from the
    /// start of the file). Ignored without a source.
    void impostaPosizione(std::uint64_t byte);
    /// Gives the last instant the "-1" placeholder when it has no entry (see `nuovoIstante`).
    void completaSegnaposto(double dt);
    /// Gives back the memory of the instants below k that no longer share a block with instant
    /// k or a later one. Their entries must not be read any more; the instant count, the keys
    /// and every later instant stay as they are. For a table read while it is analysed.
    void rilascia(std::size_t k);
    /// Reserves room for about n observations in the per-entry arrays other than the blocks
    /// of observations (which grow by themselves without copying).
    void riserva(std::size_t n);

private:
    /// The observations grow in blocks; the big ones get large pages (see traiettorie.cpp).
    static void* allocaPagine(std::size_t byte);
    static void liberaPagine(void* p, std::size_t byte) noexcept;
    template <class T> struct AllocatorePagine {
        using value_type = T;
        AllocatorePagine() = default;
        template <class U> AllocatorePagine(const AllocatorePagine<U>&) noexcept {}
        T* allocate(std::size_t n) { return static_cast<T*>(allocaPagine(n * sizeof(T))); }
        void deallocate(T* p, std::size_t n) noexcept { liberaPagine(p, n * sizeof(T)); }
        template <class U> bool operator==(const AllocatorePagine<U>&) const noexcept { return true; }
    };
    using Blocco = std::vector<Veicolo, AllocatorePagine<Veicolo>>;
    /// Where the entries of an instant lie: block and index of the first in it.
    struct Posto {
        std::uint32_t blocco = 0;
        std::uint32_t primo = 0;
    };
    /// A byte position of the source that the offsets of the entries from `primo` on count from.
    struct Ancora {
        std::size_t primo = 0;
        std::uint64_t base = 0;
    };
    static constexpr std::uint32_t kSenzaRiga = 0xFFFFFFFFu;

    void nuovoBlocco();
    /// The source position of entry number i whose offset from its anchor is `scarto`.
    std::uint64_t posizione(std::size_t i, std::uint32_t scarto) const;

    std::vector<Blocco> blocchi_;
    std::vector<Posto> posti_;        // per instant
    std::vector<std::size_t> inizio_; // inizio_[k]..inizio_[k+1]: overall numbers of the entries of instant k
    TextPool chiavi_;

    std::shared_ptr<const SorgenteDettagli> sorgente_;
    // With a source: per block (same index as `blocchi_`), per entry the offset of its line from
    // its anchor (kSenzaRiga when it has none); 4 bytes an entry instead of 8 for a plain
    // position, given back with the block.
    std::vector<std::vector<std::uint32_t>> scarti_;
    std::vector<Ancora> ancore_;

    std::vector<std::vector<double>> numerici_ = std::vector<std::vector<double>>(kNumDettagliNumerici);
    std::vector<std::vector<std::uint32_t>> testi_ =
        std::vector<std::vector<std::uint32_t>>(kNumDettagliTesto);
    std::vector<bool> presenti_ = std::vector<bool>(static_cast<std::size_t>(Dettaglio::Fine), false);
    TextPool testiDettaglio_;
};

/// The "-1" placeholder observation of an empty instant at time `istante`.
Veicolo segnaposto(double istante);

} // namespace core
