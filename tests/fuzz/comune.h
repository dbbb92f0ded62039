#pragma once

// Shared by the fuzz harnesses: the input as a file on disk (for the readers that take a path)
// and the checks that turn a silent fault into a crash the fuzzer reports.

#include "core/io/caricacorvina.h"
#include "core/text/quote.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fuzz {

/// A file of this process that holds the current input (one per harness and process, so that
/// parallel jobs do not share it).
inline std::filesystem::path fileDiProva(const char* nome, std::string_view byte)
{
    static const std::filesystem::path cartella = [] {
        auto p = std::filesystem::temp_directory_path() / ("sonnambulo_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    const auto percorso = cartella / nome;
    std::ofstream(percorso, std::ios::binary | std::ios::trunc)
        .write(byte.data(), static_cast<std::streamsize>(byte.size()));
    return percorso;
}

/// Stops the run with `cosa` when `vero` is false: a property the code promises does not hold.
inline void richiedi(bool vero, const char* cosa)
{
    if (vero)
        return;
    std::fprintf(stderr, "fuzz: %s\n", cosa);
    std::abort();
}

/// An error message must be one line of printable text of a bounded length: no byte of the
/// input may cut it or reach a terminal as a command.
inline void messaggioSicuro(std::string_view messaggio)
{
    // The one message of several lines is the loader's own text about the missing columns.
    std::string testo(messaggio);
    if (const auto k = testo.find(core::kMessaggioColonneMancanti); k != std::string::npos)
        testo.erase(k, core::kMessaggioColonneMancanti.size());
    bool sicuro = testo.size() < 4096;
    for (const char c : testo)
        sicuro = sicuro && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
    if (!sicuro)
        std::fprintf(stderr, "fuzz: the message: %s\n", core::quotedForMessage(testo, '\'', 4096).c_str());
    richiedi(sicuro, "an error message with a control byte or longer than 4 KB");
}

} // namespace fuzz
