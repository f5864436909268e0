/*
 * Turns the load-chart grid's texts into numbers, coefficients and chart series. fitLoadMoment
 * reads rows 2 onward as floats, sums powers of reach and solves the 3x3 normal equations by
 * Gaussian elimination, all in float. pageLoadCurve and editorLoadCurve each pick points from the
 * rows by their own rule and add the curve load(R) = a/R + b + c R, sampled in ten steps.
 * showDecimal formats values for the edits and cells, and reachCorrections tabulates boom-angle
 * reach offsets.
 */
#include "pipelayer/momentfit.h"

#include <algorithm>
#include <cmath>
#include <set>


namespace luva {

QString showDecimal(double value, int maxDecimals)
{
    // Trailing zeros are cut, but one digit always stays after the mark: "2.5000" becomes "2.5"
    // and "3.0000" becomes "3.0", since the loop stops at dot + mark size + 1.
    QString text = showFixed(value, maxDecimals);
    const QString point = decimalMark();
    const qsizetype dot = text.indexOf(point);
    if (dot >= 0) {
        qsizetype end = text.size();
        while (end > dot + point.size() + 1 && text.at(end - 1) == QLatin1Char('0'))
            --end;
        text.truncate(end);
    }
    // Rounded to zero: no sign.
    if (text.startsWith(QLatin1Char('-')) && readDecimal(text) == 0.0)
        text.remove(0, 1);
    return text;
}

namespace {

// A cell as a 32-bit float; nullopt when it is not a number.
std::optional<float> readSingle(const QString& text)
{
    const std::optional<double> v = readDecimal(text);
    if (!v)
        return std::nullopt;
    // The narrowing to float is what keeps the whole fit in single precision.
    return float(*v);
}

// Close reaches give small pivots that still fit their points; only a zero or a pivot
// that is not finite leaves the equations without a solution.
bool usablePivot(float pivot) { return pivot != 0.0f && std::isfinite(pivot); }

double cellOrZero(const QString& text) { return readDecimal(text).value_or(0.0); }

QString reachLabel(double r)
{
    return showFixed(r, 1);
}

} // namespace

FitOutcome fitLoadMoment(const ChartRows& rows)
{
    FitOutcome out;
    std::vector<float> reach, load;
    // rows[0] is row 1; the points come from rows 2.. (at most 15).
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::optional<float> r = readSingle(rows[i].reach);
        const std::optional<float> l = readSingle(rows[i].load);
        if (!r || !l) {
            out.message = kFitBadNumber;
            return out;
        }
        // A zero reach or load ends the points, so rows below it are ignored even when filled.
        if (*r == 0.0f || *l == 0.0f)
            break;
        reach.push_back(*r);
        load.push_back(*l);
    }
    // The count includes duplicate reaches, which the distinct-reach check below does not.
    out.points = int(reach.size());
    // Only distinct reaches count: reaches 5, 5, 6, 7 give three and pass; 5, 5, 6 give two and
    // are refused.
    if (std::set<float>(reach.begin(), reach.end()).size() < 3) {
        out.message = kFitTooFewPoints;
        return out;
    }

    // Fitting L*R = ma + mb R + mc R^2 by least squares needs sums of R to R^4 and of L*R times 1,
    // R and R^2 (slr, slr2, slr3). These fill the augmented normal-equation matrix below.
    float sr = 0, sr2 = 0, sr3 = 0, sr4 = 0, slr = 0, slr2 = 0, slr3 = 0;
    for (std::size_t i = 0; i < reach.size(); ++i) {
        const float r = reach[i];
        const float l = load[i];
        const float r2 = r * r;
        const float r3 = r2 * r;
        sr += r;
        sr2 += r2;
        sr3 += r3;
        sr4 += r2 * r2;
        slr += l * r;
        slr2 += l * r2;
        slr3 += l * r3;
    }
    float m[3][4] = {
        {float(reach.size()), sr, sr2, slr},
        {sr, sr2, sr3, slr2},
        {sr2, sr3, sr4, slr3},
    };
    // m[0][0] is the point count, at least 3 here, so these divisions need no check.
    const float f1 = m[1][0] / m[0][0];
    const float f2 = m[2][0] / m[0][0];
    for (int c = 0; c < 4; ++c) {
        m[1][c] -= m[0][c] * f1;
        m[2][c] -= m[0][c] * f2;
    }
    if (!usablePivot(m[1][1])) {
        out.message = kFitNoSolution;
        return out;
    }
    const float f = m[2][1] / m[1][1];
    for (int c = 1; c < 4; ++c)
        m[2][c] -= m[1][c] * f;
    if (!usablePivot(m[2][2])) {
        out.message = kFitNoSolution;
        return out;
    }

