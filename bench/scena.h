#pragma once

// A dense synthetic traffic scene for the benchmarks: a square grid of two-way roads with
// several lanes each, vehicles entering and leaving at the ends, no car-following (so the
// projections meet vehicles all the time, as in congested data).

#include "core/geometry/geometria.h"
#include "core/model/ostacolo.h"
#include "core/model/traiettorie.h"

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace bench {

struct ParametriScena {
    int istanti = 201;
    double dt = 0.1;
    int strade = 4;              ///< roads in each direction
    int corsie = 2;              ///< lanes per direction of a road
    double lato = 600.0;         ///< side of the area, m
    double distanzaMedia = 25.0; ///< mean distance between vehicles of a lane, m
    unsigned seme = 1;
};

/// Fills `tr` with the scene (about strade x 2 x 2 x corsie x lato / distanzaMedia vehicles at once).
inline void generaScena(core::Traiettorie& tr, const ParametriScena& p)
{
    struct Mobile {
        int id;
        double s0, v; // position along the lane at t = 0 (m) and speed (m/s)
        double x0, y0, angolo, lunghezza, larghezza;
    };
    std::mt19937 rng(p.seme);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<Mobile> mobili;
    const double durata = p.istanti * p.dt;
    int id = 1;
    const double passoStrade = p.lato / (p.strade + 1);
    for (int verticale = 0; verticale < 2; ++verticale)
        for (int s = 1; s <= p.strade; ++s)
            for (int verso = 0; verso < 2; ++verso)
                for (int c = 0; c < p.corsie; ++c) {
                    const double offset = (verso == 0 ? 1.0 : -1.0) * (1.75 + 3.5 * c);
                    const double asse = s * passoStrade + offset;
                    const double angolo =
                        verticale ? (verso == 0 ? 90.0 : 270.0) : (verso == 0 ? 0.0 : 180.0);
                    // Vehicles spread from well before the start, so new ones keep entering.
                    for (double pos = -60.0 * durata * 0.3; pos < p.lato;) {
                        Mobile m;
                        m.id = id++;
                        m.v = (30.0 + 30.0 * u(rng)) / 3.6;
                        m.s0 = pos;
                        m.angolo = angolo;
                        const bool camion = u(rng) < 0.1;
                        m.lunghezza = camion ? 12.0 : 4.5;
                        m.larghezza = camion ? 2.5 : 1.8;
                        m.x0 = verticale ? asse : 0.0;
                        m.y0 = verticale ? 0.0 : asse;
                        mobili.push_back(m);
                        pos += m.lunghezza + p.distanzaMedia * 2.0 * u(rng);
                    }
                }
    tr.clear();
    for (int k = 0; k < p.istanti; ++k) {
        const double t = k * p.dt;
        tr.nuovoIstante(p.dt);
        for (const Mobile& m : mobili) {
            const double s = m.s0 + m.v * t;
            if (s < 0.0 || s > p.lato)
                continue;
            const double r = m.angolo * std::numbers::pi / 180.0;
            // Along the heading; a heading of 180 or 270 runs from the far end.
            const double avanti = (m.angolo >= 180.0) ? p.lato - s : s;
            const double cx = m.x0 + (m.x0 == 0.0 ? avanti : 0.0);
            const double cy = m.y0 + (m.y0 == 0.0 ? avanti : 0.0);
            // Corner [0]: the rear corner, half a width to the side away from corner [3].
            const double ls = (90.0 - m.angolo) * (-std::numbers::pi / 180.0);
            const core::TPointF c0{
                static_cast<float>(cx - 0.5 * m.lunghezza * std::cos(r) - 0.5 * m.larghezza * std::cos(ls)),
                static_cast<float>(cy - 0.5 * m.lunghezza * std::sin(r) - 0.5 * m.larghezza * std::sin(ls))};
            core::Veicolo& v = tr.aggiungi(std::to_string(m.id));
            v.identificativo = m.id;
            v.istante = t;
            v.Velocita = m.v * 3.6;
            v.VeicoloDisegno_Lunghezza = m.lunghezza;
            v.VeicoloDisegno_Larghezza = m.larghezza;
            v.VeicoloDisegno_Angolo = m.angolo;
            v.Peso = core::massaDaIngombro(m.lunghezza, m.larghezza);
            const auto altri = core::ValutaSpigoliDelVeicolo(c0, m.angolo, m.lunghezza, m.larghezza);
            v.VeicoloDisegno_Vettore_Spigoli = {c0, altri.AltoDestro, altri.BassoDestro, altri.BassoSinistro};
            core::aggiornaEstremi(v);
        }
    }
    tr.completaSegnaposto(p.dt);
}

/// Poles at the corners of every crossing and a rail along the first road.
inline std::vector<core::Ostacolo> ostacoliScena(const ParametriScena& p)
{
    std::vector<core::Ostacolo> out;
    const double passo = p.lato / (p.strade + 1);
    const double meta = 3.5 * p.corsie + 1.0;
    auto rettangolo = [&](double x0, double y0, double x1, double y1, const char* tipo) {
        core::Ostacolo o;
        o.Tipo = tipo;
        const auto X0 = static_cast<float>(x0), Y0 = static_cast<float>(y0);
        const auto X1 = static_cast<float>(x1), Y1 = static_cast<float>(y1);
        o.OstacoloDisegno_Vettore_Spigoli = {core::TPointF{X0, Y1}, {X1, Y1}, {X1, Y0}, {X0, Y0}};
        o.OstacoloDisegno_Spigolo_Min = {X0, Y0};
        o.OstacoloDisegno_Spigolo_Max = {X1, Y1};
        out.push_back(o);
    };
    for (int i = 1; i <= p.strade; ++i)
        for (int j = 1; j <= p.strade; ++j)
            for (int sx : {-1, 1})
                for (int sy : {-1, 1}) {
                    const double x = i * passo + sx * meta, y = j * passo + sy * meta;
                    rettangolo(x, y, x + 0.6, y + 0.6, "rigido");
                }
    rettangolo(0.0, passo + meta, p.lato, passo + meta + 0.25, "elastico");
    return out;
}

} // namespace bench
