#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "GixCore/util/terminatorsets.h"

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

// A fuzzer input that holds content and a script for the exerciser: the last
// byte tells how many bytes before it are the script (at most 63), the bytes
// before the script are the content. Seed corpora depend on this layout.
struct ScriptedInput {
    QByteArray content;
    const uint8_t* script = nullptr;
    size_t scriptSize = 0;
};

ScriptedInput splitScriptedInput(const uint8_t* data, size_t size);

// Reads the `filler` bytes that a target put before the content, checking
// only that they all arrive, so that the exercise starts at the content.
void readPastFiller(IOAdapter& adapter, qint64 filler);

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
    // The offset of the first byte in [from, end) from the position whose
    // membership in the set is not `inSet`; `end` when there is none.
    qint64 scanWhile(const TerminatorSet& set, bool inSet, qint64 from, qint64 end) const;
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
