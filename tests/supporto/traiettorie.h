// Small trajectory text files for the tests of the runs: the table's three header lines and a queue of two
// cars.

#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

/// The title, column and unit lines of a trajectory text table, CR LF, names in UTF-8.
inline constexpr char kIntestazioneTraiettorie[] =
    "TABELLA RISULTATI TEMPORALI\r\n"
    "istante\tidentificativo\tVelocit\xC3\xA0\tVehicle_Corner_TopLeft_X\tVehicle_Corner_TopLeft_Y\t"
    "Vehicle_Width\tVehicle_Height\tVehicle_RotationAngle\tVehicle_Corner_TopRight_X\t"
    "Vehicle_Corner_TopRight_Y\tVehicle_Corner_BottomRight_X\tVehicle_Corner_BottomRight_Y\t"
    "Vehicle_Corner_BottomLeft_X\tVehicle_Corner_BottomLeft_Y\tPeso\r\n"
    "[s]\t[]\t[km/h]\t[m]\t[m]\t[m]\t[m]\t[\xC2\xB0]\t[m]\t[m]\t[m]\t[m]\t[m]\t[m]\t[kg]\r\n";

/// `d` as the table writes it: shortest of six digits, decimal comma.
inline std::string numeroConVirgola(double d)
{
    std::ostringstream s;
    s << d;
    std::string r = s.str();
    for (char& c : r)
        if (c == '.')
            c = ',';
    return r;
}

/// A trajectory text file at 0.5 s: car 1 at 36 km/h drives at car 2 standing `distanza` m ahead
/// (car 1 seen at instants 0..`ultimo`), and car 2 is seen at every instant of 0..11 but `buco`
/// (no vehicle at all at that instant when car 1 is gone by then).
inline void scriviAccodamento(const std::filesystem::path& file, int ultimo = 4, double distanza = 30.0,
                              int buco = -1)
{
    std::ofstream out(file, std::ios::binary);
    out << kIntestazioneTraiettorie;
    const auto riga = [&](int k, int id, double x, double v) {
        out << numeroConVirgola(k * 0.5) << '\t' << id << '\t' << numeroConVirgola(v) << '\t'
            << numeroConVirgola(x) << "\t10\t4\t2\t0\t" << numeroConVirgola(x + 4) << "\t10\t"
            << numeroConVirgola(x + 4) << "\t8\t" << numeroConVirgola(x) << "\t8\t1000\r\n";
    };
    for (int k = 0; k < 12; ++k) {
        if (k <= ultimo)
            riga(k, 1, 5.0 * k, 36);
        if (k != buco)
            riga(k, 2, distanza, 0);
    }
}
