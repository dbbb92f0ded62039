#include "model/traiettorie.h"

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

int Traiettorie::indiceDi(std::size_t k, std::uint32_t chiave) const
{
    const auto entries = (*this)[k];
    for (std::size_t j = 0; j < entries.size(); ++j)
        if (entries[j].chiave == chiave)
            return static_cast<int>(j);
    return -1;
}

bool Traiettorie::haDettaglio(Dettaglio d) const { return presenti_[static_cast<std::size_t>(d)]; }

void Traiettorie::clear()
{
    veicoli_.clear();
    veicoli_.shrink_to_fit();
    inizio_.clear();
    chiavi_.clear();
    for (auto& c : numerici_)
        c = {};
    for (auto& c : testi_)
        c = {};
    presenti_.assign(presenti_.size(), false);
    testiDettaglio_.clear();
}

namespace {

/// Asks for large pages behind a big reserved buffer: a table of a large file is filled page by
/// page, and with small pages the page faults cost about as much as the parsing itself.
template <class V>
void paginaGrande(const V& v)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t pagina = 4096;
    auto inizio = reinterpret_cast<std::uintptr_t>(v.data());
    auto fine = inizio + v.capacity() * sizeof(typename V::value_type);
    inizio = (inizio + pagina - 1) & ~(pagina - 1);
    fine &= ~(pagina - 1);
    if (fine > inizio && fine - inizio >= (std::uintptr_t{4} << 20))
        madvise(reinterpret_cast<void*>(inizio), fine - inizio, MADV_HUGEPAGE); // only a hint
#else
    (void)v;
#endif
}

} // namespace

void Traiettorie::riserva(std::size_t n)
{
    veicoli_.reserve(n);
    paginaGrande(veicoli_);
    for (std::size_t d = 0; d < kNumDettagliNumerici; ++d)
        if (presenti_[d]) {
            numerici_[d].reserve(n);
            paginaGrande(numerici_[d]);
        }
    for (std::size_t d = 0; d < kNumDettagliTesto; ++d)
        if (presenti_[kNumDettagliNumerici + d]) {
            testi_[d].reserve(n);
            paginaGrande(testi_[d]);
        }
}

void Traiettorie::nuovoIstante(double dt)
{
    if (inizio_.empty())
        inizio_.push_back(0);
    else if (conta(size() - 1) == 0)
        completaSegnaposto(dt);
    inizio_.push_back(veicoli_.size());
}

void Traiettorie::completaSegnaposto(double dt)
{
    if (empty() || conta(size() - 1) != 0)
        return;
    const double t = dt * static_cast<double>(size() - 1);
    aggiungi("-1") = segnaposto(t);
    veicoli_.back().chiave = chiavi_.intern("-1");
}

void Traiettorie::dichiaraDettaglio(Dettaglio d) { presenti_[static_cast<std::size_t>(d)] = true; }

Veicolo& Traiettorie::aggiungi(std::string_view chiave)
{
    Veicolo& v = veicoli_.emplace_back();
    v.chiave = chiavi_.intern(chiave);
    ++inizio_.back();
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
    numerici_[static_cast<std::size_t>(d)].back() = valore;
}

void Traiettorie::impostaDettaglio(Dettaglio d, std::string_view testo)
{
    testi_[static_cast<std::size_t>(d) - kNumDettagliNumerici].back() = testiDettaglio_.intern(testo);
}

VeicoloDettagli Traiettorie::dettagli(std::size_t k, std::size_t j) const
{
    const std::size_t i = inizio_[k] + j;
    VeicoloDettagli out;
    auto num = [&](Dettaglio d) {
        const auto& c = numerici_[static_cast<std::size_t>(d)];
        return c.empty() ? 0.0 : c[i];
    };
    auto intero = [&](Dettaglio d) { return static_cast<std::int32_t>(num(d)); };
    auto testo = [&](Dettaglio d, std::string fallback) {
        const auto& c = testi_[static_cast<std::size_t>(d) - kNumDettagliNumerici];
        if (c.empty() || c[i] == TextPool::npos)
            return fallback;
        return std::string(testiDettaglio_.text(c[i]));
    };
    using D = Dettaglio;
    out.NumeroPercorso = intero(D::NumeroPercorso);
    out.NumeroVeicolo = intero(D::NumeroVeicolo);
    out.TipoDiFlotta = intero(D::TipoDiFlotta);
    out.Arco_NodoIniziale = intero(D::Arco_NodoIniziale);
    out.Arco_NodoFinale = intero(D::Arco_NodoFinale);
    out.Corsia = intero(D::Corsia);
    out.Percorso_NodoIniziale = intero(D::Percorso_NodoIniziale);
    out.Percorso_NodoFinale = intero(D::Percorso_NodoFinale);
    out.Percorso_NodoAttuale = intero(D::Percorso_NodoAttuale);
    out.NumeroDiSorpassi = intero(D::NumeroDiSorpassi);
    out.Accelerazione = num(D::Accelerazione);
    out.SpazioPercorso = num(D::SpazioPercorso);
    out.SpazioPrecedente = num(D::SpazioPrecedente);
    out.FattoreAderenza = num(D::FattoreAderenza);
    out.SpazioInDT = num(D::SpazioInDT);
    out.distanza_sicurezza = num(D::distanza_sicurezza);
    out.AccelMax = num(D::AccelMax);
    out.DecelMax = num(D::DecelMax);
    out.VelocitaMax = num(D::VelocitaMax);
    out.Lunghezza = num(D::Lunghezza);
    out.Larghezza = num(D::Larghezza);
    out.CO2 = num(D::CO2);
    out.ConsumoBase = num(D::ConsumoBase);
    out.Altezza = num(D::Altezza);
    out.Aggressivita = num(D::Aggressivita);
    out.TempoDaFermo = num(D::TempoDaFermo);
    out.incidentato = num(D::incidentato) != 0.0;
    out.InSorpasso = num(D::InSorpasso) != 0.0;
    out.distanza_inserimento = num(D::distanza_inserimento);
    out.distanza_sorpasso = num(D::distanza_sorpasso);
    out.GNSS_X = num(D::GNSS_X);
    out.GNSS_Y = num(D::GNSS_Y);
    out.GNSS_Accuratezza = num(D::GNSS_Accuratezza);
    out.GNSS_Distanza = num(D::GNSS_Distanza);
    out.GNSS_Angolo = num(D::GNSS_Angolo);
    out.GNSS = num(D::GNSS) != 0.0;
    out.Modello = testo(D::Modello, "none");
    out.Guidatore = testo(D::Guidatore, "none");
    out.distanza_veicoli = testo(D::distanza_veicoli, "");
    return out;
}

} // namespace core
