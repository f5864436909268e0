// The load-chart arithmetic: the least-squares fit of the load moment with its
// refusals, the reach corrections of the boom, the number texts, and the series of the
// mode page's and the editor's charts.
#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <limits>

#include "pipelayer/momentfit.h"
#include "qtprint.h"

namespace luva::test {
namespace {

// Rows 1..16 from (reach, load) texts; the rest "0".
ChartRows rowsOf(std::initializer_list<std::pair<const char*, const char*>> filled)
{
    // Texts are kept as given, in order from row 1. Padding only adds rows up to 16, so a longer
    // list stays whole.
    ChartRows rows;
    for (const auto& [r, l] : filled)
        rows.push_back({QString::fromUtf8(r), QString::fromUtf8(l)});
    while (rows.size() < 16)
        rows.push_back({QStringLiteral("0"), QStringLiteral("0")});
    return rows;
}

// The expected fit is load = ma / reach + mb + mc × reach, with each coefficient compared within
// tolerance, and points is the number of rows used.
struct FitCase {
    const char* name;
    ChartRows rows;
    float ma, mb, mc, tolerance; // each coefficient within tolerance
    int points;
};

TEST(MomentFit, FitsTheCurveThroughThePoints)
{
    // In five points the moments L × R are 500, 480, 450, 440 and 425 at R = 10 to 50. The
    // expected values are the least-squares parabola ma + mb R + mc R² through them: about R = 30
    // the slope is −1.9 and the curvature gives mc = 30 / 1400 = 0.0214286.
    const FitCase cases[] = {
        // L x R = 20, 24, 26: exactly 16 + 2 R. Row 1 takes no part.
        {"exact", rowsOf({{"99", "99"}, {"2", "10"}, {"4", "6"}, {"5", "5,2"}}), 16, 2, 0, 1e-3f, 3},
        {"five points", rowsOf({{"5", "60"}, {"10", "50"}, {"20", "24"}, {"30", "15"}, {"40", "11"}, {"50", "8,5"}}),
         531, -3.1857143f, 0.0214286f, 1e-4f, 5},
        // A zero reach ends the points: rows 6 on are not used.
        {"zero reach ends", rowsOf({{"1", "1"}, {"2", "10"}, {"4", "6"}, {"5", "5,2"}, {"0", "3"}, {"7", "100"}}),
         16, 2, 0, 1e-3f, 3},
        // So does a zero load.
        {"zero load ends", rowsOf({{"1", "1"}, {"2", "10"}, {"4", "6"}, {"5", "5,2"}, {"6", "0"}, {"7", "100"}}),
         16, 2, 0, 1e-3f, 3},
        // Rows after the end are not read.
        {"text after the end", rowsOf({{"1", "1"}, {"2", "10"}, {"4", "6"}, {"5", "5,2"}, {"0", "0"}, {"x", "1"}}),
         16, 2, 0, 1e-3f, 3},
        // Blanks around a number are ignored.
        {"blanks", rowsOf({{"0", "0"}, {" 2 ", "10"}, {"4", " 6"}, {"5 ", "5,2"}}), 16, 2, 0, 1e-3f, 3},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FitOutcome out = fitLoadMoment(c.rows);
        ASSERT_TRUE(out.coefficients) << out.message.toStdString();
        EXPECT_NEAR(out.coefficients->ma, c.ma, c.tolerance);
        EXPECT_NEAR(out.coefficients->mb, c.mb, c.tolerance);
        EXPECT_NEAR(out.coefficients->mc, c.mc, c.tolerance);
        EXPECT_EQ(out.points, c.points);
    }
    // The editor shows them as "0.0###".
    const FitOutcome five = fitLoadMoment(cases[1].rows);
    // Up to four decimals are kept and the mark is a comma, so −3.1857143 shows as -3,1857.
    EXPECT_EQ(showEdit(five.coefficients->ma), QStringLiteral("531,0"));
    EXPECT_EQ(showEdit(five.coefficients->mb), QStringLiteral("-3,1857"));
    EXPECT_EQ(showEdit(five.coefficients->mc), QStringLiteral("0,0214"));
}

TEST(MomentFit, RefusesWhatCannotBeFitted)
{
    struct Refusal {
        const char* name;
        ChartRows rows;
        QString message;
    };
    // Fewer than three points, or fewer than three distinct reaches among them, give
    // kFitTooFewPoints. A used cell that is not wholly a number gives kFitBadNumber.
    const Refusal cases[] = {
        {"two points", rowsOf({{"1", "1"}, {"2", "10"}, {"4", "6"}}), kFitTooFewPoints},
        {"no points", rowsOf({}), kFitTooFewPoints},
        {"two distinct reaches", rowsOf({{"1", "1"}, {"2", "10"}, {"4", "6"}, {"4", "5"}}), kFitTooFewPoints},
        {"all at one reach", rowsOf({{"1", "1"}, {"3", "10"}, {"3", "6"}, {"3", "5"}, {"3", "4"}}), kFitTooFewPoints},
        {"letter after digits", rowsOf({{"1", "1"}, {"2", "10"}, {"4a", "6"}, {"5", "5,2"}}), kFitBadNumber},
        {"empty load", rowsOf({{"1", "1"}, {"2", "10"}, {"4", ""}, {"5", "5,2"}}), kFitBadNumber},
        {"two marks", rowsOf({{"1", "1"}, {"2", "10"}, {"4", "6"}, {"5", "5.2,1"}}), kFitBadNumber},
        // Three reaches that single precision hardly tells apart: the first pivot is 0.
        {"zero pivot", rowsOf({{"1", "1"}, {"10000", "10"}, {"10000,001", "9"}, {"10000,002", "8"}}), kFitNoSolution},
        {"overflow", rowsOf({{"1", "1"}, {"1e12", "1e30"}, {"2e12", "1e30"}, {"3e12", "1e30"}}), kFitNoSolution},
    };
    // In overflow the moments reach 1e30 × 3e12, past the float maximum of about 3.4e38, and the
    // fit reports no solution.
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        const FitOutcome out = fitLoadMoment(c.rows);
        EXPECT_FALSE(out.coefficients);
        EXPECT_EQ(out.message, c.message);
    }
}

TEST(MomentFit, ChartsWithCloseReachesFitTheirPoints)
{
    struct Chart {
        const char* name;
        std::vector<std::pair<double, double>> points; // (reach, load) of rows 2..
    };
    const Chart charts[] = {
        {"31.1 / 32.4 / 34.6 m", {{31.1, 2.5}, {32.4, 2.3}, {34.6, 2.0}}},
        {"31.1 / 32.4 / 34.6 m, heavier", {{31.1, 12.5}, {32.4, 11.8}, {34.6, 10.7}}},
        {"31.6 / 37.2 / 38.1 m", {{31.6, 2.5}, {37.2, 2.0}, {38.1, 1.9}}},
        {"31.6 / 37.2 / 38.1 m, heavier", {{31.6, 12.4}, {37.2, 10.1}, {38.1, 9.8}}},
    };
    for (const Chart& c : charts) {
        SCOPED_TRACE(c.name);
        // Row 1 stays at 0 without ending the points. The other cells are written through the
        // default QLocale.
        ChartRows rows = rowsOf({{"0", "0"}});
        for (std::size_t i = 0; i < c.points.size(); ++i)
            rows[i + 1] = {QLocale().toString(c.points[i].first), QLocale().toString(c.points[i].second)};
        const FitOutcome out = fitLoadMoment(rows);
        ASSERT_TRUE(out.coefficients) << out.message.toStdString();
        EXPECT_EQ(out.points, int(c.points.size()));
        const MomentCoefficients k = *out.coefficients;
        for (const auto& [reach, load] : c.points)
            EXPECT_NEAR(k.ma / reach + k.mb + k.mc * reach, load, 0.005) << reach;
    }
}

TEST(ReachCorrection, FollowsTheBoomAngle)
{
    struct Case {
        float offset, height;
        std::array<const char*, 6> cells;
    };
    // The cells fit h sin A + offset (cos A − 1), with A stepping 3° per row from 0°. For offset
    // 1, height 2, row 2 this is 2 × 0.052336 − 0.001370 = 0.10330, shown as 0,1033.
    const Case cases[] = {
        {1, 2, {"0,0", "0,1033", "0,20358", "0,30056", "0,39397", "0,48356"}},
        // Offset 0: h sin A.
        {0, 2, {"0,0", "0,10467", "0,20906", "0,31287", "0,41582", "0,51764"}},
        {0, 0, {"0,0", "0,0", "0,0", "0,0", "0,0", "0,0"}},
        // Without height the corrections are negative.
        {1, 0, {"0,0", "-0,00137", "-0,00548", "-0,01231", "-0,02185", "-0,03407"}},
    };
    for (const Case& c : cases) {
        const auto dl = reachCorrections(c.offset, c.height);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(showCell(double(dl[i])), QString::fromUtf8(c.cells[i]))
                << c.offset << " " << c.height << " row " << i + 1;
    }
}

TEST(DecimalTexts, ShowAndReadInTheLocale)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Values are rounded to at most the given decimals, with trailing zeros trimmed down to one.
    // So −0.00001 shows as 0,0 without a sign, and 1e7 has no exponent or grouping. Non-finite
    // values give an empty text.
    const std::tuple<double, int, const char*> shown[] = {
        {40, 4, "40,0"},         {1234.5, 4, "1234,5"},     {0.123456, 4, "0,1235"},
        {0.123456, 5, "0,12346"}, {-0.00001, 4, "0,0"},     {-2.5, 4, "-2,5"},
        {100.25, 4, "100,25"},   {nan, 4, ""},              {inf, 5, ""},
        {-inf, 4, ""},           {1e7, 4, "10000000,0"},
    };
    for (const auto& [value, decimals, text] : shown)
        EXPECT_EQ(showDecimal(value, decimals), QString::fromUtf8(text)) << value;

