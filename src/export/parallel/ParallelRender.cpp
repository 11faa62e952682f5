/*
 * Renders a text in parallel. The text is cut into pieces, a worker process renders each piece, up
 * to the allowed number at a time, and each piece's audio is appended to one output file strictly
 * in text order. Render polls the workers' report pipes, parses their line reports into events,
 * progress and results, and hands each finished piece to JoinedOutput. JoinedOutput copies WAV
 * data after the first piece's header, or MP3 frames after the first piece's tag frame, and at
 * commit patches the WAV sizes or rewrites the tag. Stop ends the workers and commits what was
 * joined.
 */
#include "export/parallel/ParallelRender.h"

#include "export/parallel/Mp3Frames.h"
#include "export/parallel/PieceCutter.h"
#include "export/parallel/PieceProcess.h"
#include "export/parallel/SeamTrim.h"
#include "platform/wav/WavFormats.h"
#include "platform/wav/WavHeader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sched.h>
#include <unistd.h>

#ifndef TW_INSTALL_LIBEXECDIR
#define TW_INSTALL_LIBEXECDIR "/usr/libexec/tellwick"
#endif

namespace tw::parallel {

namespace {

// Longest wait for reports in one pass of the render loop.
constexpr int kPollMs = 20;
constexpr qint64 kCopyBlock = 1 << 20;
// The rate that event frames are counted in; shiftEvents converts piece starts from the output
// rate to this rate.
constexpr int kVoiceRate = 22050;

// The default argument reads errno at the call, so call this before anything else can change
// errno.
QString systemError(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// One slice of the text and its worker. report holds unparsed bytes, events wait here until the
// piece is joined, and keptFrames and padding come from the worker's D line.
struct Piece
{
    TextPiece text;
    std::unique_ptr<PieceProcess> process;
    QByteArray report;
    std::vector<RenderEvent> events;
    qint64 spokenTo = 0; // UTF-16 units of the piece spoken so far
    bool finished = false;
    bool succeeded = false;
    qint64 keptFrames = 0;
    int padding = 0;
    QString error;
};

// The output being built: pieces appended in order, then completed.
class JoinedOutput
{
public:
    explicit JoinedOutput(const ParallelJob& job) : m_job(job)
    {
        m_mp3 = job.voice.format == output::OutputFormat::Mp3;
        const PcmFormat wav = WavFormatAt(job.voice.wavQuality);
        m_wavFrameBytes = wav.bytesPerFrame();
        // Piece starts are counted at this rate: the MP3 frequency when one is set, otherwise the
        // WAV format's rate.
        m_rate = m_mp3 && job.voice.mp3.frequency > 0 ? job.voice.mp3.frequency : wav.sampleRate;
    }
    ~JoinedOutput()
    {
        // The descriptor is still open here only when commit was not reached.
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool create(QString* error)
    {
        m_fd = ::open(QFile::encodeName(m_job.outputPath).constData(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            *error = systemError();
            return false;
        }
        return true;
    }

    int rate() const { return m_rate; }
    // Samples per channel already joined. For WAV this is the data bytes over the frame size, so
    // 44100 bytes of 16-bit mono give 22050. For MP3 it is the counted frames, which leave out the
    // tag frame.
    qint64 pieceStart() const
    {
        if (m_mp3)
            return m_frames.frames() * qint64(Mp3FrameSamples(m_rate));
        return m_wavData / m_wavFrameBytes;
    }
    bool empty() const { return m_pieces == 0; }

    // Appends the piece's audio (from its descriptor) at the end.
    bool append(int fd, int padding, QString* error)
    {
        qint64 at = 0;
        if (!m_mp3) {
            // The first piece's WAV header is copied as it is and not counted as audio; commit
            // patches its sizes, and every piece's own header is skipped.
            if (m_pieces == 0 && !copy(fd, 0, kCanonicalWavHeaderSize, false, error))
                return false;
            at = kCanonicalWavHeaderSize;
        } else if (m_pieces == 0) {
            QByteArray first = firstFrame(fd);
            // A first frame that holds a tag is written uncounted, so commit can rewrite it in
            // place; a first frame without a tag is copied as audio.
            if (HoldsTag(first)) {
                m_tag = first;
                if (!writeAll(first.constData(), first.size(), error))
                    return false;
                at = first.size();
            }
        }
        const qint64 size = ::lseek(fd, 0, SEEK_END);
        if (!copy(fd, at, size - at, true, error))
            return false;
        // Each piece overwrites this value, so the tag gets the last piece's padding.
        m_padding = padding;
        ++m_pieces;
        return true;
    }

    // Completes the header or the tag and closes the file.
    bool commit(QString* error)
    {
        if (m_pieces == 0) {
            // Nothing joined: the file stays empty.
        } else if (!m_mp3) {
            if (!patchWavHeader(error))
                return false;
        } else if (!m_tag.isEmpty()) {
            JoinedStream stream{m_frames.frames(), m_frames.bytes(), m_frames.crc(), m_padding,
                                &m_frames.offsets()};
            // The rewritten tag frame has the same size, so it overwrites the one written first at
            // offset 0.
            RewriteTag(m_tag, stream);
            if (!writeAt(m_tag.constData(), m_tag.size(), 0, error))
                return false;
        }
        // The descriptor is given up before close, so the destructor does not close it again after
        // a failed close.
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) {
            *error = systemError();
            return false;
        }
        return true;
    }

private:
    QByteArray firstFrame(int fd) const
    {
        // Reads the 4-byte header to learn the frame size, then the whole frame. A short read or a
        // non-frame gives an empty array, which HoldsTag refuses.
        QByteArray header(4, '\0');
        if (::pread(fd, header.data(), 4, 0) != 4)
            return {};
        Mp3FrameHeader h;
        if (!ParseFrameHeader(reinterpret_cast<const unsigned char*>(header.constData()), 4, &h))
            return {};
        QByteArray frame(h.bytes, '\0');
        if (::pread(fd, frame.data(), size_t(h.bytes), 0) != h.bytes)
            return {};
        return frame;
    }

    bool copy(int fd, qint64 from, qint64 count, bool audio, QString* error)
    {
        // One 1 MiB buffer is allocated on the first copy and reused for all pieces.
        if (!m_buffer)
            m_buffer = std::make_unique<char[]>(size_t(kCopyBlock));
        while (count > 0) {
            const ssize_t got = ::pread(fd, m_buffer.get(), size_t(std::min(count, kCopyBlock)), from);
            // If the piece ends before count bytes are read, that is its own error, since errno
            // says nothing then.
            if (got <= 0) {
                *error = got < 0 ? systemError() : QStringLiteral("a piece ended early");
                return false;
            }
            // MP3 audio goes through the frame counter, which also builds the offsets and CRC for
            // the tag; bytes that are not frames fail the join.
            if (audio && m_mp3 &&
                !m_frames.feed(reinterpret_cast<const unsigned char*>(m_buffer.get()), got)) {
                *error = QStringLiteral("a piece is not an MP3 stream");
                return false;
            }
            if (audio && !m_mp3)
                m_wavData += got;
            if (!writeAll(m_buffer.get(), got, error))
                return false;
            from += got;
            count -= got;
        }
        return true;
    }

    bool writeAll(const char* data, qint64 size, QString* error)
    {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(size));
            // Interrupted writes are retried; a write of nothing is reported as a full disk.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                *error = systemError(n < 0 ? errno : ENOSPC);
                return false;
            }
            data += n;
            size -= n;
        }
        return true;
    }

