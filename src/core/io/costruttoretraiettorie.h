#pragma once

#include "core/model/dataset.h"
#include "core/text/numberformat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

/// What a successful load has to tell the user besides the table itself.
struct EsitoCaricamento {
    /// "ATTENZIONE.\r\nProblema tra gli intervalli: <t_k>...<t_k-1>" when two consecutive
    /// instants are further apart than the time step; empty otherwise.
    std::string avvisoIntervallo;
};

/// The frame into which a loader that moves a file's positions (the comma-separated trajectory
/// files, whose Y grows upward) brings them: X + `OffsetX`; Y turned downward as 1 000 000 - (Y +
/// `OffsetY`), then moved so that a corner Y of `MinCY` lands at 20 m. A file alone takes it from
/// its own minima; the files of one combined run share one, so that the same road lies at the
/// same place on the maps whichever file it comes from.
struct Cornice {
    float OffsetX = 0.0f; ///< m
    float OffsetY = 0.0f; ///< m
    float MinCY = 0.0f;   ///< smallest corner Y, m, after the turn
};

/// What the caller of a trajectory load decides.
struct OpzioniCaricamento {
    /// The load sets `CartellaDelFile` and `Lista_File` from the file's folder (not during a
    /// combined multiple run, which keeps its own list).
    bool aggiornaCartella = true;
    /// The frame of the run, for the formats that move positions; none: the file's own.
    std::optional<Cornice> cornice;
};

/// The margins added to the largest corner X and Y to make the working area, m.
inline constexpr double kMargineAreaX = 10.0;
inline constexpr double kMargineAreaY = 20.0;

/// A layout that needs more instants than this comes from times that make no sense (a tiny
/// step followed by a huge time); refusing it beats running out of memory.
inline constexpr double kMaxIstanti = 20'000'000.0;
/// Nor may the times leave more empty instants than this in a row (before the first time or in a
/// gap): each holds a placeholder, so a short file could otherwise fill the memory.
inline constexpr double kMassimoIstantiVuoti = 1'000'000.0;

/// How the times of the data lines lay out in instants of `dt`. Times are compared with a
/// tolerance: adding a step such as 0.1 again and again drifts (eight additions give
/// 0.7999999999999999), and an exact comparison would then split one time of the file into
/// two instants. Every loader, and the quick layout pass of a streamed read, share it, so all
/// find the same instants.
class Disposizione {
public:
    explicit Disposizione(double dt) : dt_(dt), eps_(dt * 1e-6) {}

    double eps() const { return eps_; }
    /// Time of the last instant opened, s.
    double corrente() const { return corrente_; }

    /// The empty instants before a first time t0 (one per step from 0 while below t0).
    std::int64_t iniziali(double t0) const
    {
        std::int64_t n = 0;
        for (double t = 0.0; t0 > t + eps_; t += dt_)
            ++n;
        return n;
    }

    /// The instants a line of time t opens, the line joining the last of them (0: it joins the
    /// current instant). `controlla(passi)` sees the rough count first and may throw.
    template <class Controllo> std::int64_t apre(double t, Controllo&& controlla)
    {
        if (prima_) {
            prima_ = false;
            corrente_ = apertura_ = t;
            return 1;
        }
        // A time off the grid (1.2 after 0.5 with a step of 0.5) lands in the instant of 1.0;
        // the further lines of that same time must join it, not open 1.5.
        if (!(t > corrente_ + eps_ && t > apertura_ + eps_))
            return 0;
        controlla((t - corrente_) / dt_);
        std::int64_t n = 0;
        do {
            corrente_ += dt_;
            ++n;
        } while (!(corrente_ + dt_ > t + eps_));
        apertura_ = t;
        return n;
    }

private:
    double dt_;
    double eps_;
    double corrente_ = 0.0; // time of the last instant, advanced by repeated addition of the step
    double apertura_ = 0.0; // time of the line that opened the last instant
    bool prima_ = true;
};

