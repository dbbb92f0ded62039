#pragma once

#include "core/model/dataset.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace core {

/// The pattern of the dataset files of a format in a folder: "*.txt", "*.csv", "*.xml;*.xml.gz".
const char* schemaFile(FormatoTraiettorie formato);

/// Names (no folder) of the entries of `cartella` matching a pattern such as "*.txt" or
/// "*.csv", or one of a list such as "*.xml;*.xml.gz" (case-sensitive, as the file system spells
/// them), sorted by name.
std::vector<std::string> CaricaListaFile(const std::filesystem::path& cartella, std::string_view pattern);

/// The dataset files of format `formato` in `cartella` (names only, sorted): those matching its
/// pattern, and for the simulator's XML files only those holding trajectories.
std::vector<std::string> listaDataset(const std::filesystem::path& cartella, FormatoTraiettorie formato);

/// `NomeDelFile` of a path: the file name without folder and without its last four characters
/// (after a ".gz" of a compressed file).
std::string nomeDelFile(const std::filesystem::path& percorso);

/// What a load from a path sets before reading: `NomeDelFile` and, with `aggiornaCartella`,
/// `CartellaDelFile` and `Lista_File` (the folder's files of `formato`, see `listaDataset`).
void preparaDataset(Dataset& dataset, const std::filesystem::path& percorso, FormatoTraiettorie formato,
                    bool aggiornaCartella);

} // namespace core
