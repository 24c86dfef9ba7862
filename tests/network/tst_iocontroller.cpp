// The listener, the handler queue and the terminal connections, driven over
// loopback TCP by the test terminal (which shares no protocol code with the
// server). Each test runs its own controller on a free port; a small business
// listener does the handshake check, answers ContestEnter and records every
// event, and a connection listener records accepts and removals.

#include "platform/steadyclock.h"
#include "platform/thread.h"
#include "server/network/addresswarnings.h"
#include "server/network/authenticationcheck.h"
#include "server/network/clientconnectionlistener.h"
#include "server/network/clientsocket.h"
#include "server/network/handshake.h"
#include "server/network/iocontroller.h"
#include "server/protocol/basehandler.h"
#include "server/protocol/enterresponsemessage.h"
#include "server/protocol/inputdispatcher.h"
#include "server/protocol/serverinputinterface.h"
#include "server/protocol/syncvideomessage.h"
#include "tests/support/stdoutcapture.h"
#include "tests/support/testmain.h"
#include "tests/support/testterminal.h"
#include "tests/support/testterminalcrypto.h"
#include "tests/support/testterminalmessages.h"
#include "tests/support/threadprobe.h"
#include "tests/support/workfolder.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QVector>

#include <QScopeGuard>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using M = TestTerminalMessages;

// Waits end as soon as what they wait for has come; they leave room for the
// ThreadSanitizer build, several times slower, on a busy machine.
const int REPLY_TIMEOUT_MS = 30000;
// A reply to this course code carries a portrait this large, so that a
// terminal that does not read fills its socket quickly.
const QString BIG_COURSE = QStringLiteral("BIG");
const int BIG_PORTRAIT = 60000;

struct Entered
{
    quint64 clientId;
    int orderNumber;
};

struct Answered
{
    quint64 clientId;
    bool matched;
};

// What the business controller does for these events, reduced to what the
// connections need: the handshake check, and an EnterResponse whose entry id
// is the order number received.
class TestBusiness : public ServerInputInterface
{
public:
    static TestBusiness &instance()
    {
        static TestBusiness business;
        return business;
    }

    void reset(IOController *controller)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_controller = controller;
        m_entered.clear();
        m_answered.clear();
        m_calls.clear();
        holdAnswers = false;
        answersChecking = 0;
    }

    // While set, a handshake check waits (for the reply time-out at most),
    // as a handler that waits for the database.
    std::atomic_bool holdAnswers{false};
    // Handshake answers whose check has begun.
    std::atomic_int answersChecking{0};

    // Fresh copies: an implicitly shared QVector read here while the queue
    // thread appends to the same data is a race of its own.
    QVector<Entered> entered() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return QVector<Entered>(m_entered.begin(), m_entered.end());
    }
    QVector<Answered> answered() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return QVector<Answered>(m_answered.begin(), m_answered.end());
    }
    int enteredBy(quint64 clientId) const
    {
        int count = 0;
        for (const Entered &e : entered())
            count += e.clientId == clientId ? 1 : 0;
        return count;
    }
    // Every terminal's events so far.
    int callCount() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return int(m_calls.size());
    }
    // The events of one terminal, in the order they ran: "enter", "start",
    // "review", "result", "courses", "answer".
    QStringList callsBy(quint64 clientId) const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        QStringList calls;
        for (const auto &call : m_calls) {
            if (call.first == clientId)
                calls << call.second;
        }
        return calls;
    }
    // How many events of terminal `other` ran before the first `call` of
    // terminal `clientId`; -1 when that has not run.
    int callsBefore(quint64 clientId, const QString &call, quint64 other) const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        int before = 0;
        for (const auto &ran : m_calls) {
            if (ran.first == clientId && ran.second == call)
                return before;
            before += ran.first == other ? 1 : 0;
        }
        return -1;
    }

    void orderNumberUpdated(quint64 clientId, const QString &courseCode,
                            const QString &orderNumber) override
    {
        IOController *controller = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_entered.push_back({clientId, orderNumber.toInt()});
            m_calls.emplace_back(clientId, QStringLiteral("enter"));
            controller = m_controller;
        }
        EnterResponseMessage reply(true);
        reply.setStatus(1);
        reply.setEntryId(orderNumber.toInt());
        reply.setIdentityNumber("012345678901");
        reply.setFullName(courseCode.toUtf8());
        if (courseCode == BIG_COURSE)
            reply.setPortrait(QByteArray(BIG_PORTRAIT, 'P'));
        controller->sendToClient(clientId, &reply);
    }

    void handleAuthenStateTwo(quint64 clientId, const char *response16) override
    {
        IOController *controller = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            controller = m_controller;
        }
        ++answersChecking;
        for (int waited = 0; holdAnswers && waited < REPLY_TIMEOUT_MS; ++waited)
            SteadyClock::sleepMs(1);
        const bool matched = AuthenticationCheck::checkAnswer(controller, clientId, response16);
        std::lock_guard<std::mutex> guard(m_mutex);
        m_answered.push_back({clientId, matched});
        m_calls.emplace_back(clientId, QStringLiteral("answer"));
    }

    void contestResultUpdated(quint64 clientId, int, int, bool, int, const QString &,
                              const QString &) override
    {
        record(clientId, QStringLiteral("result"));
    }
    void infoConfirmUpdated(quint64 clientId, int, bool, bool review) override
    {
        record(clientId, review ? QStringLiteral("review") : QStringLiteral("start"));
    }
    void handleContestNameRequest(quint64 clientId) override
    {
        record(clientId, QStringLiteral("courses"));
    }

private:
    void record(quint64 clientId, const QString &call)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_calls.emplace_back(clientId, call);
    }

    mutable std::mutex m_mutex;
    IOController *m_controller = nullptr;
    std::vector<Entered> m_entered;
    std::vector<Answered> m_answered;
    std::vector<std::pair<quint64, QString>> m_calls;
};

class ConnectionLog : public ClientConnectionListener
{
public:
    // Run on the listener thread for each accepted connection, before its
    // client thread starts.
    void setAcceptHook(std::function<void(quint64)> hook)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_acceptHook = std::move(hook);
    }
    void onClientAccepted(quint64 clientId, const QString &) override
    {
        std::function<void(quint64)> hook;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_accepted.push_back(clientId);
            hook = m_acceptHook;
        }
        if (hook)
            hook(clientId);
    }
    // Run on the connection's receive thread for each message arriving,
    // after it is recorded, as the terminal's database session is opened.
    void setArrivalHook(std::function<void(quint64, int)> hook)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_arrivalHook = std::move(hook);
    }
    // Each message gets a token of its own, counted from 1.
    Arrival onMessageArriving(quint64 clientId, const BaseMessage &message) override
    {
        std::function<void(quint64, int)> hook;
        quint64 token = 0;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_arrived.emplace_back(clientId, message.getType());
            token = m_arrived.size();
            hook = m_arrivalHook;
        }
        if (hook)
            hook(clientId, message.getType());
        return Arrival{token, true};
    }
    // With the events the hub had passed on by then.
    void onHandlerStarting(quint64 clientId, quint64 token) override
    {
        const int callsBefore = TestBusiness::instance().callCount();
        std::lock_guard<std::mutex> guard(m_mutex);
        m_handedBack.push_back({clientId, token, callsBefore});
    }
    // Run on the thread that removes a connection, once it is removed.
    void setRemoveHook(std::function<void(quint64)> hook)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_removeHook = std::move(hook);
    }
    void onClientRemoved(quint64 clientId) override
    {
        std::function<void(quint64)> hook;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_removed.push_back(clientId);
            hook = m_removeHook;
        }
        if (hook)
            hook(clientId);
    }
    QVector<quint64> accepted() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return QVector<quint64>(m_accepted.begin(), m_accepted.end());
    }
    QVector<quint64> removed() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return QVector<quint64>(m_removed.begin(), m_removed.end());
    }
    // The tokens handed back for the connection's handlers, in the order
    // they ran; for a connection alone, each after as many events as
    // handlers ran before it.
    QVector<quint64> handedBackTo(quint64 clientId, bool *eachBeforeItsHandler = nullptr) const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        QVector<quint64> tokens;
        bool inTurn = true;
        for (const HandedBack &handed : m_handedBack) {
            if (handed.clientId != clientId)
                continue;
            inTurn = inTurn && handed.callsBefore == tokens.size();
            tokens << handed.token;
        }
        if (eachBeforeItsHandler)
            *eachBeforeItsHandler = inTurn;
        return tokens;
    }
    // The types of the messages the connection's frames carried, in order,
    // and the tokens they were given.
    QVector<int> arrivedFrom(quint64 clientId, QVector<quint64> *tokens = nullptr) const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        QVector<int> types;
        for (size_t i = 0; i < m_arrived.size(); ++i) {
            if (m_arrived[i].first != clientId)
                continue;
            types << m_arrived[i].second;
            if (tokens)
                *tokens << quint64(i + 1);
        }
        return types;
    }

