#include "core/model/traiettorie.h"

#include <algorithm>
#include <iterator>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace core {

std::uint32_t TextPool::intern(std::string_view text)
{
    if (auto it = ids_.find(text); it != ids_.end())
        return it->second;
    const auto id = static_cast<std::uint32_t>(texts_.size());
    texts_.emplace_back(text);
    ids_.emplace(std::string(text), id);
    return id;
}

std::uint32_t TextPool::find(std::string_view text) const
{
    auto it = ids_.find(text);
    return it == ids_.end() ? npos : it->second;
}

void TextPool::clear()
{
    texts_.clear();
    ids_.clear();
}

Veicolo segnaposto(double istante)
{
    Veicolo v;
    v.identificativo = -1;
    v.istante = istante;
    v.VeicoloDisegno_Lunghezza = 0.1;
    v.VeicoloDisegno_Larghezza = 0.1;
    v.VeicoloDisegno_Vettore_Spigoli = {TPointF{0.0f, 0.1f}, TPointF{0.1f, 0.1f}, TPointF{0.1f, 0.0f},
                                        TPointF{0.0f, 0.0f}};
    return v;
}

// One line per field reads best here.
// clang-format off
void assegnaDettaglio(VeicoloDettagli& out, Dettaglio d, double valore)
{
    // Only an integer field takes the value as an integer: a real one may lie far beyond 32 bits.
    const auto intero = [valore] {
        const bool entra = valore >= -2147483648.0 && valore <= 2147483647.0;
        return entra ? static_cast<std::int32_t>(valore) : 0;
    };
    const bool vero = valore != 0.0;
    using D = Dettaglio;
    switch (d) {
    case D::NumeroPercorso: out.NumeroPercorso = intero(); break;
    case D::NumeroVeicolo: out.NumeroVeicolo = intero(); break;
    case D::TipoDiFlotta: out.TipoDiFlotta = intero(); break;
    case D::Arco_NodoIniziale: out.Arco_NodoIniziale = intero(); break;
    case D::Arco_NodoFinale: out.Arco_NodoFinale = intero(); break;
    case D::Corsia: out.Corsia = intero(); break;
    case D::Percorso_NodoIniziale: out.Percorso_NodoIniziale = intero(); break;
    case D::Percorso_NodoFinale: out.Percorso_NodoFinale = intero(); break;
    case D::Percorso_NodoAttuale: out.Percorso_NodoAttuale = intero(); break;
    case D::NumeroDiSorpassi: out.NumeroDiSorpassi = intero(); break;
    case D::Accelerazione: out.Accelerazione = valore; break;
    case D::SpazioPercorso: out.SpazioPercorso = valore; break;
    case D::SpazioPrecedente: out.SpazioPrecedente = valore; break;
    case D::FattoreAderenza: out.FattoreAderenza = valore; break;
    case D::SpazioInDT: out.SpazioInDT = valore; break;
    case D::distanza_sicurezza: out.distanza_sicurezza = valore; break;
    case D::AccelMax: out.AccelMax = valore; break;
    case D::DecelMax: out.DecelMax = valore; break;
    case D::VelocitaMax: out.VelocitaMax = valore; break;
    case D::Lunghezza: out.Lunghezza = valore; break;
    case D::Larghezza: out.Larghezza = valore; break;
    case D::CO2: out.CO2 = valore; break;
    case D::ConsumoBase: out.ConsumoBase = valore; break;
    case D::Altezza: out.Altezza = valore; break;
    case D::Aggressivita: out.Aggressivita = valore; break;
    case D::TempoDaFermo: out.TempoDaFermo = valore; break;
    case D::incidentato: out.incidentato = vero; break;
    case D::InSorpasso: out.InSorpasso = vero; break;
    case D::distanza_inserimento: out.distanza_inserimento = valore; break;
    case D::distanza_sorpasso: out.distanza_sorpasso = valore; break;
    case D::GNSS_X: out.GNSS_X = valore; break;
    case D::GNSS_Y: out.GNSS_Y = valore; break;
    case D::GNSS_Accuratezza: out.GNSS_Accuratezza = valore; break;
    case D::GNSS_Distanza: out.GNSS_Distanza = valore; break;
    case D::GNSS_Angolo: out.GNSS_Angolo = valore; break;
    case D::GNSS: out.GNSS = vero; break;
    default: break;
    }
}

void assegnaDettaglio(VeicoloDettagli& out, Dettaglio d, std::string testo)
{
    switch (d) {
    case Dettaglio::Modello: out.Modello = std::move(testo); break;
    case Dettaglio::Guidatore: out.Guidatore = std::move(testo); break;
    case Dettaglio::distanza_veicoli: out.distanza_veicoli = std::move(testo); break;
    default: break;
    }
}
// clang-format on

