/*
 * Turns the command line into an `Opzioni`, and that into the format, the file list, the model and
 * the settings recorded with a partial result. Parsing comes first and checks the engine, format
 * and rounding texts, on which the later functions rely without checking again. The format is then
 * chosen from the options and paths, and it decides which files a folder contributes. The recorded
 * settings include fingerprints of the input files, a checksum and a path for each, which can
 * later be compared with the files on disk to find one that changed.
 */
#include "cli/opzionibatch.h"

#include "cli/terminale.h"
#include "core/analysis/scalalegenda.h"
#include "core/analysis/unioneparziali.h"
#include "core/io/caricaostacoli.h"
#include "core/io/listafile.h"
#include "core/support/checksum.h"
#include "core/support/error.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace batch {

namespace fs = std::filesystem;

namespace {

/// The options that ask for the outputs of an analysis: with --export-ssam alone nothing is analysed.
bool chiedeUscite(const std::string& opzione)
{
    // The name is cut at the '=' so that `--out=dir` matches as `--out` does; without a '=' the
    // whole argument is compared.
    static const char* const kUscite[] = {"--table", "--individually", "--out", "--areas", "--frequencies"};
    const std::string nome = opzione.substr(0, opzione.find('='));
    return std::find_if(std::begin(kUscite), std::end(kUscite), [&](const char* u) { return nome == u; }) !=
           std::end(kUscite);
}

bool estensioneCsv(const fs::path& p)
{
    // The comparison ignores case, so `A.CSV` counts as well. The lambda takes an unsigned char
    // because tolower is undefined for negative values, which a plain char may hold for accented
    // letters.
    std::string e = p.extension().string();
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
    return e == ".csv";
}

std::string esadecimale(std::uint64_t v)
{
    // Sixteen digits and the terminating null. Zero padding keeps the width fixed: 255 becomes
    // 00000000000000ff.
    char t[17];
    std::snprintf(t, sizeof t, "%016llx", static_cast<unsigned long long>(v));
    return t;
}

std::string sommaFile(const std::string& percorso)
{
    // A file that cannot be opened yields a word instead of an error. It cannot be mistaken for a
    // checksum, which is 16 hexadecimal digits.
    std::ifstream in(percorso, std::ios::binary);
    if (!in)
        return "missing";
    core::Checksum64 somma;
    std::string blocco(1 << 20, '\0');
    // Reads 1 MiB at a time, so large files do not have to fit in memory. The last read usually
    // falls short and ends the loop, but its bytes still count through `gcount()`: a file of 2.5
    // MiB is fed as 1, 1 and 0.5 MiB.
    while (in) {
        in.read(blocco.data(), static_cast<std::streamsize>(blocco.size()));
        somma.update(std::string_view(blocco.data(), static_cast<std::size_t>(in.gcount())));
    }
    return esadecimale(somma.value());
}

std::string assoluto(const std::string& p)
{
    // Normalising works on the text alone, so `/a/b/../c.xml` becomes `/a/c.xml` even if the file
    // is absent. If the current folder cannot be determined, the path is kept as given.
    std::error_code ec;
    const fs::path a = fs::absolute(p, ec);
    return (ec ? fs::path(p) : a).lexically_normal().string();
}

} // namespace

// The second column must match the entry names written by `vociDellaCorsa`.
const OpzioneFile kOpzioniFile[4] = {
    {"--network", "network"},
    {"--vtypes", "sumo-vtypes"},
    {"--sumo-net", "sumo-net"},
    {"--sumo-poly", "sumo-poly"},
};