    bool writeAt(const char* data, qint64 size, qint64 at, QString* error)
    {
        if (::pwrite(m_fd, data, size_t(size), at) != size) {
            *error = systemError();
            return false;
        }
        return true;
    }

    bool patchWavHeader(QString* error)
    {
        // The RIFF size is data + 36 and must fit in 32 bits.
        if (m_wavData > qint64(0xFFFFFFFFLL) - 36) {
            *error = QStringLiteral("the audio is too long for a WAV file (over 4 GB)");
            return false;
        }
        char riff[4];
        char data[4];
        qToLittleEndian<quint32>(quint32(m_wavData + 36), riff);
        qToLittleEndian<quint32>(quint32(m_wavData), data);
        // The RIFF size sits at offset 4 and the data size at offset 40.
        return writeAt(riff, 4, 4, error) && writeAt(data, 4, 40, error);
    }

    const ParallelJob& m_job;
    int m_fd = -1;
    bool m_mp3 = false;
    int m_rate = 22050;
    int m_wavFrameBytes = 2;
    int m_pieces = 0;
    qint64 m_wavData = 0;
    int m_padding = 0;
    QByteArray m_tag;
    FrameCounter m_frames;
    std::unique_ptr<char[]> m_buffer;
};

class Render
{
public:
    Render(const ParallelJob& job, RenderFeedback& feedback, QString program)
        : m_job(job), m_feedback(feedback), m_program(std::move(program)), m_output(job)
    {
    }

