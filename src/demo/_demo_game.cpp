// The demo game's files besides the archive: the save-game file DATA.DAT and the stand-in game
// program QUORBEL.EXE, and the function that writes the whole demo game folder.
#include "_demo.h"
#include "_errors.h"
#include <QDir>
#include <QHash>
#include <stdexcept>
#include <vector>

namespace {

void PutU16(QByteArray& b, int at, uint16_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

// Save-game names are stored one byte per letter, the letter's code minus 39 (A = 26).
void PutName(QByteArray& b, int at, const char* name) {
    for (int i = 0; name[i]; ++i) b[at + i] = char(name[i] - 39);
}

// ---- a tiny 16-bit code emitter: instruction bytes are written out by hand below; it only
// keeps track of the labels so that offsets and jumps need no counting. ----

class TCode {
public:
    QByteArray Bytes;

    void Op(std::initializer_list<int> bytes) {
        for (int b : bytes) Bytes.append(char(b));
    }
    void Label(const char* name) { Labels[name] = int(Bytes.size()); }
    // A 16-bit address (offset from the start of the program image) of label + add.
    void Addr(const char* name, int add = 0) {
        Fixups.push_back({int(Bytes.size()), name, add, 0});
        Op({0, 0});
    }
    // Relative displacements: 8-bit for short jumps, 16-bit for calls.
    void Rel8(const char* name) {
        Fixups.push_back({int(Bytes.size()), name, 0, 1});
        Op({0});
    }
    void Rel16(const char* name) {
        Fixups.push_back({int(Bytes.size()), name, 0, 2});
        Op({0, 0});
    }
    void Text(const char* s) { Bytes.append(s); }

    void Resolve() {
        for (const TFixup& f : Fixups) {
            auto it = Labels.constFind(f.Name);
            if (it == Labels.constEnd()) throw std::logic_error("undefined label");
            int target = it.value() + f.Add;
            if (f.Kind == 0) {
                PutU16(Bytes, f.At, uint16_t(target));
            } else if (f.Kind == 1) {
                int d = target - (f.At + 1);
                if (d < -128 || d > 127) throw std::logic_error("short jump out of range");
                Bytes[f.At] = char(d);
            } else {
                PutU16(Bytes, f.At, uint16_t(target - (f.At + 2)));
            }
        }
    }

private:
    struct TFixup {
        int At;
        QString Name;
        int Add;
        int Kind;   // 0 address, 1 rel8, 2 rel16
    };
    QHash<QString, int> Labels;
    std::vector<TFixup> Fixups;
};

}  // namespace

QByteArray DemoSaveGameFile() {
    QByteArray d(1000, '\0');
    // Record 0 (654 bytes): a saved game "DEMO" on the world map, moderate, level group 0.
    PutName(d, 0, "DEMO");
    PutU16(d, 24, 16 * 8);    // world-map position
    PutU16(d, 26, 16 * 7);
    PutU16(d, 28, 0);         // difficulty - 1
    PutU16(d, 30, 2350);      // score, low and high word
    PutU16(d, 32, 0);
    PutU16(d, 34, 0);         // level group
    PutU16(d, 36, 9);         // levels per group
    d[65] = 3;                // lives
    d[66] = 4;                // health
    d[67] = 1;                // keys: yellow
    for (int i = 0; i < 6; ++i) d[103 + i] = char(255);
    for (int l = 0; l < 3; ++l) d[109 + l] = 1;   // levels finished
    for (int i = 200; i < 654; i += 2) PutU16(d, i, uint16_t((i * 13) & 0x3FF));
    // High-score table: 10 entries of an 8-byte name and a 32-bit score.
    const char* names[10] = {"QUORBEL", "ZAPPER", "MIRA", "JUMPER", "KEEN", "ROBO", "TESS", "ACE",
                             "NOVA", "PIXEL"};
    for (int k = 0; k < 10; ++k) {
        int at = 654 + 12 * k;
        PutName(d, at, names[k]);
        PutU16(d, at + 8, uint16_t(50000 - 4500 * k));
    }
    // Options: sound, music, joystick, speed.
    d[800] = 1;
    d[801] = 1;
    d[802] = 0;
    d[803] = 2;
    return d;
}

// The stand-in game program: a DOS "MZ" executable of one code segment that holds its data too.
// It prints a line, opens DATA.DAT, shows the first saved game's name, level group, difficulty and
// world-map position, waits for a key (unless it was given any command-line argument) and ends.
QByteArray DemoGameProgram() {
    TCode c;
    // On entry DS = ES = the program segment prefix; its byte 80h is the length of the command tail.
    c.Op({0x26, 0xA0, 0x80, 0x00});   // mov al, es:[0080h]
    c.Op({0x0E});                     // push cs
    c.Op({0x1F});                     // pop ds          ; data lives in the code segment
    c.Op({0xA2}); c.Addr("nowait");   // mov [nowait], al
    c.Op({0xBA}); c.Addr("title");    // mov dx, title
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Op({0xBA}); c.Addr("fname");    // mov dx, fname
    c.Op({0xB8, 0x00, 0x3D});         // mov ax, 3D00h   ; open for reading
    c.Op({0xCD, 0x21});               // int 21h
    c.Op({0x73, 0x03});               // jnc +3          ; (8086 has no long conditional jumps)
    c.Op({0xE9}); c.Rel16("nodata");  // jmp nodata
    c.Op({0x89, 0xC3});               // mov bx, ax      ; handle
    c.Op({0xB4, 0x3F});               // mov ah, 3Fh     ; read
    c.Op({0xB9, 38, 0x00});           // mov cx, 38
    c.Op({0xBA}); c.Addr("buf");      // mov dx, buf
    c.Op({0xCD, 0x21});               // int 21h
    c.Op({0x89, 0xC6});               // mov si, ax      ; bytes read
    c.Op({0x19, 0xFF});               // sbb di, di      ; -1 when the read failed
    c.Op({0xB4, 0x3E});               // mov ah, 3Eh     ; close
    c.Op({0xCD, 0x21});               // int 21h
    c.Op({0x85, 0xFF});               // test di, di
    c.Op({0x74, 0x03});               // jz +3
    c.Op({0xE9}); c.Rel16("nodata");  // jmp nodata
    c.Op({0x83, 0xFE, 38});           // cmp si, 38
    c.Op({0x73, 0x03});               // jae +3
    c.Op({0xE9}); c.Rel16("nodata");  // jmp nodata
    c.Op({0xBE}); c.Addr("buf");      // mov si, buf
    c.Op({0xBF}); c.Addr("name");     // mov di, name
    c.Op({0xB9, 0x07, 0x00});         // mov cx, 7
    c.Label("nameloop");
    c.Op({0xAC});                     // lodsb
    c.Op({0x84, 0xC0});               // test al, al
    c.Op({0x74}); c.Rel8("blank");    // jz blank
    c.Op({0x04, 39});                 // add al, 39      ; stored letters are code - 39
    c.Op({0xEB}); c.Rel8("store");    // jmp short store
    c.Label("blank");
    c.Op({0xB0, 0x20});               // mov al, ' '
    c.Label("store");
    c.Op({0x88, 0x05});               // mov [di], al
    c.Op({0x47});                     // inc di
    c.Op({0xE2}); c.Rel8("nameloop"); // loop nameloop
    c.Op({0xBA}); c.Addr("msgname");  // mov dx, msgname
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Op({0xBA}); c.Addr("msggroup"); // mov dx, msggroup
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Op({0xA1}); c.Addr("buf", 34);  // mov ax, [buf+34] ; level group
    c.Op({0xE8}); c.Rel16("printnum");// call printnum
    c.Op({0xBA}); c.Addr("msgdiff");  // mov dx, msgdiff
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Op({0xA1}); c.Addr("buf", 28);  // mov ax, [buf+28] ; difficulty - 1
    c.Op({0xBA}); c.Addr("easy");     // mov dx, easy
    c.Op({0x83, 0xF8, 0xFF});         // cmp ax, -1
    c.Op({0x74}); c.Rel8("pdiff");    // je pdiff
    c.Op({0xBA}); c.Addr("moderate"); // mov dx, moderate
    c.Op({0x85, 0xC0});               // test ax, ax
    c.Op({0x74}); c.Rel8("pdiff");    // jz pdiff
    c.Op({0xBA}); c.Addr("hard");     // mov dx, hard
    c.Op({0x83, 0xF8, 0x01});         // cmp ax, 1
    c.Op({0x74}); c.Rel8("pdiff");    // je pdiff
    c.Op({0xBA}); c.Addr("other");    // mov dx, other
    c.Label("pdiff");
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Op({0xBA}); c.Addr("msgpos");   // mov dx, msgpos
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Op({0xA1}); c.Addr("buf", 24);  // mov ax, [buf+24] ; finish x
    c.Op({0xE8}); c.Rel16("printnum");// call printnum
    c.Op({0xBA}); c.Addr("comma");    // mov dx, comma
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Op({0xA1}); c.Addr("buf", 26);  // mov ax, [buf+26] ; finish y
    c.Op({0xE8}); c.Rel16("printnum");// call printnum
    c.Op({0xBA}); c.Addr("crlf");     // mov dx, crlf
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Op({0xEB}); c.Rel8("wait");     // jmp short wait
    c.Label("nodata");
    c.Op({0xBA}); c.Addr("msgnodata");// mov dx, msgnodata
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Label("wait");
    c.Op({0x80, 0x3E}); c.Addr("nowait"); c.Op({0x00});   // cmp byte [nowait], 0
    c.Op({0x75}); c.Rel8("exit");     // jne exit
    c.Op({0xBA}); c.Addr("msgkey");   // mov dx, msgkey
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Op({0xB4, 0x00});               // mov ah, 0       ; wait for a key
    c.Op({0xCD, 0x16});               // int 16h
    c.Label("exit");
    c.Op({0xB8, 0x00, 0x4C});         // mov ax, 4C00h   ; end with status 0
    c.Op({0xCD, 0x21});               // int 21h

    c.Label("puts");                  // prints the '$'-terminated text at ds:dx
    c.Op({0xB4, 0x09});               // mov ah, 09h
    c.Op({0xCD, 0x21});               // int 21h
    c.Op({0xC3});                     // ret

    c.Label("printnum");              // prints ax in decimal
    c.Op({0xBB, 0x0A, 0x00});         // mov bx, 10
    c.Op({0x31, 0xC9});               // xor cx, cx
    c.Label("digits");
    c.Op({0x31, 0xD2});               // xor dx, dx
    c.Op({0xF7, 0xF3});               // div bx
    c.Op({0x52});                     // push dx
    c.Op({0x41});                     // inc cx
    c.Op({0x85, 0xC0});               // test ax, ax
    c.Op({0x75}); c.Rel8("digits");   // jnz digits
    c.Label("print");
    c.Op({0x5A});                     // pop dx
    c.Op({0x80, 0xC2, 0x30});         // add dl, '0'
    c.Op({0xB4, 0x02});               // mov ah, 02h
    c.Op({0xCD, 0x21});               // int 21h
    c.Op({0xE2}); c.Rel8("print");    // loop print
    c.Op({0xC3});                     // ret

    c.Label("title");
    c.Text("Quorbel demo: level test launched\r\n$");
    c.Label("fname");
    c.Text("DATA.DAT");
    c.Op({0});
    c.Label("msgname");
    c.Text("Saved game: ");
    c.Label("name");
    c.Text("       \r\n$");
    c.Label("msggroup");
    c.Text("Level group: $");
    c.Label("msgdiff");
    c.Text("\r\nDifficulty: $");
    c.Label("easy");
    c.Text("easy$");
    c.Label("moderate");
    c.Text("moderate$");
    c.Label("hard");
    c.Text("hard$");
    c.Label("other");
    c.Text("unknown$");
    c.Label("msgpos");
    c.Text("\r\nWorld map position: $");
    c.Label("comma");
    c.Text(", $");
    c.Label("crlf");
    c.Text("\r\n$");
    c.Label("msgnodata");
    c.Text("DATA.DAT is missing or too short.\r\n$");
    c.Label("msgkey");
    c.Text("Press any key to return to the editor.\r\n$");
    c.Label("nowait");
    c.Op({0});
    c.Label("buf");
    c.Bytes.append(QByteArray(38, '\0'));
    c.Resolve();

    // The MZ header: 32 bytes (2 paragraphs), no relocations, entry at 0:0 of the image, a stack
    // of 512 bytes in the paragraphs after the image.
    const int imageSize = int(c.Bytes.size());
    const int fileSize = 32 + imageSize;
    const int imageParagraphs = (imageSize + 15) / 16;
    QByteArray h(32, '\0');
    h[0] = 'M';
    h[1] = 'Z';
    PutU16(h, 2, uint16_t(fileSize % 512));         // bytes in the last page
    PutU16(h, 4, uint16_t((fileSize + 511) / 512)); // pages
    PutU16(h, 6, 0);                                // relocations
    PutU16(h, 8, 2);                                // header paragraphs
    PutU16(h, 10, 0x21);                            // extra paragraphs needed: the stack
    PutU16(h, 12, 0xFFFF);                          // extra paragraphs wanted
    PutU16(h, 14, uint16_t(imageParagraphs));       // SS, relative to the image
    PutU16(h, 16, 0x200);                           // SP
    PutU16(h, 18, 0);                               // checksum
    PutU16(h, 20, 0);                               // IP
    PutU16(h, 22, 0);                               // CS, relative to the image
    PutU16(h, 24, 0x1C);                            // relocation table offset
    PutU16(h, 26, 0);                               // overlay
    return h + c.Bytes;
}

TDemoGame BuildDemoGame() {
    return {DemoGameDescription().BuildArchive(), DemoSaveGameFile(), DemoGameProgram()};
}

void WriteDemoGame(const QString& folder) {
    TDemoGame g = BuildDemoGame();
    QDir dir(folder);
    WriteWholeFile(dir.filePath("QUORBEL.LBR"), g.Archive);
    WriteWholeFile(dir.filePath("DATA.DAT"), g.SaveGame);
    WriteWholeFile(dir.filePath("QUORBEL.EXE"), g.Program);
}
