// The SUMO simulator's files: floating-car data against the equivalent trajectory text file, the
// frame shared with the network, the obstacles of its polygons, the faults of a file, and a file
// read while analysed against a whole load.

#include "core/io/caricasumo.h"

#include "core/analysis/esecuzioni.h"
#include "core/io/caricacorvina.h"
#include "core/io/caricatraiettorie.h"
#include "core/io/flussosumo.h"
#include "core/io/listafile.h"
#include "core/io/retesumo.h"
#include "core/io/tipisumo.h"
#include "core/model/modello.h"
#include "core/support/error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "supporto/cartella.h"

namespace fs = std::filesystem;

namespace {

// Two data sets lie below this folder: mano, small and written by hand with values that can be
// checked on paper, and incrocio, a whole intersection with its network, types, polygons and
// trajectories. The macro has to come from the build.
const fs::path kDati = fs::path(SONNAMBULO_TEST_DATA) / "sumo";

/// Collects the messages of a load.
class Messaggi : public core::Feedback {
public:
    // The severity is dropped, so a test that counts righe counts notes and warnings alike.
    void message(core::Severity, std::string_view testo) override { righe.emplace_back(testo); }
    std::vector<std::string> righe;
};

// The tests write their input with scrivi and put their output under dir_, both of which come from
// the base class.
class Sumo : public ConCartella<> {
protected:
};

/// Every field of two tables, the keys of the first read through `chiavi`.
void confronta(const core::Traiettorie& a, const core::Traiettorie& b,
               const std::map<std::string, std::string>& chiavi)
{
    // The sizes must agree before the loop indexes b with a's indices. A failed ASSERT leaves this
    // function but not the test that called it, so the caller's own checks still run.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        SCOPED_TRACE("instant " + std::to_string(k));
        ASSERT_EQ(a.conta(k), b.conta(k));
        for (std::size_t j = 0; j < a.conta(k); ++j) {
            const core::Veicolo& v = a[k][j];
            const core::Veicolo& w = b[k][j];
            // The key is asked of the table that holds the vehicle, not of the vehicle itself, so
            // each side has to use its own table.
            const std::string chiave(a.chiave(v));
            // A key missing from chiavi must be the same in both tables. With {"nord" -> "1"},
            // "nord" has to read "1" in b, while a placeholder's "-1" is compared with itself.
            EXPECT_EQ(chiavi.count(chiave) ? chiavi.at(chiave) : chiave, b.chiave(w));
            EXPECT_EQ(v.identificativo, w.identificativo);
            EXPECT_EQ(v.istante, w.istante);
            // The comparison is exact, with no tolerance: the two loaders have to arrive at the
            // same values to the last bit, so a change in the order of the arithmetic in one of
            // them can fail here.
            EXPECT_EQ(v.Velocita, w.Velocita);
            EXPECT_EQ(v.Peso, w.Peso);
            EXPECT_EQ(v.VeicoloDisegno_Lunghezza, w.VeicoloDisegno_Lunghezza);
            EXPECT_EQ(v.VeicoloDisegno_Larghezza, w.VeicoloDisegno_Larghezza);
            EXPECT_EQ(v.VeicoloDisegno_Angolo, w.VeicoloDisegno_Angolo);
            EXPECT_TRUE(v.VeicoloDisegno_Vettore_Spigoli == w.VeicoloDisegno_Vettore_Spigoli);
            EXPECT_TRUE(v.VeicoloDisegno_Spigolo_Max == w.VeicoloDisegno_Spigolo_Max);
            EXPECT_TRUE(v.VeicoloDisegno_Spigolo_Min == w.VeicoloDisegno_Spigolo_Min);
        }
    }
}

