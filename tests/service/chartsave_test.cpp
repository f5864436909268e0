// "Сохранить": the chart as a placeable Windows Metafile in the current folder, read
// back with an independent reader (wmf2svg of libwmf).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>

#include "service/chartmodel.h"
#include "service/chartview.h"
#include "monitoring_rig.h"
#include "records.h"

namespace luva {
namespace {

using test::controlsOf;
using test::MonitoringRig;
using test::RecordBuilder;

// Runs the test in a fresh current folder.
class ChartSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder.path()));
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    QString picture(int n) const { return folder.filePath("График АЦП" + QString::number(n) + ".wmf"); }

    // A chart with all four ADC lines crossing the axis range and some black points.
    static void fill(MonitoringRig& rig)
    {
        controlsOf(*rig.form).graphCheck->setChecked(true);
        for (int i = 0; i < 60; ++i) {
            rig.session.poller.lastPollFailed = i >= 40 && i < 45;
            rig.decode(RecordBuilder()
                           .u16(9, std::uint16_t(10000 + 200 * i))
                           .u16(11, std::uint16_t(12000 + 100 * i))
                           .u16(13, std::uint16_t(20000 - 50 * i))
                           .u16(15, std::uint16_t(16000 + (i % 5) * 500))
                           .sealed());
        }
        rig.session.poller.lastPollFailed = false;
    }

    // The filled chart of a shown window at its designed size, saved as picture 0.
    static void saveFilledChart(MonitoringRig& rig)
    {
        rig.form->resize(899, 548);
        rig.form->show();
        fill(rig);
        rig.ui.expectMessage("Сохранено в График АЦП 0.wmf");
        rig.form->onSaveChartClicked();
    }

    QTemporaryDir folder;

