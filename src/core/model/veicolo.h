#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace core {

/// A point in metres of the drawing frame (X right, Y down), single precision.
struct TPointF {
    float X = 0.0f;
    float Y = 0.0f;
    friend bool operator==(const TPointF&, const TPointF&) = default;
};

/// One vehicle observed at one instant: the fields the analysis reads, stored compactly.
/// Trajectory files carry many more fields; they live in `VeicoloDettagli` (see
/// `Traiettorie::dettagli`), so millions of observations stay small in memory.
struct Veicolo {
    double istante = 0.0;                  ///< time of the observation, s
    double Velocita = 0.0;                 ///< speed, km/h
    double Peso = 0.0;                     ///< mass, kg (filled in from the footprint when 0)
    double VeicoloDisegno_Lunghezza = 0.0; ///< footprint extent along the heading, m
    double VeicoloDisegno_Larghezza = 0.0; ///< footprint extent across the heading, m
    double VeicoloDisegno_Angolo = 0.0;    ///< heading, degrees, brought into 0..360 once
    /// Footprint corners: [0] top-left, [1] top-right, [2] bottom-right, [3] bottom-left.
    std::array<TPointF, 4> VeicoloDisegno_Vettore_Spigoli{};
    TPointF VeicoloDisegno_Spigolo_Max{}; ///< largest X and Y of the corners
    TPointF VeicoloDisegno_Spigolo_Min{}; ///< smallest X and Y of the corners
    std::int32_t identificativo = 0;      ///< vehicle identifier (-1 for a placeholder)
    std::uint32_t chiave = 0;             ///< interned key text (see `Traiettorie::chiave`)
};

/// Every other field of an observation, in declaration order. Only the loaders set some of
/// them; the analysis never reads them. Fields that nothing sets are kept, grouped at the end.
struct VeicoloDettagli {
    std::int32_t NumeroPercorso = 0;
    std::int32_t NumeroVeicolo = 0;
    std::int32_t TipoDiFlotta = 0;
    std::int32_t Arco_NodoIniziale = 0;
    std::int32_t Arco_NodoFinale = 0;
    std::int32_t Corsia = 0;
    std::int32_t Percorso_NodoIniziale = 0;
    std::int32_t Percorso_NodoFinale = 0;
    std::int32_t Percorso_NodoAttuale = 0;
    std::int32_t NumeroDiSorpassi = 0;
    double Accelerazione = 0.0;
    double SpazioPercorso = 0.0;
    double SpazioPrecedente = 0.0;
    double FattoreAderenza = 0.0;
    double SpazioInDT = 0.0;
    double distanza_sicurezza = 0.0;
    double AccelMax = 0.0;
    double DecelMax = 0.0;
    double VelocitaMax = 0.0;
    double Lunghezza = 0.0;
    double Larghezza = 0.0;
    double CO2 = 0.0;
    double ConsumoBase = 0.0;
    double Altezza = 0.0;
    double Aggressivita = 0.0;
    double TempoDaFermo = 0.0;
    bool incidentato = false;
    bool InSorpasso = false;
    std::string Modello = "none";
    std::string Guidatore = "none";
    std::string distanza_veicoli;
    double distanza_inserimento = 0.0;
    double distanza_sorpasso = 0.0;
    double GNSS_X = 0.0;
    double GNSS_Y = 0.0;
    double GNSS_Accuratezza = 0.0;
    double GNSS_Distanza = 0.0;
    double GNSS_Angolo = 0.0;
    bool GNSS = false;

    /// Declared by the simulator's record; no loader sets them and nothing reads them.
    struct NonUsati {
        std::int32_t Arco_indice = 0, Nodo_indice = 0, Percorso_NodoSuccessivo = 0, NumeroVelocita = 0,
                     ColoreLanterna = 0, numero_veicoli_da_sorpassare = 0, GNSS_Arco_precedente = 0;
        double SpazioPercorsoDisegno = 0, x2D = 0, x3D = 0, y = 0, SommaVelocita = 0,
               TempoDaFermoInCasello = 0, ConsumoSuArco = 0, TempoOperazioniNelCasello = 0,
               EmissioniSuArco = 0, Lt = 0, Lprt = 0, sve = 0, ds3 = 0, Ut = 0, Vt = 0, sorpasso_durata = 0,
               sorpasso_tempo = 0, sorpasso_Alfa = 0, sorpasso_Beta = 0, sorpasso_Gamma = 0,
               sorpasso_Omega = 0, sorpasso_Velocita_Sorpassato = 0, sorpasso_du_prec = 0,
               GNSS_Xpx_precedente = 0, GNSS_Ypx_precedente = 0;
        bool Visibile = false, EunSemaforo = false, SoggettoAcasello = false;
        std::vector<std::int32_t> Percorso;
        std::vector<double> TempiUscitaNodi;
    } nonUsati;
};

/// Brings a heading into 0..360 with one correction: above 360 subtract 360 once, then
/// below 0 add 360 once (725 gives 365).
inline double correggiAngolo(double gradi)
{
    if (gradi > 360.0)
        gradi -= 360.0;
    if (gradi < 0.0)
        gradi += 360.0;
    return gradi;
}

/// Mass from the footprint when a file gives none: area x 1.5 x 100, or area x 4 x 360
/// from a length of 7 m on.
inline double massaDaIngombro(double lunghezza, double larghezza)
{
    const double area = lunghezza * larghezza;
    return lunghezza >= 7.0 ? (area * 4.0) * 360.0 : (area * 1.5) * 100.0;
}

/// Largest and smallest X and Y of four corners: corner [0] first, then strictly larger or
/// smaller coordinates of corners [1] to [3] replace them.
inline void estremiSpigoli(const std::array<TPointF, 4>& c, TPointF& massimo, TPointF& minimo)
{
    massimo = c[0];
    minimo = c[0];
    for (int k = 1; k < 4; ++k) {
        if (c[k].X > massimo.X)
            massimo.X = c[k].X;
        if (c[k].Y > massimo.Y)
            massimo.Y = c[k].Y;
        if (c[k].X < minimo.X)
            minimo.X = c[k].X;
        if (c[k].Y < minimo.Y)
            minimo.Y = c[k].Y;
    }
}

/// Sets the extremes of an observation's four corners (see `estremiSpigoli`).
inline void aggiornaEstremi(Veicolo& v)
{
    estremiSpigoli(v.VeicoloDisegno_Vettore_Spigoli, v.VeicoloDisegno_Spigolo_Max,
                   v.VeicoloDisegno_Spigolo_Min);
}

} // namespace core