TEST_F(Sumo, HandWrittenFileGivesTheTableOfItsTextEquivalent)
{
    // The equivalent file holds the corners worked out by hand for the frame X = x, Y = 100 - y:
    // the front bumper's centre, the heading clockwise from north, the sizes of the type ("auto"),
    // or of a passenger car for the type no file gives ("furgone").
    core::Dataset testo;
    core::NumberFormat f;
    // Loaded once, outside the loop: both the plain and the compressed file are held against this
    // one table.
    core::CaricaTraiettorieCorvina(testo, f, kDati / "mano" / "equivalente.txt");

    for (const char* nome : {"fcd.xml", "fcd.xml.gz"}) {
        SCOPED_TRACE(nome);
        core::Dataset d;
        // The types go in before the trajectories, because the loader takes the vehicles' sizes
        // from d.sumo while it builds the corners.
        core::CaricaTipiSumo(d.sumo, kDati / "mano" / "tipi.rou.xml");
        // Set by hand since no network is loaded; without it the loader would derive a frame from
        // the vehicles' extent and the corners would not match. With these offsets a point at y =
        // 30 is drawn at Y = 70.
        d.sumo.cornice = core::CorniceSumo{0.0f, 100.0f};
        Messaggi messaggi;
        const core::EsitoCaricamento esito =
            core::CaricaTraiettorieSumo(d, f, kDati / "mano" / nome, {}, messaggi);
        // The text file numbers its vehicles where the simulator's file names them, hence the two
        // translated keys.
        confronta(d.traiettorie, testo.traiettorie, {{"nord", "1"}, {"ovest", "2"}});
        EXPECT_EQ(d.dtFile, testo.dtFile);
        EXPECT_EQ(d.AreaLavoroX, testo.AreaLavoroX);
        EXPECT_EQ(d.AreaLavoroY, testo.AreaLavoroY);
        EXPECT_TRUE(esito.avvisoIntervallo.empty());
        // For fcd.xml.gz both extensions have to go, not just the last.
        EXPECT_EQ(d.NomeDelFile, "fcd");
        // The placeholders of the empty timesteps at 0 s and 3 s.
        EXPECT_EQ(d.traiettorie.chiave(0, 0), "-1");
        // An instant without vehicles still takes its place in the table, so index 3 remains the
        // instant at 3 s.
        EXPECT_EQ(d.traiettorie.chiave(3, 0), "-1");
        // Exactly one message, however many vehicles have the unknown type; the ASSERT also guards
        // the access to righe[0] below.
        ASSERT_EQ(messaggi.righe.size(), 1u);
        EXPECT_NE(messaggi.righe[0].find(": furgone"), std::string::npos) << messaggi.righe[0];

        // The unknown type is named once.
        Messaggi ancora;
        // The second load goes into the same dataset with a fresh collector. Silence here means
        // that the dataset remembers which types were already named; the new dataset of the next
        // file gets the message again.
        core::CaricaTraiettorieSumo(d, f, kDati / "mano" / nome, {}, ancora);
        EXPECT_TRUE(ancora.righe.empty());
    }
}

// A round trip: load the simulator's file, write it as a text table, read that with the text
// loader and compare the two. As the comparison is exact, the export must write enough digits for
// each value to be read back unchanged.
TEST_F(Sumo, ConversionReadsBackToTheSameTable)
{
    core::Modello m;
    core::CaricaTipiSumo(m.dataset.sumo, kDati / "incrocio" / "incrocio.rou.xml");
    core::CaricaTraiettorieSumo(m.dataset, m.formato, kDati / "incrocio" / "fcd.xml.gz");
    // Guards against a comparison of two nearly empty tables, which would pass without showing
    // much.
    ASSERT_GT(m.dataset.traiettorie.osservazioni(), 1000u);
    const fs::path testo = dir_ / "fcd.txt";
    core::EsportaTabellaSumo(m.dataset.traiettorie, testo);
    core::Dataset d;
    core::CaricaTraiettorieCorvina(d, m.formato, testo);
    // The keys of the text file are the vehicles' numbers.
    std::map<std::string, std::string> chiavi;
    // A vehicle seen at many instants writes its entry again each time, with the same number if
    // the table is consistent; a key with two numbers would show up as a mismatch in confronta.
    for (std::size_t k = 0; k < m.dataset.traiettorie.size(); ++k)
        for (const core::Veicolo& v : m.dataset.traiettorie[k])
            chiavi[std::string(m.dataset.traiettorie.chiave(v))] = std::to_string(v.identificativo);
    confronta(m.dataset.traiettorie, d.traiettorie, chiavi);
    // The work area is not part of the table, so it is checked apart: the text loader has to work
    // it out again from the corners it read.
    EXPECT_EQ(d.AreaLavoroX, m.dataset.AreaLavoroX);
    EXPECT_EQ(d.AreaLavoroY, m.dataset.AreaLavoroY);
}

