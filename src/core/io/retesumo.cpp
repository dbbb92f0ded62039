/*
 * Turns the lanes of a road network into drawn rectangles and chosen polygons into obstacles.
 * CaricaReteSumo collects the lanes through LettoreRete, derives the drawing frame from their
 * extent, makes one Arco per lane segment and stores the frame in the scenario. CaricaPoligoniSumo
 * places polygons in that same frame, so the network has to be loaded first; loading a network
 * also empties the obstacle list. The map from leggiTipiOstacolo decides which polygon types are
 * taken and what kind of obstacle each becomes.
 */
#include "core/io/retesumo.h"

#include "core/io/attributisumo.h"
#include "core/io/caricassam.h"
#include "core/support/error.h"
#include "core/text/xmlreader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace core {

namespace {

using Punti = std::vector<std::pair<double, double>>;

/// The frame's margin around the network, m.
constexpr double kMargine = 10.0;
/// Width of a polygon's line when it gives none, m.
constexpr double kLarghezzaLinea = 1.0;

/// A point of the simulator's frame in the drawing frame, single precision.
TPointF inCornice(const CorniceSumo& c, double x, double y)
{
    // The sums are done in double and narrowed last, so large coordinates lose less precision. Y
    // is mirrored: with an OffsetY of 110, y = 100 lands at 10 and y = 90 at 20.
    return TPointF{static_cast<float>(x + static_cast<double>(c.OffsetX)),
                   static_cast<float>(static_cast<double>(c.OffsetY) - y)};
}

/// The rectangle `larghezza` wide along the segment a -> b of the drawing frame: corners [0] and
/// [1] on one side from a to b, [2] and [3] on the other side back to a. False for a segment of
/// no length.
bool rettangolo(TPointF a, TPointF b, double larghezza, std::array<TPointF, 4>& s)
{
    const double dx = static_cast<double>(b.X) - a.X;
    const double dy = static_cast<double>(b.Y) - a.Y;
    const double l = std::hypot(dx, dy);
    // Written as a negation so that a NaN length is refused too; a zero length would divide by
    // zero below.
    if (!(l > 0.0))
        return false;
    // The unit normal scaled to half the width. From (0,0) to (10,0) with width 4 it is (0,2),
    // giving corners (0,2), (10,2), (10,-2) and (0,-2).
    const double nx = -dy / l * (larghezza * 0.5);
    const double ny = dx / l * (larghezza * 0.5);
    s[0] = TPointF{static_cast<float>(a.X + nx), static_cast<float>(a.Y + ny)};
    s[1] = TPointF{static_cast<float>(b.X + nx), static_cast<float>(b.Y + ny)};
    s[2] = TPointF{static_cast<float>(b.X - nx), static_cast<float>(b.Y - ny)};
    s[3] = TPointF{static_cast<float>(a.X - nx), static_cast<float>(a.Y - ny)};
    return true;
}

/// Reads the lanes of a network and its boundary.
class LettoreRete : public XmlHandler {
public:
    // A lane as read, its points still in the simulator's frame: the drawing frame is known only
    // after the whole network has been read.
    struct Corsia {
        Punti punti;
        double larghezza = kLarghezzaCorsiaSumo;
    };

    LettoreRete(XmlReader& xml, bool interne) : xml_(xml), interne_(interne) {}

    std::vector<Corsia> corsie;
    std::optional<std::array<double, 4>> confini; // convBoundary: x0, y0, x1, y1

    void start(std::string_view nome, const char* const* a) override
    {
        // The depth tells the root from its descendants, so the name check runs once and end must
        // decrease the count for each element.
        if (++profondita_ == 1) {
            if (nome != "net")
                xml_.fail("not a road network: its root element is <" + std::string(nome) + ">, not <net>");
            return;
        }
        if (nome == "location") {
            if (const char* b = xmlAttribute(a, "convBoundary"))
                confini = quattro(b, "convBoundary", "location");
        } else if (nome == "edge") {
            const char* f = xmlAttribute(a, "function");
            const std::string_view funzione = f ? f : "normal";
            // An edge without a function counts as normal. Lanes of edges left out are skipped
            // before their shape is looked at.
            inclusa_ = funzione == "normal" || (interne_ && funzione == "internal");
        } else if (nome == "lane" && inclusa_) {
            const char* forma = xmlAttribute(a, "shape");
            if (!forma)
                xml_.fail("lane \"" + std::string(testo(xmlAttribute(a, "id"))) + "\" has no shape");
            Corsia c;
            c.punti = detail::formaSumo(xml_, forma, "lane");
            if (const char* w = xmlAttribute(a, "width"))
                c.larghezza = detail::attributoNumerico(xml_, w, "width", "lane");
            corsie.push_back(std::move(c));
        }
    }

    void end(std::string_view nome) override
    {
        --profondita_;
        // Cleared here so that a lane outside an edge is not taken on the strength of the previous
        // one.
        if (nome == "edge")
            inclusa_ = false;
    }

private:
    static std::string_view testo(const char* t) { return t ? t : ""; }

