#pragma once

#include "core/analysis/analisi.h"
#include "core/support/checksum.h"
#include "core/text/textfile.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace core {

/// The partial result of one dataset of a combined run: what the combined run takes from that
/// dataset, so that the partials of a folder's datasets, analysed apart, merge into the files
/// the combined run writes.
///
/// Layout (numbers little-endian, texts as a u32 byte count and the bytes):
///   "SNBPART" and a zero byte; u32 format version (`VersioneFormatoParziale`); text program
///   version; u32 number of settings, then each as two texts (name, value); text file name;
///   text dataset name (`NomeDelFile`); u8 left out (the file holds no trajectories), then
///   the text of why.
///   Records, in scan order, each led by one byte:
///     'C' a counted collision: u8 direction (bits 0-1), obstacle (bit 2), giving way (bit 3);
///         f32 centre X, Y; f64 energy; f64 speed-vector difference; f32 distraction time; the
///         four f32 injury probabilities (`CollisioneContata::probabilita`); and
///         for a vehicle-vehicle one f32 severity, energy of the examined vehicle, of the one hit;
///     'R' a row of the individual collisions table: text;
///     'Z' the two middle instants have one time: i32 instants.
///   'E' the close: i64 pairs, i64 instants to examine, i64 instants examined, i64 collisions,
///   i64 rows, i64 collisions straight on, veering left, veering right, with obstacles that give
///   way, with rigid ones; f64 working area X, Y (m), f64 time step (s), u8 read while analysed.
///   u64 `Checksum64` of every byte before it.
inline constexpr std::uint32_t VersioneFormatoParziale = 2;

/// The version of the program, written in every partial: partials of another version are refused.
std::string versioneProgramma();

/// The settings of a partial, by name, in a fixed order.
using VociImpostazioni = std::vector<std::pair<std::string, std::string>>;

struct IntestazioneParziale {
    std::uint32_t versioneFormato = VersioneFormatoParziale;
    std::string versioneProgramma;
    VociImpostazioni impostazioni;
    std::string file;        ///< the dataset's file name, without folder
    std::string NomeDelFile; ///< the dataset's name in the run's outputs
    bool escluso = false;    ///< a folder entry that holds no trajectories, left out of the run
    std::string motivo;      ///< why it is left out
};

struct ChiusuraParziale {
    std::int64_t Coppie = 0;
    std::int64_t IstantiDaEsaminare = 0, IstantiEsaminati = 0;
    std::int64_t collisioni = 0, righe = 0;
    /// Counted collisions by kind: FR, SX, DX, elastic obstacles, rigid obstacles.
    std::array<std::int64_t, 5> perTipo{};
    double AreaLavoroX = 0.0, AreaLavoroY = 0.0; ///< m
    double dtFile = 0.0;                         ///< s
    bool inFlusso = false;
};

/// Writes a partial as its records come (a megabyte in memory at most), into place only at
/// `chiudi` (see `AtomicFileWriter`). Throws core::Error naming the file.
class ScrittoreParziale {
public:
    ScrittoreParziale(const std::filesystem::path& percorso, const IntestazioneParziale& intestazione);
    void collisione(const CollisioneContata& c);
    void riga(std::string_view testo);
    void intervalloNullo(int istanti);
    /// Writes the close and the checksum and puts the file in place; nothing may follow.
    void chiudi(ChiusuraParziale chiusura);

private:
    void scrivi(std::string_view byte);
    void svuota();

    std::filesystem::path percorso_;
    AtomicFileWriter file_;
    std::string blocco_;
    Checksum64 somma_;
    std::int64_t collisioni_ = 0, righe_ = 0;
    std::array<std::int64_t, 5> perTipo_{};
};

/// One record of a partial's body.
struct VoceParziale {
    enum Tipo { Collisione, Riga, IntervalloNullo } tipo = Collisione;
    CollisioneContata collisione;
    std::string riga;
    int istanti = 0;
};

/// Reads a partial. Every fault throws core::Error naming the file: not a partial, another
/// format or program version, damaged (checksum), cut short.
class LettoreParziale {
public:
    /// Opens the file and reads its header.
    explicit LettoreParziale(const std::filesystem::path& percorso);
    const IntestazioneParziale& intestazione() const { return intestazione_; }
    /// Reads the whole file once to check its checksum, and returns its close.
    ChiusuraParziale verifica();
    /// The next record of the body, after the header; false at the close.
    bool prossima(VoceParziale& voce);

private:
    void riempi(std::size_t n);
    template <class T> T leggi();
    std::string testo();
    [[noreturn]] void difetto(const std::string& testo) const;

    std::filesystem::path percorso_;
    std::ifstream in_;
    std::uint64_t dimensione_ = 0;
    std::uint64_t letti_ = 0; ///< bytes of the file consumed
    std::unique_ptr<char[]> buffer_;
    std::size_t capacita_ = 0; ///< bytes of room in the buffer
    std::size_t pieno_ = 0;    ///< bytes of the file in the buffer
    std::size_t pos_ = 0;      ///< bytes of the buffer taken
    IntestazioneParziale intestazione_;
};

} // namespace core
