#include "_zstd.h"
#include <zstd.h>

bool DecompressZstd(const QByteArray& in, qsizetype expect, QByteArray& out) {
    // One byte of room more than expected tells a longer result from an exact one; the whole
    // result goes straight into `out`, so no frame can ask for a larger window buffer.
    out = QByteArray(expect + 1, Qt::Uninitialized);
    const size_t got = ZSTD_decompress(out.data(), size_t(out.size()), in.constData(), size_t(in.size()));
    if (ZSTD_isError(got) || got != size_t(expect)) return false;
    out.resize(expect);
    return true;
}