private:
    struct HandedBack
    {
        quint64 clientId;
        quint64 token;
        int callsBefore;
    };

    mutable std::mutex m_mutex;
    std::vector<std::pair<quint64, int>> m_arrived;
    std::vector<HandedBack> m_handedBack;
    std::vector<quint64> m_accepted;
    std::vector<quint64> m_removed;
    std::function<void(quint64)> m_acceptHook;
    std::function<void(quint64, int)> m_arrivalHook;
    std::function<void(quint64)> m_removeHook;
};

// Holds whoever waits on it until it is opened.
class Latch
{
public:
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_waiting;
        m_opened.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }
    // How many have come to wait, released or not.
    int waiting() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_waiting;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
    int m_waiting = 0;
};

struct HandlerCounts
{
    std::atomic_int ran{0};
    std::atomic_int destroyed{0};
};

// Put straight into the queue, so the test knows it was queued.
class CountingHandler : public BaseHandler
{
public:
    explicit CountingHandler(HandlerCounts *counts)
        : m_counts(counts)
    {
    }
    ~CountingHandler() override { ++m_counts->destroyed; }
    using BaseHandler::handle;
    void handle(quint64, BaseMessage *) override { ++m_counts->ran; }

private:
    HandlerCounts *m_counts;
};

// Holds the queue thread until released (or, should a case fail before it
// releases it, for twice the reply time-out at most), so that what
// terminals send meanwhile is all queued behind it.
class HoldingHandler : public BaseHandler
{
public:
    explicit HoldingHandler(std::atomic_bool *released)
        : m_released(released)
    {
        setClientId(1000);
    }
    using BaseHandler::handle;
    void handle(quint64, BaseMessage *) override
    {
        QElapsedTimer timer;
        timer.start();
        while (!*m_released && timer.elapsed() < 2 * REPLY_TIMEOUT_MS)
            SteadyClock::sleepMs(1);
    }

private:
    std::atomic_bool *m_released;
};

// The warnings logged while it lives, from any thread.
class WarningLog
{
public:
    WarningLog()
    {
        std::lock_guard<std::mutex> guard(mutex());
        lines().clear();
        m_previous = qInstallMessageHandler(&WarningLog::handle);
    }
    ~WarningLog() { qInstallMessageHandler(m_previous); }

    WarningLog(const WarningLog &) = delete;
    WarningLog &operator=(const WarningLog &) = delete;

    int count(const QString &part) const
    {
        std::lock_guard<std::mutex> guard(mutex());
        int found = 0;
        for (const QString &line : lines())
            found += line.contains(part) ? 1 : 0;
        return found;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type != QtWarningMsg)
            return;
        std::lock_guard<std::mutex> guard(mutex());
        lines() << message;
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }

    QtMessageHandler m_previous = nullptr;
};

// The line that closes a connection past its share of the queue.
QString overLimitLine(quint64 clientId)
{
    return QStringLiteral("client %1 has %2 handlers queued")
        .arg(clientId)
        .arg(IOController::MAX_QUEUED_PER_CLIENT);
}

// A controller listening on a free loopback port, with the business listener
// pointed at it, and the times its handlers started. The connection log
// outlives the controller, whose queue thread may still report a removal
// while it is destroyed.
struct LiveServer
{
    ConnectionLog connections;
    HandlerCounts markers;
    mutable std::mutex startsMutex;
    std::vector<std::int64_t> starts;
    // The address of each handler's client, in the order they ran.
    std::vector<QString> turns;
    std::unique_ptr<IOController> controller;
    quint16 port = 0;

    bool start()
    {
        // The free port is let go before the server binds it: under a
        // parallel run another process may take it in between.
        for (int attempt = 0; attempt < 5; ++attempt) {
            controller.reset();
            {
                std::lock_guard<std::mutex> guard(startsMutex);
                starts.clear();
                turns.clear();
            }
            controller.reset(new IOController);
            controller->setHandlerStartObserverForTesting(
                [this](std::int64_t startNs, quint64, const QString &address) {
                    std::lock_guard<std::mutex> guard(startsMutex);
                    starts.push_back(startNs);
                    turns.push_back(address);
                });
            controller->setClientConnectionListener(&connections);
            TestBusiness::instance().reset(controller.get());
            port = WorkFolder::freePort();
            if (!controller->createListenThread(QString::number(port)))
                return false;
            QElapsedTimer timer;
            timer.start();
            while (controller->getStatus() == IOController::STATUS_NOT_STARTED
                   && timer.elapsed() < REPLY_TIMEOUT_MS)
                SteadyClock::sleepMs(5);
            if (controller->getStatus() != IOController::STATUS_BIND_FAILED)
                return controller->getStatus() == IOController::STATUS_LISTENING;
        }
        return false;
    }

    bool connect(TestTerminal &terminal) { return terminal.connectTo("127.0.0.1", port); }

    // The steady-clock times the handlers started at, in order.
    std::vector<std::int64_t> handlerStarts() const
    {
        std::lock_guard<std::mutex> guard(startsMutex);
        return starts;
    }
    // The addresses of the handlers run so far, in order. A list of its
    // own: one implicitly shared with the queue thread's appends would race.
    QStringList handlerTurns() const
    {
        std::lock_guard<std::mutex> guard(startsMutex);
        QStringList copy;
        for (const QString &address : turns)
            copy << QString(address.constData(), address.size());
        return copy;
    }

    // Waits until the queue has served what was queued before: a handler
    // queued now has run (the queue serves in arrival order). What a case
    // expects not to run would have run by then.
    bool drainQueue()
    {
        const int before = markers.ran;
        auto *marker = new CountingHandler(&markers);
        marker->setClientId(2000);
        controller->enqueueHandler(marker);
        return QTest::qWaitFor([&] { return markers.ran > before; }, REPLY_TIMEOUT_MS);
    }

    std::shared_ptr<ClientSocket> client(quint64 clientId) const
    {
        const IOController::ClientMap clients = controller->getClients();
        const auto found = clients.find(clientId);
        return found == clients.end() ? nullptr : found->second;
    }

    ~LiveServer()
    {
        controller.reset();
        TestBusiness::instance().reset(nullptr);
    }
};

// Waits for the EnterResponse to a ContestEnter; empty when it came,
// encrypted with the terminal's key and carrying the order number as its
// entry id, else what went wrong.
QString expectEnterResponse(TestTerminal &terminal, int orderNumber)
{
    TestTerminalFrame frame;
    if (!terminal.readFrame(&frame, REPLY_TIMEOUT_MS))
        return terminal.errorString();
    if (frame.type != M::EncryptedEnterResponse)
        return QStringLiteral("frame type %1").arg(frame.type);
    QByteArray plain;
    M::EnterResponseFields fields;
    if (!terminal.decrypt(frame, &plain) || !M::parseEnterResponse(plain, &fields))
        return QStringLiteral("reply does not decrypt with the handshake key");
    if (fields.entryId != orderNumber)
        return QStringLiteral("entry id %1, expected %2").arg(fields.entryId).arg(orderNumber);
    return QString();
}

QByteArray enterFrame(int orderNumber, const QByteArray &course = "B2")
{
    return TestTerminalFrame::encode(M::ContestEnter,
                                     M::contestEnter(course, QByteArray::number(orderNumber)));
}

// The receive thread of the one connection accepted since the threads
// `before` were listed: the one of the new threads that waits in its
// socket's read. Once it has gone, the connection's end has been seen and
// its removal asked for.
bool findReceiveThread(const QSet<int> &before, int *id)
{
    return QTest::qWaitFor(
        [&] {
            const QList<int> reading = ThreadProbe::blockedIn(ThreadProbe::threads() - before, SYS_recvfrom);
            if (reading.size() != 1)
                return false;
            *id = reading.first();
            return true;
        },
        REPLY_TIMEOUT_MS);
}

} // namespace

