#ifndef CONNECTION_DATABASESTATUS_H
#define CONNECTION_DATABASESTATUS_H

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <mutex>

// Whether the main database server can be reached, seen two ways.
//
// As the statements of every thread find it: an outage of the statements
// starts with the first statement that cannot reach the server and ends with
// the first one that succeeds. Other failures (a refused value, a missing
// table) prove the server is there and change nothing. The query helper
// reports each statement.
//
// As the program acts on it: an outage begins with the first statement on
// the watched database that cannot reach the server, or when a caller that
// found it unreachable otherwise (an opening) says so (reportLost); from
// then on those who ask
// (isAway: the terminals' admissions, sessions and writes) try no statement
// for it, until a statement on the watched database succeeds again or the
// caller that probes for it says it is back (reportFound). Whoever found it,
// it begins once, and outageBegan tells it once.
//
// Only statements on the watched database count, so a theory-test database
// or the local video list cannot end an outage of the main one; until a
// database is watched, every MySQL statement counts.
class DatabaseStatus : public QObject
{
    Q_OBJECT

public:
    static DatabaseStatus *instance();

    void watch(const QString &host, int port, const QString &databaseName);

    // Called by the query helper after each statement on `db`.
    void reportReachable(const QSqlDatabase &db);
    void reportUnreachable(const QSqlDatabase &db);

    bool isReachable() const;

    // A statement or an opening found the server unreachable: begins the
    // outage the program acts on, unless one is under way.
    void reportLost();
    // A statement reached the server: the outage, if any, is over.
    void reportFound();
    bool isAway() const;

signals:
    // Emitted on the thread whose statement found the change.
    void unreachable();
    void reachable();
    // The outage the program acts on; emitted on the thread that found it.
    void outageBegan();
    void outageOver();

private:
    DatabaseStatus();
    bool isWatched(const QSqlDatabase &db) const;
    // False when it was so already.
    bool setAway(bool away);

    mutable std::mutex m_lock;
    bool m_watching = false;
    QString m_host;
    int m_port = 0;
    QString m_databaseName;
    bool m_reachable = true;
    bool m_away = false;
};

#endif // CONNECTION_DATABASESTATUS_H
