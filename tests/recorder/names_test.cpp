// The data file's name from the device's serial number and the local time, and the
// file's atomic write.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "profile/profile.h"
#include "link/recorder.h"

namespace luva::test {
namespace {

// Copies exactly n bytes, so zero bytes inside the serial stay in the array.
QByteArray serial8(const char* bytes, int n = kSerialSize) { return QByteArray(bytes, n); }

struct SerialCase {
    const char* name;
    QByteArray bytes;
    QString expected;
};
void PrintTo(const SerialCase& c, std::ostream* os) { *os << c.name; }

class SerialName : public ::testing::TestWithParam<SerialCase> { };

TEST_P(SerialName, IsAPlainPartOfOneFileName)
{
    const SerialCase c = GetParam();
    EXPECT_EQ(safeSerial(c.bytes), c.expected);

    // Whatever the device sends, the name stays one plain file inside the folder.
    const QString dir = QStringLiteral("/tmp/x/Data files");
    const QString name = recorderFileName(profileFor(Build::Zudu4), c.bytes,
                                          QDateTime(QDate(2020, 3, 5), QTime(9, 41)));
    EXPECT_FALSE(name.contains(QLatin1Char('/')));
    EXPECT_FALSE(name.contains(QLatin1Char('\\')));
    EXPECT_FALSE(name.contains(QLatin1String("..")));
    // Resolving the joined path must land in the same folder, so the name cannot step out of it or
    // into a subfolder.
    EXPECT_EQ(QFileInfo(dir + QLatin1Char('/') + name).absolutePath(), dir);
    for (const QChar ch : name)
        EXPECT_TRUE(ch.isPrint()) << "U+" << std::hex << int(ch.unicode());
}

// Blanks, controls and zero bytes are trimmed from both ends, an inner blank and a single dot are
// kept, slashes, reserved and control characters become underscores, a run of dots becomes one
// underscore, and input is cut to eight bytes; the lambda names each case for gtest.
INSTANTIATE_TEST_SUITE_P(
    Serials, SerialName,
    ::testing::Values(
        SerialCase {"Plain", serial8("12345678"), QStringLiteral("12345678")},
        SerialCase {"TrailingBlanks", serial8("1234    "), QStringLiteral("1234")},
        SerialCase {"ZeroBytes", serial8("AB\0\0\0\0\0\0"), QStringLiteral("AB")},
        SerialCase {"AllZero", QByteArray(8, '\0'), QString()},
        SerialCase {"LeadingControls", serial8("\x01\t 77-1\r\n"), QStringLiteral("77-1")},
        SerialCase {"InnerBlankKept", serial8("AB 12\0\0\0"), QStringLiteral("AB 12")},
        SerialCase {"Cyrillic", serial8("\xD0\xCF-0042 "), QStringLiteral("РП-0042")},
        SerialCase {"ParentDirs", serial8("../../x\0"), QStringLiteral("____x")},
        SerialCase {"Backslashes", serial8("..\\..\\ab"), QStringLiteral("____ab")},
        SerialCase {"OnlyDots", serial8("........"), QStringLiteral("_")},
        SerialCase {"OneDotKept", serial8("12.34\0\0\0"), QStringLiteral("12.34")},
        SerialCase {"Reserved", serial8("a<b>c:d\""), QStringLiteral("a_b_c_d_")},
        SerialCase {"MoreReserved", serial8("|?*/x\\y "), QStringLiteral("____x_y")},
        SerialCase {"InnerControls",
                    serial8("A\x01"
                            "B\x7F"
                            "C\x1B"
                            "D\0"),
                    QStringLiteral("A_B_C_D")},
        SerialCase {"Undefined98",
                    serial8("A\x98"
                            "B\0\0\0\0\0"),
                    QStringLiteral("A\uFFFDB")},
        SerialCase {"SoftHyphen",
                    serial8("A\xAD"
                            "B\0\0\0\0\0"),
                    QStringLiteral("A_B")},
        SerialCase {"LongerIsCut", QByteArray("1234567890"), QStringLiteral("12345678")}),
    [](const auto& info) { return std::string(info.param.name); });

// Hour and minutes after the date (or before it): 09.41 must not come out as the month.
TEST(RecorderFileName, HasDayMonthYearHourMinuteInTwoDigitFields)
{
    // Seconds are dropped; Zudu1a and Zudu5 build a temporary name with the time before the date
    // and ignore the serial, while Zudu4 embeds the cleaned serial with the date first.
    const QDateTime early(QDate(2020, 3, 5), QTime(9, 41, 59));
    EXPECT_EQ(recorderFileName(profileFor(Build::Zudu1a), {}, early),
              QStringLiteral("tempfile_09.41_05.03.2020.pk1"));
    EXPECT_EQ(recorderFileName(profileFor(Build::Zudu4), serial8("0815-LV "), early),
              QStringLiteral("РП ЛУВА №0815-LV файл данных от 05.03.2020 09.41.bbu"));
    // 23:05 on 31 December checks the zero-padded minutes and two-digit day and month.
    const QDateTime late(QDate(2021, 12, 31), QTime(23, 5));
    EXPECT_EQ(recorderFileName(profileFor(Build::Zudu5), {}, late),
              QStringLiteral("tempfile_23.05_31.12.2021.pk1"));
    // Zero padding after the serial is dropped, leaving just 7.
    EXPECT_EQ(recorderFileName(profileFor(Build::Zudu4), serial8("7\0\0\0\0\0\0\0"), late),
              QStringLiteral("РП ЛУВА №7 файл данных от 31.12.2021 23.05.bbu"));
}

// An empty returned string means success.
TEST(WriteImageAtomically, ReplacesTheFileWholeAndLeavesNoTemporary)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.pk1"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old file is longer than the new image, so a write that did not replace the file
        // whole would leave trailing 'o' bytes.
        old.write(QByteArray(1000000, 'o')); // longer than the new image
    }
    const QByteArray image(393888, 'n');
    EXPECT_EQ(writeImageAtomically(path, image), QString());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), image);
    // Only a.pk1 may remain, so no temporary file is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("a.pk1")});
}

TEST(WriteImageAtomically, ReportsAFolderThatIsNotThere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/a.bbu"));
    // The folder is not created: the call returns an error text and no file appears.
    EXPECT_FALSE(writeImageAtomically(path, QByteArray(528, 'x')).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
} // namespace luva::test
