// The copy of the program under its edition and version name: which program files make
// one and under what name, the copy itself, and that a link planted under the copy's
// name is replaced and never written through.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "qtprint.h"
#include "pipelayer/versioncopy.h"

namespace luva {
namespace {

TEST(VersionCopyName, OnlyTheShippedNameMakesACopy)
{
    struct Case {
        const char* file;
        const char* version;
        const char* suffix;
        const char* copy; // empty: none
    };
    const Case cases[] = {
        {"LUVA_ZUDU.exe", "0.0.0.21", ".exe", "LUVA_ZUDU_NORDA Build_00021.exe"},
        {"LUVA_ZUDU", "0.0.0.21", "", "LUVA_ZUDU_NORDA Build_00021"},
        {"LUVA_ZUDU.exe", "1.2.3.4", ".exe", "LUVA_ZUDU_NORDA Build_1234.exe"},
        {"LUVA_ZUDU", "21", "", "LUVA_ZUDU_NORDA Build_21"},
        // another case, another name, the copy itself, the other platform's suffix
        {"luva_zudu.exe", "0.0.0.21", ".exe", ""},
        {"LUVA_ZUDU.EXE", "0.0.0.21", ".exe", ""},
        {"luva_zudu", "0.0.0.21", "", ""},
        {"LUVA_ZUDU_NORDA Build_00021.exe", "0.0.0.21", ".exe", ""},
        {"LUVA_ZUDU_NORDA Build_00021", "0.0.0.21", "", ""},
        {"LUVA_ZUDU.exe", "0.0.0.21", "", ""},
        {"LUVA_ZUDU", "0.0.0.21", ".exe", ""},
        // no version: no copy
        {"LUVA_ZUDU", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versionCopyName(c.file, c.version, c.suffix), QString::fromUtf8(c.copy))
            << c.file << " " << c.version << " '" << c.suffix << "'";
#ifdef Q_OS_WIN
    EXPECT_EQ(executableSuffix(), ".exe");
#else
    EXPECT_EQ(executableSuffix(), "");
#endif
}

// A folder with a stand-in program file.
class VersionCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        exe = dir.filePath("LUVA_ZUDU" + executableSuffix());
        writeFile(exe, "program one");
        QFile(exe).setPermissions(QFile(exe).permissions() | QFileDevice::ExeOwner);
        copy = dir.filePath("LUVA_ZUDU_NORDA Build_00021" + executableSuffix());
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                              | QDir::NoDotAndDotDot,
                                          QDir::Name);
    }

    QTemporaryDir dir;
    QString exe;
    QString copy;
};

TEST_F(VersionCopy, CreatesThenReplacesTheCopyBesideTheProgram)
{
    EXPECT_TRUE(copyUnderVersionName(exe, "0.0.0.21"));
    EXPECT_EQ(readFile(copy), "program one");
    EXPECT_TRUE(QFileInfo(copy).permissions() & QFileDevice::ExeOwner);
    // nothing else is left in the folder
    EXPECT_EQ(entries(), QStringList({QFileInfo(exe).fileName(), QFileInfo(copy).fileName()}));

    writeFile(exe, "program two, longer");
    EXPECT_TRUE(copyUnderVersionName(exe, "0.0.0.21"));
    EXPECT_EQ(readFile(copy), "program two, longer");
    EXPECT_EQ(entries().size(), 2);

    // the copy run under its own name makes no further copy
    EXPECT_FALSE(copyUnderVersionName(copy, "0.0.0.21"));
    EXPECT_EQ(entries().size(), 2);
}

TEST_F(VersionCopy, FailuresStaySilentAndLeaveNothingBehind)
{
    // no program file to read
    EXPECT_FALSE(copyUnderVersionName(dir.filePath("sub/LUVA_ZUDU" + executableSuffix()), "0.0.0.21"));
    // a folder of the copy's name cannot be replaced
    ASSERT_TRUE(QDir(dir.path()).mkdir(QFileInfo(copy).fileName()));
    EXPECT_FALSE(copyUnderVersionName(exe, "0.0.0.21"));
    EXPECT_TRUE(QFileInfo(copy).isDir());
    EXPECT_EQ(entries().size(), 2);
}

#ifdef Q_OS_UNIX
TEST_F(VersionCopy, PlantedLinksAreReplacedNotWrittenThrough)
{
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("victim");
    writeFile(victim, "keep me");
    ASSERT_TRUE(QFile::link(victim, copy));
    EXPECT_TRUE(copyUnderVersionName(exe, "0.0.0.21"));
    EXPECT_EQ(readFile(victim), "keep me");
    EXPECT_FALSE(QFileInfo(copy).isSymLink());
    EXPECT_EQ(readFile(copy), "program one");

    // a dangling link creates nothing where it points
    ASSERT_TRUE(QFile::remove(copy));
    const QString nowhere = elsewhere.filePath("made-by-the-copy");
    ASSERT_TRUE(QFile::link(nowhere, copy));
    EXPECT_TRUE(copyUnderVersionName(exe, "0.0.0.21"));
    EXPECT_FALSE(QFileInfo::exists(nowhere));
    EXPECT_FALSE(QFileInfo(copy).isSymLink());
    EXPECT_EQ(readFile(copy), "program one");
}
#endif

} // namespace
} // namespace luva
