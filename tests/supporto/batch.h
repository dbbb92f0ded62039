// The batch command run in the test process, on the offscreen platform.

#pragma once

#include "cli/batch.h"

#include "supporto/applicazione.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

/// Runs the batch command with `args`; its standard output and error land in `out` and `err`.
inline int esegui(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    std::ostringstream o, e;
    const int rc = batch::run(args, o, e);
    out = o.str();
    err = e.str();
    return rc;
}

/// A report's text without its "Tempo impiegato:" line, which differs from run to run.
inline std::string senzaTempo(std::string s)
{
    const auto p = s.find("Tempo impiegato:");
    return p == std::string::npos ? s : s.erase(p, s.find('\n', p) - p);
}

/// The suites of the batch command: the pictures need the application object.
class ProvaBatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() { applicazioneGrafica("cli_tests"); }
};
