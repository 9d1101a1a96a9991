// hold_database PATH: another process holding a database file open as a
// Morv window does (the file lock kept from the first read until the file
// closes). Prints "held" once it holds the lock, and lets go when its
// standard input closes.

#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hold_database PATH\n");
        return 2;
    }
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(argv[1], &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_exec(handle, "PRAGMA locking_mode = EXCLUSIVE; SELECT COUNT(*) FROM sqlite_master", nullptr,
                        nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "hold_database: %s\n", sqlite3_errmsg(handle));
        sqlite3_close(handle);
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    sqlite3_close(handle);
    return 0;
}
