#pragma once

#include "core/model/impostazioni.h"
#include "core/model/risultati.h"
#include "core/support/feedback.h"
#include "core/text/numberformat.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace core {

/// How often each distinct value occurs in a list: the values in ascending order, each with its
/// count (same index).
struct TabellaOccorrenze {
    std::vector<double> ValoriOccorrenze;
    std::vector<std::int64_t> ConteggiOccorrenze;
};

/// Rounds every value in place to the nearest multiple of `unita` (to the nearest integer when
/// `unita` is 1), halves to even: 2500 with unit 1000 becomes 2000, 3500 becomes 4000. The
/// quotient and the product are taken in double precision and the result is stored in single.
void arrotondaOccorrenze(std::vector<float>& valori, double unita);

/// The occurrence table of `valori`: equal values (exact comparison) counted together, the
/// distinct values ascending. Sorts the values' keys and counts their runs, in linear time for
/// long lists. Not-a-number values, which compare equal to nothing, are counted together after
/// all the others.
TabellaOccorrenze contaOccorrenze(const std::vector<float>& valori);
/// The occurrence table of the values of `parti` taken in turn, each rounded as
/// `arrotondaOccorrenze` does, without changing them.
TabellaOccorrenze contaOccorrenzeArrotondate(std::span<const std::span<const float>> parti, double unita);

/// "Occorrenze - " + `nome` + " " + `suffisso` + ".txt".
std::string nomeFileOccorrenze(const std::string& nome, const std::string& suffisso);

/// Writes the table called `nome` (Latin-1, CR LF): `nome` TAB "Occorrenze", then one line per
/// distinct value, ascending: the value in the general format of `formato`, TAB, its count.
/// Replaces an existing file. Throws core::Error.
void ScriviOccorrenze(const std::filesystem::path& file, const std::string& nome,
                      const TabellaOccorrenze& tabella, const NumberFormat& formato);

/// The four occurrence tables of a run: the energies and severities of the three directions
/// (FR, SX, DX as one list) rounded to the unit of "Rounds frequencies", their distraction
/// times and `DiffVettVelocTot` to whole units (the direction lists stay as they are;
/// `DiffVettVelocTot` is rounded in place, as the list of `risultati.acc`). Writes
/// "Occorrenze - Energia …", "… Distrazione …", "… Gravita …" and
/// "… DifferenzaVettoriVelocita …" into `cartella` (created when missing), names ending in
/// TD + " L." + LE, and appends one console line per table with the time spent since the
/// start. A run without counted collisions writes header-only tables. Throws core::Error when
/// the unit does not convert or a folder or file cannot be written.
void AnalizzaOccorrenze(Risultati& risultati, const NumberFormat& formato, const Impostazioni& impostazioni,
                        const std::filesystem::path& cartella, Feedback& feedback);

} // namespace core
