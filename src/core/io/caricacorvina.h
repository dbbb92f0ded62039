#pragma once

#include "core/model/flussoistanti.h"
#include "core/model/modello.h"
#include "core/support/feedback.h"

#include <filesystem>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace core {

/// The verbatim message of a trajectory file without the "identificativo" column.
inline constexpr std::string_view kMessaggioColonneMancanti =
    "Manca una delle colonne necessarie:\r\nidentificativo,Velocita\r\nVehicle_Corner_TopLeft_X,"
    "Vehicle_Corner_TopLeft_Y\r\nVehicle_Width\tVehicle_Height,Vehicle_RotationAn\r\nVehicle_Corner_TopRight_"
    "X,"
    "Vehicle_Corner_TopRight_Y,Vehicle_Corner_BottomRight_X,Vehicle_Corner_BottomRight_Y,"
    "Vehicle_Corner_BottomLeft_X,Vehicle_Corner_BottomLeft_Y";

/// What a successful load has to tell the user besides the table itself.
struct EsitoCaricamento {
    /// "ATTENZIONE.\r\nProblema tra gli intervalli: <t_k>...<t_k-1>" when two consecutive
    /// instants are further apart than the time step; empty otherwise.
    std::string avvisoIntervallo;
};

/// Loads a trajectory text file (tab-separated, UTF-8) into `modello.dataset.traiettorie`.
/// Sets the decimal separator to ',', `NomeDelFile`, `dtFile`, the working area and, unless a
/// combined multiple run is going on (`AnalisiMultipla` and not individually),
/// `CartellaDelFile` and `Lista_File` ("*.txt" entries of the folder, sorted by name).
/// The fields the analysis does not read are not kept in memory: `Traiettorie::dettagli` re-reads
/// them from the file when asked.
/// Throws core::Error: the missing-column message above (table left empty), or an error naming
/// file, line and column for a line that does not convert (the instants built so far stay),
/// or for a file whose times cannot be laid out in instants.
EsitoCaricamento CaricaTraiettorieCorvina(Modello& modello, const std::filesystem::path& percorso,
                                          Feedback& feedback = silentFeedback());

/// The same from a stream (the table, `dtFile`, the working area and the separator only;
/// `origine` names the source in errors). The stream is read twice, so it should be seekable;
/// any other stream is first copied whole.
EsitoCaricamento CaricaTraiettorieCorvina(Modello& modello, std::istream& in, const std::string& origine,
                                          Feedback& feedback = silentFeedback());

/// A trajectory file read a window of instants at a time while it is analysed (see
/// `EseguiAnalisi`): the same table as `CaricaTraiettorieCorvina` gives, the same errors, but
/// only the instants still needed stay in memory. A quick first pass over the times lays out the
/// instants of the whole file.
class FlussoCorvina final : public FlussoIstanti {
public:
    /// Opens `percorso`: sets what `CaricaTraiettorieCorvina` sets before reading, reads the
    /// header and lays out the instants. Null when the times cannot be laid out by the quick
    /// pass (a cell that does not convert, a short line...): the file is then best loaded whole,
    /// which reports the fault. Throws core::Error as the loader does for the header.
    static std::unique_ptr<FlussoCorvina> apri(Modello& modello, const std::filesystem::path& percorso);
    ~FlussoCorvina() override;

    std::size_t istanti() const override;
    double tempo(std::size_t k) const override;
    /// Throws core::Error as the loader does for a line that does not convert.
    void leggiFino(std::size_t k) override;
    void rilascia(std::size_t k) override;
    std::size_t vociPerFetta() const override { return vociPerFetta_; }
    void impostaVociPerFetta(std::size_t n) { vociPerFetta_ = n; }
    /// Reads the rest of the file (the working area covers it all), checks it against the
    /// layout and empties the table. Throws core::Error as `leggiFino`.
    EsitoCaricamento finisci();
    /// Wall time spent reading the file so far, s.
    double secondi() const { return secondi_; }

private:
    struct Stato;
    explicit FlussoCorvina(std::unique_ptr<Stato> stato);
    std::unique_ptr<Stato> stato_;
    double secondi_ = 0.0;
    std::size_t vociPerFetta_ = 100'000;
};

/// Names (no folder) of the entries of `cartella` matching a pattern such as "*.txt" or
/// "*.csv" (case-sensitive, as the file system spells them), sorted by name.
std::vector<std::string> CaricaListaFile(const std::filesystem::path& cartella, std::string_view pattern);

/// `NomeDelFile` of a path: the file name without folder and without its last four characters.
std::string nomeDelFile(const std::filesystem::path& percorso);

} // namespace core
