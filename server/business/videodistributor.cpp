#include "server/business/videodistributor.h"

#include "platform/steadyclock.h"
#include "server/network/clientsocket.h"
#include "server/network/iocontroller.h"
#include "server/protocol/basemessage.h"
#include "server/protocol/consoleoutput.h"
#include "server/protocol/endsyncvideomessage.h"
#include "server/protocol/startsyncvideomessage.h"
#include "server/protocol/syncvideomessage.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

namespace {

const int DRAIN_POLL_MS = 1;
const std::int64_t NS_PER_MS = 1000000;
// A stop request is heard between two blocks of a long read.
const qint64 READ_BLOCK_BYTES = 1024 * 1024;

std::atomic_bool s_stopRequested{false};
static_assert(std::atomic_bool::is_always_lock_free, "set from a signal handler");

struct Terminal
{
    quint64 id = 0;
    std::shared_ptr<ClientSocket> socket;
    bool leftOut = false;
};

enum class Room { Free, Gone, Stalled, Stopped };

// Waits until the frame fits under the connection's cap with room to spare
// for replies, so that queueing it never ends the connection of a terminal
// that reads more slowly than the pacing. Gone once the connection is
// ending (nothing sent to it would go out); Stalled when the terminal took
// none of the waiting bytes for STALL_TIMEOUT_MS.
Room waitForRoom(const ClientSocket &socket, quint64 frameBytes)
{
    quint64 previous = socket.pendingSendBytes();
    std::int64_t lastProgressNs = SteadyClock::nowNs();
    for (;;) {
        if (VideoDistributor::stopRequested())
            return Room::Stopped;
        if (socket.isEnding())
            return Room::Gone;
        const quint64 pending = socket.pendingSendBytes();
        if (pending + frameBytes + VideoDistributor::REPLY_RESERVE_BYTES
            <= ClientSocket::MAX_PENDING_SEND_BYTES)
            return Room::Free;
        const std::int64_t nowNs = SteadyClock::nowNs();
        if (pending < previous)
            lastProgressNs = nowNs;
        else if (nowNs - lastProgressNs >= std::int64_t(VideoDistributor::STALL_TIMEOUT_MS) * NS_PER_MS)
            return Room::Stalled;
        previous = pending;
        SteadyClock::sleepMs(DRAIN_POLL_MS);
    }
}

// One call of distribute: the terminals it serves, in the order they
// connected, and the slot clock that paces the one stream it sends.
class DistributionRun
{
public:
    DistributionRun(IOController *controller, VideoDistributor::Outcome *outcome)
        : m_controller(controller),
          m_outcome(outcome),
          m_nextSlotNs(SteadyClock::nowNs())
    {
        if (!m_controller)
            return;
        for (const auto &client : m_controller->getClients())
            m_terminals.push_back(Terminal{client.first, client.second, false});
        std::sort(m_terminals.begin(), m_terminals.end(),
                  [](const Terminal &a, const Terminal &b) { return a.id < b.id; });
    }

    bool anyLeft() const
    {
        return std::any_of(m_terminals.begin(), m_terminals.end(),
                           [](const Terminal &t) { return !t.leftOut; });
    }

    // The file, already read whole, to every terminal still in the run.
    void sendFile(const QString &path, const QByteArray &bytes)
    {
        for (Terminal &terminal : m_terminals) {
            if (m_outcome->stopped)
                return;
            if (!terminal.leftOut)
                sendTo(terminal, path, bytes);
        }
    }

    // Counts the terminals served and logs what the run did.
    void finish()
    {
        VideoDistributor::Outcome &outcome = *m_outcome;
        if (outcome.stopped) {
            qInfo() << "Video send stopped: the program is ending";
            return;
        }
        outcome.terminalsServed = int(std::count_if(
            m_terminals.begin(), m_terminals.end(), [](const Terminal &t) { return !t.leftOut; }));
        qInfo().noquote() << QString("Video send: %1 file(s) to %2 terminal(s); %3 file(s) not sent, "
                                     "%4 terminal(s) left out")
                                 .arg(outcome.filesSent)
                                 .arg(outcome.terminalsServed)
                                 .arg(outcome.filesNotSent.size())
                                 .arg(outcome.terminalsLeftOut.size());
    }

private:
    // Start, chunks and end; stops at the first message that does not go.
    void sendTo(Terminal &terminal, const QString &path, const QByteArray &bytes)
    {
        StartSyncVideoMessage start;
        start.setPath(path.toUtf8());
        if (!send(terminal, start))
            return;
        const int chunkSize = VideoDistributor::CHUNK_SIZE;
        for (int offset = 0; offset < bytes.size(); offset += chunkSize) {
            const int length = std::min(chunkSize, bytes.size() - offset);
            if (length < chunkSize)
                qInfo("size: %d", length);
            SyncVideoMessage chunk;
            // Framed before `bytes` goes: no copy of the chunk is needed.
            chunk.setData(QByteArray::fromRawData(bytes.constData() + offset, length));
            SteadyClock::sleepUntilNs(m_nextSlotNs);
            if (!send(terminal, chunk))
                return;
            // The next slot follows this one; when the send waited for a
            // slow terminal past it, the next slot starts now.
            m_nextSlotNs = std::max(m_nextSlotNs + SLOT_NS, SteadyClock::nowNs());
        }
        send(terminal, EndSyncVideoMessage());
    }

