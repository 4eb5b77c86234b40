#pragma once
// A vehicle's DC charge curve: power against displayed state of charge, as magazine tests
// and charge logs publish it, and the time it takes to charge a window of state of charge
// along it.
//
// The power is charger-side (what a test's charger or logger reports). The simulator counts
// charge without losses, so the curve time below treats that power as what reaches the
// pack: it is the time a session following the curve needs in the simulator. A real
// session with the same power takes a few percent longer by the losses between charger
// and cells.
#include <string>
#include <vector>

struct TCurvePoint {
    double SocPct = 0;  // displayed state of charge, %
    double KW = 0;      // charger-side power, kW
    friend bool operator==(const TCurvePoint&, const TCurvePoint&) = default;
};
using TChargeCurvePoints = std::vector<TCurvePoint>;

// Empty when the points form a curve: at least 2 points, finite values, state of charge
// strictly increasing within 0..100 and power not negative; otherwise why not.
std::string ChargeCurveProblem(const TChargeCurvePoints& APoints);

// The power at a state of charge (%): linear between points, flat before the first and
// after the last. 0 for an empty curve.
double CurveKWAt(const TChargeCurvePoints& APoints, double ASocPct);

struct TCurveTime {
    double Minutes = 0;  // +infinity when the power is 0 somewhere inside the window
    double AvgKW = 0;    // energy of the window / time (0 when the time is not finite)
    bool Finite() const;
};

// Time and average power to charge a pack of AUsableKWh from AFromPct to AToPct (both
// held to 0..100) along the curve; an empty window takes no time. The curve is integrated
// exactly: between two points the power is linear in the state of charge, so each piece
// contributes (energy per %) x ln(P1 / P0) / slope.
TCurveTime CurveTime(const TChargeCurvePoints& APoints, double AUsableKWh, double AFromPct, double AToPct);