private:
    QString previous_;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(ChartSaveTest, NextFreeNumberAndTheMessageWithABlank)
{
    MonitoringRig rig(Build::Zudu4);
    for (int n : {0, 1}) {
        QFile f(picture(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    rig.ui.expectMessage("Сохранено в График АЦП 2.wmf");
    controlsOf(*rig.form).saveChartButton->click();
    EXPECT_TRUE(QFile::exists(picture(2)));
    EXPECT_GT(QFile(picture(2)).size(), 100);
}

TEST_F(ChartSaveTest, PlaceableMetafileThatAnIndependentReaderDraws)
{
    const QString wmf2svg = QStandardPaths::findExecutable("wmf2svg");
    ASSERT_FALSE(wmf2svg.isEmpty()) << "wmf2svg (libwmf-bin) is needed to read the picture back";
    MonitoringRig rig(Build::Zudu4);
    saveFilledChart(rig);

    const QByteArray wmf = readAll(picture(0));
    ASSERT_GE(wmf.size(), 22 + 18);
    // the placeable header's key, then a memory metafile header of version 3
    EXPECT_EQ(wmf.left(4), QByteArray("\xD7\xCD\xC6\x9A", 4));
    EXPECT_EQ(wmf.mid(22, 2), QByteArray("\x01\x00", 2));
    EXPECT_EQ(wmf.mid(26, 2), QByteArray("\x00\x03", 2));
    // Cyrillic text in code page 1251: "Датчик 1" is C4 E0 F2 F7 E8 EA 20 31
    EXPECT_TRUE(wmf.contains("\xC4\xE0\xF2\xF7\xE8\xEA 1"));
    // the last record is the end record 03 00 00 00 00 00
    EXPECT_EQ(wmf.right(6), QByteArray("\x03\x00\x00\x00\x00\x00", 6));

    QProcess reader;
    reader.start(wmf2svg, {"-o", folder.filePath("chart.svg"), picture(0)});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(reader.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QByteArray svg = readAll(folder.filePath("chart.svg"));
    ASSERT_TRUE(svg.contains("<svg")) << svg.left(400).toStdString();
    // each ADC line in its colour, and the points of the failed polls in black; the
    // reader names the nearest X11 colour (orange 255,128,64 is "coral")
    for (const char* stroke : {"stroke:red", "stroke:green", "stroke:coral", "stroke:blue", "stroke:black"})
        EXPECT_TRUE(svg.contains(stroke)) << stroke;
    EXPECT_GE(svg.count("<polyline"), 10);
    // the legend's text as written, in code page 1251
    EXPECT_TRUE(svg.contains(">\xC4\xE0\xF2\xF7\xE8\xEA 4</text>"));
    // drawn at the chart's size: one logical unit per pixel at 96 dpi
    const QSize shown = controlsOf(*rig.form).chartView->size();
    EXPECT_TRUE(svg.contains(QString("<svg width=\"%1\" height=\"%2\"").arg(shown.width()).arg(shown.height()).toLatin1()))
        << svg.left(300).toStdString();
}

// Little-endian fields of the saved file.
unsigned word(const QByteArray& b, int at) { return std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8; }
std::uint32_t dword(const QByteArray& b, int at) { return word(b, at) | std::uint32_t(word(b, at + 2)) << 16; }

TEST_F(ChartSaveTest, HeaderFieldsCountTheMetafileAlone)
{
    MonitoringRig rig(Build::Zudu4);
    saveFilledChart(rig);
    const QByteArray wmf = readAll(picture(0));
    ASSERT_GE(wmf.size(), 22 + 18 + 6);
    const QSize shown = controlsOf(*rig.form).chartView->size();

    // placeable header, 22 bytes: key, handle, bounds, units per inch, reserved, checksum
    EXPECT_EQ(dword(wmf, 0), 0x9AC6CDD7u);
    EXPECT_EQ(word(wmf, 4), 0u);
    EXPECT_EQ(word(wmf, 6), 0u);
    EXPECT_EQ(word(wmf, 8), 0u);
    EXPECT_EQ(int(word(wmf, 10)), shown.width());
    EXPECT_EQ(int(word(wmf, 12)), shown.height());
    EXPECT_EQ(word(wmf, 14), 96u);
    EXPECT_EQ(dword(wmf, 16), 0u);
    unsigned checksum = 0;
    for (int at = 0; at < 20; at += 2)
        checksum ^= word(wmf, at);
    EXPECT_EQ(word(wmf, 20), checksum);

    // the metafile header: type (memory), its size in words, version 3, the metafile's
    // size in words, objects, largest record in words, parameters
    EXPECT_EQ(word(wmf, 22), 1u);
    EXPECT_EQ(word(wmf, 24), 9u);
    EXPECT_EQ(word(wmf, 26), 0x0300u);
    const std::uint32_t size = dword(wmf, 28);
    EXPECT_EQ(size * 2, std::uint32_t(wmf.size() - 22));
    EXPECT_EQ(word(wmf, 38), 0u);

    // the records after it, each with its size in words, fill the file exactly and
    // end with the end record; the largest is the one the header names
    std::uint32_t largest = 9;
    int at = 22 + 18;
    int records = 0;
    while (at + 6 <= wmf.size()) {
        const std::uint32_t words = dword(wmf, at);
        ASSERT_GE(words, 3u) << "record " << records << " at " << at;
        largest = std::max(largest, words);
        at += int(words * 2);
        ++records;
    }
    EXPECT_EQ(at, wmf.size());
    EXPECT_EQ(wmf.right(6), QByteArray("\x03\x00\x00\x00\x00\x00", 6));
    EXPECT_EQ(dword(wmf, 34), largest);
    EXPECT_GT(records, 20);
}

TEST_F(ChartSaveTest, UnwritableFolderReportsTheErrorOnly)
{
    MonitoringRig rig(Build::Zudu4);
    // a current folder that no longer exists refuses every new file, whoever runs the test
    ASSERT_TRUE(QDir(folder.path()).mkdir("gone"));
    ASSERT_TRUE(QDir::setCurrent(folder.filePath("gone")));
    ASSERT_TRUE(QDir(folder.path()).rmdir("gone"));
    rig.ui.expectError();
    rig.form->onSaveChartClicked();
    ASSERT_EQ(rig.ui.shown().size(), 1u);
    EXPECT_EQ(int(rig.ui.shown()[0].kind), int(test::ScriptedUi::Kind::Error));
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
}

} // namespace
} // namespace luva
