// Number formats for the tests of readers and writers.

#pragma once

#include "core/text/numberformat.h"

/// The number format of a session with a decimal comma.
inline core::NumberFormat virgola()
{
    core::NumberFormat f;
    f.setDecimalSeparator(',');
    return f;
}