TEST_F(Sumo, TrajectoriesAndNetworkShareOneFrame)
{
    // One lane along y = 50 and a car driving east on it: the lane's centre line runs under the
    // middle of the car.
    const fs::path rete = scrivi("r.net.xml", R"(<net version="1.9">
    <location netOffset="0.00,0.00" convBoundary="0.00,50.00,100.00,50.00" origBoundary="0,0,100,50" projParameter="!"/>
    <edge id=":j_0" function="internal"><lane id=":j_0_0" index="0" speed="5" length="1" shape="100.00,50.00 100.00,58.00"/></edge>
    <edge id="e" from="a" to="b" priority="1"><lane id="e_0" index="0" speed="13.89" length="100.00" shape="0.00,50.00 100.00,50.00"/></edge>
</net>)");
    // The heading is clockwise from north, so 90 is east, along the lane. The car moves 10 m in 1
    // s, in keeping with its speed.
    const fs::path fcd = scrivi("f.xml", R"(<fcd-export>
    <timestep time="0"><vehicle id="a" x="30" y="50" angle="90" speed="10"/></timestep>
    <timestep time="1"><vehicle id="a" x="40" y="50" angle="90" speed="10"/></timestep>
</fcd-export>)");
    core::Modello m;
    // Besides the links, this call stores the frame in m.dataset.sumo, where the trajectory loader
    // finds it. The last argument says whether internal lanes are kept.
    core::CaricaReteSumo(m.rete, m.dataset.sumo, rete, false);
    ASSERT_EQ(m.rete.Archi.size(), 1u) << "the internal lane is left out";
    // The boundary widened by the lane's half width (3.2 m / 2), 10 m inside the corner.
    ASSERT_TRUE(m.dataset.sumo.cornice);
    // X: 0 + 1.6 + 10 = 11.6. Y is turned over, so it starts from the top of the boundary: 50 +
    // 1.6 + 10 = 61.6. The lane at y = 50 is thus drawn at 61.6 - 50 = 11.6, and its upper edge at
    // 10.
    EXPECT_EQ(*m.dataset.sumo.cornice, (core::CorniceSumo{11.6f, 61.6f}));
    // Has to follow the network: loaded first, the vehicles would be placed in a frame of their
    // own.
    core::CaricaTraiettorieSumo(m.dataset, m.formato, fcd);

    const auto& arco = m.rete.Archi[0].ArcoDisegno_Vettore_Spigoli;
    // Corners 0 and 2 are diagonally opposite, so their mean is the centre of the rectangle. The
    // cast makes the sum in double, before any rounding to float.
    const double centroArco = (static_cast<double>(arco[0].Y) + arco[2].Y) / 2;
    EXPECT_NEAR(centroArco, 11.6, 1e-4);
    // Corners 1 and 2 share one end of the link, so their distance is the lane's width, 3.2 m when
    // the file gives none.
    EXPECT_NEAR(arco[1].Y - arco[2].Y, 3.2, 1e-4);
    for (std::size_t k = 0; k < 2; ++k) {
        const core::Veicolo& v = m.dataset.traiettorie[k][0];
        const auto& s = v.VeicoloDisegno_Vettore_Spigoli;
        EXPECT_NEAR((static_cast<double>(s[0].Y) + s[2].Y) / 2, centroArco, 1e-4);
        // The file's x is the front bumper, not the middle of the car: 30 + 11.6 = 41.6 at the
        // first instant and 51.6 at the second.
        EXPECT_NEAR(s[1].X, 30 + 10 * static_cast<double>(k) + 11.6, 1e-4) << "the front at x";
        EXPECT_GT(v.VeicoloDisegno_Spigolo_Min.X, m.rete.Archi[0].ArcoDisegno_Spigolo_Min.X);
        EXPECT_LT(v.VeicoloDisegno_Spigolo_Max.X, m.rete.Archi[0].ArcoDisegno_Spigolo_Max.X);
    }
    // Loaded again into the same network: 2 links and not 3, so a load replaces what was there
    // instead of adding to it.
    core::CaricaReteSumo(m.rete, m.dataset.sumo, rete, true);
    EXPECT_EQ(m.rete.Archi.size(), 2u) << "with the internal lane";

    // Without a network the vehicles' own extent, 10 m inside the corner.
    core::Dataset solo;
    // A new dataset has no frame yet. The one derived for it puts the smallest corner over the
    // whole file at (10, 10), which is why the minimum is taken over both instants.
    core::CaricaTraiettorieSumo(solo, m.formato, fcd);
    float minX = 1e9f, minY = 1e9f;
    for (std::size_t k = 0; k < 2; ++k) {
        minX = std::min(minX, solo.traiettorie[k][0].VeicoloDisegno_Spigolo_Min.X);
        minY = std::min(minY, solo.traiettorie[k][0].VeicoloDisegno_Spigolo_Min.Y);
    }
    EXPECT_NEAR(minX, 10.0, 1e-4);
    EXPECT_NEAR(minY, 10.0, 1e-4);
}

