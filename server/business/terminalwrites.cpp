#include "server/business/terminalwrites.h"

#include "common/constants.h"
#include "connection/databasestatus.h"
#include "records/contestantresultinfo.h"
#include "records/safetext.h"
#include "records/utility.h"
#include "server/business/resultchecksum.h"

#include <QDateTime>
#include <QDebug>

TerminalWrites::TerminalWrites(DatabaseStatus &status, TerminalJournalReplay::Open open, Store store)
    : QObject(nullptr),
      m_status(status),
      m_store(store ? std::move(store) : Store(&TerminalWrites::storeOnDatabase)),
      m_replay(m_journal, std::move(open),
               [this](MySqlConnectionClient *db, const Record &record) { return replayed(db, record); })
{
    // Direct: on whichever thread found the change, so that the replay
    // probes for the database, or is woken, at once.
    connect(&status, &DatabaseStatus::outageBegan, this, [this]() { m_replay.databaseLost(); },
            Qt::DirectConnection);
    connect(&status, &DatabaseStatus::outageOver, this,
            [this]() {
                m_replay.databaseFound();
                m_replay.wake();
            },
            Qt::DirectConnection);
    // Writes kept for another cause are tried again as soon as any
    // statement succeeds after failing.
    connect(&status, &DatabaseStatus::reachable, this, [this]() { m_replay.wake(); }, Qt::DirectConnection);
}

TerminalWrites::~TerminalWrites()
{
    m_replay.stop();
}

bool TerminalWrites::openJournal(const QString &path)
{
    return m_journal.open(path);
}

void TerminalWrites::startReplay()
{
    m_replay.start();
}

void TerminalWrites::stopReplay()
{
    m_replay.stop();
}

void TerminalWrites::closeJournal()
{
    m_journal.stop();
}

int TerminalWrites::pendingWrites() const
{
    return m_journal.pendingCount();
}

quint64 TerminalWrites::startArrived(quint64 clientId, int entryId, const Admission &admission)
{
    Record record = startRecord(clientId, entryId);
    return quint64(keep(record, admission, true, false).number);
}

quint64 TerminalWrites::resultArrived(quint64 clientId, const Result &result, const Admission &admission)
{
    Record record = resultRecord(clientId, result, admission);
    return quint64(keep(record, admission, true, false).number);
}

void TerminalWrites::handlerStarting(quint64 clientId, quint64 token)
{
    Handed untaken;
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        if (token != 0) {
            const auto waiting = m_waiting.find(clientId);
            if (waiting != m_waiting.end()) {
                waiting->removeOne(qint64(token));
                if (waiting->isEmpty())
                    m_waiting.erase(waiting);
            }
        }
        untaken = m_handed;
        m_handed = Handed{clientId, qint64(token)};
    }
    if (untaken.number == 0)
        return;
    // The handler before did not store its message's record.
    qWarning() << "TerminalWrites: the write kept for entry" << m_journal.record(untaken.number).entryId
               << "was not taken by its handler: the replay stores it";
    dropToReplay({untaken.number});
}

qint64 TerminalWrites::takeHanded(quint64 clientId)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    if (m_handed.number == 0 || m_handed.clientId != clientId)
        return 0;
    const qint64 number = m_handed.number;
    m_handed = Handed();
    return number;
}

void TerminalWrites::storeStart(const Connection &db, quint64 clientId, int entryId, const Admission &admission)
{
    if (const qint64 number = takeHanded(clientId)) {
        storeHanded(db, clientId, number);
        return;
    }
    Record record = startRecord(clientId, entryId);
    const TerminalJournal::Appended appended = keep(record, admission, false, db != nullptr);
    if (!appended.refused)
        storeKept(db, clientId, record, appended.claimed);
}

