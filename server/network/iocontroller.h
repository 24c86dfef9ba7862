#ifndef SERVER_NETWORK_IOCONTROLLER_H
#define SERVER_NETWORK_IOCONTROLLER_H

#include "platform/recursivemutex.h"
#include "platform/socketapi.h"
#include "platform/thread.h"
#include "server/network/addresswarnings.h"
#include "server/network/clientsocketowner.h"

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class BaseHandler;
class BaseMessage;
class ClientConnectionListener;
class ClientSocket;

// The exam server's network front: the listener on the configured TCP port,
// the registry of connected terminals by client id (counted from 0, never
// reused), the queue of handlers the connections' frame readers produce, and
// sending to a terminal by id.
//
// Every handler runs on the one handler-queue thread: at most one per 16 ms
// cycle. The cycle is kept by deadline, from one handler's start to the
// next, so a handler's own time is not added to it; a late cycle is not made
// up by running two at once.
//
// Turns by terminal address: the addresses with handlers waiting form a
// ring, in the order each one's first waiting handler arrived; each cycle
// serves the address at its head and puts it back at the tail while it has
// more. Within an address its connections take turns the same way, and a
// connection's handlers run in the order they arrived. So a terminal's
// message waits at most one turn of each other address with messages
// waiting, however much one machine sends, and two terminals idle until
// then are served in the order their messages arrived. A machine that takes
// many addresses gets a turn for each: the turns stop a broken machine, not
// a deliberate one.
//
// What one address may hold is bounded, far above what a terminal uses:
// MAX_CONNECTIONS_PER_ADDRESS connections, opened that many at once and then
// one per ACCEPT_REFILL_MS (an accept past either is closed at once), and
// MAX_QUEUED_PER_ADDRESS handlers queued or running; one
// connection MAX_QUEUED_PER_CLIENT handlers. The connection whose frame
// would pass a bound is closed before its message is kept; the log says so
// once a minute at most for each address (an address the connection's peer
// could not be told for is bounded per connection only). A closed or
// removed connection's queued handlers are
// dropped: an answer would go nowhere, and what its terminal told (a start,
// a result) was kept by the connection listener when it arrived. A
// terminal's removal once it has gone is no handler: it runs as soon as its
// handler running (if any) is done, without waiting
// for a cycle, so a burst of departures lets go of their database
// connections at once. A handler runs after the queue lock is released, so a
// handler that removes a connection never waits for that connection's
// receive thread while the thread waits to queue. Lock order: queue lock,
// registry lock, a connection's send lock; none is held across a socket call
// or a thread join.
//
// The terminal business logic hears of each connection accepted and removed
// through a ClientConnectionListener (a terminal gets its own database
// connection with its first message that needs one, and loses it when
// removed).
class IOController final : public ClientSocketOwner
{
public:
    using ClientMap = std::unordered_map<quint64, std::shared_ptr<ClientSocket>>;

    // Listener status: -1 not yet, 0 listening, 1 to 5 the step that failed
    // twice (start-up, address, socket, bind, listen), 6 no listener thread.
    static const int STATUS_NOT_STARTED = -1;
    static const int STATUS_LISTENING = 0;
    static const int STATUS_STARTUP_FAILED = 1;
    static const int STATUS_ADDRESS_FAILED = 2;
    static const int STATUS_SOCKET_FAILED = 3;
    static const int STATUS_BIND_FAILED = 4;
    static const int STATUS_LISTEN_FAILED = 5;
    static const int STATUS_NO_THREAD = 6;

    // The process's controller, created on first use even when two threads
    // ask at once; null once destroyInstance() has run.
    static IOController *getInstance();
    // Destroys the process's controller (the main window's destructor). It
    // stays reachable through getInstance() while its destructor runs, so a
    // handler that finishes meanwhile still finds it.
    static void destroyInstance();

    // Starts the handler-queue thread. Public so that tests can run several
    // controllers in one process; the program uses getInstance().
    IOController();
    // Stops and joins every thread: the listener (woken by shutting its
    // socket down), the queue thread after its current handler, then every
    // connection (all ended first, so none holds the others' joins up).
    // Handlers still queued are destroyed without running.
    ~IOController();

    IOController(const IOController &) = delete;
    IOController &operator=(const IOController &) = delete;

