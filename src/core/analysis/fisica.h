#pragma once

#include "core/model/ostacolo.h"
#include "core/model/veicolo.h"

namespace core {

/// Impact quantities of a vehicle-vehicle collision (perfectly plastic, point masses).
struct ImpattoVeicoli {
    double angolo = 0.0;           ///< angle between the headings, degrees (0..360)
    double energia = 0.0;          ///< impact energy, J
    double distrazione = 0.0;      ///< distraction time before the impact, s
    double gravita = 0.0;          ///< severity E / tau (0 when tau <= 0), J/s
    double energiaEsame = 0.0;     ///< energy taken by the examined vehicle, J
    double energiaColliso = 0.0;   ///< energy taken by the vehicle hit, J
    double diffVettVelocita = 0.0; ///< speed-vector difference, km/h
};

/// S: the examined vehicle's starting observation; thetaE its heading in the direction
/// (S's heading, minus or plus the veer angle); H: the vehicle hit; tC the collision time;
/// t0 the time of the instant before the examined one.
ImpattoVeicoli ImpattoTraVeicoli(const Veicolo& S, double thetaE, const Veicolo& H, double tC, double t0);

/// Impact quantities of a vehicle-obstacle collision.
struct ImpattoOstacolo {
    double energia = 0.0;          ///< J
    double diffVettVelocita = 0.0; ///< km/h
    double distrazione = 0.0;      ///< s
    bool elastico = false;         ///< the obstacle's kind is exactly "elastico"
};

ImpattoOstacolo ImpattoConOstacolo(const Veicolo& S, double thetaE, const Ostacolo& O, double tC, double t0);

/// The four injury probabilities of a speed-vector difference (km/h), each clamped to 1.
struct Probabilita {
    double MortiSenzaCinture = 0.0;
    double MortiConCinture = 0.0;
    double FeritiSenzaCinture = 0.0;
    double FeritiConCinture = 0.0;
};

/// P = min(1, (dV x 0.621371 / d)^k) for the four curves; computed in double precision.
Probabilita ValutaProbabilita(double diffVettVelocita);

/// (dV x 0.621371 / d)^k with the power conventions (exponent 0 -> 1, base 0 -> 0), unclamped.
double curvaLesioni(double diffVettVelocita, double d, double k);

} // namespace core
