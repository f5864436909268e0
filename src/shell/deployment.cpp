/*
 * Reads and writes the Deployment section of deployment.ini. The access code is kept only as
 * "pbkdf2-sha256$rounds$salt-hex$key-hex". read validates that string with parseHash and treats a
 * malformed one as no code, with a refusal text. acceptsCode parses the stored string again on
 * each call, derives a key from the candidate with the same salt and rounds, and compares the two
 * keys in constant time. Surname lists are stored separated by ';' and trimmed. Defaults apply
 * only when a key is absent.
 */
#include "shell/deployment.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "platform/inifile.h"

namespace luva {

namespace {
const QString kSection = QStringLiteral("Deployment");
const QString kScheme = QStringLiteral("pbkdf2-sha256");

// Derives a 32-byte PBKDF2-HMAC-SHA256 key from the UTF-8 bytes of the code.
QByteArray derive(const QString& code, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, code.toUtf8(), salt,
                                              iterations, 32);
}

// Constant-time comparison of two keys.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // Keys from parseHash are always 32 bytes, so only a malformed key ends the comparison here.
    if (a.size() != b.size())
        return false;
    // Every byte pair is checked, whatever the first mismatch, by ORing the XOR differences.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

constexpr qsizetype kSaltBytes = 16;
constexpr qsizetype kKeyBytes = 32;

struct StoredHash {
    int iterations;
    QByteArray salt;
    QByteArray key;
};

bool isHex(const QString& text, qsizetype bytes)
{
    // Two hex digits per byte, so a 16-byte salt must be exactly 32 characters.
    if (text.size() != 2 * bytes)
        return false;
    for (QChar c : text)
        if (!c.isDigit() && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F'))
            return false;
    return true;
}

// The hash as this program writes it, or nothing.
std::optional<StoredHash> parseHash(const QString& text)
{
    // Exactly four parts. An extra '$' anywhere makes the hash refused.
    const QStringList parts = text.split('$');
    if (parts.size() != 4 || parts[0] != kScheme)
        return std::nullopt;
    // digits only, and few enough that no count out of range can wrap into it
    const QString& rounds = parts[1];
    // Nine digits at most stay below the int limit, so toInt cannot overflow. Leading zeros pass,
    // and "0100000" reads as 100000.
    if (rounds.isEmpty() || rounds.size() > 9
        || !std::all_of(rounds.begin(), rounds.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    const int iterations = rounds.toInt();
    if (iterations < Deployment::kMinIterations || iterations > Deployment::kMaxIterations)
        return std::nullopt;
    if (!isHex(parts[2], kSaltBytes) || !isHex(parts[3], kKeyBytes))
        return std::nullopt;
    return StoredHash{iterations, QByteArray::fromHex(parts[2].toLatin1()),
                      QByteArray::fromHex(parts[3].toLatin1())};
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
    // A malformed hash counts as no code. The refusal names the file only.
    if (!d.codeHash_.isEmpty() && !parseHash(d.codeHash_)) {
        d.codeHash_.clear();
        d.refusal_ = QStringLiteral("В файле %1 нет действующего кода доступа: вход по коду невозможен")
                         .arg(QFileInfo(path).fileName());
    }
    // A present but empty key gives an empty list, so no surname presets access. Only an absent
    // key brings the defaults.
    d.PresetSurnames = ini.hasKey(kSection, QStringLiteral("PresetSurnames"))
        ? splitList(ini.readString(kSection, QStringLiteral("PresetSurnames"), QString()))
        : defaultPresetSurnames();
    // The technicians who may set the quality-control date.
    d.OtkTechnicians = ini.hasKey(kSection, QStringLiteral("OtkTechnicians"))
        ? splitList(ini.readString(kSection, QStringLiteral("OtkTechnicians"), QString()))
        : QStringList{QStringLiteral("Лапкин"), QStringLiteral("Мирошкина")};
    return d;
}

bool Deployment::write(const QString& path) const
{
    IniFile ini(path);
    // If the existing file cannot be read, nothing is written.
    if (!ini.readWell())
        return false;
    ini.writeString(kSection, QStringLiteral("AccessCodeHash"), codeHash_);
    ini.writeString(kSection, QStringLiteral("PresetSurnames"), PresetSurnames.join(';'));
    ini.writeString(kSection, QStringLiteral("OtkTechnicians"), OtkTechnicians.join(';'));
    return ini.saveAs(path);
}

void Deployment::setAccessCode(const QString& code, int iterations)
{
    // The check comes before any change, so a throw keeps the old hash.
    if (iterations < kMinIterations || iterations > kMaxIterations)
        throw std::invalid_argument("key-stretching rounds out of range");
    QByteArray salt(16, '\0');
    for (auto& c : salt)
        c = char(QRandomGenerator::system()->bounded(256));
    // A new code clears an earlier refusal, and hasAccessCode becomes true.
    refusal_.clear();
    codeHash_ = QStringLiteral("%1$%2$%3$%4")
                    .arg(kScheme)
                    .arg(iterations)
                    .arg(QString::fromLatin1(salt.toHex()),
                         QString::fromLatin1(derive(code, salt, iterations).toHex()));
}

bool Deployment::acceptsCode(const QString& code) const
{
    const std::optional<StoredHash> hash = parseHash(codeHash_);
    // An empty code is never accepted, even against a valid hash.
    if (!hash || code.isEmpty())
        return false;
    return sameBytes(derive(code, hash->salt, hash->iterations), hash->key);
}

bool Deployment::presetsAccess(const QString& name) const
{
    // Empty surnames are skipped because every name contains the empty string. The match is by
    // substring, so a surname anywhere in the name counts.
    for (const QString& surname : PresetSurnames)
        if (!surname.isEmpty() && name.contains(surname, Qt::CaseSensitive))
            return true;
    return false;
}

} // namespace luva