    // Not owned; set before createListenThread.
    void setClientConnectionListener(ClientConnectionListener *listener);

    // Stores the port text (decimal 1 to 65535, else the address step fails)
    // and starts the listener thread. False, with status 6, after "Can not
    // create listen thread"; false with nothing changed when a listener has
    // been started already.
    bool createListenThread(const QString &port);
    int getStatus() const;
    // The socket error of the step that failed (0 once listening).
    int getErrorCode() const;

    static const int QUEUE_CYCLE_MS = 16;
    // A terminal sends one handshake answer, then requests that each wait
    // for their reply (admission, course list, review) and a start and a
    // result that need none: a handful at a time, also while the queue is
    // slow or a video transfer delays its replies (the video frames a peer
    // sends are never queued). Far above that.
    static const int MAX_QUEUED_PER_CLIENT = 100;
    // A terminal machine holds one connection, a few while the server has
    // not yet noticed the ones it left (a terminal switched off and on).
    // This also bounds the database sessions one machine can hold.
    static const int MAX_CONNECTIONS_PER_ADDRESS = 32;
    // How often one address may open a connection once it has opened
    // MAX_CONNECTIONS_PER_ADDRESS in a burst: a machine that reconnects as
    // fast as its connections are closed does not take the listener's time
    // (each connection accepted costs the others' accepts a pause).
    static const int ACCEPT_REFILL_MS = 1000;
    // What one machine's connections may have queued or running together:
    // two connections' full shares, forty times what a terminal queues.
    static const int MAX_QUEUED_PER_ADDRESS = 200;

    // The queue owns the handler (and its message) from now on. Tells the
    // connection listener (onMessageArriving) on the caller's thread before
    // it queues it, and keeps the token the listener returns with it until
    // it hands it back (onHandlerStarting) just before the handler runs.
    // False, with the handler destroyed and the listener not told, when its
    // client already has MAX_QUEUED_PER_CLIENT handlers queued or running, or
    // its address MAX_QUEUED_PER_ADDRESS (a warning names them, once a
    // minute at most for each address); false too, with the handler
    // destroyed, when the listener ends the connection.
    bool enqueueHandler(BaseHandler *handler) override;
    // Queued by a connection's receive thread when its terminal has gone (or
    // went past its limit): drops its queued handlers, and once the one
    // running (if any) is done, removes it.
    void enqueueClientGone(quint64 clientId) override;

    // Tests of the pace and the turns: called on the queue thread with the
    // steady-clock time (SteadyClock::nowNs) each handler starts at, its
    // client and the client's address ("" for an id not accepted here),
    // just before it runs. Set before any handler is queued.
    using HandlerStartObserver =
        std::function<void(std::int64_t startNs, quint64 clientId, const QString &address)>;
    void setHandlerStartObserverForTesting(HandlerStartObserver observer);
    // Connections registered from `address` now.
    int connectionsFrom(const QString &address) const;

    // Frames the message into the connection's send buffer; never waits for
    // the socket. False for an id that is not registered or a message that
    // could not be queued. The caller keeps the message.
    bool sendToClient(quint64 clientId, const BaseMessage *message);
    // A copy of the registry: the connections in it stay valid as long as
    // the copy is held, even when removed meanwhile.
    ClientMap getClients() const;
    // The connection registered under the id, or null; it stays valid while
    // held, even when removed meanwhile.
    std::shared_ptr<ClientSocket> findClient(quint64 clientId) const;
    // Ends the connection without waiting for any of its threads: its
    // queued handlers are dropped and nothing more is sent to it, and once
    // its receive thread has ended (it reports the end as a terminal gone)
    // the handler-queue thread removes it. Nothing for an id not registered.
    // Any thread.
    void endClient(quint64 clientId);
    // Stops the connection (closing its socket), drops its queued handlers,
    // removes it from the registry and destroys it, then tells the
    // connection listener. Nothing for an id not registered. Only for a
    // connection whose receive thread has ended or never ran: stopping joins
    // that thread, which may be waiting on the database for a frame just
    // arrived (use endClient for a live one).
    void removeClient(quint64 clientId);

private:
    // A handler waiting its turn, with what the connection listener kept
    // of its message at its arrival.
    struct QueuedHandler
    {
        std::unique_ptr<BaseHandler> handler;
        quint64 token = 0;
    };
    // A connection's handlers waiting, in arrival order, and how many it has
    // queued or running (those whose listener is being told included).
    struct ClientQueue
    {
        QString address;
        std::deque<QueuedHandler> waiting;
        int count = 0;
    };
    // An address's connections with handlers waiting, in turn, and how many
    // handlers its connections have queued or running.
    struct AddressQueue
    {
        std::deque<quint64> turns;
        int count = 0;
    };