    // False when the message did not go: the terminal is then left out, or
    // the run is stopping.
    bool send(Terminal &terminal, const BaseMessage &message)
    {
        if (terminal.leftOut || m_outcome->stopped)
            return false;
        const Room room = terminal.socket ? waitForRoom(*terminal.socket, message.getLength())
                                          : Room::Gone;
        if (room == Room::Stopped) {
            m_outcome->stopped = true;
            return false;
        }
        if (room == Room::Stalled) {
            leaveOut(terminal, "took none of its data for 10 s");
            return false;
        }
        if (room == Room::Gone || !m_controller->sendToClient(terminal.id, &message)) {
            leaveOut(terminal, "is gone");
            return false;
        }
        return true;
    }

    void leaveOut(Terminal &terminal, const char *why)
    {
        terminal.leftOut = true;
        const QString address = terminal.socket ? terminal.socket->peerAddress() : QString();
        qWarning().noquote() << QString("Video send: terminal %1 (connection %2) %3; left out of the "
                                        "rest of this send")
                                    .arg(address.isEmpty() ? QStringLiteral("unknown address") : address)
                                    .arg(terminal.id)
                                    .arg(QLatin1String(why));
        m_outcome->terminalsLeftOut
            << (address.isEmpty() ? "#" + QString::number(terminal.id) : address);
    }

    static constexpr std::int64_t SLOT_NS = std::int64_t(VideoDistributor::CHUNK_PAUSE_MS) * NS_PER_MS;

    IOController *m_controller;
    VideoDistributor::Outcome *m_outcome;
    std::vector<Terminal> m_terminals;
    // The start of the next 4 ms slot.
    std::int64_t m_nextSlotNs;
};

// Fills *bytes from the device, which must give exactly that many: "" when
// it did, else what went wrong. Between two blocks a stop request sets
// *stopped and ends the read.
QString readExactly(QIODevice &device, QByteArray *bytes, bool *stopped)
{
    const qint64 size = bytes->size();
    qint64 got = 0;
    qint64 last = 0;
    while (got < size) {
        if (VideoDistributor::stopRequested()) {
            *stopped = true;
            return QString();
        }
        last = device.read(bytes->data() + got, std::min(size - got, READ_BLOCK_BYTES));
        if (last <= 0)
            break;
        got += last;
    }
    // One byte past the size found at the start: a file still being copied
    // in has grown meanwhile.
    char beyond = 0;
    if (got == size)
        last = device.read(&beyond, 1);
    if (last < 0)
        return QString("read failed after %1 of %2 bytes: %3").arg(got).arg(size).arg(device.errorString());
    if (got < size)
        return QString("ended after %1 of %2 bytes").arg(got).arg(size);
    if (last > 0)
        return QString("grew past %1 bytes while it was read").arg(size);
    return QString();
}

} // namespace

VideoDistributor::VideoDistributor(IOController *controller, FileOpener opener)
    : m_controller(controller),
      m_opener(std::move(opener))
{
}

void VideoDistributor::requestStop()
{
    s_stopRequested.store(true);
}

bool VideoDistributor::stopRequested()
{
    return s_stopRequested.load();
}

VideoDistributor::Outcome VideoDistributor::distribute(const QStringList &videos)
{
    const std::int64_t startNs = SteadyClock::nowNs();
    Outcome outcome;
    DistributionRun run(m_controller, &outcome);

    for (const QString &video : videos) {
        if (stopRequested()) {
            outcome.stopped = true;
            break;
        }
        // With nobody left to send to, no file is read.
        if (!run.anyLeft())
            break;
        QByteArray bytes;
        const ReadResult read = readWhole(video, &bytes);
        if (read == ReadResult::Stopped) {
            outcome.stopped = true;
            break;
        }
        if (read == ReadResult::Failed) {
            outcome.filesNotSent << video;
            continue;
        }
        run.sendFile(video, bytes);
        if (outcome.stopped)
            break;
        ++outcome.filesSent;
    }
    run.finish();

    ConsoleOutput::writeLine(
        "elapse: " + QString::number(SteadyClock::elapsedMs(startNs), 'f', 3).toStdString());
    return outcome;
}

VideoDistributor::ReadResult VideoDistributor::readWhole(const QString &path, QByteArray *bytes) const
{
    std::unique_ptr<QIODevice> device;
    if (m_opener)
        device = m_opener(path);
    else
        device = std::make_unique<QFile>(path);
    if (!device || !device->open(QIODevice::ReadOnly)) {
        qInfo().noquote() << "Error open mp4 file" << path
                          << "(" + (device ? device->errorString() : QStringLiteral("no device"))
                                 + "); sent to no terminal";
        return ReadResult::Failed;
    }

    const qint64 size = device->size();
    QString fault;
    bool stopped = false;
    if (size > MAX_FILE_BYTES) {
        fault = QString("larger than %1 MiB").arg(MAX_FILE_BYTES / (1024 * 1024));
    } else {
        try {
            bytes->resize(int(size));
            fault = readExactly(*device, bytes, &stopped);
        } catch (const std::bad_alloc &) {
            fault = QString("no memory for its %1 bytes").arg(size);
        }
    }
    if (stopped)
        return ReadResult::Stopped;
    if (fault.isEmpty())
        return ReadResult::Whole;
    bytes->clear();
    qInfo().noquote() << "Error read mp4 file" << path << "(" + fault + "); sent to no terminal";
    return ReadResult::Failed;
}
