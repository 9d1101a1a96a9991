#pragma once

#include <QObject>
#include <QString>

#include "GixCore/globals/gurl.h"
#include "GixCore/io/iomode.h"
#include "GixCore/util/terminatorsets.h"

namespace Gix {

class IOAdapterFactory;

// A byte stream over one input or output file. Parsers read through it so
// that plain and compressed files look the same. A failed read is remembered
// (hasReadError): a read that returns fewer bytes than asked may be the end
// of the data or a failure, and only the flag tells them apart.
class IOAdapter : public QObject {
    Q_OBJECT
public:
    explicit IOAdapter(IOAdapterFactory* factory);

    IOAdapterFactory* getFactory() const { return factory; }
    virtual QString adapterName() const;
    virtual bool supportsMode(IOMode mode) const;

    virtual bool open(const GUrl& url, IOMode mode) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;

    // Reads up to `maxSize` bytes until a byte of `terminators`, in steps of
    // at most kReadUntilStep bytes, pushing back what it read past the stop.
    // `terminatorFound` tells whether the stop was a terminator; false means
    // the data or `maxSize` ran out first.
    virtual qint64 readUntil(char* buffer, qint64 maxSize, const TerminatorSet& terminators, TerminatorMode mode,
                             bool* terminatorFound = nullptr);
    virtual bool readChar(char* c);
    // Bytes read, fewer than `size` at the end of the data; -1 on error.
    virtual qint64 readBlock(char* buffer, qint64 size) = 0;
    // One line without its CR, LF or CR LF; the line's byte count.
    virtual qint64 readLine(char* buffer, qint64 maxSize, bool* terminatorFound = nullptr);
    virtual qint64 writeBlock(const char* buffer, qint64 size) = 0;
    // Moves forward, or back when negative, within what the adapter can revisit.
    virtual bool skip(qint64 bytes) = 0;
    virtual qint64 bytesLeft() const = 0;
    virtual int progressPercent() const = 0;
    virtual qint64 position() const;
    virtual GUrl url() const = 0;
    virtual QString urlText() const;

    // Reads one byte and, when there was one, moves back over it.
    bool atEnd();

    bool hasReadError() const { return !readError.isEmpty(); }
    const QString& getReadError() const { return readError; }

    // For a parser that found invalid data: reads on, at most `limit` bytes,
    // and tells whether that meets a read error. Damaged compressed data may
    // inflate to garbage that is caught only at the end of its member, so
    // the damage, not the garbage, is what the user should be told.
    bool readErrorAhead(qint64 limit = kDamageLookAhead);

    static constexpr qint64 kReadUntilStep = 1024;
    // Beyond the largest member of a block-compressed (bgzip) file.
    static constexpr qint64 kDamageLookAhead = 8 * 1024 * 1024;

protected:
    // Keeps the first failure: later ones are usually its consequences.
    void setReadError(const QString& error);
    void clearReadError() { readError.clear(); }

    IOAdapterFactory* factory;

private:
    QString readError;
};

} // namespace Gix