    void listenLoop();
    bool openListenSocket();
    void acceptLoop();
    // False when the connection was refused (its address holds as many as
    // it may).
    bool acceptClient(SocketApi::Handle socket, const QString &peerAddress);
    enum class Admission { Admitted, TooMany, TooFast };
    // Under the queue lock: counts a connection from the address, unless it
    // has as many as it may, or opened them too fast.
    Admission admitConnection(quint64 clientId, const QString &address);
    // Under the queue lock: the connection is no longer registered.
    void connectionGone(quint64 clientId);
    // Under the queue lock: the client's queue, made when it has none.
    ClientQueue &queueOf(quint64 clientId);
    // Under the queue lock: forgets the queues the client and its address
    // no longer need.
    void forgetIfIdle(quint64 clientId);
    void processHandlerQueue();
    // Under the queue lock: the next removal that may run now, or the next
    // handler once its cycle has come. False when neither.
    bool takeGone(quint64 *clientId);
    // Under the queue lock: the handler whose turn has come, with its
    // client's address.
    QueuedHandler takeHandler(QString *address);
    // Counts the terminal's handler as run; releases a removal waiting for
    // its last one.
    void handlerDone(quint64 clientId);
    // Under the queue lock: takes the client's queued handlers out of the
    // queue and its counts, so that the caller destroys them after releasing
    // the lock.
    void takeQueued(quint64 clientId, std::vector<std::unique_ptr<BaseHandler>> *dropped);
    // Waits until the deadline (no deadline: -1) or until something is
    // queued or a stop is asked for.
    void waitForWork(std::int64_t deadlineNs);
    void wakeQueue();
    void stopQueue();
    void setResult(int status, int error);

    quint64 m_nextClientId = 0;
    mutable RecursiveMutex m_registryLock;
    // Published under m_listenSocketMutex once listening, so that the
    // destructor either sees it and shuts it down or the listener sees the
    // stop request before it blocks in accept.
    std::mutex m_listenSocketMutex;
    SocketApi::Handle m_listenSocket = SocketApi::InvalidSocket;
    Thread m_listenThread;
    ClientMap m_clients;
    QString m_port;
    std::atomic_int m_status{STATUS_NOT_STARTED};
    std::atomic_int m_error{0};
    std::atomic<ClientConnectionListener *> m_connectionListener{nullptr};
    mutable RecursiveMutex m_queueLock;
    // Under m_queueLock: the address of each registered connection, and the
    // connections registered by address.
    std::unordered_map<quint64, QString> m_addressOf;
    struct AddressConnections
    {
        int count = 0;
        // Connections it may open now, and when the last one was added.
        int openings = MAX_CONNECTIONS_PER_ADDRESS;
        std::int64_t refilledNs = 0;
    };
    QHash<QString, AddressConnections> m_connectionsAt;
    // Under m_queueLock: the queues of the clients with handlers queued or
    // running, of their addresses, and the ring of addresses whose turn
    // comes (each one there has a connection with a handler waiting).
    std::unordered_map<quint64, ClientQueue> m_queues;
    QHash<QString, AddressQueue> m_addressQueues;
    std::deque<QString> m_addressTurns;
    // A gone terminal's removal waits in m_goneWaiting while it has handlers
    // queued or running, then in m_goneReady.
    std::unordered_set<quint64> m_goneWaiting;
    std::deque<quint64> m_goneReady;
    AddressWarnings m_warnings;
    HandlerStartObserver m_startObserver;
    // Wakes the queue thread from its wait for the next cycle.
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_wakePending = false;
    bool m_queueStopping = false;
    Thread m_queueThread;
};

#endif // SERVER_NETWORK_IOCONTROLLER_H
