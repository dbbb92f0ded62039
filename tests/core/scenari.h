#pragma once

// Randomised traffic scenes and small helpers shared by the engine tests.

#include "core/geometry/geometria.h"
#include "core/model/modello.h"
#include "core/support/feedback.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace prova {

using core::TPointF;

/// A randomised scene. Every vehicle drives a straight line at its own speed; on a lattice the
/// positions are multiples of 0.5 m and the headings multiples of 90 degrees, so boxes touch
/// exactly and edges lie on one line.
struct Scenario {
    const char* nome;
    unsigned seme;
    int veicoli;
    int istanti;
    double lato;     ///< side of the area, m
    double origine;  ///< added to both coordinates, m
    bool reticolo;   ///< lattice positions and headings
    double presenza; ///< chance that a vehicle is observed at an instant
    bool salti;      ///< observation times off the instant's time now and then
    int ostacoli;    ///< random obstacles (rails and poles)
    bool doppioni;   ///< copies on top of others, with repeated keys and identifiers
    double dt = 0.5;
};

inline void aggiungiVeicolo(core::Traiettorie& tr, const std::string& chiave, int id, double istante,
                            TPointF c0, double angolo, double velocita, double L, double W)
{
    core::Veicolo& v = tr.aggiungi(chiave);
    v.identificativo = id;
    v.istante = istante;
    v.Velocita = velocita;
    v.VeicoloDisegno_Lunghezza = L;
    v.VeicoloDisegno_Larghezza = W;
    v.VeicoloDisegno_Angolo = angolo;
    v.Peso = core::massaDaIngombro(L, W);
    const auto s = core::ValutaSpigoliDelVeicolo(c0, angolo, L, W);
    v.VeicoloDisegno_Vettore_Spigoli = {c0, s.AltoDestro, s.BassoDestro, s.BassoSinistro};
    core::aggiornaEstremi(v);
}

