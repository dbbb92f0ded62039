#pragma once

#include "core/io/flussotraiettorie.h"
#include "core/model/dataset.h"
#include "core/text/numberformat.h"

#include <filesystem>
#include <memory>

namespace core {

/// A trajectory text file read while it is analysed (see `FlussoTraiettorie`).
class FlussoCorvina final : public FlussoTraiettorie {
public:
    /// Opens `percorso`: sets what `CaricaTraiettorieCorvina` sets before reading, reads the
    /// header and lays out the instants. Null when the times cannot be laid out by the quick
    /// pass (a cell that does not convert, a short line...): the file is then best loaded whole,
    /// which reports the fault. Throws core::Error as the loader does for the header.
    static std::unique_ptr<FlussoCorvina> apri(Dataset& dataset, NumberFormat& formato,
                                               const std::filesystem::path& percorso,
                                               const OpzioniCaricamento& opzioni = {});
    ~FlussoCorvina() override;

    std::size_t istanti() const override;
    double tempo(std::size_t k) const override;
    /// Throws core::Error as the loader does for a line that does not convert.
    void leggiFino(std::size_t k) override;
    void rilascia(std::size_t k) override;
    EsitoCaricamento finisci() override;

private:
    struct Stato;
    explicit FlussoCorvina(std::unique_ptr<Stato> stato);
    std::unique_ptr<Stato> stato_;
};

} // namespace core
