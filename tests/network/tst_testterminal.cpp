// The test terminal against a scripted server on loopback: the handshake, the
// encrypted types both ways, frames split across reads, and the two ways a
// terminal can leave (FIN and RST) that the server's tests rely on.

#include "platform/socketapi.h"
#include "platform/thread.h"
#include "tests/support/testmain.h"
#include "tests/support/testterminal.h"
#include "tests/support/testterminalcrypto.h"
#include "tests/support/testterminalmessages.h"

#include <QtEndian>

#include <atomic>
#include <cerrno>
#include <functional>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

using M = TestTerminalMessages;

// The handshake vector: challenge 00 01 ... 0f.
QByteArray vectorChallenge()
{
    QByteArray c;
    for (int i = 0; i < 16; ++i)
        c.append(static_cast<char>(i));
    return c;
}
const QByteArray VectorResponse = QByteArray::fromHex("32749a4b12d4d99ee62992476e3a4c1d");
const QByteArray VectorKey =
    QByteArray::fromHex("05814d3d39521ef49666e60718464e2412171ee2badf387ad22a03d2a730b9a5");

// Accepts one connection on 127.0.0.1 and runs a script on it in a thread of
// its own; the script's socket is closed when it returns.
class FakeServer
{
public:
    using Script = std::function<void(SocketApi::Handle)>;

    explicit FakeServer(Script script) : m_script(std::move(script))
    {
        m_listen = SocketApi::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        SocketApi::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address);
        SocketApi::listen(m_listen, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        // The thread makes exactly one accept, so each FakeServer serves a single connection. If
        // accept fails, as when the destructor shuts the listener down before any client came, the
        // script never runs.
        m_thread.start([this] {
            const SocketApi::Handle s = SocketApi::accept(m_listen);
            if (s == SocketApi::InvalidSocket)
                return;
            m_script(s);
            SocketApi::closeSocket(s);
        });
    }
    // Shutting the listener down first makes an accept still waiting fail, so the join can finish
    // even when no terminal ever connected. connectRefused relies on this, since nothing connects
    // to its server.
    ~FakeServer()
    {
        SocketApi::shutdown(m_listen, SocketApi::ShutdownBoth);
        m_thread.join();
        SocketApi::closeSocket(m_listen);
    }
    quint16 port() const { return m_port; }
    // The scripts write into the test's captured locals from the server thread, so tests join here
    // before checking any of them.
    void join() { m_thread.join(); }

private:
    Script m_script;
    SocketApi::Handle m_listen = SocketApi::InvalidSocket;
    quint16 m_port = 0;
    Thread m_thread;
};

// True only when one send call reports every byte sent. A partial send is not retried.
bool sendAll(SocketApi::Handle s, const QByteArray &bytes)
{
    return SocketApi::send(s, bytes.constData(), bytes.size()) == bytes.size();
}

// Reads one whole frame the simple way: header, then the rest.
bool readFrame(SocketApi::Handle s, int *type, QByteArray *payload)
{
    // Loops until `size` bytes have arrived. A recv of 0 (the peer closed) or below 0 (an error)
    // fails the whole read.
    auto readExactly = [s](char *into, int size) {
        for (int got = 0; got < size;) {
            const int n = SocketApi::recv(s, into + got, size - got);
            if (n <= 0)
                return false;
            got += n;
        }
        return true;
    };
    char header[3];
    if (!readExactly(header, 3))
        return false;
    // The first two header bytes are a big-endian length of the whole frame, header included, so
    // anything below 3 cannot be valid. For example, 00 05 08 is type 8 with a 2-byte payload.
    const int length = qFromBigEndian<quint16>(header);
    if (length < 3)
        return false;
    payload->resize(length - 3);
    *type = static_cast<unsigned char>(header[2]);
    return readExactly(payload->data(), length - 3);
}

