#pragma once

#include "export/mp3/EncodeProgress.h"
#include "export/mp3/GrowingWav.h"

#include <QFile>
#include <QtGlobal>

namespace tw::mp3 {

// The WAV file the encoder reads: either complete before the encoding
// starts, or still being written (GrowingWav), in which case every read
// waits until it can be filled or the writer has finished. Either way the
// encoder sees the same chunks.
class WavInput
{
public:
    enum class Read {
        Ok,           // `got` bytes read; fewer than wanted only at the end
        ReadError,    // the file could not be read (errorString())
        Stopped,      // Stop was used while waiting for the writer
        WriterFailed, // the writer could not complete the file
    };

    // `growing` and `progress` may be null.
    WavInput(const QString& path, GrowingWav* growing, EncodeProgress* progress);

    bool open();
    void close() { m_file.close(); }

    Read read(char* into, qint64 wanted, qint64* got);

    // The file's size once it is final (at once for a complete file), else 0.
    qint64 finalSize() const { return m_finalSize; }
    QString errorString() const { return m_file.errorString(); }

    // Ends the writer's part before the input is let go: after Stop the
    // writer is stopped; otherwise (the encoder failed) the writer finishes
    // the file, so that the WAV that is kept is whole.
    void settle(bool stopped);

private:
    bool writing() const;
    void poll(int waitMs);

    QFile m_file;
    GrowingWav* m_growing;
    EncodeProgress* m_progress;
    GrowingWav::State m_state = GrowingWav::State::Complete;
    qint64 m_finalSize = 0;
};

} // namespace tw::mp3
