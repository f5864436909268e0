#pragma once
// The pipelayer's load-chart arithmetic, without widgets: the least-squares fit of the
// load moment L x R = Ma + Mb R + Mc R^2 to the chart's points in single precision, the
// two charts' series (the mode page's and the fit editor's), the reach corrections
// for the boom angles, and the number texts of the page and the editor.
#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "platform/numbers.h"

namespace luva {

// "0.0###" (maxDecimals 4) or "0.0####" (5) in the user's locale, no group separator;
// empty for NaN and infinities (an erased device).
QString showDecimal(double value, int maxDecimals);
inline QString showEdit(double value) { return showDecimal(value, 4); }
inline QString showCell(double value) { return showDecimal(value, 5); }
// A text of the page or the editor is read with readDecimal (numbers.h).

// Columns 1 and 2 of one row of the load-chart grid: reach, m, and load, t.
struct ChartRow {
    QString reach;
    QString load;
};
// Rows 1..16.
using ChartRows = std::vector<ChartRow>;

struct MomentCoefficients {
    float ma = 0;
    float mb = 0;
    float mc = 0;
};

struct FitOutcome {
    std::optional<MomentCoefficients> coefficients; // nullopt: refused, see message
    QString message;
    int points = 0;
};

inline const QString kFitBadNumber = QStringLiteral("Проверьте правильность введенных значений");
inline const QString kFitTooFewPoints =
    QStringLiteral("Для расчёта нужны не меньше трёх точек с разными вылетами.");
inline const QString kFitNoSolution =
    QStringLiteral("Коэффициенты по этим точкам не вычисляются: задайте точки с разными вылетами.");

// The fit over rows 2.. of the grid (row 1 never takes part): each reach and load read
// as a 32-bit float, a zero reach or load ends the points. Refused with a message when
// a text is not a number, with fewer than three distinct reaches, when a pivot is zero
// or not finite, or when a result is not finite.
FitOutcome fitLoadMoment(const ChartRows& rows);

// One point of a chart series, with the label it carries.
struct CurvePoint {
    double x = 0;
    double y = 0;
    QString label;
};
// Series 0: the line; series 1: the table points.
struct LoadCurve {
    std::vector<CurvePoint> line;
    std::vector<CurvePoint> points;
};

// The mode page's chart: the table points up to the first zero reach (or text that is
// not a number), and with at least three of them and a curve that is not all zeros the
// line from row 1 to row 2, then load(R) = a/R + b + c R in ten steps to the last reach.
LoadCurve pageLoadCurve(const ChartRows& rows, double a, double b, double c);

// The editor's chart: nothing when Ma, Mb and Mc are all 0 or fewer than three rows up
// to the last non-zero reach; else the points of rows 1 to that one (zero reaches
// included) and the line of rows 1 and 2, then the curve in ten steps to the last
// reach. A text that is not a number counts as 0.
LoadCurve editorLoadCurve(const ChartRows& rows, double ma, double mb, double mc);

// dL = offset cos A + height sin A - offset for A = 0, 3, .., 15 degrees, in extended
// precision.
std::array<long double, 6> reachCorrections(float offset, float height);

} // namespace luva