// Bounded, so that a failed check cannot leave a script waiting for ever.
void waitFor(const std::atomic_bool &flag)
{
    // At most 5000 polls of about 1 ms each, so roughly five seconds plus sleep overshoot.
    for (int i = 0; i < 5000 && !flag; ++i)
        QTest::qSleep(1);
}

// The inverse of readFrame: an empty payload gives just 00 03 followed by the type byte.
QByteArray frame(int type, const QByteArray &payload)
{
    QByteArray out(3, '\0');
    qToBigEndian(static_cast<quint16>(payload.size() + 3), out.data());
    out[2] = static_cast<char>(type);
    return out + payload;
}

} // namespace

class TestTestTerminal : public QObject
{
    Q_OBJECT

private slots:
    void handshakeAndEncryptedExchange();
    void plainRequestAndSplitFrames();
    void firstFrameMustBeChallenge();
    void invalidLengthReported();
    void closeAndAbortAsSeenByTheServer_data();
    void closeAndAbortAsSeenByTheServer();
    void closedByServerAndQuiet();
    void connectRefused();
};

// The script plays the server side of the handshake and records what it received in captured
// locals. Those are read only after server.join().
void TestTestTerminal::handshakeAndEncryptedExchange()
{
    std::atomic_bool answerRight{false};
    QByteArray serverSawCourse;
    QByteArray serverSawOrder;
    int serverSawType = -1;
    FakeServer server([&](SocketApi::Handle s) {
        // The challenge goes out as type 10, and the script gives up unless the next frame is type
        // 11.
        sendAll(s, frame(10, vectorChallenge()));
        int type = 0;
        QByteArray payload;
        if (!readFrame(s, &type, &payload) || type != 11)
            return;
        // The terminal's answer to vectorChallenge() must be exactly VectorResponse.
        answerRight = payload == VectorResponse;
        if (!readFrame(s, &type, &payload))
            return;
        serverSawType = type;
        QByteArray plain;
        M::ContestEnterFields enter;
        // Decrypting with VectorKey only works if the terminal derived that same key during the
        // handshake.
        if (TestTerminalCrypto::decryptPayload(VectorKey, payload, &plain)
            && M::parseContestEnter(plain, &enter)) {
            serverSawCourse = enter.courseCode;
            serverSawOrder = enter.orderNumber;
        }
        M::EnterResponseFields reply;
        reply.status = 3;
        reply.entryId = 42;
        reply.soCmt = "123456789   ";
        reply.name = "Nguyễn Văn An";
        // A 5000-byte portrait makes this reply frame much longer than any other frame in these
        // tests.
        reply.portrait = QByteArray(5000, 'j');
        // A fixed IV keeps the encrypted reply the same on every run.
        const QByteArray iv(16, '\x5a');
        sendAll(s, frame(101, TestTerminalCrypto::encryptPayload(VectorKey, iv,
                                                                 M::enterResponse(reply))));
        // Blocks until the terminal closes, so the server side never closes the connection first.
        readFrame(s, &type, &payload); // until the terminal closes
    });

    TestTerminal terminal;
    QVERIFY2(terminal.connectTo("127.0.0.1", server.port()), qPrintable(terminal.errorString()));
    QVERIFY2(terminal.handshake(), qPrintable(terminal.errorString()));
    QCOMPARE(terminal.challenge(), vectorChallenge());
    QCOMPARE(terminal.key().toHex(), VectorKey.toHex());
    QVERIFY(terminal.sendEncrypted(M::EncryptedContestEnter, M::contestEnter("K2026", "007")));

    TestTerminalFrame reply;
    QVERIFY2(terminal.readFrame(&reply), qPrintable(terminal.errorString()));
    QCOMPARE(reply.type, 101);
    QByteArray plain;
    QVERIFY(terminal.decrypt(reply, &plain));
    M::EnterResponseFields fields;
    QVERIFY(M::parseEnterResponse(plain, &fields));
    QCOMPARE(fields.status, 3);
    QCOMPARE(fields.entryId, 42);
    QCOMPARE(QString::fromUtf8(fields.name), QStringLiteral("Nguyễn Văn An"));
    QCOMPARE(fields.portrait.size(), 5000);
    terminal.close();
    server.join();
    QVERIFY(answerRight);
    // The encrypted contest entry arrived as frame type 100.
    QCOMPARE(serverSawType, 100);
    QCOMPARE(serverSawCourse, QByteArray("K2026"));
    QCOMPARE(serverSawOrder, QByteArray("007"));
}

