#pragma once

#include <QString>

/// The meaning of every column of the individual collisions table, one line per column in
/// column order: header, "\t:\t", meaning, "\t", unit in square brackets; lines joined by CR LF,
/// no line break after the last.
QString TestoSignificatoRisultati();
