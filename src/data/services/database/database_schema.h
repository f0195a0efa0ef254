#pragma once

#include <QStringList>

namespace stellacast {

class SqliteConnection;

// Brings the schema to the current version inside one exclusive transaction:
// version 0 creates it, 1..9 migrate, above the current version nothing changes.
void prepareSchema(SqliteConnection& db, int currentVersion);

// Creates the browse screens' page indexes, and the indexes a bulk load drops, that the file
// lacks (a new file, one written by an older version, or one whose load was cut short), in one
// transaction; a file that has them all is not written to.
void ensurePageIndexes(SqliteConnection& db);
// The statements that bring the file's page indexes to what ensurePageIndexes makes, each one
// index, to be run one at a time.
QStringList pageIndexStatements(SqliteConnection& db);

// Drops the indexes that a bulk load would otherwise rewrite with every chunk (those of the
// groups, the page orders and the names); ensurePageIndexes or an IndexBuilder builds them
// again. Reads in between give the same rows, only more slowly.
void dropIndexesForBulkLoad(SqliteConnection& db);

}  // namespace stellacast
