#pragma once

#include "core/support/feedback.h"
#include "core/text/numberformat.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace core::detail {

/// Reads a text stream line by line in large blocks, so that a file of hundreds of megabytes
/// is never held whole in memory. Lines end at CR LF, LF or CR; a final line break does not add
/// an empty line; a UTF-8 byte-order mark at the start is skipped. A returned line stays valid
/// until the next call.
class LettoreRighe {
public:
    /// `totale` (bytes, -1 when unknown) is passed on to `feedback` after every block read.
    explicit LettoreRighe(std::istream& in, std::size_t blocco = std::size_t{1} << 20,
                          Feedback* feedback = nullptr, std::int64_t totale = -1);

    /// The next line, without its line break; false at the end of the text.
    bool prossima(std::string_view& riga);
    /// From now on, blank lines (empty, or spaces and tabs only) at the end of the text are not
    /// returned: an editor easily leaves one after the last line. A blank line followed by
    /// another line still is.
    void ignoraVuoteFinali() { ignoraVuote_ = true; }
    /// 1-based number of the line last returned (0 before the first).
    long numero() const { return numero_; }
    /// From now on no progress is reported (the reader has moved to another thread).
    void senzaAvanzamento() { feedback_ = nullptr; }
    /// Bytes of the stream consumed up to the end of the line last returned (past a blank line,
    /// up to the end of the line after it).
    std::int64_t consumati() const { return letti_ - static_cast<std::int64_t>(fine_ - inizio_); }
    /// Bytes of the stream before the start of the line last returned.
    std::int64_t inizioRiga() const { return inizioRiga_; }

private:
    bool leggi(std::string_view& riga);
    void riempi();
    std::size_t cerca(char c) const;

    static constexpr std::size_t kIgnoto = static_cast<std::size_t>(-1);

    std::istream& in_;
    Feedback* feedback_;
    std::int64_t totale_;
    std::vector<char> buf_;
    std::size_t inizio_ = 0; // first unread byte
    std::size_t fine_ = 0;   // end of the bytes held
    // Next CR and LF at or after inizio_ (fine_ when none is held, kIgnoto when not searched
    // yet). Keeping both avoids rescanning a whole block for the line break that a file never
    // uses.
    std::size_t cr_ = kIgnoto;
    std::size_t lf_ = kIgnoto;
    bool finito_ = false;
    bool primo_ = true;
    long numero_ = 0;
    std::int64_t letti_ = 0;
    std::int64_t inizioRiga_ = 0;
    // Past a blank line the reader looks ahead: the line found there waits for the next call.
    bool ignoraVuote_ = false;
    bool inAttesa_ = false;
    std::string_view attesa_;
    long numeroAttesa_ = 0;
    std::int64_t inizioAttesa_ = 0;
    std::string vuota_; // the blank line returned, which the look-ahead may have moved
};

/// The plain decimal number "[-]digits[<decimale>digits]" at the start of [p, e), when it
/// converts exactly: with a mantissa of at most 2^53 and at most 22 decimals both the mantissa
/// and the power of ten are exact doubles, so one correctly rounded division gives the
/// correctly rounded value, as the general conversion does. Its value goes to `out` and the
/// position after it is returned; null when the text there is no such number (the general
/// conversion must decide). Digits past the 19th end the number where they start.
inline const char* realeSemplice(const char* p, const char* e, char decimale, double& out)
{
    static constexpr double kPotenze10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negativo = p != e && *p == '-';
    if (negativo)
        ++p;
    std::uint64_t m = 0;
    int cifre = 0;
    int decimali = 0;
    const char* q = p;
    while (q != e && static_cast<unsigned>(*q - '0') < 10u && cifre < 19) {
        m = m * 10 + static_cast<unsigned>(*q - '0');
        ++q;
        ++cifre;
    }
    if (q == p)
        return nullptr;
    if (q != e && *q == decimale) {
        ++q;
        while (q != e && static_cast<unsigned>(*q - '0') < 10u && cifre < 19) {
            m = m * 10 + static_cast<unsigned>(*q - '0');
            ++q;
            ++cifre;
            ++decimali;
        }
        if (decimali == 0)
            return nullptr; // "5," takes the general road
    }
    if (m > (std::uint64_t{1} << 53) || decimali > 22)
        return nullptr;
    double v = static_cast<double>(m);
    if (decimali > 0)
        v /= kPotenze10[decimali];
    out = negativo ? -v : v;
    return q;
}

/// The 32-bit integer "[-]digits" (one to nine digits) at the start of [p, e): its value goes
/// to `out` and the position after it is returned; null when the text there is no such number.
/// Digits past the ninth end nothing: the text is then no such number.
inline const char* interoSemplice(const char* p, const char* e, std::int32_t& out)
{
    const bool negativo = p != e && *p == '-';
    if (negativo)
        ++p;
    std::int32_t n = 0;
    const char* q = p;
    while (q != e && static_cast<unsigned>(*q - '0') < 10u) {
        if (q - p == 9)
            return nullptr;
        n = n * 10 + (*q - '0');
        ++q;
    }
    if (q == p)
        return nullptr;
    out = negativo ? -n : n;
    return q;
}

