// Partial results: what is written is read back record for record, and damage is found.

#include "core/io/fileparziale.h"
#include "core/support/checksum.h"
#include "core/support/error.h"

#include "supporto/cartella.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(Checksum64, SameValueWhateverThePiecesTheBytesComeIn)
{
    std::string byte;
    // The product alone would repeat every 256 bytes; adding k / 13 shifts each repetition, so
    // blocks that are swapped or read twice do not look alike.
    for (int k = 0; k < 1000; ++k)
        byte.push_back(static_cast<char>(k * 7 + k / 13));
    core::Checksum64 intero;
    intero.update(byte);
    // The sizes lie on both sides of eight, and most leave a shorter last piece: 1000 bytes in
    // sevens end with 6, and 999 leaves a single byte.
    for (std::size_t pezzo : {1u, 3u, 7u, 8u, 9u, 64u, 999u}) {
        SCOPED_TRACE(pezzo);
        core::Checksum64 aPezzi;
        for (std::size_t p = 0; p < byte.size(); p += pezzo)
            aPezzi.update(std::string_view(byte).substr(p, pezzo));
        EXPECT_EQ(aPezzi.value(), intero.value());
    }
    // One bit anywhere, or one byte more or less, changes it.
    for (std::size_t p : {0u, 500u, 999u}) {
        std::string altro = byte;
        // The exclusive or flips one bit, in the first, a middle and the last byte in turn.
        altro[p] = static_cast<char>(altro[p] ^ 0x40);
        core::Checksum64 c;
        c.update(altro);
        EXPECT_NE(c.value(), intero.value());
    }
    core::Checksum64 corto;
    corto.update(std::string_view(byte).substr(0, 999));
    EXPECT_NE(corto.value(), intero.value());
}

TEST(FileParziale, RecordsComeBackInTheirOrderWithTheirExactValues)
{
    const Cartella dir;
    const fs::path p = dir.percorso / "dataset.part";
    core::IntestazioneParziale in;
    in.impostazioni = {{"grid", "5"}, {"table", "yes"}};
    in.file = "a.txt";
    in.NomeDelFile = "a";
    core::CollisioneContata veicoli;
    veicoli.direzione = core::SX;
    veicoli.centro = {12.5f, -3.25f};
    veicoli.energia = 1234.5678901234567;
    // The double next to 20 differs in its last bit only, so a pass through float or through
    // shortened text would lose it.
    veicoli.diffVettVelocita = std::nextafter(20.0, 21.0);
    veicoli.distrazione = 1.5f;
    veicoli.probabilita = {0.125f, std::nextafter(0.5f, 1.0f), 1.0f, 0.0f};
    veicoli.gravita = 0.25f;
    veicoli.energiaEsame = 600.125f;
    veicoli.energiaColliso = 634.5f;
    core::CollisioneContata ostacolo;
    ostacolo.direzione = core::DX;
    ostacolo.ostacolo = true;
    // An obstacle that gives way is counted by that and not by its direction, as the counts read
    // back below show.
    ostacolo.elastico = true;
    ostacolo.centro = {1.0f, 2.0f};
    ostacolo.energia = 99.0;
    ostacolo.distrazione = 0.5f;
    core::ChiusuraParziale chiusura;
    // The number of pairs is beyond 32 bits, so a narrower field in the file would cut it.
    chiusura.Coppie = 1'000'000'000'000;
    chiusura.AreaLavoroX = 340.5;
    chiusura.AreaLavoroY = 120.25;
    chiusura.dtFile = 0.1;
    chiusura.inFlusso = true;
    {
        // The block ends the writer's life before the reader opens the same file. The three kinds
        // of record are interleaved so that their order is tested too.
        core::ScrittoreParziale s(p, in);
        s.collisione(veicoli);
        s.riga("0,5\t1\t36");
        s.intervalloNullo(12);
        s.collisione(ostacolo);
        s.chiudi(chiusura);
    }
    core::LettoreParziale l(p);
    EXPECT_EQ(l.intestazione().impostazioni, in.impostazioni);
    EXPECT_EQ(l.intestazione().file, "a.txt");
    // The closing data, written last, is read before any record, and `prossima` must still start
    // from the first one.
    const core::ChiusuraParziale letta = l.verifica();
    EXPECT_EQ(letta.Coppie, chiusura.Coppie);
    // The closing passed to `chiudi` sets no counts; these come from what was written, two
    // collisions and one row.
    EXPECT_EQ(letta.collisioni, 2);
    EXPECT_EQ(letta.righe, 1);
    EXPECT_EQ(letta.perTipo, (std::array<std::int64_t, 5>{0, 1, 0, 1, 0})); // one SX, one giving way
    EXPECT_EQ(letta.AreaLavoroX, 340.5);
    EXPECT_EQ(letta.dtFile, 0.1);
    EXPECT_TRUE(letta.inFlusso);
    core::VoceParziale v;
    ASSERT_TRUE(l.prossima(v));
    ASSERT_EQ(v.tipo, core::VoceParziale::Collisione);
    EXPECT_EQ(v.collisione.direzione, core::SX);
    EXPECT_FALSE(v.collisione.ostacolo);
    EXPECT_EQ(v.collisione.centro, veicoli.centro);
    EXPECT_EQ(v.collisione.energia, veicoli.energia);
    EXPECT_EQ(v.collisione.diffVettVelocita, veicoli.diffVettVelocita);
    EXPECT_EQ(v.collisione.energiaColliso, veicoli.energiaColliso);
    EXPECT_EQ(v.collisione.probabilita, veicoli.probabilita);
    ASSERT_TRUE(l.prossima(v));
    ASSERT_EQ(v.tipo, core::VoceParziale::Riga);
    EXPECT_EQ(v.riga, "0,5\t1\t36");
    ASSERT_TRUE(l.prossima(v));
    ASSERT_EQ(v.tipo, core::VoceParziale::IntervalloNullo);
    EXPECT_EQ(v.istanti, 12);
    ASSERT_TRUE(l.prossima(v));
    EXPECT_TRUE(v.collisione.ostacolo && v.collisione.elastico);
    EXPECT_EQ(v.collisione.direzione, core::DX);
    // After the fourth record the reader reports the end, and the closing data is not returned as
    // one more entry.
    EXPECT_FALSE(l.prossima(v));
}

} // namespace
