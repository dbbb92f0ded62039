#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace core {

/// One row of the individual collisions table: its 38 cell texts kept as the one line the table
/// file writes, cells separated by tabs (a cell never holds a tab: cells are numbers and keys
/// read from tab-split files). A big table holds hundreds of thousands of rows, so a row is a
/// single string rather than 38 of them; a cell is found by counting tabs, which only the window
/// does, a screenful at a time.
class RigaTabella {
public:
    static constexpr std::size_t kColonne = 38;

    /// A row of empty cells.
    RigaTabella() = default;

    /// The text of column `col` (0..37); empty past the end.
    std::string_view operator[](std::size_t col) const;

    /// The cells joined by tabs, as the table file writes them.
    const std::string& linea() const;

    friend bool operator==(const RigaTabella& a, const RigaTabella& b) { return a.linea() == b.linea(); }

    /// Builds a row whose cells are set in any order; `componi` joins them once. Cheap to make
    /// for each row: number texts are short enough to need no memory of their own.
    class Costruttore {
    public:
        void imposta(std::size_t col, std::string_view testo) { celle_[col].assign(testo); }
        void imposta(std::size_t col, std::string&& testo) { celle_[col] = std::move(testo); }
        void imposta(std::size_t col, const char* testo) { imposta(col, std::string_view(testo)); }
        /// The row of the cells set so far, the others empty; the builder is then empty again.
        RigaTabella componi();

    private:
        std::array<std::string, kColonne> celle_;
    };

private:
    std::string linea_; ///< empty for a row of empty cells
};

/// Writes the line (test failure messages show rows this way).
std::ostream& operator<<(std::ostream& os, const RigaTabella& r);

} // namespace core