class TestIOController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void handshakeVector();
    void terminalServed_data();
    void terminalServed();
    void challengeBeforeEarlierFrames();
    void wrongAnswerClosesConnection();
    void wrongAnswerWhileItsArrivalIsHeld();
    void handlersRunInOrderPaced();
    void handlersPacedByDeadline();
    void goneTerminalTakesNoCycle();
    void listenerFailures_data();
    void listenerFailures();
    void threadStartFailures_data();
    void threadStartFailures();
    void terminalLeaving_data();
    void terminalLeaving();
    void junkPeerHoldsNoOneBack_data();
    void junkPeerHoldsNoOneBack();
    void connectionLimit_data();
    void connectionLimit();
    void closedConnectionDropsItsHandlers_data();
    void closedConnectionDropsItsHandlers();
    void arrivalTokenGoesWithItsHandler();
    void nonReadingTerminal();
    void clientIdsNeverReused();
    void peerAddressIsTheTerminals();
    void peerTakesTurnsWithTerminal();
    void addressBounds_data();
    void addressBounds();
    void addressWarningsOncePerMinute();
    void destroyWithTerminalsAndQueuedHandlers();
};

void TestIOController::initTestCase()
{
    // The hub is process-wide: one registration serves every test.
    InputDispatcher::getInstance()->registerBusinessController(&TestBusiness::instance());
}

void TestIOController::cleanup()
{
    // A test that failed half-way must not make the next one's threads fail.
    Thread::failStartsForTesting(0);
}

void TestIOController::handshakeVector()
{
    QByteArray challenge;
    for (int i = 0; i < 16; ++i)
        challenge.append(char(i));
    const QByteArray expected = QByteArray::fromHex("32749a4b12d4d99ee62992476e3a4c1d");
    QCOMPARE(Handshake::expectedResponse(challenge).toHex(), expected.toHex());
    QCOMPARE(Handshake::connectionKey(challenge).toHex(),
             QByteArray("05814d3d39521ef49666e60718464e2412171ee2badf387ad22a03d2a730b9a5"));

    QVERIFY(Handshake::matches(expected, expected.constData()));
    QVERIFY(!Handshake::matches(expected, QByteArray(16, '\0').constData()));
    // A connection whose expected response is not stored yet lets nothing in.
    QVERIFY(!Handshake::matches(QByteArray(), expected.constData()));
    QVERIFY(!Handshake::matches(QByteArray(), QByteArray(16, '\0').constData()));
}

void TestIOController::terminalServed_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("encrypted");
    QTest::newRow("answered, encrypted ContestEnter") << true << true;
    QTest::newRow("answered, plain ContestEnter") << true << false;
    // Nothing waits for the answer: plain messages are served before it.
    QTest::newRow("not answered, plain ContestEnter") << false << false;
}

void TestIOController::terminalServed()
{
    QFETCH(bool, answer);
    QFETCH(bool, encrypted);
    LiveServer server;
    QVERIFY(server.start());
    TestTerminal terminal;
    QVERIFY2(server.connect(terminal), qPrintable(terminal.errorString()));
    // readChallenge() refuses a first frame that is not type 10.
    QVERIFY2(terminal.readChallenge(), qPrintable(terminal.errorString()));
    if (answer)
        QVERIFY(terminal.sendAnswer(TestTerminalCrypto::handshakeResponse(terminal.challenge())));
    const QByteArray request = M::contestEnter("B2", "17");
    QVERIFY(encrypted ? terminal.sendEncrypted(M::EncryptedContestEnter, request)
                      : terminal.sendFrame(M::ContestEnter, request));

    const QString problem = expectEnterResponse(terminal, 17);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    if (answer) {
        QCOMPARE(TestBusiness::instance().answered().size(), 1);
        QVERIFY(TestBusiness::instance().answered().first().matched);
    }
    QVERIFY(terminal.staysQuiet(100));
    QVERIFY(server.connections.removed().isEmpty());
    QCOMPARE(int(server.controller->getClients().size()), 1);
}

void TestIOController::challengeBeforeEarlierFrames()
{
    // The video distribution may send to a connection as soon as it is
    // registered, before its client thread has queued the challenge.
    LiveServer server;
    std::atomic_bool queued{false};
    SyncVideoMessage early;
    early.setData("early chunk");
    server.connections.setAcceptHook([&server, &queued, &early](quint64 clientId) {
        queued = server.controller->sendToClient(clientId, &early);
    });
    QVERIFY(server.start());
    TestTerminal terminal;
    QVERIFY(server.connect(terminal));
    // readChallenge() refuses a first frame that is not type 10.
    QVERIFY2(terminal.readChallenge(), qPrintable(terminal.errorString()));
    QVERIFY(queued);
    TestTerminalFrame frame;
    QVERIFY2(terminal.readFrame(&frame, REPLY_TIMEOUT_MS), qPrintable(terminal.errorString()));
    QCOMPARE(frame.type, int(M::SyncVideo));
    QCOMPARE(frame.payload, QByteArray("early chunk"));
    QVERIFY(terminal.staysQuiet(50));
}

