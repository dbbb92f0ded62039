/*
 * Builds the lines of the collisions table, either as a list in memory or streamed to a file. Both
 * ways put the same tab-joined header first and then the rows in the order given, so an empty
 * input still yields the header line.
 */
#include "core/analysis/tabella.h"

#include "core/text/textfile.h"

namespace core {

namespace {

std::string uniscoConTab(const std::array<std::string_view, 38>& celle)
{
    std::string riga;
    bool primo = true;
    for (const auto& c : celle) {
        if (!primo)
            riga += '\t';
        riga += c;
        primo = false;
    }
    return riga;
}

} // namespace

std::string intestazioneTabella()
{
    return uniscoConTab(kIntestazioniTabella);
}

std::vector<std::string> righeTabella(const std::vector<RigaTabella>& righe)
{
    std::vector<std::string> out;
    out.reserve(righe.size() + 1);
    out.push_back(intestazioneTabella());
    for (const auto& r : righe)
        out.push_back(r.linea());
    return out;
}

void scriviTabella(const std::filesystem::path& file, const std::vector<RigaTabella>& righe)
{
    const std::string intestazione = intestazioneTabella();
    writeLatin1Lines(file, righe.size() + 1, [&](std::size_t i) -> std::string_view {
        return i == 0 ? std::string_view(intestazione) : std::string_view(righe[i - 1].linea());
    });
}

} // namespace core
