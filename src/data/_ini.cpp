/*
 * Reads an INI file into a list of lines that keep their raw bytes and line ends, and writes it
 * back so that every line left untouched comes out byte for byte as it was read. Load splits the
 * file into a preamble (lines before the first header) and sections. The read functions look
 * sections and keys up by FindSection and the first name that matches without regard to case.
 * WriteString marks changed lines Written and new sections Added, and ToBytes rebuilds only those.
 * Numbers for reads and for StrToInt and SplitNumbers all go through TryStrToInt.
 */
#include "_ini.h"

#include "_errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <limits>

namespace {

// Section and key names both match without regard to case, so "Level" and "LEVEL" are one name.
bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Tested on the raw bytes, so a line of spaces or tabs only counts as blank.
bool IsBlank(const QByteArray& raw) { return raw.trimmed().isEmpty(); }

// A line's text: UTF-8, or Latin-1 for a line that is not valid UTF-8 (an old single-byte code
// page), so that every byte still stands for one character.
QString DecodeLine(const QByteArray& raw) {
    // ASCII, as most lines are, reads the same either way.
    if (std::all_of(raw.begin(), raw.end(), [](char c) { return uchar(c) < 0x80; })) return QString::fromLatin1(raw);
    // Stateless, so hasError speaks of this line alone; a line with one invalid sequence, such as
    // a lone byte 0xE9, falls back to Latin-1 whole.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(raw);
    if (utf8.hasError()) text = QString::fromLatin1(raw);
    return text;
}

}  // namespace

TIniFile::TIniFile(const QString& path) { Load(path); }

// Every field is reset first, so loading into the same object keeps nothing of the last file; a
// path with no file gives an empty one, while a file that cannot be read throws EInOutError.
void TIniFile::Load(const QString& path) {
    FileName = path;
    SectionList.clear();
    Preamble.clear();
    CrLf = false;
    Utf8Bom = false;

    QFile file(path);
    if (!file.exists()) return;
    // Read whole into one array: no QFile buffer in between.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EInOutError(QString("Cannot read the file %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EInOutError(QString("Cannot read the file %1: %2").arg(path, file.errorString()));
    file.close();

    // The mark is taken off the bytes and remembered in Utf8Bom so that ToBytes puts it back.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        Utf8Bom = true;
        bytes.remove(0, 3);
    }

    // The two line ends, shared by every line that has one.
    static const QByteArray lf("\n"), crlf("\r\n");
    // Stays null until the first header, so lines before it go to Preamble.
    TSection* current = nullptr;
    qsizetype pos = 0;
    // Only the first line's end sets CrLf; a one-line file without a line end leaves it false.
    bool first = true;
    while (pos < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', pos);
        QByteArray eol;
        QByteArray raw;
        if (end < 0) {
            raw = bytes.mid(pos);
            pos = bytes.size();
        } else {
            // `end > pos` keeps an empty line from looking at the byte before it; for "a\r\n" at
            // pos 0, end is 2, bytes[1] is '\r' and raw is "a".
            const bool cr = end > pos && bytes[end - 1] == '\r';
            raw = bytes.mid(pos, end - pos - (cr ? 1 : 0));
            eol = cr ? crlf : lf;
            pos = end + 1;
        }
        if (first) CrLf = eol == "\r\n";
        first = false;

        const QString text = DecodeLine(raw);
        const QString t = text.trimmed();
        // The name is what lies between '[' and the first ']', trimmed: "[ Main ] ; x" gives
        // "Main", and the whole line stays in HeaderRaw.
        if (t.startsWith('[') && t.contains(']')) {
            TSection s;
            s.Name = t.mid(1, t.indexOf(']') - 1).trimmed();
            s.HeaderRaw = raw;
            s.HeaderEol = eol;
            SectionList.push_back(std::move(s));
            current = &SectionList.back();
            continue;
        }
        TLine line;
        line.Raw = raw;
        line.Eol = eol;
        const qsizetype eq = text.indexOf('=');
        // Only a line that is not blank, not a comment and has '=' gets a key; "Speed = 3" gives
        // "Speed" and "3". Other lines keep an empty Key and are written back raw.
        if (!t.isEmpty() && !t.startsWith(';') && !t.startsWith('#') && eq >= 0) {
            line.Key = text.left(eq).trimmed();
            line.Value = text.mid(eq + 1).trimmed();
        }
        if (current)
            current->Lines.push_back(std::move(line));
        else
            Preamble.push_back(std::move(line));
    }
}