    // Cuts "0,0,200,100" at its first three commas; the fourth piece is all that remains, so any
    // extra text reaches numeroSumo with it.
    std::array<double, 4> quattro(const char* t, std::string_view nome, std::string_view elemento) const
    {
        std::array<double, 4> v{};
        std::string_view resto(t);
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t virgola = i < 3 ? resto.find(',') : std::string_view::npos;
            if ((i < 3 && virgola == std::string_view::npos) ||
                !detail::numeroSumo(resto.substr(0, virgola), v[i]))
                xml_.fail("attribute " + std::string(nome) + " of <" + std::string(elemento) +
                          "> is not four numbers: \"" + t + "\"");
            // Skipped for the last piece, where virgola is npos and there is nothing left to cut.
            if (i < 3)
                resto.remove_prefix(virgola + 1);
        }
        return v;
    }

    XmlReader& xml_;
    bool interne_;
    int profondita_ = 0;
    bool inclusa_ = false;
};

/// Reads the polygons of an additional file that make obstacles.
class LettorePoligoni : public XmlHandler {
public:
    // Keeps references to its arguments, which must therefore outlive it, and appends straight to
    // `ostacoli`.
    LettorePoligoni(XmlReader& xml, const std::optional<CorniceSumo>& cornice, const TipiOstacolo& tipi,
                    std::vector<Ostacolo>& ostacoli)
        : xml_(xml), cornice_(cornice), tipi_(tipi), ostacoli_(ostacoli)
    {
    }

    // Polygons that gave at least one obstacle, not obstacles: a closed triangle drawn as three
    // segments counts once.
    std::size_t presi = 0;

    void start(std::string_view nome, const char* const* a) override
    {
        if (nome != "poly")
            return;
        const char* tipo = xmlAttribute(a, "type");
        const auto it = tipi_.find(std::string_view(tipo ? tipo : ""));
        // Polygons of other types are left before their remaining attributes are checked, so a
        // fault in one of them does not stop the load.
        if (it == tipi_.end())
            return;
        const char* id = xmlAttribute(a, "id");
        const std::string nomePoligono = id ? id : "";
        if (vero(xmlAttribute(a, "geo")))
            xml_.fail("polygon \"" + nomePoligono +
                      "\" is in geographic coordinates: only the network's metric coordinates are read");
        // Tested only when a wanted polygon turns up, so a file with none can be read without a
        // network.
        if (!cornice_)
            xml_.fail("polygon \"" + nomePoligono +
                      "\" is placed in the frame of the road network: read the network first");
        const char* forma = xmlAttribute(a, "shape");
        if (!forma)
            xml_.fail("polygon \"" + nomePoligono + "\" has no shape");
        Punti punti = detail::formaSumo(xml_, forma, "poly");
        double larghezza = kLarghezzaLinea;
        if (const char* w = xmlAttribute(a, "lineWidth"))
            larghezza = detail::attributoNumerico(xml_, w, "lineWidth", "poly");
        // The repeated first point is dropped so that the count below is of real corners: a closed
        // rectangle written with five points becomes four.
        const bool chiusa = punti.size() > 2 && punti.front() == punti.back();
        if (chiusa)
            punti.pop_back();
        const bool chiudi = chiusa || vero(xmlAttribute(a, "fill"));
        std::vector<TPointF> p;
        for (const auto& [x, y] : punti)
            p.push_back(inCornice(*cornice_, x, y));
        const std::size_t prima = ostacoli_.size();
        // A closed shape of four corners becomes one obstacle with exactly those corners, and its
        // line width has no effect. Any other shape is drawn as one rectangle per side.
        if (p.size() == 4 && chiudi) {
            aggiungi(it->second, {p[0], p[1], p[2], p[3]});
        } else {
            // Three points give three segments when closed, the last returning to the first
            // through the modulo below, and two when open. Two points give one even when filled,
            // so that the same line is not laid twice.
            const std::size_t segmenti =
                p.size() < 2 ? 0 : (chiudi && p.size() > 2 ? p.size() : p.size() - 1);
            for (std::size_t i = 0; i < segmenti; ++i) {
                std::array<TPointF, 4> s;
                if (rettangolo(p[i], p[(i + 1) % p.size()], larghezza, s))
                    aggiungi(it->second, s);
            }
        }
        if (ostacoli_.size() > prima)
            ++presi;
    }

private:
    // True only for the listed words in any case; a missing attribute or any other text is false.
    // The lambda takes unsigned char because tolower is undefined for negative values.
    static bool vero(const char* t)
    {
        if (!t)
            return false;
        std::string s(t);
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s == "1" || s == "true" || s == "yes" || s == "on" || s == "x";
    }

