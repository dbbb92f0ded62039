// copia_parziali PART N DIR: writes N copies of partial result PART into DIR, each under a dataset
// name of its own ("<name>_000.txt", ...), so that a merge of many datasets of one size can be
// timed without analysing them all.

#include "core/io/fileparziale.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: copia_parziali PART N DIR\n");
        return 2;
    }
    try {
        const std::filesystem::path dir(argv[3]);
        std::filesystem::create_directories(dir);
        const int n = std::stoi(argv[2]);
        for (int k = 0; k < n; ++k) {
            core::LettoreParziale lettore(argv[1]);
            const core::ChiusuraParziale chiusura = lettore.verifica();
            core::IntestazioneParziale in = lettore.intestazione();
            char numero[16];
            std::snprintf(numero, sizeof numero, "_%03d", k);
            in.NomeDelFile += numero;
            in.file = in.NomeDelFile + ".txt";
            core::ScrittoreParziale scrittore(dir / (in.NomeDelFile + ".part"), in);
            core::VoceParziale v;
            while (lettore.prossima(v)) {
                if (v.tipo == core::VoceParziale::Collisione)
                    scrittore.collisione(v.collisione);
                else if (v.tipo == core::VoceParziale::Riga)
                    scrittore.riga(v.riga);
                else
                    scrittore.intervalloNullo(v.istanti);
            }
            scrittore.chiudi(chiusura);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "copia_parziali: %s\n", e.what());
        return 1;
    }
}