/// Walks the cells of one line. Cells are separated by one separator each, a tab unless told
/// otherwise (consecutive separators give empty cells, a final separator a final empty cell, an
/// empty line no cell at all). A cell that begins with a double quote runs to the closing quote,
/// may hold separators and reads "" as one quote; text after the closing quote starts a new cell.
class CelleRiga {
public:
    explicit CelleRiga(std::string_view riga, char separatore = '\t') : s_(riga), sep_(separatore) {}
    /// The next cell; false when the line has no more. An unquoted cell is a view into the line;
    /// a quoted one may be a view into this walker, valid until the next call.
    bool prossima(std::string_view& cella)
    {
        if (finita_)
            return false;
        const std::size_t n = s_.size();
        if (pos_ == n) {
            finita_ = true;
            if (!dopoTab_)
                return false;
            cella = {};
            return true;
        }
        if (s_[pos_] == '"') {
            cella = traVirgolette();
            dopo(pos_);
        } else {
            // Cells are a few characters long: a plain loop beats a library search here.
            std::size_t tab = pos_;
            while (tab < n && s_[tab] != sep_)
                ++tab;
            cella = s_.substr(pos_, tab - pos_);
            dopo(tab);
        }
        return true;
    }

    /// The next cell when the whole of it is a number that `leggiReale` (with decimal
    /// separator `decimale`) converts by its shortcut: its value in `x`, the cell in `cella`,
    /// true. False, with nothing consumed, for any other cell, or when there is none.
    bool prossimoReale(char decimale, double& x, std::string_view& cella)
    {
        if (decimale == sep_)
            return false;
        double v = 0.0;
        if (!prossimaSemplice([&](const char* p, const char* e) { return realeSemplice(p, e, decimale, v); },
                              cella))
            return false;
        x = v;
        return true;
    }

    /// The same for a cell that `leggiIntero` converts by its shortcut.
    bool prossimoIntero(std::int32_t& x, std::string_view& cella)
    {
        std::int32_t n = 0;
        if (!prossimaSemplice([&](const char* p, const char* e) { return interoSemplice(p, e, n); }, cella))
            return false;
        x = n;
        return true;
    }

private:
    /// The next cell when `leggi` (a shortcut conversion, giving the position after the number
    /// or null) takes the whole of it; nothing consumed otherwise.
    template <class Leggi>
    bool prossimaSemplice(Leggi&& leggi, std::string_view& cella)
    {
        if (finita_ || pos_ == s_.size())
            return false;
        const char* const inizio = s_.data() + pos_;
        const char* const e = s_.data() + s_.size();
        const char* q = leggi(inizio, e);
        if (!q || (q != e && *q != sep_))
            return false;
        cella = {inizio, static_cast<std::size_t>(q - inizio)};
        dopo(static_cast<std::size_t>(q - s_.data()));
        return true;
    }

    /// Past a cell that ends at `fine` (a separator or the end of the line).
    void dopo(std::size_t fine)
    {
        pos_ = fine;
        dopoTab_ = false;
        if (pos_ < s_.size() && s_[pos_] == sep_) {
            ++pos_;
            dopoTab_ = true;
        }
    }

    std::string_view traVirgolette();

    std::string_view s_;
    char sep_;
    std::size_t pos_ = 0;
    bool dopoTab_ = false;
    bool finita_ = false;
    std::string scratch_;
};

/// Converts a real number written with `formato`'s decimal separator. Plain decimal texts
/// ("-12,345") take an exact shortcut (`realeSemplice`); every other text goes through
/// `formato`, so the result is always the same double as `NumberFormat::tryToDouble`.
inline bool leggiReale(std::string_view testo, const NumberFormat& formato, double& out)
{
    const char* const e = testo.data() + testo.size();
    double v = 0.0;
    // Not null first: an empty view may have no data at all, and its end is then null too.
    if (const char* q = realeSemplice(testo.data(), e, formato.decimalSeparator, v); q && q == e) {
        out = v;
        return true;
    }
    return formato.tryToDouble(testo, out);
}

/// A 32-bit integer as `NumberFormat::tryToInt` reads it, plain digits taking a shortcut.
inline bool leggiIntero(std::string_view testo, const NumberFormat& formato, std::int32_t& out)
{
    const char* const e = testo.data() + testo.size();
    std::int32_t n = 0;
    if (const char* q = interoSemplice(testo.data(), e, n); q && q == e) {
        out = n;
        return true;
    }
    return formato.tryToInt(testo, out);
}

/// "True"/"False" in any case (surrounding blanks allowed) or any number, non-zero meaning true.
bool leggiBooleano(std::string_view testo, const NumberFormat& formato, bool& out);

} // namespace core::detail
