/*
 * Writes and reads the partial result of one dataset as a little-endian binary file: a header, a
 * run of tagged records, a fixed-size close and a checksum. `ScrittoreParziale` gathers bytes in
 * `blocco_`, adds each block to the running checksum as it goes to the file, and commits only in
 * `chiudi`. `LettoreParziale` parses the header on construction, then gives records one at a time
 * through a sliding buffer, while `verifica` makes a separate pass over the file. Writer and
 * reader mirror each other field by field, so a change to one needs the same change in the other
 * and a new format version.
 */
#include "core/io/fileparziale.h"

#include "core/support/error.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <type_traits>

#ifndef SONNAMBULO_VERSIONE
#define SONNAMBULO_VERSIONE "unknown"
#endif

namespace core {

namespace fs = std::filesystem;

namespace {

constexpr char kFirma[8] = {'S', 'N', 'B', 'P', 'A', 'R', 'T', '\0'};
constexpr std::size_t kBlocco = 1 << 20;
/// 'E', ten i64, three f64, one u8.
constexpr std::size_t kChiusura = 1 + 10 * 8 + 3 * 8 + 1;

// The helpers either keep or fully reverse the bytes of a number, which covers these two byte
// orders and no mixed one.
static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);

// Appends the bytes of `v` lowest first on either kind of machine: a u32 of 1 becomes 01 00 00 00.
template <class T> void aggiungi(std::string& s, T v)
{
    static_assert(std::is_trivially_copyable_v<T>);
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(b, b + sizeof(T));
    s.append(b, sizeof(T));
}

void aggiungiTesto(std::string& s, std::string_view t)
{
    aggiungi(s, static_cast<std::uint32_t>(t.size()));
    s.append(t);
}

// Packs the direction into bits 0 and 1 and the two flags above it: direction 1 with an obstacle
// that gives way is 1 + 4 + 8 = 13.
std::uint8_t bitCollisione(const CollisioneContata& c)
{
    return static_cast<std::uint8_t>((static_cast<unsigned>(c.direzione) & 3u) | (c.ostacolo ? 4u : 0u) |
                                     (c.elastico ? 8u : 0u));
}

} // namespace

std::string versioneProgramma()
{
    return SONNAMBULO_VERSIONE;
}

ScrittoreParziale::ScrittoreParziale(const fs::path& percorso, const IntestazioneParziale& i)
    : percorso_(percorso), file_(percorso)
{
    // The room beyond `kBlocco` takes the record that crosses the limit, as a block is flushed
    // only after a whole record has been appended.
    blocco_.reserve(kBlocco + 4096);
    std::string s(kFirma, sizeof kFirma);
    aggiungi(s, VersioneFormatoParziale);
    aggiungiTesto(s, versioneProgramma());
    aggiungi(s, static_cast<std::uint32_t>(i.impostazioni.size()));
    for (const auto& [nome, valore] : i.impostazioni) {
        aggiungiTesto(s, nome);
        aggiungiTesto(s, valore);
    }
    aggiungiTesto(s, i.file);
    aggiungiTesto(s, i.NomeDelFile);
    aggiungi(s, static_cast<std::uint8_t>(i.escluso ? 1 : 0));
    aggiungiTesto(s, i.motivo);
    scrivi(s);
}

void ScrittoreParziale::scrivi(std::string_view byte)
{
    blocco_.append(byte);
    if (blocco_.size() >= kBlocco)
        svuota();
}

void ScrittoreParziale::svuota()
{
    // The checksum must see the same bytes in the same order as the file, so both are fed here
    // before the block is emptied.
    somma_.update(blocco_);
    file_.write(blocco_);
    blocco_.clear();
}

