#ifndef SERVER_BUSINESS_VIDEODISTRIBUTOR_H
#define SERVER_BUSINESS_VIDEODISTRIBUTOR_H

#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

class IOController;
class QIODevice;

// Sends every listed video file to every terminal connected when it starts:
// a start message with the path, the file in chunks of at most 10240 bytes
// (one per slot of 4 ms, kept by deadline so the sending's own time is not
// added to the slot; a slot missed is not made up with two chunks), and an
// end message, terminal after terminal.
//
// A file goes out whole or not at all: it is read whole into memory before
// its first frame goes out, and every terminal is sent that one copy. A file
// that cannot be opened, reads short, fails, changes while it is read or is
// larger than MAX_FILE_BYTES is sent to nobody, not even a start: a terminal
// would otherwise keep a cut file as whole.
//
// A terminal's pending bytes are allowed to drain before more are queued, so
// a slow terminal gets every byte instead of being cut off; one that takes
// nothing for STALL_TIMEOUT_MS is left out of the rest of the send, so that
// it holds up neither the others nor the caller.
class VideoDistributor
{
public:
    static const int CHUNK_SIZE = 10240;
    static const int CHUNK_PAUSE_MS = 4;
    // Room kept free in a terminal's send buffer during a transfer, so that
    // a reply to the terminal (an admission with its portrait) still fits
    // under the connection's cap and does not end the connection.
    static const quint64 REPLY_RESERVE_BYTES = 64 * 1024;
    // Well below the connection's own stall limit, which would end the
    // connection: a terminal left out of a send may still sit its exam.
    static const int STALL_TIMEOUT_MS = 10000;
    // The largest file sent: it is held in memory while it goes out. Far
    // above an exam video, and within what one byte array can hold.
    static const qint64 MAX_FILE_BYTES = qint64(1) << 30;

    // The device a listed path is read from, not yet open. The program reads
    // the file itself; the suites give devices that fail.
    using FileOpener = std::function<std::unique_ptr<QIODevice>(const QString &path)>;

    // What one run did, as the super-administrator is told it.
    struct Outcome
    {
        // Files sent whole to every terminal still in the run at its turn.
        int filesSent = 0;
        // Terminals that received every one of them.
        int terminalsServed = 0;
        // Listed paths that could not be read whole (or were too large):
        // sent to nobody.
        QStringList filesNotSent;
        // Terminals (their addresses) left out before the end: they stopped
        // taking data or went away.
        QStringList terminalsLeftOut;
        // Ended early by requestStop().
        bool stopped = false;
    };

    // Without an opener, files are read from disk.
    explicit VideoDistributor(IOController *controller, FileOpener opener = FileOpener());

    // Returns once every file went to every terminal (or the terminal was
    // left out); writes "elapse: <ms>" to standard output.
    Outcome distribute(const QStringList &videos);

    // The program is ending: the run in progress returns within a few
    // milliseconds and any later one at once. Async-signal-safe, so a
    // termination signal's handler can call it while the run holds the
    // thread that would otherwise hear the signal.
    static void requestStop();
    static bool stopRequested();

private:
    enum class ReadResult { Whole, Failed, Stopped };

    // The whole file into *bytes; Failed (with its log line) when it cannot
    // be read whole, Stopped when requestStop() came meanwhile.
    ReadResult readWhole(const QString &path, QByteArray *bytes) const;

    IOController *m_controller;
    FileOpener m_opener;
};

#endif // SERVER_BUSINESS_VIDEODISTRIBUTOR_H
