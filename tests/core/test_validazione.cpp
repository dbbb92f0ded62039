/*
 * Checks the validation of settings typed as text, read with the comma as decimal separator, and
 * the limit on the pixel size of the maps. The checks accept by returning and refuse by throwing
 * core::Error. Some refusals are therefore tested by the exception alone and others also by its
 * wording, because the message has to tell the user which box to correct.
 */
#include "core/analysis/validazione.h"
#include "core/support/error.h"

#include <gtest/gtest.h>

#include "supporto/formato.h"

namespace {

TEST(Validazione, EachBoxIsCheckedAndNamed)
{
    // Rows sit on both sides of a limit: angle 90 passes and 90,5 fails, minimum energy 0 passes
    // and -0,1 fails, while time, scale and grid size refuse 0 itself.
    const struct {
        core::Casella casella;
        const char* testo;
        bool valido;
        // Read only for the refused rows, so the accepted ones leave it empty.
        const char* etichetta;
    } casi[] = {
        {core::Casella::TempoDistrazione, "2,5", true, ""},
        {core::Casella::TempoDistrazione, "0", false, "Maximum distraction time [s]"},
        {core::Casella::TempoDistrazione, "-1", false, "Maximum distraction time [s]"},
        {core::Casella::TempoDistrazione, "2.5", false, "Maximum distraction time [s]"},
        {core::Casella::TempoDistrazione, "1E30", true, ""},
        {core::Casella::scala, "0", false, "Graphic drawing scale"},
        {core::Casella::scala, "abc", false, "Graphic drawing scale"},
        {core::Casella::scala, "0,5", true, ""},
        {core::Casella::LatoArea, "0", false, "Grid size"},
        {core::Casella::LimiteEnergiaMinima, "0", true, ""},
        {core::Casella::LimiteEnergiaMinima, "-0,1", false, "Min. energy threshold"},
        {core::Casella::Angolo, "0", true, ""},
        {core::Casella::Angolo, "90", true, ""},
        {core::Casella::Angolo, "90,5", false, "Angle"},
        {core::Casella::Angolo, "", false, "Angle"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(std::string(core::etichettaCasella(c.casella)) + " '" + c.testo + "'");
        if (c.valido) {
            EXPECT_NO_THROW(core::numeroCasella(c.casella, c.testo, virgola()));
            continue;
        }
        try {
            core::numeroCasella(c.casella, c.testo, virgola());
            // Reached only when the call returned: without it a wrongly accepted text would pass
            // unnoticed, as the other expectations sit in the catch.
            ADD_FAILURE() << "accepted";
        } catch (const core::Error& e) {
            const std::string testo = e.what();
            EXPECT_NE(testo.find(std::string("\"") + c.etichetta + "\""), std::string::npos) << testo;
            EXPECT_NE(testo.find("the decimal separator is a comma"), std::string::npos) << testo;
        }
    }
}

TEST(Validazione, TheSettingsOfARunAndTheirFileNames)
{
    core::Impostazioni imp;
    EXPECT_NO_THROW(core::validaImpostazioni(imp, virgola())); // the window's defaults
    imp.Angolo = "120";
    EXPECT_THROW(core::validaImpostazioni(imp, virgola()), core::Error);
    // Back to the defaults, so that the angle of 120 cannot be what makes the next call throw.
    imp = {};
    imp.LimiteEnergiaMinima = "../0";
    EXPECT_THROW(core::validaImpostazioni(imp, virgola()), core::Error);
}

TEST(Validazione, MapsMustFitInAPicture)
{
    const auto f = virgola();
    EXPECT_NO_THROW(core::controllaDimensioneMappe(1000, 1000, 2, f));
    // Georeferenced coordinates: far larger than a picture; the message names area and scale.
    try {
        core::controllaDimensioneMappe(500010, 4500020, 2, f);
        ADD_FAILURE() << "accepted";
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(),
                     "The maps of the working area of 500010 x 4500020 m at the graphic drawing scale 2 "
                     "would be 1000020 x 9000040 pixels, more than a picture can hold (at most 32767 "
                     "pixels a side and 67108864 in all): choose a smaller \"Graphic drawing scale\".");
    }
    // Each side is under 32767, so the total refuses it: 400000000 pixels against 67108864.
    EXPECT_THROW(core::controllaDimensioneMappe(10000, 10000, 2, f), core::Error); // 20000 x 20000
    EXPECT_THROW(core::controllaDimensioneMappe(100, 100, 1e-9, f), core::Error);  // no pixel at all
    // Only the upper limits, for a working area that is still growing.
    EXPECT_NO_THROW(core::controllaDimensioneMappe(0, 0, 2, f, true));
    // The total is 0 here, but 20000 m at scale 2 is 40000 pixels, over the limit of a side.
    EXPECT_THROW(core::controllaDimensioneMappe(0, 20000, 2, f, true), core::Error);
}

} // namespace
