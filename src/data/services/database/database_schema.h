#pragma once

namespace stellacast {

class SqliteConnection;

// Brings the schema to the current version inside one exclusive transaction:
// version 0 creates it, 1..9 migrate, above the current version nothing changes.
void prepareSchema(SqliteConnection& db, int currentVersion);

}  // namespace stellacast
