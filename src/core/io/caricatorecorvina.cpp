#include "core/io/caricatorecorvina.h"

#include "core/io/caricacorvina.h"
#include "core/support/error.h"
#include "core/text/quote.h"

#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <limits>

namespace core::detail {

void CaricatoreCorvina::errore(long riga, long colonna, const std::string& testo) const
{
    throw Error(origine_, riga, colonna, testo);
}

void CaricatoreCorvina::leggiRiga(std::string_view riga, long numero, RigaLetta& out,
                                  DettagliLetti* dettagli) const
{
    // Every cell is converted, details included, so that a bad cell stops the load here even
    // when the details are read again from the file later (`dettagli` null).
    out.v = Veicolo{};
    CelleRiga celle(riga);
    std::string_view cella;
    const std::size_t servono = h_.perIndice.size();
    const char decimale = f_.decimalSeparator;
    std::size_t i = 0;
    for (; i < servono; ++i) {
        const int k = h_.perIndice[i];
        double x = 0.0;
        const Colonna* col = k < 0 ? nullptr : &kColonne[k];
        // Plain numbers, nearly every cell, are read as the cell is walked.
        bool letto = false;
        if (col && col->conversione == Conversione::Reale) {
            letto = celle.prossimoReale(decimale, x, cella);
        } else if (col && col->conversione == Conversione::Intero) {
            std::int32_t n = 0;
            letto = celle.prossimoIntero(n, cella);
            x = n;
        }
        if (!letto) {
            if (!celle.prossima(cella))
                break;
            if (!col)
                continue;
            if (col->conversione == Conversione::Testo) {
                if (dettagli)
                    dettagli->testi[static_cast<std::size_t>(col->indice) - kNumDettagliNumerici].assign(cella);
                continue;
            }
            if (!converti(*col, cella, f_, x))
                errore(numero, static_cast<long>(i) + 1, nonConverte(*col, cella));
        }
        const Colonna& c = *col;
        if (Grandezza g; grandezzaDi(c.campo, g) && !entroLimiti(g, x))
            errore(numero, static_cast<long>(i) + 1, fuoriLimite(c, cella, g));
        switch (c.campo) {
        case Campo::istante:
            out.v.istante = x;
            break;
        case Campo::identificativo:
            out.v.identificativo = static_cast<std::int32_t>(x);
            out.chiave.assign(cella);
            break;
        case Campo::Velocita:
            out.v.Velocita = x;
            break;
        case Campo::Peso:
            out.v.Peso = x;
            break;
        case Campo::Lunghezza:
            out.v.VeicoloDisegno_Lunghezza = x;
            break;
        case Campo::Larghezza:
            out.v.VeicoloDisegno_Larghezza = x;
            break;
        case Campo::Angolo:
            out.v.VeicoloDisegno_Angolo = x;
            break;
        case Campo::Spigolo: {
            auto& p = out.v.VeicoloDisegno_Vettore_Spigoli[c.indice / 2];
            (c.indice % 2 == 0 ? p.X : p.Y) = static_cast<float>(x);
            break;
        }
        case Campo::Dettaglio:
            if (dettagli)
                dettagli->numeri[c.indice] = x;
            break;
        case Campo::Nessuno:
            break;
        }
    }
    if (i < servono) {
        if (i == 0)
            errore(numero, 1, "empty line");
        std::size_t manca = i;
        while (h_.perIndice[manca] < 0)
            ++manca;
        errore(numero, static_cast<long>(manca) + 1,
               "the line has " + std::to_string(i) + " cells, the cell of column " +
                   virgolette(kColonne[h_.perIndice[manca]].nome) + " is missing");
    }
}

void CaricatoreCorvina::aggiungi(const RigaLetta& r, const DettagliLetti* dettagli)
{
    costruttore_->aggiungi(r.chiave, r.v);
    Traiettorie& t = dataset_.traiettorie;
    if (dettagli) {
        for (Dettaglio d : h_.dettagliNumerici)
            t.impostaDettaglio(d, dettagli->numeri[static_cast<std::size_t>(d)]);
        for (Dettaglio d : h_.dettagliTesto)
            t.impostaDettaglio(
                d, std::string_view(dettagli->testi[static_cast<std::size_t>(d) - kNumDettagliNumerici]));
    }
}

namespace {

/// Files from this size on have their first pass over the times shared by two threads.
constexpr std::int64_t kByteDivisione = std::int64_t{1} << 20;

enum class EsitoTempi {
    Letti,  ///< every line had a time that converts
    Guasto, ///< a line without a time cell, or with one that does not convert
    Vuota,  ///< a blank line, which only a pass up to the end of the file can place
};

/// Walks the time cells (column `colonna`) of the lines `r` gives until the text ends or a line
/// starts at or after byte `fine` of the reader, handing `dai` the time of each line whose time
/// cell differs from the line before's: a repeated time joins the instant its first line
/// placed, so it changes nothing. With `fermaSuVuota`, a blank line ends the walk.
template <class Dai>
EsitoTempi leggiTempi(LettoreRighe& r, int colonna, const NumberFormat& f, std::int64_t fine,
                      bool fermaSuVuota, const std::atomic<bool>& ferma, Dai&& dai)
{
    std::string_view riga;
    std::string precedente;
    bool primo = true;
    while (r.prossima(riga)) {
        if (r.inizioRiga() >= fine || ferma.load(std::memory_order_relaxed))
            break;
        if (fermaSuVuota && riga.find_first_not_of(" \t") == std::string_view::npos)
            return EsitoTempi::Vuota;
        CelleRiga celle(riga);
        std::string_view cella;
        for (int i = 0; i <= colonna; ++i)
            if (!celle.prossima(cella))
                return EsitoTempi::Guasto;
        if (!primo && cella == precedente)
            continue;
        double t = 0.0;
        if (!converti(kColonne[0], cella, f, t))
            return EsitoTempi::Guasto;
        precedente.assign(cella);
        primo = false;
        dai(t);
    }
    return EsitoTempi::Letti;
}

/// A thread working beside this one: waited for by `attendi`, or told to stop and joined when
/// its owner goes without waiting for it.
struct FiloAccanto {
    std::atomic<bool> ferma{false};
    std::thread filo;
    void attendi() { filo.join(); }
    ~FiloAccanto()
    {
        if (!filo.joinable())
            return;
        ferma.store(true);
        filo.join();
    }
};

} // namespace

std::int64_t CaricatoreCorvina::divisione(std::int64_t partenza) const
{
    if (!file_ || totale_ < kByteDivisione)
        return -1;
    std::ifstream in(file_->percorso, std::ios::binary);
    const std::int64_t meta = partenza + totale_ / 2;
    in.seekg(meta);
    std::string blocco(std::size_t{1} << 16, '\0');
    in.read(blocco.data(), static_cast<std::streamsize>(blocco.size()));
    blocco.resize(static_cast<std::size_t>(in.gcount()));
    // A line feed always ends a line (alone or after a carriage return). The line after it must
    // not begin like a byte-order mark, which a reader starting there would skip.
    const std::size_t a_capo = blocco.find('\n');
    if (a_capo == std::string::npos || a_capo + 4 > blocco.size() ||
        blocco.compare(a_capo + 1, 3, "\xEF\xBB\xBF") == 0)
        return -1;
    return meta + static_cast<std::int64_t>(a_capo) + 1;
}

bool CaricatoreCorvina::disponi(double t0, std::vector<double>& tempi)
{
    // Only the time cell of each line is read; any trouble (a time that does not convert, a
    // line too short, too many instants) is left to the full read, which reports it.
    tempi.clear();
    const std::istream::pos_type partenza = in_.tellg();
    Disposizione d(dt_);
    struct Fuori {};
    const int colonna = h_.indice[0];
    // The empty instants before the first time, as the full read lays them out (from the
    // first time the header pass found).
    if (t0 > 0.0) {
        if (t0 / dt_ > kMaxIstanti || t0 / dt_ > kMassimoIstantiVuoti)
            return false;
        for (std::int64_t n = d.iniziali(t0); n > 0; --n)
            tempi.push_back(dt_ * static_cast<double>(tempi.size()));
    }
    const std::size_t iniziali = tempi.size();
    const auto dai = [&](double t) {
        const std::int64_t n = d.apre(t, [&](double passi) {
            if (static_cast<double>(tempi.size()) + passi > kMaxIstanti || passi - 1.0 > kMassimoIstantiVuoti)
                throw Fuori{};
        });
        for (std::int64_t i = 1; i < n; ++i)
            tempi.push_back(dt_ * static_cast<double>(tempi.size()));
        if (n > 0)
            tempi.push_back(t);
    };
    const std::atomic<bool> mai{false};
    const auto righe = [&](LettoreRighe& r) {
        std::string_view riga;
        for (int k = 0; k < 3; ++k)
            r.prossima(riga);
    };
    const auto inSerie = [&] {
        in_.clear();
        in_.seekg(partenza);
        d = Disposizione(dt_);
        tempi.resize(iniziali);
        LettoreRighe r(in_, std::size_t{1} << 20);
        righe(r);
        r.ignoraVuoteFinali();
        return leggiTempi(r, colonna, f_, std::numeric_limits<std::int64_t>::max(), false, mai, dai) ==
               EsitoTempi::Letti;
    };
    const auto inizio = static_cast<std::int64_t>(partenza);
    const std::int64_t meta = divisione(inizio);
    try {
        if (meta < 0) {
            if (!inSerie())
                return false;
        } else {
            // A large file: another thread reads the second half's times meanwhile, from its
            // first line on; they are laid out after the first half's.
            std::vector<double> seconda;
            EsitoTempi esitoSeconda = EsitoTempi::Letti;
            std::exception_ptr erroreSeconda;
            EsitoTempi esitoPrima = EsitoTempi::Letti;
            {
                FiloAccanto accanto;
                accanto.filo = std::thread([&] {
                    try {
                        std::ifstream in(file_->percorso, std::ios::binary);
                        in.seekg(meta);
                        LettoreRighe r(in, std::size_t{1} << 20);
                        r.ignoraVuoteFinali();
                        esitoSeconda =
                            leggiTempi(r, colonna, f_, std::numeric_limits<std::int64_t>::max(), false,
                                       accanto.ferma, [&](double t) { seconda.push_back(t); });
                    } catch (...) {
                        erroreSeconda = std::current_exception();
                    }
                });
                LettoreRighe r(in_, std::size_t{1} << 20);
                righe(r);
                esitoPrima = leggiTempi(r, colonna, f_, meta - inizio, true, mai, dai);
                if (esitoPrima == EsitoTempi::Letti)
                    accanto.attendi();
            }
            if (esitoPrima == EsitoTempi::Guasto)
                return false;
            if (esitoPrima == EsitoTempi::Vuota) {
                // Whether a blank line ends the file only a pass up to its end can tell.
                if (!inSerie())
                    return false;
            } else {
                if (erroreSeconda)
                    std::rethrow_exception(erroreSeconda);
                if (esitoSeconda != EsitoTempi::Letti)
                    return false;
                for (const double t : seconda)
                    dai(t);
            }
        }
    } catch (const Fuori&) {
        return false;
    }
    in_.clear();
    in_.seekg(partenza);
    return !tempi.empty();
}

bool CaricatoreCorvina::inizia(std::vector<double>* tempi)
{
    Traiettorie& tab = dataset_.traiettorie;
    const std::istream::pos_type partenza = in_.tellg();
    in_.seekg(0, std::ios::end);
    totale_ = static_cast<std::int64_t>(in_.tellg()) - static_cast<std::int64_t>(partenza);
    in_.seekg(partenza);

    tab.clear();
    dataset_.dtFile = 0.0;

    // First pass: the header and the time step, read from the first cells of the data lines
    // up to the first time above the first one (usually within the first instant).
    double dt = -1.0;
    double t0 = 0.0;
    std::int64_t inizioDati = 0;
    std::int64_t righeCamminate = 0;
    std::int64_t byteCamminati = 0;
    {
        LettoreRighe r(in_, std::size_t{1} << 20);
        std::string_view riga;
        if (!r.prossima(riga) || !r.prossima(riga))
            errore(r.numero() + 1, 0, "the file ends before its header line");
        h_ = leggiIntestazione(riga);
        if (!h_.ha("identificativo"))
            throw Error(origine_, 0, 0, std::string(kMessaggioColonneMancanti));
        if (!h_.ha("istante"))
            errore(2, 0, "the header has no \"istante\" column");
        if (!r.prossima(riga))
            errore(3, 0, "the file ends before its first data line");
        inizioDati = r.consumati();
        r.ignoraVuoteFinali();
        while (r.prossima(riga)) {
            CelleRiga celle(riga);
            std::string_view cella;
            double v = 0.0;
            if (!celle.prossima(cella))
                errore(r.numero(), 1, "empty line");
            if (!leggiReale(cella, f_, v))
                errore(r.numero(), 1, quotedForMessage(cella) + " is not a valid floating point value");
            if (righeCamminate++ == 0)
                t0 = v;
            if (dt < 0.0) {
                dt = v;
            } else if (v > dt) {
                dt = v - dt;
                break;
            }
        }
        if (righeCamminate == 0)
            errore(4, 0, "the file has no data line");
        byteCamminati = r.consumati() - inizioDati;
    }
    if (!(dt > 0.0))
        throw Error(origine_, 0, 0,
                    "the times of the first column never rise above a first value of 0 or more (time step " +
                        f_.general(dt) + "), so they cannot be laid out in instants");
    dt_ = dt;
    costruttore_.emplace(dataset_, f_, origine_, dt);

    in_.clear();
    in_.seekg(partenza);
    bool disposto = false;
    if (tempi) {
        disposto = disponi(t0, *tempi);
        if (disposto)
            costruttore_->attendi(tempi);
        in_.clear();
        in_.seekg(partenza);
    }
    // A block of a megabyte reads as fast as larger ones and stays small beside the table.
    lettore_.emplace(in_, std::size_t{1} << 20, &feedback_, totale_);
    std::string_view riga;
    for (int k = 0; k < 3; ++k)
        lettore_->prossima(riga);
    lettore_->ignoraVuoteFinali();

    for (Dettaglio d : h_.dettagliNumerici)
        tab.dichiaraDettaglio(d);
    for (Dettaglio d : h_.dettagliTesto)
        tab.dichiaraDettaglio(d);
    // The details of a file that can be read again stay in the file: in memory they would
    // take about as much room again as the observations themselves.
    if (file_)
        tab.usaSorgente(sorgenteCorvina(*file_, f_, h_.perIndice));
    conservaDettagli_ = !tab.haSorgente();
    base_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(partenza));
    if (totale_ > 0 && righeCamminate > 0 && byteCamminati > 0) {
        // Only the per-entry arrays beside the observations are reserved; room reserved but
        // never used costs address space, not memory.
        const double perRiga = static_cast<double>(byteCamminati) / static_cast<double>(righeCamminate);
        const double stima = static_cast<double>(totale_ - inizioDati) / perRiga * 1.1 + 64.0;
        tab.riserva(static_cast<std::size_t>(std::min(stima, 1e9)));
    }

