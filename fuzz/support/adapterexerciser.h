#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace Gix {

class IOAdapter;

// What an adapter must deliver: the bytes of the stream and how far back it
// may move.
struct StreamModel {
    QByteArray bytes;
    // False when the stream is damaged after `bytes`: the adapter may stop
    // anywhere in them, but must then report a read error, never a normal end.
    bool complete = true;
    // How many of the most recent bytes a backward skip may revisit; -1 for
    // every byte since the start.
    qint64 history = -1;
    // Whether a forward skip past the end succeeds (a plain file seeks there).
    bool skipsPastEnd = false;
    // Whether bytesLeft() knows the rest; -1 is its answer otherwise.
    bool knowsBytesLeft = false;
};

// The operations a parser performs, one script byte after another, then a
// read to the end; every result is checked against the model.
class AdapterExerciser {
public:
    AdapterExerciser(IOAdapter& adapter, const StreamModel& model, const uint8_t* script, size_t scriptSize);

    // Starts at the adapter's current position, which the model must hold.
    void run();

private:
    uint8_t nextByte();
    qint64 sizeParameter();
    qint64 skipParameter();

    void readBlock(qint64 size);
    void readUntil(qint64 maxSize, int setIndex, int modeIndex);
    void readLine(qint64 maxSize);
    void skip(qint64 bytes);
    void atEnd();
    void readChar();
    void queries();
    void drain();

    // Whether the adapter failed, which ends the checks of a damaged stream.
    bool stoppedByError();
    void expectPosition(const char* operation);
    void expectBytes(const char* delivered, qint64 count, const char* operation);
    qint64 available() const;

    IOAdapter& adapter;
    const StreamModel& model;
    const uint8_t* script;
    size_t scriptSize;
    size_t scriptPosition = 0;
    qint64 position = 0;
    // The furthest position delivered, where the history ends.
    qint64 furthest = 0;
};

} // namespace Gix
