// Reading a dataset while it is analysed (a window of instants in memory) against loading it
// whole: the same reports, tables, dots, working areas and warnings, whatever the slice size,
// and the same errors.

#include "core/analysis/esecuzioni.h"
#include "core/io/caricacorvina.h"
#include "core/model/modello.h"
#include "core/support/error.h"
#include "core/text/textfile.h"
#include "scenari.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "supporto/cartella.h"

namespace {

namespace fs = std::filesystem;
using prova::FermaAlProgresso;
using prova::Punto;

/// The three header lines of the files written here: the columns the analysis reads.
const char* const kTesta =
    "TABELLA RISULTATI TEMPORALI\r\nistante\tidentificativo\tVelocit\xC3\xA0\t"
    "Vehicle_Corner_TopLeft_X\tVehicle_Corner_TopLeft_Y\tVehicle_Width\tVehicle_Height\t"
    "Vehicle_RotationAngle\tVehicle_Corner_TopRight_X\tVehicle_Corner_TopRight_Y\t"
    "Vehicle_Corner_BottomRight_X\tVehicle_Corner_BottomRight_Y\tVehicle_Corner_BottomLeft_X\t"
    "Vehicle_Corner_BottomLeft_Y\r\n[s]\r\n";

/// Writes the entries of a table (placeholders left out) as a trajectory file, numbers with a
/// decimal comma.
void scriviTraiettorie(const core::Traiettorie& tr, const fs::path& file)
{
    core::NumberFormat f;
    f.setDecimalSeparator(',');
    std::string testo = kTesta;
    for (std::size_t k = 0; k < tr.size(); ++k) {
        for (const core::Veicolo& v : tr[k]) {
            if (v.identificativo < 0)
                continue;
            const auto& c = v.VeicoloDisegno_Vettore_Spigoli;
            testo += f.general(v.istante) + "\t" + std::string(tr.chiave(v)) + "\t" + f.general(v.Velocita) +
                     "\t" + f.general(c[0].X) + "\t" + f.general(c[0].Y) + "\t" +
                     f.general(v.VeicoloDisegno_Lunghezza) + "\t" + f.general(v.VeicoloDisegno_Larghezza) +
                     "\t" + f.general(v.VeicoloDisegno_Angolo);
            for (int s = 1; s < 4; ++s)
                testo += "\t" + f.general(c[s].X) + "\t" + f.general(c[s].Y);
            testo += "\r\n";
        }
    }
    std::ofstream(file, std::ios::binary) << testo;
}

/// A dataset whose steps make projections reach far: vehicle 3 is seen 0.0001 s apart in two
/// instants (a line may join an instant opened by a later time), so its distraction spans every
/// later instant; vehicle 4's times drop below the previous instant's (a time earlier than the
/// instant's opener); a gap of empty instants brings placeholders and the interval warning.
/// A number with a decimal comma.
std::string conVirgola(double v)
{
    std::string s = std::to_string(v);
    for (char& ch : s)
        if (ch == '.')
            ch = ',';
    return s;
}

/// The line of a 4 x 2 m vehicle at 36 km/h heading east, top left corner at (x, y).
std::string riga(const std::string& t, int id, double x, double y)
{
    const auto n = conVirgola;
    return t + "\t" + std::to_string(id) + "\t36\t" + n(x) + "\t" + n(y) + "\t4\t2\t0\t" + n(x + 4) + "\t" +
           n(y) + "\t" + n(x + 4) + "\t" + n(y - 2) + "\t" + n(x) + "\t" + n(y - 2) + "\r\n";
}

std::string fileDiBordo()
{
    std::string testo = kTesta;
    for (int k = 0; k <= 30; ++k) {
        const double t = 0.5 * k;
        const std::string ts = conVirgola(t);
        if (k >= 12 && k <= 14)
            continue; // the gap
        testo += riga(ts, 1, 10 + 5 * t, 20);
        testo += riga(ts, 2, 60 - 2 * t, 20.5);
        if (k >= 5)
            testo += riga(k == 6 ? "2,5001" : ts, 3, 30 + 0.5 * k, 21);
        if (k >= 4)
            testo += riga(k == 4 ? "1,6" : (k == 5 ? "1,9" : ts), 4, 45 - 0.5 * k, 19);
    }
    return testo;
}

/// Three vehicles over `istanti` instants of 0.1 s, the first two driving at each other over and
/// over: a file of many more lines than the reader takes in at a time.
std::string fileLungo(int istanti)
{
    std::string testo = kTesta;
    for (int k = 0; k < istanti; ++k) {
        const std::string ts = conVirgola(0.1 * k);
        const double fase = (k % 200) * 0.1; // each pass takes 20 s
        testo += riga(ts, 1, 10 + 5 * fase, 20);
        testo += riga(ts, 2, 210 - 5 * fase, 20.5);
        testo += riga(ts, 3, 30 + 0.01 * k, 60);
    }
    return testo;
}

/// Records everything a run tells its host, reading datasets in slices of `voci` entries
/// (0: loads them whole).
class Registro : public core::OspiteEsecuzione {
public:
    explicit Registro(std::size_t voci) : voci_(voci) {}
    std::size_t vociPerFetta() const override { return voci_; }
    void disegnaRete(const core::Modello&) override { ++reti; }
    void puntoCollisione(const core::Modello&, core::TPointF c, double e, core::Direzione d) override
    {
        punti.push_back({c, e, d});
    }
    void preparaMappe(const core::Modello& m) override { mappe.push_back(area(m)); }
    void datasetCaricato(const core::Modello& m, const core::EsitoCaricamento& esito) override
    {
        caricati.push_back(m.dataset.NomeDelFile + " " + area(m) + " " + std::to_string(m.dataset.dtFile) +
                           " " + esito.avvisoIntervallo);
    }
    void risultatiSalvati(const core::Modello& m, const fs::path&, const std::string&) override
    {
        for (const auto& r : m.risultati.console)
            if (r.rfind("Tempo impiegato", 0) != 0)
                rapporti.push_back(r);
    }