TEST_F(Sumo, PolygonsOfTheMappedTypesBecomeObstacles)
{
    core::Modello m;
    const fs::path poli = kDati / "incrocio" / "incrocio.poly.xml";
    // The polygons' coordinates can be placed only through a frame, and here neither a network nor
    // trajectories have set one.
    EXPECT_THROW(core::CaricaPoligoniSumo(m.rete, m.dataset.sumo, poli,
                                          core::leggiTipiOstacolo(core::kTipiOstacoloPredefiniti)),
                 core::Error)
        << "no network, no frame";
    core::CaricaReteSumo(m.rete, m.dataset.sumo, kDati / "incrocio" / "incrocio.net.xml");
    // Copied so that the expected positions below can be worked out from the file's coordinates: X
    // = x + OffsetX, Y = OffsetY - y.
    const core::CorniceSumo c = *m.dataset.sumo.cornice;
    // The result counts polygons, not obstacles: the guardrail and the pole make 2, while the
    // guardrail's two segments bring the list to 3.
    EXPECT_EQ(core::CaricaPoligoniSumo(m.rete, m.dataset.sumo, poli,
                                       core::leggiTipiOstacolo(core::kTipiOstacoloPredefiniti)),
              2u)
        << "the house is no obstacle";
    // The guardrail: two segments, rectangles of its line's width; the pole: its four corners.
    ASSERT_EQ(m.rete.Ostacoli.size(), 3u);
    EXPECT_EQ(m.rete.Ostacoli[0].Tipo, "elastico");
    EXPECT_EQ(m.rete.Ostacoli[2].Tipo, "rigido");
    const auto& g = m.rete.Ostacoli[0].OstacoloDisegno_Vettore_Spigoli;
    // The first segment runs along x, so the distance between corners 0 and 3 is the thickness of
    // the rail, and the mean of the two lies on its line, y = 75 in the file.
    EXPECT_NEAR(g[0].Y - g[3].Y, 0.5, 1e-4);
    EXPECT_NEAR((static_cast<double>(g[0].Y) + g[3].Y) / 2, c.OffsetY - 75.0, 1e-4);
    EXPECT_EQ(m.rete.Ostacoli[0].OstacoloDisegno_Angolo, 0.0);
    // Y grows downwards in the drawing, so a segment heading south has a positive angle, 90 and
    // not -90.
    EXPECT_EQ(m.rete.Ostacoli[1].OstacoloDisegno_Angolo, 90.0) << "southward, Y down";
    const auto& p = m.rete.Ostacoli[2].OstacoloDisegno_Vettore_Spigoli;
    EXPECT_NEAR(p[0].X, 85.5 + c.OffsetX, 1e-4);
    EXPECT_NEAR(p[2].Y, c.OffsetY - 86.5, 1e-4);

    // The mapping given replaces the predefined one: the house counts now, the guardrail and the
    // pole do not. The frame comes from the dataset's scenario, so an empty network is enough
    // here.
    core::Rete altre;
    EXPECT_EQ(core::CaricaPoligoniSumo(altre, m.dataset.sumo, poli, core::leggiTipiOstacolo("house=rigido")),
              1u);
    EXPECT_THROW(core::leggiTipiOstacolo("guardrail=morbido"), core::Error);
    EXPECT_THROW(core::leggiTipiOstacolo("=Rigido"), core::Error);
}

