// Files for GoogleTest tests: a temporary folder per test, whole files read and written as bytes.

#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

/// A temporary folder of its own for the running test, empty at the start and removed at the end.
/// The name holds the suite, the test and the process, so tests run side by side never share one.
struct Cartella {
    std::filesystem::path percorso;

    Cartella()
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string nome = std::string("sonnambulo-") + test->test_suite_name() + "-" + test->name() + "-" +
                           std::to_string(::getpid());
        // Parameterised tests have slashes in their names.
        std::replace(nome.begin(), nome.end(), '/', '_');
        percorso = std::filesystem::temp_directory_path() / nome;
        std::filesystem::remove_all(percorso);
        std::filesystem::create_directories(percorso);
    }
    ~Cartella() { std::filesystem::remove_all(percorso); }
    Cartella(const Cartella&) = delete;
    Cartella& operator=(const Cartella&) = delete;

    /// Writes `testo` as it is to the file `nome` of the folder and gives its path.
    std::filesystem::path scrivi(const std::string& nome, const std::string& testo) const
    {
        std::ofstream(percorso / nome, std::ios::binary) << testo;
        return percorso / nome;
    }
};

/// The bytes of a file (empty when it cannot be read).
inline std::string leggi(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Writes `testo` as it is to `p`.
inline void scrivi(const std::filesystem::path& p, const std::string& testo)
{
    std::ofstream(p, std::ios::binary) << testo;
}

/// A fixture with a temporary folder of its own, `dir_`, for each test.
template <class Base = ::testing::Test> class ConCartella : public Base {
protected:
    Cartella cartella_;
    const std::filesystem::path& dir_ = cartella_.percorso;

    /// Writes `testo` as it is to the file `nome` of the folder and gives its path.
    std::filesystem::path scrivi(const std::string& nome, const std::string& testo) const
    {
        return cartella_.scrivi(nome, testo);
    }
};
