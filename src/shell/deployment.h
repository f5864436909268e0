#pragma once
// Settings of the deployment, not of the technician, kept in "deployment.ini" beside
// the program: the access code the login accepts (only a salted PBKDF2 hash is kept),
// the surnames that preset it, and the technicians who may set the quality-control date.
#include <QString>
#include <QStringList>

namespace luva {

class Deployment {
public:
    static constexpr int kDefaultIterations = 100000;

    // The delivered surnames when the file names none.
    static QStringList defaultPresetSurnames();

    // Missing file: no access code set, the delivered surnames.
    static Deployment read(const QString& path);
    bool write(const QString& path) const;
    static QString fileIn(const QString& exeDir);

    bool hasAccessCode() const { return !codeHash_.isEmpty(); }
    // Compares the salted hash of code with the stored one; false when none is set.
    bool acceptsCode(const QString& code) const;
    // Replaces the stored hash by a new salted one of code.
    void setAccessCode(const QString& code, int iterations = kDefaultIterations);

    // True when the trimmed name contains one of the surnames (case-sensitive).
    bool presetsAccess(const QString& name) const;

    QStringList PresetSurnames;
    QStringList OtkTechnicians;

private:
    QString codeHash_; // "pbkdf2-sha256$iterations$salt-hex$key-hex"
};

} // namespace luva
