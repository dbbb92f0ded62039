/*
 * Turns a trajectory table into tab-separated text, gathered in one buffer and handed to a
 * callback block by block. Both `EsportaTabellaSsam` overloads run the same `scriviTabellaTesto`
 * and differ only in where the callback sends the bytes: a file put in place by a final commit, or
 * a stream.
 */
#include "core/io/esportassam.h"

#include "core/support/error.h"
#include "core/text/numberformat.h"
#include "core/text/textfile.h"

#include <charconv>
#include <functional>
#include <string>

namespace core {

namespace {

// Headers, units and the order of the values in the row loop must stay in step, 14 columns each
// before the optional mass. The footprint's length goes under Vehicle_Width and its width under
// Vehicle_Height.
constexpr std::string_view kIntestazione =
    "istante\tidentificativo\tVelocit\xC3\xA0\tVehicle_Corner_TopLeft_X\tVehicle_Corner_TopLeft_Y\t"
    "Vehicle_Width\tVehicle_Height\tVehicle_RotationAngle\tVehicle_Corner_TopRight_X\t"
    "Vehicle_Corner_TopRight_Y\tVehicle_Corner_BottomRight_X\tVehicle_Corner_BottomRight_Y\t"
    "Vehicle_Corner_BottomLeft_X\tVehicle_Corner_BottomLeft_Y";
constexpr std::string_view kUnita =
    "[s]\t[]\t[km/h]\t[m]\t[m]\t[m]\t[m]\t[\xC2\xB0]\t[m]\t[m]\t[m]\t[m]\t[m]\t[m]";

/// Bytes handed on once a block has gathered.
constexpr std::size_t kBlocco = std::size_t{1} << 20;

} // namespace

void scriviTabellaTesto(const Traiettorie& tab, const FormaTabellaTesto& forma,
                        const std::function<void(std::string_view)>& versa)
{
    NumberFormat f;
    f.setDecimalSeparator(',');
    std::string b;
    b.reserve(kBlocco + 1024);
    b += "\xEF\xBB\xBF";
    b += forma.titolo;
    b += "\r\n";
    b += kIntestazione;
    if (forma.conPeso)
        b += "\tPeso";
    b += "\r\n";
    b += kUnita;
    if (forma.conPeso)
        b += "\t[kg]";
    b += "\r\n";
    auto reale = [&](double x) {
        f.appendGeneral(b, x);
        b += '\t';
    };
    auto punto = [&](TPointF p) {
        reale(p.X);
        reale(p.Y);
    };
    for (std::size_t k = 0; k < tab.size(); ++k) {
        for (std::size_t j = 0; j < tab.conta(k); ++j) {
            const Veicolo& v = tab[k][j];
            // Both the identifier and the key must be -1 for an entry to count as a placeholder.
            // With a limit of 0 the test never holds and all are written.
            if (k < forma.senzaSegnapostoFino && v.identificativo == -1 && tab.chiave(k, j) == "-1")
                continue;
            const auto& c = v.VeicoloDisegno_Vettore_Spigoli;
            reale(v.istante);
            char id[16];
            b.append(id, std::to_chars(id, id + sizeof id, v.identificativo).ptr);
            b += '\t';
            reale(v.Velocita);
            punto(c[0]);
            reale(v.VeicoloDisegno_Lunghezza);
            reale(v.VeicoloDisegno_Larghezza);
            reale(v.VeicoloDisegno_Angolo);
            punto(c[1]);
            punto(c[2]);
            punto(c[3]);
            if (forma.conPeso)
                reale(v.Peso);
            // Each value leaves a tab behind it, so the last tab of the row becomes the CR.
            b.back() = '\r';
            b += '\n';
            // The view given to `versa` points into `b`, which is cleared next, so the receiver
            // must use the bytes before it returns.
            if (b.size() >= kBlocco) {
                versa(b);
                b.clear();
            }
        }
    }
    versa(b);
}

void EsportaTabellaSsam(const Traiettorie& traiettorie, const std::filesystem::path& percorso)
{
    AtomicFileWriter file(percorso);
    scriviTabellaTesto(traiettorie, {kTitoloTabellaSsam},
                       [&file](std::string_view byte) { file.write(byte); });
    file.commit();
}

void EsportaTabellaSsam(const Traiettorie& traiettorie, std::ostream& out)
{
    scriviTabellaTesto(traiettorie, {kTitoloTabellaSsam}, [&out](std::string_view byte) {
        out.write(byte.data(), static_cast<std::streamsize>(byte.size()));
    });
    // A failed write leaves the stream's error state set, so one test at the end covers all
    // blocks.
    if (!out)
        throw Error("cannot write the converted trajectory table");
}

} // namespace core
