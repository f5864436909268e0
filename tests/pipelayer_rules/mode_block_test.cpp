// The pipelayer's mode block view over a block written out byte by byte: every value
// decoded, the values encoded back byte-exact with the bytes no field owns untouched,
// the bits every apply forces, and values that do not fit refused with nothing stored.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "blocks/layouts.h"
#include "blocks/pipelayerblock.h"
#include "qtprint.h"

namespace luva::test {
namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// Bytes no field owns are `filler`; the others as a device would hold them.
QByteArray fixture(char filler)
{
    QByteArray b(528, filler);
    auto put = [&](int at, const char* bytes) {
        const QByteArray v = hex(bytes);
        b.replace(at, v.size(), v);
    };
    put(0, "01 01");                                                          // hook, all relays
    put(2, "00 00 22 42");                                                    // 40.5 t
    put(6, "00 00 80 3F 33 33 73 3F 66 66 66 3F 9A 99 59 3F");                // 1; 0.95; 0.9; 0.85
    put(22, "CD CC 8C 3F 00 00 80 3F EC 51 78 3F 1F 85 6B 3F");               // 1.1; 1; 0.97; 0.92
    put(38, "5A 50 64 5A 6E 78 FE 03 02 FC 05");                              // 90 .. -2, 3, 2, -4, 5
    put(49, "FB 26");
    put(51, "00 C0 04 44 BE E2 4B C0 08 8B AF 3C");                           // 531; -3.1857143; 0.0214286
    put(63, "00 00 00 00 F3 8E D3 3D 47 77 50 3E 00 E3 99 3E 70 B6 C9 3E 2D 95 F7 3E");
    put(87, "00 00 48 41 00 00 80 3F 00 00 00 40 00 00 00 40 00 00 30 41");   // 12.5; 1; 2; 2; 11
    put(109, "00 00 20 41 00 00 48 42 00 00 A0 41 00 00 C0 41 00 00 F0 41 00 00 70 41 "
             "00 00 20 42 00 00 30 41 00 00 48 42 00 00 08 41");              // (10, 50) .. (50, 8.5)
    b.replace(149, 88, QByteArray(88, '\0'));                                 // points 6..16
    put(257, "00 80 C8 42");                                                  // 100.25
    return b;
}

bool ownedByNoField(int i)
{
    return i == 107 || i == 108 || (i >= 237 && i <= 256) || i >= 261;
}

TEST(PipelayerModeBlock, DecodesEveryField)
{
    const QByteArray block = fixture('\x5A');
    const PipelayerBlockReader r(block);
    const PipelayerMode m = r.decode();
    EXPECT_EQ(m.equipment, 1);
    EXPECT_EQ(m.relayControl, 1);
    EXPECT_FLOAT_EQ(m.craneCapacity, 40.5f);
    EXPECT_FLOAT_EQ(m.coefficients[0][1], 0.95f);
    EXPECT_FLOAT_EQ(m.coefficients[1][0], 1.1f);
    EXPECT_FLOAT_EQ(m.coefficients[1][3], 0.92f);
    const std::array<int, 11> thresholds{90, 80, 100, 90, 110, 120, -2, 3, 2, -4, 5};
    EXPECT_EQ(m.thresholds, thresholds);
    EXPECT_TRUE(m.strainAxleDown);
    EXPECT_TRUE(m.preStopOn);
    EXPECT_FALSE(m.autoCorrection);
    EXPECT_TRUE(m.slackSound);
    EXPECT_TRUE(m.winchesTogether);
    EXPECT_FLOAT_EQ(m.momentA, 531.0f);
    EXPECT_FLOAT_EQ(m.momentB, -3.1857143f);
    EXPECT_FLOAT_EQ(m.momentC, 0.0214286f);
    EXPECT_FLOAT_EQ(m.reachCorrections[0], 0.0f);
    EXPECT_FLOAT_EQ(m.reachCorrections[5], 0.48356f);
    EXPECT_FLOAT_EQ(m.boomLength, 12.5f);
    EXPECT_FLOAT_EQ(m.axisOffset, 1.0f);
    EXPECT_FLOAT_EQ(m.axisHeight, 2.0f);
    EXPECT_FLOAT_EQ(m.lMin, 2.0f);
    EXPECT_FLOAT_EQ(m.lMax, 11.0f);
    EXPECT_FLOAT_EQ(m.points[4].reach, 50.0f);
    EXPECT_FLOAT_EQ(m.points[4].load, 8.5f);
    EXPECT_FLOAT_EQ(m.points[5].reach, 0.0f);
    EXPECT_FLOAT_EQ(m.sensitivity, 100.25f);

    // What the calibration reads: capacity, L, r0 and the sensitivity.
    EXPECT_FLOAT_EQ(r.craneCapacity(), 40.5f);
    EXPECT_FLOAT_EQ(r.boomLength(), 12.5f);
    EXPECT_FLOAT_EQ(r.axisOffset(), 1.0f);
    EXPECT_FLOAT_EQ(r.sensitivity(), 100.25f);
    EXPECT_FLOAT_EQ(r.coefficient(1, 2), 0.97f);
    EXPECT_FLOAT_EQ(r.reachCorrection(2), 0.1033f);
    EXPECT_FLOAT_EQ(r.point(2).load, 24.0f);
    EXPECT_THROW((void)r.point(17), std::out_of_range);
    EXPECT_THROW((void)r.reachCorrection(0), std::out_of_range);
}

TEST(PipelayerModeBlock, EncodesBackByteExactAndLeavesOtherBytes)
{
    const PipelayerMode m = PipelayerBlockReader(fixture('\x5A')).decode();
    // Onto a block whose unowned bytes differ: the owned ones become the fixture's.
    QByteArray other = fixture('\x33');
    other.replace(0, 107, QByteArray(107, '\xFF'));
    other.replace(109, 128, QByteArray(128, '\xFF'));
    other.replace(257, 4, QByteArray(4, '\xFF'));
    PipelayerBlockView view(other);
    ASSERT_TRUE(view.encode(m).ok());
    // The bits of byte 50 that encode leaves alone (the apply marks, spare bits) keep
    // the 0xFF they had; byte 49's happen to equal the fixture's.
    const QByteArray expected = [] {
        QByteArray e = fixture('\x33');
        e[50] = char(0xFF);
        return e;
    }();
    for (int i = 0; i < 528; ++i)
        ASSERT_EQ(std::uint8_t(other[i]), std::uint8_t(expected[i])) << "byte " << i;

    QByteArray same = fixture('\x5A');
    ASSERT_TRUE(PipelayerBlockView(same).encode(m).ok());
    EXPECT_EQ(same, fixture('\x5A'));
    for (int i = 0; i < 528; ++i)
        if (ownedByNoField(i))
            EXPECT_EQ(same[i], '\x5A') << i;
}

TEST(PipelayerModeBlock, AnApplyForcesItsBits)
{
    struct Case {
        const char* before; // bytes 49, 50
        const char* after;
    };
    for (const Case c : {Case{"00 00", "E8 20"}, Case{"FF FF", "FF FE"}, Case{"17 03", "FF 22"}}) {
        QByteArray b = fixture('\0');
        b.replace(49, 2, hex(c.before));
        PipelayerBlockView(b).markApplied();
        EXPECT_EQ(b.mid(49, 2), hex(c.after)) << c.before;
    }
}

TEST(PipelayerModeBlock, ValuesThatDoNotFitAreRefusedWithNothingStored)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const Field& field;
        double value;
        const char* control; // named in the message
    };
    const Case cases[] = {
        {pipelayer::kCraneCapacity, nan, "eSumGruz"},
        {pipelayer::kCraneCapacity, -0.5, "eSumGruz"},
        {pipelayer::kBoomLength, -1, "eDlinaStr"},
        {pipelayer::kAxisOffset, inf, "eAxisOffset"},
        {pipelayer::kMomentA, 1e39, "eKGMa"},
        {pipelayer::kPointReach[3], -2, "sgVylet"},
        {pipelayer::kPointLoad[15], nan, "sgVylet"},
        {pipelayer::kSensitivity, -1, "eTenzo"},
        {pipelayer::kThresholds[0], 126, "PrevStop"},
        {pipelayer::kThresholds[6], -101, "StopUnload"},
        {pipelayer::kThresholds[8], 71, "CycleEnd"},
        {pipelayer::kRelayControl, 2, "cbRelayCnt"},
    };
    for (const Case& c : cases) {
        QByteArray b = fixture('\x5A');
        const SetResult r = PipelayerBlockView(b).setReal(c.field, c.value);
        EXPECT_FALSE(r.ok()) << c.field.name << " " << c.value;
        EXPECT_TRUE(r.message().contains(QLatin1String(c.control))) << r.message().toStdString();
        EXPECT_EQ(b, fixture('\x5A')) << c.field.name;
    }
    // An erased device's NaN decodes as NaN and cannot be encoded back.
    QByteArray erased(528, '\xFF');
    const PipelayerMode m = PipelayerBlockReader(erased).decode();
    EXPECT_TRUE(std::isnan(m.craneCapacity));
    QByteArray target = fixture('\x5A');
    EXPECT_FALSE(PipelayerBlockView(target).encode(m).ok());
}

TEST(PipelayerModeBlock, IsTheBuildsModeLayout)
{
    const BlockLayout& layout = layoutFor(BlockKind::Mode, profileFor(Build::Norda));
    EXPECT_EQ(&layout, &pipelayerModeLayout());
    EXPECT_EQ(layout.field("sensitivity").offset, 257);
    EXPECT_EQ(layout.field("pointLoad16").offset, 233);
    // The generic mode view reads the same capacity.
    QByteArray b = fixture('\0');
    EXPECT_FLOAT_EQ(ModeBlockView(b, profileFor(Build::Norda)).craneCapacity(), 40.5f);
}

} // namespace
} // namespace luva::test
