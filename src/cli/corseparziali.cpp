/*
 * Computes a combined run in pieces: either the partial result of one dataset, or those of the
 * whole run on several threads followed by their merge. Both paths list the files, set up a model
 * and load the network, then derive the common frame and the recorded settings, because each step
 * feeds the next. In the parallel path the workers share the frame, the settings and a stop flag,
 * and write their parts into a temporary folder. They are joined before their messages are printed
 * and the parts are merged.
 */
#include "cli/corseparziali.h"

#include "cli/ospitecomando.h"
#include "cli/terminale.h"
#include "core/analysis/motore.h"
#include "core/analysis/unioneparziali.h"
#include "core/io/caricatraiettorie.h"
#include "core/support/error.h"
#include "core/support/stopwatch.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace batch {

namespace fs = std::filesystem;

namespace {

/// The batch command reads each dataset while it analyses it (see `OspiteComando`).
constexpr std::size_t kVociPerFetta = 100'000;

/// The frame that the combined run of `files` gives the positions (formats whose loader moves them).
std::optional<core::Cornice> corniceDellaCorsa(const core::Modello& m, const std::vector<fs::path>& files,
                                               core::Feedback& feedback)
{
    // The entries left out are reported by the run itself.
    const core::FileDellaCorsa corsa =
        core::fileDellaCorsa(m.dataset.TipoFileinput, files, core::silentFeedback());
    return core::corniceComune(m.dataset, m.dataset.TipoFileinput, corsa.files, feedback);
}

/// The feedback of one dataset analysed among others: stopped by Ctrl+C or by the failure of
/// another; its messages kept to be printed in dataset order.
class FeedbackLavoro : public core::Feedback {
public:
    // Keeps a reference, so the flag must outlive this object; in `corsaInParallelo` it is a local
    // that lasts until the workers are joined.
    explicit FeedbackLavoro(const std::atomic<bool>& fermo) : fermo_(fermo) {}
    bool canceled() const override { return interrupted() || fermo_.load(); }
    void message(core::Severity, std::string_view text) override { messaggi.emplace_back(text); }
    std::vector<std::string> messaggi;

private:
    const std::atomic<bool>& fermo_;
};

/// A temporary folder removed with everything in it at the end.
class CartellaTemporanea {
public:
    CartellaTemporanea()
    {
        std::string modello = (fs::temp_directory_path() / "sonnambulo-jobs-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and `modello`
        // holds the real folder name only once it has succeeded. When it fails there is no folder
        // to remove, and the destructor does not run for an object whose constructor threw.
        if (!mkdtemp(modello.data()))
            throw core::Error(modello, 0, 0, "cannot create a temporary folder");
        percorso_ = modello;
    }
    ~CartellaTemporanea()
    {
        // The overload with an error code is used because an exception leaving a destructor would
        // end the program.
        std::error_code ec;
        fs::remove_all(percorso_, ec);
    }
    // Two copies would own the same folder, and the first one destroyed would remove the parts the
    // other still needs.
    CartellaTemporanea(const CartellaTemporanea&) = delete;
    CartellaTemporanea& operator=(const CartellaTemporanea&) = delete;
    const fs::path& percorso() const { return percorso_; }

private:
    fs::path percorso_;
};

} // namespace

void controllaCorseParziali(const Opzioni& o)
{
    if (!o.parziale.empty()) {
        if (o.percorsi.size() != 1 || fs::is_directory(o.percorsi.front()))
            throw UsageError("--partial takes one trajectory file");
        // `date` holds the names cut at the '=', so `--out=dir` and `--out dir` are both caught.
        // `--jobs 1` is refused here too: what counts is that the option was typed, not its value.
        for (const char* escluse : {"--individually", "--out", "--export-ssam", "--export-sumo", "--jobs"})
            if (o.date.count(escluse))
                throw UsageError(std::string("--partial does not go with ") + escluse);
    }
    // The value decides here, not the presence of the option: `--jobs 1 --individually` passes,
    // `--jobs 2 --individually` does not.
    if (o.jobs > 1)
        for (const char* escluse : {"--individually", "--export-ssam", "--export-sumo"})
            if (o.date.count(escluse))
                throw UsageError(std::string("--jobs runs a combined run: it does not go with ") + escluse);
}

int corsaParziale(const Opzioni& o, core::FormatoTraiettorie formato, std::ostream& err)
{
    const InterruptGuard ctrlC;
    TerminalFeedback feedback(err);
    try {
        const std::vector<fs::path> files = fileDaAnalizzare(o.percorsi, formato);
        core::Modello modello;
        impostaModello(modello, o, formato);
        caricaRete(modello, o, feedback);
        // A dataset's positions are those of the combined run of its folder.
        const fs::path file = files.front();
        std::optional<core::Cornice> cornice;
        if (formato != core::FormatoTraiettorie::Corvina) {
            // A bare name such as `a.csv` has an empty parent path, which names no folder, so the
            // current folder is listed instead.
            const fs::path cartella = file.parent_path().empty() ? fs::path(".") : file.parent_path();
            cornice = corniceDellaCorsa(modello, fileDaAnalizzare({cartella.string()}, formato), feedback);
        }
        const core::VociImpostazioni voci = vociDellaCorsa(modello, o, cornice);
        // A false return means the analysis was stopped; failures arrive as exceptions and end in
        // the handler below.
        if (!core::ScriviParziale(modello, file, cornice, voci, o.parziale, kVociPerFetta, feedback)) {
            err << "sonnambulo-batch: interrupted; no partial result written\n";
            return 130;
        }
        return 0;
    } catch (const std::exception& e) {
        err << "sonnambulo-batch: " << e.what() << "\n";
        return 1;
    }
}

int corsaInParallelo(const Opzioni& o, core::FormatoTraiettorie formato, std::ostream& out, std::ostream& err)
{
    const InterruptGuard ctrlC;
    TerminalFeedback feedback(err);
    try {
        const core::Stopwatch orologio;
        const std::vector<fs::path> files = fileDaAnalizzare(o.percorsi, formato);
        core::Modello modello;
        impostaModello(modello, o, formato);
        caricaRete(modello, o, feedback);
        const std::optional<core::Cornice> cornice = corniceDellaCorsa(modello, files, feedback);
        const core::VociImpostazioni voci = vociDellaCorsa(modello, o, cornice);
        // Declared inside the try block so that the folder goes on early returns and exceptions
        // alike, yet lasts until the merge has read the parts.
        const CartellaTemporanea temporanea;
        std::vector<fs::path> parziali;
        // Parts are named by position (0.part, 1.part), so datasets of the same name from
        // different folders do not overwrite each other, and `parziali[k]` stays paired with
        // `files[k]`.
        for (std::size_t k = 0; k < files.size(); ++k)
            parziali.push_back(temporanea.percorso() / (std::to_string(k) + ".part"));

        // Each worker takes the next dataset; the first failure (in dataset order) stops the others.
        std::atomic<std::size_t> prossimo{0};
        std::atomic<bool> fermo{false};
        std::vector<std::vector<std::string>> messaggi(files.size());
        std::vector<std::string> errori(files.size());
        // Workers write different elements at the same time. That is allowed for a vector of char,
        // but not for a vector of bool, whose elements share bytes.
        std::vector<char> fatti(files.size(), 0);
        std::mutex avanzamento;
        std::size_t finiti = 0;
        // Each dataset's scan keeps to its worker's thread: the workers already fill the cores, and
        // scans that split their instants among all the cores would only contend for them.
        auto lavora = [&] {
            // The atomic increment hands each index to one worker, so the slots at `k` in the
            // result vectors need no lock. The stop flag is read before a dataset begins; one
            // already under way sees it through `canceled()`.
            for (std::size_t k = prossimo++; k < files.size() && !fermo; k = prossimo++) {
                FeedbackLavoro f(fermo);
                try {
                    // Loading writes into the model, so each dataset gets its own; only `cornice`
                    // and `voci`, which are const, are shared between the threads.
                    core::Modello m;
                    impostaModello(m, o, formato);
                    caricaRete(m, o, f);
                    core::SuUnSoloFilo([&] {
                        fatti[k] =
                            core::ScriviParziale(m, files[k], cornice, voci, parziali[k], kVociPerFetta, f);
                    });
                } catch (const std::exception& e) {
                    errori[k] = e.what();
                    fermo = true;
                }
                messaggi[k] = std::move(f.messaggi);
                // The lock covers both the counter and the call, since the workers share one
                // `feedback`; without it, counts could be lost or reported out of order.
                const std::lock_guard<std::mutex> blocco(avanzamento);
                feedback.progress(static_cast<std::int64_t>(++finiti),
                                  static_cast<std::int64_t>(files.size()));
            }
        };
        // The calling thread is a worker too: with `--jobs 8` and 3 files there are 3 workers, of
        // which 2 are new threads.
        const std::size_t lavoratori = std::min<std::size_t>(static_cast<std::size_t>(o.jobs), files.size());
        std::vector<std::thread> fili;
        for (std::size_t t = 1; t < lavoratori; ++t)
            fili.emplace_back(lavora);
        lavora();
        for (auto& f : fili)
            f.join();
        // Messages come out in dataset order whatever order the workers finished in. Printing ends
        // at the lowest-numbered dataset that failed, even if a later one failed first.
        for (std::size_t k = 0; k < files.size(); ++k) {
            for (const auto& m : messaggi[k])
                err << m << '\n';
            if (!errori[k].empty()) {
                err << "sonnambulo-batch: " << errori[k] << "\n";
                return 1;
            }
        }
        // No error was recorded if this point is reached, so a dataset still at 0 was stopped or
        // never begun. Merging without it would give an incomplete run.
        if (interrupted() || std::find(fatti.begin(), fatti.end(), 0) != fatti.end()) {
            err << "sonnambulo-batch: interrupted; nothing written\n";
            return 130;
        }
        if (o.tempi)
            printTiming(err, "partials", orologio.seconds());

        const core::Stopwatch orologioUnione;
        const core::ParzialiVerificati verificati = core::verificaParziali(parziali, files.size(), true);
        // Without `--out` the results go beside the first file; its parent path is empty for a
        // bare name, and the merge call then uses the current folder.
        const fs::path cartella =
            o.cartellaUscita.empty() ? files.front().parent_path() : fs::path(o.cartellaUscita);
        OspiteComando ospite(out, err, false);
        core::UnisciParziali(modello, verificati, cartella.empty() ? fs::path(".") : cartella, ospite,
                             feedback);
        if (o.tempi) {
            printTiming(err, "merge", orologioUnione.seconds());
            printTiming(err, "total", orologio.seconds());
        }
        return 0;
    } catch (const std::exception& e) {
        err << "sonnambulo-batch: " << e.what() << "\n";
        return 1;
    }
}

} // namespace batch