    // Back substitution from the triangular matrix. Float results can still overflow to infinity,
    // hence the finiteness check.
    MomentCoefficients k;
    k.mc = m[2][3] / m[2][2];
    k.mb = (m[1][3] - m[1][2] * k.mc) / m[1][1];
    k.ma = (m[0][3] - m[0][1] * k.mb - m[0][2] * k.mc) / m[0][0];
    if (!std::isfinite(k.ma) || !std::isfinite(k.mb) || !std::isfinite(k.mc)) {
        out.message = kFitNoSolution;
        return out;
    }
    out.coefficients = k;
    return out;
}

LoadCurve pageLoadCurve(const ChartRows& rows, double a, double b, double c)
{
    LoadCurve curve;
    std::size_t end = 0; // index of the row that ended the walk
    for (; end < rows.size(); ++end) {
        const std::optional<double> r = readDecimal(rows[end].reach);
        const std::optional<double> l = readDecimal(rows[end].load);
        // A zero or unreadable load does not stop the walk; only the reach can end it.
        if (!r || !l || *r == 0)
            break;
        curve.points.push_back({*r, *l, rows[end].reach});
    }
    // s, counted from row 1, is end + 1: fewer than three points draw no line.
    if ((a == 0 && b == 0 && c == 0) || end + 1 <= 3)
        return curve;
    // The line starts with the first two table points as they are.
    curve.line.push_back(curve.points[0]);
    curve.line.push_back(curve.points[1]);
    // Worked case: reaches 2, 3, 8 give span 5 from row 2's reach, so the curve samples R = 3.5,
    // 4.0, ... 8.0.
    const float span = float(curve.points[end - 1].x) - float(curve.points[1].x);
    // The negated test also returns on a NaN span; non-increasing reaches leave a line of just two
    // points.
    if (!(span > 0))
        return curve;
    const double first = curve.points[1].x;
    for (int i = 1; i <= 10; ++i) {
        const double r = first + 0.1 * double(span) * i;
        curve.line.push_back({r, a / r + b + c * r, reachLabel(r)});
    }
    return curve;
}

LoadCurve editorLoadCurve(const ChartRows& rows, double ma, double mb, double mc)
{
    LoadCurve curve;
    if (ma == 0 && mb == 0 && mc == 0)
        return curve;
    int last = 0; // row number, 1-based; 0 for none
    // Scanning from the bottom finds the last row with a non-zero reach. Blank or zero rows above
    // it stay in the points as zeros.
    for (int r = int(rows.size()); r >= 1; --r)
        if (cellOrZero(rows[std::size_t(r - 1)].reach) != 0) {
            last = r;
            break;
        }
    if (last < 3)
        return curve;
    auto point = [&](int row) {
        const ChartRow& cells = rows[std::size_t(row - 1)];
        return CurvePoint{cellOrZero(cells.reach), cellOrZero(cells.load), cells.reach};
    };
    curve.line.push_back(point(1));
    curve.line.push_back(point(2));
    for (int r = 1; r <= last; ++r)
        curve.points.push_back(point(r));
    // The span is taken in float, as on the page chart. With row 2 at 3 and the last at 8, the
    // curve runs 3.5 to 8 in 0.5 steps.
    const float span = float(point(last).x) - float(point(2).x);
    if (span > 0) {
        const double first = point(2).x;
        for (int i = 1; i <= 10; ++i) {
            const double r = first + double(span) * i * 0.1;
            curve.line.push_back({r, ma / r + mb + mc * r, reachLabel(r)});
        }
    }
    return curve;
}

std::array<long double, 6> reachCorrections(float offset, float height)
{
    std::array<long double, 6> dl{};
    const long double off = offset, h = height;
    for (int i = 0; i < 6; ++i) {
        // i = 0..5 gives 0, 3, ... 15 degrees in radians. dl[0] is always 0, since cos 0 = 1 and
        // sin 0 = 0.
        const long double angle = 3.0L * i * 3.141592653589793L / 180.0L;
        dl[std::size_t(i)] = off * std::cos(angle) + h * std::sin(angle) - off;
    }
    return dl;
}

} // namespace luva
