/*
 * Runs the same analysis over the trajectory files of two or more alternatives and tests their
 * figures against those of the first one. EseguiConfronto drives it: controllaAlternative refuses
 * unusable input before a run starts, corniceComune gives one frame for the whole set, and
 * AnalisiMultipla then analyses each alternative in a fresh model. During the runs OspiteRaccolta
 * collects the results in memory and AvanzamentoConfronto turns each replication's progress into a
 * share of one bar. confrontaFigure works on the collected results alone, after the last run. A
 * stop discards what was gathered.
 */
#include "core/analysis/confronto.h"

#include "core/analysis/esecuzioni.h"
#include "core/io/caricaostacoli.h"
#include "core/io/caricatraiettorie.h"
#include "core/io/listafile.h"
#include "core/support/error.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace core {

namespace fs = std::filesystem;

namespace {

/// A name that can go into a file name as it is.
bool nomeAdatto(const std::string& nome)
{
    if (nome.empty() || nome.find_first_not_of(' ') == std::string::npos)
        return false;
    // Separators or ".." would turn the name into a path to another folder.
    if (nome.find("..") != std::string::npos || nome.find_first_of("/\\:*?\"<>|") != std::string::npos)
        return false;
    // Taken as unsigned char, since a plain char may be signed and the bytes of an accented letter
    // in UTF-8 would then count as below 0x20 and be refused.
    return std::none_of(nome.begin(), nome.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

/// The format a folder's files say: trajectory text files, or comma-separated ones.
FormatoTraiettorie formatoCartella(const Alternativa& a)
{
    // Each list is made with one format's file pattern. The format is settled when exactly one of
    // the two lists has entries; the other two cases throw.
    const bool testo = !CaricaListaFile(a.cartella, schemaFile(FormatoTraiettorie::Corvina)).empty();
    const bool csv = !CaricaListaFile(a.cartella, schemaFile(FormatoTraiettorie::Ssam)).empty();
    if (testo && csv)
        throw Error(a.cartella.string(), 0, 0,
                    "the folder of alternative " + a.nome +
                        " holds trajectory files of two formats (*.txt and *.csv): choose the format");
    if (!testo && !csv)
        throw Error(a.cartella.string(), 0, 0,
                    "the folder of alternative " + a.nome + " holds no trajectory file (*.txt or *.csv)");
    return testo ? FormatoTraiettorie::Corvina : FormatoTraiettorie::Ssam;
}

/// The settings that change the figures, with the names the settings bar shows.
struct ImpostazioneConfrontata {
    const char* nome;
    // A pointer to member lets one loop read the same setting from each alternative's
    // Impostazioni.
    std::string Impostazioni::*testo;
};
constexpr ImpostazioneConfrontata kImpostazioniConfrontate[] = {
    {"Maximum distraction time [s]", &Impostazioni::TempoDistrazione},
    {"Min. energy threshold", &Impostazioni::LimiteEnergiaMinima},
    {"Angle", &Impostazioni::Angolo},
    {"Grid size", &Impostazioni::LatoArea},
};

/// The value of a setting text; throws core::Error naming the setting and the alternative.
double valoreImpostazione(const NumberFormat& numeri, const Alternativa& a, const ImpostazioneConfrontata& i)
{
    double v = 0.0;
    if (!numeri.tryToDouble(a.impostazioni.*i.testo, v))
        throw Error("The setting \"" + std::string(i.nome) + "\" of alternative " + a.nome +
                    " is not a number: \"" + a.impostazioni.*i.testo + "\".");
    return v;
}

/// Interrupts the runs of a comparison once the user has asked to stop.
struct Interruzione {};

/// Progress of the whole comparison: each replication's analysis moves its own share of the bar.
class AvanzamentoConfronto : public Feedback {
public:
    // At least one replication is assumed, so the total that progress passes on stays above 0.
    AvanzamentoConfronto(Feedback& base, std::size_t repliche)
        : base_(base), repliche_(std::max<std::size_t>(repliche, 1))
    {
    }

    /// A replication's analysis starts.
    void prossima() { ++corrente_; }
    // Gives each replication 1000 steps of the bar. With 4 replications, the second one running
    // and 50 of 200 done, gia is 1000 and parte is 250, so the bar stands at 1250 of 4000.
    void progress(std::int64_t done, std::int64_t total) override
    {
        constexpr std::int64_t kPassi = 1000;
        // Before the first call to prossima the counter is 0, and subtracting 1 from an unsigned 0
        // would wrap round; the bar then starts at 0 instead.
        const auto gia = static_cast<std::int64_t>(corrente_ > 0 ? corrente_ - 1 : 0) * kPassi;
        // A total of 0 counts as no progress, and the clamp keeps a done beyond total from running
        // into the next replication's share.
        const std::int64_t parte = total > 0 ? std::clamp<std::int64_t>(done * kPassi / total, 0, kPassi) : 0;
        base_.progress(gia + parte, static_cast<std::int64_t>(repliche_) * kPassi);
    }
    bool canceled() const override { return base_.canceled(); }
    void message(Severity severity, std::string_view text) override { base_.message(severity, text); }

private:
    Feedback& base_;
    std::size_t repliche_;
    std::size_t corrente_ = 0;
};

/// The host of an alternative's runs: gathers each replication's figures and area grids, writes
/// nothing, and ends the runs once a stop is asked.
class OspiteRaccolta : public OspiteEsecuzione {
public:
    // The alternative, the progress and the options are held by reference and must outlive the
    // host; the frame is copied.
    OspiteRaccolta(AlternativaAnalizzata& alternativa, AvanzamentoConfronto& avanzamento,
                   const OpzioniConfronto& opzioni, const std::optional<Cornice>& cornice)
        : alternativa_(alternativa), avanzamento_(avanzamento), opzioni_(opzioni), cornice_(cornice)
    {
    }

    std::optional<Cornice> cornice() const override { return cornice_; }
    bool salvaRisultati() const override { return false; }
    std::size_t vociPerFetta() const override { return opzioni_.vociPerFetta; }
    void fase(const char* nome, double secondi) override
    {
        if (opzioni_.fase)
            opzioni_.fase(nome, secondi);
    }
    // A replication's analysis starts with the reset of its accumulators.
    void disegnaRete(const Modello&) override { avanzamento_.prossima(); }
    void datasetCaricato(const Modello&, const EsitoCaricamento&) override { fermaSeChiesto(); }
    void preparaMappe(const Modello&) override { fermaSeChiesto(); }
    // Takes in one replication: its figures are appended, its area grids are added to the
    // alternative's, and the working area grows to the largest seen along each axis.
    void datasetAnalizzato(const Modello& m, const RisultatoDataset& r) override
    {
        alternativa_.repliche.push_back(r);
        // The name goes on the stored copy because r is const; righeDataset later puts the rows of
        // several alternatives in one list.
        alternativa_.repliche.back().alternativa = alternativa_.alternativa.nome;
        alternativa_.aree.aggiungi(m.risultati.aree);
        alternativa_.AreaLavoroX = std::max(alternativa_.AreaLavoroX, m.dataset.AreaLavoroX);
        alternativa_.AreaLavoroY = std::max(alternativa_.AreaLavoroY, m.dataset.AreaLavoroY);
    }

private:
    // Ends the runs by throwing, since the callbacks that use it return nothing. Interruzione has
    // no base class, so a handler for std::exception lets it pass up to EseguiConfronto.
    void fermaSeChiesto() const
    {
        if (avanzamento_.canceled())
            throw Interruzione{};
    }

    AlternativaAnalizzata& alternativa_;
    AvanzamentoConfronto& avanzamento_;
    const OpzioniConfronto& opzioni_;
    std::optional<Cornice> cornice_;
};

/// Why a comparison of a and b lacks values: too few replications (with a value) on either side.
std::string motivoRepliche(const Descrittive& a, const Descrittive& b, const std::string& nomeA,
                           const std::string& nomeB)
{
    std::string motivo;
    // Both sides are named when both are short, as in "fewer than two replications with a value in
    // A; fewer than two replications with a value in B".
    for (const auto& [d, nome] : {std::pair{&a, &nomeA}, std::pair{&b, &nomeB}}) {
        if (d->n >= 2)
            continue;
        if (!motivo.empty())
            motivo += "; ";
        motivo += "fewer than two replications with a value in " + *nome;
    }
    return motivo;
}

// Joins reasons with "; " and skips an empty text or one the note already contains, even as part
// of a longer reason.
void aggiungiNota(std::string& nota, const std::string& testo)
{
    if (testo.empty() || nota.find(testo) != std::string::npos)
        return;
    if (!nota.empty())
        nota += "; ";
    nota += testo;
}

} // namespace

// Checks in stages, from names and folders to formats, files and settings, and throws at the first
// failure. Later stages rely on earlier ones: reading alternative[0] needs the count test, and
// listing files needs a folder that exists.
ReplicheAlternative controllaAlternative(const std::vector<Alternativa>& alternative,
                                         const OpzioniConfronto& opzioni)
{
    if (alternative.size() < 2)
        throw Error("A comparison needs at least two alternatives.");
    std::set<std::string> nomi;
    for (const Alternativa& a : alternative) {
        if (!nomeAdatto(a.nome))
            throw Error("The alternative name \"" + a.nome +
                        "\" is empty or holds characters that file names cannot take.");
        if (!nomi.insert(a.nome).second)
            throw Error("Two alternatives are named " + a.nome + ".");
        if (!fs::is_directory(a.cartella))
            throw Error(a.cartella.string(), 0, 0, "no such folder (alternative " + a.nome + ")");
    }

    ReplicheAlternative out;
    std::vector<FormatoTraiettorie> formati;
    // A format given in the options is taken for every alternative without looking into the
    // folders, so a folder with both kinds of file is then accepted.
    for (const Alternativa& a : alternative)
        formati.push_back(opzioni.formato ? *opzioni.formato : formatoCartella(a));
    for (std::size_t i = 1; i < alternative.size(); ++i)
        if (formati[i] != formati[0])
            throw Error("The alternatives are of two formats: " + alternative[0].nome + " holds " +
                        schemaFile(formati[0]) + " trajectory files, " + alternative[i].nome + " " +
                        schemaFile(formati[i]) + " ones. Compare alternatives of one format.");
    out.formato = formati[0];
    for (const Alternativa& a : alternative) {
        std::vector<fs::path> file;
        // An entry that matches the pattern but is not a regular file, such as a folder, is left
        // out.
        for (const std::string& nome : CaricaListaFile(a.cartella, schemaFile(out.formato)))
            if (fs::is_regular_file(a.cartella / nome))
                file.push_back(a.cartella / nome);
        // Can still happen at this stage, when the options name a format that the folder lacks or
        // when no match is a regular file.
        if (file.empty())
            throw Error(a.cartella.string(), 0, 0,
                        "the folder of alternative " + a.nome + " holds no " + schemaFile(out.formato) +
                            " trajectory file");
        // Entry i of out.file holds the files of alternative i; EseguiConfronto indexes both lists
        // with the same i.
        out.file.push_back(std::move(file));
    }

    // A difference in these settings would show up as a difference between the alternatives, so
    // each must equal that of the first one. Numbers are compared rather than texts, so two
    // spellings of one value agree.
    for (const ImpostazioneConfrontata& i : kImpostazioniConfrontate) {
        const double primo = valoreImpostazione(opzioni.numeri, alternative[0], i);
        for (std::size_t k = 1; k < alternative.size(); ++k)
            if (valoreImpostazione(opzioni.numeri, alternative[k], i) != primo)
                throw Error("The alternatives are analysed with different settings: \"" +
                            std::string(i.nome) + "\" is " + alternative[0].impostazioni.*i.testo + " for " +
                            alternative[0].nome + " and " + alternative[k].impostazioni.*i.testo + " for " +
                            alternative[k].nome + ". Their figures could not be compared.");
    }
    return out;
}

double AlternativaAnalizzata::oreVeicolo() const
{
    double ore = 0.0;
    for (const RisultatoDataset& r : repliche)
        ore += r.oreVeicolo;
    return ore;
}

// Leaves out the replications where the figure is NaN. The result can therefore be shorter than
// repliche, and an index in it need not point to the same replication.
std::vector<double> AlternativaAnalizzata::valori(const FiguraDataset& figura) const
{
    std::vector<double> v;
    for (const RisultatoDataset& r : repliche) {
        const double x = figura.valore(r);
        if (!std::isnan(x))
            v.push_back(x);
    }
    return v;
}

// Prefers the Holm-adjusted p and falls back on the test's own p while the adjusted one is NaN.
// confrontaFigure writes the adjusted value from three alternatives on.
double pWelchDecisivo(const ConfrontoFigura& c)
{
    return std::isnan(c.pWelchHolm) ? c.welch.p : c.pWelchHolm;
}

// Makes the same choice as pWelchDecisivo, for the Mann-Whitney test.
double pMannWhitneyDecisivo(const ConfrontoFigura& c)
{
    return std::isnan(c.pMannWhitneyHolm) ? c.mannWhitney.p : c.pMannWhitneyHolm;
}

// Builds one row per figure and per alternative after the first, which is the reference in each
// row. Three alternatives give two rows per figure, grouped by figure.
std::vector<ConfrontoFigura> confrontaFigure(const std::vector<AlternativaAnalizzata>& alternative)
{
    std::vector<ConfrontoFigura> out;
    if (alternative.size() < 2)
        return out;
    const bool piuDiDue = alternative.size() > 2;
    for (const FiguraDataset& f : FigureDataset()) {
        std::vector<std::vector<double>> valori;
        for (const AlternativaAnalizzata& a : alternative)
            valori.push_back(a.valori(f));
        const std::string& nomeA = alternative[0].alternativa.nome;
        // First row of this figure in out; the corrections further down cover the rows from here
        // to the end.
        const std::size_t primo = out.size();
        for (std::size_t j = 1; j < alternative.size(); ++j) {
            ConfrontoFigura c;
            c.figura = f.nome;
            c.alternativa = j;
            c.a = descrittive(valori[0]);
            c.b = descrittive(valori[j]);
            c.welch = testWelch(valori[0], valori[j]);
            const std::string pochi = motivoRepliche(c.a, c.b, nomeA, alternative[j].alternativa.nome);
            // An empty text means that both sides have at least two values, which is the condition
            // for reporting the tests.
            if (!pochi.empty()) {
                // The tests are not made: the means are all there is to report.
                c.welch = TestWelch{};
                // The sign is alternative minus reference: means of 10 for the first and 12 for
                // this one give 2. Without a value on one side there is no difference to give.
                c.welch.diff = c.a.n > 0 && c.b.n > 0 ? c.b.media - c.a.media : NonDefinito;
                c.nota = pochi;
            } else {
                c.mannWhitney = testMannWhitney(valori[0], valori[j]);
                c.hedges = gHedges(valori[0], valori[j]);
                // The prefix tells which test a reason comes from, as the reasons end up in one
                // text.
                aggiungiNota(c.nota, c.welch.motivo.empty() ? "" : "Welch: " + c.welch.motivo);
                aggiungiNota(c.nota,
                             c.mannWhitney.motivo.empty() ? "" : "Mann-Whitney: " + c.mannWhitney.motivo);
                aggiungiNota(c.nota, c.hedges.motivo.empty() ? "" : "Hedges: " + c.hedges.motivo);
            }
            out.push_back(std::move(c));
        }
        // With two alternatives there is a single p per test and nothing to correct.
        if (!piuDiDue)
            continue;
        std::vector<double> pWelch, pMannWhitney;
        // Each figure is a family of its own, and the two tests are corrected apart. With three
        // alternatives the second figure starts at primo = 2, so rows 2 and 3 take hw[0] and
        // hw[1].
        for (std::size_t r = primo; r < out.size(); ++r) {
            pWelch.push_back(out[r].welch.p);
            pMannWhitney.push_back(out[r].mannWhitney.p);
        }
        const std::vector<double> hw = correzioneHolm(pWelch), hm = correzioneHolm(pMannWhitney);
        // The spans point into valori without copying, so valori must stay unchanged while the
        // ANOVA runs.
        std::vector<std::span<const double>> gruppi(valori.begin(), valori.end());
        const AnovaWelch anova = anovaWelch(gruppi);
        // The ANOVA takes the whole set of groups at once, so its result is repeated in each row
        // of the figure.
        for (std::size_t r = primo; r < out.size(); ++r) {
            out[r].pWelchHolm = hw[r - primo];
            out[r].pMannWhitneyHolm = hm[r - primo];
            out[r].anova = anova;
            aggiungiNota(out[r].nota, anova.motivo.empty() ? "" : "ANOVA: " + anova.motivo);
        }
    }
    return out;
}

// Validates, runs the alternatives one after the other, then compares. Refused input leaves as an
// exception, while a stop during the runs returns an outcome with interrotto set and no
// alternatives.
EsitoConfronto EseguiConfronto(const std::vector<Alternativa>& alternative, const OpzioniConfronto& opzioni,
                               Feedback& feedback)
{
    const ReplicheAlternative repliche = controllaAlternative(alternative, opzioni);
    EsitoConfronto esito;
    esito.formato = repliche.formato;
    std::size_t totale = 0;
    // Counted over the whole set, so that the bar does not start again for each alternative.
    for (const auto& f : repliche.file)
        totale += f.size();
    AvanzamentoConfronto avanzamento(feedback, totale);
    // The replications of all the alternatives share one frame, so that their area grids line up.
    std::vector<fs::path> tutti;
    for (const auto& f : repliche.file)
        tutti.insert(tutti.end(), f.begin(), f.end());
    const std::optional<Cornice> cornice = corniceComune(repliche.formato, tutti, feedback);

    for (std::size_t i = 0; i < alternative.size(); ++i) {
        const Alternativa& a = alternative[i];
        AlternativaAnalizzata analizzata;
        analizzata.alternativa = a;
        // A new model for each alternative keeps the results and the network of one out of the
        // next.
        Modello m;
        m.formato = opzioni.numeri;
        // Copied first, because the lines below override some of the alternative's own choices.
        m.impostazioni = a.impostazioni;
        // Every replication on its own, with its area grids, and no file written.
        m.impostazioni.AnalizzaFileSingolarmente = true;
        m.impostazioni.AnalisiAree = true;
        m.impostazioni.NonMostrareLaTabella = true;
        m.impostazioni.ValutaOccorrenze = false;
        m.parametri.motore = opzioni.motore;
        m.dataset.TipoFileinput = repliche.formato;
        if (!a.rete.empty())
            CaricaOstacoli(m.rete, m.formato, a.rete);
        OspiteRaccolta ospite(analizzata, avanzamento, opzioni, cornice);
        try {
            AnalisiMultipla(m, repliche.file[i], a.cartella, ospite, avanzamento);
        } catch (const Interruzione&) {
            esito.interrotto = true;
        }
        // Asked once more here, so that a stop that came after the host's last check counts too.
        if (esito.interrotto || feedback.canceled()) {
            esito.interrotto = true;
            // Alternatives already finished are dropped as well, so a caller does not receive a
            // partial set.
            esito.alternative.clear();
            return esito;
        }
        analizzata.scala = m.parametri.scala;
        // The model ends with this pass, so the network is moved out instead of copied.
        analizzata.rete = std::move(m.rete);
        esito.alternative.push_back(std::move(analizzata));
    }
    esito.confronti = confrontaFigure(esito.alternative);
    return esito;
}

// Rows keep the order of the alternatives and, within each, of the replications; the name set by
// OspiteRaccolta tells them apart.
std::vector<RisultatoDataset> righeDataset(const EsitoConfronto& esito)
{
    std::vector<RisultatoDataset> righe;
    for (const AlternativaAnalizzata& a : esito.alternative)
        righe.insert(righe.end(), a.repliche.begin(), a.repliche.end());
    return righe;
}

} // namespace core
