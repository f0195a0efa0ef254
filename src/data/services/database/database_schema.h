#pragma once

namespace stellacast {

class SqliteConnection;

// Brings the schema to the current version inside one exclusive transaction:
// version 0 creates it, 1..9 migrate, above the current version nothing changes.
void prepareSchema(SqliteConnection& db, int currentVersion);

// Creates the browse screens' page indexes that the file lacks (a new file, or one written by
// an older version), in one transaction; a file that has them all is not written to.
void ensurePageIndexes(SqliteConnection& db);

}  // namespace stellacast