void TestIOController::wrongAnswerClosesConnection()
{
    LiveServer server;
    QVERIFY(server.start());
    TestTerminal good;
    TestTerminal wrong;
    QVERIFY(server.connect(good));
    QVERIFY2(good.handshake(), qPrintable(good.errorString()));
    QVERIFY(server.connect(wrong));
    QVERIFY2(wrong.readChallenge(), qPrintable(wrong.errorString()));
    QTRY_COMPARE(server.connections.accepted(), (QVector<quint64>{0, 1}));

    // The second answer arrives while the first is being checked, and is
    // queued behind it. Ending the connection drops it: an answer to a
    // connection that is going answers nothing.
    QTRY_COMPARE(TestBusiness::instance().answersChecking.load(), 1);
    TestBusiness::instance().holdAnswers = true;
    const QByteArray zeros = TestTerminalFrame::encode(M::AuthenStateTwo,
                                                       M::authenStateTwo(QByteArray(16, '\0')));
    QVERIFY(wrong.sendRaw(zeros));
    QTRY_COMPARE(TestBusiness::instance().answersChecking.load(), 2);
    QVERIFY(wrong.sendRaw(zeros));
    QTRY_COMPARE(server.connections.arrivedFrom(1), (QVector<int>{M::AuthenStateTwo, M::AuthenStateTwo}));
    TestBusiness::instance().holdAnswers = false;
    QVERIFY2(wrong.waitForClosed(REPLY_TIMEOUT_MS), qPrintable(wrong.errorString()));

    QTRY_COMPARE(server.connections.removed(), QVector<quint64>{1});
    // The dropped answer's check would have run by now.
    QVERIFY(server.drainQueue());
    QCOMPARE(TestBusiness::instance().answersChecking.load(), 2);
    const QVector<Answered> answers = TestBusiness::instance().answered();
    QCOMPARE(answers.size(), 2);
    QCOMPARE(answers[0].clientId, quint64(0));
    QVERIFY(answers[0].matched);
    QCOMPARE(answers[1].clientId, quint64(1));
    QVERIFY(!answers[1].matched);
    QVERIFY(!server.client(1));

    QVERIFY(good.sendRaw(enterFrame(3)));
    const QString problem = expectEnterResponse(good, 3);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// The check of a wrong answer runs on the handler-queue thread while the
// same connection's receive thread is held in the arrival hook for a later
// frame of the same read, as it is while it opens the terminal's database
// session on a silent host: the check must not wait for that thread.
void TestIOController::wrongAnswerWhileItsArrivalIsHeld()
{
    Latch latch;
    LiveServer server;
    server.connections.setArrivalHook([&latch](quint64 clientId, int type) {
        if (clientId == 1 && type == M::ContestEnter)
            latch.wait();
    });
    QVERIFY(server.start());
    // Before the server goes, whatever failed: it joins the held thread.
    const auto openAtEnd = qScopeGuard([&latch] { latch.open(); });
    TestTerminal good;
    TestTerminal wrong;
    QVERIFY(server.connect(good));
    QVERIFY2(good.handshake(), qPrintable(good.errorString()));
    QVERIFY(server.connect(wrong));
    QVERIFY2(wrong.readChallenge(), qPrintable(wrong.errorString()));
    QTRY_COMPARE(server.connections.accepted(), (QVector<quint64>{0, 1}));

    const QByteArray zeros = TestTerminalFrame::encode(M::AuthenStateTwo,
                                                       M::authenStateTwo(QByteArray(16, '\0')));
    QVERIFY(wrong.sendRaw(zeros + enterFrame(5)));
    QTRY_COMPARE_WITH_TIMEOUT(latch.waiting(), 1, REPLY_TIMEOUT_MS);
    // Checked, and the connection ended at once: the terminal sees the end.
    QTRY_COMPARE_WITH_TIMEOUT(TestBusiness::instance().answered().size(), 2, REPLY_TIMEOUT_MS);
    QVERIFY(!TestBusiness::instance().answered().last().matched);
    QVERIFY2(wrong.waitForClosed(REPLY_TIMEOUT_MS), qPrintable(wrong.errorString()));

    // Meanwhile the other terminal is served, handler after handler.
    const int requests = 3;
    for (int order = 1; order <= requests; ++order) {
        QVERIFY(good.sendRaw(enterFrame(order)));
        const QString problem = expectEnterResponse(good, order);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QCOMPARE(TestBusiness::instance().enteredBy(0), requests);
    // Not removed while its receive thread is held: removing would join it.
    QCOMPARE(latch.waiting(), 1);
    QVERIFY(server.connections.removed().isEmpty());
    QVERIFY(server.client(1) && server.client(1)->isEnding());

    latch.open();
    QTRY_COMPARE_WITH_TIMEOUT(server.connections.removed(), QVector<quint64>{1}, REPLY_TIMEOUT_MS);
    QVERIFY(!server.client(1));
    // What it sent was kept as it arrived.
    QCOMPARE(server.connections.arrivedFrom(1),
             (QVector<int>{M::AuthenStateTwo, M::ContestEnter}));
}

void TestIOController::handlersRunInOrderPaced()
{
    LiveServer server;
    QVERIFY(server.start());
    TestTerminal terminal;
    QVERIFY(server.connect(terminal));
    QVERIFY(terminal.readChallenge());
    QByteArray burst;
    for (int order = 1; order <= 5; ++order)
        burst += enterFrame(order);
    QVERIFY(terminal.sendRaw(burst));

    QTRY_COMPARE_WITH_TIMEOUT(TestBusiness::instance().entered().size(), 5, REPLY_TIMEOUT_MS);
    const QVector<Entered> entered = TestBusiness::instance().entered();
    for (int i = 0; i < entered.size(); ++i)
        QCOMPARE(entered[i].orderNumber, i + 1);
    // One handler per cycle of 16 ms, however fast the frames came: each
    // starts a cycle or more after the one before, as the queue's own clock
    // read them (a busy machine only makes them later).
    const std::vector<std::int64_t> starts = server.handlerStarts();
    QCOMPARE(int(starts.size()), 5);
    const std::int64_t cycleNs = std::int64_t(IOController::QUEUE_CYCLE_MS) * 1000000;
    for (size_t i = 1; i < starts.size(); ++i)
        QVERIFY2(starts[i] - starts[i - 1] >= cycleNs,
                 qPrintable(QStringLiteral("handlers %1 and %2 started %3 ms apart")
                                .arg(i)
                                .arg(i + 1)
                                .arg(double(starts[i] - starts[i - 1]) / 1e6)));
}

// The cycle runs from one handler's start to the next, not from its end: a
// handler that outlasts its cycle is followed at once, not a whole cycle
// after it ends.
void TestIOController::handlersPacedByDeadline()
{
    const int count = 8;
    const int workMs = IOController::QUEUE_CYCLE_MS + 4;
    std::mutex mutex;
    std::vector<std::int64_t> starts;
    std::vector<std::int64_t> ends;
    HandlerCounts counts;
    {
        IOController controller;
        controller.setHandlerStartObserverForTesting([&](std::int64_t startNs, quint64, const QString &) {
            std::lock_guard<std::mutex> guard(mutex);
            starts.push_back(startNs);
        });
        class SlowHandler : public CountingHandler
        {
        public:
            SlowHandler(HandlerCounts *counts, int ms, std::function<void()> done)
                : CountingHandler(counts), m_ms(ms), m_done(std::move(done))
            {
            }
            void handle(quint64 clientId, BaseMessage *message) override
            {
                SteadyClock::sleepMs(m_ms);
                CountingHandler::handle(clientId, message);
                m_done();
            }

        private:
            int m_ms;
            std::function<void()> m_done;
        };
        for (int i = 0; i < count; ++i) {
            controller.enqueueHandler(new SlowHandler(&counts, workMs, [&] {
                std::lock_guard<std::mutex> guard(mutex);
                ends.push_back(SteadyClock::nowNs());
            }));
        }
        QTRY_COMPARE_WITH_TIMEOUT(counts.ran.load(), count, REPLY_TIMEOUT_MS);
    }
    std::lock_guard<std::mutex> guard(mutex);
    QCOMPARE(int(starts.size()), count);
    QCOMPARE(int(ends.size()), count);
    const std::int64_t cycleNs = std::int64_t(IOController::QUEUE_CYCLE_MS) * 1000000;
    std::int64_t closestNs = cycleNs;
    for (int i = 1; i < count; ++i) {
        // One at a time, never two in one cycle.
        QVERIFY(starts[i] >= ends[i - 1]);
        QVERIFY(starts[i] - starts[i - 1] >= cycleNs);
        closestNs = std::min(closestNs, starts[i] - ends[i - 1]);
    }
    // Sleeping a cycle after each handler would start every one a cycle or
    // more after the one before ended. A busy machine may delay a start,
    // not all seven.
    QVERIFY2(closestNs < cycleNs,
             qPrintable(QStringLiteral("each handler started %1 ms or more after the one before ended")
                            .arg(double(closestNs) / 1e6)));
}

// A terminal that leaves with nothing queued is removed (and its database
// connection let go) at once, not behind the other terminals' handlers.
void TestIOController::goneTerminalTakesNoCycle()
{
    // Outlive the controller, whose threads use them.
    std::atomic_bool released{false};
    HandlerCounts counts;
    std::atomic_int ranAtRemoval{-1};
    LiveServer server;
    QVERIFY(server.start());
    const QSet<int> before = ThreadProbe::threads();
    TestTerminal leaves;
    QVERIFY(server.connect(leaves));
    QVERIFY(leaves.readChallenge());
    QTRY_COMPARE(server.connections.accepted(), QVector<quint64>{0});
    int receiving = 0;
    QVERIFY(findReceiveThread(before, &receiving));

    // Other terminals' handlers queued behind one that holds the queue.
    server.controller->enqueueHandler(new HoldingHandler(&released));
    const int queued = 30;
    for (int i = 0; i < queued; ++i) {
        auto *handler = new CountingHandler(&counts);
        handler->setClientId(1000);
        server.controller->enqueueHandler(handler);
    }
    server.connections.setRemoveHook([&](quint64) { ranAtRemoval = counts.ran.load(); });
    leaves.close();
    // Its receive thread has seen the end and asked for the removal.
    QTRY_VERIFY_WITH_TIMEOUT(!ThreadProbe::exists(receiving), REPLY_TIMEOUT_MS);
    released = true;

    QTRY_COMPARE_WITH_TIMEOUT(server.connections.removed(), QVector<quint64>{0}, REPLY_TIMEOUT_MS);
    // Removed as soon as the handler running was done, before any other.
    QCOMPARE(ranAtRemoval.load(), 0);
    QVERIFY(!server.client(0));
    QTRY_COMPARE_WITH_TIMEOUT(counts.ran.load(), queued, REPLY_TIMEOUT_MS);
}

void TestIOController::listenerFailures_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("step");

    QTest::newRow("port in use") << QString() << 4 << EADDRINUSE << QByteArray("bind");
    // Never resolved as a service name, nor taken as "any free port".
    const struct
    {
        const char *name;
        const char *port;
    } refused[] = {{"letters", "abc"},   {"service name", "http"}, {"zero", "0"},
                   {"too large", "65536"}, {"sign", "+8000"},        {"blank", " 8000"},
                   {"empty", ""}};
    for (const auto &row : refused)
        QTest::newRow(row.name) << QString::fromLatin1(row.port) << 2 << int(EAI_SERVICE)
                                << QByteArray("getaddrinfo");
}

void TestIOController::listenerFailures()
{
    QFETCH(QString, port);
    QFETCH(int, status);
    QFETCH(int, error);
    QFETCH(QByteArray, step);

    // For the busy port: another socket listens on it, on every address as
    // the server would.
    int occupier = -1;
    if (port.isNull()) {
        occupier = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        QCOMPARE(::bind(occupier, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(occupier, 4), 0);
        socklen_t length = sizeof address;
        ::getsockname(occupier, reinterpret_cast<sockaddr *>(&address), &length);
        port = QString::number(ntohs(address.sin_port));
    }

    IOController controller;
    QList<QByteArray> lines;
    {
        StdoutCapture capture;
        QVERIFY(controller.createListenThread(port));
        QElapsedTimer timer;
        timer.start();
        while (controller.getStatus() == IOController::STATUS_NOT_STARTED
               && timer.elapsed() < REPLY_TIMEOUT_MS)
            SteadyClock::sleepMs(5);
        lines = capture.stop();
    }
    if (occupier >= 0)
        ::close(occupier);

    QCOMPARE(controller.getStatus(), status);
    QCOMPARE(controller.getErrorCode(), error);
    const QByteArray text = step + " failed with error: " + QByteArray::number(error);
    QVERIFY2(lines.contains(text + ". Try again now..."), lines.join('\n').constData());
    QVERIFY2(lines.contains(text + ". Stop now"), lines.join('\n').constData());
}

void TestIOController::threadStartFailures_data()
{
    QTest::addColumn<bool>("listener");
    QTest::addColumn<QByteArray>("line");
    // Starts in order: the queue thread (constructor), the listener thread,
    // then per connection its client thread, which starts the receive and
    // the send threads. Only the first start after the count is set can be
    // made to fail without racing a running thread.
    QTest::newRow("listener thread") << true << QByteArray("Can not create listen thread");
    QTest::newRow("client thread") << false << QByteArray("Can not create client thread");
}

void TestIOController::threadStartFailures()
{
    QFETCH(bool, listener);
    QFETCH(QByteArray, line);

    if (listener) {
        IOController controller;
        QList<QByteArray> lines;
        bool created = true;
        {
            StdoutCapture capture;
            Thread::failStartsForTesting(1);
            created = controller.createListenThread(QString::number(WorkFolder::freePort()));
            lines = capture.stop();
        }
        QVERIFY(!created);
        QCOMPARE(controller.getStatus(), int(IOController::STATUS_NO_THREAD));
        QVERIFY2(lines.contains(line), lines.join('\n').constData());
        return;
    }

    LiveServer server;
    QVERIFY(server.start());
    TestTerminal refused;
    QList<QByteArray> lines;
    bool connected = false;
    bool closed = false;
    {
        // No test macro inside: its report would go to the capture.
        StdoutCapture capture;
        Thread::failStartsForTesting(1);
        connected = server.connect(refused);
        closed = connected && refused.waitForClosed(REPLY_TIMEOUT_MS);
        QElapsedTimer timer;
        timer.start();
        while (server.connections.removed().isEmpty() && timer.elapsed() < REPLY_TIMEOUT_MS)
            SteadyClock::sleepMs(5);
        lines = capture.stop();
    }
    QVERIFY(connected);
    QVERIFY2(closed, qPrintable(refused.errorString()));
    QCOMPARE(server.connections.removed(), QVector<quint64>{0});
    QVERIFY(!server.client(0));
    QVERIFY2(lines.contains(line), lines.join('\n').constData());

    TestTerminal next;
    QVERIFY(server.connect(next));
    QVERIFY2(next.handshake(), qPrintable(next.errorString()));
    QVERIFY(next.sendRaw(enterFrame(7)));
    const QString problem = expectEnterResponse(next, 7);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(server.connections.accepted(), (QVector<quint64>{0, 1}));
}

void TestIOController::terminalLeaving_data()
{
    QTest::addColumn<bool>("reset");
    QTest::newRow("orderly close (FIN)") << false;
    QTest::newRow("reset (RST)") << true;
}

void TestIOController::terminalLeaving()
{
    QFETCH(bool, reset);
    LiveServer server;
    QVERIFY(server.start());
    TestTerminal stays;
    QVERIFY(server.connect(stays));
    QVERIFY2(stays.handshake(), qPrintable(stays.errorString()));
    TestTerminal leaves;
    QVERIFY(server.connect(leaves));
    QVERIFY(leaves.handshake());
    QTRY_COMPARE(server.connections.accepted(), (QVector<quint64>{0, 1}));

    // Frames queued behind a slow queue: the terminal is gone before most
    // of its handlers run, and those still queued are dropped with it.
    QVERIFY(leaves.sendRaw(enterFrame(11) + enterFrame(12) + enterFrame(13)));
    if (reset)
        leaves.abort();
    else
        leaves.close();

    QTRY_COMPARE_WITH_TIMEOUT(server.connections.removed(), QVector<quint64>{1}, REPLY_TIMEOUT_MS);
    QVERIFY(!server.client(1));

    QVERIFY(stays.sendRaw(enterFrame(21)));
    const QString problem = expectEnterResponse(stays, 21);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Its id is gone for good: a late reply to it goes nowhere.
    SyncVideoMessage late;
    late.setData("x");
    QVERIFY(!server.controller->sendToClient(1, &late));
}

void TestIOController::junkPeerHoldsNoOneBack_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("closed");
    using F = TestTerminalFrame;
    // Read and dropped: they would change nothing on the server.
    QTest::newRow("three-byte end-of-video frames") << F::encode(M::EndSyncVideo, M::endSyncVideo())
                                                     << false;
    QTest::newRow("video chunks") << F::encode(M::SyncVideo, M::syncVideo("chunk")) << false;
    QTest::newRow("course-list replies")
        << F::encode(M::ContestName, M::contestNameReply("B2", "Lop B2")) << false;
    // Queued until the peer has its share, then closed: what it still has
    // queued is dropped.
    QTest::newRow("course-list requests") << F::encode(M::ContestName, M::contestNameRequest())
                                          << true;
    QTest::newRow("admissions") << enterFrame(1) << true;
}

// A peer that floods the port without a handshake holds another terminal's
// admission back by its share of the queue at most.
void TestIOController::junkPeerHoldsNoOneBack()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, closed);
    LiveServer server;
    QVERIFY(server.start());
    TestTerminal flooder;
    flooder.setSourceAddress(QStringLiteral("127.0.0.2"));
    QVERIFY(server.connect(flooder));
    TestTerminal admitted;
    QVERIFY(server.connect(admitted));
    QVERIFY2(admitted.handshake(), qPrintable(admitted.errorString()));
    QTRY_COMPARE(server.connections.accepted(), (QVector<quint64>{0, 1}));

    WarningLog log;
    // The frames the server reads and drops end with a request it queues:
    // once that has arrived, it has read them all.
    const QByteArray lastRequest = TestTerminalFrame::encode(M::ContestName, M::contestNameRequest());
    // Fails once the server has closed it.
    flooder.sendRaw(frame.repeated(5000) + (closed ? QByteArray() : lastRequest));
    if (closed) {
        QVERIFY2(flooder.waitForClosed(REPLY_TIMEOUT_MS), qPrintable(flooder.errorString()));
        QTRY_COMPARE_WITH_TIMEOUT(server.connections.removed(), QVector<quint64>{0},
                                  REPLY_TIMEOUT_MS);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(server.connections.arrivedFrom(0), QVector<int>{M::ContestName},
                                  REPLY_TIMEOUT_MS);
    }
    QVERIFY(admitted.sendRaw(enterFrame(7)));
    const QString problem = expectEnterResponse(admitted, 7);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // What of the flood ran before the admission: its share, and the few
    // that ran while it sent; nothing of the frames that act on nothing.
    const int before = TestBusiness::instance().callsBefore(1, QStringLiteral("enter"), 0);
    QVERIFY2(before >= 0 && before <= (closed ? IOController::MAX_QUEUED_PER_CLIENT + 5 : 1),
             qPrintable(QStringLiteral("%1 of the flood's handlers ran before the admission").arg(before)));

    if (closed) {
        QCOMPARE(log.count(overLimitLine(0)), 1);
        QVERIFY(TestBusiness::instance().callsBy(0).size()
                <= IOController::MAX_QUEUED_PER_CLIENT + 5);
    } else {
        const std::shared_ptr<ClientSocket> client = server.client(0);
        QVERIFY(client && !client->isEnding());
        QCOMPARE(log.count(overLimitLine(0)), 0);
        QTRY_COMPARE(TestBusiness::instance().callsBy(0), QStringList{QStringLiteral("courses")});
    }
}

