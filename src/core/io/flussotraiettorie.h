#pragma once

#include "core/io/costruttoretraiettorie.h"
#include "core/model/flussoistanti.h"

#include <cstddef>

namespace core {

/// A trajectory file read a window of instants at a time while it is analysed (see
/// `EseguiAnalisi`): the same table as a whole load gives, the same errors, but only the
/// instants still needed stay in memory. A quick first pass over the times lays out the
/// instants of the whole file.
class FlussoTraiettorie : public FlussoIstanti {
public:
    std::size_t vociPerFetta() const override { return vociPerFetta_; }
    void impostaVociPerFetta(std::size_t n) { vociPerFetta_ = n; }
    /// Reads the rest of the file (the working area covers it all), checks it against the
    /// layout and empties the table. Throws core::Error as `leggiFino`.
    virtual EsitoCaricamento finisci() = 0;
    /// Wall time spent reading the file so far, s.
    double secondi() const { return secondi_; }

protected:
    double secondi_ = 0.0;

private:
    std::size_t vociPerFetta_ = 100'000;
};

} // namespace core