    // Reading trims blanks and accepts a no-break space as group separator, a point, and an
    // exponent. It refuses a lone sign, inf, nan and trailing letters.
    const std::pair<const char*, std::optional<double>> read[] = {
        {"12,5", 12.5}, {" -3 ", -3.0}, {"1\u00A0234,5", 1234.5}, {"12.5", 12.5},
        {"", std::nullopt}, {"-", std::nullopt}, {"1e3", 1000.0}, {"inf", std::nullopt},
        {"nan", std::nullopt}, {"3,5t", std::nullopt},
    };
    for (const auto& [text, value] : read)
        EXPECT_EQ(readDecimal(QString::fromUtf8(text)), value) << text;
}

// ---- Charts ----------------------------------------------------------------------------

std::vector<double> xs(const std::vector<CurvePoint>& points)
{
    std::vector<double> out;
    for (const CurvePoint& p : points)
        out.push_back(p.x);
    return out;
}

TEST(PageLoadCurve, DrawsPointsAndTheMomentCurve)
{
    const ChartRows rows = rowsOf({{"1", "40"}, {"2", "31"}, {"4", "16"}, {"6", "11"}});
    // The line holds the points of rows 1 and 2, then ten steps of 0.4 from reach 2 to reach 6.
    // Its last entry is 60 / 6 + 1.5 − 0.05 × 6 = 11.2.
    const LoadCurve curve = pageLoadCurve(rows, 60, 1.5, -0.05);
    EXPECT_EQ(xs(curve.points), (std::vector<double>{1, 2, 4, 6}));
    ASSERT_EQ(curve.line.size(), 12u);
    EXPECT_EQ(curve.line[0].label, QStringLiteral("1"));
    // Row 2 keeps its table load of 31, not the curve's 60 / 2 + 1.5 − 0.1 = 31.4.
    EXPECT_EQ(curve.line[1].y, 31.0);
    // Ten steps from the reach of row 2 to the last reach.
    EXPECT_NEAR(curve.line[2].x, 2.4, 1e-9);
    EXPECT_NEAR(curve.line[11].x, 6.0, 1e-9);
    EXPECT_NEAR(curve.line[11].y, 60.0 / 6 + 1.5 - 0.3, 1e-9);
    EXPECT_EQ(curve.line[2].label, QStringLiteral("2,4"));
    EXPECT_EQ(curve.points[2].label, QStringLiteral("4"));
}

