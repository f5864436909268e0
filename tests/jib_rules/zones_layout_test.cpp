// The tail of the jib builds' mode block: where each build keeps its zones and limits,
// decoded from literal bytes and packed back to the same bytes, every other byte kept.
#include <gtest/gtest.h>

#include <cmath>

#include "blocks/jibzones.h"
#include "qtprint.h"

namespace luva::test {
namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// Bytes no field owns, in a pattern that a stray write would break.
QByteArray background()
{
    QByteArray b(528, '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char((i * 29 + 7) & 0xFF);
    return b;
}

struct TailCase {
    Build build;
    const char* zones12; // zones 1 and 2 from byte 91
    int limitsAt;        // -1: none
    const char* limits;  // Q1, Q2, QL1, QL2 [, ePVM1 x 100, ePVM2 x 100]
    ReachZone zone1, zone2;
};

// Zone 1: code 1000, load 25,0 t or 100 %, reach 3,0 m; zone 2: code 1300, 23,5 t or
// 94 %, reach 5,0 m. Limits Q1 20, Q2 15, QL1 20, QL2 18; ePVM1 2,5, ePVM2 10.
const TailCase kTails[] = {
    {Build::Zudu5, "E803FA001E00 1405EB003200", 163,
     "0000A041 00007041 0000A041 00009041 00007A43 00007A44", {1000, 250, 30}, {1300, 235, 50}},
    {Build::Zudu1b, "E803641E00 14055E3200", 151, "0000A041 00007041 0000A041 00009041", {1000, 100, 30},
     {1300, 94, 50}},
    {Build::Zudu1a, "E803641E00 14055E3200", -1, "", {1000, 100, 30}, {1300, 94, 50}},
};

QByteArray fixture(const TailCase& c)
{
    QByteArray b = background();
    const QByteArray zones = hex(c.zones12);
    b.replace(91, zones.size(), zones);
    if (c.limitsAt >= 0) {
        const QByteArray limits = hex(c.limits);
        b.replace(c.limitsAt, limits.size(), limits);
    }
    return b;
}

const std::pair<JibLimit, double> kLimitValues[] = {
    {JibLimit::Q1, 20.0}, {JibLimit::Q2, 15.0}, {JibLimit::QL1, 20.0}, {JibLimit::QL2, 18.0},
    {JibLimit::HoistLoad1, 2.5}, {JibLimit::HoistLoad2, 10.0},
};

TEST(JibTail, EachBuildDecodesItsBytes)
{
    for (const TailCase& c : kTails) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        QByteArray bytes = fixture(c);
        const JibZonesView view(bytes, profileFor(c.build));
        EXPECT_EQ(view.zone(1), c.zone1);
        EXPECT_EQ(view.zone(2), c.zone2);
        const int limitCount = c.limitsAt < 0 ? 0 : hex(c.limits).size() / 4;
        for (int i = 0; i < 6; ++i) {
            const auto [limit, value] = kLimitValues[i];
            ASSERT_EQ(view.hasLimit(limit), i < limitCount) << limitControl(limit);
            if (i < limitCount) {
                EXPECT_EQ(view.limit(limit), value) << limitControl(limit);
            }
        }
    }
}

TEST(JibTail, PackingGivesTheSameBytesAndKeepsEveryOther)
{
    for (const TailCase& c : kTails) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        QByteArray bytes = background();
        JibZonesView view(bytes, profileFor(c.build));
        ASSERT_TRUE(view.setZone(1, c.zone1));
        ASSERT_TRUE(view.setZone(2, c.zone2));
        const int limitCount = c.limitsAt < 0 ? 0 : hex(c.limits).size() / 4;
        for (int i = 0; i < limitCount; ++i)
            ASSERT_TRUE(view.setLimit(kLimitValues[i].first, kLimitValues[i].second));
        EXPECT_EQ(bytes.toHex(' '), fixture(c).toHex(' '));
    }
}

TEST(JibTail, TheLastZoneEndsWhereTheLimitsBegin)
{
    const struct {
        Build build;
        int lastZoneAt;
        const char* zone12; // code 65535, load 6553,5 t or 255 %, reach 6553,5 m
    } cases[] = {
        {Build::Zudu5, 157, "FFFF FFFF FFFF"},
        {Build::Zudu1b, 146, "FFFF FF FFFF"},
        {Build::Zudu1a, 146, "FFFF FF FFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        QByteArray bytes = background();
        JibZonesView view(bytes, profileFor(c.build));
        const bool tenths = view.tail().load == ZoneLoad::Tenths;
        ASSERT_TRUE(view.setZone(12, {65535, tenths ? 65535 : 255, 65535}));
        QByteArray expected = background();
        expected.replace(c.lastZoneAt, hex(c.zone12).size(), hex(c.zone12));
        EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
    }
}

TEST(JibTail, ValuesBeyondTheirFieldsAreRefusedAndNothingChanges)
{
    const struct {
        Build build;
        ReachZone zone;
    } cases[] = {
        {Build::Zudu5, {65536, 0, 30}},  // code
        {Build::Zudu5, {1000, 0, 65536}}, // reach of 6553,6 m
        {Build::Zudu5, {1000, -1, 30}},  // negative load
        {Build::Zudu1a, {1000, 256, 30}}, // percent
        {Build::Zudu1b, {1000, 50, -1}},  // negative reach
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(profileFor(c.build).id.toStdString());
        QByteArray bytes = background();
        JibZonesView view(bytes, profileFor(c.build));
        EXPECT_FALSE(view.setZone(3, c.zone));
        EXPECT_EQ(bytes, background());
    }
    QByteArray bytes = background();
    JibZonesView view(bytes, profileFor(Build::Zudu5));
    EXPECT_FALSE(view.setLimit(JibLimit::Q1, std::nan("")));
    EXPECT_EQ(bytes, background());
}

TEST(JibTail, OnlyTheJibBuildsHaveOne)
{
    for (Build b : kAllBuilds) {
        const bool jib = b == Build::Zudu5 || b == Build::Zudu1a || b == Build::Zudu1b;
        EXPECT_EQ(jibTailOf(profileFor(b)) != nullptr, jib) << profileFor(b).id.toStdString();
    }
}

} // namespace
} // namespace luva::test
