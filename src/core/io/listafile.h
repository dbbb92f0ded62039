#pragma once

#include "core/model/dataset.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace core {

/// The pattern of the dataset files of a format in a folder: "*.txt", "*.csv".
const char* schemaFile(FormatoTraiettorie formato);

/// Names (no folder) of the entries of `cartella` matching a pattern such as "*.txt" or
/// "*.csv" (case-sensitive, as the file system spells them), sorted by name.
std::vector<std::string> CaricaListaFile(const std::filesystem::path& cartella, std::string_view pattern);

/// `NomeDelFile` of a path: the file name without folder and without its last four characters.
std::string nomeDelFile(const std::filesystem::path& percorso);

/// What a load from a path sets before reading: `NomeDelFile` and, with `aggiornaCartella`,
/// `CartellaDelFile` and `Lista_File` (the folder's files of `formato`).
void preparaDataset(Dataset& dataset, const std::filesystem::path& percorso, FormatoTraiettorie formato,
                    bool aggiornaCartella);

} // namespace core
