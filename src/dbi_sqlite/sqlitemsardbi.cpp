/*
 * Creates the three alignment tables and does no other work: Msa refers to Object, MsaRow refers
 * to Msa twice, once for the alignment and once for the sequence, and MsaRowGap refers to MsaRow.
 */
#include "dbi_sqlite/sqlitemsardbi.h"

#include "dbi_sqlite/sqlitedbi.h"
#include "dbi_sqlite/sqlitequery.h"

namespace Gix {

namespace {

// SQLite keeps each statement's text in sqlite_master, so every file carries
// exactly these texts, irregular blanks included.
const char* const kSchemaStatements[] = {
    " CREATE TABLE Msa (object INTEGER, length INTEGER NOT NULL, alphabet TEXT NOT NULL, sequenceCount INTEGER "
    "NOT NULL,  FOREIGN KEY(object) REFERENCES Object(id) )",
    "CREATE TABLE MsaRow (msa INTEGER, sequence INTEGER, pos INTEGER NOT NULL, gstart INTEGER NOT NULL, gend "
    "INTEGER NOT NULL,  FOREIGN KEY(msa) REFERENCES Msa(object),  FOREIGN KEY(sequence) REFERENCES Msa(object) )",
    "CREATE TABLE MsaRowGap (msa INTEGER, sequence INTEGER, gstart INTEGER NOT NULL, gend INTEGER NOT NULL,  "
    "sstart INTEGER NOT NULL, send INTEGER NOT NULL,  FOREIGN KEY(msa) REFERENCES MsaRow(msa),  FOREIGN "
    "KEY(sequence) REFERENCES MsaRow(sequence) )",
};

} // namespace

SQLiteMsaRDbi::SQLiteMsaRDbi(SQLiteDbi* dbi)
    : GixSimpleMsaDbi(dbi), SQLiteChildDBICommon(dbi) {
}

SQLiteMsaRDbi::~SQLiteMsaRDbi() = default;

void SQLiteMsaRDbi::initSqlSchema(GixOpStatus& status) {
    // The statements run in array order on one shared status. Nothing is returned from here, so
    // the caller has to read status to learn of a failure.
    for (const char* statement : kSchemaStatements) {
        SQLiteQuery(QString::fromLatin1(statement), connection, status).update();
    }
}

} // namespace Gix