void TerminalWrites::storeResult(const Connection &db, quint64 clientId, const Result &result,
                                 const Admission &admission)
{
    if (const qint64 number = takeHanded(clientId)) {
        storeHanded(db, clientId, number);
        return;
    }
    Record record = resultRecord(clientId, result, admission);
    const TerminalJournal::Appended appended = keep(record, admission, false, db != nullptr);
    if (!appended.refused)
        storeKept(db, clientId, record, appended.claimed);
}

void TerminalWrites::storeHanded(const Connection &db, quint64 clientId, qint64 number)
{
    const Record record = m_journal.record(number);
    if (record.number != 0)
        storeKept(db, clientId, record, db && m_journal.claimForHandler(number));
}

void TerminalWrites::connectionOpened(quint64 clientId, const QString &address)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_addresses.insert(clientId, address);
}

void TerminalWrites::connectionGone(quint64 clientId)
{
    // Told after the last of its messages was handled or dropped: no result
    // of it is to come. Its writes still kept belong to their sittings by
    // the times they carry.
    QList<qint64> unhandled;
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_starts.remove(clientId);
        m_addresses.remove(clientId);
        unhandled = m_waiting.take(clientId);
        if (m_handed.number != 0 && m_handed.clientId == clientId) {
            unhandled.prepend(m_handed.number);
            m_handed = Handed();
        }
    }
    if (!unhandled.isEmpty())
        dropToReplay(unhandled);
}

void TerminalWrites::dropToReplay(const QList<qint64> &numbers)
{
    for (const qint64 number : numbers)
        m_journal.dropHandler(number);
    m_replay.wake();
}

TerminalWrites::Record TerminalWrites::startRecord(quint64 clientId, int entryId)
{
    Record record;
    record.kind = Record::Start;
    record.entryId = entryId;
    record.time = Utility::getInstance()->currentDateTimeText();
    record.connection = clientId;
    // A sitting this connection's result of the entry may belong to, once
    // the database takes the start (also later, from the journal).
    const std::lock_guard<std::mutex> locker(m_lock);
    record.address = m_addresses.value(clientId);
    QStringList &starts = m_starts[clientId][entryId];
    starts << record.time;
    if (starts.size() > MAX_SITTINGS)
        starts.removeFirst();
    return record;
}

TerminalWrites::Record TerminalWrites::resultRecord(quint64 clientId, const Result &result,
                                                    const Admission &admission)
{
    Record record;
    record.kind = Record::Result;
    record.entryId = result.entryId;
    // The course as stored from here on (journal, log, sheet) when the
    // terminal sends what it was admitted with; else as it was typed, and
    // the database finds it as the admission does when it is stored.
    record.courseCode = !admission.storedCourseCode.isEmpty() && admission.courseCode == result.courseCode
                            ? admission.storedCourseCode
                            : result.courseCode;
    // The time it arrived, also when it is stored later.
    record.time = Utility::getInstance()->currentDateTimeText();
    record.score = result.score;
    record.passMark = result.passMark;
    record.passed = result.passed;
    record.answers = storableAnswers(result.entryId, result.answers);
    record.connection = clientId;
    const std::lock_guard<std::mutex> locker(m_lock);
    record.address = m_addresses.value(clientId);
    const auto connection = m_starts.constFind(clientId);
    if (connection != m_starts.constEnd() && connection->contains(result.entryId)) {
        record.ownStarts = true;
        record.sittings = connection->value(result.entryId);
    }
    return record;
}

TerminalJournal::Appended TerminalWrites::keep(Record &record, const Admission &admission, bool forHandler,
                                               bool claimNow)
{
    const TerminalJournal::Appended appended =
        forHandler ? m_journal.appendForHandler(record) : m_journal.append(record, claimNow);
    // Its connection holds its share of what is kept already: it ends, and
    // the journal said so.
    if (appended.refused)
        return appended;
    if (appended.becameUnwritable)
        emit journalUnwritable();
    if (!appended.onDisk)
        warnKeptInMemory(record, admission);
    if (forHandler) {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_waiting[record.connection].append(appended.number);
    }
    return appended;
}