inline void costruisci(const Scenario& sc, core::Modello& m)
{
    std::mt19937 rng(sc.seme);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto reticolo = [](double x) { return std::round(x * 2.0) / 2.0; };
    struct Mobile {
        double x, y, angolo, velocita, L, W;
    };
    std::vector<Mobile> mobili;
    for (int k = 0; k < sc.veicoli; ++k) {
        Mobile mb{sc.lato * u(rng), sc.lato * u(rng),   360.0 * u(rng),
                  60.0 * u(rng),    3.0 + 9.0 * u(rng), 1.5 + 1.0 * u(rng)};
        if (sc.reticolo) {
            mb = {reticolo(mb.x),
                  reticolo(mb.y),
                  90.0 * std::floor(4.0 * u(rng)),
                  18.0 * std::floor(4.0 * u(rng)),
                  reticolo(mb.L),
                  reticolo(mb.W)};
        }
        if (u(rng) < 0.1)
            mb.velocita = 0.0;
        mobili.push_back(mb);
    }
    auto& tr = m.dataset.traiettorie;
    tr.clear();
    for (int i = 0; i < sc.istanti; ++i) {
        const double t = i * sc.dt;
        tr.nuovoIstante(sc.dt);
        for (int k = 0; k < sc.veicoli; ++k) {
            if (u(rng) >= sc.presenza)
                continue;
            const Mobile& mb = mobili[static_cast<std::size_t>(k)];
            const double r = mb.angolo * std::numbers::pi / 180.0;
            const double passo = mb.velocita / 3.6 * t;
            double x = mb.x + passo * std::cos(r), y = mb.y + passo * std::sin(r);
            if (sc.reticolo)
                x = reticolo(x), y = reticolo(y);
            double istante = t;
            // The first entry keeps the instant's time: the run's time step comes from it.
            if (sc.salti && tr.conta(static_cast<std::size_t>(i)) > 0 && u(rng) < 0.15)
                istante += sc.dt * std::floor(-2.0 + 5.0 * u(rng)) * (u(rng) < 0.5 ? 1.0 : 0.25);
            const TPointF c0{static_cast<float>(x + sc.origine), static_cast<float>(y + sc.origine)};
            aggiungiVeicolo(tr, std::to_string(k + 1), k + 1, istante, c0, mb.angolo, mb.velocita, mb.L,
                            mb.W);
            if (sc.doppioni && u(rng) < 0.2) {
                // A copy with another key but the same identifier, or the same key again.
                const bool stessaChiave = u(rng) < 0.5;
                aggiungiVeicolo(tr, stessaChiave ? std::to_string(k + 1) : std::to_string(k + 1001),
                                stessaChiave ? k + 2001 : k + 1, istante, c0,
                                mb.angolo + (stessaChiave ? 0.0 : 90.0), mb.velocita, mb.L, mb.W);
            }
        }
    }
    tr.completaSegnaposto(sc.dt);

    m.rete.Ostacoli.clear();
    for (int k = 0; k < sc.ostacoli; ++k) {
        core::Ostacolo o;
        o.Tipo = u(rng) < 0.5 ? "rigido" : "elastico";
        const double x = sc.lato * u(rng), y = sc.lato * u(rng);
        const bool binario = u(rng) < 0.3;
        double L = binario ? 10.0 + 30.0 * u(rng) : 0.3 + u(rng), W = binario ? 0.25 : 0.3 + u(rng);
        double angolo = binario ? 360.0 * u(rng) : 0.0;
        TPointF c0{static_cast<float>(x + sc.origine), static_cast<float>(y + sc.origine)};
        if (sc.reticolo) {
            c0 = {static_cast<float>(reticolo(x) + sc.origine), static_cast<float>(reticolo(y) + sc.origine)};
            L = reticolo(L) + 0.5, W = 0.5, angolo = 90.0 * std::floor(4.0 * u(rng));
        }
        const auto s = core::ValutaSpigoliDelVeicolo(c0, angolo, L, W);
        o.OstacoloDisegno_Vettore_Spigoli = {c0, s.AltoDestro, s.BassoDestro, s.BassoSinistro};
        m.rete.Ostacoli.push_back(o);
    }
}

/// A dot of a collision map as the run hands it over.
struct Punto {
    TPointF centro;
    double energia;
    core::Direzione d;
    bool operator==(const Punto&) const = default;
};

/// Cancels from the moment progress reaches `soglia`, as a user clicking "Stop analysis" would.
class FermaAlProgresso : public core::Feedback {
public:
    explicit FermaAlProgresso(std::int64_t soglia) : soglia_(soglia) {}
    void progress(std::int64_t done, std::int64_t) override
    {
        if (done >= soglia_)
            fermo_ = true;
    }
    bool canceled() const override { return fermo_; }

private:
    std::int64_t soglia_;
    std::atomic<bool> fermo_{false};
};

/// A rectangular obstacle of the network, corners (x0, y0) and (x1, y1) in metres, at `angolo` degrees.
inline core::Ostacolo ostacolo(const char* tipo, double x0, double y0, double x1, double y1,
                               double angolo = 0.0)
{
    core::Ostacolo o;
    o.Tipo = tipo;
    o.OstacoloDisegno_Angolo = angolo;
    const auto f = [](double v) { return static_cast<float>(v); };
    o.OstacoloDisegno_Vettore_Spigoli = {core::TPointF{f(x0), f(y0)}, core::TPointF{f(x1), f(y0)},
                                         core::TPointF{f(x1), f(y1)}, core::TPointF{f(x0), f(y1)}};
    o.OstacoloDisegno_Spigolo_Min = {f(std::min(x0, x1)), f(std::min(y0, y1))};
    o.OstacoloDisegno_Spigolo_Max = {f(std::max(x0, x1)), f(std::max(y0, y1))};
    return o;
}

} // namespace prova