void TestIOController::connectionLimit_data()
{
    QTest::addColumn<int>("requests");
    QTest::newRow("as many as it may queue") << int(IOController::MAX_QUEUED_PER_CLIENT);
    QTest::newRow("one more") << IOController::MAX_QUEUED_PER_CLIENT + 1;
}

void TestIOController::connectionLimit()
{
    QFETCH(int, requests);
    const bool over = requests > IOController::MAX_QUEUED_PER_CLIENT;
    // Outlives the controller, whose queue thread reads it.
    std::atomic_bool released{false};
    LiveServer server;
    QVERIFY(server.start());
    TestTerminal terminal;
    QVERIFY(server.connect(terminal));
    QVERIFY(terminal.readChallenge());
    QTRY_COMPARE(server.connections.accepted(), QVector<quint64>{0});

    // Nothing runs meanwhile: every request is queued at once.
    server.controller->enqueueHandler(new HoldingHandler(&released));
    WarningLog log;
    const QByteArray request = TestTerminalFrame::encode(M::ContestName, M::contestNameRequest());
    QVERIFY(terminal.sendRaw(request.repeated(requests)));
    if (over)
        QVERIFY2(terminal.waitForClosed(REPLY_TIMEOUT_MS), qPrintable(terminal.errorString()));
    else
        QVERIFY2(terminal.staysQuiet(300), qPrintable(terminal.errorString()));
    released = true;

    if (over) {
        QTRY_COMPARE_WITH_TIMEOUT(server.connections.removed(), QVector<quint64>{0},
                                  REPLY_TIMEOUT_MS);
        QVERIFY(server.drainQueue());
        QVERIFY(TestBusiness::instance().callsBy(0).isEmpty());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(TestBusiness::instance().callsBy(0).size(), requests,
                                  REPLY_TIMEOUT_MS);
        QVERIFY(server.connections.removed().isEmpty());
    }
    QCOMPARE(log.count(overLimitLine(0)), over ? 1 : 0);
}

