// Writes of a database's pages handed to a thread of their own while one long transaction runs.
//
// Every connection opens its files through a thin layer over the system's default VFS.  On a main
// database file it can be told (`set_write_behind`) to take SQLite's page writes as copies and
// write them on a thread of its own, so the connection goes on building pages meanwhile; pages
// that follow each other are written in one call.  Any other operation on the file (a read, a
// sync, a size, a lock, a truncate, a file control, the close) first waits until every write
// taken has been made, so SQLite sees the file exactly as if it had written each page itself, and
// what it syncs (its commit) holds every page written before.  The journal is never written
// behind: SQLite syncs it before it writes a page of the database, and that order is kept.
//
// A write that fails is reported by the next operation on the file whose result SQLite checks
// (usually the next write or the commit's sync), once; a file control returns it too but keeps it
// for the next (SQLite ignores some of them), an unfetch only waits, and an unlock that reports
// still lets go of the lock.  The writes taken after a failed one
// are dropped.
// SQLite then treats the transaction as failed and rolls it back from its journal, as after any
// failed write.
#pragma once

#include <sqlite3.h>

namespace vel::db {

// The name of the layer's VFS, registered on first use.
const char* write_behind_vfs();

// Starts (on = true) or ends writing `db`'s main file behind.  Ending it waits for every write
// taken and returns the error of one that failed (or SQLITE_OK).  Starting fails with
// SQLITE_NOTFOUND on a connection opened through another VFS, SQLITE_MISUSE on a database in WAL
// mode or with synchronous off (a commit there does not wait for the writes behind before SQLite
// lets go of what it could roll back from), and SQLITE_NOMEM when no thread can be started;
// writes are then made in place, as without the layer.
int set_write_behind(sqlite3* db, bool on);

}  // namespace vel::db