    costruttore_->iniziali(t0, 4, 1);
    colonnaIstante_ = h_.indice[0] + 1;
    return disposto;
}

CaricatoreCorvina::~CaricatoreCorvina()
{
    if (!lettura_.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        smetti_ = true;
    }
    segnale_.notify_all();
    lettura_.join();
}

void CaricatoreCorvina::riempiLotto(Lotto& l)
{
    // The conversion of the cells is most of a load and each line's stands alone: a batch of
    // lines is read, then converted in parallel.
    constexpr std::size_t kLineePerLotto = 8192;
    l.conta = 0;
    l.erroreLettura = nullptr;
    l.fineLettura = false;
    l.testo.clear();
    l.fine.clear();
    if (l.linee.size() < kLineePerLotto)
        l.linee.resize(kLineePerLotto);
    if (conservaDettagli_ && l.dettagli.size() < kLineePerLotto)
        l.dettagli.resize(kLineePerLotto);
    LettoreRighe& r = *lettore_;
    std::string_view riga;
    try {
        while (l.conta < kLineePerLotto) {
            if (!r.prossima(riga)) {
                l.fineLettura = true;
                break;
            }
            LineaPronta& p = l.linee[l.conta++];
            p.numero = r.numero();
            p.inizio = r.inizioRiga();
            p.errore = nullptr;
            l.testo.append(riga);
            l.fine.push_back(l.testo.size());
        }
    } catch (...) {
        l.erroreLettura = std::current_exception();
    }
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, l.conta, 256), [&](const tbb::blocked_range<std::size_t>& b) {
            for (std::size_t j = b.begin(); j != b.end(); ++j) {
                LineaPronta& p = l.linee[j];
                const std::size_t inizio = j == 0 ? 0 : l.fine[j - 1];
                const std::string_view testo(l.testo.data() + inizio, l.fine[j] - inizio);
                try {
                    leggiRiga(testo, p.numero, p.letta, conservaDettagli_ ? &l.dettagli[j] : nullptr);
                } catch (...) {
                    p.errore = std::current_exception();
                }
            }
        });
}

