#!/usr/bin/env python3
"""Writes a large floating-car-data file for timing runs by repeating a small one.

The file is laid out side by side (copies shifted along x, vehicle ids suffixed with the copy)
and one after another in time (the whole run again after its last timestep). The output is
gzip-compressed when its name ends in ".gz"; the input may be either. With the bundled
tests/data/sumo/incrocio/fcd.xml.gz (0.34 MB of XML), 10 copies side by side and 30 runs in time
give ~100 MB, 300 runs ~1 GB.

    bench/genera_fcd.py IN.xml[.gz] OUT.xml[.gz] [--copies 10] [--runs 30] [--shift 500]

Write big files under /tmp: they are for measuring, never for the repository.
"""

import argparse
import gzip
import re


def apri(nome, modo):
    return gzip.open(nome, modo + "t", encoding="utf-8") if nome.endswith(".gz") else open(nome, modo, encoding="utf-8")


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("input")
    p.add_argument("output")
    p.add_argument("--copies", type=int, default=10, help="copies side by side")
    p.add_argument("--runs", type=int, default=30, help="runs one after another in time")
    p.add_argument("--shift", type=float, default=500.0, help="metres between copies along x")
    a = p.parse_args()

    # Timesteps: their time and their vehicle lines.
    passi = []
    with apri(a.input, "r") as f:
        for riga in f:
            m = re.search(r'<timestep time="([^"]+)"', riga)
            if m:
                passi.append((float(m.group(1)), []))
            elif "<vehicle " in riga and passi:
                passi[-1][1].append(riga.strip())
    passo = passi[1][0] - passi[0][0]
    durata = passi[-1][0] - passi[0][0] + passo
    attributo = re.compile(r'(\w+)="([^"]*)"')

    with apri(a.output, "w") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n<fcd-export>\n')
        for r in range(a.runs):
            for t, veicoli in passi:
                out.write(f'    <timestep time="{t + r * durata:.2f}">\n')
                for k in range(a.copies):
                    for v in veicoli:
                        campi = dict(attributo.findall(v))
                        campi["id"] = f'{campi["id"]}#{r}.{k}'
                        campi["x"] = f'{float(campi["x"]) + k * a.shift:.2f}'
                        testo = " ".join(f'{n}="{w}"' for n, w in campi.items())
                        out.write(f"        <vehicle {testo}/>\n")
                out.write("    </timestep>\n")
        out.write("</fcd-export>\n")


if __name__ == "__main__":
    main()