namespace {

/// Size of a large page, and the largest block of observations (a whole number of them fits
/// in two large pages).
constexpr std::size_t kPaginaGrande = std::size_t{2} << 20;
constexpr std::size_t kVeicoliPerBlocco = 2 * kPaginaGrande / sizeof(Veicolo);
/// The first block: small tables (tests, zones) stay small.
constexpr std::size_t kVeicoliPrimoBlocco = 256;
/// Entries per anchor of the source positions, at most.
constexpr std::size_t kVociPerAncora = 4096;

} // namespace

void* Traiettorie::allocaPagine(std::size_t byte)
{
    if (byte < kPaginaGrande)
        return ::operator new(byte);
    // A table of a large file is filled page by page, and with small pages the page faults
    // cost about as much as the parsing itself: ask for large pages (only a hint).
    const std::size_t arrotondati = (byte + kPaginaGrande - 1) & ~(kPaginaGrande - 1);
    void* p = ::operator new (arrotondati, std::align_val_t{kPaginaGrande});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(p, arrotondati, MADV_HUGEPAGE);
#endif
    return p;
}

void Traiettorie::liberaPagine(void* p, std::size_t byte) noexcept
{
    if (byte < kPaginaGrande)
        ::operator delete(p);
    else
        ::operator delete (p, std::align_val_t{kPaginaGrande});
}

int Traiettorie::indiceDi(std::size_t k, std::uint32_t chiave) const
{
    const auto entries = (*this)[k];
    for (std::size_t j = 0; j < entries.size(); ++j)
        if (entries[j].chiave == chiave)
            return static_cast<int>(j);
    return -1;
}

bool Traiettorie::haDettaglio(Dettaglio d) const
{
    return presenti_[static_cast<std::size_t>(d)];
}

void Traiettorie::clear()
{
    blocchi_ = {};
    posti_ = {};
    inizio_ = {};
    chiavi_.clear();
    sorgente_.reset();
    scarti_ = {};
    ancore_ = {};
    for (auto& c : numerici_)
        c = {};
    for (auto& c : testi_)
        c = {};
    presenti_.assign(presenti_.size(), false);
    testiDettaglio_.clear();
}

void Traiettorie::rilascia(std::size_t k)
{
    if (k >= size())
        return;
    // Instants are contiguous and the blocks are filled in order, so every block before the
    // one of instant k holds earlier instants only.
    for (std::uint32_t b = 0; b < posti_[k].blocco; ++b) {
        if (blocchi_[b].capacity() != 0)
            Blocco().swap(blocchi_[b]);
        if (b < scarti_.size() && scarti_[b].capacity() != 0)
            std::vector<std::uint32_t>().swap(scarti_[b]);
    }
}

void Traiettorie::riserva(std::size_t n)
{
    if (sorgente_)
        return; // the line offsets grow with the blocks
    for (std::size_t d = 0; d < kNumDettagliNumerici; ++d)
        if (presenti_[d])
            numerici_[d].reserve(n);
    for (std::size_t d = 0; d < kNumDettagliTesto; ++d)
        if (presenti_[kNumDettagliNumerici + d])
            testi_[d].reserve(n);
}

void Traiettorie::nuovoBlocco()
{
    // The entries of the last instant so far move along, so that an instant stays contiguous;
    // the blocks grow with the table up to a few megabytes, and an instant larger than that
    // gets a block of its own with room to grow.
    const std::size_t n = empty() ? 0 : conta(size() - 1);
    std::size_t capacita = std::clamp(osservazioni(), kVeicoliPrimoBlocco, kVeicoliPerBlocco);
    capacita = std::max(capacita, 2 * n);
    // With a source, the line offsets of a block's entries go in a list of their own beside it
    // (moved and given back with it).
    const bool conScarti = sorgente_ != nullptr;
    Blocco nuovo;
    std::vector<std::uint32_t> nuoviScarti;
    nuovo.reserve(capacita);
    if (conScarti)
        nuoviScarti.reserve(capacita);
    if (n > 0) {
        const auto coda = static_cast<std::ptrdiff_t>(n);
        Blocco& vecchio = blocchi_.back();
        nuovo.assign(vecchio.end() - coda, vecchio.end());
        vecchio.erase(vecchio.end() - coda, vecchio.end());
        if (conScarti) {
            auto& vecchi = scarti_.back();
            nuoviScarti.assign(vecchi.end() - coda, vecchi.end());
            vecchi.erase(vecchi.end() - coda, vecchi.end());
        }
    }
    // A block left empty holds no instant but the last: give its memory back at once.
    if (!blocchi_.empty() && blocchi_.back().empty()) {
        blocchi_.back() = std::move(nuovo);
        if (conScarti)
            scarti_.back() = std::move(nuoviScarti);
    } else {
        blocchi_.push_back(std::move(nuovo));
        if (conScarti)
            scarti_.push_back(std::move(nuoviScarti));
    }
    if (!empty())
        posti_.back() = {static_cast<std::uint32_t>(blocchi_.size() - 1), 0};
}

