// Text files: the Latin-1 line writer replaces a file only when it commits.

#include "core/support/error.h"
#include "core/text/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "supporto/cartella.h"

namespace {

namespace fs = std::filesystem;

struct FileDiTesto : ConCartella<> {};

TEST_F(FileDiTesto, LineWriterWritesLatin1CrLfOnCommit)
{
    const fs::path file = dir_ / "tabella.txt";
    {
        core::Latin1LineWriter w(file);
        w.line("Velocit\xC3\xA0\t1,5");
        w.line("\xE2\x82\xAC"); // outside Latin-1
        w.line("");
        EXPECT_FALSE(fs::exists(file)) << "nothing in place before the commit";
        w.commit();
    }
    EXPECT_EQ(leggi(file), "Velocit\xE0\t1,5\r\n?\r\n\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(FileDiTesto, AbandonedWriterLeavesTheOldFileAndNoTrace)
{
    const fs::path file = dir_ / "tabella.txt";
    core::writeLatin1Lines(file, {"vecchia"});
    {
        core::Latin1LineWriter w(file);
        for (int i = 0; i < 200000; ++i) // more than one block reaches the disk
            w.line("riga nuova abbastanza lunga");
    } // an error on the way: no commit
    EXPECT_EQ(leggi(file), "vecchia\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    EXPECT_THROW(core::Latin1LineWriter(dir_ / "manca" / "x.txt"), core::Error);
}

} // namespace
