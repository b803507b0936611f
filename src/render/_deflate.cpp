#include "_deflate.h"
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int WindowSize = 32768;
constexpr int HashBits = 15;
constexpr int MaxMatch = 258;
constexpr int MinMatch = 4;          // shorter matches are not looked for
constexpr int ChainProbes = 16;      // candidates tried per position
constexpr int LazyBelow = 32;        // a match shorter than this is checked against the next position's
constexpr size_t BlockSymbols = 1 << 16;
// Of the history before a piece only the last bytes are indexed for matches (IndexedHistory):
// indexing all of it (32 KiB before each band of a picture) took a quarter of the time and saved
// a tenth of a percent of the size.

uint32_t Read32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint64_t Read64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
uint32_t Hash(uint32_t v) { return (v * 2654435761u) >> (32 - HashBits); }

// How many bytes from a and b agree, up to `max`: sixteen bytes at a time where the processor
// compares vectors (every x86-64 one does), then eight.
int MatchLength(const uint8_t* a, const uint8_t* b, int max) {
    int n = 0;
#if defined(__SSE2__)
    for (; n + 16 <= max; n += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + n));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + n));
        const unsigned differ = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) & 0xffffu;
        if (differ) return n + __builtin_ctz(differ);
    }
#endif
    for (; n + 8 <= max; n += 8) {
        const uint64_t x = Read64(a + n) ^ Read64(b + n);
        if (x) return n + (__builtin_ctzll(x) >> 3);
    }
    while (n < max && a[n] == b[n]) ++n;
    return n;
}

// The length symbols 257 .. 285 and the distance symbols 0 .. 29 with their extra bits.
struct TLengthCode {
    uint16_t Symbol;
    uint8_t Extra;
    uint16_t Base;
};
struct TCodeTables {
    std::array<TLengthCode, MaxMatch + 1> Length{};
    TCodeTables() {
        static const uint16_t base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const uint8_t extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        for (int c = 0; c < 29; ++c) {
            // 258 has a symbol of its own (285), not 284 with all extra bits set.
            const int end = c == 28 ? MaxMatch + 1 : c == 27 ? MaxMatch : base[c + 1];
            for (int l = base[c]; l < end; ++l) Length[l] = {uint16_t(257 + c), extra[c], base[c]};
        }
    }
};
const TCodeTables& Tables() {
    static const TCodeTables tables;
    return tables;
}
constexpr uint32_t DistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,
                                       33,   49,   65,   97,   129,  193,   257,   385,   513,   769,
                                       1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
constexpr uint8_t DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                       6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
int DistanceSymbol(uint32_t distance) {
    const uint32_t v = distance - 1;
    if (v < 4) return int(v);
    const int high = 31 - __builtin_clz(v);
    return 2 * high + int((v >> (high - 1)) & 1);
}