void TerminalWrites::storeKept(const Connection &db, quint64 clientId, const Record &record, bool claimed)
{
    if (!claimed) {
        // The replay's, in its turn.
        m_journal.dropHandler(record.number);
        if (!db) {
            warnKept(record);
            // The database is known to be away: the replay stores it once
            // it is back. Else only this terminal has no connection: the
            // replay stores it now, and there is no outage to tell.
            if (m_status.isAway())
                emit writeKept();
            else
                m_replay.wake();
            return;
        }
        // An earlier write of the entry waits: the replay stores it in its
        // turn.
        m_replay.wake();
        return;
    }
    switch (store(db.get(), clientId, record)) {
    case Outcome::Stored:
    case Outcome::Refused:
        m_journal.finish(record.number);
        break;
    case Outcome::Kept:
        m_journal.release(record.number);
        break;
    case Outcome::Unreachable:
        m_status.reportLost();
        m_journal.release(record.number);
        warnKept(record);
        emit writeKept();
        break;
    }
}

TerminalWrites::Outcome TerminalWrites::replayed(MySqlConnectionClient *db, const Record &record)
{
    const Outcome outcome = store(db, NO_TERMINAL, record);
    // The replay's round goes on by the outcome; the terminals follow it.
    if (outcome == Outcome::Unreachable) {
        m_status.reportLost();
        emit writeKept();
    } else {
        m_status.reportFound();
    }
    return outcome;
}

TerminalWrites::Outcome TerminalWrites::store(MySqlConnectionClient *db, quint64 clientId, const Record &record)
{
    const Written written = m_store(db, record);
    if (record.kind == Record::Start) {
        // The operator's table shows a start only when the database took
        // it.
        if (written.outcome == Outcome::Stored) {
            startTaken(record);
            emit startStored(record.entryId, record.time);
        } else if (written.outcome == Outcome::Refused) {
            startRefused(record);
        }
    } else if (written.outcome == Outcome::Stored) {
        emit resultStored(clientId, record.entryId, record.score, record.passMark, record.passed, record.time,
                          written.courseCode);
    }
    return written.outcome;
}

void TerminalWrites::startTaken(const Record &record)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    const auto connection = m_starts.find(record.connection);
    if (connection == m_starts.end() || !connection->contains(record.entryId))
        return;
    // The sittings of the starts before it are over.
    QStringList &starts = (*connection)[record.entryId];
    const int at = starts.indexOf(record.time);
    if (at > 0)
        starts.erase(starts.begin(), starts.begin() + at);
}

void TerminalWrites::startRefused(const Record &record)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    const auto connection = m_starts.find(record.connection);
    if (connection == m_starts.end() || !connection->contains(record.entryId))
        return;
    // No sitting began with it. The entry stays among the connection's
    // started ones: its results belong to none of the others' sittings.
    (*connection)[record.entryId].removeOne(record.time);
}

TerminalWrites::Written TerminalWrites::storeOnDatabase(MySqlConnectionClient *db, const Record &record)
{
    return record.kind == Record::Start ? storeStartOnDatabase(db, record) : storeResultOnDatabase(db, record);
}

TerminalWrites::Written TerminalWrites::storeStartOnDatabase(MySqlConnectionClient *db, const Record &record)
{
    SqlQuery::Failure failure = SqlQuery::Failure::None;
    // An entry already in the examination or finished keeps its state, and
    // so does one reset after the start arrived.
    if (db->updateContestStart(record.entryId, record.time, 1, &failure))
        return Written{Outcome::Stored, QString()};
    if (failure != SqlQuery::Failure::None)
        return Written{failed(failure, record), QString()};
    qDebug() << "TerminalWrites: entry" << record.entryId << "was not marked as started";
    return Written{Outcome::Refused, QString()};
}

