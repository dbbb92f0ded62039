#!/usr/bin/env python3
"""Writes a dense synthetic trajectory text file (and optionally a network file) for timing runs.

A square grid of two-way roads with several lanes per direction; vehicles enter at one end, keep
their speed and leave at the other, with no car-following, so the distraction projections meet
vehicles all the time. The files follow the format of the samples: a title line, tab-separated
headers, a units line, decimal comma, CR LF line ends, UTF-8.

    bench/genera_traffico.py OUT.txt [--instants 2001] [--dt 0.1] [--roads 5] [--lanes 2]
                             [--side 1000] [--spacing 25] [--seed 1] [--network OUT.ost]

Write big files under /tmp: they are for measuring, never for the repository.
"""

import argparse
import math
import random

COLONNE = ["istante", "identificativo", "Percorso", "Veicolo", "Tipo_di_flotta", "Velocità", "Lunghezza",
           "Larghezza", "Modello", "Vehicle_Corner_TopLeft_X", "Vehicle_Corner_TopLeft_Y", "Vehicle_Width",
           "Vehicle_Height", "Vehicle_RotationAngle", "Vehicle_Corner_TopRight_X", "Vehicle_Corner_TopRight_Y",
           "Vehicle_Corner_BottomRight_X", "Vehicle_Corner_BottomRight_Y", "Vehicle_Corner_BottomLeft_X",
           "Vehicle_Corner_BottomLeft_Y"]
UNITA = ["[s]", "[]", "[]", "[]", "[]", "[km/h]", "[m]", "[m]", "[]", "[m]", "[m]", "[m]", "[m]", "[°]", "[m]",
         "[m]", "[m]", "[m]", "[m]", "[m]"]


def numero(x, cifre=4):
    testo = f"{x:.{cifre}f}".rstrip("0").rstrip(".")
    if testo in ("-0", ""):
        testo = "0"
    return testo.replace(".", ",")


def spigoli(x0, y0, angolo, lunghezza, larghezza):
    """Corners [0]..[3] from corner [0], the heading and the size (as the program builds them)."""
    r = math.radians(angolo)
    s = math.radians(angolo - 90.0)
    x1, y1 = x0 + lunghezza * math.cos(r), y0 + lunghezza * math.sin(r)
    return [(x0, y0), (x1, y1), (x1 + larghezza * math.cos(s), y1 + larghezza * math.sin(s)),
            (x0 + larghezza * math.cos(s), y0 + larghezza * math.sin(s))]


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("out")
    p.add_argument("--instants", type=int, default=2001)
    p.add_argument("--dt", type=float, default=0.1)
    p.add_argument("--roads", type=int, default=5, help="roads in each direction")
    p.add_argument("--lanes", type=int, default=2, help="lanes per direction of a road")
    p.add_argument("--side", type=float, default=1000.0, help="side of the area, m")
    p.add_argument("--spacing", type=float, default=25.0, help="mean distance between vehicles of a lane, m")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--network", help="also write a network file with poles at the crossings")
    a = p.parse_args()

    rng = random.Random(a.seed)
    durata = a.instants * a.dt
    passo = a.side / (a.roads + 1)
    mobili = []  # (id, s0, v m/s, verticale, asse, angolo, lunghezza, larghezza, modello)
    ident = 1
    for verticale in (False, True):
        for strada in range(1, a.roads + 1):
            for verso in (0, 1):
                for corsia in range(a.lanes):
                    asse = strada * passo + (1.0 if verso == 0 else -1.0) * (1.75 + 3.5 * corsia)
                    angolo = (90.0 if verso == 0 else 270.0) if verticale else (0.0 if verso == 0 else 180.0)
                    pos = -17.0 * durata  # vehicles keep entering for the whole run
                    while pos < a.side:
                        camion = rng.random() < 0.1
                        lunghezza, larghezza = (12.0, 2.5) if camion else (4.5, 1.8)
                        v = (30.0 + 30.0 * rng.random()) / 3.6
                        mobili.append((ident, pos, v, verticale, asse, angolo, lunghezza, larghezza,
                                       "truck" if camion else "car"))
                        ident += 1
                        pos += lunghezza + a.spacing * 2.0 * rng.random()

    with open(a.out, "w", encoding="utf-8", newline="") as f:
        f.write("TABELLA RISULTATI TEMPORALI\r\n")
        f.write("\t".join(COLONNE) + "\r\n")
        f.write("\t".join(UNITA) + "\r\n")
        for k in range(a.instants):
            t = k * a.dt
            righe = []
            for (ident, s0, v, verticale, asse, angolo, lunghezza, larghezza, modello) in mobili:
                s = s0 + v * t
                if s < 0.0 or s > a.side:
                    continue
                avanti = a.side - s if angolo >= 180.0 else s
                cx, cy = (asse, avanti) if verticale else (avanti, asse)
                r = math.radians(angolo)
                ls = math.radians(angolo - 90.0)
                x0 = cx - 0.5 * lunghezza * math.cos(r) - 0.5 * larghezza * math.cos(ls)
                y0 = cy - 0.5 * lunghezza * math.sin(r) - 0.5 * larghezza * math.sin(ls)
                c = spigoli(x0, y0, angolo, lunghezza, larghezza)
                campi = [numero(t, 3), str(ident), str(ident), str(ident), "1", numero(v * 3.6), numero(lunghezza),
                         numero(larghezza), modello, numero(c[0][0]), numero(c[0][1]), numero(lunghezza),
                         numero(larghezza), numero(angolo), numero(c[1][0]), numero(c[1][1]), numero(c[2][0]),
                         numero(c[2][1]), numero(c[3][0]), numero(c[3][1])]
                righe.append("\t".join(campi))
            if not righe:
                continue
            f.write("\r\n".join(righe) + "\r\n")

    if a.network:
        meta = 3.5 * a.lanes + 1.0
        with open(a.network, "w", encoding="utf-8", newline="") as f:
            f.write("Tipo\tSpigolo0_X\tSpigolo0_Y\tSpigolo1_X\tSpigolo1_Y\tSpigolo2_X\tSpigolo2_Y\t"
                    "Spigolo3_X\tSpigolo3_Y\tAngolo\r\n")
            for i in range(1, a.roads + 1):
                for j in range(1, a.roads + 1):
                    for sx in (-1, 1):
                        for sy in (-1, 1):
                            x, y = i * passo + sx * meta, j * passo + sy * meta
                            angoli = [(x, y + 0.6), (x + 0.6, y + 0.6), (x + 0.6, y), (x, y)]
                            f.write("rigido\t" + "\t".join(numero(v) for q in angoli for v in q) + "\t0\r\n")
            y = passo + meta
            angoli = [(0.0, y + 0.25), (a.side, y + 0.25), (a.side, y), (0.0, y)]
            f.write("elastico\t" + "\t".join(numero(v) for q in angoli for v in q) + "\t0\r\n")


if __name__ == "__main__":
    main()