// Code lengths of at most maxBits for the n symbols with these frequencies (0 for symbols that
// do not occur). A code needs two symbols at least: a lone symbol gets a partner.
void CodeLengths(const uint32_t* freq, int n, int maxBits, uint8_t* lengths) {
    int used[320];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        lengths[i] = 0;
        if (freq[i]) used[m++] = i;
    }
    if (m == 0) return;
    if (m == 1) {
        lengths[used[0]] = 1;
        lengths[used[0] == 0 ? 1 : 0] = 1;
        return;
    }
    std::sort(used, used + m, [&](int a, int b) { return freq[a] != freq[b] ? freq[a] < freq[b] : a < b; });
    // Huffman code lengths in place over the sorted frequencies (Moffat and Katajainen): the first
    // pass pairs nodes leaving parent links, the second turns links into depths, the third hands
    // the depths out to the leaves.
    uint32_t a[320];
    for (int i = 0; i < m; ++i) a[i] = freq[used[i]];
    int root = 0, leaf = 2;
    a[0] += a[1];
    for (int next = 1; next < m - 1; ++next) {
        if (leaf >= m || a[root] < a[leaf]) {
            a[next] = a[root];
            a[root++] = uint32_t(next);
        } else {
            a[next] = a[leaf++];
        }
        if (leaf >= m || (root < next && a[root] < a[leaf])) {
            a[next] += a[root];
            a[root++] = uint32_t(next);
        } else {
            a[next] += a[leaf++];
        }
    }
    a[m - 2] = 0;
    for (int next = m - 3; next >= 0; --next) a[next] = a[a[next]] + 1;
    int available = 1, taken = 0, depth = 0, next = m - 1;
    root = m - 2;
    while (available > 0) {
        while (root >= 0 && int(a[root]) == depth) {
            ++taken;
            --root;
        }
        while (available > taken) {
            a[next--] = uint32_t(depth);
            --available;
        }
        available = 2 * taken;
        ++depth;
        taken = 0;
    }
    // Codes longer than maxBits are cut to it; then codes are lengthened, shortest-first from
    // below the limit, until the lengths describe a complete code again.
    int count[64] = {};
    for (int i = 0; i < m; ++i) ++count[std::min<uint32_t>(a[i], 63)];
    for (int b = maxBits + 1; b < 64; ++b) count[maxBits] += count[b];
    uint32_t kraft = 0;
    for (int b = maxBits; b > 0; --b) kraft += uint32_t(count[b]) << (maxBits - b);
    while (kraft != (1u << maxBits)) {
        --count[maxBits];
        for (int b = maxBits - 1; b > 0; --b) {
            if (count[b]) {
                --count[b];
                count[b + 1] += 2;
                break;
            }
        }
        --kraft;
    }
    // The rarest symbols take the longest codes.
    int i = 0;
    for (int b = maxBits; b > 0; --b)
        for (int k = 0; k < count[b]; ++k) lengths[used[i++]] = uint8_t(b);
}

// Canonical codes for the lengths, bit-reversed as deflate sends them (first bit lowest).
void CanonicalCodes(const uint8_t* lengths, int n, uint16_t* codes) {
    int count[16] = {};
    for (int i = 0; i < n; ++i) ++count[lengths[i]];
    count[0] = 0;
    int next[16] = {};
    for (int b = 1, code = 0; b < 16; ++b) {
        code = (code + count[b - 1]) << 1;
        next[b] = code;
    }
    for (int i = 0; i < n; ++i) {
        codes[i] = 0;
        if (!lengths[i]) continue;
        uint32_t c = uint32_t(next[lengths[i]]++), r = 0;
        for (int k = 0; k < lengths[i]; ++k, c >>= 1) r = (r << 1) | (c & 1);
        codes[i] = uint16_t(r);
    }
}

} // namespace

TDeflater::TDeflater() : Head(size_t(1) << HashBits, -1), Prev(WindowSize, -1) {
    Symbols.reserve(BlockSymbols);
}