void ScrittoreParziale::collisione(const CollisioneContata& c)
{
    blocco_.push_back('C');
    aggiungi(blocco_, bitCollisione(c));
    aggiungi(blocco_, c.centro.X);
    aggiungi(blocco_, c.centro.Y);
    aggiungi(blocco_, c.energia);
    aggiungi(blocco_, c.diffVettVelocita);
    aggiungi(blocco_, c.distrazione);
    for (float p : c.probabilita)
        aggiungi(blocco_, p);
    // These three floats exist only for a collision between vehicles; the reader tells from the
    // obstacle bit already written whether to expect them.
    if (!c.ostacolo) {
        aggiungi(blocco_, c.gravita);
        aggiungi(blocco_, c.energiaEsame);
        aggiungi(blocco_, c.energiaColliso);
    }
    ++collisioni_;
    // Slots 0 to 2 follow the direction, 3 counts obstacles that give way and 4 rigid ones. An
    // obstacle is thus counted by its kind, whatever its direction.
    ++perTipo_[c.ostacolo ? (c.elastico ? 3 : 4) : static_cast<std::size_t>(c.direzione)];
    if (blocco_.size() >= kBlocco)
        svuota();
}

void ScrittoreParziale::riga(std::string_view testo)
{
    blocco_.push_back('R');
    aggiungiTesto(blocco_, testo);
    ++righe_;
    if (blocco_.size() >= kBlocco)
        svuota();
}

// Five bytes that may wait in the block: the next flush or `chiudi` takes them along.
void ScrittoreParziale::intervalloNullo(int istanti)
{
    blocco_.push_back('Z');
    aggiungi(blocco_, static_cast<std::int32_t>(istanti));
}

void ScrittoreParziale::chiudi(ChiusuraParziale c)
{
    // The writer's own counts replace whatever the caller put in these fields, so the close agrees
    // with the records written.
    c.collisioni = collisioni_;
    c.righe = righe_;
    c.perTipo = perTipo_;
    blocco_.push_back('E');
    for (std::int64_t v : {c.Coppie, c.IstantiDaEsaminare, c.IstantiEsaminati, c.collisioni, c.righe})
        aggiungi(blocco_, v);
    for (std::int64_t v : c.perTipo)
        aggiungi(blocco_, v);
    for (double v : {c.AreaLavoroX, c.AreaLavoroY, c.dtFile})
        aggiungi(blocco_, v);
    aggiungi(blocco_, static_cast<std::uint8_t>(c.inFlusso ? 1 : 0));
    // The checksum covers everything up to and including the close. Its own value is appended
    // after the update, and so stays outside the sum.
    somma_.update(blocco_);
    aggiungi(blocco_, somma_.value());
    file_.write(blocco_);
    blocco_.clear();
    file_.commit();
}

LettoreParziale::LettoreParziale(const fs::path& percorso) : percorso_(percorso)
{
    std::error_code ec;
    dimensione_ = fs::file_size(percorso, ec);
    if (ec)
        throw Error(percorso.string(), 0, 0, "cannot read the partial result (" + ec.message() + ")");
    in_.open(percorso, std::ios::binary);
    if (!in_)
        throw Error(percorso.string(), 0, 0, "cannot open the partial result");
    // The size is tested first, so `riempi` runs only when the signature and the version number
    // can both be there; the comma then yields the comparison.
    if (dimensione_ < sizeof kFirma + 4 ||
        (riempi(sizeof kFirma + 4), std::memcmp(buffer_.get(), kFirma, 8) != 0))
        difetto("not a partial result of this program");
    pos_ = sizeof kFirma;
    auto& i = intestazione_;
    i.versioneFormato = leggi<std::uint32_t>();
    // Checked before anything else is parsed, since the fields that follow may be laid out
    // differently in another format version.
    if (i.versioneFormato != VersioneFormatoParziale)
        difetto("a partial result of format version " + std::to_string(i.versioneFormato) +
                "; this program reads version " + std::to_string(VersioneFormatoParziale));
    i.versioneProgramma = testo();
    if (i.versioneProgramma != versioneProgramma())
        difetto("a partial result written by version " + i.versioneProgramma +
                " of the program; this is version " + versioneProgramma());
    const auto n = leggi<std::uint32_t>();
    for (std::uint32_t k = 0; k < n; ++k) {
        std::string nome = testo();
        std::string valore = testo();
        i.impostazioni.emplace_back(std::move(nome), std::move(valore));
    }
    i.file = testo();
    i.NomeDelFile = testo();
    i.escluso = leggi<std::uint8_t>() != 0;
    i.motivo = testo();
}

