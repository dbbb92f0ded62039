#!/usr/bin/env python3
"""Writes a large comma-separated trajectory file for timing runs by repeating a small one.

The file is laid out side by side (copies shifted along X, identifiers renumbered) and one after
another in time (the whole run again after its last instant), with the 15 header lines of the
input kept. With the bundled sample, 10 copies side by side and 23 runs in time give ~100 MB.

    bench/genera_ssam.py IN.csv OUT.csv [--copies 10] [--runs 23] [--shift 500]

Write big files under /tmp: they are for measuring, never for the repository.
"""

import argparse


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("input")
    p.add_argument("output")
    p.add_argument("--copies", type=int, default=10, help="copies side by side")
    p.add_argument("--runs", type=int, default=23, help="runs one after another in time")
    p.add_argument("--shift", type=float, default=500.0, help="metres between copies along X")
    a = p.parse_args()

    with open(a.input, encoding="utf-8", newline="") as f:
        righe = f.read().splitlines()
    intestazione, dati = righe[:15], righe[15:]
    # Instants: a time line and its vehicle lines.
    istanti = []
    for riga in dati:
        celle = riga.split(",")
        if len(celle) == 1:
            istanti.append((float(celle[0]), []))
        else:
            istanti[-1][1].append(celle)
    passo = istanti[1][0] - istanti[0][0]
    durata = istanti[-1][0] - istanti[0][0] + passo
    massimo_id = max(int(c[1]) for _, veicoli in istanti for c in veicoli) + 1

    def testo(x):
        t = f"{x:.4f}".rstrip("0").rstrip(".")
        return "0" if t in ("", "-0") else t

    with open(a.output, "w", encoding="utf-8", newline="") as out:
        for riga in intestazione:
            out.write(riga + "\r\n")
        for r in range(a.runs):
            for t, veicoli in istanti:
                tempo = testo(t + r * durata)
                out.write(tempo + "\r\n")
                for k in range(a.copies):
                    dx = k * a.shift
                    for c in veicoli:
                        nuova = [tempo, str(int(c[1]) + (r * a.copies + k) * massimo_id), c[2], c[3],
                                 testo(float(c[4]) + dx), c[5], testo(float(c[6]) + dx), c[7]] + c[8:]
                        out.write(",".join(nuova) + "\r\n")


if __name__ == "__main__":
    main()
