#ifndef TESTS_SUPPORT_FLOODINGPEER_H
#define TESTS_SUPPORT_FLOODINGPEER_H

// A broken or hostile machine on the terminals' port: from one loopback
// address it keeps `connections` connections open, each with `queued`
// course-list requests waiting (sent without a handshake, topped up as the
// replies come, which it reads and drops), and opens again each one the
// server closes or refuses, a tenth of a second later. On a thread of its
// own until the object goes.

#include <QtGlobal>

#include <atomic>
#include <thread>

class FloodingPeer
{
public:
    // `source` is the IPv4 address the connections leave from, in host
    // order ("127.0.0.2" is 0x7f000002).
    FloodingPeer(quint32 source, quint16 port, int connections, int queued);
    ~FloodingPeer();

    FloodingPeer(const FloodingPeer &) = delete;
    FloodingPeer &operator=(const FloodingPeer &) = delete;

    // Times it went through all its connections.
    int rounds() const { return m_rounds; }
    // Connections the server closed (or refused) so far.
    int closed() const { return m_closed; }
    // Replies read so far.
    int replies() const { return m_replies; }

    // The address in host order, 0 for text that is none.
    static quint32 address(const char *text);
    // A non-blocking connection to the loopback `port` leaving from
    // `source` (host order), being made; -1 when the system refuses it.
    static int connectFrom(quint32 source, quint16 port);

private:
    void run(quint32 source, quint16 port, int connections, int queued);

    std::atomic_bool m_stop{false};
    std::atomic_int m_rounds{0};
    std::atomic_int m_closed{0};
    std::atomic_int m_replies{0};
    std::thread m_thread;
};

#endif // TESTS_SUPPORT_FLOODINGPEER_H