TEST_F(Sumo, VehicleTypesAndClassDefaults)
{
    // Each type leaves something out, so that the three sources of a value show: its own
    // attribute, its param child, and the default of its class. Types b and c also sit inside a
    // distribution and must be found like the others.
    const fs::path tipi = scrivi("t.rou.xml", R"(<routes>
    <vType id="a" length="4"/>
    <vTypeDistribution id="d">
        <vType id="b" vClass="bus" mass="9000"/>
        <vType id="c" vClass="truck" length="8"><param key="vehicleMass" value="7000"/></vType>
    </vTypeDistribution>
</routes>)");
    core::ScenarioSumo s;
    core::CaricaTipiSumo(s, tipi);
    // Type a gives just a length and takes the passenger car's 1.8 and 1500; b takes the bus's 12
    // by 2.5 but keeps its own 9000; c takes the truck's width 2.4, with its mass from the param.
    // The two DEFAULT_ types are not in the file and are found all the same.
    const struct {
        const char* id;
        double lunghezza, larghezza, massa;
    } attesi[] = {
        {"a", 4, 1.8, 1500},
        {"b", 12, 2.5, 9000},
        {"c", 8, 2.4, 7000},
        {"DEFAULT_VEHTYPE", 5, 1.8, 1500},
        {"DEFAULT_BIKETYPE", 1.6, 0.65, 10},
    };
    for (const auto& a : attesi) {
        SCOPED_TRACE(a.id);
        const core::TipoVeicoloSumo* t = core::trovaTipoSumo(s, a.id);
        // An unknown name gives a null pointer, as checked after the loop, so this has to stop the
        // test before t is used.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->lunghezza, a.lunghezza);
        EXPECT_EQ(t->larghezza, a.larghezza);
        EXPECT_EQ(t->massa, a.massa);
    }
    EXPECT_EQ(core::trovaTipoSumo(s, "sconosciuto"), nullptr);
    EXPECT_THROW(core::CaricaTipiSumo(s, scrivi("n.xml", R"(<routes><vType id="x" length="-1"/></routes>)")),
                 core::Error);
}