void TestIOController::closedConnectionDropsItsHandlers_data()
{
    QTest::addColumn<int>("ending");
    QTest::newRow("orderly close (FIN)") << 0;
    QTest::newRow("reset (RST)") << 1;
    QTest::newRow("past its share of the queue") << 2;
}

// A closed connection's handlers are dropped, whatever they carry: its
// requests would be answered to no one, and its start and result were given
// to the connection listener, to be kept, before they were queued.
void TestIOController::closedConnectionDropsItsHandlers()
{
    QFETCH(int, ending);
    // Outlives the controller, whose queue thread reads it.
    std::atomic_bool released{false};
    LiveServer server;
    QVERIFY(server.start());
    TestTerminal stays;
    QVERIFY(server.connect(stays));
    QVERIFY2(stays.handshake(), qPrintable(stays.errorString()));
    const QSet<int> before = ThreadProbe::threads();
    TestTerminal leaves;
    QVERIFY(server.connect(leaves));
    QVERIFY(leaves.readChallenge());
    QTRY_COMPARE(server.connections.accepted(), (QVector<quint64>{0, 1}));
    int receiving = 0;
    QVERIFY(findReceiveThread(before, &receiving));

    server.controller->enqueueHandler(new HoldingHandler(&released));
    WarningLog log;
    using F = TestTerminalFrame;
    const QByteArray courses = F::encode(M::ContestName, M::contestNameRequest());
    QByteArray told =
        F::encode(M::AuthenStateTwo,
                  M::authenStateTwo(TestTerminalCrypto::handshakeResponse(leaves.challenge())))
        + courses + enterFrame(11) + F::encode(M::InfoConfirm, M::infoConfirm(true, 11, false))
        + F::encode(M::InfoConfirm, M::infoConfirm(true, 11, true))
        + F::encode(M::ContestResult, M::contestResult(30, 25, true, 11, "B2", "1,2")) + courses;
    if (ending == 2)
        told += courses.repeated(IOController::MAX_QUEUED_PER_CLIENT);
    QVERIFY(leaves.sendRaw(told));
    if (ending == 0)
        leaves.close();
    else if (ending == 1)
        leaves.abort();
    else
        QVERIFY2(leaves.waitForClosed(REPLY_TIMEOUT_MS), qPrintable(leaves.errorString()));
    // The server notices the end while the queue is held.
    QTRY_VERIFY_WITH_TIMEOUT(!ThreadProbe::exists(receiving), REPLY_TIMEOUT_MS);
    released = true;

    QTRY_COMPARE_WITH_TIMEOUT(server.connections.removed(), QVector<quint64>{1}, REPLY_TIMEOUT_MS);
    QCOMPARE(TestBusiness::instance().callsBy(1), QStringList());
    const QVector<int> arrived = server.connections.arrivedFrom(1);
    QVERIFY(arrived.contains(M::InfoConfirm));
    QVERIFY(arrived.contains(M::ContestResult));
    // What the listener kept of them is its own to store.
    QCOMPARE(server.connections.handedBackTo(1), QVector<quint64>());
    QVERIFY(!server.client(1));
    QCOMPARE(log.count(overLimitLine(1)), ending == 2 ? 1 : 0);

    QVERIFY(stays.sendRaw(enterFrame(21)));
    const QString problem = expectEnterResponse(stays, 21);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(TestBusiness::instance().callsBy(1), QStringList());
}

// What the connection listener kept of each message at its arrival goes
// with the message's handler through the queue and comes back to it just
// before that handler runs.
void TestIOController::arrivalTokenGoesWithItsHandler()
{
    LiveServer server;
    QVERIFY(server.start());
    TestTerminal terminal;
    QVERIFY(server.connect(terminal));
    QVERIFY2(terminal.handshake(), qPrintable(terminal.errorString()));
    using F = TestTerminalFrame;
    QVERIFY(terminal.sendRaw(enterFrame(11) + F::encode(M::InfoConfirm, M::infoConfirm(true, 11, false))
                             + F::encode(M::ContestResult, M::contestResult(30, 25, true, 11, "B2", "1,2"))
                             + F::encode(M::ContestName, M::contestNameRequest())));
    const QStringList calls{"answer", "enter", "start", "result", "courses"};
    QTRY_COMPARE_WITH_TIMEOUT(TestBusiness::instance().callsBy(0), calls, REPLY_TIMEOUT_MS);
    QVector<quint64> given;
    QCOMPARE(server.connections.arrivedFrom(0, &given).size(), calls.size());
    bool eachBeforeItsHandler = false;
    QCOMPARE(server.connections.handedBackTo(0, &eachBeforeItsHandler), given);
    QVERIFY(eachBeforeItsHandler);
}