    int reti = 0;
    std::vector<Punto> punti;
    std::vector<std::string> mappe, caricati, rapporti;

private:
    static std::string area(const core::Modello& m)
    {
        return std::to_string(m.dataset.AreaLavoroX) + "x" + std::to_string(m.dataset.AreaLavoroY);
    }
    std::size_t voci_;
};

class InFlusso : public ConCartella<> {
protected:
    void SetUp() override { fs::create_directories(dir_ / "dati"); }

    /// Every file under `cartella` (relative name -> bytes), the report without its time line.
    static std::vector<std::pair<std::string, std::string>> uscite(const fs::path& cartella)
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : fs::recursive_directory_iterator(cartella)) {
            if (!e.is_regular_file())
                continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::string testo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (e.path().filename().string().rfind("Valori medi", 0) == 0) {
                const auto a = testo.find("Tempo impiegato");
                testo.erase(a, testo.find('\n', a) - a);
            }
            out.emplace_back(fs::relative(e.path(), cartella).string(), testo);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(InFlusso, SameResultsAsAWholeLoadWhateverTheSlices)
{
    // Datasets: dense traffic, time jumps (lines off their instant's time, earlier ones among
    // them), short steps, and the edge cases above.
    const prova::Scenario scene[] = {
        {"dense", 21, 40, 30, 60.0, 0.0, false, 0.9, false, 10, false},
        {"jumps", 22, 40, 34, 60.0, 0.0, false, 0.8, true, 0, true},
        {"short steps", 23, 30, 60, 50.0, 0.0, true, 0.9, false, 0, false, 0.1},
    };
    std::vector<fs::path> files;
    core::Rete rete;
    for (const auto& sc : scene) {
        core::Modello m;
        prova::costruisci(sc, m);
        if (!m.rete.Ostacoli.empty())
            rete = m.rete;
        files.push_back(dir_ / "dati" / (std::string("d") + std::to_string(files.size()) + ".txt"));
        scriviTraiettorie(m.dataset.traiettorie, files.back());
    }
    files.push_back(dir_ / "dati" / "d3.txt");
    std::ofstream(files.back(), std::ios::binary) << fileDiBordo();
    // The same with the identifiers in the first column: the time step and the first time are
    // then walked from that column, the instants from the times.
    files.push_back(dir_ / "dati" / "d4.txt");
    {
        std::string scambiato;
        for (const std::string& riga : core::splitLines(fileDiBordo())) {
            const auto a = riga.find('\t'), b = riga.find('\t', a + 1);
            scambiato += (a == std::string::npos ? riga
                                                 : riga.substr(a + 1, b - a - 1) + "\t" + riga.substr(0, a) +
                                                       (b == std::string::npos ? "" : riga.substr(b))) +
                         "\r\n";
        }
        std::ofstream(files.back(), std::ios::binary) << scambiato;
    }

    const struct {
        bool singolarmente;
        bool tabella;
        core::Motore motore;
        bool aree; // the dangerous-area tables join the outputs compared
    } modi[] = {
        {false, true, core::Motore::Veloce, true},
        {true, true, core::Motore::Veloce, true},
        {true, false, core::Motore::Riferimento, false},
    };
    for (const auto& modo : modi) {
        SCOPED_TRACE(std::string(modo.singolarmente ? "individually" : "combined") +
                     (modo.tabella ? ", table" : "") +
                     (modo.motore == core::Motore::Riferimento ? ", reference" : ""));
        std::vector<std::pair<std::string, std::string>> attese;
        Registro intera(0);
        core::Accumulatori accIntera;
        for (const std::size_t voci :
             {std::size_t{0}, std::size_t{1}, std::size_t{37}, std::size_t{100'000}}) {
            SCOPED_TRACE("slices of " + std::to_string(voci));
            core::Modello m;
            m.dataset.TipoFileinput = core::FormatoTraiettorie::Corvina;
            m.parametri.motore = modo.motore;
            m.rete = rete;
            m.impostazioni.AnalizzaFileSingolarmente = modo.singolarmente;
            m.impostazioni.NonMostrareLaTabella = !modo.tabella;
            m.impostazioni.AnalisiAree = modo.aree;
            m.impostazioni.LatoArea = "2,5";
            const fs::path uscita = dir_ / ("out" + std::to_string(voci));
            fs::remove_all(uscita); // each mode writes afresh
            Registro ospite(voci);
            core::AnalisiMultipla(m, files, uscita, ospite, core::silentFeedback());
            if (voci == 0) {
                attese = uscite(uscita);
                intera = ospite;
                accIntera = m.risultati.acc;
                ASSERT_FALSE(intera.punti.empty());
                continue;
            }
            EXPECT_EQ(uscite(uscita), attese);
            EXPECT_EQ(ospite.rapporti, intera.rapporti);
            EXPECT_TRUE(ospite.punti == intera.punti)
                << ospite.punti.size() << " dots against " << intera.punti.size();
            EXPECT_EQ(ospite.reti, intera.reti);
            EXPECT_EQ(ospite.mappe, intera.mappe);
            EXPECT_EQ(ospite.caricati, intera.caricati);
            EXPECT_EQ(m.risultati.acc.Coppie, accIntera.Coppie);
            EXPECT_EQ(m.risultati.acc.EnergSX, accIntera.EnergSX);
            EXPECT_EQ(m.risultati.acc.DistrElastici, accIntera.DistrElastici);
            EXPECT_TRUE(m.dataset.traiettorie.empty())
                << "a dataset read while analysed leaves no table behind";
        }
        const auto conAree = std::count_if(attese.begin(), attese.end(), [](const auto& f) {
            return f.first.find("Aree energia totale Totale 3  L.0.txt") != std::string::npos;
        });
        EXPECT_EQ(conAree, modo.aree ? (modo.singolarmente ? 5 : 1) : 0);
        if (modo.aree) {
            const bool contate = std::any_of(attese.begin(), attese.end(), [](const auto& f) {
                return f.first.find("Aree collisioni Totale") != std::string::npos &&
                       std::regex_search(f.second, std::regex("\t[1-9][0-9]*,0"));
            });
            EXPECT_TRUE(contate) << "grids without collisions prove nothing";
        }
        if (modo.tabella) {
            const bool tabelle = std::any_of(attese.begin(), attese.end(), [](const auto& f) {
                return f.first.find("tabella") != std::string::npos;
            });
            EXPECT_TRUE(tabelle);
        }
    }
}

TEST_F(InFlusso, AStoppedRunStillReadsTheWholeFileAndWritesItsReport)
{
    const fs::path file = dir_ / "dati" / "d.txt";
    std::ofstream(file, std::ios::binary) << fileDiBordo();
    std::int64_t coppieIntere = 0;
    {
        core::Modello m;
        m.dataset.TipoFileinput = core::FormatoTraiettorie::Corvina;
        Registro ospite(2);
        core::AnalisiMultipla(m, {file}, dir_ / "intera", ospite, core::silentFeedback());
        coppieIntere = m.risultati.acc.Coppie;
    }
    std::string aree[2];
    for (const std::size_t voci : {std::size_t{0}, std::size_t{2}}) {
        core::Modello m;
        m.dataset.TipoFileinput = core::FormatoTraiettorie::Corvina;
        Registro ospite(voci);
        FermaAlProgresso ferma(3);
        core::AnalisiMultipla(m, {file}, dir_ / "out", ospite, ferma);
        ASSERT_EQ(ospite.caricati.size(), 1u);
        aree[voci != 0] = ospite.caricati[0];
        EXPECT_TRUE(fs::exists(dir_ / "out" / "Tabelle" / "Valori medi 3 L.0.txt"));
        EXPECT_LT(m.risultati.acc.Coppie, coppieIntere) << "the run stopped early";
    }
    EXPECT_EQ(aree[1], aree[0]) << "the working area covers the whole file";
}

TEST_F(InFlusso, SameErrorsAsAWholeLoad)
{
    std::string buono = fileDiBordo();
    const auto riga = [&](int n) { // byte offset of line n (1-based)
        std::size_t p = 0;
        for (int i = 1; i < n; ++i)
            p = buono.find('\n', p) + 1;
        return p;
    };
    auto guasta = [&](int n, int cella, const std::string& testo) {
        std::string s = buono;
        std::size_t p = riga(n);
        for (int c = 0; c < cella; ++c)
            p = s.find('\t', p) + 1;
        s.replace(p, s.find_first_of("\t\r", p) - p, testo);
        return s;
    };
    const struct {
        const char* caso;
        std::string testo;
    } casi[] = {
        {"a speed that does not convert, late in the file", guasta(70, 2, "veloce")},
        {"a time that does not convert", guasta(40, 0, "dopo")},
        {"a short line near the end", buono.substr(0, riga(80)) + "12\t1\r\n" + buono.substr(riga(80))},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        const fs::path file = dir_ / "dati" / "guasto.txt";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.testo;
        std::string messaggi[2];
        for (const std::size_t voci : {std::size_t{0}, std::size_t{5}}) {
            core::Modello m;
            m.dataset.TipoFileinput = core::FormatoTraiettorie::Corvina;
            Registro ospite(voci);
            try {
                core::AnalisiMultipla(m, {file}, dir_ / "out", ospite, core::silentFeedback());
                ADD_FAILURE() << "no error";
            } catch (const core::Error& e) {
                messaggi[voci != 0] = e.what();
            }
        }
        EXPECT_FALSE(messaggi[0].empty());
        EXPECT_EQ(messaggi[1], messaggi[0]);
        EXPECT_FALSE(fs::exists(dir_ / "out" / "Tabelle" / "Valori medi 3 L.0.txt"));
    }
}

TEST_F(InFlusso, ALongFileReadAheadGivesTheResultsAndTheErrorsOfAWholeLoad)
{
    // 36,000 lines: the first pass over the times is shared by two threads, and the lines are
    // read ahead in several batches while the instants already read are analysed; a fault lies
    // in a batch read long before its turn comes.
    const std::string buono = fileLungo(12'000);
    const auto inizioRiga = [&](int n) { // byte offset of line n (1-based)
        std::size_t p = 0;
        for (int i = 1; i < n; ++i)
            p = buono.find('\n', p) + 1;
        return p;
    };
    const auto guasta = [&](int n, int cella, const std::string& testo) {
        std::size_t p = inizioRiga(n);
        for (int c = 0; c < cella; ++c)
            p = buono.find('\t', p) + 1;
        return buono.substr(0, p) + testo + buono.substr(buono.find('\t', p));
    };
    const struct {
        const char* caso;
        std::string testo;
        bool guasto;
    } casi[] = {
        {"no fault", buono, false},
        {"blank lines at the end", buono + "\r\n \t\r\n\r\n", false},
        {"a speed that does not convert in the fifth batch", guasta(34'000, 2, "veloce"), true},
        {"a speed that does not convert in the second batch", guasta(9'000, 2, "-"), true},
        {"a time that does not convert in the second half", guasta(30'000, 0, "poi"), true},
        {"a time that does not convert in the first half", guasta(3'000, 0, "prima"), true},
        {"a blank line in the first half",
         buono.substr(0, inizioRiga(5'000)) + " \r\n" + buono.substr(inizioRiga(5'000)), true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        const fs::path file = dir_ / "dati" / "lungo.txt";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.testo;
        std::vector<std::pair<std::string, std::string>> attese;
        std::string messaggi[2];
        Registro intera(0);
        for (const std::size_t voci : {std::size_t{0}, std::size_t{700}, std::size_t{25'000}}) {
            SCOPED_TRACE("slices of " + std::to_string(voci));
            core::Modello m;
            m.dataset.TipoFileinput = core::FormatoTraiettorie::Corvina;
            const fs::path uscita = dir_ / ("out" + std::to_string(voci));
            fs::remove_all(uscita);
            Registro ospite(voci);
            try {
                core::AnalisiMultipla(m, {file}, uscita, ospite, core::silentFeedback());
            } catch (const core::Error& e) {
                messaggi[voci != 0] = e.what();
                EXPECT_FALSE(fs::exists(uscita / "Tabelle" / "Valori medi 3 L.0.txt"));
                continue;
            }
            if (voci == 0) {
                attese = uscite(uscita);
                intera = ospite;
                ASSERT_FALSE(intera.punti.empty()) << "a file without collisions proves nothing";
                continue;
            }
            EXPECT_EQ(uscite(uscita), attese);
            EXPECT_EQ(ospite.rapporti, intera.rapporti);
            EXPECT_TRUE(ospite.punti == intera.punti)
                << ospite.punti.size() << " dots against " << intera.punti.size();
            EXPECT_EQ(ospite.caricati, intera.caricati);
        }
        EXPECT_EQ(messaggi[1], messaggi[0]);
        EXPECT_EQ(messaggi[0].empty(), !c.guasto) << messaggi[0];
    }
}

} // namespace
