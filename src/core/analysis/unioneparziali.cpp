/*
 * Splits a combined analysis into one partial result per dataset and joins the partials again.
 * ScriviParziale analyses one dataset, streams its collisions, null-interval marks and table rows
 * to a partial, and closes it with the totals. verificaParziali checks the partials, orders them
 * and refuses mixed settings. UnisciParziali then reopens those that hold trajectories, one at a
 * time, and replays their entries into the model, the host and the tables before the combined
 * results are saved. The settings travel as pairs of name and text, so the function that records
 * them and the one that applies them must use the same names.
 */
#include "core/analysis/unioneparziali.h"

#include "core/analysis/aree.h"
#include "core/analysis/tabella.h"
#include "core/analysis/validazione.h"
#include "core/io/listafile.h"
#include "core/io/riconoscifile.h"
#include "core/support/error.h"
#include "core/support/hugepages.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <numeric>
#include <thread>
#include <tuple>

namespace core {

namespace fs = std::filesystem;

namespace {

const char* siNo(bool b)
{
    return b ? "yes" : "no";
}

// The strict inverse of siNo: an empty text or "Yes" throws instead of counting as no. `nome`
// serves only the message.
bool daSiNo(const std::string& nome, const std::string& valore)
{
    if (valore != "yes" && valore != "no")
        throw Error("the setting " + nome + " of the partial results is \"" + valore + "\", not yes or no");
    return valore == "yes";
}

/// The table rows of one dataset, written but not yet in place.
std::unique_ptr<Latin1LineWriter> apriTabella(const fs::path& cartella, const std::string& nome,
                                              const std::string& suffisso)
{
    creaCartella(cartella);
    auto tabella = std::make_unique<Latin1LineWriter>(cartella / NomiUscita::tabella(nome, suffisso));
    // The header goes in at once, so a dataset without rows still gets a table with its header
    // line.
    tabella->line(intestazioneTabella());
    return tabella;
}

/// Room for every value the partials bring, so that the lists of a merge of many datasets are
/// not copied over and over as they grow.
void riservaAccumulatori(Accumulatori& a, const ParzialiVerificati& parziali,
                         const std::vector<std::size_t>& quali)
{
    // Sums the counts of each collision type over the partials listed in `quali`. Two partials
    // with {4, 1, 0, 2, 0} and {3, 0, 5, 0, 1} give {7, 1, 5, 2, 1}: the lists that take every
    // type get room for 16 values, the Elastici lists for 2 (type 3) and the Rigidi lists for 1
    // (type 4).
    std::array<std::int64_t, 5> perTipo{};
    for (std::size_t k : quali)
        for (std::size_t t = 0; t < perTipo.size(); ++t)
            perTipo[t] += parziali.chiusure[k].perTipo[t];
    const auto n = [&](std::initializer_list<int> tipi) {
        std::int64_t somma = 0;
        for (int t : tipi)
            somma += perTipo[static_cast<std::size_t>(t)];
        return static_cast<std::size_t>(somma);
    };
    for (int d : {FR, SX, DX}) {
        const std::size_t quanti = n({d});
        // std::tie yields references, so the three names stand for the accumulators' own lists and
        // the reserves below act on those. The lists in the same position of the three ties must
        // share one type, or the conditional does not compile.
        auto [energia, distrazione, gravita] = d == FR   ? std::tie(a.EnergFR, a.DistrFR, a.GravFR)
                                               : d == SX ? std::tie(a.EnergSX, a.DistrSX, a.GravSX)
                                                         : std::tie(a.EnergDX, a.DistrDX, a.GravDX);
        energia.reserve(quanti);
        distrazione.reserve(quanti);
        gravita.reserve(quanti);
    }
    a.EnergES.reserve(n({FR, SX, DX}));
    a.EnergCO.reserve(n({FR, SX, DX}));
    for (auto* v : {&a.DiffVettVelocTot, &a.ProbabilitaMorti_SenzaCinture, &a.ProbabilitaMorti_ConCinture,
                    &a.ProbabilitaFeriti_SenzaCinture, &a.ProbabilitaFeriti_ConCinture})
        v->reserve(n({0, 1, 2, 3, 4}));
    a.EnergElastici.reserve(n({3}));
    a.DistrElastici.reserve(n({3}));
    a.EnergRigidi.reserve(n({4}));
    a.DistrRigidi.reserve(n({4}));
    // The lists are written once from end to end: large pages spare most of their page faults.
    for (const std::vector<float>* v : a.liste())
        adviseHugePages(*v);
}

} // namespace

// The order counts as well as the names: verificaParziali compares whole lists position by
// position, so moving, adding or renaming an entry makes new partials differ from those already
// written.
VociImpostazioni vociImpostazioni(const Modello& m)
{
    const Impostazioni& i = m.impostazioni;
    return {
        {"distraction-time", i.TempoDistrazione},
        {"scale", i.scala},
        {"grid", i.LatoArea},
        {"min-energy", i.LimiteEnergiaMinima},
        {"angle", i.Angolo},
        {"round-frequencies", i.ArrotondaOccorrenze},
        {"table", siNo(!i.NonMostrareLaTabella)},
        {"areas", siNo(i.AnalisiAree)},
        {"frequencies", siNo(i.ValutaOccorrenze)},
        {"engine", m.parametri.motore == Motore::Riferimento ? "reference" : "fast"},
        {"format", nomeFormato(m.dataset.TipoFileinput)},
    };
}

// The six texts are copied as they are, with no range check here, while the options, the engine
// and the format accept only known words. Entries are applied in turn, so when one throws, those
// before it are already set in the model.
void applicaVociImpostazioni(const VociImpostazioni& voci, Modello& m)
{
    Impostazioni& i = m.impostazioni;
    const std::map<std::string, std::string*> testi = {
        {"distraction-time", &i.TempoDistrazione},
        {"scale", &i.scala},
        {"grid", &i.LatoArea},
        {"min-energy", &i.LimiteEnergiaMinima},
        {"angle", &i.Angolo},
        {"round-frequencies", &i.ArrotondaOccorrenze},
    };
    for (const auto& [nome, valore] : voci) {
        if (const auto it = testi.find(nome); it != testi.end()) {
            *it->second = valore;
        } else if (nome == "table") {
            // The entry says whether the table is shown and the field whether it is hidden, hence
            // the negation: "yes" sets NonMostrareLaTabella to false.
            i.NonMostrareLaTabella = !daSiNo(nome, valore);
        } else if (nome == "areas") {
            i.AnalisiAree = daSiNo(nome, valore);
        } else if (nome == "frequencies") {
            i.ValutaOccorrenze = daSiNo(nome, valore);
        } else if (nome == "engine") {
            if (valore != "fast" && valore != "reference")
                throw Error("the engine of the partial results is \"" + valore + "\"");
            m.parametri.motore = valore == "reference" ? Motore::Riferimento : Motore::Veloce;
        } else if (nome == "format") {
            const auto f = formatoDaNome(valore);
            if (!f)
                throw Error("the format of the partial results is \"" + valore + "\"");
            m.dataset.TipoFileinput = *f;
        }
    }
}

// Returns false only when the analysis was canceled; an entry left out returns true, since its
// partial is complete. The final closing is reached only after the cancel and stop checks, so a
// stopped analysis never closes its partial. The totals are read back from the model, which the
// analysis has filled.
bool ScriviParziale(Modello& m, const fs::path& file, const std::optional<Cornice>& cornice,
                    const VociImpostazioni& voci, const fs::path& destinazione, std::size_t vociPerFetta,
                    Feedback& feedback)
{
    IntestazioneParziale intestazione;
    intestazione.impostazioni = voci;
    intestazione.file = file.filename().string();
    intestazione.NomeDelFile = nomeDelFile(file);
    // An empty reason means the file can be analysed. Otherwise the header carries the name and
    // the reason, which are what the merge needs to report the entry.
    intestazione.motivo = motivoNonTraiettorie(m.dataset.TipoFileinput, file);
    if (!intestazione.motivo.empty()) {
        // A combined run of the folder leaves the entry out with a console line: so does the merge.
        intestazione.escluso = true;
        ScrittoreParziale scrittore(destinazione, intestazione);
        scrittore.chiudi({});
        return true;
    }
    ScrittoreParziale scrittore(destinazione, intestazione);
    RegistroParziale registro(scrittore, vociPerFetta);
    // Table rows do not pass through the host: they go straight to the same writer that `registro`
    // uses, so collisions, marks and rows share one stream in the order they arise.
    const VersaRiga versa = [&scrittore](const RigaTabella& r) { scrittore.riga(r.linea()); };
    const EsitoDatasetParziale esito = AnalisiDatasetParziale(m, file, cornice, registro, feedback, versa);
    if (feedback.canceled())
        return false;
    // Tested after the cancellation, so a canceled run returns false and does not throw. The
    // message quotes the first console line when there is one.
    if (m.fermaAnalisi)
        throw Error(file.string(), 0, 0,
                    "the analysis of this dataset stops a combined run (" +
                        (m.risultati.console.empty() ? std::string("its times go back")
                                                     : m.risultati.console.front()) +
                        "): no partial result is written");
    // The closing holds what the merge takes over without recomputing it: the three counters it
    // adds up, the working area and time step it puts in the model, and whether the dataset was
    // read while it was analysed, which decides when the host is told of it.
    ChiusuraParziale chiusura;
    const Accumulatori& a = m.risultati.acc;
    chiusura.Coppie = a.Coppie;
    chiusura.IstantiDaEsaminare = a.IstantiDaEsaminare;
    chiusura.IstantiEsaminati = a.IstantiEsaminati;
    chiusura.AreaLavoroX = m.dataset.AreaLavoroX;
    chiusura.AreaLavoroY = m.dataset.AreaLavoroY;
    chiusura.dtFile = m.dataset.dtFile;
    chiusura.inFlusso = esito.inFlusso;
    scrittore.chiudi(chiusura);
    return true;
}

// In the result, position k of the three lists belongs to the same partial. The first partial
// after ordering is the reference for the settings of all the others.
ParzialiVerificati verificaParziali(const std::vector<fs::path>& parziali, std::optional<std::size_t> attesi,
                                    bool comeDati)
{
    if (parziali.empty())
        throw Error("no partial result given");
    ParzialiVerificati v;
    std::vector<IntestazioneParziale> intestazioni;
    std::vector<ChiusuraParziale> chiusure;
    for (const fs::path& p : parziali) {
        // Each reader lives for one turn of the loop, so readers do not pile up with many
        // partials; the merge opens each file again.
        LettoreParziale lettore(p);
        chiusure.push_back(lettore.verifica());
        intestazioni.push_back(lettore.intestazione());
    }
    // The combined run takes a folder's files sorted by name.
    std::vector<std::size_t> ordine(parziali.size());
    // Positions are sorted instead of the lists, so one order serves all three: files c, a, b give
    // {1, 2, 0}. Names compare by character code, which puts "B" before "a".
    std::iota(ordine.begin(), ordine.end(), std::size_t{0});
    if (!comeDati)
        std::stable_sort(ordine.begin(), ordine.end(), [&](std::size_t a, std::size_t b) {
            return intestazioni[a].file < intestazioni[b].file;
        });
    for (std::size_t k : ordine) {
        v.percorsi.push_back(parziali[k]);
        // The headers may be moved out only now, because the sort above compares their names.
        v.intestazioni.push_back(std::move(intestazioni[k]));
        v.chiusure.push_back(chiusure[k]);
    }
    const auto& prima = v.intestazioni.front().impostazioni;
    for (std::size_t k = 1; k < v.percorsi.size(); ++k) {
        const auto& in = v.intestazioni[k];
        // After the sort equal names are neighbours, so looking at the previous partial is enough
        // to find a duplicate.
        if (!comeDati && in.file == v.intestazioni[k - 1].file)
            throw Error(v.percorsi[k].string(), 0, 0,
                        "the dataset " + in.file + " is also in " + v.percorsi[k - 1].string() +
                            ": each dataset is merged once");
        if (in.impostazioni != prima) {
            // This text stays when the lists agree over their common length and differ only in the
            // number of entries. Otherwise the first differing entry is named, for example grid is
            // "20" here, "10" there.
            std::string differenza = "they are not the same settings";
            for (std::size_t j = 0; j < std::min(in.impostazioni.size(), prima.size()); ++j)
                if (in.impostazioni[j] != prima[j]) {
                    differenza = in.impostazioni[j].first + " is \"" + in.impostazioni[j].second +
                                 "\" here, \"" + prima[j].second + "\" there";
                    break;
                }
            throw Error(v.percorsi[k].string(), 0, 0,
                        "the settings differ from those of " + v.percorsi.front().string() + ": " +
                            differenza);
        }
    }
    // The count is tested last, so a damaged or mismatched partial is reported before a missing
    // one.
    if (attesi && *attesi != v.percorsi.size())
        throw Error(std::to_string(*attesi) + " partial results expected, " +
                    std::to_string(v.percorsi.size()) + " given (the datasets given run from " +
                    v.intestazioni.front().file + " to " + v.intestazioni.back().file + ")");
    return v;
}

// For each dataset, reads the whole partial into `lotto`, compares the counts with the closing and
// only then counts the collisions, so the collisions of one partial at a time are in memory.
// `parziali` must hold at least one entry, as verificaParziali ensures.
void UnisciParziali(Modello& m, const ParzialiVerificati& parziali, const fs::path& F,
                    OspiteEsecuzione& ospite, Feedback& feedback)
{
    const std::string suffisso = avviaCorsa(m);
    m.AnalisiMultipla = true;
    m.risultati.console.clear();

    // The entries left out count only when some dataset holds trajectories, as in the combined run.
    std::vector<std::size_t> analizzati;
    std::vector<std::string> saltati;
    for (std::size_t k = 0; k < parziali.percorsi.size(); ++k)
        if (!parziali.intestazioni[k].escluso)
            analizzati.push_back(k);
    if (analizzati.empty())
        throw Error(parziali.percorsi.front().string(), 0, 0,
                    "no partial result holds a trajectory dataset: " + parziali.intestazioni.front().motivo);
    for (std::size_t k = 0; k < parziali.percorsi.size(); ++k) {
        const auto& in = parziali.intestazioni[k];
        if (!in.escluso)
            continue;
        // The warning goes out now, but the console line is kept back until the lines of every
        // dataset are in.
        saltati.push_back(rigaFileSaltato(in.file));
        feedback.message(Severity::Warning, in.file + ": not analysed, " + in.motivo);
    }
    m.dataset.Lista_File.clear();
    for (std::size_t k : analizzati)
        m.dataset.Lista_File.push_back(parziali.intestazioni[k].file);

    ospite.preparaMappe(m);
    const fs::path cartella = F / "Tabelle";
    // Declared before the tables, so when an exception unwinds the merge it is destroyed after the
    // table writers.
    const CartellaUscita guardia(cartella);
    TabelleInAttesa tabelle;
    // The counted collisions of one partial, and where its null-interval marks fall among them.
    std::vector<CollisioneContata> lotto;
    std::vector<std::pair<std::size_t, int>> nulli;
    const auto totale = static_cast<std::int64_t>(analizzati.size());
    for (std::size_t i = 0; i < analizzati.size(); ++i) {
        if (feedback.canceled())
            throw Error("the merge was stopped: nothing written");
        // `i` numbers the analysed datasets and `k` is the place in the verified lists: if entries
        // 0 and 2 of four are left out, i = 1 is k = 3.
        const std::size_t k = analizzati[i];
        const fs::path& percorso = parziali.percorsi[k];
        const ChiusuraParziale& chiusura = parziali.chiusure[k];
        LettoreParziale lettore(percorso);
        // The file is opened a second time after its check, so another dataset now standing under
        // the same path is caught here.
        if (lettore.intestazione().file != parziali.intestazioni[k].file)
            throw Error(percorso.string(), 0, 0, "the partial result changed while it was merged");
        const int indice = static_cast<int>(i);
        // No trajectories are loaded in a merge, so the model takes these values from the partial.
        // They must be set before the host is called and before the table is named.
        m.dataset.NomeDelFile = lettore.intestazione().NomeDelFile;
        m.dataset.AreaLavoroX = chiusura.AreaLavoroX;
        m.dataset.AreaLavoroY = chiusura.AreaLavoroY;
        m.dataset.dtFile = chiusura.dtFile;
        // The host sees the dataset when the combined run would: before the analysis of a dataset
        // loaded whole, after that of one read while it was analysed.
        if (!chiusura.inFlusso)
            ospite.datasetCaricato(m, {});
        // The reset happens once, so later datasets add to the same accumulators. Room for all of
        // them is reserved after it.
        if (i == 0) {
            AzzeraRisultati(m, ospite, chiusura.inFlusso);
            riservaAccumulatori(m.risultati.acc, parziali, analizzati);
        }

        const fs::path fileTabella = cartella / NomiUscita::tabella(m.dataset.NomeDelFile, suffisso);
        std::unique_ptr<Latin1LineWriter> tabella;
        if (!m.impostazioni.NonMostrareLaTabella)
            tabella = apriTabella(cartella, m.dataset.NomeDelFile, suffisso);
        std::vector<std::string> avvisi;
        std::int64_t collisioni = 0, righe = 0;
        VoceParziale voce;
        lotto.clear();
        nulli.clear();
        while (lettore.prossima(voce)) {
            switch (voce.tipo) {
            case VoceParziale::Collisione:
                lotto.push_back(voce.collisione);
                ++collisioni;
                break;
            case VoceParziale::Riga:
                // No writer is open when the settings leave the table out, so a row here
                // contradicts them.
                if (!tabella)
                    throw Error(percorso.string(), 0, 0, "the partial result holds a table it should not");
                tabella->line(voce.riga);
                ++righe;
                break;
            case VoceParziale::IntervalloNullo:
                // The number of collisions read so far is the index of the collision that the mark
                // precedes.
                nulli.emplace_back(lotto.size(), voce.istanti);
                break;
            }
        }
        // Checked before the accumulators or the grids see any collision of this dataset.
        if (collisioni != chiusura.collisioni || righe != chiusura.righe)
            throw Error(percorso.string(), 0, 0, "the partial result is damaged (its counts do not match)");
        auto& acc = m.risultati.acc;
        {
            // The dataset's collisions, in scan order, as the run counts them: the accumulators
            // on a second thread, the dots and the grids here, the console lines in their place
            // among those of the grids.
            const std::jthread liste([&acc, &lotto] {
                // `lotto` must stay unchanged until the jthread joins at the end of the block.
                // This thread keeps the list order, while the loop below walks the same list for
                // the host.
                for (const CollisioneContata& c : lotto)
                    AccumulaCollisione(acc, c);
            });
            std::size_t nullo = 0;
            // Runs one step past the last collision, to give out marks that follow it. For
            // collision, mark, collision, mark the positions are 1 and 2: step 0 shows the first
            // collision, step 1 gives the first mark and shows the second, and step 2 gives only
            // the last mark.
            for (std::size_t j = 0; j <= lotto.size(); ++j) {
                for (; nullo < nulli.size() && nulli[nullo].first == j; ++nullo)
                    avvisi.push_back(rigaIntervalloNullo(nulli[nullo].second, indice));
                if (j < lotto.size())
                    MostraCollisione(m, ospite, lotto[j], avvisi);
            }
        }
        // The block has ended and the jthread has joined, so the accumulators now hold the whole
        // dataset and belong to this thread alone again.
        acc.Coppie += chiusura.Coppie;
        acc.IstantiDaEsaminare += chiusura.IstantiDaEsaminare;
        acc.IstantiEsaminati += chiusura.IstantiEsaminati;
        ConcludiAnalisi(m, indice, ospite, avvisi, {}, false);
        if (chiusura.inFlusso) {
            // For a dataset read while it was analysed, the grids are fixed to the final working
            // area before the host is told.
            FissaGriglie(m.risultati.aree, m.dataset.AreaLavoroX, m.dataset.AreaLavoroY);
            ospite.datasetCaricato(m, {});
        }
        m.risultati.console.push_back("File analizati:\t" + std::to_string(i + 1));
        if (tabella) {
            tabella->finish();
            // The finished table waits under its final path until SalvaAnalisiCombinata receives
            // all of them.
            tabelle[fileTabella] = std::move(tabella);
        }
        feedback.progress(static_cast<std::int64_t>(i + 1), totale);
    }
    m.risultati.console.insert(m.risultati.console.end(), saltati.begin(), saltati.end());
    SalvaAnalisiCombinata(m, cartella, suffisso, tabelle, ospite, feedback);
}

} // namespace core
