#pragma once

#include "core/io/flussotraiettorie.h"
#include "core/model/dataset.h"
#include "core/support/feedback.h"
#include "core/text/numberformat.h"

#include <filesystem>
#include <memory>

namespace core {

/// A floating-car-data file read while it is analysed (see `FlussoTraiettorie`): the file's
/// timesteps come in time order, so it is read a block at a time while the instants already read
/// are analysed and released.
class FlussoSumo final : public FlussoTraiettorie {
public:
    /// Opens `percorso`: sets what `CaricaTraiettorieSumo` sets before reading, then checks the
    /// whole file and lays out its instants in a first pass (so a faulty file is refused before
    /// anything of it is analysed); the types it names that are not known go to `feedback` in
    /// one warning. Throws core::Error as the loader does.
    static std::unique_ptr<FlussoSumo> apri(Dataset& dataset, NumberFormat& formato,
                                            const std::filesystem::path& percorso,
                                            const OpzioniCaricamento& opzioni = {},
                                            Feedback& feedback = silentFeedback());
    ~FlussoSumo() override;

    std::size_t istanti() const override;
    double tempo(std::size_t k) const override;
    void leggiFino(std::size_t k) override;
    void rilascia(std::size_t k) override;
    EsitoCaricamento finisci() override;

private:
    struct Stato;
    explicit FlussoSumo(std::unique_ptr<Stato> stato);
    std::unique_ptr<Stato> stato_;
};

} // namespace core