QByteArray TIniFile::ToBytes() const {
    QByteArray out;
    if (Utf8Bom) out += "\xEF\xBB\xBF";
    // A last line read without a line end gets one when something follows it.
    bool open = false;
    // `open` is true only after a piece with no line end, which only the file's last line read can
    // be; the next piece then starts with NewLineEnd. Written lines are rebuilt as Key=Value in
    // UTF-8, losing their spacing.
    auto put = [&](const QByteArray& bytes, const QByteArray& eol) {
        if (open) out += NewLineEnd();
        out += bytes;
        out += eol;
        open = eol.isEmpty();
    };
    for (const TLine& l : Preamble)
        put(l.Written ? (l.Key + '=' + l.Value).toUtf8() : l.Raw, l.Eol);
    for (const TSection& s : SectionList) {
        if (s.Added)
            put(('[' + s.Name + ']').toUtf8(), NewLineEnd());
        else
            put(s.HeaderRaw, s.HeaderEol);
        for (const TLine& l : s.Lines)
            put(l.Written ? (l.Key + '=' + l.Value).toUtf8() : l.Raw, l.Eol);
    }
    return out;
}

void TIniFile::Save(const QString& path) const {
    // A file without write permission is left alone, even for a user who could replace it.
    const QFileInfo info(path);
    const auto writeBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // A file with no write bit set, or one this user cannot write, throws instead of being
    // replaced.
    if (info.exists() && (!info.isWritable() || !(info.permissions() & writeBits)))
        throw EInOutError(QString("Cannot write the file %1: the file is read-only").arg(path));
    // QSaveFile writes a temporary file and replaces the target only on commit, so a failure
    // leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(QString("Cannot write the file %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = ToBytes();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw EInOutError(QString("Cannot write the file %1: %2").arg(path, file.errorString()));
}

// With duplicate sections, the first one is the one read and written.
const TIniFile::TSection* TIniFile::FindSection(const QString& section) const {
    for (const TSection& s : SectionList)
        if (SameName(s.Name, section)) return &s;
    return nullptr;
}

TIniFile::TSection* TIniFile::FindSection(const QString& section) {
    for (TSection& s : SectionList)
        if (SameName(s.Name, section)) return &s;
    return nullptr;
}

QStringList TIniFile::Sections() const {
    QStringList names;
    for (const TSection& s : SectionList) names << s.Name;
    return names;
}

bool TIniFile::SectionExists(const QString& section) const { return FindSection(section); }

// Comment and blank lines are skipped; duplicate keys are all listed.
QStringList TIniFile::Keys(const QString& section) const {
    QStringList keys;
    if (const TSection* s = FindSection(section))
        for (const TLine& l : s->Lines)
            if (!l.Key.isEmpty()) keys << l.Key;
    return keys;
}

