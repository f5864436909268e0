// The settings file codec: lookups, numbers, flags, and the bytes on disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string_view>

#include "platform/cp1251.h"
#include "platform/inifile.h"

namespace luva {
namespace {

// Gives the bytes a settings file holds for the text of a UTF-8 literal.
QByteArray win(const char* utf8) { return cp1251::encode(QString::fromUtf8(utf8)); }

// Parses from bytes alone, so the result has no path and cannot save.
IniFile parsed(const QByteArray& bytes)
{
    IniFile ini;
    ini.parse(bytes);
    return ini;
}

// Each test gets a fresh temporary folder, removed with the fixture; writeBytes and readBytes
// reach the files directly, without IniFile, so the test sees the exact bytes on disk.
class IniFileOnDisk : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    static void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        // An ASSERT inside this helper returns only from the helper, not from the test that called
        // it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    static QByteArray readBytes(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

// As the old program left it: CRLF, 1251 text, its own spelling of names, a comment
// and a stray key before the first section, blanks around '=' and the value.
QByteArray oldProgramFile()
{
    // Keys that differ only in case and a commented copy of a key are kept, so the lookups below
    // can show which line wins.
    return QByteArray("; LUVA_ZUDU\r\n"
                      "Orphan=1\r\n"
                      "[MAIN]\r\n"
                      "NaladchikName=") + win("Иванов Пётр") + QByteArray("\r\n"
                      "PollInterval = 250 \r\n"
                      ";ConfirmWrites=0\r\n"
                      "confirmwrites=1\r\n"
                      "\r\n"
                      "[Skin]\r\n"
                      "SkinName=\"Office 2007 Blue\"\r\n"
                      "skinname=second\r\n");
}

// Section and key names match regardless of case, and hasKey must agree with readString on every
// case, including the ones that give the default.
TEST(IniFile, ReadsTheOldProgramsFile)
{
    const IniFile ini = parsed(oldProgramFile());
    const struct {
        const char* section;
        const char* key;
        const char* value;   // "<none>" for the default
    } cases[] = {
        {"Main", "NaladchikName", "Иванов Пётр"},
        {"main", "NALADCHIKNAME", "Иванов Пётр"},
        {"MAIN", "pollinterval", " 250 "},     // values are read as they stand
        {"Main", "ConfirmWrites", "1"},          // the commented line is no key
        {"SKIN", "SkinName", "Office 2007 Blue"},  // quotes dropped, first occurrence wins
        {"Main", "Orphan", "<none>"},            // keys before any section are not read
        {"", "Orphan", "<none>"},
        {"Main", "SkinName", "<none>"},
        {"Other", "NaladchikName", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                 QStringLiteral("<none>")),
                  QString::fromUtf8(c.value));
        EXPECT_EQ(ini.hasKey(QString::fromUtf8(c.section), QString::fromUtf8(c.key)),
                  std::string(c.value) != "<none>");
    }
    // readInteger trims the blanks that readString keeps, so " 250 " gives 250.
    EXPECT_EQ(ini.readInteger("main", "PollInterval", 300), 250);
    EXPECT_TRUE(ini.readBool("Main", "confirmWrites", false));
    // sections() keeps each section's spelling from the file, and keys() lists each key once under
    // the spelling of its first line, so the second SkinName line adds nothing.
    EXPECT_EQ(ini.sections(), QStringList({"MAIN", "Skin"}));
    EXPECT_EQ(ini.keys("main"), QStringList({"NaladchikName", "PollInterval", "confirmwrites"}));
    EXPECT_EQ(ini.keys("skin"), QStringList({"SkinName"}));
}

// The whole value, after its blanks and one pair of quotes are dropped, must be a decimal or a $
// or 0x hexadecimal integer, or the default is returned. Decimal values outside the 32-bit range
// give the default, while "$FFFFFFFF" is taken as the 32-bit pattern of -1; anything past 32 bits
// gives the default.
TEST(IniFile, UnreadableNumbersGiveTheDefault)
{
    const int def = 77;
    const struct {
        const char* value;
        int expected;
    } cases[] = {
        {"", def},
        {"abc", def},
        {" 12 ", 12},
        {"12abc", def},
        {"12 3", def},
        {"1.5", def},
        {"$1F", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"$", def},
        {"0x", def},
        {"-", def},
        {"-5", -5},
        {"+7", 7},
        {"007", 7},
        {"2147483647", 2147483647},
        {"2147483648", def},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", def},
        {"$FFFFFFFF", -1},
        {"$100000000", def},
        {"\"42\"", 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Each value is placed alone in a one-key file, so only the number reading is tested.
        const IniFile ini = parsed(QByteArray("[Main]\r\nPollInterval=") + c.value + "\r\n");
        EXPECT_EQ(ini.readInteger("Main", "PollInterval", def), c.expected);
    }
    // A missing key gives the default as well.
    EXPECT_EQ(parsed("[Main]\r\n").readInteger("Main", "PollInterval", def), def);
}

// Any value that reads as an integer other than zero is true and 0 is false; a value that is no
// integer, or empty, or missing gives the default, not false.
TEST(IniFile, FlagsReadAsNotZero)
{
    const struct {
        const char* value;   // nullptr: no such key
        bool def;
        bool expected;
    } cases[] = {
        {"0", true, false}, {"1", false, true}, {"2", false, true}, {"-1", false, true},
        {"abc", false, false}, {"abc", true, true}, {"", true, true}, {"", false, false},
        {nullptr, true, true}, {nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value ? c.value : "<missing>") + (c.def ? " def 1" : " def 0"));
        const QByteArray bytes = c.value ? QByteArray("[Main]\r\nConfirmWrites=") + c.value + "\r\n"
                                         : QByteArray("[Main]\r\n");
        EXPECT_EQ(parsed(bytes).readBool("Main", "ConfirmWrites", c.def), c.expected);
    }

    IniFile ini;
    ini.writeBool("Main", "On", true);
    ini.writeBool("Main", "Off", false);
    // The section is created by its first write, keys follow in write order, and flags are written
    // as 1 and 0.
    EXPECT_EQ(ini.serialize(), QByteArray("[Main]\r\nOn=1\r\nOff=0\r\n"));
}

// One pair is dropped only when the value begins and ends with the same quote character; a value
// with blanks outside its quotes, an unclosed quote, or mixed quote characters is returned
// unchanged.
TEST(IniFile, OnePairOfQuotesIsDroppedOnRead)
{
    const struct {
        const char* raw;
        const char* read;
    } cases[] = {
        {"\"abc\"", "abc"},   {"'abc'", "abc"},    {" \"a b\" ", " \"a b\" "}, {"\"\"", ""},
        {"\"a\"b\"", "a\"b"}, {"\"abc", "\"abc"},  {"\"", "\""},         {"\"a'", "\"a'"},
        {"a\"b\"", "a\"b\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        const IniFile ini = parsed(QByteArray("[Skin]\r\nSkinName=") + c.raw + "\r\n");
        EXPECT_EQ(ini.readString("Skin", "SkinName", "x"), QString::fromUtf8(c.read));
    }

    // Written as given: no quotes added, none removed.
    IniFile ini;
    // The quotes are stored as given, so reading this key back would drop them.
    ini.writeString("Skin", "SkinName", "\"Air\"");
    EXPECT_EQ(ini.serialize(), QByteArray("[Skin]\r\nSkinName=\"Air\"\r\n"));
}

// Every case must give the same values and the same output, so the reader accepts CR, LF or CRLF
// line ends and a UTF-8 or UTF-16 LE signature. The LF case has no final line end, yet the output
// still gets one.
TEST(IniFile, EncodingsAndLineEnds)
{
    const QString name = QString::fromUtf8("Пётр №1");
    QByteArray utf16("\xFF\xFE");
    const QString text16 = "[Main]\r\nNaladchikName=" + name + "\r\nPollInterval=250\r\n";
    utf16.append(reinterpret_cast<const char*>(text16.utf16()), text16.size() * 2);

    const struct {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"1251 CRLF", "[Main]\r\nNaladchikName=" + win("Пётр №1") + "\r\nPollInterval=250\r\n"},
        {"1251 LF", "[Main]\nNaladchikName=" + win("Пётр №1") + "\nPollInterval=250"},
        {"1251 CR", "[Main]\rNaladchikName=" + win("Пётр №1") + "\rPollInterval=250\r"},
        {"UTF-8 BOM", "\xEF\xBB\xBF[Main]\r\nNaladchikName=" + name.toUtf8() + "\r\nPollInterval=250\r\n"},
        {"UTF-16 LE BOM", utf16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        IniFile ini = parsed(c.bytes);
        EXPECT_EQ(ini.readString("main", "naladchikname", ""), name);
        EXPECT_EQ(ini.readInteger("main", "pollinterval", 0), 250);
        // Whatever came in, the file goes out as 1251 with CRLF.
        EXPECT_EQ(ini.serialize(),
                  "[Main]\r\nNaladchikName=" + win("Пётр №1") + "\r\nPollInterval=250\r\n");
    }
}

// UTF-16 little-endian bytes of text, after its signature.
QByteArray utf16le(const QString& text)
{
    // Each UTF-16 unit is written low byte first, so the result is little-endian on any host; a
    // surrogate pair is already two units.
    QByteArray bytes("\xFF\xFE");
    for (QChar ch : text) {
        bytes += char(ch.unicode() & 0xFF);
        bytes += char(ch.unicode() >> 8);
    }
    return bytes;
}

// A signature is trusted only if all the bytes after it decode in that encoding; otherwise the
// whole file, signature bytes included, is read as 1251. Zero bytes, lone surrogates and an odd
// byte count are among the things that make it fall back.
TEST(IniFile, SignatureIsBelievedOnlyWhereTheTextReadsInIt)
{
    const struct {
        const char* label;
        QByteArray bytes;
        std::u16string_view text;
    } cases[] = {
        // 1251 text that begins with "яю" (FF FE) or "юя" (FE FF): CR LF as 0D 0A, no zero bytes
        {"1251 with FF FE", win("яю\r\n[Main]\r\nHost=127.0.0.1\r\nNName=Иванов\r\n"),
         u"яю\r\n[Main]\r\nHost=127.0.0.1\r\nNName=Иванов\r\n"},
        {"1251 with FE FF", win("юя[Main]\r\nPort=18888\r\n"), u"юя[Main]\r\nPort=18888\r\n"},
        {"1251 of odd length", win("яюк"), u"яюк"},
        {"1251 of even length", win("яюкс"), u"яюкс"},
        {"the two letters alone", win("яю"), u"яю"},
        // FF FE, then pairs that are no UTF-16 text: a NUL, a lone surrogate
        {"NUL", QByteArray("\xFF\xFE" "a\x00\x00\x00", 6), std::u16string_view(u"яюa\0\0\0", 6)},
        {"lone low surrogate", QByteArray("\xFF\xFE\x00\xDC" "a\x00", 6),
         std::u16string_view(u"яю\0Ьa\0", 6)},
        // real UTF-16: Latin and Cyrillic, with or without a line break
        {"UTF-16 INI", utf16le("[Main]\r\nNName=Пётр\r\n"), u"[Main]\r\nNName=Пётр\r\n"},
        {"UTF-16 Cyrillic line", utf16le("Вход №1"), u"Вход №1"},
        {"UTF-16 with a surrogate pair", utf16le(QString::fromUtf8("a😀b\r\n")), u"a😀b\r\n"},
        {"UTF-16 BE", QByteArray("\xFE\xFF\x00[\x04\x10\x00]", 8), u"[А]"},
        // UTF-8 signature: only valid UTF-8 after it
        {"UTF-8", "\xEF\xBB\xBF" + QString::fromUtf8("Пётр").toUtf8(), u"Пётр"},
        {"1251 after EF BB BF", "\xEF\xBB\xBF" + win("Пётр"), u"п»їПётр"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The explicit length keeps embedded NULs in the expected text.
        EXPECT_EQ(decodeTextFile(c.bytes), QString::fromUtf16(c.text.data(), qsizetype(c.text.size())));
    }
}

// Passing false says the bytes are only the start of a longer file, so a character cut at the end
// is dropped instead of spoiling the decode. chopped(1) cuts the last byte of Ж in UTF-8 or in
// UTF-16, and chopped(2) cuts the low half of a surrogate pair.
TEST(IniFile, BeginningOfALongerFileLeavesOutACutCharacter)
{
    const QByteArray utf8 = "\xEF\xBB\xBF" + QString::fromUtf8("ab Ж").toUtf8();
    EXPECT_EQ(decodeTextFile(utf8.chopped(1), false), "ab ");
    const QByteArray utf16 = utf16le(QString::fromUtf8("ab Ж"));
    EXPECT_EQ(decodeTextFile(utf16.chopped(1), false), "ab ");
    const QByteArray pair = utf16le(QString::fromUtf8("ab😀"));
    EXPECT_EQ(decodeTextFile(pair.chopped(2), false), "ab");
    // read whole, a cut character means the signature was no signature
    EXPECT_EQ(decodeTextFile(utf16.chopped(1)), cp1251::decode(utf16.chopped(1)));
}

TEST(IniFile, WritingKeepsTheFileAndItsOrder)
{
    // An unknown section must come through untouched, and each write may change only its own line
    // or add lines.
    IniFile ini = parsed(oldProgramFile() + "[Unknown]\r\nX=1\r\n");
    ini.writeString("main", "NALADCHIKNAME", QString::fromUtf8("Сидоров Ёж"));   // existing, other case
    ini.writeInteger("Main", "Port", 8888);                                       // new key
    ini.writeString("Skin", "SKINNAME", "Air");                                   // first of two
    ini.writeBool("Options", "ConfirmWrites", true);                              // new section

    // The existing key keeps the file's spelling and place and gets the new value. Blanks around
    // the key are dropped while the value keeps its own. The new key goes after the section's last
    // key, before its blank line, and the new section goes at the end.
    const QByteArray expected = QByteArray("; LUVA_ZUDU\r\n"
                                           "Orphan=1\r\n"
                                           "[MAIN]\r\n"
                                           "NaladchikName=") + win("Сидоров Ёж") + QByteArray("\r\n"
                                           "PollInterval= 250 \r\n"
                                           ";ConfirmWrites=0\r\n"
                                           "confirmwrites=1\r\n"
                                           "Port=8888\r\n"
                                           "\r\n"
                                           "[Skin]\r\n"
                                           "SkinName=Air\r\n"
                                           "skinname=second\r\n"
                                           "[Unknown]\r\n"
                                           "X=1\r\n"
                                           "[Options]\r\n"
                                           "ConfirmWrites=1\r\n");
    EXPECT_EQ(ini.serialize(), expected);
    EXPECT_EQ(ini.sections(), QStringList({"MAIN", "Skin", "Unknown", "Options"}));
    EXPECT_EQ(ini.keys("Main"),
              QStringList({"NaladchikName", "PollInterval", "confirmwrites", "Port"}));
    // Parsing and serializing the output again must give the same bytes.
    EXPECT_EQ(parsed(expected).serialize(), expected);
}

// Constructing with the path of a file that does not exist gives empty content but keeps the path,
// so the first save creates the file there.
TEST_F(IniFileOnDisk, FirstSaveCreatesTheFile)
{
    const QString path = file("LUVA_ZUDU.INI");
    IniFile ini(path);
    EXPECT_EQ(ini.path(), path);
    EXPECT_TRUE(ini.sections().isEmpty());
    ini.writeString("Main", "NaladchikName", QString::fromUtf8("Иванов"));
    ini.writeInteger("Main", "PollInterval", 300);
    ini.writeString("Skin", "SkinName", "Air");
    ASSERT_TRUE(ini.save());

    const QByteArray expected = "[Main]\r\nNaladchikName=" + win("Иванов")
                                + "\r\nPollInterval=300\r\n[Skin]\r\nSkinName=Air\r\n";
    EXPECT_EQ(readBytes(path), expected);

    IniFile again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.readString("MAIN", "naladchikname", ""), QString::fromUtf8("Иванов"));
    EXPECT_EQ(again.serialize(), expected);
}

// Saving a value equal to the one on disk must rewrite the same bytes, with the comment and the
// blank line kept.
TEST_F(IniFileOnDisk, OldFileRoundTripsByteForByte)
{
    const QString path = file("LUVA_ZUDU.INI");
    const QByteArray bytes = "[Main]\r\nNaladchikName=" + win("Пётр") + "\r\n; note\r\n\r\n[Skin]\r\nSkinName=Air\r\n";
    writeBytes(path, bytes);
    IniFile ini(path);
    ini.writeString("Main", "NaladchikName", QString::fromUtf8("Пётр"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readBytes(path), bytes);
}

// The file begins with the same two bytes as a UTF-16 LE signature but is 1251 text; it must read
// well and save back without gaining or losing a signature.
TEST_F(IniFileOnDisk, FileStartingWithTheLettersOfASignatureKeepsItsValues)
{
    const QString path = file("LUVA_ZUDU.INI");
    const QByteArray bytes = win("яю; настройки\r\n[Main]\r\nHost=127.0.0.1\r\nPort=18889\r\nNName=Иванов\r\n");
    writeBytes(path, bytes);
    IniFile ini(path);
    EXPECT_TRUE(ini.readWell());
    EXPECT_EQ(ini.readString("Main", "Host", "192.168.4.1"), "127.0.0.1");
    EXPECT_EQ(ini.readInteger("Main", "Port", 8888), 18889);
    EXPECT_EQ(ini.readString("Main", "NName", ""), QString::fromUtf8("Иванов"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readBytes(path), bytes);
}

// readWell is false only when the last load found something at the path that it could not read; a
// missing file reads well, and a later good load restores it.
TEST_F(IniFileOnDisk, ReadWellUnlessAFileIsThereAndCannotBeRead)
{
    IniFile ini;
    ini.load(file("absent.ini"));
    EXPECT_TRUE(ini.readWell()); // nothing to lose

    writeBytes(file("there.ini"), "[Main]\r\nPort=1\r\n");
    ini.load(file("there.ini"));
    EXPECT_TRUE(ini.readWell());

    // a folder where the file should be: there, and unreadable for every user
    ASSERT_TRUE(QDir().mkpath(file("folder.ini")));
    // A folder at the path counts as present but unreadable, so load fails and readWell becomes
    // false.
    EXPECT_FALSE(ini.load(file("folder.ini")));
    EXPECT_FALSE(ini.readWell());
    ini.writeInteger("Main", "Port", 2);
    // Save fails here, and the folder is not replaced by a file.
    EXPECT_FALSE(ini.save());
    EXPECT_TRUE(QFileInfo(file("folder.ini")).isDir());
    ini.load(file("there.ini"));
    EXPECT_TRUE(ini.readWell());
}

// load reports the missing file but still takes its path, and lookups give their defaults.
TEST_F(IniFileOnDisk, LoadOfAMissingFileFails)
{
    IniFile ini;
    EXPECT_FALSE(ini.load(file("absent.ini")));
    EXPECT_EQ(ini.path(), file("absent.ini"));
    EXPECT_EQ(ini.readInteger("Main", "PollInterval", 300), 300);
}

// A save into a missing folder must fail without creating the folder or the file.
TEST_F(IniFileOnDisk, FailedSaveLeavesNoFile)
{
    IniFile ini;
    ini.writeString("Main", "NaladchikName", "x");

    const QString missing = file("no such folder/LUVA_ZUDU.INI");
    EXPECT_FALSE(ini.saveAs(missing));
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(file("no such folder")));

    // An IniFile with no path has nowhere to save, so save fails.
    EXPECT_FALSE(IniFile().save());   // no path at all
}

// The folder is made read-only for its owner; if it is still writable, permissions do not bind
// this user and the test is skipped.
TEST_F(IniFileOnDisk, SaveIntoReadOnlyFolderFailsAndKeepsTheOldFile)
{
    const QString folder = file("ro");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/LUVA_ZUDU.INI";
    writeBytes(path, "[Main]\r\nPollInterval=250\r\n");
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(folder).isWritable()) {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "permissions are not enforced for this user";
    }

    IniFile ini(path);
    ini.writeInteger("Main", "PollInterval", 500);
    EXPECT_FALSE(ini.save());
    // The failed save leaves the old bytes on disk, and the listing, with hidden files included,
    // shows no other file left in the folder.
    EXPECT_EQ(readBytes(path), QByteArray("[Main]\r\nPollInterval=250\r\n"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"LUVA_ZUDU.INI"}));

    // Write access is restored so the temporary folder can be removed; EXPECT failures above do
    // not return early, so this line still runs.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
} // namespace luva