void LettoreParziale::difetto(const std::string& testo) const
{
    throw Error(percorso_.string(), 0, 0, testo);
}

// Makes at least `n` unread bytes available in one piece from `pos_`, or throws. With 100 bytes
// held, 90 of them taken and 20 wanted, the 10 left move to the front and the file is read in
// behind them. Pointers into the buffer do not survive the call.
void LettoreParziale::riempi(std::size_t n)
{
    if (pieno_ - pos_ >= n)
        return;
    // The bytes not yet taken move to the front, and the file fills the rest of the buffer
    // (not cleared first: it is written over).
    const std::size_t resto = pieno_ - pos_;
    // Reading a whole block at a time keeps small fields from costing a file access each; a text
    // longer than a block makes the buffer grow to its size.
    const std::size_t voluti = std::max(n, kBlocco);
    if (capacita_ < voluti) {
        auto nuovo = std::make_unique_for_overwrite<char[]>(voluti);
        if (resto > 0)
            std::memcpy(nuovo.get(), buffer_.get() + pos_, resto);
        buffer_ = std::move(nuovo);
        capacita_ = voluti;
    } else if (resto > 0) {
        // Source and target can overlap here, which `memcpy` does not allow.
        std::memmove(buffer_.get(), buffer_.get() + pos_, resto);
    }
    pos_ = 0;
    pieno_ = resto;
    const std::uint64_t restano = dimensione_ - letti_;
    // Asking for no more than the file still holds keeps the stream from failing at its end.
    const auto daLeggere = static_cast<std::size_t>(std::min<std::uint64_t>(capacita_ - pieno_, restano));
    in_.read(buffer_.get() + pieno_, static_cast<std::streamsize>(daLeggere));
    const auto presi = static_cast<std::size_t>(in_.gcount());
    pieno_ += presi;
    letti_ += presi;
    if (pieno_ < n)
        difetto("the partial result is cut short");
}

template <class T> T LettoreParziale::leggi()
{
    riempi(sizeof(T));
    char b[sizeof(T)];
    // Copied out byte by byte because `pos_` need not be aligned for `T`.
    std::memcpy(b, buffer_.get() + pos_, sizeof(T));
    pos_ += sizeof(T);
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(b, b + sizeof(T));
    T v;
    std::memcpy(&v, b, sizeof(T));
    return v;
}

std::string LettoreParziale::testo()
{
    const auto n = leggi<std::uint32_t>();
    // A damaged length could ask for up to 4 GiB; it is refused before `riempi` allocates
    // anything.
    if (n > dimensione_)
        difetto("the partial result is damaged (a text longer than the file)");
    riempi(n);
    std::string t(buffer_.get() + pos_, n);
    pos_ += n;
    return t;
}

