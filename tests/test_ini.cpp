// The ordered INI file: reading in file order, numbers and flags, lists, and writing that keeps
// what the editor does not know.
#include "_errors.h"
#include "_ini.h"
#include "raw_archive.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The bytes of a literal, NUL bytes included.
template <size_t N>
QByteArray Bytes(const char (&text)[N]) {
    // N counts the literal's terminating NUL, so dropping one byte keeps any NUL bytes inside the
    // text, which strlen would cut off; Bytes("a\0b") gives 3 bytes.
    return QByteArray(text, qsizetype(N - 1));
}

// Each test gets its own temporary folder, which QTemporaryDir deletes when the test ends, so
// files from one test never reach another.
struct IniTest : ::testing::Test {
    QTemporaryDir Dir;
    QString Path(const QString& name = "test.ini") const { return Dir.path() + '/' + name; }
    // The raw bytes go to disk first and TIniFile parses them from there, so every test reads
    // exactly the bytes it wrote.
    TIniFile Write(const QByteArray& text, const QString& name = "test.ini") {
        raw::WriteFile(Path(name), text);
        return TIniFile(Path(name));
    }
};

TEST_F(IniTest, SectionsAndKeysInFileOrderWithCaseInsensitiveLookups) {
    // The lines mix CRLF, a comment before any section, spaces around key and value, a value
    // holding '=', a '#' line and a line without '='. Only "b", "a" and "key" become keys,
    // trimmed, and a value runs from the first '=' on.
    TIniFile ini = Write("; header comment\r\n[Zeta]\r\nb=2\r\n a = 1 \r\n\r\n[alpha]\r\n"
                         "key=value with = sign\r\n# comment=not a key\r\nno equals sign\r\n");
    // Sections keep their spelling and file order, not sorted: "Zeta" comes before "alpha".
    EXPECT_EQ(ini.Sections(), QStringList({"Zeta", "alpha"}));
    EXPECT_EQ(ini.Keys("zeta"), QStringList({"b", "a"}));
    EXPECT_EQ(ini.Keys("ALPHA"), QStringList({"key"}));
    // Section and key lookups ignore case; a missing key or section gives back the default.
    EXPECT_EQ(ini.ReadString("ZETA", "A", "def"), "1");
    EXPECT_EQ(ini.ReadString("alpha", "KEY", "def"), "value with = sign");
    EXPECT_EQ(ini.ReadString("alpha", "missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("nosection", "a", "def"), "def");
    EXPECT_TRUE(ini.SectionExists("Alpha"));
    EXPECT_TRUE(ini.ValueExists("zeta", "B"));
    EXPECT_FALSE(ini.ValueExists("zeta", "c"));
}

TEST_F(IniTest, DuplicateKeysAreListedTwiceAndTheFirstIsRead) {
    // "k" and "K" differ only in case, so both count as the same key.
    TIniFile ini = Write("[S]\nk=1\nother=x\nK=2\n");
    // KeyValues lists every line in file order, the duplicate included, while ReadInteger takes
    // the first match (1), not the last.
    const auto pairs = ini.KeyValues("s");
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[2].first, "K");
    EXPECT_EQ(pairs[2].second, "2");
    EXPECT_EQ(ini.ReadInteger("S", "k", 0), 1);
}

TEST_F(IniTest, IntegersAndFlagsFallBackToTheDefault) {
    struct Case {
        const char* Text;
        int Integer;   // ReadInteger with default 77
        int Flag;      // ReadBool with default true: 1 set, 0 clear
    };
    // Only a decimal number with an optional sign and surrounding spaces reads as an integer; hex,
    // '$', fractions, trailing letters, an empty value, a lone sign and numbers beyond int all
    // give the default 77. The lowest int is written as -2147483647 - 1 because 2147483648 does
    // not fit an int literal.
    const Case cases[] = {
        {"12", 12, 1},           {" -3 ", -3, 1},       {"+5", 5, 1},   {"0", 0, 0},
        {"2", 2, 1},             {"abc", 77, 1},        {"", 77, 1},    {"12x", 77, 1},
        {"1.5", 77, 1},          {"$10", 77, 1},        {"0x10", 77, 1}, {"99999999999", 77, 1},
        {"-2147483648", -2147483647 - 1, 1},            {"-", 77, 1},
    };
    for (const Case& c : cases) {
        TIniFile ini = Write(QByteArray("[S]\nk=") + c.Text + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "k", 77), c.Integer) << c.Text;
        // Here "0" is the only text that reads as false.
        EXPECT_EQ(ini.ReadBool("S", "k", true), c.Flag != 0) << c.Text;
        EXPECT_FALSE(ini.ReadBool("S", "missing", false));
    }
}