void TestTestTerminal::plainRequestAndSplitFrames()
{
    // A reply cut at awkward places, and two frames in one segment.
    std::atomic_int requestType{-1};
    FakeServer server([&](SocketApi::Handle s) {
        int type = 0;
        QByteArray payload;
        if (!readFrame(s, &type, &payload))
            return;
        // Records the type only when the payload also matches the request, and -2 otherwise, so
        // one comparison checks both.
        requestType = payload == M::contestNameRequest() ? type : -2;
        // Three frames back to back; the last, type 3 with no payload, is a bare 3-byte header.
        const QByteArray bytes = frame(8, M::contestNameReply("A;B", "Một;Hai"))
                                 + frame(9, M::review("1,2,3")) + frame(3, QByteArray());
        // The first piece is 2 bytes, shorter than the 3-byte header, so the terminal must wait
        // even to learn the length. The pauses make separate reads likely.
        sendAll(s, bytes.left(2));
        QTest::qSleep(30);
        sendAll(s, bytes.mid(2, 10));
        QTest::qSleep(30);
        sendAll(s, bytes.mid(12));
        readFrame(s, &type, &payload);
    });
    TestTerminal terminal;
    QVERIFY(terminal.connectTo("127.0.0.1", server.port()));
    QVERIFY(terminal.sendFrame(M::ContestName, M::contestNameRequest()));
    TestTerminalFrame f;
    QVERIFY2(terminal.readFrame(&f), qPrintable(terminal.errorString()));
    QCOMPARE(f.type, 8);
    M::ContestNameFields names;
    QVERIFY(M::parseContestName(f.payload, &names));
    QCOMPARE(QString::fromUtf8(names.names), QStringLiteral("Một;Hai"));
    QVERIFY(terminal.readFrame(&f));
    QCOMPARE(f.type, 9);
    QByteArray answers;
    QVERIFY(M::parseReview(f.payload, &answers));
    QCOMPARE(answers, QByteArray("1,2,3"));
    QVERIFY(terminal.readFrame(&f));
    QCOMPARE(f.type, 3);
    QVERIFY(f.payload.isEmpty());
    // The frame sent with M::ContestName reached the server as type 8.
    QCOMPARE(requestType.load(), 8);
}

// The handshake fails when the first frame is not type 10. The error names the type that came
// instead, and no challenge is kept.
void TestTestTerminal::firstFrameMustBeChallenge()
{
    FakeServer server([](SocketApi::Handle s) {
        sendAll(s, frame(8, M::contestNameReply("", "")));
        int type = 0;
        QByteArray payload;
        readFrame(s, &type, &payload);
    });
    TestTerminal terminal;
    QVERIFY(terminal.connectTo("127.0.0.1", server.port()));
    QVERIFY(!terminal.handshake());
    QVERIFY(terminal.challenge().isEmpty());
    QVERIFY(terminal.errorString().contains("type 8"));
}

void TestTestTerminal::invalidLengthReported()
{
    FakeServer server([](SocketApi::Handle s) {
        // The header claims a length of 2, less than the header's own 3 bytes. The terminal must
        // report this instead of waiting for a negative-sized payload.
        sendAll(s, QByteArray::fromHex("00020a"));
        int type = 0;
        QByteArray payload;
        readFrame(s, &type, &payload);
    });
    TestTerminal terminal;
    QVERIFY(terminal.connectTo("127.0.0.1", server.port()));
    TestTerminalFrame f;
    QVERIFY(!terminal.readFrame(&f));
    QCOMPARE(terminal.errorString(), QStringLiteral("invalid frame length"));
}