TerminalWrites::Written TerminalWrites::storeResultOnDatabase(MySqlConnectionClient *db, const Record &record)
{
    const int entryId = record.entryId;
    // What the checksum covers, read before the write: never from a read
    // that failed.
    SqlQuery::Failure failure = SqlQuery::Failure::None;
    const MySqlConnectionClient::ResultBasis basis = db->readResultBasis(entryId, record.courseCode, &failure);
    if (failure != SqlQuery::Failure::None)
        return Written{failed(failure, record), QString()};
    if (!basis.found) {
        qWarning().noquote() << "TerminalWrites: there is no entry" << entryId << "in course"
                             << SafeText::logText(record.courseCode) << ": its result is not stored";
        return Written{Outcome::Refused, QString()};
    }
    if (basis.state != 1) {
        if (basis.state == 2) {
            if (holdsResult(db, record, storableAnswers(entryId, record.answers), &failure))
                return Written{Outcome::Stored, basis.courseCode};
            if (failure != SqlQuery::Failure::None)
                return Written{failed(failure, record), QString()};
        }
        qDebug() << "TerminalWrites: Contestant has done the exam. This result will not be updated";
        return Written{Outcome::Refused, QString()};
    }
    if (!inItsSitting(record, basis))
        return Written{Outcome::Refused, QString()};

    MySqlConnectionClient::ResultWrite write;
    write.id = entryId;
    // The course as stored, from here on.
    write.courseCode = basis.courseCode;
    write.endTime = record.time;
    write.score = record.score;
    write.passMark = record.passMark;
    write.result = record.passed ? RESULT_PASS : RESULT_FAIL;
    // Kept by an older version, the answers may not be fit yet.
    write.answers = storableAnswers(entryId, record.answers);
    write.attempts = basis.attempts + 1;
    write.sitting = basis.startTime;
    const ContestantResultInfo info =
        MySqlConnectionClient::resultToStore(basis, write.endTime, write.score, write.result, write.answers);
    write.checkSum = ResultChecksum::make(info, QDateTime::currentDateTime());
    if (!db->storeResult(write, &failure)) {
        if (failure != SqlQuery::Failure::None)
            return Written{failed(failure, record), QString()};
        // An earlier try may have stored it after its reply was lost or
        // came too late (a statement that waited on a lock past the
        // time-out runs on): then the row holds this very result.
        const bool held = holdsResult(db, record, write.answers, &failure);
        if (failure != SqlQuery::Failure::None)
            return Written{failed(failure, record), QString()};
        if (!held) {
            qWarning().noquote() << "TerminalWrites: the result of entry" << entryId << "in course"
                                 << SafeText::logText(write.courseCode) << "was not stored";
            return Written{Outcome::Refused, QString()};
        }
    }
    return Written{Outcome::Stored, write.courseCode};
}

bool TerminalWrites::inItsSitting(const Record &record, const MySqlConnectionClient::ResultBasis &basis)
{
    const QDateTime arrived = QDateTime::fromString(record.time, "yyyy-MM-dd hh:mm:ss");
    const QString course = SafeText::logText(basis.courseCode);
    if (basis.lastReset.isValid() && basis.lastReset > arrived) {
        qWarning().noquote() << "TerminalWrites: entry" << record.entryId << "in course" << course
                             << "was reset at" << basis.lastReset.toString("yyyy-MM-dd hh:mm:ss")
                             << ", after its result arrived at" << record.time << ": it is not stored";
        return false;
    }
    const QString started = basis.startTime.isEmpty() ? QStringLiteral("no time") : basis.startTime;
    if (record.ownStarts && !record.sittings.contains(basis.startTime)) {
        qWarning().noquote() << "TerminalWrites: the result of entry" << record.entryId << "in course" << course
                             << "belongs to the sitting started at"
                             << (record.sittings.isEmpty() ? QStringLiteral("none") : record.sittings.last())
                             << ", not to the one started at" << started << ": it is not stored";
        return false;
    }
    // A terminal that reconnected: the sitting the entry is in, unless it
    // began after the result arrived.
    if (!record.ownStarts && !basis.startTime.isEmpty() && basis.startTime > record.time) {
        qWarning().noquote() << "TerminalWrites: the result of entry" << record.entryId << "in course" << course
                             << "arrived at" << record.time << ", before the sitting started at" << started
                             << ": it is not stored";
        return false;
    }
    return true;
}

