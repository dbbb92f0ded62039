/*
 * Converts zones between pixel rectangles in memory and tab-separated text in metres, dividing by
 * the drawing scale on the way out and multiplying on the way back. Writing builds all the lines
 * in `righeFileZone` before the file is touched. Reading checks the whole text in the first
 * `leggiFileZone` and returns metres, with the three header texts still as typed. `zoneDelFile` is
 * the separate last step to pixels: it parses the scale text again, so it needs a `NumberFormat`
 * that reads numbers as the one used for reading did.
 */
#include "core/io/filezone.h"

#include "core/support/error.h"
#include "core/text/quote.h"
#include "core/text/textfile.h"

#include <cmath>

namespace core {

namespace {

// Serves both as the least number of lines accepted and as the index of the first zone line.
constexpr int kRigheIntestazione = 7;
constexpr const char* kCampi[5] = {"name", "x", "y", "width", "height"};

// Works on its own copy, so the zone in memory keeps its name. Each separator becomes one blank: a
// CR LF pair turns into two.
std::string senzaSeparatori(std::string nome)
{
    for (char& c : nome)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return nome;
}

/// The scale of a file's line 3: a number greater than 0, or an error naming the line.
double scalaDelFile(const std::string& testo, const NumberFormat& formato, const std::string& origine)
{
    double s = 0.0;
    // The negated comparison also refuses a NaN, which `s <= 0.0` would let through. The error
    // says 4 because messages count lines from 1, while the header array counts from 0.
    if (!formato.tryToDouble(testo, s) || !(s > 0.0))
        throw Error(origine, 4, 0,
                    "the drawing scale " + quotedForMessage(testo) + " is not a number greater than 0");
    return s;
}

} // namespace

// `scala` must be the value that `testi.scala` spells: the numbers are divided by the former, but
// a reader has only the text to multiply them back. At 20 pixels per metre an X of 150 is written
// as 7.5.
std::vector<std::string> righeFileZone(const std::vector<Zona>& zone, const TestiZone& testi, double scala,
                                       const NumberFormat& formato)
{
    std::vector<std::string> righe(std::begin(IntestazioneFileZone), std::end(IntestazioneFileZone));
    righe[1] = testi.LatoArea;
    righe[3] = testi.scala;
    righe[5] = testi.deltaTempo;
    for (const Zona& z : zone) {
        std::string riga = senzaSeparatori(z.nome);
        for (const float v : {z.X, z.Y, z.Width, z.Height}) {
            riga += '\t';
            formato.appendGeneral(riga, static_cast<double>(v) / scala);
        }
        righe.push_back(std::move(riga));
    }
    return righe;
}

void SalvaFileZone(const std::filesystem::path& percorso, const std::vector<Zona>& zone,
                   const TestiZone& testi, double scala, const NumberFormat& formato)
{
    writeUtf8BomLines(percorso, righeFileZone(zone, testi, scala, formato));
}

FileZone leggiFileZone(std::string_view testo, const NumberFormat& formato, const std::string& origine)
{
    if (testo.size() >= 3 && testo.substr(0, 3) == "\xEF\xBB\xBF")
        testo.remove_prefix(3);
    const std::vector<std::string> righe = splitLines(testo);
    if (righe.size() < kRigheIntestazione)
        throw Error(origine, static_cast<long>(righe.size()) + 1, 0,
                    "the header line is missing (a zone file starts with seven header lines: the grid size, "
                    "the drawing scale and the time step with their titles, then the column names)");
    FileZone file;
    file.testi.LatoArea = righe[1];
    file.testi.scala = righe[3];
    file.testi.deltaTempo = righe[5];
    double verifica = 0.0;
    // `verifica` only receives the converted value for the test; the text itself is what is kept.
    if (!formato.tryToDouble(file.testi.LatoArea, verifica) || !(verifica > 0.0))
        throw Error(origine, 2, 0,
                    "the grid size " + quotedForMessage(file.testi.LatoArea) +
                        " is not a number greater than 0");
    const double s = scalaDelFile(file.testi.scala, formato, origine);
    if (!formato.tryToDouble(file.testi.deltaTempo, verifica))
        throw Error(origine, 6, 0,
                    "the time step " + quotedForMessage(file.testi.deltaTempo) + " is not a number");

    for (std::size_t k = kRigheIntestazione; k < righe.size(); ++k) {
        if (righe[k].empty())
            continue;
        const long riga = static_cast<long>(k) + 1;
        const std::vector<std::string_view> campi = splitTabs(righe[k]);
        if (campi.size() < 5)
            throw Error(
                origine, riga, 0,
                "a zone line needs five tab-separated fields (name, x, y, width, height), this one has " +
                    std::to_string(campi.size()));
        ZonaInMetri z;
        z.nome = std::string(campi[0]);
        double* valori[4] = {&z.x, &z.y, &z.larghezza, &z.altezza};
        // `c` is the column in the line, with the name at 0, so the targets in `valori` sit one
        // place lower.
        for (int c = 1; c <= 4; ++c) {
            double& v = *valori[c - 1];
            const auto errore = [&](const char* difetto) {
                return Error(origine, riga, 0,
                             std::string("field ") + kCampi[c] + ": " + quotedForMessage(campi[c]) + " " +
                                 difetto);
            };
            if (!formato.tryToDouble(campi[c], v))
                throw errore("is not a number");
            // Columns 3 and 4 are width and height; x and y may be negative.
            if (c >= 3 && v < 0.0)
                throw errore("is negative: a zone's size cannot be");
            // Tests the same product that `zoneDelFile` will narrow to `float`, so that step
            // cannot produce an infinity. For example, 1e38 m at scale 10 gives 1e39, beyond the
            // `float` limit of about 3.4e38.
            if (!std::isfinite(static_cast<float>(v * s)))
                throw errore("is too large");
        }
        file.zone.push_back(std::move(z));
    }
    return file;
}

FileZone leggiFileZone(const std::filesystem::path& percorso, const NumberFormat& formato)
{
    return leggiFileZone(readUtf8File(percorso), formato, percorso.string());
}

std::vector<Zona> zoneDelFile(const FileZone& file, const NumberFormat& formato)
{
    const double s = scalaDelFile(file.testi.scala, formato, "");
    std::vector<Zona> zone;
    zone.reserve(file.zone.size());
    for (const ZonaInMetri& z : file.zone)
        zone.push_back({z.nome, static_cast<float>(z.x * s), static_cast<float>(z.y * s),
                        static_cast<float>(z.larghezza * s), static_cast<float>(z.altezza * s)});
    return zone;
}

} // namespace core