    ParallelResult run(std::vector<TextPiece> cut)
    {
        for (const TextPiece& p : cut)
            m_pieces.push_back(Piece{p, nullptr, {}, {}, 0, false, false, 0, 0, {}});
        m_result.pieces = int(m_pieces.size());
        m_folder = QFileInfo(m_job.outputPath).absolutePath();
        QString error;
        if (!m_output.create(&error))
            return failed(error);
        // The jobs asked for, or all cores when none are asked for, kept between 1 and the core
        // count.
        const int jobs = std::clamp(m_job.jobs > 0 ? m_job.jobs : CoreCount(), 1, CoreCount());
        QElapsedTimer sinceStop;
        sinceStop.start();
        // Each pass starts pieces while slots are free, waits briefly for reports, joins what
        // finished in order, then checks Stop and progress.
        while (m_joined < m_pieces.size()) {
            // A slot frees when a worker's report ends, even if earlier pieces are not joined yet.
            while (m_running < jobs && m_started < m_pieces.size()) {
                if (!startPiece(m_pieces[m_started], m_started, &error))
                    return failed(error);
                ++m_started;
                ++m_running;
            }
            waitForReports();
            if (!joinFinished(&error))
                return failed(error);
            if (m_feedback.stopRequested())
                return stopped();
            reportProgress();
        }
        if (!m_output.commit(&error))
            return failed(error);
        // Progress reaches 100 only here, after commit; reportProgress stops at 99.
        m_feedback.progressChanged(100);
        return m_result;
    }

private:
    PieceOrder specFor(size_t index) const
    {
        PieceOrder spec = m_job.voice;
        // The worker is told whether its piece opens or closes the text.
        spec.first = index == 0;
        spec.last = index + 1 == m_pieces.size();
        return spec;
    }

    bool startPiece(Piece& piece, size_t index, QString* error)
    {
        piece.process = std::make_unique<PieceProcess>();
        // Start and length are in UTF-16 units of the text; the worker gets the slice as UTF-8.
        const QByteArray utf8 =
            QStringView(m_job.text).mid(piece.text.start, piece.text.length).toUtf8();
        return piece.process->start(m_program, specFor(index), utf8, m_folder, error);
    }

    void waitForReports()
    {
        std::vector<pollfd> fds;
        std::vector<Piece*> owners;
        for (size_t i = m_joined; i < m_started; ++i) {
            Piece& piece = m_pieces[i];
            if (!piece.finished && piece.process && piece.process->reportFd() >= 0) {
                fds.push_back({piece.process->reportFd(), POLLIN, 0});
                owners.push_back(&piece);
            }
        }
        if (fds.empty())
            return;
        // A timeout or a poll error returns without reading, and the loop comes back.
        if (::poll(fds.data(), fds.size(), kPollMs) <= 0)
            return;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents != 0)
                readFrom(*owners[i]);
        }
    }

    void readFrom(Piece& piece)
    {
        const bool open = piece.process->readReport(&piece.report);
        parseLines(piece);
        if (open)
            return;
        // Once the report is closed the worker is reaped. It succeeded only with a normal exit, no
        // E line and some kept frames.
        const bool exited = piece.process->reap();
        piece.finished = true;
        piece.succeeded = exited && piece.error.isEmpty() && piece.keptFrames > 0;
        if (!piece.succeeded && piece.error.isEmpty())
            piece.error = exited ? QStringLiteral("the voice wrote no audio")
                                 : QStringLiteral("a worker ended abnormally");
        --m_running;
    }

    void parseLines(Piece& piece)
    {
        qsizetype start = 0;
        for (;;) {
            const qsizetype end = piece.report.indexOf('\n', start);
            if (end < 0)
                break;
            const QByteArray line = piece.report.mid(start, end - start);
            start = end + 1;
            const QList<QByteArray> f = line.split(' ');
            // W lines carry three numbers and raise spokenTo to the first one if it is larger. S
            // lines carry two numbers, D gives kept frames and padding, E gives the error text,
            // and other lines are ignored. For example, "W 10 4 2205\nW 1" yields one event, sets
            // spokenTo to 10 and keeps "W 1" for the next read.
            if (f.size() == 4 && f[0] == "W") {
                piece.events.push_back({f[1].toInt(), f[2].toInt(), f[3].toLongLong(), false});
                piece.spokenTo = std::max<qint64>(piece.spokenTo, f[1].toInt());
            } else if (f.size() == 3 && f[0] == "S") {
                piece.events.push_back({f[1].toInt(), 0, f[2].toLongLong(), true});
            } else if (f.size() == 3 && f[0] == "D") {
                piece.keptFrames = f[1].toLongLong();
                piece.padding = f[2].toInt();
            } else if (line.startsWith("E ")) {
                piece.error = QString::fromUtf8(line.mid(2));
            }
        }
        piece.report.remove(0, start);
    }

    bool joinFinished(QString* error)
    {
        // Pieces are joined in text order only: an unfinished piece holds back all pieces after
        // it, and a failed one fails the render.
        while (m_joined < m_pieces.size() && m_pieces[m_joined].finished) {
            Piece& piece = m_pieces[m_joined];
            if (!piece.succeeded) {
                *error = piece.error;
                return false;
            }
            const qint64 start = m_output.pieceStart();
            if (!m_output.append(piece.process->audioFd(), piece.padding, error))
                return false;
            piece.process.reset();
            shiftEvents(piece, start);
            m_result.pieceStarts.push_back(start);
            m_spokenBefore += piece.text.length;
            ++m_joined;
            // Joining a long WAV piece takes a while: Stop goes first.
            if (m_feedback.stopRequested())
                break;
        }
        return true;
    }

    void shiftEvents(Piece& piece, qint64 start)
    {
        // Converts the start from output-rate samples to voice-rate frames: an MP3 at 44100 Hz
        // with a piece starting at 88200 gives a shift of 44100.
        const double toVoice = double(kVoiceRate) / double(m_output.rate());
        const qint64 shift = qint64(std::llround(double(start) * toVoice));
        for (RenderEvent& e : piece.events) {
            // Event offsets become positions in the whole text.
            e.offset += int(piece.text.start);
            e.frame += shift;
        }
        m_feedback.eventsJoined(piece.events);
        piece.events.clear();
        piece.events.shrink_to_fit();
    }

    void reportProgress()
    {
        qint64 spoken = m_spokenBefore;
        for (size_t i = m_joined; i < m_started; ++i)
            spoken += m_pieces[i].spokenTo;
        // Spoken UTF-16 units over the text length; max(1, …) keeps an empty text from dividing by
        // zero.
        const int percent = int(double(spoken) * 100.0 / double(std::max<qsizetype>(1, m_job.text.size())));
        // Progress is sent only when it changes and is capped at 99; m_percent keeps the uncapped
        // value.
        if (percent != m_percent)
            m_feedback.progressChanged(std::min(percent, 99));
        m_percent = percent;
    }

    void endWorkers()
    {
        for (Piece& piece : m_pieces)
            piece.process.reset();
    }

    ParallelResult failed(const QString& reason)
    {
        endWorkers();
        m_result.status = ParallelStatus::Failed;
        m_result.message = QStringLiteral("The file could not be written completely.");
        // Descriptor paths under /proc/self/fd, quoted or not, read as "the file", and the detail
        // is prefixed by the output path.
        QString detail = reason;
        detail.replace(QRegularExpression(QStringLiteral("\"?/proc/self/fd/[0-9]+\"?")),
                       QStringLiteral("the file"));
        m_result.detail = QStringLiteral("%1: %2").arg(m_job.outputPath, detail);
        return m_result;
    }

    ParallelResult stopped()
    {
        endWorkers();
        m_result.status = ParallelStatus::Stopped;
        QString error;
        // Stop keeps the pieces joined so far as a shorter, complete file; if that commit fails,
        // the result is Failed.
        if (!m_output.commit(&error))
            return failed(error);
        return m_result;
    }

    const ParallelJob& m_job;
    RenderFeedback& m_feedback;
    QString m_program;
    JoinedOutput m_output;
    std::vector<Piece> m_pieces;
    QString m_folder;
    size_t m_started = 0;
    size_t m_joined = 0;
    int m_running = 0;
    qint64 m_spokenBefore = 0;
    int m_percent = -1;
    ParallelResult m_result;
};

} // namespace