TEST(PageLoadCurve, EdgeCases)
{
    struct Case {
        const char* name;
        ChartRows rows;
        double a, b, c;
        std::size_t points, line;
    };
    // A zero first reach draws nothing. Two points or all-zero coefficients draw points but no
    // line. A last reach equal to row 2's leaves no span to step, so only the two table entries
    // remain.
    const Case cases[] = {
        {"first reach 0 draws nothing", rowsOf({{"0", "40"}, {"2", "31"}, {"4", "16"}}), 60, 1.5, 0, 0, 0},
        {"two points, no line", rowsOf({{"1", "40"}, {"2", "31"}}), 60, 1.5, 0, 2, 0},
        {"coefficients 0, no line", rowsOf({{"1", "40"}, {"2", "31"}, {"4", "16"}}), 0, 0, 0, 3, 0},
        {"points after the first zero reach unused", rowsOf({{"1", "40"}, {"2", "31"}, {"4", "16"}, {"0", "0"}, {"9", "2"}}),
         60, 1.5, 0, 3, 12},
        {"last reach equal to row 2", rowsOf({{"1", "40"}, {"2", "31"}, {"2", "16"}}), 60, 1.5, 0, 3, 2},
        {"a cell that is not a number ends the walk", rowsOf({{"1", "40"}, {"2", "31"}, {"", ""}, {"6", "16"}}), 60, 1.5,
         0, 2, 0},
    };
    for (const Case& c : cases) {
        const LoadCurve curve = pageLoadCurve(c.rows, c.a, c.b, c.c);
        EXPECT_EQ(curve.points.size(), c.points) << c.name;
        EXPECT_EQ(curve.line.size(), c.line) << c.name;
    }
    // This is recomputed with c = 0 to check that the line stops at reach 4, the last row before
    // the zero.
    const LoadCurve unused = pageLoadCurve(cases[3].rows, 60, 1.5, 0);
    EXPECT_NEAR(unused.line.back().x, 4.0, 1e-9);
}

