// The demo game's files besides the archive: the save-game file DATA.DAT and the stand-in game
// program QUORBEL.EXE, and the function that writes the whole demo game folder.
#include "_demo.h"
#include "_errors.h"
#include <QDir>
#include <QHash>
#include <cstddef>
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
    // A 16-bit number, low byte first (an immediate operand).
    void Word(int v) { Op({v & 0xFF, (v >> 8) & 0xFF}); }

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

// The part of the stand-in program that finds the level it was handed. The game knows a level by
// its place in the archive: level L is archive entry DemoFirstLevelEntry + L, and a saved game
// names a level group (levels 9 g to 9 g + 8) and the world-map position where the player
// stands. The level played is the first of the group (among the entries that the archive has)
// whose finish position is that world-map position. The code opens QUORBEL.LBR, finds that
// level, and prints its number and its start: the first object slot of type 0, its position in
// level pixels and the cell of its top-left corner. It runs after the saved game was printed,
// with the save's first 38 bytes at `buf`, and ends with a jump to `wait`. File offsets are
// 32-bit numbers in dx:ax (high word in dx).
void FindLevel(TCode& c) {
    static_assert(MaxObjects < 256, "the slot counter is a byte");
    static_assert(size_t(3) * MaxMapWidth * MaxMapHeight < 0x20000, "3 * width * height needs 17 bits");
    static_assert(offsetof(TLevelBlock, FinishY) == offsetof(TLevelBlock, FinishX) + 2);
    static_assert(offsetof(TMapObject, ObjType) == 0 && offsetof(TMapObject, X) == 2 &&
                  offsetof(TMapObject, Y) == 4);
    const int finishAt = int(offsetof(TLevelBlock, FinishX));
    const int objectsAt = int(offsetof(TLevelBlock, Objects));
    const int slotSize = int(sizeof(TMapObject));

    c.Op({0xBA}); c.Addr("lbrname");  // mov dx, lbrname
    c.Op({0xB8, 0x00, 0x3D});         // mov ax, 3D00h   ; open for reading
    c.Op({0xCD, 0x21});               // int 21h
    c.Op({0x73, 0x03});               // jnc +3
    c.Op({0xE9}); c.Rel16("nolbr");   // jmp nolbr
    c.Op({0xA3}); c.Addr("handle");   // mov [handle], ax
    c.Op({0x31, 0xC0});               // xor ax, ax
    c.Op({0x31, 0xD2});               // xor dx, dx      ; offset 0: the entry count
    c.Op({0xB9, 0x02, 0x00});         // mov cx, 2
    c.Op({0xBE}); c.Addr("count");    // mov si, count
    c.Op({0xE8}); c.Rel16("readat");  // call readat
    c.Op({0x73, 0x03});               // jnc +3
    c.Op({0xE9}); c.Rel16("badlbr");  // jmp badlbr
    // The group's first level, 9 * group, and its archive entry.
    c.Op({0xA1}); c.Addr("buf", 34);  // mov ax, [buf+34] ; level group
    c.Op({0xB9, 0x09, 0x00});         // mov cx, 9
    c.Op({0xF7, 0xE1});               // mul cx          ; dx:ax = 9 * group
    c.Op({0xA3}); c.Addr("level");    // mov [level], ax
    c.Op({0x05}); c.Word(DemoFirstLevelEntry);   // add ax, DemoFirstLevelEntry
    c.Op({0x83, 0xD2, 0x00});         // adc dx, 0
    c.Op({0xA3}); c.Addr("entry");    // mov [entry], ax
    c.Op({0x85, 0xD2});               // test dx, dx     ; beyond entry 65535: no such entry
    c.Op({0x74, 0x03});               // jz +3
    c.Op({0xE9}); c.Rel16("nolevel"); // jmp nolevel
    c.Op({0xC6, 0x06}); c.Addr("left"); c.Op({9});   // mov byte [left], 9 ; levels in a group

    c.Label("scan");                  // looks at level [level], archive entry [entry]
    c.Op({0xA1}); c.Addr("entry");    // mov ax, [entry]
    c.Op({0x3B, 0x06}); c.Addr("count");   // cmp ax, [count]
    c.Op({0x72, 0x03});               // jb +3
    c.Op({0xE9}); c.Rel16("nolevel"); // jmp nolevel     ; the archive ends before this entry
    c.Op({0xBA, 0x06, 0x00});         // mov dx, 6
    c.Op({0xF7, 0xE2});               // mul dx          ; dx:ax = 6 * entry
    c.Op({0x05, 0x04, 0x00});         // add ax, 4       ; the offset field of its table entry
    c.Op({0x83, 0xD2, 0x00});         // adc dx, 0       ; (at 2 + 6 * entry + 2)
    c.Op({0xB9, 0x04, 0x00});         // mov cx, 4
    c.Op({0xBE}); c.Addr("rec");      // mov si, rec
    c.Op({0xE8}); c.Rel16("readat");  // call readat     ; rec = where the record begins
    c.Op({0x73, 0x03});               // jnc +3
    c.Op({0xE9}); c.Rel16("badlbr");  // jmp badlbr      ; the entry table is cut short
    c.Op({0xA1}); c.Addr("rec");      // mov ax, [rec]
    c.Op({0x8B, 0x16}); c.Addr("rec", 2);  // mov dx, [rec+2]
    c.Op({0xB9, 0x04, 0x00});         // mov cx, 4
    c.Op({0xBE}); c.Addr("io");       // mov si, io
    c.Op({0xE8}); c.Rel16("readat");  // call readat     ; height and width
    c.Op({0x72}); c.Rel8("next");     // jc next         ; past the end of the file: no level
    // A level is 1 to MaxMapHeight rows high and 1 to MaxMapWidth columns wide; an entry of
    // another size is not a level.
    c.Op({0xA1}); c.Addr("io");       // mov ax, [io]    ; height
    c.Op({0x48});                     // dec ax          ; 0 becomes 65535
    c.Op({0x3D}); c.Word(MaxMapHeight - 1);   // cmp ax, MaxMapHeight - 1
    c.Op({0x77}); c.Rel8("next");     // ja next
    c.Op({0xA1}); c.Addr("io", 2);    // mov ax, [io+2]  ; width
    c.Op({0x48});                     // dec ax
    c.Op({0x3D}); c.Word(MaxMapWidth - 1);    // cmp ax, MaxMapWidth - 1
    c.Op({0x77}); c.Rel8("next");     // ja next
    // The level block follows the size and the two planes: at rec + 4 + 3 * width * height.
    c.Op({0xA1}); c.Addr("io", 2);    // mov ax, [io+2]
    c.Op({0xF7, 0x26}); c.Addr("io"); // mul word [io]   ; dx:ax = width * height (dx is 0)
    c.Op({0x89, 0xC1});               // mov cx, ax
    c.Op({0xD1, 0xE0});               // shl ax, 1
    c.Op({0xD1, 0xD2});               // rcl dx, 1       ; dx:ax = 2 * width * height
    c.Op({0x01, 0xC8});               // add ax, cx
    c.Op({0x83, 0xD2, 0x00});         // adc dx, 0       ; dx:ax = 3 * width * height
    c.Op({0x05, 0x04, 0x00});         // add ax, 4
    c.Op({0x83, 0xD2, 0x00});         // adc dx, 0
    c.Op({0x03, 0x06}); c.Addr("rec");     // add ax, [rec]
    c.Op({0x13, 0x16}); c.Addr("rec", 2);  // adc dx, [rec+2]
    c.Op({0xA3}); c.Addr("blk");      // mov [blk], ax
    c.Op({0x89, 0x16}); c.Addr("blk", 2);  // mov [blk+2], dx
    c.Op({0x05}); c.Word(finishAt);   // add ax, offset of FinishX in the block
    c.Op({0x83, 0xD2, 0x00});         // adc dx, 0
    c.Op({0xB9, 0x04, 0x00});         // mov cx, 4
    c.Op({0xBE}); c.Addr("io");       // mov si, io
    c.Op({0xE8}); c.Rel16("readat");  // call readat     ; FinishX, FinishY
    c.Op({0x72}); c.Rel8("next");     // jc next
    c.Op({0xA1}); c.Addr("io");       // mov ax, [io]
    c.Op({0x3B, 0x06}); c.Addr("buf", 24); // cmp ax, [buf+24] ; the save's world-map x
    c.Op({0x75}); c.Rel8("next");     // jne next
    c.Op({0xA1}); c.Addr("io", 2);    // mov ax, [io+2]
    c.Op({0x3B, 0x06}); c.Addr("buf", 26); // cmp ax, [buf+26] ; and y
    c.Op({0x75}); c.Rel8("next");     // jne next
    c.Op({0xEB}); c.Rel8("found");    // jmp short found
    c.Label("next");
    c.Op({0xFF, 0x06}); c.Addr("entry");   // inc word [entry]
    c.Op({0xFF, 0x06}); c.Addr("level");   // inc word [level]
    c.Op({0xFE, 0x0E}); c.Addr("left");    // dec byte [left]
    c.Op({0x74, 0x03});               // jz +3
    c.Op({0xE9}); c.Rel16("scan");    // jmp scan
    c.Label("nolevel");
    c.Op({0xBA}); c.Addr("msgnolevel");    // mov dx, msgnolevel
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Op({0xE9}); c.Rel16("closelbr");// jmp closelbr

    c.Label("found");
    c.Op({0xBA}); c.Addr("msglevel"); // mov dx, msglevel
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Op({0xA1}); c.Addr("level");    // mov ax, [level]
    c.Op({0xE8}); c.Rel16("printnum");// call printnum
    c.Op({0xBA}); c.Addr("crlf");     // mov dx, crlf
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    // The object slots, one after the other from the block's Objects; the first of type 0 is the
    // player's start.
    c.Op({0xA1}); c.Addr("blk");      // mov ax, [blk]
    c.Op({0x8B, 0x16}); c.Addr("blk", 2);  // mov dx, [blk+2]
    c.Op({0x05}); c.Word(objectsAt);  // add ax, offset of Objects in the block
    c.Op({0x83, 0xD2, 0x00});         // adc dx, 0
    c.Op({0xB9}); c.Word(slotSize);   // mov cx, size of a slot
    c.Op({0xBE}); c.Addr("io");       // mov si, io
    c.Op({0xE8}); c.Rel16("readat");  // call readat     ; slot 0
    c.Op({0xC6, 0x06}); c.Addr("left"); c.Op({MaxObjects});   // mov byte [left], MaxObjects
    c.Label("slot");                  // (the flags still tell how the read went)
    c.Op({0x73, 0x03});               // jnc +3
    c.Op({0xE9}); c.Rel16("badlbr");  // jmp badlbr      ; the record is cut short
    c.Op({0x83, 0x3E}); c.Addr("io"); c.Op({0x00});   // cmp word [io], 0 ; ObjType 0?
    c.Op({0x74}); c.Rel8("start");    // je start
    c.Op({0xFE, 0x0E}); c.Addr("left");    // dec byte [left]
    c.Op({0x74}); c.Rel8("nostart");  // jz nostart
    c.Op({0xB9}); c.Word(slotSize);   // mov cx, size of a slot
    c.Op({0xE8}); c.Rel16("readnext");// call readnext   ; the next slot
    c.Op({0xEB}); c.Rel8("slot");     // jmp short slot
    c.Label("start");
    c.Op({0xBA}); c.Addr("msgstart"); // mov dx, msgstart
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Op({0xA1}); c.Addr("io", 2);    // mov ax, [io+2]  ; x, level pixels
    c.Op({0xE8}); c.Rel16("printnum");// call printnum
    c.Op({0xBA}); c.Addr("msgy");     // mov dx, msgy
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Op({0xA1}); c.Addr("io", 4);    // mov ax, [io+4]  ; y
    c.Op({0xE8}); c.Rel16("printnum");// call printnum
    c.Op({0xBA}); c.Addr("msgcolumn");// mov dx, msgcolumn
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Op({0xA1}); c.Addr("io", 2);    // mov ax, [io+2]
    c.Op({0xB1, 0x04});               // mov cl, 4
    c.Op({0xD3, 0xE8});               // shr ax, cl      ; column = x div 16
    c.Op({0xE8}); c.Rel16("printnum");// call printnum
    c.Op({0xBA}); c.Addr("msgrow");   // mov dx, msgrow
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Op({0xA1}); c.Addr("io", 4);    // mov ax, [io+4]
    c.Op({0xB1, 0x04});               // mov cl, 4
    c.Op({0xD3, 0xE8});               // shr ax, cl      ; row = y div 16
    c.Op({0xE8}); c.Rel16("printnum");// call printnum
    c.Op({0xBA}); c.Addr("msgclose"); // mov dx, msgclose
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Op({0xEB}); c.Rel8("closelbr"); // jmp short closelbr
    c.Label("nostart");
    c.Op({0xBA}); c.Addr("msgnostart");    // mov dx, msgnostart
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Label("closelbr");
    c.Op({0x8B, 0x1E}); c.Addr("handle");  // mov bx, [handle]
    c.Op({0xB4, 0x3E});               // mov ah, 3Eh     ; close
    c.Op({0xCD, 0x21});               // int 21h
    c.Op({0xE9}); c.Rel16("wait");    // jmp wait
    c.Label("badlbr");
    c.Op({0x8B, 0x1E}); c.Addr("handle");  // mov bx, [handle]
    c.Op({0xB4, 0x3E});               // mov ah, 3Eh     ; close
    c.Op({0xCD, 0x21});               // int 21h
    c.Label("nolbr");
    c.Op({0xBA}); c.Addr("msgnolbr"); // mov dx, msgnolbr
    c.Op({0xE8}); c.Rel16("puts");    // call puts
    c.Op({0xE9}); c.Rel16("wait");    // jmp wait

    c.Label("readat");                // reads cx bytes at file offset dx:ax into [si];
    c.Op({0x51});                     // push cx         ; carry set when fewer came
    c.Op({0x89, 0xD1});               // mov cx, dx
    c.Op({0x89, 0xC2});               // mov dx, ax      ; cx:dx = offset
    c.Op({0x8B, 0x1E}); c.Addr("handle");  // mov bx, [handle]
    c.Op({0xB8, 0x00, 0x42});         // mov ax, 4200h   ; seek from the start of the file
    c.Op({0xCD, 0x21});               // int 21h
    c.Op({0x59});                     // pop cx
    c.Op({0x72}); c.Rel8("readend");  // jc readend
    c.Label("readnext");              // reads the next cx bytes into [si]; carry as above
    c.Op({0x89, 0xF2});               // mov dx, si
    c.Op({0x8B, 0x1E}); c.Addr("handle");  // mov bx, [handle]
    c.Op({0xB4, 0x3F});               // mov ah, 3Fh     ; read
    c.Op({0xCD, 0x21});               // int 21h
    c.Op({0x72}); c.Rel8("readend");  // jc readend
    c.Op({0x39, 0xC8});               // cmp ax, cx      ; carry when ax < cx
    c.Label("readend");
    c.Op({0xC3});                     // ret

    c.Label("lbrname");
    c.Text("QUORBEL.LBR");
    c.Op({0});
    c.Label("msglevel");
    c.Text("Level: $");
    c.Label("msgnolevel");
    c.Text("Level: not found\r\n$");
    c.Label("msgstart");
    c.Text("Start: x $");
    c.Label("msgy");
    c.Text(", y $");
    c.Label("msgcolumn");
    c.Text(" (column $");
    c.Label("msgrow");
    c.Text(", row $");
    c.Label("msgclose");
    c.Text(")\r\n$");
    c.Label("msgnostart");
    c.Text("Start: none\r\n$");
    c.Label("msgnolbr");
    c.Text("QUORBEL.LBR is missing or too short.\r\n$");
    c.Label("handle");
    c.Word(0);
    c.Label("count");                 // entries in the archive
    c.Word(0);
    c.Label("entry");                 // the archive entry looked at
    c.Word(0);
    c.Label("level");                 // and its level number
    c.Word(0);
    c.Label("left");                  // levels, then object slots, still to look at
    c.Op({0});
    c.Label("rec");                   // file offset of the level record
    c.Word(0);
    c.Word(0);
    c.Label("blk");                   // file offset of its level block
    c.Word(0);
    c.Word(0);
    c.Label("io");                    // what was read last: a size, a position or a slot
    c.Bytes.append(QByteArray(slotSize, '\0'));
}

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
// world-map position, then the level that the save leads to and its start (see FindLevel above),
// waits for a key (unless it was given any command-line argument) and ends.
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
    FindLevel(c);                     // ends with a jump to wait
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
