#pragma once
// Settings of the deployment, not of the technician, kept in "deployment.ini" beside
// the program: the access code the login accepts (only a salted PBKDF2 hash is kept),
// the surnames that preset it, and the technicians who may set the quality-control date.
#include <QString>
#include <QStringList>

namespace luva {

class Deployment {
public:
    // Key-stretching rounds: what luva-access-code writes, and the least a stored
    // hash may have. A file outside this range is refused: a huge count would hold
    // the login for minutes, a tiny one makes the hash cheap to guess.
    static constexpr int kDefaultIterations = 100000;
    static constexpr int kMinIterations = 1000;
    static constexpr int kMaxIterations = kDefaultIterations;

    // The delivered surnames when the file names none.
    static QStringList defaultPresetSurnames();

    // Missing file: no access code set, the delivered surnames. A stored hash not of
    // the form this program writes (scheme, rounds in range, 16-byte salt, 32-byte
    // key) is refused: no code is set and refusal() says so.
    static Deployment read(const QString& path);
    // Into the file as it is now, keeping its other keys; false, the file untouched,
    // when an existing file cannot be read.
    bool write(const QString& path) const;
    static QString fileIn(const QString& exeDir);

    bool hasAccessCode() const { return !codeHash_.isEmpty(); }
    // Why the file's access code was refused, for the login to show; empty when none
    // was. It names the file only, nothing of the code or its hash.
    const QString& refusal() const { return refusal_; }
    // Compares the salted hash of code with the stored one; false when none is set.
    bool acceptsCode(const QString& code) const;
    // Replaces the stored hash by a new salted one of code; iterations outside
    // kMinIterations..kMaxIterations throw std::invalid_argument.
    void setAccessCode(const QString& code, int iterations = kDefaultIterations);

    // True when the trimmed name contains one of the surnames (case-sensitive).
    bool presetsAccess(const QString& name) const;

    QStringList PresetSurnames;
    QStringList OtkTechnicians;

private:
    QString codeHash_; // "pbkdf2-sha256$iterations$salt-hex$key-hex"
    QString refusal_;
};

} // namespace luva