TEST(EditorLoadCurve, EdgeCases)
{
    // Rows 2 to 4 filled, row 5 at reach 0, rows 6 and 7 filled.
    const ChartRows gap = rowsOf({{"1", "12"}, {"2", "10"}, {"4", "6"}, {"5", "5,2"}, {"0", "0"}, {"6", "4"}, {"7", "3"}});
    // The editor keeps row 5's zero reach among its points and goes on to rows 6 and 7. Its line
    // ends at reach 7, at 16 / 7 + 2.
    const LoadCurve curve = editorLoadCurve(gap, 16, 2, 0);
    EXPECT_EQ(xs(curve.points), (std::vector<double>{1, 2, 4, 5, 0, 6, 7}));
    ASSERT_EQ(curve.line.size(), 12u);
    EXPECT_EQ(curve.line[1].x, 2.0);
    EXPECT_NEAR(curve.line.back().x, 7.0, 1e-9);
    EXPECT_NEAR(curve.line.back().y, 16.0 / 7 + 2, 1e-9);
    // The fit of the same grid uses rows 2 to 4 only.
    const FitOutcome fit = fitLoadMoment(gap);
    EXPECT_EQ(fit.points, 3);

    // All-zero coefficients or only two rows give no points at all, where the page still returned
    // its points.
    EXPECT_TRUE(editorLoadCurve(gap, 0, 0, 0).points.empty());
    EXPECT_TRUE(editorLoadCurve(rowsOf({{"1", "1"}, {"2", "1"}}), 1, 0, 0).points.empty());
    EXPECT_TRUE(editorLoadCurve(rowsOf({}), 1, 0, 0).line.empty());
    // A cell that is not a number counts as 0.
    const LoadCurve bad = editorLoadCurve(rowsOf({{"1", "1"}, {"x", "1"}, {"4", "y"}}), 1, 0, 0);
    EXPECT_EQ(xs(bad.points), (std::vector<double>{1, 0, 4}));
    // The unreadable load of row 3 is plotted as 0, and its reach 4 is kept.
    EXPECT_EQ(bad.points[2].y, 0.0);
}

} // namespace
} // namespace luva::test