    // The angle is that of the side from corner [0] to [1], so the order of the corners matters:
    // for a rectangle from rettangolo it is the direction of the segment.
    void aggiungi(const std::string& tipo, const std::array<TPointF, 4>& s)
    {
        Ostacolo o;
        o.Tipo = tipo;
        o.OstacoloDisegno_Vettore_Spigoli = s;
        o.OstacoloDisegno_Angolo = correggiAngolo(AngoloDelSegmento(s[0].X, s[0].Y, s[1].X, s[1].Y));
        estremiSpigoli(s, o.OstacoloDisegno_Spigolo_Max, o.OstacoloDisegno_Spigolo_Min);
        ostacoli_.push_back(std::move(o));
    }

    XmlReader& xml_;
    const std::optional<CorniceSumo>& cornice_;
    const TipiOstacolo& tipi_;
    std::vector<Ostacolo>& ostacoli_;
};

} // namespace

// Everything is built in locals and stored at the end, so a fault while reading leaves `rete` and
// `scenario` as they were.
void CaricaReteSumo(Rete& rete, ScenarioSumo& scenario, const std::filesystem::path& percorso,
                    bool corsieInterne)
{
    XmlReader xml(percorso);
    LettoreRete lettore(xml, corsieInterne);
    xml.readAll(lettore);

    // The frame: the boundary, widened to every lane's edges.
    double minX = std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
    if (lettore.confini) {
        // The minimum and maximum accept the two boundary corners in either order.
        minX = std::min((*lettore.confini)[0], (*lettore.confini)[2]);
        maxY = std::max((*lettore.confini)[1], (*lettore.confini)[3]);
    }
    for (const auto& c : lettore.corsie)
        for (const auto& [x, y] : c.punti) {
            // Half the width is added whatever the lane's direction, which is enough for its edges
            // at any angle. Only the left and top extremes are needed, since the frame is just two
            // offsets.
            minX = std::min(minX, x - c.larghezza * 0.5);
            maxY = std::max(maxY, y + c.larghezza * 0.5);
        }
    CorniceSumo cornice{static_cast<float>(kMargine), static_cast<float>(kMargine)};
    // With minX = -50 and maxY = 200 the offsets are 60 and 210, so that corner lands at (10, 10).
    // Without a boundary or lanes the extremes stay infinite and the plain margins are kept.
    if (std::isfinite(minX) && std::isfinite(maxY))
        cornice = {static_cast<float>(kMargine - minX), static_cast<float>(maxY + kMargine)};

    std::vector<Arco> archi;
    // A lane of n points gives up to n - 1 arcs, as segments of no length are dropped. Testing i +
    // 1 against the size avoids the wrap-around that size() - 1 would have on an empty lane.
    for (const auto& c : lettore.corsie)
        for (std::size_t i = 0; i + 1 < c.punti.size(); ++i) {
            Arco a;
            const auto [x0, y0] = c.punti[i];
            const auto [x1, y1] = c.punti[i + 1];
            if (rettangolo(inCornice(cornice, x0, y0), inCornice(cornice, x1, y1), c.larghezza,
                           a.ArcoDisegno_Vettore_Spigoli)) {
                estremiSpigoli(a.ArcoDisegno_Vettore_Spigoli, a.ArcoDisegno_Spigolo_Max,
                               a.ArcoDisegno_Spigolo_Min);
                archi.push_back(a);
            }
        }
    rete.Archi = std::move(archi);
    // The old obstacles were placed in the previous frame and would no longer line up with the new
    // arcs.
    rete.Ostacoli.clear();
    scenario.cornice = cornice;
}

// "building=Rigido,tree=ELASTICO" gives building -> rigido and tree -> elastico. Kinds are lowered
// but type names keep their case and any spaces; empty entries are skipped, and a type given twice
// keeps its last kind.
TipiOstacolo leggiTipiOstacolo(std::string_view testo)
{
    TipiOstacolo tipi;
    while (!testo.empty()) {
        const std::size_t virgola = testo.find(',');
        const std::string_view voce = testo.substr(0, virgola);
        testo = virgola == std::string_view::npos ? std::string_view() : testo.substr(virgola + 1);
        if (voce.empty())
            continue;
        // The first '=' splits the entry, so "a=b=Rigido" is refused: its kind would be
        // "b=rigido".
        const std::size_t uguale = voce.find('=');
        std::string genere(uguale == std::string_view::npos ? std::string_view() : voce.substr(uguale + 1));
        std::transform(genere.begin(), genere.end(), genere.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        if (uguale == std::string_view::npos || uguale == 0 || (genere != "rigido" && genere != "elastico"))
            throw Error("obstacle type \"" + std::string(voce) + "\" is not TYPE=Rigido or TYPE=Elastico");
        tipi[std::string(voce.substr(0, uguale))] = genere;
    }
    return tipi;
}

// Adds to the obstacles already in `rete`, so several files can be read in turn, and returns how
// many polygons of this one were used.
std::size_t CaricaPoligoniSumo(Rete& rete, const ScenarioSumo& scenario,
                               const std::filesystem::path& percorso, const TipiOstacolo& tipi)
{
    XmlReader xml(percorso);
    LettorePoligoni lettore(xml, scenario.cornice, tipi, rete.Ostacoli);
    xml.readAll(lettore);
    return lettore.presi;
}

} // namespace core