bool TerminalWrites::holdsResult(MySqlConnectionClient *db, const Record &record, const QString &answers,
                                 SqlQuery::Failure *failure)
{
    // Its end time is the arrival time of this very result: no other
    // result of the entry carries it together with its score and answers.
    const MySqlConnectionClient::StoredResult stored = db->readStoredResult(record.entryId, failure);
    const bool held = stored.found && stored.state == 2 && stored.endTime == record.time
                      && stored.score == record.score && stored.answers == answers;
    if (held)
        qInfo() << "TerminalWrites: the result of entry" << record.entryId << "arrived at" << record.time
                << "was stored by an earlier try";
    return held;
}

TerminalWrites::Outcome TerminalWrites::failed(SqlQuery::Failure failure, const Record &record)
{
    const char *const what = record.kind == Record::Start ? "the start" : "the result";
    switch (failure) {
    case SqlQuery::Failure::None:
    case SqlQuery::Failure::Unreachable:
        break;
    case SqlQuery::Failure::Data:
        qWarning().nospace().noquote() << "TerminalWrites: the database refuses the values of " << what
                                       << " of entry " << record.entryId << ": it is not stored, for good";
        return Outcome::Refused;
    case SqlQuery::Failure::Other:
        qWarning().nospace().noquote() << "TerminalWrites: " << what << " of entry " << record.entryId
                                       << " could not be stored now: it is kept and tried again";
        return Outcome::Kept;
    }
    return Outcome::Unreachable;
}

QString TerminalWrites::storableAnswers(int entryId, const QString &answers)
{
    // Invalid UTF-8 was read as U+FFFD already; a NUL is no answer.
    QString text = answers;
    const int nuls = text.count(QChar(0));
    if (nuls > 0) {
        text.remove(QChar(0));
        qWarning() << "TerminalWrites: the answers of entry" << entryId << "held" << nuls
                   << "NUL characters: they are stored without them";
    }
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= MAX_ANSWERS_BYTES)
        return text;
    // Cut before the character that would not fit whole.
    int end = MAX_ANSWERS_BYTES;
    while (end > 0 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    qWarning() << "TerminalWrites: the answers of entry" << entryId << "are" << text.toUtf8().size()
               << "bytes long: the first" << end << "bytes are stored, what the database column holds";
    return QString::fromUtf8(bytes);
}

void TerminalWrites::warnKept(const Record &record)
{
    if (record.kind == Record::Start)
        qWarning() << "TerminalWrites: the database could not be reached: the start of entry" << record.entryId
                   << "is kept and will be stored when it returns";
    else
        qWarning().noquote() << "TerminalWrites: the database could not be reached: the result of entry"
                             << record.entryId << "in course" << SafeText::logText(record.courseCode)
                             << "is kept and will be stored when it returns";
}

void TerminalWrites::warnKeptInMemory(const Record &record, const Admission &admission)
{
    const QString orderNumber =
        admission.orderNumber.isEmpty() ? QStringLiteral("unknown") : SafeText::logText(admission.orderNumber);
    const QString known = admission.storedCourseCode.isEmpty() ? admission.courseCode : admission.storedCourseCode;
    const QString course = known.isEmpty() ? QStringLiteral("unknown") : SafeText::logText(known);
    QDebug line = qCritical().nospace().noquote();
    line << "TerminalWrites: the journal cannot be written: ";
    if (record.kind == Record::Start)
        line << "the start of entry " << record.entryId << " (course " << course << ", order number "
             << orderNumber << ")";
    else
        line << "the result of entry " << record.entryId << " (course " << SafeText::logText(record.courseCode)
             << ", order number " << orderNumber << ", score " << record.score << ")";
    line << " is kept in memory only until it is stored";
}