// Uses a stream of its own, so the position of `prossima` is not disturbed. `prossima` does not
// test the checksum itself.
ChiusuraParziale LettoreParziale::verifica()
{
    if (dimensione_ < kChiusura + 8)
        difetto("the partial result is cut short");
    std::ifstream in(percorso_, std::ios::binary);
    Checksum64 somma;
    std::string blocco(kBlocco, '\0');
    std::uint64_t restano = dimensione_ - 8;
    std::string coda; // the close, the last bytes before the checksum
    while (restano > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(restano, blocco.size()));
        in.read(blocco.data(), static_cast<std::streamsize>(n));
        if (static_cast<std::size_t>(in.gcount()) != n)
            difetto("the partial result is cut short");
        somma.update(std::string_view(blocco.data(), n));
        restano -= n;
        // Keeps the last `kChiusura` (106) bytes seen, even when the close straddles two blocks.
        // If the final block has 50 bytes, they join the 106 kept from the one before, and the
        // oldest 50 are dropped.
        if (n >= kChiusura) {
            coda.assign(blocco.data() + n - kChiusura, kChiusura);
        } else {
            coda.append(blocco.data(), n);
            if (coda.size() > kChiusura)
                coda.erase(0, coda.size() - kChiusura);
        }
    }
    char b[8];
    in.read(b, 8);
    std::uint64_t scritta = 0;
    // Builds the number from the highest byte down, which gives the same value on either byte
    // order.
    for (int k = 7; k >= 0; --k)
        scritta = (scritta << 8) | static_cast<unsigned char>(b[k]);
    if (in.gcount() != 8 || scritta != somma.value())
        difetto("the partial result is damaged (its checksum does not match its contents)");
    if (coda.size() != kChiusura || coda[0] != 'E')
        difetto("the partial result is damaged (no close)");
    // Reads a number at a byte offset of the close; the second argument only supplies the type.
    auto valore = [&coda](std::size_t at, auto tipo) {
        decltype(tipo) v;
        char x[sizeof v];
        std::memcpy(x, coda.data() + at, sizeof v);
        if constexpr (std::endian::native == std::endian::big)
            std::reverse(x, x + sizeof v);
        std::memcpy(&v, x, sizeof v);
        return v;
    };
    ChiusuraParziale c;
    // Offsets follow the order written by `chiudi`: the tag at 0, ten i64 from 1 to 80, three f64
    // from 81 to 104, and the flag at 105.
    c.Coppie = valore(1, std::int64_t{});
    c.IstantiDaEsaminare = valore(9, std::int64_t{});
    c.IstantiEsaminati = valore(17, std::int64_t{});
    c.collisioni = valore(25, std::int64_t{});
    c.righe = valore(33, std::int64_t{});
    for (std::size_t k = 0; k < c.perTipo.size(); ++k)
        c.perTipo[k] = valore(41 + 8 * k, std::int64_t{});
    c.AreaLavoroX = valore(81, double{});
    c.AreaLavoroY = valore(89, double{});
    c.dtFile = valore(97, double{});
    c.inFlusso = valore(105, std::uint8_t{}) != 0;
    return c;
}

// Fills only the fields that belong to the record's kind, so `v.tipo` tells which are current when
// the caller reuses `v`. After false the close's tag has been consumed, and a further call would
// take its numbers for records.
bool LettoreParziale::prossima(VoceParziale& v)
{
    const auto tipo = leggi<char>();
    switch (tipo) {
    case 'C': {
        const auto bit = leggi<std::uint8_t>();
        auto& c = v.collisione;
        v.tipo = VoceParziale::Collisione;
        // Two bits can also hold 3, which stands for no direction, so the value is tested before
        // the cast.
        if ((bit & 3u) > 2u)
            difetto("the partial result is damaged (a collision of no direction)");
        c.direzione = static_cast<Direzione>(bit & 3u);
        c.ostacolo = (bit & 4u) != 0;
        c.elastico = (bit & 8u) != 0;
        c.centro.X = leggi<float>();
        c.centro.Y = leggi<float>();
        c.energia = leggi<double>();
        c.diffVettVelocita = leggi<double>();
        c.distrazione = leggi<float>();
        for (float& p : c.probabilita)
            p = leggi<float>();
        if (!c.ostacolo) {
            c.gravita = leggi<float>();
            c.energiaEsame = leggi<float>();
            c.energiaColliso = leggi<float>();
        } else {
            // Cleared because `v` may still carry the values of an earlier collision between
            // vehicles.
            c.gravita = c.energiaEsame = c.energiaColliso = 0.0f;
        }
        return true;
    }
    case 'R':
        v.tipo = VoceParziale::Riga;
        v.riga = testo();
        return true;
    case 'Z':
        v.tipo = VoceParziale::IntervalloNullo;
        v.istanti = leggi<std::int32_t>();
        return true;
    case 'E':
        return false;
    default:
        difetto("the partial result is damaged (an unknown record)");
    }
}

} // namespace core
