#pragma once

#include "core/io/costruttoretraiettorie.h"
#include "core/io/flussotraiettorie.h"
#include "core/model/dataset.h"
#include "core/support/feedback.h"
#include "core/text/numberformat.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace core {

/// Loads the trajectory file `percorso` of format `formato` into `dataset` (see the loader of
/// each format for what it sets and throws). A load that throws leaves its error in
/// `Dataset::erroreCaricamento`, so that what it built is not analysed.
EsitoCaricamento caricaTraiettorie(Dataset& dataset, NumberFormat& formato, FormatoTraiettorie tipo,
                                   const std::filesystem::path& percorso, const OpzioniCaricamento& opzioni,
                                   Feedback& feedback = silentFeedback());

/// The one frame of a combined run over `files` for a format whose loader moves the positions
/// into a frame of its own (see `Cornice`); none for a format that keeps the file's positions.
/// Reads the files quickly; throws core::Error as the loader does.
std::optional<Cornice> corniceComune(FormatoTraiettorie tipo, const std::vector<std::filesystem::path>& files,
                                     Feedback& feedback = silentFeedback());
/// The same for the datasets of `dataset`'s scenario (the simulator's trajectory files take the
/// frame of the network read, when there is one).
std::optional<Cornice> corniceComune(const Dataset& dataset, FormatoTraiettorie tipo,
                                     const std::vector<std::filesystem::path>& files,
                                     Feedback& feedback = silentFeedback());

/// Opens `percorso` to be read while it is analysed. Null when its format cannot be read that
/// way, or when this file's times cannot be laid out beforehand: it is then loaded whole.
/// Throws core::Error as the loader does for the file's header. `feedback` gets the warnings and
/// the progress of a first pass over the file, for the formats that make one.
std::unique_ptr<FlussoTraiettorie> apriFlusso(Dataset& dataset, NumberFormat& formato,
                                              FormatoTraiettorie tipo, const std::filesystem::path& percorso,
                                              const OpzioniCaricamento& opzioni,
                                              Feedback& feedback = silentFeedback());

} // namespace core
