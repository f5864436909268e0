#pragma once
// A Windows INI file as the Windows profile API writes it: section and key names
// compare without case, a missing or unreadable number gives the caller's default,
// booleans are written 1/0 and read as "not 0", values are stored as they stand
// (no quoting), CRLF lines, text in code page 1251. QSettings differs in each of
// these, so existing files would not read back; hence this small codec.
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

namespace luva {

// The text of a settings or name-list file. A Unicode signature is believed only when
// what follows it reads in that encoding (UTF-8: valid; UTF-16: an even byte count,
// paired surrogates, no NUL, and mostly Latin or Cyrillic characters, whose high bytes
// 00..04 text in code page 1251 never holds); otherwise the file is code page 1251
// whatever its first bytes, so a 1251 file that starts with "яю" (FF FE) keeps its text.
// With whole false, bytes is the beginning of a longer file: a character cut at its
// end is left out, and the byte count is not checked.
QString decodeTextFile(QByteArrayView bytes, bool whole = true);

class IniFile {
public:
    IniFile() = default;
    // Reads the file when it exists; a missing or unreadable file gives an empty one.
    explicit IniFile(const QString& path);

    const QString& path() const { return path_; }
    bool load(const QString& path);          // false when the file is missing or unreadable
    // False when the last load found a file it could not read: its keys are unknown, so
    // saving over it would lose them. A missing file is read well (there is nothing to lose).
    bool readWell() const { return readWell_; }
    // Atomic (QSaveFile); false on failure, and false without writing when the file
    // was not read well.
    bool save() const;
    bool saveAs(const QString& path) const;

    QString readString(const QString& section, const QString& key, const QString& def) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    bool hasKey(const QString& section, const QString& key) const;

    // Writing keeps the order of existing sections and keys; new ones are appended.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);

    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // The file's bytes as save() would write them.
    QByteArray serialize() const;
    void parse(const QByteArray& bytes);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    const Section* findSection(const QString& name) const;
    Section& section(const QString& name);

    QString path_;
    std::vector<Section> sections_;
    bool readWell_ = true;
};

} // namespace luva