void TestIOController::nonReadingTerminal()
{
    LiveServer server;
    QVERIFY(server.start());
    TestTerminal stuck;
    stuck.setReceiveBufferSize(4096);
    QVERIFY(server.connect(stuck));
    QVERIFY(stuck.handshake());
    TestTerminal reader;
    QVERIFY(server.connect(reader));
    QVERIFY(reader.handshake());
    QTRY_COMPARE(server.connections.accepted(), (QVector<quint64>{0, 1}));
    const std::shared_ptr<ClientSocket> stuckClient = server.client(0);
    const std::shared_ptr<ClientSocket> readerClient = server.client(1);
    QVERIFY(stuckClient && readerClient);

    // More than loopback sockets hold (4 MB of send buffer at most), below
    // the cap: the stuck terminal's send thread stays blocked in the socket.
    SyncVideoMessage chunk;
    chunk.setData(QByteArray(BIG_PORTRAIT, 'V'));
    const int filling = 100;
    for (int i = 0; i < filling; ++i)
        QVERIFY(server.controller->sendToClient(0, &chunk));
    SteadyClock::sleepMs(200);
    QVERIFY(stuckClient->pendingSendBytes() > quint64(BIG_PORTRAIT));
    QVERIFY(stuckClient->pendingSendBytes() <= quint64(filling) * (BIG_PORTRAIT + 3));
    QVERIFY(!stuckClient->isEnding());

    // Its replies, queued by the handler-queue thread, must not hold that
    // thread, nor anyone else's reply.
    QByteArray burst;
    for (int order = 1; order <= 5; ++order)
        burst += enterFrame(order, BIG_COURSE.toUtf8());
    QVERIFY(stuck.sendRaw(burst));
    QTRY_COMPARE_WITH_TIMEOUT(TestBusiness::instance().enteredBy(0), 5, REPLY_TIMEOUT_MS);
    QVERIFY(reader.sendRaw(enterFrame(99)));
    const QString problem = expectEnterResponse(reader, 99);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QTRY_COMPARE(readerClient->pendingSendBytes(), quint64(0));

    // A bulk sender that ignores pendingSendBytes() reaches the cap: the
    // connection is closed instead of growing without bound.
    int accepted = 0;
    while (accepted < 1000 && server.controller->sendToClient(0, &chunk))
        ++accepted;
    QVERIFY(quint64(accepted) * BIG_PORTRAIT <= ClientSocket::MAX_PENDING_SEND_BYTES);
    QVERIFY(stuckClient->isEnding());
    QVERIFY(!server.controller->sendToClient(0, &chunk));
    QTRY_COMPARE_WITH_TIMEOUT(server.connections.removed(), QVector<quint64>{0}, REPLY_TIMEOUT_MS);
    QVERIFY2(stuck.waitForClosed(REPLY_TIMEOUT_MS), qPrintable(stuck.errorString()));

    QVERIFY(reader.sendRaw(enterFrame(100)));
    const QString after = expectEnterResponse(reader, 100);
    QVERIFY2(after.isEmpty(), qPrintable(after));
}

// Suites stand for terminals on several machines by leaving from several
// loopback addresses; the connection must carry the one it came from.
void TestIOController::peerAddressIsTheTerminals()
{
    LiveServer server;
    QVERIFY(server.start());
    TestTerminal first;
    TestTerminal second;
    first.setSourceAddress(QStringLiteral("127.0.0.2"));
    second.setSourceAddress(QStringLiteral("127.0.0.3"));
    QVERIFY2(server.connect(first), qPrintable(first.errorString()));
    QVERIFY2(server.connect(second), qPrintable(second.errorString()));
    QTRY_COMPARE(server.connections.accepted(), (QVector<quint64>{0, 1}));
    QCOMPARE(server.client(0)->peerAddress(), QStringLiteral("127.0.0.2"));
    QCOMPARE(server.client(1)->peerAddress(), QStringLiteral("127.0.0.3"));
}

// A peer address that floods the port from as many connections as it may,
// each holding its share of the queue full, gets one turn in two while a
// terminal from another address has a message waiting: the terminal's
// admission, start and result each run within a turn or two of arriving.
void TestIOController::peerTakesTurnsWithTerminal()
{
    const QString peerAddress = QStringLiteral("127.0.0.2");
    LiveServer server;
    QVERIFY(server.start());
    TestTerminal genuine;
    QVERIFY(server.connect(genuine));
    QVERIFY2(genuine.handshake(), qPrintable(genuine.errorString()));
    QTRY_COMPARE(server.connections.accepted(), QVector<quint64>{0});
    QTRY_COMPARE_WITH_TIMEOUT(TestBusiness::instance().callsBy(0), QStringList{"answer"}, REPLY_TIMEOUT_MS);
    // The turns run before each of the terminal's messages arrived.
    std::mutex arrivalsMutex;
    std::vector<int> arrivals;
    server.connections.setArrivalHook([&](quint64 clientId, int) {
        if (clientId != 0)
            return;
        const int ran = server.handlerTurns().size();
        std::lock_guard<std::mutex> guard(arrivalsMutex);
        arrivals.push_back(ran);
    });

    const QByteArray courses = TestTerminalFrame::encode(M::ContestName, M::contestNameRequest());
    std::vector<std::unique_ptr<TestTerminal>> peer;
    for (int i = 0; i < IOController::MAX_CONNECTIONS_PER_ADDRESS + 4; ++i) {
        peer.emplace_back(new TestTerminal);
        peer.back()->setSourceAddress(peerAddress);
        QVERIFY(server.connect(*peer.back()));
        // Each one kept holds its share; the address's bound closes those
        // past it, and the connections past the bound are refused.
        peer.back()->sendRaw(courses.repeated(IOController::MAX_QUEUED_PER_CLIENT));
    }
    QTRY_VERIFY_WITH_TIMEOUT(server.handlerTurns().count(peerAddress) > 0, REPLY_TIMEOUT_MS);
    QVERIFY(server.controller->connectionsFrom(peerAddress) <= IOController::MAX_CONNECTIONS_PER_ADDRESS);

    using F = TestTerminalFrame;
    QVERIFY(genuine.sendRaw(enterFrame(7)));
    const QString problem = expectEnterResponse(genuine, 7);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(genuine.sendRaw(F::encode(M::InfoConfirm, M::infoConfirm(true, 7, false))
                            + F::encode(M::ContestResult, M::contestResult(30, 25, true, 7, "B2", "1,2"))));
    const QStringList calls{"answer", "enter", "start", "result"};
    QTRY_COMPARE_WITH_TIMEOUT(TestBusiness::instance().callsBy(0), calls, REPLY_TIMEOUT_MS);

    const QStringList turns = server.handlerTurns();
    std::vector<int> ranAt;
    for (int i = 0; i < turns.size(); ++i) {
        if (turns[i] == QStringLiteral("127.0.0.1"))
            ranAt.push_back(i);
    }
    std::vector<int> arrived;
    {
        std::lock_guard<std::mutex> guard(arrivalsMutex);
        arrived = arrivals;
    }
    // The handshake answer arrived before the hook was set.
    QCOMPARE(int(ranAt.size()), 4);
    QCOMPARE(int(arrived.size()), 3);
    for (int k = 0; k < 3; ++k) {
        // The peer's handler running as it arrived, and one turn of it;
        // the terminal's own earlier messages come first in any order.
        const int before = turns.mid(arrived[size_t(k)], ranAt[size_t(k + 1)] - arrived[size_t(k)]).count(peerAddress);
        QVERIFY2(before <= 2, qPrintable(QStringLiteral("%1 of the peer's handlers ran before the terminal's %2")
                                             .arg(before)
                                             .arg(calls[k + 1])));
    }
    // The flood still waited when the terminal was done: its turns were
    // not won by an empty queue.
    QTRY_VERIFY_WITH_TIMEOUT(server.handlerTurns().mid(ranAt.back()).count(peerAddress) > 0, REPLY_TIMEOUT_MS);
}

void TestIOController::addressBounds_data()
{
    QTest::addColumn<bool>("connections");
    QTest::newRow("connections past the address's bound") << true;
    QTest::newRow("handlers past the address's bound") << false;
}