Opzioni leggiArgomenti(const std::vector<std::string>& args, bool richiedePercorsi)
{
    Opzioni o;
    // Set before the arguments are read, so that `--distraction-time` replaces it.
    o.impostazioni.TempoDistrazione = "3";
    // The map points into `o`, so one branch below can store the value of any of these options; a
    // repeated option overwrites the earlier value.
    const std::map<std::string, std::string*> valori = {
        {"--distraction-time", &o.impostazioni.TempoDistrazione},
        {"--scale", &o.impostazioni.scala},
        {"--grid", &o.impostazioni.LatoArea},
        {"--min-energy", &o.impostazioni.LimiteEnergiaMinima},
        {"--angle", &o.impostazioni.Angolo},
        {"--round-frequencies", &o.impostazioni.ArrotondaOccorrenze},
        {"--out", &o.cartellaUscita},
        {"--network", &o.rete},
        {"--engine", &o.motore},
        {"--format", &o.formato},
        {"--export-ssam", &o.esportaSsam},
        {"--partial", &o.parziale},
    };
    // Kept as text until the loop ends, so that the number is checked in one place for both
    // spellings and for the default.
    std::string jobs = "1";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Both records are made before the branches, because those may advance `i`. A value taken
        // from the next argument is therefore not recorded as an option.
        o.usciteChieste = o.usciteChieste || chiedeUscite(a);
        if (a.rfind("--", 0) == 0)
            o.date.insert(a.substr(0, a.find('=')));
        if (a == "--table") {
            o.impostazioni.NonMostrareLaTabella = false;
        } else if (a == "--areas") {
            o.impostazioni.AnalisiAree = true;
        } else if (a == "--individually") {
            o.impostazioni.AnalizzaFileSingolarmente = true;
        } else if (a == "--timings") {
            o.tempi = true;
        } else if (a == "--frequencies") {
            o.impostazioni.ValutaOccorrenze = true;
        } else if (a == "--jobs" || a.rfind("--jobs=", 0) == 0) {
            if (a == "--jobs" && i + 1 >= args.size())
                throw UsageError("option --jobs needs a value");
            // Seven is the length of `--jobs=`, so `--jobs=4` leaves `4`.
            jobs = a == "--jobs" ? args[++i] : a.substr(7);
        } else if (leggiOpzioneSumo(args, i, o.sumo)) {
        } else if (auto it = valori.find(a); it != valori.end()) {
            // The next argument is taken whatever it begins with, so a value may start with a
            // minus sign.
            if (i + 1 >= args.size())
                throw UsageError("option " + a + " needs a value");
            *it->second = args[++i];
        } else if (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos &&
                   valori.count(a.substr(0, a.find('=')))) {
            *valori.at(a.substr(0, a.find('='))) = a.substr(a.find('=') + 1);
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone `-` has size 1 and goes to the paths instead.
            throw UsageError("unknown option " + a);
        } else {
            o.percorsi.push_back(a);
        }
    }
    if (o.percorsi.empty() && richiedePercorsi)
        throw UsageError("no trajectory file or folder given");
    try {
        // stoi stops at the first character that is no digit: `4x` gives 4 with `fine` at 1, short
        // of the length 2, and is refused. Text without a number and numbers too large for an int
        // throw by themselves, so all these cases end in the same message.
        std::size_t fine = 0;
        o.jobs = std::stoi(jobs, &fine);
        if (fine != jobs.size() || o.jobs < 1)
            throw std::invalid_argument(jobs);
    } catch (const std::exception&) {
        throw UsageError("--jobs must be a whole number of 1 or more");
    }
    // The value is compared as text, so `010` is refused although it equals 10.
    static const std::vector<std::string> ammessi = {"1", "10", "100", "1000", "10000"};
    if (std::find(ammessi.begin(), ammessi.end(), o.impostazioni.ArrotondaOccorrenze) == ammessi.end())
        throw UsageError("--round-frequencies must be one of 1, 10, 100, 1000, 10000");
    if (o.motore != "fast" && o.motore != "reference")
        throw UsageError("--engine must be fast or reference");
    if (!o.formato.empty() && o.formato != "ssam" && o.formato != "corvina")
        throw UsageError("--format must be ssam or corvina");
    return o;
}