void Traiettorie::nuovoIstante(double dt)
{
    if (inizio_.empty())
        inizio_.push_back(0);
    else if (conta(size() - 1) == 0)
        completaSegnaposto(dt);
    if (blocchi_.empty())
        nuovoBlocco();
    posti_.push_back({static_cast<std::uint32_t>(blocchi_.size() - 1),
                      static_cast<std::uint32_t>(blocchi_.back().size())});
    inizio_.push_back(inizio_.back());
}

void Traiettorie::completaSegnaposto(double dt)
{
    if (empty() || conta(size() - 1) != 0)
        return;
    const double t = dt * static_cast<double>(size() - 1);
    Veicolo& v = aggiungi("-1");
    const std::uint32_t chiave = v.chiave;
    v = segnaposto(t);
    v.chiave = chiave;
}

void Traiettorie::dichiaraDettaglio(Dettaglio d)
{
    presenti_[static_cast<std::size_t>(d)] = true;
}

void Traiettorie::usaSorgente(std::shared_ptr<const SorgenteDettagli> sorgente)
{
    sorgente_ = std::move(sorgente);
    scarti_.assign(blocchi_.size(), {}); // the table has no entry yet
}

Veicolo& Traiettorie::aggiungi(std::string_view chiave)
{
    if (blocchi_.empty() || blocchi_.back().size() == blocchi_.back().capacity())
        nuovoBlocco();
    Veicolo& v = blocchi_.back().emplace_back();
    v.chiave = chiavi_.intern(chiave);
    ++inizio_.back();
    if (sorgente_) {
        scarti_.back().push_back(kSenzaRiga);
        return v;
    }
    for (std::size_t d = 0; d < kNumDettagliNumerici; ++d)
        if (presenti_[d])
            numerici_[d].push_back(0.0);
    for (std::size_t d = 0; d < kNumDettagliTesto; ++d)
        if (presenti_[kNumDettagliNumerici + d])
            testi_[d].push_back(TextPool::npos);
    return v;
}

void Traiettorie::impostaDettaglio(Dettaglio d, double valore)
{
    if (!sorgente_)
        numerici_[static_cast<std::size_t>(d)].back() = valore;
}

void Traiettorie::impostaDettaglio(Dettaglio d, std::string_view testo)
{
    if (!sorgente_)
        testi_[static_cast<std::size_t>(d) - kNumDettagliNumerici].back() = testiDettaglio_.intern(testo);
}

void Traiettorie::impostaPosizione(std::uint64_t byte)
{
    if (!sorgente_ || osservazioni() == 0)
        return;
    const std::size_t i = osservazioni() - 1;
    // A new anchor every few thousand entries, or when the offset would not fit in 32 bits
    // (or would be negative): any position can be stored, at 4 bytes an entry in practice.
    if (ancore_.empty() || i - ancore_.back().primo >= kVociPerAncora || byte < ancore_.back().base ||
        byte - ancore_.back().base >= kSenzaRiga)
        ancore_.push_back({i, byte});
    scarti_.back().back() = static_cast<std::uint32_t>(byte - ancore_.back().base);
}

std::uint64_t Traiettorie::posizione(std::size_t i, std::uint32_t scarto) const
{
    const auto dopo = std::upper_bound(ancore_.begin(), ancore_.end(), i,
                                       [](std::size_t n, const Ancora& a) { return n < a.primo; });
    return std::prev(dopo)->base + scarto;
}

VeicoloDettagli Traiettorie::dettagli(std::size_t k, std::size_t j) const
{
    const std::size_t i = inizio_[k] + j;
    if (sorgente_) {
        const std::uint32_t scarto = scarti_[posti_[k].blocco][posti_[k].primo + j];
        if (scarto == kSenzaRiga)
            return {};
        return sorgente_->leggi(posizione(i, scarto), chiave(k, j));
    }
    VeicoloDettagli out;
    for (std::size_t d = 0; d < kNumDettagliNumerici; ++d)
        if (!numerici_[d].empty())
            assegnaDettaglio(out, static_cast<Dettaglio>(d), numerici_[d][i]);
    for (std::size_t d = 0; d < kNumDettagliTesto; ++d)
        if (!testi_[d].empty() && testi_[d][i] != TextPool::npos)
            assegnaDettaglio(out, static_cast<Dettaglio>(kNumDettagliNumerici + d),
                             std::string(testiDettaglio_.text(testi_[d][i])));
    return out;
}

} // namespace core