ParallelResult RenderInParallel(const ParallelJob& job, RenderFeedback& feedback)
{
    ParallelResult none;
    none.status = ParallelStatus::NotParallel;
    const int jobs = job.jobs > 0 ? std::min(job.jobs, CoreCount()) : CoreCount();
    const QString program = job.workerProgram.isEmpty() ? FindPieceWorker() : job.workerProgram;
    // With fewer than two jobs, no worker, or a text that cuts into fewer than two pieces,
    // NotParallel is returned before any output is created.
    if (jobs < 2 || program.isEmpty())
        return none;
    std::vector<TextPiece> pieces =
        CutIntoPieces(job.text, PiecesFor(job.text.size(), jobs, job.minPieceLength),
                      job.minPieceLength);
    if (pieces.size() < 2)
        return none;
    Render render(job, feedback, program);
    return render.run(std::move(pieces));
}

QString FindPieceWorker()
{
    const QString name = QStringLiteral("tellwick-piece");
    const QString here = QCoreApplication::applicationDirPath();
    // The worker is looked for next to the program, then in a sibling bin folder, then at the
    // install path; the first executable file found wins, as its canonical path.
    const QStringList candidates{here + QLatin1Char('/') + name,
                                 here + QStringLiteral("/../bin/") + name,
                                 QStringLiteral(TW_INSTALL_LIBEXECDIR "/") + name};
    for (const QString& path : candidates) {
        const QFileInfo info(path);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return {};
}

int CoreCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the CPUs this process may run on; the online count is used only if the affinity mask
    // can't be read, and the result is at least 1.
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1, int(::sysconf(_SC_NPROCESSORS_ONLN)));
}

} // namespace tw::parallel
