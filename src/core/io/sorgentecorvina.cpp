/*
 * Gets the details of one observation by reading its line again from disk, so they need not stay
 * in memory. `fileRileggibile` records a file's path, size and modification time, and
 * `rigaDelFile` compares that record with the file before it seeks to the line. `SorgenteCorvina`
 * then walks the cells, finds the column of each through `perIndice` and converts the detail
 * columns alone. A mismatch on the way ends in `fileCambiato`, which throws.
 */
#include "core/io/sorgentecorvina.h"

#include "core/io/colonnecorvina.h"
#include "core/io/lettorerighe.h"
#include "core/support/error.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace core::detail {

namespace fs = std::filesystem;

namespace {

/// Reads the details of an observation again from its line of the loaded file, with the
/// conversions of the load.
class SorgenteCorvina final : public SorgenteDettagli {
public:
    SorgenteCorvina(FileCaricato file, const NumberFormat& formato, std::vector<int> perIndice)
        : file_(std::move(file)), formato_(formato), perIndice_(std::move(perIndice))
    {
    }

    VeicoloDettagli leggi(std::uint64_t posizione, std::string_view chiave) const override
    {
        const std::string riga = rigaA(posizione);
        VeicoloDettagli out;
        CelleRiga celle(riga);
        std::string_view cella;
        for (std::size_t i = 0; i < perIndice_.size(); ++i) {
            // A line with fewer cells than `perIndice` has entries counts as a changed file;
            // further cells are not looked at.
            if (!celle.prossima(cella))
                cambiato();
            const int k = perIndice_[i];
            if (k < 0)
                continue;
            const Colonna& col = kColonne[k];
            if (col.campo == Campo::identificativo) {
                // Guards against a position that is still inside the file but now falls on another
                // observation's line.
                if (cella != chiave)
                    cambiato();
                continue;
            }
            if (col.campo != Campo::Dettaglio)
                continue;
            const auto d = static_cast<Dettaglio>(col.indice);
            if (col.conversione == Conversione::Testo) {
                assegnaDettaglio(out, d, std::string(cella));
                continue;
            }
            double x = 0.0;
            if (!converti(col, cella, formato_, x))
                cambiato();
            assegnaDettaglio(out, d, x);
        }
        return out;
    }

private:
    [[noreturn]] void cambiato() const { fileCambiato(file_); }
    std::string rigaA(std::uint64_t posizione) const { return rigaDelFile(file_, posizione); }

    FileCaricato file_;
    NumberFormat formato_;
    // By cell position, the index of its column in `kColonne`; negative for a cell to skip.
    std::vector<int> perIndice_;
};

} // namespace

void fileCambiato(const FileCaricato& file)
{
    throw Error(file.percorso.string(), 0, 0,
                "the file has changed since it was loaded, and the vehicle details are read from it on "
                "request: load it again");
}

std::string rigaDelFile(const FileCaricato& file, std::uint64_t posizione)
{
    std::error_code ec;
    const bool esiste = fs::exists(file.percorso, ec);
    // Only a certain absence gets this message; a failed query is left to the size request below.
    if (!ec && !esiste)
        throw Error(file.percorso.string(), 0, 0,
                    "the file is no longer there, and the vehicle details are read from it on request: "
                    "load it again");
    const std::uintmax_t dimensione = fs::file_size(file.percorso, ec);
    // Asked only once the size is known, because a successful second call would clear `ec` and
    // hide the first failure.
    const fs::file_time_type modifica = ec ? fs::file_time_type{} : fs::last_write_time(file.percorso, ec);
    if (ec)
        throw Error(file.percorso.string(), 0, 0, "cannot read the file again (" + ec.message() + ")");
    // An edit that keeps the size still shows in the modification time. A position at or past the
    // end cannot start a line.
    if (dimensione != file.dimensione || modifica != file.modifica || posizione >= dimensione)
        fileCambiato(file);
    std::ifstream in(file.percorso, std::ios::binary);
    if (!in)
        throw Error(file.percorso.string(), 0, 0,
                    std::string("cannot open the file again (") + std::strerror(errno) + ")");
    in.seekg(static_cast<std::streamoff>(posizione));
    std::string riga;
    char buf[512];
    // Reads blocks until a line end turns up or a short block marks the end of the file. A line of
    // 700 bytes takes two rounds, adding 512 bytes and then 188.
    for (;;) {
        in.read(buf, sizeof buf);
        const auto n = static_cast<std::size_t>(in.gcount());
        std::size_t fine = 0;
        while (fine < n && buf[fine] != '\r' && buf[fine] != '\n')
            ++fine;
        riga.append(buf, fine);
        if (fine < n || n < sizeof buf)
            break;
    }
    return riga;
}

// Each step runs only if the one before succeeded, so on false `file` may be partly filled and
// must not be used.
bool fileRileggibile(const fs::path& percorso, FileCaricato& file)
{
    std::error_code ec;
    bool rileggibile = fs::is_regular_file(percorso, ec) && !ec;
    if (rileggibile) {
        file.percorso = fs::absolute(percorso, ec);
        rileggibile = !ec;
    }
    if (rileggibile) {
        file.dimensione = fs::file_size(percorso, ec);
        rileggibile = !ec;
    }
    if (rileggibile) {
        file.modifica = fs::last_write_time(percorso, ec);
        rileggibile = !ec;
    }
    return rileggibile;
}

std::shared_ptr<const SorgenteDettagli> sorgenteCorvina(FileCaricato file, const NumberFormat& formato,
                                                        std::vector<int> perIndice)
{
    return std::make_shared<SorgenteCorvina>(std::move(file), formato, std::move(perIndice));
}

} // namespace core::detail