void TDeflater::Compress(const uint8_t* data, size_t start, size_t end, bool last,
                         std::vector<uint8_t>& out) {
    // The tables are not cleared for each piece: its positions are stored from Offset up, above
    // every one of the pieces before, which thereby read as empty. Only when the numbers would run
    // out do the tables start over.
    if (int64_t(Offset) + int64_t(end) >= std::numeric_limits<int32_t>::max()) {
        std::fill(Head.begin(), Head.end(), -1);
        std::fill(Prev.begin(), Prev.end(), -1);
        Offset = 0;
    }
    const int32_t offset = Offset;
    Symbols.clear();
    BitBuffer = 0;
    BitCount = 0;

    // Positions count from the start of the history that is used.
    const size_t from = start > size_t(WindowSize) ? start - WindowSize : 0;
    const uint8_t* base = data + from;
    const size_t stop = end - from;
    auto insert = [&](size_t p) {
        const uint32_t h = Hash(Read32(base + p));
        Prev[p & (WindowSize - 1)] = Head[h];
        Head[h] = offset + int32_t(p);
    };
    size_t pos = start - from;
    for (size_t p = pos > IndexedHistory ? pos - IndexedHistory : 0; p + MinMatch <= pos; ++p) insert(p);

    // The longest match for position p among the chain's candidates; its length goes to `length`.
    auto find = [&](size_t p, int& length) -> uint32_t {
        const int room = int(std::min<size_t>(stop - p, MaxMatch));
        const uint32_t v = Read32(base + p);
        int32_t entry = Head[Hash(v)];
        uint32_t best = 0;
        length = 0;
        for (int k = 0; k < ChainProbes && entry >= offset; ++k) {
            const size_t candidate = size_t(entry - offset);
            if (p - candidate > size_t(WindowSize)) break;
            // A candidate that differs at the byte after the best match so far cannot beat it.
            if (Read32(base + candidate) == v && base[candidate + length] == base[p + length]) {
                const int len = MinMatch + MatchLength(base + p + MinMatch, base + candidate + MinMatch, room - MinMatch);
                if (len > length) {
                    length = len;
                    best = uint32_t(p - size_t(candidate));
                    if (len == room) break;
                }
            }
            const int32_t older = Prev[candidate & (WindowSize - 1)];
            if (older >= entry) break;   // the slot was reused by a newer position
            entry = older;
        }
        return best;
    };

    while (pos < stop) {
        const size_t left = stop - pos;
        if (left >= 8) {
            // A run of one byte: copies of the byte before it.
            if (pos > 0 && Read64(base + pos) == 0x0101010101010101ull * base[pos - 1]) {
                // Its whole length at once (a row of zeros is thousands of bytes), in matches of
                // at most 258 bytes and at least 3.
                const size_t run = 8 + size_t(MatchLength(base + pos + 8, base + pos + 7,
                                                          int(std::min<size_t>(left, 1 << 30)) - 8));
                for (size_t done = 0; done < run;) {
                    const size_t len = run - done <= size_t(MaxMatch)
                                           ? run - done
                                           : std::min<size_t>(MaxMatch, run - done - 3);
                    Symbols.push_back({uint16_t(len), 1});
                    done += len;
                    if (pos + done + MinMatch <= stop) insert(pos + done - 1);
                    if (Symbols.size() >= BlockSymbols) WriteBlock(out, false);
                }
                pos += run;
                continue;
            }
        }
        if (left >= size_t(MinMatch)) {
            int len;
            uint32_t dist = find(pos, len);
            insert(pos);
            if (len >= MinMatch) {
                if (len < LazyBelow && left > size_t(MinMatch) + 1) {
                    // A longer match one byte later is worth a literal first.
                    int later;
                    const uint32_t laterDist = find(pos + 1, later);
                    if (later > len + 1) {
                        Symbols.push_back({base[pos], 0});
                        ++pos;
                        insert(pos);
                        len = later;
                        dist = laterDist;
                    }
                }
                Symbols.push_back({uint16_t(len), uint16_t(dist)});
                if (len <= 16) {
                    for (int k = 1; k < len && pos + k + MinMatch <= stop; ++k) insert(pos + k);
                } else if (pos + len + MinMatch <= stop) {
                    insert(pos + len - 1);
                }
                pos += size_t(len);
                if (Symbols.size() >= BlockSymbols) WriteBlock(out, false);
                continue;
            }
        }
        Symbols.push_back({base[pos], 0});
        ++pos;
        if (Symbols.size() >= BlockSymbols) WriteBlock(out, false);
    }
    WriteBlock(out, last);
    Offset = offset + int32_t(stop);

    auto put = [&](uint32_t value, int bits) {
        BitBuffer |= uint64_t(value) << BitCount;
        BitCount += bits;
    };
    if (!last) put(0, 3);   // an empty stored block: not final, type 0
    // Up to the byte boundary.
    while (BitCount > 0) {
        out.push_back(uint8_t(BitBuffer));
        BitBuffer >>= 8;
        BitCount -= 8;
    }
    BitBuffer = 0;
    BitCount = 0;
    if (!last) {
        const uint8_t lengths[4] = {0x00, 0x00, 0xff, 0xff};   // LEN 0 and its complement
        out.insert(out.end(), lengths, lengths + 4);
    }
}

