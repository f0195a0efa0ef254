#pragma once

#include <QtGlobal>

namespace stellacast {

// Bounds of one parse, so a hostile or broken source (a gzip bomb, an endless body) ends with a
// message instead of filling memory or the disk. The defaults are settings of the build.
struct M3uLimits {
    qint64 maxUnpackedBytes;  // body bytes after transfer decompression
    qint64 maxRecords;        // entries and series rows
    qint64 diskReserveBytes;  // free space the cache file never eats into

    static M3uLimits defaults();
};

}  // namespace stellacast
