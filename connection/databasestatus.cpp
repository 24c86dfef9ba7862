/*
 * Keeps two flags under one mutex: m_reachable follows the outcome of each statement, and m_away
 * is the outage the program acts on. Every report changes its flags under the lock and notes
 * whether they changed. It emits signals only after the lock is released and only on a change, so
 * a directly connected receiver can call isReachable or isAway without blocking on the
 * non-recursive mutex.
 */
#include "connection/databasestatus.h"

#include <QCoreApplication>

DatabaseStatus *DatabaseStatus::instance()
{
    // Built on first use by whichever thread runs a statement first; it
    // belongs to the application's thread so queued receivers work.
    static DatabaseStatus *status = [] {
        auto *created = new DatabaseStatus;
        if (QCoreApplication *app = QCoreApplication::instance())
            created->moveToThread(app->thread());
        return created;
    }();
    return status;
}

DatabaseStatus::DatabaseStatus() : QObject(nullptr) {}

void DatabaseStatus::watch(const QString &host, int port, const QString &databaseName)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_watching = true;
    m_host = host;
    m_port = port;
    m_databaseName = databaseName;
}

bool DatabaseStatus::isWatched(const QSqlDatabase &db) const
{
    // isWatched reads the watched fields unlocked; its callers hold m_lock.
    if (db.driverName() != QLatin1String("QMYSQL"))
        return false;
    if (!m_watching)
        return true;
    return db.hostName() == m_host && db.port() == m_port && db.databaseName() == m_databaseName;
}

void DatabaseStatus::reportReachable(const QSqlDatabase &db)
{
    bool back = false;
    bool over = false;
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        // Already reachable and not away: nothing to change and nothing to emit.
        if ((m_reachable && !m_away) || !isWatched(db))
            return;
        back = !m_reachable;
        over = m_away;
        m_reachable = true;
        m_away = false;
    }
    // A success ends both the program's outage and the statements' one; outageOver is emitted
    // first.
    if (over)
        emit outageOver();
    if (back)
        emit reachable();
}

void DatabaseStatus::reportUnreachable(const QSqlDatabase &db)
{
    bool lost = false;
    bool began = false;
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        if (!isWatched(db))
            return;
        lost = m_reachable;
        began = !m_away;
        m_reachable = false;
        m_away = true;
    }
    // Whichever statement meets the outage first begins it: an operator's
    // reset before any terminal asked is news to the terminals and the
    // window alike.
    if (began)
        emit outageBegan();
    if (lost)
        emit unreachable();
}

bool DatabaseStatus::isReachable() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_reachable;
}

void DatabaseStatus::reportLost()
{
    // setAway returns true only on a change, so a second reportLost during an outage emits
    // nothing.
    if (setAway(true))
        emit outageBegan();
}

void DatabaseStatus::reportFound()
{
    if (setAway(false))
        emit outageOver();
}

bool DatabaseStatus::setAway(bool away)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    if (m_away == away)
        return false;
    m_away = away;
    return true;
}

bool DatabaseStatus::isAway() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_away;
}
