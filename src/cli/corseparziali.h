#pragma once

#include "cli/opzionibatch.h"

#include <ostream>

namespace batch {

/// Refuses (UsageError) --partial and --jobs where they do not apply: a partial result is of one
/// trajectory file of a combined run, --jobs runs a combined run.
void controllaCorseParziali(const Opzioni& o);

/// --partial OUT FILE: analyses FILE as a dataset of the combined run of its folder and writes its
/// partial result. Exit code 0, 1 on failure, 130 when interrupted (nothing written).
int corsaParziale(const Opzioni& o, core::FormatoTraiettorie formato, std::ostream& err);

/// --jobs N: the combined run computed as the partial results of its datasets, N at a time on
/// threads of their own, merged at the end into the same files as the run one dataset at a time.
int corsaInParallelo(const Opzioni& o, core::FormatoTraiettorie formato, std::ostream& out,
                     std::ostream& err);

} // namespace batch