void TDeflater::WriteBlock(std::vector<uint8_t>& out, bool final) {
    const TCodeTables& t = Tables();
    uint32_t litFreq[286] = {}, distFreq[30] = {};
    for (const TSymbol& s : Symbols) {
        if (!s.Dist) {
            ++litFreq[s.LitLen];
        } else {
            ++litFreq[t.Length[s.LitLen].Symbol];
            ++distFreq[DistanceSymbol(s.Dist)];
        }
    }
    litFreq[256] = 1;   // the end of the block
    uint8_t litLen[286], distLen[30];
    CodeLengths(litFreq, 286, 15, litLen);
    CodeLengths(distFreq, 30, 15, distLen);
    if (std::all_of(distLen, distLen + 30, [](uint8_t l) { return l == 0; })) distLen[0] = distLen[1] = 1;

    int litCount = 286;
    while (litCount > 257 && !litLen[litCount - 1]) --litCount;
    int distCount = 30;
    while (distCount > 1 && !distLen[distCount - 1]) --distCount;

    // Both code length lists as one sequence, runs written with the repeat symbols 16, 17, 18.
    uint8_t lengths[286 + 30];
    std::memcpy(lengths, litLen, size_t(litCount));
    std::memcpy(lengths + litCount, distLen, size_t(distCount));
    const int total = litCount + distCount;
    struct TRun {
        uint8_t Symbol;
        uint8_t Extra;
    };
    TRun runs[286 + 30];
    int runCount = 0;
    for (int i = 0; i < total;) {
        const uint8_t v = lengths[i];
        int run = 1;
        while (i + run < total && lengths[i + run] == v) ++run;
        i += run;
        if (v == 0) {
            for (; run >= 11; run -= std::min(run, 138)) runs[runCount++] = {18, uint8_t(std::min(run, 138) - 11)};
            if (run >= 3) {
                runs[runCount++] = {17, uint8_t(run - 3)};
                run = 0;
            }
            for (; run > 0; --run) runs[runCount++] = {0, 0};
        } else {
            runs[runCount++] = {v, 0};
            for (--run; run >= 3; run -= std::min(run, 6)) runs[runCount++] = {16, uint8_t(std::min(run, 6) - 3)};
            for (; run > 0; --run) runs[runCount++] = {v, 0};
        }
    }
    uint32_t lenFreq[19] = {};
    for (int i = 0; i < runCount; ++i) ++lenFreq[runs[i].Symbol];
    uint8_t lenLen[19];
    CodeLengths(lenFreq, 19, 7, lenLen);
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int lenCount = 19;
    while (lenCount > 4 && !lenLen[order[lenCount - 1]]) --lenCount;

    uint16_t lenCode[19], litCode[286], distCode[30];
    CanonicalCodes(lenLen, 19, lenCode);
    CanonicalCodes(litLen, 286, litCode);
    CanonicalCodes(distLen, 30, distCode);

    // At most 32 bits at a time: 15 bits of code and 13 extra bits fit.
    uint64_t buffer = BitBuffer;
    int count = BitCount;
    auto put = [&](uint32_t value, int bits) {
        buffer |= uint64_t(value) << count;
        count += bits;
        if (count >= 32) {
            const uint8_t b[4] = {uint8_t(buffer), uint8_t(buffer >> 8), uint8_t(buffer >> 16),
                                  uint8_t(buffer >> 24)};
            out.insert(out.end(), b, b + 4);
            buffer >>= 32;
            count -= 32;
        }
    };
    put(final ? 1 : 0, 1);
    put(2, 2);   // dynamic Huffman codes
    put(uint32_t(litCount - 257), 5);
    put(uint32_t(distCount - 1), 5);
    put(uint32_t(lenCount - 4), 4);
    for (int i = 0; i < lenCount; ++i) put(lenLen[order[i]], 3);
    for (int i = 0; i < runCount; ++i) {
        const TRun& r = runs[i];
        put(lenCode[r.Symbol], lenLen[r.Symbol]);
        if (r.Symbol == 16) put(r.Extra, 2);
        if (r.Symbol == 17) put(r.Extra, 3);
        if (r.Symbol == 18) put(r.Extra, 7);
    }
    for (const TSymbol& s : Symbols) {
        if (!s.Dist) {
            put(litCode[s.LitLen], litLen[s.LitLen]);
            continue;
        }
        const TLengthCode& l = t.Length[s.LitLen];
        put(litCode[l.Symbol], litLen[l.Symbol]);
        if (l.Extra) put(uint32_t(s.LitLen - l.Base), l.Extra);
        const int d = DistanceSymbol(s.Dist);
        put(distCode[d], distLen[d]);
        if (DistanceExtra[d]) put(s.Dist - DistanceBase[d], DistanceExtra[d]);
    }
    put(litCode[256], litLen[256]);
    BitBuffer = buffer;
    BitCount = count;
    Symbols.clear();
}