/// The format of the run: --format, else SUMO's with --fcd or when the files are (see `corsaSumo`),
/// else comma-separated when the files named are ".csv" files.
core::FormatoTraiettorie formatoDellaCorsa(const Opzioni& o)
{
    // An explicit `--format` comes before both `--fcd` and the look into the files.
    if (o.formato.empty() && (o.sumo.fcd || corsaSumo(o.percorsi)))
        return core::FormatoTraiettorie::Sumo;
    return formatoDeiNomi(o.formato, o.percorsi, "files");
}

core::FormatoTraiettorie formatoDeiNomi(const std::string& formato, const std::vector<std::string>& percorsi,
                                        const char* cosa)
{
    if (!formato.empty())
        return formato == "ssam" ? core::FormatoTraiettorie::Ssam : core::FormatoTraiettorie::Corvina;
    // Stays empty until the first path that is no folder, which sets the kind the others must
    // share: `a.csv b.txt` throws at the second. With folders alone it remains empty and the
    // result is Corvina.
    std::optional<bool> csv;
    for (const auto& p : percorsi) {
        if (fs::is_directory(p))
            continue;
        if (csv && *csv != estensioneCsv(p))
            throw UsageError(std::string("the ") + cosa +
                             " are of two formats (.csv and others): choose one with --format");
        csv = estensioneCsv(p);
    }
    return csv.value_or(false) ? core::FormatoTraiettorie::Ssam : core::FormatoTraiettorie::Corvina;
}

/// Expands folders into their files of the run's format ("*.txt" or "*.csv"), sorted by name.
std::vector<fs::path> fileDaAnalizzare(const std::vector<std::string>& percorsi,
                                       core::FormatoTraiettorie formato)
{
    std::vector<fs::path> files;
    for (const auto& p : percorsi) {
        const fs::path percorso(p);
        if (fs::is_directory(percorso)) {
            const auto nomi = core::listaDataset(percorso, formato);
            // Remembers where this folder's files begin, so that an empty folder is noticed even
            // when earlier paths have already added files.
            const std::size_t prima = files.size();
            for (const auto& n : nomi)
                if (fs::is_regular_file(percorso / n))
                    files.push_back(percorso / n);
            // Entries of the pattern that are no files (a sub-folder "x.txt", a dangling link)
            // do not count.
            if (files.size() == prima) {
                // Adding 1 skips the leading star of the pattern: `*.txt` is shown as `.txt`.
                std::string testo = formato == core::FormatoTraiettorie::Sumo
                                        ? std::string("the folder holds no SUMO trajectory file")
                                        : std::string("the folder holds no ") +
                                              (core::schemaFile(formato) + 1) + " trajectory file";
                // A Corvina run over a folder that holds only .csv files gets a hint, since
                // folders have no say in the choice of format.
                if (formato == core::FormatoTraiettorie::Corvina &&
                    !core::CaricaListaFile(percorso, core::schemaFile(core::FormatoTraiettorie::Ssam))
                         .empty())
                    testo += " (--format ssam reads its .csv files)";
                throw core::Error(percorso.string(), 0, 0, testo);
            }
        } else if (fs::is_regular_file(percorso)) {
            files.push_back(percorso);
        } else {
            throw core::Error(percorso.string(), 0, 0, "no such file or folder");
        }
    }
    return files;
}

void impostaModello(core::Modello& modello, const Opzioni& o, core::FormatoTraiettorie formato)
{
    modello.legenda = core::scalaPredefinita();
    modello.impostazioni = o.impostazioni;
    // Any text but `reference` selects the fast engine; `leggiArgomenti` has already refused names
    // other than the two.
    modello.parametri.motore = o.motore == "reference" ? core::Motore::Riferimento : core::Motore::Veloce;
    modello.dataset.TipoFileinput = formato;
    // Numbers typed on the command line follow the files' decimal comma.
    modello.formato.setDecimalSeparator(',');
}

