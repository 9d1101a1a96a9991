#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

#include <sys/types.h>

namespace Gix {

// What keeps a database file from being replaced while a connection of any
// process has it open, without keeping anyone from reading or writing it: a
// shared advisory lock on one byte of the file that SQLite's own locks never
// touch, taken as a connection opens the file and let go after it closed it.
// Only isHeld asks for that byte exclusively, so readers and writers go by
// SQLite's locks alone.
//
// The connections of one process share one hold per file. Closing any
// descriptor of a file drops every lock SQLite has on it in this process, so
// the descriptor closes only with the file's last hold, and isHeld answers
// for a file this process holds without opening it.
class SQLiteFileHold {
public:
    // The byte locked: past SQLite's lock bytes, the 512 from 1 GiB up.
    static constexpr qint64 kHoldByte = 0x40001000;

    // Holds the existing regular file `path`, or counts one more hold on the
    // file this process holds already. Take it before SQLite reads the file
    // (right after sqlite3_open_v2, which reads nothing). Null, with the
    // system's reason in `reason`, when the file cannot be opened to read; a
    // file system without locks gives a hold nobody else can see.
    static std::unique_ptr<SQLiteFileHold> take(const QString& path, QString& reason);
    ~SQLiteFileHold();

    SQLiteFileHold(const SQLiteFileHold&) = delete;
    SQLiteFileHold& operator=(const SQLiteFileHold&) = delete;

    // Whether a connection of this or another process holds `path`; false for
    // a missing file, one that is not a regular file, and one that cannot be
    // read.
    static bool isHeld(const QString& path);

private:
    SQLiteFileHold(dev_t device, ino_t inode);

    dev_t device;
    ino_t inode;
};

} // namespace Gix
