#ifndef SERVER_BUSINESS_TERMINALSESSIONS_H
#define SERVER_BUSINESS_TERMINALSESSIONS_H

#include "connection/sqlquery.h"

#include <QHash>
#include <QMap>
#include <QString>

#include <memory>
#include <mutex>

class DatabaseStatus;
class MySqlConnectionClient;

// Each exam terminal's database session: opened by its first message that
// reads or writes the database (not when it is accepted: a peer that stays
// silent holds no session), on that terminal's receive thread, and closed
// when the terminal is gone. An opening that fails is tried once more at the
// terminal's next such message, then no more; one that fails because the
// database cannot be reached uses up none, and begins the outage.
//
// Openings run on the receive threads, lookups on the handler queue and the
// GUI thread (result sheets): the map is guarded, never across an opening.
class TerminalSessions
{
public:
    using Connection = std::shared_ptr<MySqlConnectionClient>;

    // The openings a terminal has when it is accepted.
    static constexpr int OPENINGS = 2;

    explicit TerminalSessions(DatabaseStatus &status);
    TerminalSessions(const TerminalSessions &) = delete;
    TerminalSessions &operator=(const TerminalSessions &) = delete;

    // A connection to the database the settings file names now (the
    // operator may point the server elsewhere), closed as well as deleted
    // when its last holder lets it go. Null (logged) on a database error,
    // with `failure` telling whether the server could not be reached
    // (Unreachable) or refused it (Other).
    static Connection open(const QString &name, SqlQuery::Failure *failure = nullptr);

    // No session yet: a connection that never asks for anything (a port
    // scan, a peer that stays silent) costs the database server nothing.
    void accepted(quint64 clientId);
    // Opens the terminal's session when it has none and openings left,
    // unless the database is known to be away (an opening would only wait
    // for its time-out).
    void openFor(quint64 clientId);
    // The terminal's session, or null. Held by the caller, it stays usable
    // even when its terminal is removed meanwhile.
    Connection find(quint64 clientId) const;
    // Forgets the terminal's session; it closes as soon as no sheet is being
    // read through it. Nothing for an unknown id.
    void remove(quint64 clientId);
    // Forgets every terminal's session, for the way out: the listener's
    // destructor closes the terminals without a word of each.
    void closeAll();

private:
    DatabaseStatus &m_status;
    mutable std::mutex m_lock;
    QMap<quint64, Connection> m_sessions;
    // Terminals accepted that have no session yet, with the openings they
    // have left; gone once they have one or are removed.
    QHash<quint64, int> m_openingsLeft;
};

#endif // SERVER_BUSINESS_TERMINALSESSIONS_H
