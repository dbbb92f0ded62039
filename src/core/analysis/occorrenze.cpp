#include "core/analysis/occorrenze.h"

#include "core/analysis/analisi.h"
#include "core/analysis/esecuzioni.h"
#include "core/support/error.h"
#include "core/text/textfile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

namespace core {

namespace fs = std::filesystem;

void arrotondaOccorrenze(std::vector<float>& valori, double unita)
{
    if (unita == 1.0) {
        for (float& x : valori)
            x = static_cast<float>(roundHalfEven(static_cast<double>(x)));
        return;
    }
    for (float& x : valori)
        x = static_cast<float>(roundHalfEven(static_cast<double>(x) / unita) * unita);
}

TabellaOccorrenze contaOccorrenze(const std::vector<float>& valori)
{
    std::vector<float> ordinati(valori);
    // Not-a-number last: the comparison stays a strict weak order, so the sort is well defined.
    const auto nanInFondo =
        std::partition(ordinati.begin(), ordinati.end(), [](float x) { return !std::isnan(x); });
    std::sort(ordinati.begin(), nanInFondo);

    TabellaOccorrenze t;
    for (auto i = ordinati.begin(); i != nanInFondo;) {
        // -0 and +0 are equal: one run, whichever sign the sort put first.
        const auto fine = std::upper_bound(i, nanInFondo, *i);
        t.ValoriOccorrenze.push_back(static_cast<double>(*i));
        t.ConteggiOccorrenze.push_back(static_cast<std::int64_t>(fine - i));
        i = fine;
    }
    if (nanInFondo != ordinati.end()) {
        t.ValoriOccorrenze.push_back(static_cast<double>(*nanInFondo));
        t.ConteggiOccorrenze.push_back(static_cast<std::int64_t>(ordinati.end() - nanInFondo));
    }
    return t;
}

std::string nomeFileOccorrenze(const std::string& nome, const std::string& suffisso)
{
    return "Occorrenze - " + nome + " " + suffisso + ".txt";
}

void ScriviOccorrenze(const fs::path& file, const std::string& nome, const TabellaOccorrenze& tabella,
                      const NumberFormat& formato)
{
    Latin1LineWriter scrittore(file);
    scrittore.line(nome + "\tOccorrenze");
    std::string riga;
    for (std::size_t i = 0; i < tabella.ValoriOccorrenze.size(); ++i) {
        riga = formato.general(tabella.ValoriOccorrenze[i]);
        riga += '\t';
        riga += std::to_string(tabella.ConteggiOccorrenze[i]);
        scrittore.line(riga);
    }
    scrittore.commit();
}

void AnalizzaOccorrenze(Risultati& risultati, const NumberFormat& formato, const Impostazioni& imp,
                        const fs::path& cartella, Feedback& feedback)
{
    const auto inizio = std::chrono::system_clock::now();
    const std::string suffisso = suffissoUscita(imp);
    const double unita = formato.toDouble(imp.ArrotondaOccorrenze);

    std::error_code ec;
    fs::create_directories(cartella, ec);
    if (ec || !fs::is_directory(cartella))
        throw Error(cartella.string(), 0, 0, "cannot create the folder (" + ec.message() + ")");

    struct Lista {
        const char* nome;
        std::vector<float>& valori;
        bool aUnitaIntere;
    };
    Accumulatori& a = risultati.acc;
    const Lista liste[] = {
        {"Energia", a.EnergTot, false},
        {"Distrazione", a.DistrTot, true},
        {"Gravita", a.GravTot, false},
        {"DifferenzaVettoriVelocita", a.DiffVettVelocTot, true},
    };
    const auto totale = static_cast<std::int64_t>(std::size(liste));
    feedback.progress(0, totale);
    std::int64_t fatte = 0;
    for (const Lista& lista : liste) {
        arrotondaOccorrenze(lista.valori, lista.aUnitaIntere ? 1.0 : unita);
        ScriviOccorrenze(cartella / nomeFileOccorrenze(lista.nome, suffisso), lista.nome,
                         contaOccorrenze(lista.valori), formato);
        if (fatte == 0)
            risultati.console.emplace_back();
        risultati.console.push_back(std::string("Occorrenze ") + lista.nome + ":\t" +
                                    testoDurata(std::chrono::system_clock::now() - inizio));
        feedback.progress(++fatte, totale);
    }
}

} // namespace core
