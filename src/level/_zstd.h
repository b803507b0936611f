#pragma once
// Zstandard data, as Tiled stores tile layers with "zstd" compression.
#include <QByteArray>

// Decompresses `in` (one or more zstd frames) into `out`; true only when the data is sound and
// comes to exactly `expect` bytes. Never needs more memory than `expect` bytes for the result.
bool DecompressZstd(const QByteArray& in, qsizetype expect, QByteArray& out);
