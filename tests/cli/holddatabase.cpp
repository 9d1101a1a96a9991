// hold_database [--write] PATH: another process holding a session or genome
// database open as a Morv window does, through the same loading code, or a
// part file as a creation does. With
// --write it also holds a write transaction on the file, as a window does
// while it stores a filter's results. Prints "held" once it holds the file
// (and the write lock), and lets go when its standard input closes,
// committing the write first.

#include <QCoreApplication>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

#include "GixCore/dbi/gixdbi.h"
#include "GixCore/dbi/gixdbiconnection.h"
#include "GixCore/dbi/gixdbifactoryids.h"
#include "GixCore/dbi/gixdbiref.h"
#include "GixCore/globals/gixopstatusimpl.h"
#include "GixCore/globals/gurl.h"
#include "MorvCore/applicationservices.h"
#include "MorvCore/database.h"
#include "MorvCore/session.h"
#include "dbi_sqlite/sqliteconnection.h"
#include "dbi_sqlite/sqlitedbi.h"

using namespace Gix;

namespace {

enum class Lock { None, Writing, Committing };

const char* const kBeginWriting =
    "BEGIN IMMEDIATE; INSERT INTO Meta(name, value) VALUES ('hold-database', 'written')";
const char* const kBeginCommitting =
    "BEGIN EXCLUSIVE; INSERT INTO Meta(name, value) VALUES ('hold-database', 'written')";

int fail(const QString& message) {
    std::fprintf(stderr, "hold_database: %s\n", message.toLocal8Bit().constData());
    return 1;
}

// Holds `url` until the standard input closes; the exit code.
int hold(const GUrl& url, Lock lock) {
    // The connection every open goes through, a creation's of its part file
    // too; a window loads a session or a genome database through it.
    GixOpStatusImpl status;
    const GixDbiConnection connection(GixDbiRef(QLatin1String(GixDbiFactoryIds::SQLite), url.getURLString()), false,
                                      status);
    if (status.hasError()) {
        return fail(status.getError());
    }
    GixOpStatusImpl sessionStatus;
    std::unique_ptr<Session> session = Session::load(url, sessionStatus);
    GixOpStatusImpl databaseStatus;
    std::unique_ptr<Database> database = session == nullptr ? Database::load(url, databaseStatus) : nullptr;
    auto* dbi = dynamic_cast<SQLiteDbi*>(connection.dbi);
    if (dbi == nullptr) {
        return fail(QStringLiteral("not an SQLite database"));
    }
    sqlite3* handle = dbi->getConnection()->handle;
    const bool write = lock != Lock::None;
    if (write && sqlite3_exec(handle, lock == Lock::Writing ? kBeginWriting : kBeginCommitting, nullptr, nullptr,
                              nullptr) != SQLITE_OK) {
        return fail(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    std::printf("held\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    if (write && sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail(QString::fromUtf8(sqlite3_errmsg(handle)));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    Lock lock = Lock::None;
    if (arguments.removeAll(QStringLiteral("--writing")) > 0) {
        lock = Lock::Writing;
    }
    if (arguments.removeAll(QStringLiteral("--committing")) > 0) {
        lock = Lock::Committing;
    }
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: hold_database [--writing | --committing] PATH\n");
        return 2;
    }
    ApplicationServices services;
    services.start(QCoreApplication::arguments());
    const int exitCode = hold(GUrl(arguments.first()), lock);
    services.stop();
    return exitCode;
}
