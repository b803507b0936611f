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
    struct TLine {
        QString Key;     // empty for a comment or blank line kept verbatim
        QString Value;
        QString Raw;     // the line as read
        bool Written = false;   // the editor set the value: written as Key=Value
    };
    struct TSection {
        QString Name;
        QString HeaderRaw;   // the header line as read
        bool Added = false;  // a section the editor added
        std::vector<TLine> Lines;
    };
    std::vector<TSection> SectionList;
    std::vector<TLine> Preamble;   // lines before the first section header
    bool CrLf = false;             // the file used DOS line ends
    bool Utf8Bom = false;
    bool Latin1 = false;           // the file was not valid UTF-8: written back the same way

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
