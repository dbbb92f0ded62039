/*
 * Keeps a table row as one tab-joined string: the builder joins the cells, and reading a column
 * counts tabs. A default row stores nothing and borrows one shared line of separators.
 */
#include "core/model/rigatabella.h"

#include <ostream>

namespace core {

namespace {

/// The line of a row of empty cells: only the separators.
const std::string& lineaVuota()
{
    // 38 cells need 37 tabs; static, so linea() can return a reference to it.
    static const std::string vuota(RigaTabella::kColonne - 1, '\t');
    return vuota;
}

} // namespace

std::string_view RigaTabella::operator[](std::size_t col) const
{
    if (linea_.empty() || col >= kColonne)
        return {};
    const std::string_view l = linea_;
    // Each pass steps past one tab: with one-letter cells, column 2 starts at 4.
    std::size_t inizio = 0;
    for (std::size_t k = 0; k < col; ++k) {
        inizio = l.find('\t', inizio);
        if (inizio == std::string_view::npos)
            return {};
        ++inizio;
    }
    const std::size_t fine = l.find('\t', inizio);
    // The last column has no tab after it and runs to the end.
    return l.substr(inizio, fine == std::string_view::npos ? std::string_view::npos : fine - inizio);
}

const std::string& RigaTabella::linea() const
{
    return linea_.empty() ? lineaVuota() : linea_;
}

RigaTabella RigaTabella::Costruttore::componi()
{
    // Counts the separators first, so the reserve covers the whole line.
    std::size_t lunghezza = kColonne - 1;
    for (const auto& c : celle_)
        lunghezza += c.size();
    RigaTabella r;
    r.linea_.reserve(lunghezza);
    for (std::size_t k = 0; k < kColonne; ++k) {
        if (k > 0)
            r.linea_ += '\t';
        r.linea_ += celle_[k];
        celle_[k].clear();
    }
    return r;
}

std::ostream& operator<<(std::ostream& os, const RigaTabella& r)
{
    return os << r.linea();
}

} // namespace core
