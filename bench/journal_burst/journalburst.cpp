// A burst of N terminals' results kept at once (N receive threads let go
// together), side by side on the same disk:
//
//   batched     the journal as the server runs it: the threads queue their
//               records and the writer syncs them a batch at a time
//   one by one  each record written and synced on its own thread under one
//               lock, as when every receive thread synced its own record
//
// Prints the disk's sync latency (a line written and synced, median of
// SAMPLES), the wall time of each burst from the threads' start to the last
// record kept, and the syncs each made. The files go in DIR (default: the
// current folder) and are removed.
//
//   journal_burst [-n N] [--dir DIR]      N from 1 to 1000, 300 by default

#include "bench/benchroom.h"
#include "server/business/terminaljournal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const int DEFAULT_RECORDS = 300;
const int MAX_RECORDS = 1000;
const int SAMPLES = 50;

using Record = TerminalJournal::Record;

// A terminal's result as a room sends it.
Record resultOf(int terminal)
{
    Record record;
    record.kind = Record::Result;
    record.entryId = terminal;
    record.courseCode = "C1";
    record.time = "2026-01-02 08:20:00";
    record.score = 30 + terminal % 20;
    record.passMark = 35;
    record.passed = record.score >= 35;
    record.answers = "1A;2B;3C;4D;5A;6B;7C;8D;9A;10B;11C;12D;13A;14B;15C;16D;17A;18B;19C;20D";
    record.connection = quint64(terminal);
    return record;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// A line written and synced, SAMPLES times: milliseconds each.
std::vector<double> syncLatencies(const QString &path)
{
    std::vector<double> taken;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return taken;
    const QByteArray line(120, 'x');
    for (int i = 0; i < SAMPLES; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (::write(fd, line.constData(), size_t(line.size())) != line.size() || ::fdatasync(fd) != 0)
            break;
        taken.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    ::close(fd);
    return taken;
}

// `records` threads let go together, the i-th (from 1) running keep(i):
// milliseconds until the last is done.
double burst(int records, const std::function<void(int)> &keep)
{
    BenchRoom::Gate gate;
    std::vector<std::thread> threads;
    for (int i = 1; i <= records; ++i) {
        threads.emplace_back([&gate, &keep, i]() {
            gate.wait();
            keep(i);
        });
    }
    QElapsedTimer clock;
    clock.start();
    gate.open();
    for (std::thread &thread : threads)
        thread.join();
    return double(clock.nsecsElapsed()) / 1e6;
}

// The burst through the journal: milliseconds, and the syncs it made.
double batched(const QString &path, int records, int *syncs, int *lost)
{
    std::atomic<int> counted{0};
    TerminalJournal journal([&counted](int fd) {
        ++counted;
        return ::fdatasync(fd) == 0 ? 0 : errno;
    });
    if (!journal.open(path)) {
        *lost = records;
        return -1;
    }
    counted = 0;
    std::atomic<int> notOnDisk{0};
    const double ms = burst(records, [&](int i) {
        Record record = resultOf(i);
        if (!journal.appendForHandler(record).onDisk)
            ++notOnDisk;
    });
    *syncs = counted;
    *lost = notOnDisk + (records - journal.pendingCount());
    return ms;
}

// The same burst, each thread writing and syncing its own line under one
// lock: milliseconds.
double oneByOne(const QString &path, int records, int *lost)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    std::mutex lock;
    qint64 size = 0;
    std::atomic<int> failed{0};
    const double ms = burst(records, [&](int i) {
        // The line the journal writes for it.
        const Record record = resultOf(i);
        const QByteArray line = QByteArray::number(i) + "\tRESULT\t" + QByteArray::number(record.entryId)
                                + "\tC1\t2026-01-02 08:20:00\t" + QByteArray::number(record.score) + "\t35\t"
                                + (record.passed ? "1" : "0") + "\t" + record.answers.toUtf8() + "\n";
        const std::lock_guard<std::mutex> locker(lock);
        if (::pwrite(fd, line.constData(), size_t(line.size()), off_t(size)) != line.size() || ::fdatasync(fd) != 0)
            ++failed;
        size += line.size();
    });
    ::close(fd);
    *lost = failed;
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("A burst of terminals' records: batched syncs beside one sync per record.");
    parser.addHelpOption();
    parser.addOption({{"n", "records"}, "Records kept at once (1 to 1000).", "N", QString::number(DEFAULT_RECORDS)});
    parser.addOption({"dir", "Folder on the disk to measure.", "DIR", QDir::currentPath()});
    parser.process(app);
    bool isNumber = false;
    const int records = parser.value("n").toInt(&isNumber);
    if (!isNumber || records < 1 || records > MAX_RECORDS) {
        std::fprintf(stderr, "journal_burst: N must be 1 to %d\n", MAX_RECORDS);
        return 2;
    }
    QTemporaryDir dir(QDir(parser.value("dir")).filePath("journal_burst-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "journal_burst: no folder can be made in %s\n", qPrintable(parser.value("dir")));
        return 1;
    }

    const std::vector<double> latencies = syncLatencies(dir.filePath("latency"));
    if (latencies.empty()) {
        std::fprintf(stderr, "journal_burst: %s cannot be written and synced\n", qPrintable(dir.path()));
        return 1;
    }
    int syncs = 0;
    int lostBatched = 0;
    int lostOneByOne = 0;
    const double batchedMs = batched(dir.filePath("terminal_journal.txt"), records, &syncs, &lostBatched);
    const double oneByOneMs = oneByOne(dir.filePath("one_by_one.txt"), records, &lostOneByOne);

    std::printf("journal_burst: %d results kept at once, in %s\n", records, qPrintable(dir.path()));
    std::printf("disk sync latency (a line written and synced, %zu samples): median %.2f ms, worst %.2f ms\n",
                latencies.size(), median(latencies), *std::max_element(latencies.begin(), latencies.end()));
    std::printf("batched by the writer: %.1f ms, %d syncs (%.1f records a sync), %d not on disk\n", batchedMs,
                syncs, syncs > 0 ? double(records) / syncs : 0.0, lostBatched);
    std::printf("one sync per record:   %.1f ms, %d syncs, %d failed\n", oneByOneMs, records, lostOneByOne);
    std::printf("ratio: %.1f times faster batched\n", batchedMs > 0 ? oneByOneMs / batchedMs : 0.0);
    return lostBatched == 0 && lostOneByOne == 0 ? 0 : 1;
}