void TestTestTerminal::closeAndAbortAsSeenByTheServer_data()
{
    QTest::addColumn<bool>("reset");
    QTest::newRow("close") << false;
    QTest::newRow("abort") << true;
}

void TestTestTerminal::closeAndAbortAsSeenByTheServer()
{
    // The bytes sent just before leaving still reach the server, then it
    // sees the end of stream (FIN) or a reset (RST).
    QFETCH(bool, reset);
    // Starts at 1, a value the recv loop cannot leave behind, so a script that never ran shows up
    // as a mismatch.
    std::atomic_int lastResult{1};
    std::atomic_int lastErrno{0};
    std::atomic_int bytesRead{0};
    std::atomic_bool go{false};
    FakeServer server([&](SocketApi::Handle s) {
        // The script does not read until the terminal has already left, so what it sees is what
        // survived the FIN or the RST.
        waitFor(go);
        QTest::qSleep(50); // the terminal has left before the server reads
        char buffer[256];
        int n = 0;
        // Reads until end of stream (0) or an error (below 0), counting every byte of both frames.
        while ((n = SocketApi::recv(s, buffer, sizeof buffer)) > 0)
            bytesRead += n;
        lastResult = n;
        lastErrno = SocketApi::lastError();
    });
    TestTerminal terminal;
    QVERIFY(terminal.connectTo("127.0.0.1", server.port()));
    QVERIFY(terminal.sendFrame(M::ContestEnter, M::contestEnter("K", "1")));
    QVERIFY(terminal.sendFrame(M::InfoConfirm, M::infoConfirm(true, 1, false)));
    if (reset)
        terminal.abort();
    else
        terminal.close();
    QVERIFY(!terminal.isConnected());
    go = true;
    server.join();
    if (reset) {
        QCOMPARE(lastResult.load(), SocketApi::SocketError);
        QCOMPARE(lastErrno.load(), ECONNRESET);
        // A reset may discard what the server had not read yet.
        QVERIFY(bytesRead <= 13 + 9);
    } else {
        // 13 + 9 is the two frames' total length, headers included. After a FIN all of it arrives,
        // then recv returns 0.
        QCOMPARE(bytesRead.load(), 13 + 9);
        QCOMPARE(lastResult.load(), 0);
    }
}

// The script sends the challenge and then stays silent, holding the socket until it is released.
// So the terminal sees quiet and no close at first; after release, FakeServer closes the socket
// and the close is seen. Once closed, no frame can be read.
void TestTestTerminal::closedByServerAndQuiet()
{
    std::atomic_bool release{false};
    FakeServer server([&](SocketApi::Handle s) {
        sendAll(s, frame(10, vectorChallenge()));
        waitFor(release);
    });
    TestTerminal terminal;
    QVERIFY(terminal.connectTo("127.0.0.1", server.port()));
    QVERIFY(terminal.readChallenge());
    QVERIFY(terminal.staysQuiet(50));
    QVERIFY(!terminal.waitForClosed(50));
    release = true;
    QVERIFY(terminal.waitForClosed());
    TestTerminalFrame f;
    QVERIFY(!terminal.readFrame(&f, 200));
}

void TestTestTerminal::connectRefused()
{
    // The port of a server that has already been destroyed, so nothing listens on it and the
    // connection is refused.
    quint16 port = 0;
    {
        FakeServer unused([](SocketApi::Handle) {});
        port = unused.port();
    }
    TestTerminal terminal;
    QVERIFY(!terminal.connectTo("127.0.0.1", port));
    QVERIFY(!terminal.isConnected());
    QVERIFY(terminal.errorString().contains("cannot connect"));
    // With no connection, sendFrame fails at once.
    QVERIFY(!terminal.sendFrame(M::ContestEnter, QByteArray()));
}

ORV_TEST_MAIN_CORE(TestTestTerminal)
#include "tst_testterminal.moc"
