/*
 * Turns one command line into one PNG of the collision animation. The arguments are first gathered
 * as text, then the numbers are converted, the trajectory file and the optional network are loaded
 * into a model local to the run, and the instant at the wanted time is looked up. The frame
 * computed for that instant is drawn, saved and reported on `out`. A command line that cannot be
 * understood ends with status 2 and the usage text, any later failure with status 1 and its
 * message alone.
 */
#include "cli/replay.h"

#include "cli/terminale.h"

#include "core/analysis/animazione.h"
#include "core/io/caricacorvina.h"
#include "core/io/caricaostacoli.h"
#include "core/model/modello.h"
#include "core/support/error.h"
#include "render/animazione.h"
#include "render/mappecollisioni.h"

#include <filesystem>
#include <map>
#include <ostream>
#include <stdexcept>

namespace batch {

namespace fs = std::filesystem;

namespace {

// Numbers stay text here because the decimal separator is set on the model's format later, in
// `runReplay`; the defaults pass through the same conversion as typed values.
struct OpzioniReplay {
    std::string tempo;
    std::string durata = "3";
    std::string scala = "2";
    std::string angolo = "15";
    std::string rete;
    std::string cartellaUscita;
    std::string file;
};

OpzioniReplay leggiArgomenti(const std::vector<std::string>& args)
{
    OpzioniReplay o;
    // Both spellings, "--scale 4" and "--scale=4", write through these pointers into `o`, so a
    // repeated option keeps its last value.
    const std::map<std::string, std::string*> valori = {
        {"--time", &o.tempo},   {"--distraction-time", &o.durata},
        {"--scale", &o.scala},  {"--angle", &o.angolo},
        {"--network", &o.rete}, {"--out", &o.cartellaUscita},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (auto it = valori.find(a); it != valori.end()) {
            // The next argument is taken as the value even when it starts with a dash, so "--angle
            // -15" stores "-15".
            if (i + 1 >= args.size())
                throw UsageError("option " + a + " needs a value");
            *it->second = args[++i];
        } else if (const auto uguale = a.find('='); a.rfind("--", 0) == 0 && uguale != std::string::npos &&
                                                    valori.count(a.substr(0, uguale))) {
            *valori.at(a.substr(0, uguale)) = a.substr(uguale + 1);
        } else if (a.size() > 1 && a[0] == '-') {
            // An option written with "=" whose name is not in the table ends here too, while a
            // lone "-" passes on as a file name.
            throw UsageError("unknown option " + a);
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            throw UsageError("replay takes one trajectory file");
        }
    }
    if (o.file.empty())
        throw UsageError("no trajectory file given");
    if (o.tempo.empty())
        throw UsageError("--time is required");
    if (o.cartellaUscita.empty())
        throw UsageError("--out is required");
    return o;
}

// Called inside the second try block of `runReplay`, so text that is not a number ends with status
// 1, without the usage.
double numero(const core::NumberFormat& formato, const std::string& opzione, const std::string& testo)
{
    double valore = 0.0;
    if (!formato.tryToDouble(testo, valore))
        throw core::Error("option " + opzione + ": \"" + testo + "\" is not a number");
    return valore;
}

} // namespace

std::string replayUsage()
{
    return "usage: sonnambulo-batch replay --time T [options] --out DIR FILE\n"
           "Writes into DIR the picture \"Animazione <T>.png\" that a step forward of the collision\n"
           "animation to the instant at time T (within 0,01 s) paints: the vehicles of that instant,\n"
           "the network, and every distraction of the last instants that collides exactly then.\n"
           "  --time S               time of the instant [s]\n"
           "  --network FILE.ost     network obstacle file\n"
           "  --distraction-time S   maximum distraction time [s] (default 3)\n"
           "  --scale PX             graphic drawing scale, pixels per metre (default 2)\n"
           "  --angle DEG            veer angle of the side distractions (default 15)\n"
           "  --out DIR              folder of the picture\n"
           "Numbers are typed with a decimal comma (e.g. 2,5), as in the application.\n";
}

int runReplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // Looked for before parsing, so a request for help succeeds even beside wrong or missing
    // arguments.
    if (chiedeAiuto(args)) {
        out << replayUsage();
        return 0;
    }
    OpzioniReplay o;
    try {
        o = leggiArgomenti(args);
    } catch (const UsageError& e) {
        err << "sonnambulo-batch replay: " << e.what() << "\n" << replayUsage();
        return 2;
    }
    try {
        core::Modello modello;
        // Numbers typed on the command line follow the files' decimal comma.
        modello.formato.setDecimalSeparator(',');
        const double tempo = numero(modello.formato, "--time", o.tempo);
        core::ImpostazioniAnimazione imp;
        imp.durata = numero(modello.formato, "--distraction-time", o.durata);
        imp.scala = numero(modello.formato, "--scale", o.scala);
        imp.angolo = numero(modello.formato, "--angle", o.angolo);

        core::CaricaTraiettorieCorvina(modello.dataset, modello.formato, fs::path(o.file));
        if (!o.rete.empty())
            core::CaricaOstacoli(modello.rete, modello.formato, fs::path(o.rete));
        const core::Traiettorie& tr = modello.dataset.traiettorie;
        if (const std::string motivo = core::motivoSenzaAnimazione(tr); !motivo.empty())
            throw core::Error(o.file, 0, 0, motivo);
        // A negative index means that no instant matches, so it must be refused before the index
        // is used or cast to an unsigned type.
        const int c = core::istanteAlTempo(tr, tempo);
        if (c < 0)
            throw core::Error(o.file, 0, 0, "no instant is at time " + o.tempo + " s");

        const core::QuadroAnimazione quadro = core::quadroAvanti(tr, modello.rete.Ostacoli, c, imp);
        const QImage immagine = render::disegnaQuadroAnimazione(
            tr, modello.rete, quadro, render::dimensioneMappe(modello.dataset, imp.scala), imp.scala);
        // The name carries the time of the instant found, not the text typed: with the tolerance
        // of the search, "--time 12,004" can select the instant at 12 and name the picture after
        // 12.
        const std::string testoTempo =
            modello.formato.general(core::tempoIstante(tr, static_cast<std::size_t>(c)));
        const fs::path cartella(o.cartellaUscita);
        // Created only once the picture is painted, so a run that fails earlier leaves no new
        // folder.
        fs::create_directories(cartella);
        const fs::path file = cartella / ("Animazione " + testoTempo + ".png");
        render::scriviPng(immagine, file);
        out << file.string() << "\tinstant " << c << "\ttime " << testoTempo << "\treplayed "
            << quadro.colpi.size() << '\n';
        return 0;
    } catch (const std::exception& e) {
        err << "sonnambulo-batch replay: " << e.what() << "\n";
        return 1;
    }
}

} // namespace batch
