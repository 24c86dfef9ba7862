#ifndef CONNECTION_ENTRYDELETION_H
#define CONNECTION_ENTRYDELETION_H

#include <QSqlDatabase>
#include <QString>

class QSqlQuery;

// Deleting course entries (khoathi_thisinh rows) that may hold a stored
// result, a signed one among them: an entry is deleted only as it was read
// (its state, score, result and checksum unchanged since), so a result
// stored meanwhile is never deleted unseen, and each deleted entry that held
// a result (a checksum, a result code or a score) is logged at warning level
// with its whole row, uncut: entry, course, order number, the candidate's
// name, identity number and birth date, score, result, answers, start and
// end times, attempts and checksum. The caller holds its connection's lock.
class EntryDeletion
{
public:
    explicit EntryDeletion(const QSqlDatabase &db);

    // Deletes entry `id` of course `course`. False when a statement failed
    // or the entry kept changing under it; true once it is gone (also when
    // it was there no more).
    bool deleteEntry(int id, const QString &course);
    // Deletes every entry of course `course`. False when a statement failed
    // or entries kept changing under it; the entries deleted by then stay
    // deleted.
    bool deleteEntriesOfCourse(const QString &course);

private:
    enum class Outcome { Deleted, Changed, Failed };

    // Deletes the entry the query stands on, as read, and logs it when it
    // held a result; `why` begins the log line ("Candidate deleted").
    Outcome deleteAsRead(const QSqlQuery &row, const QString &why);

    QSqlDatabase m_db;
};

#endif // CONNECTION_ENTRYDELETION_H
