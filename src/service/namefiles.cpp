#include "namefiles.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include "cp1251.h"

namespace luva {

QStringList splitLines(const QString& text)
{
    QStringList lines;
    QString current;
    bool open = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << current;
            current.clear();
            open = false;
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            current += c;
            open = true;
        }
    }
    if (open)
        lines << current;
    return lines;
}

QStringList decodeNameFile(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return splitLines(QString::fromUtf8(bytes.mid(3)));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        // the decoder takes the byte order from the signature and drops it
        QStringDecoder decoder(QStringDecoder::Utf16, QStringDecoder::Flag::Stateless);
        return splitLines(decoder(bytes));
    }
    return splitLines(cp1251::decode(bytes));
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

std::optional<QStringList> readNameFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return decodeNameFile(bytes);
}

bool writeNameFile(const QString& path, const QStringList& names)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(encodeNameFile(names));
    return f.commit();
}

QString nameFilePath(const QString& dataPath, int list)
{
    return dataPath + QStringLiteral("Box") + QString::number(list);
}

} // namespace luva
