#include "deployment.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include "inifile.h"

namespace luva {

namespace {
const QString kSection = QStringLiteral("Deployment");
const QString kScheme = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString& code, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, code.toUtf8(), salt,
                                              iterations, 32);
}

// Constant-time comparison of two keys.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QStringList splitList(const QString& value)
{
    QStringList out;
    for (const QString& part : value.split(';', Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}
} // namespace

QStringList Deployment::defaultPresetSurnames()
{
    return {QStringLiteral("Мирошкина"), QStringLiteral("Лапкин"), QStringLiteral("Тарасюк")};
}

QString Deployment::fileIn(const QString& exeDir)
{
    return (exeDir.endsWith('/') ? exeDir : exeDir + '/') + QStringLiteral("deployment.ini");
}

Deployment Deployment::read(const QString& path)
{
    const IniFile ini(path);
    Deployment d;
    d.codeHash_ = ini.readString(kSection, QStringLiteral("AccessCodeHash"), QString());
    d.PresetSurnames = ini.hasKey(kSection, QStringLiteral("PresetSurnames"))
        ? splitList(ini.readString(kSection, QStringLiteral("PresetSurnames"), QString()))
        : defaultPresetSurnames();
    d.OtkTechnicians = splitList(ini.readString(kSection, QStringLiteral("OtkTechnicians"), QString()));
    return d;
}

bool Deployment::write(const QString& path) const
{
    IniFile ini(path);
    ini.writeString(kSection, QStringLiteral("AccessCodeHash"), codeHash_);
    ini.writeString(kSection, QStringLiteral("PresetSurnames"), PresetSurnames.join(';'));
    ini.writeString(kSection, QStringLiteral("OtkTechnicians"), OtkTechnicians.join(';'));
    return ini.saveAs(path);
}

void Deployment::setAccessCode(const QString& code, int iterations)
{
    QByteArray salt(16, '\0');
    for (auto& c : salt)
        c = char(QRandomGenerator::system()->bounded(256));
    codeHash_ = QStringLiteral("%1$%2$%3$%4")
                    .arg(kScheme)
                    .arg(iterations)
                    .arg(QString::fromLatin1(salt.toHex()),
                         QString::fromLatin1(derive(code, salt, iterations).toHex()));
}

bool Deployment::acceptsCode(const QString& code) const
{
    const QStringList parts = codeHash_.split('$');
    if (parts.size() != 4 || parts[0] != kScheme || code.isEmpty())
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromHex(parts[3].toLatin1());
    return sameBytes(derive(code, salt, iterations), key);
}

bool Deployment::presetsAccess(const QString& name) const
{
    for (const QString& surname : PresetSurnames)
        if (!surname.isEmpty() && name.contains(surname, Qt::CaseSensitive))
            return true;
    return false;
}

} // namespace luva
