#include "server/business/terminalsessions.h"

#include "common/constants.h"
#include "connection/databasestatus.h"
#include "connection/mysqlconnectionclient.h"
#include "records/fileutility.h"
#include "records/mysqlconnectioninfo.h"

#include <QDebug>

TerminalSessions::TerminalSessions(DatabaseStatus &status) : m_status(status) {}

TerminalSessions::Connection TerminalSessions::open(const QString &name, SqlQuery::Failure *failure)
{
    const MySqlConnectionInfo info = FileUtility().readMysqlConnectionConfig(MYSQL_CONFIG_PATH);
    // The database server's session goes with the last holder.
    Connection connection(new MySqlConnectionClient, [](MySqlConnectionClient *db) {
        db->closeConnection();
        delete db;
    });
    const QSqlError error = connection->initDatabase(name, info.getHost(), info.getPort(), info.getDbName(),
                                                     info.getUserName(), info.getPassword());
    if (failure) {
        *failure = !error.isValid()                        ? SqlQuery::Failure::None
                   : SqlQuery::isUnreachableError(error) ? SqlQuery::Failure::Unreachable
                                                         : SqlQuery::Failure::Other;
    }
    if (error.isValid()) {
        qDebug() << "TerminalSessions::open: insert new db connection error: " << error.text();
        return Connection();
    }
    return connection;
}

void TerminalSessions::accepted(quint64 clientId)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_openingsLeft.insert(clientId, OPENINGS);
}

void TerminalSessions::openFor(quint64 clientId)
{
    if (m_status.isAway())
        return;
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        if (m_sessions.contains(clientId))
            return;
        const auto left = m_openingsLeft.find(clientId);
        if (left == m_openingsLeft.end() || left.value() == 0)
            return;
        --left.value();
    }
    // Opened without the lock: a database that is slow to answer must not
    // hold up the printing of another terminal's sheet.
    SqlQuery::Failure failure = SqlQuery::Failure::None;
    const Connection connection = open(QString::number(clientId), &failure);
    const bool unreachable = failure == SqlQuery::Failure::Unreachable;
    if (unreachable)
        m_status.reportLost();
    const std::lock_guard<std::mutex> locker(m_lock);
    // An opening the outage failed is not the terminal's to lose: it opens
    // with its next message once the database is back.
    if (unreachable && m_openingsLeft.contains(clientId))
        ++m_openingsLeft[clientId];
    // Removed meanwhile: nobody would close what was opened for it.
    if (!connection || !m_openingsLeft.contains(clientId) || m_sessions.contains(clientId))
        return;
    m_openingsLeft.remove(clientId);
    m_sessions.insert(clientId, connection);
}

TerminalSessions::Connection TerminalSessions::find(quint64 clientId) const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_sessions.value(clientId);
}

void TerminalSessions::remove(quint64 clientId)
{
    Connection session;
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_openingsLeft.remove(clientId);
        session = m_sessions.take(clientId);
    }
    // Closed here, outside the map's lock, unless a sheet is being read
    // through it right now: then by that reader when it is done.
}

void TerminalSessions::closeAll()
{
    QMap<quint64, Connection> sessions;
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_openingsLeft.clear();
        sessions.swap(m_sessions);
    }
    // Closed here, outside the map's lock, as remove does.
}
