/*
 * Turns the text of XML attributes into finite doubles and lists of points. One strict number
 * check carries it all: the attribute reader and the shape reader both go through it and turn its
 * false into a failure at the element being read, quoting the offending text. No state is kept
 * between calls.
 */
#include "core/io/attributisumo.h"

#include <charconv>
#include <cmath>

namespace core::detail {

bool numeroSumo(std::string_view testo, double& valore)
{
    const char* inizio = testo.data();
    const char* fine = inizio + testo.size();
    // from_chars takes no leading '+', which the simulator's number syntax allows.
    if (inizio != fine && *inizio == '+' && fine - inizio > 1 && inizio[1] != '-')
        ++inizio;
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(inizio, fine, v);
    // from_chars also accepts "inf" and "nan", hence the isfinite test, and ptr stops short of
    // fine on trailing text, so "12m" fails. On failure `valore` keeps its old value.
    if (ec != std::errc() || ptr != fine || inizio == fine || !std::isfinite(v))
        return false;
    valore = v;
    return true;
}

double attributoNumerico(const XmlReader& xml, const char* testo, std::string_view nome,
                         std::string_view elemento)
{
    double v = 0.0;
    if (!numeroSumo(testo, v))
        xml.fail("attribute " + std::string(nome) + " of <" + std::string(elemento) +
                 "> is not a number: \"" + std::string(testo) + "\"");
    return v;
}

// Blank text gives an empty list. Whitespace ends a point, so "1, 2" fails at "1,", whose second
// number is empty.
std::vector<std::pair<double, double>> formaSumo(const XmlReader& xml, std::string_view testo,
                                                 std::string_view elemento)
{
    std::vector<std::pair<double, double>> punti;
    std::size_t i = 0;
    while (i < testo.size()) {
        if (testo[i] == ' ' || testo[i] == '\t' || testo[i] == '\n' || testo[i] == '\r') {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < testo.size() && testo[j] != ' ' && testo[j] != '\t' && testo[j] != '\n' &&
               testo[j] != '\r')
            ++j;
        const std::string_view punto = testo.substr(i, j - i);
        const std::size_t v1 = punto.find(',');
        // In "1,2,3,4" the third piece is "3,4", which is no number, so a fourth coordinate is
        // refused.
        const std::size_t v2 = v1 == std::string_view::npos ? v1 : punto.find(',', v1 + 1);
        double x = 0.0, y = 0.0, z = 0.0;
        const bool valido =
            v1 != std::string_view::npos && numeroSumo(punto.substr(0, v1), x) &&
            (v2 == std::string_view::npos
                 ? numeroSumo(punto.substr(v1 + 1), y)
                 : numeroSumo(punto.substr(v1 + 1, v2 - v1 - 1), y) && numeroSumo(punto.substr(v2 + 1), z));
        if (!valido)
            xml.fail("the shape of <" + std::string(elemento) + "> has a point that is not \"x,y\": \"" +
                     std::string(punto) + "\"");
        punti.emplace_back(x, y);
        i = j;
    }
    return punti;
}

} // namespace core::detail
