/*
 * Reads a tab-separated obstacle text into the obstacle and arc lists of a network. The path
 * overload opens the file and hands it to the stream overload, which takes the whole text into
 * memory, drops a leading byte order mark and passes the rest to a reader made for that one call.
 * The reader keeps the current line number and cells as shared state, so its cell functions work
 * on the line split last and can name line and cell in an error.
 */
#include "core/io/caricaostacoli.h"

#include "core/io/limiti.h"
#include "core/support/error.h"
#include "core/text/quote.h"
#include "core/text/textfile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace core {

namespace {

class LettoreOstacoli {
public:
    LettoreOstacoli(const NumberFormat& formato, const std::string& origine) : f_(formato), origine_(origine)
    {
    }

    // The first line is skipped unread. Both lists are emptied before the first polygon, so an
    // error further down leaves the polygons already added, not the previous contents.
    void leggi(Rete& rete, std::string_view testo)
    {
        std::vector<std::string> righe = splitLines(testo);
        // Blank lines after the last polygon (an editor easily leaves one) are no polygon.
        while (righe.size() > 1 && righe.back().find_first_not_of(" \t") == std::string::npos)
            righe.pop_back();
        rete.Ostacoli.clear();
        rete.Archi.clear();
        for (std::size_t i = 1; i < righe.size(); ++i) {
            riga_ = static_cast<long>(i) + 1;
            celle_ = splitTabs(righe[i]);
            // An empty line has no cell at all, not even a kind.
            if (righe[i].empty())
                throw Error(origine_, riga_, 1, "empty line");
            const std::string_view tipo = celle_[0];
            // Cells 1 to 8 hold the four corners and cell 9 the angle. A line of a kind not tested
            // here adds nothing, and its other cells are not checked.
            if (tipo == "rigido" || tipo == "elastico") {
                Ostacolo o;
                o.Tipo = std::string(tipo);
                leggiSpigoli(o.OstacoloDisegno_Vettore_Spigoli);
                o.OstacoloDisegno_Angolo = correggiAngolo(numero(9));
                estremiSpigoli(o.OstacoloDisegno_Vettore_Spigoli, o.OstacoloDisegno_Spigolo_Max,
                               o.OstacoloDisegno_Spigolo_Min);
                rete.Ostacoli.push_back(std::move(o));
            } else if (tipo == "arco") {
                Arco a;
                leggiSpigoli(a.ArcoDisegno_Vettore_Spigoli);
                estremiSpigoli(a.ArcoDisegno_Vettore_Spigoli, a.ArcoDisegno_Spigolo_Max,
                               a.ArcoDisegno_Spigolo_Min);
                rete.Archi.push_back(a);
            }
        }
    }

private:
    // `cella` counts from 0 and the reported column from 1: on a line of 9 cells, asking for cell
    // 9 reports that cell 10 is missing.
    double numero(std::size_t cella) const
    {
        const long colonna = static_cast<long>(cella) + 1;
        if (cella >= celle_.size())
            throw Error(origine_, riga_, colonna,
                        "the line has " + std::to_string(celle_.size()) + " cells, cell " +
                            std::to_string(colonna) + " is missing");
        double v = 0.0;
        if (!f_.tryToDouble(celle_[cella], v))
            throw Error(origine_, riga_, colonna,
                        quotedForMessage(celle_[cella]) + " is not a valid floating point value");
        return v;
    }

    double posizione(std::size_t cella) const
    {
        const double v = numero(cella);
        // The limit is tested on the double, before leggiSpigoli narrows it to float.
        if (!entroLimiti(Grandezza::Posizione, v))
            throw Error(origine_, riga_, static_cast<long>(cella) + 1,
                        quotedForMessage(celle_[cella]) + " is not " + limiteDi(Grandezza::Posizione));
        return v;
    }

    void leggiSpigoli(std::array<TPointF, 4>& spigoli) const
    {
        for (std::size_t k = 0; k < 4; ++k) {
            // Corner k takes cells 1 + 2k and 2 + 2k, so k = 2 reads cells 5 and 6.
            spigoli[k].X = static_cast<float>(posizione(1 + 2 * k));
            spigoli[k].Y = static_cast<float>(posizione(2 + 2 * k));
        }
    }

    const NumberFormat& f_;
    const std::string& origine_;
    long riga_ = 0;
    // Views into the lines held by leggi, valid only while it runs.
    std::vector<std::string_view> celle_;
};

} // namespace

// A failed read throws before `rete` is touched, so its old contents survive.
void CaricaOstacoli(Rete& rete, const NumberFormat& formato, std::istream& in, const std::string& origine)
{
    std::string testo;
    try {
        testo.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        // A stream buffer reports a failed read by throwing, without the file's name.
        throw Error(origine, 0, 0, std::string("cannot read the file (") + std::strerror(errno) + ")");
    }
    // The iterators work on the buffer directly and set no state on `in`, so this catches a stream
    // that was already bad on entry.
    if (in.bad())
        throw Error(origine, 0, 0, "cannot read the file");
    if (testo.size() >= 3 && testo.compare(0, 3, "\xEF\xBB\xBF") == 0)
        testo.erase(0, 3);
    LettoreOstacoli(formato, origine).leggi(rete, testo);
}

void CaricaOstacoli(Rete& rete, const NumberFormat& formato, const std::filesystem::path& percorso)
{
    std::ifstream in;
    openForReading(in, percorso);
    CaricaOstacoli(rete, formato, in, percorso.string());
}

} // namespace core
