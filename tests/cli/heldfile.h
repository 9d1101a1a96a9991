#pragma once

#include <QProcess>
#include <QString>

// Another process holding a session or genome database open as a Morv
// window does (hold_database), until this object goes.
class HeldFile {
public:
    enum class Hold {
        // Open, as a window has its file open between two writes.
        Open,
        // Open and in a write transaction, which other writers wait for;
        // it commits as this object goes or release() is called.
        Writing,
        // The same, holding the lock of a write that commits, which readers
        // wait for too.
        Committing,
    };

    explicit HeldFile(const QString& path, Hold hold = Hold::Open);
    ~HeldFile();

    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool isHeld() const { return held; }
    // Commits the write and lets go of the file; true once the holder ended
    // without an error.
    bool release();

private:
    QProcess holder;
    bool held = false;
};