bool CaricatoreCorvina::prossimoLotto()
{
    prossima_ = 0;
    if (corrente_) {
        if (corrente_->erroreLettura)
            std::rethrow_exception(corrente_->erroreLettura); // the reading goes no further
        if (corrente_->fineLettura) {
            corrente_->conta = 0;
            return false;
        }
    }
    if (!anticipo_) {
        if (!corrente_)
            corrente_ = std::make_unique<Lotto>();
        riempiLotto(*corrente_);
    } else {
        std::unique_lock<std::mutex> lock(mutex_);
        if (corrente_)
            liberi_.push_back(std::move(corrente_));
        segnale_.notify_all();
        segnale_.wait(lock, [&] { return !pronti_.empty(); });
        corrente_ = std::move(pronti_.front());
        pronti_.pop_front();
        segnale_.notify_all();
    }
    return corrente_->conta > 0 || corrente_->erroreLettura;
}

void CaricatoreCorvina::leggiInAnticipo()
{
    if (anticipo_ || !lettore_)
        return;
    lettore_->senzaAvanzamento();
    lettura_ = std::thread([this] { leggiAvanti(); });
    anticipo_ = true;
}

void CaricatoreCorvina::leggiAvanti()
{
    // Batches in use: the one being added, those waiting and the one being filled; the
    // waiting ones hold about a slice of a streamed analysis.
    constexpr std::size_t kLottiMassimi = 5;
    for (;;) {
        std::unique_ptr<Lotto> l;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            segnale_.wait(lock, [&] { return smetti_ || !liberi_.empty() || lotti_ < kLottiMassimi; });
            if (smetti_)
                return;
            if (!liberi_.empty()) {
                l = std::move(liberi_.back());
                liberi_.pop_back();
            } else {
                ++lotti_;
            }
        }
        if (!l)
            l = std::make_unique<Lotto>();
        try {
            riempiLotto(*l);
        } catch (...) {
            l->erroreLettura = std::current_exception(); // out of memory, say: the reading ends here
        }
        const bool ultimo = l->fineLettura || l->erroreLettura;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            pronti_.push_back(std::move(l));
        }
        segnale_.notify_all();
        if (ultimo)
            return;
    }
}

void CaricatoreCorvina::avanza(std::size_t k)
{
    Traiettorie& tab = dataset_.traiettorie;
    try {
        while (!finito_ && !(tab.size() >= 2 && tab.size() - 2 >= k)) {
            if (!corrente_ || prossima_ == corrente_->conta) {
                if (!prossimoLotto()) {
                    finito_ = true;
                    break;
                }
                continue;
            }
            const std::size_t n = prossima_++;
            const LineaPronta& l = corrente_->linee[n];
            if (l.errore)
                std::rethrow_exception(l.errore);
            costruttore_->tempo(l.letta.v.istante, l.numero, colonnaIstante_);
            aggiungi(l.letta, conservaDettagli_ ? &corrente_->dettagli[n] : nullptr);
            tab.impostaPosizione(base_ + static_cast<std::uint64_t>(l.inizio));
        }
    } catch (...) {
        costruttore_->interrompi();
        throw;
    }
}

EsitoCaricamento CaricatoreCorvina::finisci()
{
    avanza(static_cast<std::size_t>(-1));
    EsitoCaricamento esito = costruttore_->completa();
    if (totale_ > 0)
        feedback_.progress(totale_, totale_);
    return esito;
}

} // namespace core::detail
