#pragma once
// Ordered INI files: read whole, sections and keys kept in file order, look-ups ignore letter
// case, and writing keeps every section and key that the editor does not know, in place.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class TIniFile {
public:
    TIniFile() = default;
    // Reads the whole file; a missing file reads as empty. A file that exists but cannot be
    // read throws EInOutError (so that a later save cannot overwrite what was never read).
    explicit TIniFile(const QString& path);
    void Load(const QString& path);
    // Writes the whole file through a save file; throws EInOutError when it cannot.
    void Save(const QString& path) const;
    void Save() const { Save(FileName); }

    QString FileName;

    QStringList Sections() const;                      // file order
    bool SectionExists(const QString& section) const;
    QStringList Keys(const QString& section) const;    // file order
    // Every key of a section with its value, in file order; a key named twice appears twice.
    std::vector<std::pair<QString, QString>> KeyValues(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal integer; a value that does not read as one gives `def`.
    int ReadInteger(const QString& section, const QString& key, int def) const;
    // Flags: any integer other than 0 is set; a value that is not a number gives `def`.
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // Replaces the value in place, or adds the key at the end of its section (a new section
    // goes at the end of the file).
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);   // "1" / "0"
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // The file's text as it would be saved.
    QByteArray ToBytes() const;

private:
    // Every line keeps its bytes as read: a line the editor does not write goes back to the file
    // exactly as it was, whatever its encoding or line end. Lines are read as UTF-8, a line that
    // is not valid UTF-8 as Latin-1 (so that its text can still be matched); lines the editor
    // writes are UTF-8.
    struct TLine {
        QString Key;        // empty for a comment or blank line kept verbatim
        QString Value;
        QByteArray Raw;     // the line's bytes as read, without its line end
        QByteArray Eol;     // its line end as read; empty for a last line without one
        bool Written = false;   // the editor changed the value: written as Key=Value
    };
    struct TSection {
        QString Name;
        QByteArray HeaderRaw;   // the header line as read
        QByteArray HeaderEol;
        bool Added = false;     // a section the editor added
        std::vector<TLine> Lines;
    };
    std::vector<TSection> SectionList;
    std::vector<TLine> Preamble;   // lines before the first section header
    bool CrLf = false;             // the file's first line ended in CR LF: new lines do too
    bool Utf8Bom = false;

    QByteArray NewLineEnd() const { return CrLf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n"); }
    const TSection* FindSection(const QString& section) const;
    TSection* FindSection(const QString& section);
};

// Strict decimal integer; throws EConvertError naming `context` and the text.
int StrToInt(const QString& text, const QString& context);
// Parses a decimal integer (surrounding blanks allowed); returns false when the text is not one.
bool TryStrToInt(const QString& text, int& value);
// A list of numbers separated by full stops ("2.2.10.11"); an empty value is an empty list.
// Every element must be a decimal integer, else EConvertError naming `context`.
std::vector<int> SplitNumbers(const QString& value, const QString& context);
