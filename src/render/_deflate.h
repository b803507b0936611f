#pragma once
// Raw deflate (RFC 1951) of one piece of a longer stream. Pieces compressed apart, on several
// threads, join into one stream when they are written one after the other: a piece may refer back
// into the bytes before it (the caller hands them over as its history), and every piece but the
// last ends on a byte boundary with an empty stored block, as zlib's Z_SYNC_FLUSH does.
//
// Made for pictures: a greedy parse with one step of lazy matching over a short hash chain, runs
// of one byte taken whole, dynamic Huffman codes per block of symbols.
#include <cstddef>
#include <cstdint>
#include <vector>

class TDeflater {
public:
    TDeflater();

    // How much of the history before a piece is looked at for matches: a caller may hand over
    // less than the 32 KiB that matches may reach back.
    static constexpr size_t IndexedHistory = 2048;

    // Appends the compressed form of data[start, end) to `out`; matches may reach back into
    // data[0, start) (at most 32 KiB of it; they are looked for in its last IndexedHistory
    // bytes). `last` ends the deflate stream (its final block); otherwise the piece ends with
    // the empty stored block of a sync flush.
    void Compress(const uint8_t* data, size_t start, size_t end, bool last, std::vector<uint8_t>& out);

private:
    struct TSymbol {
        uint16_t LitLen;   // the literal byte (Dist 0) or the match length 3 .. 258
        uint16_t Dist;     // 0 for a literal, else the match distance 1 .. 32768
    };
    void WriteBlock(std::vector<uint8_t>& out, bool final);

    std::vector<int32_t> Head;   // per hash: the latest position (+ Offset)
    std::vector<int32_t> Prev;   // per position (mod 32 KiB): the position before with its hash
    int32_t Offset = 0;          // what the positions of the next piece are stored with
    std::vector<TSymbol> Symbols;
    uint64_t BitBuffer = 0;
    int BitCount = 0;
};