std::vector<std::pair<QString, QString>> TIniFile::KeyValues(const QString& section) const {
    std::vector<std::pair<QString, QString>> pairs;
    if (const TSection* s = FindSection(section))
        for (const TLine& l : s->Lines)
            if (!l.Key.isEmpty()) pairs.emplace_back(l.Key, l.Value);
    return pairs;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    if (const TSection* s = FindSection(section))
        for (const TLine& l : s->Lines)
            if (!l.Key.isEmpty() && SameName(l.Key, key)) return true;
    return false;
}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& def) const {
    // Returns the trimmed value of the first matching key only.
    if (const TSection* s = FindSection(section))
        for (const TLine& l : s->Lines)
            if (!l.Key.isEmpty() && SameName(l.Key, key)) return l.Value;
    return def;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const {
    int v = 0;
    // A missing key reads as an empty string, which TryStrToInt refuses, so it gives def, as "abc"
    // does.
    return TryStrToInt(ReadString(section, key, QString()), v) ? v : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
    int v = 0;
    // Any nonzero integer is true; "yes" or "true" give def.
    return TryStrToInt(ReadString(section, key, QString()), v) ? v != 0 : def;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    TSection* s = FindSection(section);
    if (!s) {
        // Keep a blank line between the last section and the new one.
        if (!SectionList.empty() || !Preamble.empty()) {
            std::vector<TLine>& last = SectionList.empty() ? Preamble : SectionList.back().Lines;
            const bool endsBlank = !last.empty() && !last.back().Written && IsBlank(last.back().Raw);
            if (!endsBlank) {
                TLine blank;
                blank.Eol = NewLineEnd();
                last.push_back(std::move(blank));
            }
        }
        TSection added;
        added.Name = section;
        added.Added = true;
        SectionList.push_back(std::move(added));
        s = &SectionList.back();
    }
    for (TLine& l : s->Lines) {
        if (!l.Key.isEmpty() && SameName(l.Key, key)) {
            // An unchanged value keeps its line as it was read, bytes and spacing.
            if (l.Value == value) return;
            l.Value = value;
            l.Written = true;
            return;
        }
    }
    // A new key goes after the section's last non-blank line, before the blank lines that
    // separate it from the next section.
    size_t pos = s->Lines.size();
    // For Lines "a=1", "", "" this stops at pos 1, so the new key goes right after "a=1".
    while (pos > 0 && !s->Lines[pos - 1].Written && s->Lines[pos - 1].Key.isEmpty() &&
           IsBlank(s->Lines[pos - 1].Raw))
        --pos;
    TLine line;
    line.Key = key;
    line.Value = value;
    line.Eol = NewLineEnd();
    line.Written = true;
    s->Lines.insert(s->Lines.begin() + pos, std::move(line));
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    // Written as "1" or "0", which ReadBool reads back.
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Removes every section of that name, not only the first; blank lines before it stay.
void TIniFile::EraseSection(const QString& section) {
    for (auto it = SectionList.begin(); it != SectionList.end();) {
        if (SameName(it->Name, section))
            it = SectionList.erase(it);
        else
            ++it;
    }
}

void TIniFile::DeleteKey(const QString& section, const QString& key) {
    if (TSection* s = FindSection(section)) {
        for (auto it = s->Lines.begin(); it != s->Lines.end(); ++it) {
            if (!it->Key.isEmpty() && SameName(it->Key, key)) {
                // Only the first matching line is removed; a duplicate key stays.
                s->Lines.erase(it);
                return;
            }
        }
    }
}

bool TryStrToInt(const QString& text, int& value) {
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) {
        negative = t[i] == '-';
        ++i;
    }
    // An empty string or a lone sign such as "-" is refused.
    if (i >= t.size()) return false;
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c.unicode() - '0');
        // One past int's maximum is let through so that -2147483648 parses; the bound also keeps v
        // from overflowing.
        if (v > qint64(std::numeric_limits<int>::max()) + 1) return false;
    }
    if (negative) v = -v;
    // Here a positive 2147483648 is refused.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    value = int(v);
    return true;
}

int StrToInt(const QString& text, const QString& context) {
    int v = 0;
    // The message names `context` so the caller can say where the bad text came from.
    if (!TryStrToInt(text, v))
        throw EConvertError(QString("'%1' is not a valid integer value (%2)").arg(text, context));
    return v;
}

std::vector<int> SplitNumbers(const QString& value, const QString& context) {
    std::vector<int> numbers;
    // A blank value gives an empty list rather than an error.
    if (value.trimmed().isEmpty()) return numbers;
    // Split on '.': "3.4.5" gives 3, 4, 5, while "3..5" or a trailing '.' leaves an empty part,
    // and that part throws.
    const QStringList parts = value.split('.');
    numbers.reserve(parts.size());
    for (const QString& p : parts) {
        int v = 0;
        if (!TryStrToInt(p, v))
            throw EConvertError(QString("'%1' is not a valid integer value in the list '%2' (%3)")
                                    .arg(p, value, context));
        numbers.push_back(v);
    }
    return numbers;
}
