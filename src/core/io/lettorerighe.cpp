/*
 * Cuts a text stream into lines held in one reusable buffer, and decodes the quoted cells and
 * booleans found in them. LettoreRighe::prossima takes its lines from leggi, which searches the
 * bytes held and calls riempi when no complete line is there. riempi moves the unread bytes and
 * may reallocate the buffer, so a line must be used before the next call. The positions inizio_,
 * fine_ and letti_ change together, because the byte offsets reported to callers are computed from
 * all three.
 */
#include "core/io/lettorerighe.h"

#include "core/support/error.h"

#include <algorithm>
#include <cstring>

namespace core::detail {

// The buffer has at least 16 bytes because riempi grows it by doubling, which would leave an empty
// one empty.
LettoreRighe::LettoreRighe(std::istream& in, std::size_t blocco, Feedback* feedback, std::int64_t totale)
    : in_(in), feedback_(feedback), totale_(totale), buf_(std::max<std::size_t>(blocco, 16))
{
}

std::size_t LettoreRighe::cerca(char c) const
{
    const void* p = std::memchr(buf_.data() + inizio_, c, fine_ - inizio_);
    return p ? static_cast<std::size_t>(static_cast<const char*>(p) - buf_.data()) : fine_;
}

void LettoreRighe::riempi()
{
    // Keep the unfinished line, move it to the front, and fill the rest of the block.
    if (inizio_ > 0) {
        std::memmove(buf_.data(), buf_.data() + inizio_, fine_ - inizio_);
        fine_ -= inizio_;
        inizio_ = 0;
    }
    if (fine_ == buf_.size()) // a line longer than a block
        buf_.resize(buf_.size() * 2);
    in_.read(buf_.data() + fine_, static_cast<std::streamsize>(buf_.size() - fine_));
    const auto n = static_cast<std::size_t>(in_.gcount());
    // A short read at the end of the stream sets failbit as well, so only badbit counts as an
    // error. The read after it gets 0 bytes and marks the end.
    if (in_.bad())
        throw Error("cannot read the file");
    if (n == 0)
        finito_ = true;
    fine_ += n;
    letti_ += static_cast<std::int64_t>(n);
    // The mark can be recognised only once three bytes are held or the stream has ended, since a
    // stream may deliver fewer at first. Skipping it moves inizio_ alone, so its 3 bytes still
    // count in consumati.
    if (primo_ && (fine_ >= 3 || finito_)) {
        primo_ = false;
        if (fine_ >= 3 && std::memcmp(buf_.data(), "\xEF\xBB\xBF", 3) == 0)
            inizio_ = 3;
    }
    // The held bytes have moved and new ones have arrived, so both cached positions are stale.
    cr_ = lf_ = kIgnoto;
    if (feedback_ && n > 0)
        feedback_->progress(letti_, totale_);
}

namespace {

bool vuota(std::string_view riga)
{
    return riga.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

bool LettoreRighe::prossima(std::string_view& riga)
{
    if (inAttesa_) {
        inAttesa_ = false;
        // The waiting view still points at valid bytes, because nothing has been read since the
        // look-ahead found it.
        riga = attesa_;
        numero_ = numeroAttesa_;
        inizioRiga_ = inizioAttesa_;
        return true;
    }
    if (!leggi(riga))
        return false;
    if (!ignoraVuote_ || !vuota(riga))
        return true;
    // A blank line: it ends the text when only blank lines follow it.
    vuota_.assign(riga);
    const long numero = numero_;
    const std::int64_t inizio = inizioRiga_;
    std::string_view dopo;
    while (leggi(dopo)) {
        if (!vuota(dopo)) {
            inAttesa_ = true;
            attesa_ = dopo;
            numeroAttesa_ = numero_;
            inizioAttesa_ = inizioRiga_;
            riga = vuota_;
            numero_ = numero;
            inizioRiga_ = inizio;
            return true;
        }
    }
    return false;
}

bool LettoreRighe::leggi(std::string_view& riga)
{
    for (;;) {
        // No line is cut until riempi has decided about the byte-order mark; otherwise the mark
        // could end up in the first line.
        if (!primo_ || finito_) {
            if (cr_ == kIgnoto || cr_ < inizio_)
                cr_ = cerca('\r');
            if (lf_ == kIgnoto || lf_ < inizio_)
                lf_ = cerca('\n');
            const std::size_t a_capo = std::min(cr_, lf_);
            // A CR that ends the block may be the first half of a CR LF.
            const bool crInSospeso = a_capo == cr_ && a_capo + 1 == fine_ && !finito_;
            if (a_capo < fine_ && !crInSospeso) {
                riga = std::string_view(buf_.data() + inizio_, a_capo - inizio_);
                // This must come before inizio_ moves, since consumati depends on it.
                inizioRiga_ = consumati();
                std::size_t dopo = a_capo + 1;
                // In "a\r\nb" a_capo is 1 and dopo goes from 2 to 3, so the pair counts as one
                // break.
                if (buf_[a_capo] == '\r' && dopo < fine_ && buf_[dopo] == '\n')
                    ++dopo;
                inizio_ = dopo;
                ++numero_;
                return true;
            }
            if (finito_) {
                if (inizio_ == fine_)
                    return false;
                riga = std::string_view(buf_.data() + inizio_, fine_ - inizio_);
                inizioRiga_ = consumati();
                inizio_ = fine_;
                ++numero_;
                return true;
            }
        }
        riempi();
    }
}

// Expects pos_ on the opening quote and leaves it just past the closing one, where the caller
// looks for a separator. The text is copied to scratch_ only when it holds doubled quotes: for
// "a""b" the part between the outer quotes is a""b and the result a"b.
std::string_view CelleRiga::traVirgolette()
{
    // Up to the closing quote ("" is one quote), or to the end of the line.
    const std::size_t n = s_.size();
    std::size_t i = pos_ + 1;
    const std::size_t primo = i;
    bool doppie = false;
    std::size_t chiusa = n;
    while (i < n) {
        if (s_[i] == '"') {
            if (i + 1 < n && s_[i + 1] == '"') {
                doppie = true;
                i += 2;
                continue;
            }
            chiusa = i;
            break;
        }
        ++i;
    }
    pos_ = chiusa < n ? chiusa + 1 : n;
    const std::string_view dentro = s_.substr(primo, chiusa - primo);
    if (!doppie)
        return dentro;
    scratch_.clear();
    // Quotes occur here only in pairs, so after copying one the next character is skipped.
    for (std::size_t k = 0; k < dentro.size(); ++k) {
        scratch_ += dentro[k];
        if (dentro[k] == '"')
            ++k;
    }
    return scratch_;
}

bool leggiBooleano(std::string_view testo, const NumberFormat& formato, bool& out)
{
    while (!testo.empty() && (testo.front() == ' ' || testo.front() == '\t'))
        testo.remove_prefix(1);
    while (!testo.empty() && (testo.back() == ' ' || testo.back() == '\t'))
        testo.remove_suffix(1);
    // Only the first argument is folded to lower case (ASCII letters), so the second must already
    // be in lower case.
    auto uguale = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
            if (c != b[i])
                return false;
        }
        return true;
    };
    if (uguale(testo, "true")) {
        out = true;
        return true;
    }
    if (uguale(testo, "false")) {
        out = false;
        return true;
    }
    double v = 0.0;
    // The number goes to a local first, so `out` keeps its value when the text is neither a word
    // nor a number.
    if (!formato.tryToDouble(testo, v))
        return false;
    out = v != 0.0;
    return true;
}

} // namespace core::detail
