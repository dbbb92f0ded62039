/*
 * Supplies the dimensions and mass of a vehicle type by its id. `CaricaTipiSumo` streams an XML
 * file through `LettoreTipi`, which starts each `<vType>` from the row of its class in `kClassi`,
 * lays the given values over it and stores the result at the closing tag. `trovaTipoSumo` looks
 * among the stored types first and the built-in ids second, so a file can redefine a built-in
 * type. Types are stored one at a time, with no rollback if a later element fails.
 */
#include "core/io/tipisumo.h"

#include "core/io/attributisumo.h"
#include "core/text/xmlreader.h"

#include <array>
#include <optional>

namespace core {

namespace {

/// The simulator's defaults by vehicle class: length, width, mass (its "Vehicle Type Parameter
/// Defaults"). Classes not listed take the passenger values, as the simulator does.
struct Classe {
    std::string_view vClass;
    double lunghezza, larghezza, massa;
};
// The passenger row must stay first, since `tipoDiClasse` falls back on row 0.
constexpr std::array<Classe, 20> kClassi = {{
    {"passenger", 5.0, 1.8, 1500.0},
    {"taxi", 5.0, 1.8, 1500.0},
    {"evehicle", 5.0, 1.8, 1500.0},
    {"emergency", 6.5, 2.16, 5000.0},
    {"delivery", 6.5, 2.16, 5000.0},
    {"truck", 7.1, 2.4, 4500.0},
    {"trailer", 16.5, 2.55, 13000.0},
    {"bus", 12.0, 2.5, 12000.0},
    {"coach", 14.0, 2.6, 25000.0},
    {"motorcycle", 2.2, 0.9, 200.0},
    {"moped", 2.1, 0.8, 80.0},
    {"bicycle", 1.6, 0.65, 10.0},
    {"scooter", 1.2, 0.5, 10.0},
    {"pedestrian", 0.215, 0.478, 70.0},
    {"tram", 22.0, 2.4, 37900.0},
    {"rail_urban", 109.5, 3.0, 59000.0},
    {"rail", 135.0, 2.84, 79500.0},
    {"rail_electric", 200.0, 2.95, 83000.0},
    {"rail_fast", 200.0, 2.95, 409000.0},
    {"ship", 17.0, 4.0, 100000.0},
}};

/// The types every simulation knows without a route file, by the class they stand for.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kTipiPredefiniti = {{
    {"DEFAULT_VEHTYPE", "passenger"},
    {"DEFAULT_BIKETYPE", "bicycle"},
    {"DEFAULT_PEDTYPE", "pedestrian"},
    {"DEFAULT_TAXITYPE", "taxi"},
    {"DEFAULT_RAILTYPE", "rail"},
}};

/// Reads the `<vType>` elements of a file and their `<param>` children.
class LettoreTipi : public XmlHandler {
public:
    LettoreTipi(ScenarioSumo& scenario, XmlReader& xml) : scenario_(scenario), xml_(xml) {}

    void start(std::string_view nome, const char* const* a) override
    {
        if (nome == "vType") {
            const char* id = xmlAttribute(a, "id");
            if (!id || !*id)
                xml_.fail("a <vType> has no id");
            id_ = id;
            const char* classe = xmlAttribute(a, "vClass");
            // The class values come first so that the attributes below can overwrite them: class
            // "bus" with length 18 gives 18 m by 2.5 m and 12000 kg.
            tipo_ = tipoDiClasse(classe ? classe : "passenger");
            // A class missing from the table keeps its own name here, although its values are the
            // passenger ones.
            if (classe)
                tipo_.vClass = classe;
            // Reset for each type, or the mass attribute of one would block the `<param>` of the
            // next.
            massaData_ = false;
            if (const char* l = xmlAttribute(a, "length"))
                tipo_.lunghezza = positivo(l, "length");
            if (const char* w = xmlAttribute(a, "width"))
                tipo_.larghezza = positivo(w, "width");
            if (const char* m = xmlAttribute(a, "mass")) {
                tipo_.massa = positivo(m, "mass");
                massaData_ = true;
            }
            dentro_ = true;
        } else if (nome == "param" && dentro_ && !massaData_) {
            // Reached only inside a `<vType>` without a mass attribute, which takes precedence. If
            // the key is repeated, the last value holds.
            const char* chiave = xmlAttribute(a, "key");
            const char* valore = xmlAttribute(a, "value");
            if (chiave && valore && std::string_view(chiave) == "vehicleMass")
                tipo_.massa = positivo(valore, "value");
        }
    }

    void end(std::string_view nome) override
    {
        if (nome == "vType" && dentro_) {
            // Stored only now because a `<param>` child may still have changed the mass. A
            // repeated id replaces the earlier type.
            scenario_.tipi.insert_or_assign(id_, tipo_);
            scenario_.tipiSegnalati.erase(id_);
            dentro_ = false;
        }
    }

private:
    double positivo(const char* testo, std::string_view attributo) const
    {
        const double v = detail::attributoNumerico(xml_, testo, attributo, "vType");
        // Written as a negation so that a NaN is rejected too; `v <= 0.0` would let it pass.
        if (!(v > 0.0))
            xml_.fail("attribute " + std::string(attributo) + " of <vType> \"" + id_ +
                      "\" must be positive: \"" + testo + "\"");
        return v;
    }

    ScenarioSumo& scenario_;
    XmlReader& xml_;
    std::string id_;
    TipoVeicoloSumo tipo_;
    bool dentro_ = false;
    bool massaData_ = false;
};

} // namespace

TipoVeicoloSumo tipoDiClasse(std::string_view vClass)
{
    // The starting choice stands when no row matches: an unlisted class gets 5.0 m, 1.8 m and 1500
    // kg, and `vClass` reads "passenger".
    const Classe* c = &kClassi[0];
    for (const Classe& k : kClassi)
        if (k.vClass == vClass)
            c = &k;
    TipoVeicoloSumo t;
    t.vClass = std::string(c->vClass);
    t.lunghezza = c->lunghezza;
    t.larghezza = c->larghezza;
    t.massa = c->massa;
    return t;
}

void CaricaTipiSumo(ScenarioSumo& scenario, const std::filesystem::path& percorso)
{
    XmlReader xml(percorso);
    // The handler also holds the reader, through which it reports bad values during the read.
    LettoreTipi lettore(scenario, xml);
    xml.readAll(lettore);
}

const TipoVeicoloSumo* trovaTipoSumo(const ScenarioSumo& scenario, std::string_view id)
{
    if (const auto it = scenario.tipi.find(id); it != scenario.tipi.end())
        return &it->second;
    // Built once, at the first call, in the order of `kTipiPredefiniti`, so one index serves both
    // arrays. Being static, these entries outlast any scenario, unlike a pointer into
    // `scenario.tipi`.
    static const std::array<TipoVeicoloSumo, kTipiPredefiniti.size()> predefiniti = [] {
        std::array<TipoVeicoloSumo, kTipiPredefiniti.size()> t;
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = tipoDiClasse(kTipiPredefiniti[i].second);
        return t;
    }();
    for (std::size_t i = 0; i < kTipiPredefiniti.size(); ++i)
        if (kTipiPredefiniti[i].first == id)
            return &predefiniti[i];
    // Null means that the id is neither stored nor built in, so callers must test the result.
    return nullptr;
}

} // namespace core
