// The server started over a journal of gigabytes, as a peer's reconnect loop
// of large results leaves it: one entry's results of 64 KiB each, most
// marked done, one in 40 still to be stored (the database refuses them: the
// entry never started), and after them the results of a room of candidates
// that wait in the examination. Writes the journal in a fresh working folder
// (a real file, no hole), starts the server without its window, and
// measures the time to its "ready", the time until the room's results are
// stored, and its peak resident memory; the folder is removed at the end.
// The private database comes from ORV_DB_HOST, ORV_DB_PORT, ORV_DB_USER and
// ORV_DB_PASS.
//
//   journal_start [--gib G] [--room N] [--server PATH]
//
// G GiB of journal (default 2.5), N candidates (default 100), and the
// server to start (default: this build's orv-headless-server).

#include "bench/benchroom.h"
#include "tests/support/testdb.h"
#include "tests/support/workfolder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTextCodec>
#include <QThread>

#include <cstdio>

namespace {

const double DEFAULT_GIB = 2.5;
const int DEFAULT_ROOM = 100;
const int ANSWERS_BYTES = 64 * 1024;
// One flood record in this many is left to be stored.
const int PENDING_EVERY = 40;
const int STORED_WITHIN_MS = 300000;
// Written to the file in pieces of this size.
const int PIECE_BYTES = 64 * 1024 * 1024;

struct Journal
{
    qint64 bytes = 0;
    qint64 records = 0;
    qint64 pending = 0;
};

// The journal: the flood's results up to `bytes`, then the room's.
bool writeJournal(const QString &path, qint64 bytes, int room, Journal *journal, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const int flooding = room + 1;
    const QByteArray now = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss").toUtf8();
    const QByteArray answers(ANSWERS_BYTES, 'A');
    QByteArray piece;
    qint64 number = 0;
    const auto flush = [&]() {
        if (file.write(piece) != piece.size())
            return false;
        journal->bytes += piece.size();
        piece.clear();
        return true;
    };
    while (journal->bytes + piece.size() < bytes) {
        ++number;
        piece += QByteArray::number(number) + "\tRESULT\t" + QByteArray::number(flooding) + "\tC1\t" + now
                 + "\t40\t35\t1\t" + answers + "\n";
        if (number % PENDING_EVERY == 0)
            ++journal->pending;
        else
            piece += QByteArray::number(number) + "\tDONE\n";
        if (piece.size() >= PIECE_BYTES && !flush()) {
            *error = file.errorString();
            return false;
        }
    }
    for (int entry = 1; entry <= room; ++entry) {
        ++number;
        ++journal->pending;
        piece += QByteArray::number(number) + "\tRESULT\t" + QByteArray::number(entry) + "\tC1\t" + now + "\t"
                 + QByteArray::number(BenchRoom::scoreOf(entry)) + "\t35\t"
                 + (BenchRoom::scoreOf(entry) >= 35 ? "1" : "0") + "\t1A;2B;3C;4D\n";
    }
    journal->records = number;
    if (!flush() || !file.flush()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("The server started over a journal of gigabytes.");
    parser.addHelpOption();
    parser.addOption({"gib", "GiB of journal.", "G", QString::number(DEFAULT_GIB)});
    parser.addOption({"room", "Candidates whose results the journal holds.", "N", QString::number(DEFAULT_ROOM)});
    parser.addOption({"server", "The server to start.", "PATH", ORV_HEADLESS_SERVER});
    parser.process(app);
    bool gibOk = false;
    bool roomOk = false;
    const double gib = parser.value("gib").toDouble(&gibOk);
    const int room = parser.value("room").toInt(&roomOk);
    if (!gibOk || gib <= 0 || gib > 16 || !roomOk || room < 1 || room > 1000) {
        std::fprintf(stderr, "journal_start: G must be above 0 and at most 16, N 1 to 1000\n");
        return 2;
    }
    if (TestDb::server().port == 0) {
        std::fprintf(stderr, "journal_start: set ORV_DB_HOST, ORV_DB_PORT, ORV_DB_USER, ORV_DB_PASS\n");
        return 2;
    }

    WorkFolder folder("jstart");
    if (!folder.isValid()) {
        std::fprintf(stderr, "journal_start: %s\n", qPrintable(folder.error()));
        return 1;
    }
    QSqlDatabase db = folder.mainAdmin();
    QString error;
    // The room's candidates in the examination; the flooding entry, one
    // more, never started.
    if (!BenchRoom::seed(db, "Khóa thử nhật ký", room + 1, &error)) {
        std::fprintf(stderr, "journal_start: seeding failed: %s\n", qPrintable(error));
        return 1;
    }
    QSqlQuery start(db);
    start.prepare("UPDATE khoathi_thisinh SET TrangThai = 1, ThoiGianBatDauThi = NOW() - INTERVAL 1 HOUR "
                  "WHERE ID <= :room");
    start.bindValue(":room", room);
    if (!start.exec()) {
        std::fprintf(stderr, "journal_start: %s\n", qPrintable(start.lastError().text()));
        return 1;
    }
    Journal journal;
    QElapsedTimer writing;
    writing.start();
    if (!writeJournal(folder.filePath("terminal_journal.txt"), qint64(gib * 1024 * 1024 * 1024), room, &journal,
                      &error)) {
        std::fprintf(stderr, "journal_start: the journal cannot be written: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 writtenMs = writing.elapsed();

    QProcess server;
    QElapsedTimer clock;
    clock.start();
    QByteArray output = BenchRoom::startServer(server, folder.path(), parser.value("server"), STORED_WITHIN_MS);
    const qint64 readyMs = output.startsWith("ready") ? clock.elapsed() : -1;
    qint64 storedMs = -1;
    int stored = 0;
    while (readyMs >= 0 && clock.elapsed() < STORED_WITHIN_MS) {
        stored = BenchRoom::storedResults(db);
        if (stored == room) {
            storedMs = clock.elapsed();
            break;
        }
        QThread::msleep(20);
    }
    stored = BenchRoom::storedResults(db);
    server.write("quit\n");
    server.closeWriteChannel();
    if (!server.waitForFinished(120000))
        server.kill();
    output += server.readAllStandardOutput();
    const qint64 peakKb = BenchRoom::peakResidentKb(output);
    const qint64 left = QFile(folder.filePath("terminal_journal.txt")).size();

    std::printf("journal_start: %s\n", qPrintable(parser.value("server")));
    std::printf("journal: %.2f GiB, %lld records, %lld still to be stored (%d of them the room's results), "
                "written in %.1f s\n",
                double(journal.bytes) / (1024.0 * 1024 * 1024), static_cast<long long>(journal.records),
                static_cast<long long>(journal.pending), room, double(writtenMs) / 1000.0);
    if (readyMs >= 0)
        std::printf("start to ready: %.2f s\n", double(readyMs) / 1000.0);
    else
        std::printf("start to ready: not reached (%s)\n", output.trimmed().constData());
    if (storedMs >= 0)
        std::printf("start to the room's results stored: %.2f s\n", double(storedMs) / 1000.0);
    std::printf("room's results stored: %d of %d (checked in the database)\n", stored, room);
    std::printf("server peak resident memory: %.1f MiB\n", peakKb >= 0 ? double(peakKb) / 1024.0 : -1.0);
    std::printf("journal left at the end: %.1f MiB\n", double(left) / (1024.0 * 1024));
    return stored == room ? 0 : 1;
}
