/*
 * Reads and writes the Box name files. readBounded reads at most kReadBytes from the start of a
 * file, and decodeNameFile splits that text into at most kNamesPerFile lines of at most
 * kNameLength characters, marking the list cut when anything is left over. writeNameFile rereads
 * the target first and keeps a cut file. Otherwise it writes every name in code page 1251 through
 * a QSaveFile, so the old file stays until commit succeeds.
 */
#include "service/namefiles.h"

#include <QFile>
#include <QSaveFile>

#include "platform/cp1251.h"
#include "platform/inifile.h"

namespace luva {

namespace {

// Enough bytes for kNamesPerFile names of kNameLength characters in the widest of the
// encodings (3 bytes a character in UTF-8) with CR LF each, and the signature.
constexpr qsizetype kReadBytes = 3 + kNamesPerFile * (3 * kNameLength + 2);

} // namespace

NameList decodeNameFile(const QByteArray& bytes, bool whole)
{
    const QString text = decodeTextFile(bytes, whole);
    NameList list;
    // A read that stopped before the file's end already counts as cut, even when every line fits.
    list.cut = !whole;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // Reaching here with eight names means a further line starts. A final line ending alone
        // never gets here, because i then equals n.
        if (list.names.size() == kNamesPerFile) {
            list.cut = true;
            break;
        }
        qsizetype end = i;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        QString name = text.mid(i, std::min<qsizetype>(end - i, kNameLength));
        if (end - i > kNameLength) {
            list.cut = true;
            // Cutting at kNameLength can split a surrogate pair, so the lone high half is dropped
            // and the name ends one unit shorter.
            if (name.back().isHighSurrogate())
                name.chop(1);
        }
        list.names << name;
        // CR LF counts as one ending, while a lone CR or LF also ends a line. So "a" CR CR LF
        // gives "a" and then an empty name.
        if (end < n && text[end] == QLatin1Char('\r') && end + 1 < n && text[end + 1] == QLatin1Char('\n'))
            ++end;
        i = end + 1;
    }
    return list;
}

QByteArray encodeNameFile(const QStringList& names)
{
    QByteArray out;
    for (const QString& n : names) {
        out += cp1251::encode(n);
        out += "\r\n";
    }
    return out;
}

namespace {

std::optional<NameList> readBounded(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.read(kReadBytes);
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    // a file of more bytes than that holds more than a list shows, whatever its encoding
    return decodeNameFile(bytes, f.atEnd());
}

} // namespace

std::optional<QStringList> readNameFile(const QString& path, bool* cut)
{
    std::optional<NameList> list = readBounded(path);
    // *cut is false when the file could not be read.
    if (cut)
        *cut = list && list->cut;
    if (!list)
        return std::nullopt;
    return std::move(list->names);
}

bool writeNameFile(const QString& path, const QStringList& names, bool* kept)
{
    if (kept)
        *kept = false;
    // A missing or unreadable file is simply replaced; only a readable file that comes back cut is
    // kept.
    if (const std::optional<NameList> there = readBounded(path); there && there->cut) {
        if (kept)
            *kept = true;
        return true;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(encodeNameFile(names));
    return f.commit();
}

QString cutNameFilesMessage(const QStringList& paths)
{
    const bool one = paths.size() == 1;
    return (one ? QStringLiteral("Файл %1 длиннее, чем показывает список: прочитаны первые %2 имён "
                                 "до %3 знаков, при закрытии файл останется как есть")
                : QStringLiteral("Файлы %1 длиннее, чем показывает список: прочитаны первые %2 имён "
                                 "до %3 знаков, при закрытии файлы останутся как есть"))
        .arg(paths.join(QStringLiteral(", ")))
        .arg(kNamesPerFile)
        .arg(kNameLength);
}

QString nameFilePath(const QString& dataPath, int list)
{
    // No separator is added, so dataPath must already end with one; list 3 gives dataPath +
    // "Box3".
    return dataPath + QStringLiteral("Box") + QString::number(list);
}

} // namespace luva
