/*
 * Runs the replay command and checks the picture it writes and the errors it reports. The fixture
 * keeps the output folder and the captured texts, so a test calls the command first and reads them
 * afterwards. One test rebuilds the expected picture from the same sample files through the core
 * and render libraries and compares pixels; the other goes through wrong arguments and ends with
 * the help text.
 */
#include "cli/batch.h"

#include "core/analysis/animazione.h"
#include "core/io/caricacorvina.h"
#include "core/io/caricaostacoli.h"
#include "core/model/modello.h"
#include "render/animazione.h"
#include "render/mappecollisioni.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

#include "supporto/batch.h"
#include "supporto/cartella.h"

namespace fs = std::filesystem;

namespace {

const std::string kCampione = std::string(SONNAMBULO_SAMPLES) + "/incrocio/incrocio.txt";
const std::string kRete = std::string(SONNAMBULO_SAMPLES) + "/incrocio/incrocio.ost";

class Replay : public ProvaBatch {
protected:
    // Takes the arguments by value, so putting the command name in front leaves the caller's list
    // alone. Without the :: the call would find this method instead of the free function.
    int esegui(std::vector<std::string> args)
    {
        args.insert(args.begin(), "replay");
        return ::esegui(args, out, err);
    }

    // Declared before cartella, whose initialiser reads its path: members are built in declaration
    // order.
    Cartella prova_;
    // Not there at the start: the command makes its output folder itself.
    const fs::path cartella = prova_.percorso / "uscita";
    std::string out, err;
};

TEST_F(Replay, WritesThePictureOfAStepForwardToThatTime)
{
    ASSERT_EQ(esegui({"--time", "8", "--network", kRete, "--out", cartella.string(), kCampione}), 0) << err;
    const fs::path file = cartella / "Animazione 8.png";
    ASSERT_TRUE(fs::exists(file)) << out;
    EXPECT_NE(out.find("\tinstant 16\ttime 8\t"), std::string::npos) << out;

    // The picture is the one the window paints for that step: vehicles, network, and the
    // distractions colliding at 8 s, red footprints on the vehicles they meet, with their crosses.
    core::Modello m;
    core::CaricaTraiettorieCorvina(m.dataset, m.formato, kCampione);
    core::CaricaOstacoli(m.rete, m.formato, kRete);
    const core::QuadroAnimazione q = core::quadroAvanti(m.dataset.traiettorie, m.rete.Ostacoli, 16, {});
    ASSERT_FALSE(q.colpi.empty());
    const QImage atteso = render::disegnaQuadroAnimazione(m.dataset.traiettorie, m.rete, q,
                                                          render::dimensioneMappe(m.dataset, 2.0), 2.0)
                              .convertToFormat(QImage::Format_ARGB32);
    const QImage scritto =
        QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_ARGB32);
    // An image that could not be loaded has size 0 x 0 and stops the test here, before the pixels
    // are compared.
    ASSERT_EQ(scritto.size(), atteso.size());
    EXPECT_TRUE(scritto == atteso);
    // Counts opaque pure red pixels, so two equal pictures without crosses would still fail.
    int croci = 0;
    for (int y = 0; y < scritto.height(); ++y)
        for (int x = 0; x < scritto.width(); ++x)
            croci += scritto.pixel(x, y) == 0xFFFF0000u ? 1 : 0;
    EXPECT_GT(croci, 0);
}

TEST_F(Replay, Errors)
{
    const std::string dir = cartella.string();
    // Code 2 goes with a missing, surplus or unknown argument, 1 with a value that cannot be used.
    struct Caso {
        std::vector<std::string> args;
        int codice;
        const char* messaggio;
    } casi[] = {
        {{"--out", dir, kCampione}, 2, "--time is required"},
        {{"--time", "8", kCampione}, 2, "--out is required"},
        {{"--time", "8", "--out", dir}, 2, "no trajectory file"},
        {{"--time", "8", "--out", dir, kCampione, kCampione}, 2, "one trajectory file"},
        {{"--time", "8", "--table", "--out", dir, kCampione}, 2, "unknown option --table"},
        {{"--time", "8.5x", "--out", dir, kCampione}, 1, "--time"},
        {{"--time", "8", "--angle", "x", "--out", dir, kCampione}, 1, "--angle"},
        {{"--time", "7,77", "--out", dir, kCampione}, 1, "no instant is at time 7,77"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.messaggio);
        EXPECT_EQ(esegui(c.args), c.codice);
        EXPECT_NE(err.find(c.messaggio), std::string::npos) << err;
    }
    // None of the refused calls may have created the output folder.
    EXPECT_FALSE(fs::exists(cartella));

    EXPECT_EQ(esegui({"--help"}), 0);
    EXPECT_NE(out.find("usage: sonnambulo-batch replay"), std::string::npos);
}

} // namespace