// A connection past its address's bound is refused, or closed before its
// message is kept; the log says so once for the address; another address,
// and the same once it holds less, are served as before.
void TestIOController::addressBounds()
{
    QFETCH(bool, connections);
    const QString peerAddress = QStringLiteral("127.0.0.2");
    // Outlives the controller, whose queue thread reads it.
    std::atomic_bool released{false};
    LiveServer server;
    QVERIFY(server.start());
    WarningLog log;
    std::vector<std::unique_ptr<TestTerminal>> peer;
    const auto open = [&]() {
        peer.emplace_back(new TestTerminal);
        peer.back()->setSourceAddress(peerAddress);
        return server.connect(*peer.back());
    };
    QString line;
    if (connections) {
        for (int i = 0; i < IOController::MAX_CONNECTIONS_PER_ADDRESS; ++i) {
            QVERIFY(open());
            QVERIFY2(peer.back()->readChallenge(), qPrintable(peer.back()->errorString()));
        }
        for (int i = 0; i < 3; ++i) {
            QVERIFY(open());
            QVERIFY2(peer.back()->waitForClosed(REPLY_TIMEOUT_MS), qPrintable(peer.back()->errorString()));
        }
        QCOMPARE(int(server.connections.accepted().size()), IOController::MAX_CONNECTIONS_PER_ADDRESS);
        QCOMPARE(server.controller->connectionsFrom(peerAddress), IOController::MAX_CONNECTIONS_PER_ADDRESS);
        line = QStringLiteral("address %1 has %2 connections and opened another: connection refused")
                   .arg(peerAddress)
                   .arg(IOController::MAX_CONNECTIONS_PER_ADDRESS);
        // One of them gone, another is taken once a second has given the
        // address an opening again (its burst is spent).
        peer.front()->close();
        QTRY_COMPARE_WITH_TIMEOUT(server.connections.removed().size(), 1, REPLY_TIMEOUT_MS);
        QElapsedTimer waited;
        waited.start();
        bool taken = false;
        while (!taken && waited.elapsed() < REPLY_TIMEOUT_MS) {
            QVERIFY(open());
            taken = peer.back()->readChallenge();
            if (!taken)
                SteadyClock::sleepMs(50);
        }
        QVERIFY(taken);
    } else {
        // Nothing runs meanwhile: every request is queued at once.
        server.controller->enqueueHandler(new HoldingHandler(&released));
        const QByteArray courses = TestTerminalFrame::encode(M::ContestName, M::contestNameRequest());
        const int full = IOController::MAX_QUEUED_PER_ADDRESS / IOController::MAX_QUEUED_PER_CLIENT;
        for (int i = 0; i < full + 2; ++i) {
            QVERIFY(open());
            QVERIFY(peer.back()->readChallenge());
            QVERIFY(peer.back()->sendRaw(courses.repeated(IOController::MAX_QUEUED_PER_CLIENT)));
            if (i < full) {
                QTRY_COMPARE_WITH_TIMEOUT(server.connections.arrivedFrom(quint64(i)).size(),
                                          IOController::MAX_QUEUED_PER_CLIENT, REPLY_TIMEOUT_MS);
            } else {
                QVERIFY2(peer.back()->waitForClosed(REPLY_TIMEOUT_MS), qPrintable(peer.back()->errorString()));
                // Closed before its message was kept.
                QVERIFY(server.connections.arrivedFrom(quint64(i)).isEmpty());
            }
        }
        line = QStringLiteral("address %1 has %2 handlers queued and client %3 sent another")
                   .arg(peerAddress)
                   .arg(IOController::MAX_QUEUED_PER_ADDRESS)
                   .arg(full);
    }
    QCOMPARE(log.count(line), 1);
    QCOMPARE(log.count(QStringLiteral("address %1 has").arg(peerAddress)), 1);

    TestTerminal other;
    other.setSourceAddress(QStringLiteral("127.0.0.3"));
    QVERIFY(server.connect(other));
    QVERIFY2(other.handshake(), qPrintable(other.errorString()));
    QVERIFY(other.sendRaw(enterFrame(5)));
    released = true;
    const QString problem = expectEnterResponse(other, 5);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestIOController::addressWarningsOncePerMinute()
{
    std::int64_t nowMs = 1000;
    AddressWarnings warnings([&nowMs] { return nowMs; });
    int leftOut = -1;
    QVERIFY(warnings.take("127.0.0.2", 0, &leftOut));
    QCOMPARE(leftOut, 0);
    QVERIFY(!warnings.take("127.0.0.2", 0, &leftOut));
    QVERIFY(warnings.take("127.0.0.3", 0, &leftOut));
    nowMs += AddressWarnings::INTERVAL_MS - 1;
    QVERIFY(!warnings.take("127.0.0.2", 0, &leftOut));
    nowMs += 1;
    QVERIFY(warnings.take("127.0.0.2", 0, &leftOut));
    QCOMPARE(leftOut, 2);
    QCOMPARE(AddressWarnings::leftOutText(leftOut),
             QStringLiteral(" (2 more for this address not logged since its last warning)"));
    QVERIFY(!warnings.take("127.0.0.2", 0, &leftOut));
    QCOMPARE(AddressWarnings::leftOutText(0), QString());
    // Connections whose address is not known are not one machine.
    QVERIFY(warnings.take(QString(), 1, &leftOut));
    QVERIFY(warnings.take(QString(), 2, &leftOut));
    QVERIFY(!warnings.take(QString(), 1, &leftOut));
}

void TestIOController::clientIdsNeverReused()
{
    LiveServer server;
    QVERIFY(server.start());
    TestTerminal terminals[4];
    for (int i = 0; i < 3; ++i) {
        QVERIFY(server.connect(terminals[i]));
        QVERIFY(terminals[i].readChallenge());
    }
    QTRY_COMPARE(server.connections.accepted(), (QVector<quint64>{0, 1, 2}));
    // Each connection has its own challenge, hence its own key.
    QVERIFY(terminals[0].challenge() != terminals[1].challenge());
    QVERIFY(terminals[1].key() != terminals[2].key());

    terminals[1].close();
    QTRY_COMPARE_WITH_TIMEOUT(server.connections.removed(), QVector<quint64>{1}, REPLY_TIMEOUT_MS);
    QVERIFY(server.connect(terminals[3]));
    QVERIFY(terminals[3].readChallenge());
    QTRY_COMPARE(server.connections.accepted(), (QVector<quint64>{0, 1, 2, 3}));
    const IOController::ClientMap clients = server.controller->getClients();
    QCOMPARE(int(clients.size()), 3);
    QVERIFY(clients.count(0) && clients.count(2) && clients.count(3));

    // The reconnected terminal is served under its new id.
    QVERIFY(terminals[3].sendRaw(enterFrame(5)));
    QTRY_COMPARE_WITH_TIMEOUT(TestBusiness::instance().enteredBy(3), 1, REPLY_TIMEOUT_MS);
}

void TestIOController::destroyWithTerminalsAndQueuedHandlers()
{
    // Outlives the controller, which destroys the queued handlers.
    HandlerCounts counts;
    LiveServer server;
    QVERIFY(server.start());
    TestTerminal busy;
    TestTerminal stuck;
    TestTerminal silent;
    stuck.setReceiveBufferSize(4096);
    QVERIFY(server.connect(busy));
    QVERIFY(busy.handshake());
    QVERIFY(server.connect(stuck));
    QVERIFY(stuck.handshake());
    // Connected, never answering the challenge.
    QVERIFY(server.connect(silent));
    QTRY_COMPARE(server.connections.accepted(), (QVector<quint64>{0, 1, 2}));

    // More than loopback sockets hold: the stuck terminal's send thread
    // stays blocked in the socket.
    SyncVideoMessage chunk;
    chunk.setData(QByteArray(BIG_PORTRAIT, 'V'));
    for (int i = 0; i < 100; ++i)
        QVERIFY(server.controller->sendToClient(1, &chunk));

    // As many as one connection may queue.
    QByteArray burst;
    for (int order = 1; order <= IOController::MAX_QUEUED_PER_CLIENT; ++order)
        burst += enterFrame(order);
    QVERIFY(busy.sendRaw(burst));
    QTRY_VERIFY_WITH_TIMEOUT(TestBusiness::instance().enteredBy(0) > 0, REPLY_TIMEOUT_MS);
    // Behind what is left of the burst; running them all takes seconds.
    const int queued = 250;
    for (int i = 0; i < queued; ++i) {
        auto *handler = new CountingHandler(&counts);
        handler->setClientId(1000 + i);
        server.controller->enqueueHandler(handler);
    }

    server.controller.reset();

    // Queued handlers were destroyed, not run, and the stuck terminal's
    // send did not hold the destruction.
    const int ran = counts.ran;
    QCOMPARE(int(counts.destroyed), queued);
    QVERIFY2(ran < queued, qPrintable(QStringLiteral("%1 of %2 ran").arg(ran).arg(queued)));
    const int entered = TestBusiness::instance().entered().size();
    SteadyClock::sleepMs(50);
    QCOMPARE(int(counts.ran), ran);
    QCOMPARE(TestBusiness::instance().entered().size(), entered);
    for (TestTerminal *terminal : {&busy, &stuck, &silent})
        QVERIFY2(terminal->waitForClosed(REPLY_TIMEOUT_MS), qPrintable(terminal->errorString()));
    // The destructor tells the connection listener nothing.
    QVERIFY(server.connections.removed().isEmpty());
}

ORV_TEST_MAIN_CORE(TestIOController)
#include "tst_iocontroller.moc"
