#include "core/analysis/analisi.h"
#include "core/geometry/geometria.h"
#include "scenari.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr double kDt = 0.5;

using prova::ostacolo;

void aggiungi(core::Traiettorie& tr, const char* chiave, int k, double x, double y, double velocita,
              double peso)
{
    core::Veicolo& v = tr.aggiungi(chiave);
    v.identificativo = std::stoi(chiave);
    v.istante = k * kDt;
    v.Velocita = velocita;
    v.Peso = peso;
    v.VeicoloDisegno_Lunghezza = 4.0;
    v.VeicoloDisegno_Larghezza = 2.0;
    const core::TPointF c0{static_cast<float>(x), static_cast<float>(y)};
    const auto s = core::ValutaSpigoliDelVeicolo(c0, 0.0, 4.0, 2.0);
    v.VeicoloDisegno_Vettore_Spigoli = {c0, s.AltoDestro, s.BassoDestro, s.BassoSinistro};
    core::aggiornaEstremi(v);
}

struct ModelloStrada : core::Modello {
    ModelloStrada()
    {
        formato.setDecimalSeparator(',');
        dataset.NomeDelFile = "strada";
        dataset.Lista_File = {"strada.txt"};
        // Car 1 (1500 kg, 54 km/h) runs into a wide bollard at x = 40; car 2 (1000 kg, 36 km/h)
        // drives along a guard-rail 1 m to its left, which a veer to the left grazes at once.
        for (int k = 0; k < 12; ++k) {
            dataset.traiettorie.nuovoIstante(kDt);
            if (k <= 3)
                aggiungi(dataset.traiettorie, "1", k, 7.5 * k, 10.0, 54.0, 1500.0);
            aggiungi(dataset.traiettorie, "2", k, 5.0 * k, 30.0, 36.0, 1000.0);
        }
        rete.Ostacoli.push_back(ostacolo("rigido", 40.0, 7.0, 40.6, 11.0, 0.0));
        rete.Ostacoli.push_back(ostacolo("elastico", 0.0, 26.9, 200.0, 27.1, 0.0));
    }
};

class OspitePunti : public core::OspiteAnalisi {
public:
    void puntoCollisione(const core::Modello&, core::TPointF, double energia, core::Direzione d) override
    {
        punti.emplace_back(energia, d);
    }
    std::vector<std::pair<double, core::Direzione>> punti;
};

bool contiene(const std::vector<std::string>& righe, const std::string& riga)
{
    return std::find(righe.begin(), righe.end(), riga) != righe.end();
}

TEST(AnalisiOstacoli, PoleAndGuardRailInTheReport)
{
    ModelloStrada m;
    OspitePunti ospite;
    core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
    const auto& c = m.risultati.console;

    // Rigid: 1500 kg at 54 km/h stops dead, 168750 J, after 2 s (T = 2) and 1.5 s (T = 3).
    EXPECT_TRUE(contiene(c, "Rigidi :\t168750,0000\t168750,000\t168750,000\t0,000\t0,000\t337500,000"));
    EXPECT_TRUE(contiene(c, "Rigidi :\t1,5000\t1,750\t2,000\t0,125\t0,354\t3,500"));
    // Elastic: only the speed across the rail counts, 10 m/s x sin 15 degrees, at the first step.
    EXPECT_TRUE(contiene(c, "Elastici :\t3349,3650\t3349,365\t3349,365\t0,000\t0,000\t13397,460"));
    EXPECT_TRUE(contiene(c, "Elastici :\t0,5000\t0,500\t0,500\t0,000\t0,000\t2,000"));
    EXPECT_EQ(c.at(c.size() - 5), "Rigidi :\t2");
    EXPECT_EQ(c.at(c.size() - 6), "Elastici :\t4");
    EXPECT_EQ(c.at(c.size() - 7), "Collisioni con ostacoli");

    // Obstacle collisions reach the speed-vector and probability statistics, not the vehicle counts.
    EXPECT_EQ(m.risultati.acc.DiffVettVelocTot.size(), 6u);
    EXPECT_EQ(m.risultati.acc.ProbabilitaMorti_ConCinture.size(), 6u);
    EXPECT_EQ(m.risultati.acc.CollFr + m.risultati.acc.CollSX + m.risultati.acc.CollDX, 0);
    EXPECT_TRUE(contiene(c, "Collisioni:\t0"));
    EXPECT_TRUE(m.risultati.tabella.empty());
    ASSERT_EQ(ospite.punti.size(), 6u);
    EXPECT_EQ(std::count_if(ospite.punti.begin(), ospite.punti.end(),
                            [](const auto& p) { return p.second == core::SX; }),
              4);
}

TEST(AnalisiOstacoli, ThresholdAndKindRules)
{
    struct Caso {
        const char* tipoRotaia;
        double soglia;
        std::int64_t elastici, rigidi;
    } casi[] = {
        {"elastico", 0.0, 4, 2},
        {"Elastico", 0.0, 0, 6},      // the kind is compared exactly: anything else is rigid
        {"elastico", 3349.4, 0, 2},   // the grazes fall below the threshold
        {"elastico", 168750.0, 0, 0}, // strict comparison
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(std::string(caso.tipoRotaia) + " " + std::to_string(caso.soglia));
        ModelloStrada m;
        m.rete.Ostacoli[1].Tipo = caso.tipoRotaia;
        m.parametri.LimiteEnergiaMinima = caso.soglia;
        OspitePunti ospite;
        core::EseguiAnalisi(m, 0, ospite, core::silentFeedback());
        EXPECT_EQ(m.risultati.acc.CollElastici, caso.elastici);
        EXPECT_EQ(m.risultati.acc.CollRigidi, caso.rigidi);
        EXPECT_EQ(ospite.punti.size(), static_cast<std::size_t>(caso.elastici + caso.rigidi));
    }
}

} // namespace
