#ifndef BENCH_BENCHROOM_H
#define BENCH_BENCHROOM_H

// What the benchmarks that fill a room with terminals share: the course C1
// of N candidates waiting to sit (entry, person and order number i for the
// i-th), the score the i-th sends and the results stored as sent, a gate
// that lets every terminal's thread go on together, and the server started
// with its peak memory as it prints it.

#include <QByteArray>
#include <QChar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <condition_variable>
#include <mutex>

namespace BenchRoom {

// The score terminal `order` sends: some pass, some fail.
inline int scoreOf(int order)
{
    return 30 + order % 20;
}

// Opens once; every waiting thread goes on together.
class Gate
{
public:
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Course C1, running, named `courseName`, with `candidates` entries that
// have not started, as the operator's import leaves them.
inline bool seed(QSqlDatabase db, const QString &courseName, int candidates, QString *error)
{
    QSqlQuery q(db);
    q.prepare("INSERT INTO khoathi (IDKhoaHoc, TenKhoaHoc, NgayThi, TrangThai) "
              "VALUES ('C1', :name, CURDATE(), 2)");
    q.bindValue(":name", courseName);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    db.transaction();
    QSqlQuery person(db);
    person.prepare("INSERT INTO thisinh (IDThiSinh, HoTen, NgaySinh, SoCMT) "
                   "VALUES (:id, :name, '1990-01-01', :number)");
    QSqlQuery entry(db);
    entry.prepare("INSERT INTO khoathi_thisinh (ID, IDKhoaHoc, IDThiSinh, SoBaoDanh, TrangThai, NoiDungSH, "
                  "LoaiBang, DiemMoPhong, DiemChuanMoPhong) VALUES (:id, 'C1', :id, :order, 0, '1', 'B2', -1, 35)");
    for (int i = 1; i <= candidates; ++i) {
        person.bindValue(":id", i);
        person.bindValue(":name", QString("Thí sinh %1").arg(i));
        person.bindValue(":number", QString("%1").arg(i, 12, 10, QChar('0')));
        entry.bindValue(":id", i);
        entry.bindValue(":order", QString::number(i));
        if (!person.exec() || !entry.exec()) {
            *error = person.lastError().text() + entry.lastError().text();
            return false;
        }
    }
    return db.commit();
}

// The results held as the i-th terminal sends them: state 2, its score and a
// checksum; -1 when they cannot be counted.
inline int storedResults(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec("SELECT COUNT(*) FROM khoathi_thisinh WHERE IDKhoaHoc = 'C1' AND TrangThai = 2 "
                "AND DiemMoPhong = 30 + MOD(ID, 20) AND CHAR_LENGTH(CheckSumKQMP) = 96")
        || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Starts `program`, the server without its window, in the working folder
// `folder` (its log left out of the measure) and waits up to `waitMs` for
// the first line it prints, "ready <port>" once it serves: what it printed.
inline QByteArray startServer(QProcess &server, const QString &folder, const QString &program, int waitMs)
{
    server.setWorkingDirectory(folder);
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_LOGGING_RULES", "*.debug=false;*.info=false");
    server.setProcessEnvironment(environment);
    server.start(program, QStringList());
    QByteArray output;
    while (!output.contains('\n') && server.waitForReadyRead(waitMs))
        output += server.readAllStandardOutput();
    return output;
}

// The server's peak resident memory in KiB, as it printed it when it ended
// ("peak-rss-kb <n>"); -1 when it did not.
inline qint64 peakResidentKb(const QByteArray &output)
{
    qint64 peakKb = -1;
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("peak-rss-kb "))
            peakKb = line.mid(12).trimmed().toLongLong();
    }
    return peakKb;
}

} // namespace BenchRoom

#endif // BENCH_BENCHROOM_H