/// The half of a trajectory load that does not depend on the file's format: every loader reads
/// its lines and hands each observation here, in file order. It lays the times out in instants
/// (with the tolerance of `Disposizione`), gives empty instants their "-1" placeholder, corrects
/// headings into 0..360, computes the corners' extremes, fills in missing masses, grows the
/// working area, checks the intervals between instants and adds the working area's margins at
/// the end.
class CostruttoreTraiettorie {
public:
    /// Empties the dataset's table and working area; `dt` (> 0) is the file's time step, s.
    /// `origine` names the source in errors; `formato` prints the numbers of messages.
    CostruttoreTraiettorie(Dataset& dataset, const NumberFormat& formato, std::string origine, double dt);

    /// The empty instants before a first time `t0` (s), for a file whose times start later than
    /// 0. Throws core::Error at line `riga`, column `colonna` when they are too many (more than
    /// `kMassimoIstantiVuoti`).
    void iniziali(double t0, long riga, long colonna);
    /// A data line of time `t` (s) comes next: opens the instants it needs. Throws core::Error
    /// at line `riga`, column `colonna` when the layout would need too many instants, or more
    /// than `kMassimoIstantiVuoti` empty ones before it.
    void tempo(double t, long riga, long colonna);
    /// Adds the observation `v` with key `chiave` to the last instant: heading corrected, corner
    /// extremes computed, mass filled in from the footprint when 0, working area grown. Details
    /// of the entry may be set on the table afterwards.
    Veicolo& aggiungi(std::string_view chiave, const Veicolo& v);
    /// For a streamed read: the instants must come out at the times `tempi` laid out beforehand
    /// (null: no check). The vector must outlive the builder.
    void attendi(const std::vector<double>* tempi) { tempiAttesi_ = tempi; }
    /// Number of instants so far.
    std::size_t istanti() const { return dataset_.traiettorie.size(); }
    /// The smallest corner Y of the observations added so far (1e9 when none), m.
    float minimoY() const { return minimoY_; }
    /// Calls `f(Veicolo&)` on every observation added so far, in table order (placeholders are
    /// not visited). What it changes in the corners counts once `spostaVerticale` has run.
    template <class F> void perOgniOsservazione(F&& f)
    {
        Traiettorie& tab = dataset_.traiettorie;
        for (std::size_t k = 0; k < tab.size(); ++k)
            if (conVeicoli_[k])
                for (Veicolo& v : tab.istante(k))
                    f(v);
    }
    /// Moves every observation added so far vertically, each corner Y becoming Y - `da` + `a` in
    /// single precision, then computes their extremes and the working area again. Placeholders
    /// stay where they are.
    void spostaVerticale(float da, double a);
    /// Gives the last instant its placeholder when it has none (after a failure, so that what
    /// was built can be read).
    void interrompi();
    /// Ends the table: the last instant's placeholder and interval check, the margins of the
    /// working area (+10 m in X, +20 m in Y).
    EsitoCaricamento completa();

private:
    void apriIstante();
    void estendiArea(Veicolo& v);
    void istanteCompleto(std::size_t k);
    void controllaIstanti(double daAggiungere, long riga, long colonna) const;
    /// Refuses more than `kMassimoIstantiVuoti` empty instants before time `a`, after time `*da`
    /// (null: before the first time).
    void controllaVuoti(double vuoti, const double* da, double a, long riga, long colonna) const;

    Dataset& dataset_;
    const NumberFormat& f_;
    std::string origine_;
    double dt_;
    Disposizione disposizione_;
    const std::vector<double>* tempiAttesi_ = nullptr;
    double tempoPrecedente_ = 0.0;
    float minimoY_ = 1e9f;
    std::vector<bool> conVeicoli_; // per instant: an observation was added to it
    EsitoCaricamento esito_;
};

} // namespace core