TEST_F(Sumo, FaultsNameFileLineAndColumnAndLeaveNothingLoaded)
{
    const std::string testa = "<fcd-export>\n<timestep time=\"0\">\n";
    const std::string buono = "<vehicle id=\"a\" x=\"1\" y=\"2\" angle=\"90\" speed=\"3\"/>\n";
    // Closes the first instant and adds a good second one, so that the fault of the case is the
    // one thing the loader can object to.
    const std::string coda = "</timestep>\n<timestep time=\"1\">\n" + buono + "</timestep>\n</fcd-export>\n";
    const struct {
        const char* caso;
        std::string testo;
        long riga, colonna;
        const char* messaggio;
    } casi[] = {
        {"malformed XML", testa + "<vehicle id=\"a\" x=\"1\"\n" + coda, 4, 1, "malformed XML"},
        {"a timestep without time", "<fcd-export>\n<timestep>\n" + buono + coda, 2, 1, "has no time"},
        {"no x", testa + "<vehicle id=\"a\" y=\"2\" angle=\"90\" speed=\"3\"/>\n" + coda, 3, 1, "has no x"},
        {"no y", testa + "<vehicle id=\"a\" x=\"1\" angle=\"90\" speed=\"3\"/>\n" + coda, 3, 1, "has no y"},
        {"no angle", testa + "<vehicle id=\"a\" x=\"1\" y=\"2\" speed=\"3\"/>\n" + coda, 3, 1,
         "has no angle"},
        {"no speed", testa + "<vehicle id=\"a\" x=\"1\" y=\"2\" angle=\"9\"/>\n" + coda, 3, 1,
         "has no speed"},
        {"not a number", testa + "  <vehicle id=\"a\" x=\"1,5\" y=\"2\" angle=\"9\" speed=\"3\"/>\n" + coda,
         3, 3, "attribute x of <vehicle> is not a number: \"1,5\""},
        {"times going back", testa + buono + "</timestep>\n<timestep time=\"-1\">\n" + buono + coda, 5, 1,
         "is not later than the time 0"},
        {"a time repeated", testa + buono + "</timestep>\n<timestep time=\"0.0\">\n" + buono + coda, 5, 1,
         "is not later than the time 0"},
        {"another root", "<routes>\n</routes>\n", 1, 1, "its root element is <routes>"},
        {"a vehicle outside a timestep", "<fcd-export>\n" + buono + "</fcd-export>\n", 2, 1,
         "outside a <timestep>"},
        {"no timestep", "<fcd-export/>\n", 0, 0, "has no <timestep>"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        const fs::path file = scrivi("guasto.xml", c.testo);
        std::string messaggi[2];
        // Pass 0 loads the file whole, pass 1 opens it for reading while analysed; both must
        // refuse it in the same way.
        for (int flusso = 0; flusso < 2; ++flusso) {
            // A new model for each pass, so that the emptiness checked below is owed to this pass
            // alone.
            core::Modello m;
            try {
                if (flusso)
                    core::FlussoSumo::apri(m.dataset, m.formato, file);
                else
                    core::CaricaTraiettorieSumo(m.dataset, m.formato, file);
                ADD_FAILURE() << "no error";
            } catch (const core::Error& e) {
                messaggi[flusso] = e.what();
                EXPECT_EQ(e.file(), file.string());
                EXPECT_EQ(e.line(), c.riga);
                EXPECT_EQ(e.column(), c.colonna);
                EXPECT_NE(e.message().find(c.messaggio), std::string::npos) << e.message();
            }
            // Checked after the exception was caught: a load that fails halfway must not leave the
            // instants it had already read.
            EXPECT_TRUE(m.dataset.traiettorie.empty()) << "nothing half-loaded";
            EXPECT_EQ(m.dataset.AreaLavoroX, 0.0);
        }
        // The full texts are compared, so the position and wording must agree too, not just the
        // fragment looked for above.
        EXPECT_EQ(messaggi[0], messaggi[1]) << "read while analysed, a file is refused before its analysis";
    }
}

/// Records what a run tells its host, reading datasets in slices of `voci` entries (0: whole).
class Registro : public core::OspiteEsecuzione {
public:
    explicit Registro(std::size_t voci) : voci_(voci) {}
    std::size_t vociPerFetta() const override { return voci_; }
    // Keeps the position and the energy of each collision in order of arrival; the direction is
    // not recorded, so a difference there would go unseen.
    void puntoCollisione(const core::Modello&, core::TPointF c, double e, core::Direzione) override
    {
        punti.emplace_back(c.X, c.Y, e);
    }
    void datasetCaricato(const core::Modello& m, const core::EsitoCaricamento& esito) override
    {
        // One string for each dataset, easy to compare and to read in a failure. The areas are
        // written with six decimals, so they are compared to that precision.
        caricati.push_back(m.dataset.NomeDelFile + " " + std::to_string(m.dataset.AreaLavoroX) + " " +
                           std::to_string(m.dataset.AreaLavoroY) + " " + esito.avvisoIntervallo);
    }
    void risultatiSalvati(const core::Modello& m, const fs::path&, const std::string&) override
    {
        // The lines that begin with "Tempo impiegato" report the time taken, which changes from
        // run to run and would make equal results look different.
        for (const auto& r : m.risultati.console)
            if (r.rfind("Tempo impiegato", 0) != 0)
                rapporti.push_back(r);
    }
    std::vector<std::tuple<float, float, double>> punti;
    std::vector<std::string> caricati, rapporti;

private:
    std::size_t voci_;
};

TEST_F(Sumo, ReadWhileAnalysedGivesTheResultsOfAWholeLoad)
{
    // Two files of one folder in a combined run (one frame for both) and individually.
    fs::create_directories(dir_ / "dati");
    // The copies are named so that their sorted order, a before b, is known, and the network lies
    // beside them to check that it is not taken for trajectories.
    fs::copy(kDati / "incrocio" / "fcd.xml.gz", dir_ / "dati" / "a.xml.gz");
    fs::copy(kDati / "mano" / "fcd.xml", dir_ / "dati" / "b.xml");
    fs::copy(kDati / "incrocio" / "incrocio.net.xml", dir_ / "dati" / "rete.net.xml");
    EXPECT_EQ(core::listaDataset(dir_ / "dati", core::FormatoTraiettorie::Sumo),
              (std::vector<std::string>{"a.xml.gz", "b.xml"}))
        << "the network is no dataset";
    const std::vector<fs::path> files = {dir_ / "dati" / "a.xml.gz", dir_ / "dati" / "b.xml"};
    for (const bool singolarmente : {false, true}) {
        SCOPED_TRACE(singolarmente ? "individually" : "combined");
        // Filled by the pass with 0 and used as the reference by the passes after it, so 0 must
        // stay first in the list below. It is built anew for the combined and the individual runs,
        // whose results may differ.
        Registro intera(0);
        // The intersection's file has over a thousand observations, so slices of 7 entries cut it
        // in a great many places, and state lost at a cut would change the results.
        for (const std::size_t voci : {std::size_t{0}, std::size_t{7}, std::size_t{100'000}}) {
            SCOPED_TRACE("slices of " + std::to_string(voci));
            // Each run starts from a new model, so nothing found by an earlier run can leak into
            // the comparison.
            core::Modello m;
            m.dataset.TipoFileinput = core::FormatoTraiettorie::Sumo;
            core::CaricaTipiSumo(m.dataset.sumo, kDati / "incrocio" / "incrocio.rou.xml");
            m.impostazioni.AnalizzaFileSingolarmente = singolarmente;
            m.impostazioni.NonMostrareLaTabella = false;
            Registro ospite(voci);
            core::AnalisiMultipla(m, files, dir_ / ("out" + std::to_string(voci)), ospite,
                                  core::silentFeedback());
            if (voci == 0) {
                intera = ospite;
                ASSERT_GT(intera.punti.size(), 10u) << "a run without collisions proves nothing";
                continue;
            }
            // The lists are compared in order and without tolerance: slices must not reorder the
            // collisions or alter their values.
            EXPECT_EQ(ospite.rapporti, intera.rapporti);
            EXPECT_TRUE(ospite.punti == intera.punti);
            EXPECT_EQ(ospite.caricati, intera.caricati);
        }
    }
}

/// Distance from `p` to the centre line of a link (the segment between the midpoints of its ends),
/// less half its width: <= 0 on the link.
double fuoriDallArco(const core::Arco& a, double x, double y)
{
    // Corners 0 and 3 are one end of the link, 1 and 2 the other; the distance between 0 and 3 is
    // its width.
    const auto& s = a.ArcoDisegno_Vettore_Spigoli;
    const double ax = (static_cast<double>(s[0].X) + s[3].X) / 2,
                 ay = (static_cast<double>(s[0].Y) + s[3].Y) / 2;
    const double bx = (static_cast<double>(s[1].X) + s[2].X) / 2,
                 by = (static_cast<double>(s[1].Y) + s[2].Y) / 2;
    const double larghezza =
        std::hypot(static_cast<double>(s[0].X) - s[3].X, static_cast<double>(s[0].Y) - s[3].Y);
    const double dx = bx - ax, dy = by - ay;
    // The projection of the point on the centre line, as a fraction of its length, held to the
    // ends. For a link from (0, 0) to (10, 0), 3.2 wide, the point (12, 0) gives 1.2, held to 1:
    // distance 2, result 0.4. The point (5, 1) gives 0.5 and 1 - 1.6 = -0.6, on the link. The two
    // ends must not coincide, or the division has no value.
    const double u = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (ax + u * dx), y - (ay + u * dy)) - larghezza / 2;
}

TEST_F(Sumo, CollisionsOfTheScenarioLieOnItsLanes)
{
    // The simulator's own intersection: every collision point drawn on the maps falls on a lane of
    // the network (within a metre, a footprint's corner may stand out of its lane at a turn).
    core::Modello m;
    m.dataset.TipoFileinput = core::FormatoTraiettorie::Sumo;
    core::CaricaTipiSumo(m.dataset.sumo, kDati / "incrocio" / "incrocio.rou.xml");
    // Loaded before the analysis, so that the vehicles take the network's frame; otherwise the
    // collision points and the links could not be compared.
    core::CaricaReteSumo(m.rete, m.dataset.sumo, kDati / "incrocio" / "incrocio.net.xml");
    Registro ospite(1000);
    core::AnalisiMultipla(m, {kDati / "incrocio" / "fcd.xml.gz"}, dir_, ospite, core::silentFeedback());
    // Without collisions the loop below would have nothing to check and the test would pass.
    ASSERT_GT(ospite.punti.size(), 10u);
    for (const auto& [x, y, energia] : ospite.punti) {
        // The nearest link counts, whichever it is. The large start value makes the check fail if
        // the network has no links.
        double minima = 1e9;
        for (const core::Arco& a : m.rete.Archi)
            minima = std::min(minima, fuoriDallArco(a, x, y));
        EXPECT_LE(minima, 1.0) << "collision point " << x << ", " << y;
    }
}

} // namespace
