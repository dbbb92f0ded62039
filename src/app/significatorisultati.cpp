/*
 * Builds the explanatory text of the collision table by pairing, index by index, the column
 * headers held in core with the meanings and units listed here. Nothing but position links the two
 * arrays, so a column added, removed or moved in one must be changed at the same place in the
 * other.
 */
#include "app/significatorisultati.h"

#include <array>

#include <QStringList>

#include "core/analysis/tabella.h"

namespace {

// Meaning and unit of one column. The list starts with four columns on the examined vehicle, then
// three blocks of six for the swerves of 0°, -15° and +15° (from indices 4, 10 and 16), then
// distraction times, severity indices, masses and absorbed energies. Some texts repeat from block
// to block, as those at indices 8, 14 and 20 do, so a text alone does not identify its column.
struct Significato {
    const char* testo;
    // Empty for columns that hold a vehicle number; the brackets are still written, so such a line
    // ends in "[]".
    const char* unita;
};

// The texts speak of -15° and +15° whatever the angle setting is.
constexpr std::array<Significato, 38> kSignificati = {{
    {"Istante temporale in cui il veicolo e' stato rilevato", "s"},
    {"Numero del veicolo in esame", ""},
    {"Velocita' del veicolo in esame", "km/h"},
    {"Angolo del veicolo in esame", "°"},
    {"Istante di collisione con un veicolo a causa di uno sbandamento di 0°", "s"},
    {"Numero del veicolo colliso a causa di uno sbandamento di 0°", ""},
    {"Velocita' del veicolo colliso a causa di uno sbandamento di 0°", "km/h"},
    {"Angolo del veicolo colliso a causa di uno sbandamento di 0°", "°"},
    {"Angolo formato dai due vettori di velocita'", "°"},
    {"Energia totale scaturita durante la collisione", "J"},
    {"Istante di collisione con un veicolo a causa di uno sbandamento di -15°", "s"},
    {"Numero del veicolo colliso a causa di uno sbandamento di -15°", ""},
    {"Velocita' del veicolo colliso a causa di uno sbandamento di -15°", "km/h"},
    {"Angolo del veicolo colliso a causa di uno sbandamento di -15°", "°"},
    {"Angolo formato dai due vettori di velocita'", "°"},
    {"Energia totale scaturita durante la collisione", "J"},
    {"Istante di collisione con un veicolo a causa di uno sbandamento di +15°", "s"},
    {"Numero del veicolo colliso a causa di uno sbandamento di +15°", ""},
    {"Velocita' del veicolo colliso a causa di uno sbandamento di +15°", "km/h"},
    {"Angolo del veicolo colliso a causa di uno sbandamento di +15°", "°"},
    {"Angolo formato dai due vettori di velocita'", "°"},
    {"Energia totale scaturita durante la collisione", "J"},
    {"Durata della distrazione prima della collisione a causa di uno sbandamento di 0°", "s"},
    {"Durata della distrazione prima della collisione a causa di uno sbandamento di -15°", "s"},
    {"Durata della distrazione prima della collisione a causa di uno sbandamento di +15°", "s"},
    {"Indice di gravita' della collisione a causa di uno sbandamento di 0°", "J/s"},
    {"Indice di gravita' della della collisione a causa di uno sbandamento di -15°", "J/s"},
    {"Indice di gravita' della della collisione a causa di uno sbandamento di +15°", "J/s"},
    {"Massa del veicolo in esame", "kg"},
    {"Massa del veicolo colliso a causa di uno sbandamento di 0°", "kg"},
    {"Massa del veicolo colliso a causa di uno sbandamento di -15°", "kg"},
    {"Massa del veicolo colliso a causa di uno sbandamento di +15°", "kg"},
    {"Energia assorbita dal veicolo in esame a causa di uno sbandamento di 0°", "J"},
    {"Energia assorbita dal veicolo colliso a causa di uno sbandamento di 0°", "J"},
    {"Energia assorbita dal veicolo in esame a causa di uno sbandamento di -15°", "J"},
    {"Energia assorbita dal veicolo colliso a causa di uno sbandamento di -15°", "J"},
    {"Energia assorbita dal veicolo in esame a causa di uno sbandamento di +15°", "J"},
    {"Energia assorbita dal veicolo colliso a causa di uno sbandamento di +15°", "J"},
}};

} // namespace

QString TestoSignificatoRisultati()
{
    QStringList righe;
    // The loop runs over the meanings, so the header array needs at least as many entries. Headers
    // are passed with their explicit length, while meanings and units are zero-terminated; all are
    // read as UTF-8, which the degree sign depends on.
    for (std::size_t i = 0; i < kSignificati.size(); ++i)
        righe << QString::fromUtf8(core::kIntestazioniTabella[i].data(),
                                   static_cast<qsizetype>(core::kIntestazioniTabella[i].size())) +
                     QStringLiteral("\t:\t") + QString::fromUtf8(kSignificati[i].testo) +
                     QStringLiteral("\t[") + QString::fromUtf8(kSignificati[i].unita) + QLatin1Char(']');
    // Joining puts the separator between lines only, which is why the last one has no line break.
    return righe.join(QStringLiteral("\r\n"));
}