TEST_F(IniTest, SplitNumbersReadsFullStopListsStrictly) {
    // Numbers are split at full stops, and spaces around a number are allowed ("-1. 4"); an empty
    // string gives an empty list.
    EXPECT_EQ(SplitNumbers("3.2.1.2.3.4.5.6", "ctx"), std::vector<int>({3, 2, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(SplitNumbers("300", "ctx"), std::vector<int>({300}));
    EXPECT_EQ(SplitNumbers("-1. 4", "ctx"), std::vector<int>({-1, 4}));
    EXPECT_TRUE(SplitNumbers("", "ctx").empty());
    for (const char* bad : {"1..2", "1.x", "12.", ".5", "a"}) {
        try {
            // An empty piece, a leading or trailing stop, or a non-digit throws EConvertError
            // whose message carries the context string as given.
            SplitNumbers(bad, "my.ini, section Tiles, key Background");
            ADD_FAILURE() << bad << " was accepted";
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message.contains("my.ini, section Tiles, key Background")) << e.what();
        }
    }
    // StrToInt allows a leading space but throws on a trailing letter.
    EXPECT_THROW(StrToInt("4a", "ctx"), EConvertError);
    EXPECT_EQ(StrToInt(" 42", "ctx"), 42);
}

TEST_F(IniTest, WritingKeepsUnknownSectionsKeysAndCommentsInPlace) {
    const QByteArray original =
        "; kept\r\n[Preferences]\r\nUnknown = keep me\r\nAlwaysAskOnQuit=1\r\n\r\n"
        "[Mine]\r\nx=1\r\n\r\n[Paths]\r\nGameFolder=/old/\r\n";
    TIniFile ini = Write(original);
    ini.WriteBool("preferences", "AlwaysAskOnQuit", false);     // in place, in its own spelling
    ini.WriteString("Preferences", "DosboxParameters", "-c x");  // new key: end of its section
    ini.WriteString("Paths", "GameFolder", "/new/");
    ini.WriteInteger("GUI", "MainWindow.Left", -5);              // new section: end of file
    ini.Save();
    // New lines follow the file's CRLF ends; the new key goes after the section's last key and
    // before its blank line, and the new section comes after a blank line at the end.
    EXPECT_EQ(raw::ReadFile(Path()),
              QByteArray("; kept\r\n[Preferences]\r\nUnknown = keep me\r\nAlwaysAskOnQuit=0\r\n"
                         "DosboxParameters=-c x\r\n\r\n[Mine]\r\nx=1\r\n\r\n[Paths]\r\n"
                         "GameFolder=/new/\r\n\r\n[GUI]\r\nMainWindow.Left=-5\r\n"));
}

TEST_F(IniTest, UntouchedFileIsWrittenBackByteForByte) {
    const QByteArray cases[] = {
        // Unix line ends, odd spacing, a line without '=', and bytes that are not UTF-8.
        Bytes("top=1\n[A]\n  k  =  v  \nloose line\n[B]\nname=Caf\xe9\n"),
        // Mixed line ends, no line end after the last line.
        Bytes("[A]\r\nk=1\nj=2\r\n\r\n[B]\nx=\xd0\x98\xe9"),
        // A byte order mark, a lone CR inside a line, NUL bytes.
        Bytes("\xEF\xBB\xBF[A]\nk=a\rb\n[\x00]\n\x00=\x00\n"),
        Bytes(""),
        Bytes("\n\n"),
    };
    for (const QByteArray& original : cases) {
        TIniFile ini = Write(original);
        // Writing a key's own value changes nothing either.
        for (const QString& section : ini.Sections())
            for (const auto& [key, value] : ini.KeyValues(section)) ini.WriteString(section, key, value);
        // Both the in-memory bytes and the saved file are compared with the original.
        EXPECT_EQ(ini.ToBytes(), original) << original.toStdString();
        ini.Save();
        EXPECT_EQ(raw::ReadFile(Path()), original);
    }
    TIniFile ini = Write("top=1\n[B]\nname=Caf\xe9\n");
    // A line that is not valid UTF-8 is read as Latin-1, so byte E9 gives the e with acute accent.
    EXPECT_EQ(ini.ReadString("B", "name", ""), QString::fromLatin1("Caf\xe9"));
}

// A file that is not UTF-8 (one line in an old code page) keeps that line's bytes; the lines that
// are UTF-8 read as UTF-8, and what the editor writes is UTF-8, so a Cyrillic folder name never
// turns into question marks.
TEST_F(IniTest, LinesKeepTheirOwnEncodingAndWrittenValuesAreUtf8) {
    const QByteArray original =
        "; \xc7\xe0\xec\xe5\xf2\xea\xe0 (cp1251)\r\n[Paths]\r\nGameFolder=/home/\xd0\x98\xd0\xb3\xd1\x80\xd1\x8b/\r\n"
        "Old=\xc8\xe3\xf0\xfb\r\n";
    TIniFile ini = Write(original);
    EXPECT_EQ(ini.ReadString("Paths", "GameFolder", ""), QString::fromUtf8("/home/Игры/"));
    ini.WriteString("Paths", "DosboxPath", QString::fromUtf8("/opt/Игры/dosbox"));
    // Overwriting the value of "Old" replaces its bytes with UTF-8, whatever encoding the line had
    // before.
    ini.WriteString("Paths", "Old", QString::fromUtf8("Ё"));
    ini.Save();
    EXPECT_EQ(raw::ReadFile(Path()),
              QByteArray("; \xc7\xe0\xec\xe5\xf2\xea\xe0 (cp1251)\r\n[Paths]\r\n"
                         "GameFolder=/home/\xd0\x98\xd0\xb3\xd1\x80\xd1\x8b/\r\nOld=\xd0\x81\r\n"
                         "DosboxPath=/opt/\xd0\x98\xd0\xb3\xd1\x80\xd1\x8b/dosbox\r\n"));
    // Reading the saved file again shows the added value comes back as the same text.
    const TIniFile again(Path());
    EXPECT_EQ(again.ReadString("Paths", "DosboxPath", ""), QString::fromUtf8("/opt/Игры/dosbox"));
}

TEST_F(IniTest, AKeyAddedAfterALastLineWithoutLineEndStartsALineOfItsOwn) {
    // The last line has no line end.
    TIniFile ini = Write("[A]\nk=1");
    ini.WriteString("A", "j", "2");
    ini.WriteString("B", "x", "3");
    // A '\n' is put after "k=1" first, so the new key does not join that line; new lines use LF
    // because the file does.
    EXPECT_EQ(ini.ToBytes(), QByteArray("[A]\nk=1\nj=2\n\n[B]\nx=3\n"));
}

TEST_F(IniTest, EraseSectionAndDeleteKey) {
    TIniFile ini = Write("[Keep]\na=1\nb=2\n[Drop]\nx=1\n[Keep2]\nc=3\n");
    // EraseSection ignores case and removes the header with all its keys, while DeleteKey removes
    // only the one line.
    ini.EraseSection("drop");
    ini.DeleteKey("Keep", "A");
    // Writing into an erased section creates it again at the end of the file, not where it was.
    ini.WriteString("Drop", "1", "2.2");
    ini.Save();
    EXPECT_EQ(raw::ReadFile(Path()), QByteArray("[Keep]\nb=2\n[Keep2]\nc=3\n\n[Drop]\n1=2.2\n"));
}

TEST_F(IniTest, MissingFileReadsAsEmptyAndIsCreatedOnSave) {
    TIniFile ini(Path("absent.ini"));
    EXPECT_TRUE(ini.Sections().isEmpty());
    EXPECT_EQ(ini.ReadInteger("S", "k", 9), 9);
    ini.WriteString("S", "k", "v");
    ini.Save();
    // A file that did not exist is written with LF line ends.
    EXPECT_EQ(raw::ReadFile(Path("absent.ini")), QByteArray("[S]\nk=v\n"));
}

TEST_F(IniTest, SaveFailuresNameTheFileAndLeaveItAsItWas) {
    // A TIniFile made without a path is saved to the path passed to Save.
    TIniFile ini;
    ini.WriteString("S", "k", "v");
    const QString noFolder = Path("missing/dir/x.ini");
    try {
        ini.Save(noFolder);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const EInOutError& e) {
        // The failure is an EInOutError whose message names the path it could not write.
        EXPECT_TRUE(e.Message.contains(noFolder)) << e.what();
    }

    const QByteArray original = "[S]\nk=old\n";
    raw::WriteFile(Path("ro.ini"), original);
    QFile::setPermissions(Path("ro.ini"), QFile::ReadOwner | QFile::ReadUser);
    TIniFile ro(Path("ro.ini"));
    ro.WriteString("S", "k", "new");
    // Saving over a read-only file throws, and the file keeps its old bytes.
    EXPECT_THROW(ro.Save(), EInOutError);
    EXPECT_EQ(raw::ReadFile(Path("ro.ini")), original);
}

}  // namespace
