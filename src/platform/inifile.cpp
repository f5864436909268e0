/*
 * Reads, edits and writes INI files while keeping every line it does not change. load decodes the
 * bytes (UTF-8 or UTF-16 after their signature, otherwise 1251), and parse splits them into
 * sections of entries. Readers look names up without regard to case and strip one pair of quotes.
 * Writers change a value in place or insert a new key. serialize writes everything back in 1251
 * with CR LF line ends, and saveAs commits through QSaveFile; save refuses after a load that
 * failed on an existing file.
 */
#include "platform/inifile.h"

#include "platform/cp1251.h"
#include "platform/trim.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cstdint>
#include <optional>

// Layout of sections_: the first element holds the lines before the first section
// header (never looked up); the real sections follow in file order. Inside a section an
// Entry with an empty key is a line kept as it stands (comment, blank or unreadable
// line); every other Entry is a key with its value as written, quotes included.

namespace luva {

namespace {

// Section and key names match without regard to case, so "[Mode]" and "[MODE]" are one section.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One pair of matching quotes around the whole value is dropped on read.
QString unquote(const QString& v)
{
    // Both ends must be separate characters, so a value made of one quote stays as it is; "'abc'"
    // reads as abc, while "'abc\"" is kept whole.
    if (v.size() >= 2) {
        const QChar q = v.front();
        if ((q == u'"' || q == u'\'') && v.back() == q)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// A whole-text integer: decimal with an optional sign, or hex after "$" or "0x"; hex
// takes up to 32 bits and wraps into the signed range ("$FFFFFFFF" is -1). Anything
// else, trailing characters included, is no number.
std::optional<int> parseInteger(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces are skipped here; readInteger passes text already trimmed.
    while (i < n && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && text.at(i) == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')) {
        hex = true;
        i += 2;
    }
    // Empty text, a lone sign, or a lone "$" or "0x" reaches here with no digits left and is no
    // number.
    if (i >= n)
        return std::nullopt;

    std::uint64_t magnitude = 0;
    for (; i < n; ++i) {
        const int d = hex ? hexDigit(text.at(i))
                          : (text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9'
                                 ? text.at(i).unicode() - '0'
                                 : -1);
        if (d < 0)
            return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + std::uint64_t(d);
        // The bound is checked after every digit, so the magnitude stays far inside 64 bits.
        if (magnitude > 0xFFFFFFFFull)
            return std::nullopt;
    }

    if (hex) {
        const auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
        // Example: "$FFFFFFFF" wraps to -1, and "-$1" gives 0u - 1 = 0xFFFFFFFF, which also reads
        // as -1.
        return negative ? static_cast<int>(0u - static_cast<std::uint32_t>(value)) : value;
    }
    if (negative) {
        // 0x80000000 is allowed only with a minus, so "-2147483648" gives INT_MIN while
        // "2147483648" is refused below.
        if (magnitude > 0x80000000ull)
            return std::nullopt;
        return static_cast<int>(-static_cast<std::int64_t>(magnitude));
    }
    if (magnitude > 0x7FFFFFFFull)
        return std::nullopt;
    return static_cast<int>(magnitude);
}

// UTF-16 after its signature, or nothing when the bytes do not read as such.
std::optional<QString> utf16Text(QByteArrayView payload, bool bigEndian, bool whole)
{
    if (payload.isEmpty())
        return std::nullopt; // a lone signature is two letters of 1251 text
    // When whole, the bytes are the entire file, so an odd count cannot be UTF-16. For a partial
    // read, the division below drops a trailing odd byte.
    if (whole && payload.size() % 2 != 0)
        return std::nullopt;
    const qsizetype units = payload.size() / 2;
    QString text;
    text.reserve(units);
    qsizetype latinOrCyrillic = 0;
    for (qsizetype i = 0; i < units; ++i) {
        // bigEndian picks which byte of each pair holds the high half.
        const auto lo = std::uint8_t(payload[2 * i + (bigEndian ? 1 : 0)]);
        const auto hi = std::uint8_t(payload[2 * i + (bigEndian ? 0 : 1)]);
        const QChar c(char16_t(hi << 8 | lo));
        // A NUL unit rejects the bytes, so the caller decodes them as 1251 instead.
        if (c.unicode() == 0)
            return std::nullopt;
        // Surrogates must come in pairs: a lone low one, or a high one followed by anything else,
        // rejects the text.
        if (c.isLowSurrogate() && (text.isEmpty() || !text.back().isHighSurrogate()))
            return std::nullopt;
        if (!text.isEmpty() && text.back().isHighSurrogate() && !c.isLowSurrogate())
            return std::nullopt;
        // A high byte up to 0x04 means a unit below U+0500, which covers the Latin and Cyrillic
        // letters.
        if (hi <= 0x04)
            ++latinOrCyrillic;
        text.append(c);
    }
    if (!text.isEmpty() && text.back().isHighSurrogate()) {
        if (whole)
            return std::nullopt;
        text.chop(1); // its pair lies past the part read
    }
    // More than half the units must be such letters. Example: 10 units with 5 of them gives 10 <=
    // 10, so the bytes are refused and decoded as 1251.
    if (2 * latinOrCyrillic <= units)
        return std::nullopt;
    return text;
}

std::optional<QString> utf8Text(QByteArrayView payload, bool whole)
{
    // Stateless for a whole file, so a sequence cut off at the end counts as an error. For a
    // partial read, the default decoder holds an unfinished sequence instead of flagging it.
    QStringDecoder d(QStringDecoder::Utf8,
                     whole ? QStringDecoder::Flag::Stateless : QStringDecoder::Flag::Default);
    QString text = d.decode(payload);
    if (d.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString decodeTextFile(QByteArrayView bytes, bool whole)
{
    std::optional<QString> text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = utf8Text(bytes.sliced(3), whole);
    else if (bytes.startsWith("\xFF\xFE"))
        text = utf16Text(bytes.sliced(2), false, whole);
    else if (bytes.startsWith("\xFE\xFF"))
        text = utf16Text(bytes.sliced(2), true, whole);
    if (text)
        return *text;
    // Bytes that do not decode under their signature are decoded as 1251 over all bytes, the
    // signature included.
    return cp1251::decode(bytes.constData(), bytes.size());
}

namespace {

// Lines end at CR LF, LF or a lone CR; a final line break opens no further line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // Example: "a\r\nb\rc\n" splits into a, b and c.
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

} // namespace

IniFile::IniFile(const QString& path)
{
    load(path);
}

bool IniFile::load(const QString& path)
{
    path_ = path;
    sections_.clear();
    readWell_ = true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file still counts as read well, so save may create it. An existing file that
        // cannot be read blocks save, so its content is not replaced by an empty file.
        readWell_ = !file.exists();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        readWell_ = false;
        return false;
    }
    parse(bytes);
    return true;
}

void IniFile::parse(const QByteArray& bytes)
{
    sections_.clear();
    sections_.push_back(Section{});   // lines before the first header
    for (const QString& line : splitLines(decodeTextFile(bytes))) {
        const QString t = trimBlanks(line);
        if (t.startsWith(u'[')) {
            qsizetype close = t.lastIndexOf(u']');
            // A header without ']' takes the rest of the line as its name: "[Mode" gives Mode.
            if (close < 1)
                close = t.size();
            sections_.push_back(Section{trimBlanks(t.mid(1, close - 1)), {}});
            continue;
        }
        Section& current = sections_.back();
        // The '=' is found in the untrimmed line, so the key is trimmed but the value keeps its
        // blanks on both sides.
        const qsizetype eq = line.indexOf(u'=');
        // Lines before the first header, lines starting with ';', and lines with no '=' or with
        // '=' first are kept as raw lines.
        const bool isKey = sections_.size() > 1 && !t.startsWith(u';') && eq > 0;
        if (isKey) {
            const QString key = trimBlanks(line.left(eq));
            if (!key.isEmpty()) {
                // The value as the program wrote it: a name of blanks stays blanks.
                current.entries.push_back(Entry{key, line.mid(eq + 1)});
                continue;
            }
        }
        // A raw line keeps its untrimmed text, so it is written back exactly.
        current.entries.push_back(Entry{QString(), line});
    }
}

QByteArray IniFile::serialize() const
{
    QString text;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const Section& sec = sections_[s];
        // The header line is rebuilt from the section name alone.
        if (s > 0)
            text += QLatin1Char('[') + sec.name + QLatin1String("]\r\n");
        for (const Entry& e : sec.entries) {
            if (e.key.isEmpty())
                text += e.value;
            else
                text += e.key + u'=' + e.value;
            // Every line ends in CR LF, the last included, whatever line ends the file had on
            // reading.
            text += u"\r\n";
        }
    }
    // A file read as UTF-8 or UTF-16 is written back as 1251 without its signature, and characters
    // outside the code page are written as '?'.
    return cp1251::encode(text);
}

bool IniFile::save() const
{
    // After a failed load, nothing is written and the call returns false.
    return readWell_ && saveAs(path_);
}

bool IniFile::saveAs(const QString& path) const
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = serialize();
    if (file.write(bytes) != bytes.size()) {
        // cancelWriting discards the temporary output, so the existing file stays as it was.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    // The search starts at 1, so the pre-header lines are never found, even under an empty name.
    for (std::size_t s = 1; s < sections_.size(); ++s) {
        if (sameName(sections_[s].name, name))
            return &sections_[s];
    }
    return nullptr;
}

IniFile::Section& IniFile::section(const QString& name)
{
    if (const Section* found = findSection(name))
        return const_cast<Section&>(*found);
    // This keeps slot 0 for the pre-header lines before the first real section is added.
    if (sections_.empty())
        sections_.push_back(Section{});
    sections_.push_back(Section{name, {}});
    return sections_.back();
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    if (const Section* sec = findSection(section)) {
        for (const Entry& e : sec->entries) {
            // With duplicate keys in a section, the first one wins.
            if (!e.key.isEmpty() && sameName(e.key, key))
                return unquote(e.value);
        }
    }
    return def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    // A missing key gives empty text, which parseInteger refuses, so def comes back; text such as
    // "abc" likewise gives def.
    return parseInteger(trimBlanks(readString(section, key, QString()))).value_or(def);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    // Any nonzero number reads as true, e.g. "2". Text that is no number, such as "yes", gives
    // def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    if (const Section* sec = findSection(section)) {
        for (const Entry& e : sec->entries) {
            if (!e.key.isEmpty() && sameName(e.key, key))
                return true;
        }
    }
    return false;
}

void IniFile::writeString(const QString& sectionName, const QString& key, const QString& value)
{
    if (key.isEmpty())
        return;
    Section& sec = section(sectionName);
    for (Entry& e : sec.entries) {
        // Only the first of duplicate keys is changed, the one readString returns.
        if (!e.key.isEmpty() && sameName(e.key, key)) {
            e.value = value;
            return;
        }
    }
    // A new key goes after the section's last line that is not blank.
    auto pos = sec.entries.end();
    // Example: for entries a=1, ";c", blank, blank, the new key goes after ";c", so the blank
    // lines before the next section stay after it.
    while (pos != sec.entries.begin()) {
        const Entry& prev = *(pos - 1);
        if (!prev.key.isEmpty() || !trimBlanks(prev.value).isEmpty())
            break;
        --pos;
    }
    sec.entries.insert(pos, Entry{key, value});
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (std::size_t s = 1; s < sections_.size(); ++s) {
        // A name that appears in several sections is listed once, in its first spelling.
        if (!names.contains(sections_[s].name, Qt::CaseInsensitive))
            names.append(sections_[s].name);
    }
    return names;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList names;
    // Only the keys of the first section of that name are listed, matching what the readers see.
    if (const Section* sec = findSection(section)) {
        for (const Entry& e : sec->entries) {
            if (!e.key.isEmpty() && !names.contains(e.key, Qt::CaseInsensitive))
                names.append(e.key);
        }
    }
    return names;
}

} // namespace luva