void caricaRete(core::Modello& modello, const Opzioni& o, core::Feedback& feedback)
{
    // The two loads are independent here; `controllaOpzioniSumo` is what refuses `--network`
    // together with `--sumo-net`.
    if (!o.rete.empty())
        core::CaricaOstacoli(modello.rete, modello.formato, o.rete);
    caricaScenarioSumo(modello, o.sumo, feedback);
}

std::string improntaFile(const std::vector<std::string>& percorsi)
{
    // The newline goes between entries, not after the last, and an empty list gives an empty text.
    std::string t;
    for (const auto& p : percorsi) {
        if (!t.empty())
            t += '\n';
        t += sommaFile(p) + '\t' + assoluto(p);
    }
    return t;
}

std::vector<std::string> percorsiImpronta(const std::string& impronta)
{
    std::vector<std::string> percorsi;
    std::istringstream righe(impronta);
    // The split is at the first tab. The checksum contains none, so a path with a tab in it comes
    // back whole; lines without a tab are passed over.
    for (std::string riga; std::getline(righe, riga);)
        if (const auto tab = riga.find('\t'); tab != std::string::npos)
            percorsi.push_back(riga.substr(tab + 1));
    return percorsi;
}

std::string fileCambiato(const std::string& impronta, const std::vector<std::string>* dati)
{
    std::istringstream righe(impronta);
    std::size_t k = 0;
    const std::vector<std::string> registrati = percorsiImpronta(impronta);
    // With a different number of files they cannot be paired with the records, so the first one
    // given stands for the mismatch.
    if (dati && dati->size() != registrati.size())
        return dati->empty() ? std::string("(none given)") : dati->front();
    // `k` follows the lines, so the files in `dati` must be in the order of the recorded ones.
    // Only contents are compared: a file moved elsewhere passes, and one recorded as missing
    // passes while it is still missing. The first difference ends the search.
    for (std::string riga; std::getline(righe, riga); ++k) {
        const std::string percorso = dati ? (*dati)[k] : registrati[k];
        if (riga.substr(0, riga.find('\t')) != sommaFile(percorso))
            return percorso;
    }
    return {};
}

core::VociImpostazioni vociDellaCorsa(const core::Modello& modello, const Opzioni& o,
                                      const std::optional<core::Cornice>& cornice)
{
    core::VociImpostazioni voci = core::vociImpostazioni(modello);
    // An option not given must become an empty list. A list holding an empty path would be
    // recorded as a missing file.
    const std::vector<std::string> rete = o.rete.empty() ? std::vector<std::string>{} : std::vector{o.rete};
    const std::vector<std::string> reteSumo =
        o.sumo.rete.empty() ? std::vector<std::string>{} : std::vector{o.sumo.rete};
    voci.emplace_back("network", improntaFile(rete));
    voci.emplace_back("sumo-vtypes", improntaFile(o.sumo.tipi));
    voci.emplace_back("sumo-net", improntaFile(reteSumo));
    voci.emplace_back("sumo-poly", improntaFile(o.sumo.poligoni));
    voci.emplace_back("obstacle-types", o.sumo.tipiOstacolo);
    voci.emplace_back("sumo-no-internal", o.sumo.senzaCorsieInterne ? "yes" : "no");
    std::string telaio;
    if (cornice) {
        // `%a` writes the exact binary value (1.5 as 0x1.8p+0), so no rounding can make two
        // different frames look equal. A double takes at most 24 characters this way, so three
        // with their spaces fit in 96.
        char t[96];
        std::snprintf(t, sizeof t, "%a %a %a", static_cast<double>(cornice->OffsetX),
                      static_cast<double>(cornice->OffsetY), static_cast<double>(cornice->MinCY));
        telaio = t;
    }
    // Without a frame the entry is still written but empty, which differs from a frame of three
    // zeros.
    voci.emplace_back("frame", telaio);
    return voci;
}

} // namespace batch
