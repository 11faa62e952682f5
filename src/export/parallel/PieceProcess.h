#pragma once

#include "export/parallel/PieceOrder.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// One worker process speaking one piece. Its audio goes to a file that has
// no name (made in the output's folder and unlinked at once), so no piece
// can be left behind whatever ends the render; the render reads the audio
// back through its own descriptor.
namespace tw::parallel {

class PieceProcess
{
public:
    PieceProcess() = default;
    ~PieceProcess();
    PieceProcess(const PieceProcess&) = delete;
    PieceProcess& operator=(const PieceProcess&) = delete;

    // Starts `program` on `utf8`; the audio files are made in `folder`.
    bool start(const QString& program, const PieceOrder& spec, const QByteArray& utf8,
               const QString& folder, QString* error);

    // The descriptor of the worker's report (standard output), -1 once it
    // ended.
    int reportFd() const { return m_report; }
    // Reads what is available; false at the end of the report.
    bool readReport(QByteArray* into);
    // Waits for the worker once its report has ended: true for status 0.
    bool reap();
    // Ends the worker at once.
    void kill();

    int audioFd() const { return m_audio; }
    void closeAudio();

private:
    pid_t m_pid = -1;
    int m_report = -1;
    int m_audio = -1;
};

// A file in `folder` that only descriptors reach; -1 with `error`.
int AnonymousFile(const QString& folder, QString* error);

} // namespace tw::parallel
