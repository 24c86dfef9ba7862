/*
 * Runs a thread that floods the server's terminal port from one loopback source address, keeping a
 * fixed number of non-blocking connections busy with course-list requests. The constructor starts
 * run() on its own thread, and the destructor sets m_stop and joins it. Each round of run() goes
 * once through every connection: it reopens a connection that was closed long enough ago, drains
 * and parses what arrived, tops the pending requests back up to `queued`, and sends what the
 * socket will take. The atomic counters are the only state read from outside the thread.
 */
#include "tests/support/floodingpeer.h"

#include "tests/support/testterminalframe.h"
#include "tests/support/testterminalmessages.h"

#include <QByteArray>

#include <cerrno>
#include <chrono>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The server's first frame: its handshake challenge, no reply.
const int CHALLENGE_TYPE = 10;
// A connection the server closed is opened again this much later: often
// enough to stay at the server's bounds, not so often that the peer only
// measures how fast the server refuses.
const std::chrono::milliseconds REOPEN_AFTER{1000};

// Per-connection state for one slot. fd is -1 while the slot is closed. closedAt tells run() when
// the slot may be reopened. outstanding counts the requests sent or waiting in unsent that have no
// reply yet. received holds bytes not yet split into frames.
struct Connection
{
    int fd = -1;
    std::chrono::steady_clock::time_point closedAt;
    int outstanding = 0;
    QByteArray received;
    // Requests counted as sent whose bytes the socket has not taken yet.
    QByteArray unsent;
};

// Treats as "nothing yet" the errors that a non-blocking socket reports when no data is ready or
// its connect is still under way, so those do not end the connection.
bool wouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN || errno == EINPROGRESS;
}

} // namespace

FloodingPeer::FloodingPeer(quint32 source, quint16 port, int connections, int queued)
{
    // The lambda copies the arguments and captures this. run() checks m_stop only at the top of
    // each round, so the thread must not outlive the object, which the destructor's join ensures.
    m_thread = std::thread([=] { run(source, port, connections, queued); });
}

FloodingPeer::~FloodingPeer()
{
    m_stop = true;
    // Waits for at most the rest of the current round plus its 5 ms sleep.
    m_thread.join();
}

int FloodingPeer::connectFrom(quint32 source, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // The local port stays zero, so bind fixes only the source address and the system picks the
    // port.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(source);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A non-blocking connect normally fails with EINPROGRESS. That is accepted, and the connection
    // completes in the background while run() keeps polling the socket.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0
        || (::connect(fd, reinterpret_cast<const sockaddr *>(&server), sizeof server) != 0
            && errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

quint32 FloodingPeer::address(const char *text)
{
    in_addr address{};
    // inet_pton returns 1 only for a valid dotted address. Any other text gives 0.
    return ::inet_pton(AF_INET, text, &address) == 1 ? ntohl(address.s_addr) : 0;
}

void FloodingPeer::run(quint32 source, quint16 port, int connections, int queued)
{
    const QByteArray request =
        TestTerminalFrame::encode(TestTerminalMessages::ContestName, TestTerminalMessages::contestNameRequest());
    std::vector<Connection> all(static_cast<size_t>(connections));
    char buffer[65536];
    while (!m_stop) {
        for (Connection &connection : all) {
            if (connection.fd < 0) {
                if (std::chrono::steady_clock::now() - connection.closedAt < REOPEN_AFTER)
                    continue;
                // The reset clears received, unsent and outstanding from the old session. It also
                // sets closedAt back to the clock's epoch, so a failed connectFrom is retried on
                // the next round instead of waiting REOPEN_AFTER, and that failure is not counted
                // in m_closed.
                connection = Connection();
                connection.fd = connectFrom(source, port);
                if (connection.fd < 0)
                    continue;
            }
            bool gone = false;
            ssize_t n = 0;
            while ((n = ::recv(connection.fd, buffer, sizeof buffer, 0)) > 0)
                connection.received.append(buffer, int(n));
            // recv returning 0 means the server closed the connection.
            gone = n == 0 || (n < 0 && !wouldBlock());
            TestTerminalFrame frame;
            TestTerminalFrame::Take take;
            // A frame parse that stops at Invalid closes the connection. Any other stop leaves the
            // partial bytes in received for the next round.
            while ((take = TestTerminalFrame::take(&connection.received, &frame)) == TestTerminalFrame::Complete) {
                // The challenge answers no request, so only other frames lower outstanding.
                if (frame.type != CHALLENGE_TYPE) {
                    --connection.outstanding;
                    ++m_replies;
                }
            }
            gone = gone || take == TestTerminalFrame::Invalid;
            if (!gone && connection.outstanding < queued) {
                // Refills to exactly `queued` pending requests. For example, with queued 4 and
                // three replies read, outstanding is 1, so three copies are appended and
                // outstanding becomes 4 again.
                connection.unsent += request.repeated(queued - connection.outstanding);
                connection.outstanding = queued;
            }
            if (!gone && !connection.unsent.isEmpty()) {
                // At most one send per connection per round. A partial send drops only the bytes
                // taken, and the rest waits for the next round. MSG_NOSIGNAL keeps a closed peer
                // from raising SIGPIPE.
                const ssize_t sent = ::send(connection.fd, connection.unsent.constData(),
                                            size_t(connection.unsent.size()), MSG_NOSIGNAL);
                if (sent > 0)
                    connection.unsent.remove(0, int(sent));
                else if (sent < 0 && !wouldBlock())
                    gone = true;
            }
            if (gone) {
                ::close(connection.fd);
                connection.fd = -1;
                connection.closedAt = std::chrono::steady_clock::now();
                ++m_closed;
            }
        }
        ++m_rounds;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (const Connection &connection : all) {
        if (connection.fd >= 0)
            ::close(connection.fd);
    }
}
