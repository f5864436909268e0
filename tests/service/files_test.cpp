// The files of the monitoring window and the text log: name lists in code page 1251
// with CR LF, the first free number of a numbered file, the log file's bytes.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "files.h"
#include "service/namefiles.h"
#include "shell/textlog.h"

namespace luva {
namespace {

using test::readAll;
using test::writeBytes;

TEST(NameFiles, RoundTripInCodePage1251WithCrLf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Box8");
    // The empty name, the trailing blank and "-" check that every name is written as its own line,
    // unchanged.
    const QStringList names{"Нет нормировок", "Ошибка БВС ", "", "Ёлка №1", "-"};
    ASSERT_TRUE(writeNameFile(path, names));
    // "Нет" in 1251 is CD E5 F2; "Ё" A8, "№" B9; the trailing blank stays
    const QByteArray bytes = readAll(path);
    EXPECT_TRUE(bytes.startsWith("\xCD\xE5\xF2 "));
    EXPECT_TRUE(bytes.contains("\xCE\xF8\xE8\xE1\xEA\xE0 \xC1\xC2\xD1 \r\n\r\n\xA8\xEB\xEA\xE0 \xB9"
                               "1\r\n-\r\n"));
    EXPECT_TRUE(bytes.endsWith("-\r\n"));
    // Five names give five CR LF, one per line, including the empty name's bare line ending.
    EXPECT_EQ(bytes.count("\r\n"), 5);
    // Reading the file back must give the same list, with the empty and trailing-blank names
    // intact.
    EXPECT_EQ(readNameFile(path), names);
}

TEST(NameFiles, LinesSplitAsWindowsStringListsDo)
{
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    // A lone LF, a lone CR and CR LF each end a line. A final line ending adds no empty name, but
    // two in a row give an empty one, so "\r\n\r\n" holds two empty names.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\n", {"a", "b", "c"}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeNameFile(c.bytes).names, c.lines) << c.bytes.toStdString();
}

TEST(NameFiles, UnicodeSignatureNamesTheEncoding)
{
    const QString text = QStringLiteral("Вход 1\r\nВход 2\r\n");
    // Both UTF-16 forms are built by hand from the same text: the signature, then each code unit
    // low byte first (LE) or high byte first (BE).
    QByteArray utf16le("\xFF\xFE");
    for (QChar ch : text) {
        utf16le += char(ch.unicode() & 0xFF);
        utf16le += char(ch.unicode() >> 8);
    }
    QByteArray utf16be("\xFE\xFF");
    for (QChar ch : text) {
        utf16be += char(ch.unicode() >> 8);
        utf16be += char(ch.unicode() & 0xFF);
    }
    const QStringList expected{"Вход 1", "Вход 2"};
    EXPECT_EQ(decodeNameFile("\xEF\xBB\xBF" + text.toUtf8()).names, expected);
    EXPECT_EQ(decodeNameFile(utf16le).names, expected);
    EXPECT_EQ(decodeNameFile(utf16be).names, expected);
    // 1251 names of which the first happens to begin with "яю" (FF FE): no signature
    const QByteArray win = "\xFF\xFE\xEA\xF1\r\n\xC2\xF5\xEE\xE4 2\r\n";
    // Only a byte sequence whose following bytes decode as that encoding counts as a signature.
    // Here FF FE is read as the two 1251 letters, and the line stays a name.
    EXPECT_EQ(decodeNameFile(win).names, QStringList({"яюкс", "Вход 2"}));
}

TEST(NameFiles, MissingOrUnwritableFilesReportFailure)
{
    QTemporaryDir dir;
    // A missing file gives an empty optional rather than an empty list, so callers can tell it
    // apart from an empty file.
    EXPECT_FALSE(readNameFile(dir.filePath("Box3")).has_value());
    // A path inside a folder that does not exist makes the write return false.
    EXPECT_FALSE(writeNameFile(dir.filePath("no such folder/Box3"), {"x"}));
}

TEST(FileNumbering, FirstFreeNumberFromZero)
{
    struct Case {
        std::vector<int> present;
        int expected;
    };
    // The lowest unused number from 0 is chosen, not one past the highest. For example, {0, 2}
    // gives 1 and {1} gives 0. Each case runs in its own folder, and a Cyrillic prefix is checked
    // alongside the ASCII one.
    const Case cases[] = {{{}, 0}, {{0}, 1}, {{0, 1}, 2}, {{1}, 0}, {{0, 2}, 1}, {{0, 1, 2, 3, 5}, 4}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString base = dir.path() + '/';
        for (int n : c.present) {
            writeBytes(base + "ADCLog" + QString::number(n) + ".txt", "x");
            writeBytes(base + "График АЦП" + QString::number(n) + ".wmf", "x");
        }
        EXPECT_EQ(firstFreeNumber(base, "ADCLog", ".txt"), c.expected);
        EXPECT_EQ(firstFreeNumber(base, "График АЦП", ".wmf"), c.expected);
    }
}

TEST(LogFile, EveryLineEndsInCrLf)
{
    struct Case {
        QString memo;
        QByteArray bytes;
    };
    // Each LF becomes CR LF, and a last line without a break gets one. A memo already ending in LF
    // gets no extra line, and an empty memo writes no bytes.
    const Case cases[] = {
        {"", ""},
        {"09:05:07.042\t1\t2", "09:05:07.042\t1\t2\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\n", "a\r\n"},
        {"\n", "\r\n"},
        {"a\n\nb", "a\r\n\r\nb\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logFileBytes(c.memo), c.bytes) << c.memo.toStdString();
}

} // namespace
} // namespace luva
