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
      m_store(store ? std::move(store)
                    : Store([this](MySqlConnectionClient *db, const Record &record) {
                          return storeOnDatabase(db, record);
                      })),
      m_clock([]() { return Utility::getInstance()->currentDateTimeText(); }),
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

void TerminalWrites::setClock(Clock clock)
{
    m_clock = std::move(clock);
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

qint64 TerminalWrites::resetMade(int entryId, const QString &stamp)
{
    Record record;
    record.kind = Record::Reset;
    record.entryId = entryId;
    record.time = stamp;
    // Held as a handler's record until the database was tried: the later
    // writes of the entry wait for it, the earlier ones go before it.
    const TerminalJournal::Appended appended = m_journal.appendForHandler(record);
    if (appended.refused) {
        qCritical() << "TerminalWrites: the reset of entry" << entryId << "could not be kept in the journal";
        return 0;
    }
    if (appended.becameUnwritable)
        emit journalUnwritable();
    const std::lock_guard<std::mutex> locker(m_lock);
    m_resets[entryId].append(qMakePair(appended.number, stamp));
    return appended.number;
}

void TerminalWrites::resetDone(qint64 number)
{
    if (number == 0)
        return;
    // Done now unless an earlier write of its entry still waits: the
    // replay then takes it in its turn. Either way the later writes of the
    // entry may go now.
    if (m_journal.claimForHandler(number))
        m_journal.finish(number);
    m_replay.wake();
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
    record.time = m_clock();
    record.connection = clientId;
    // A sitting this connection's result of the entry may belong to, once
    // the database takes the start (also later, from the journal).
    const std::lock_guard<std::mutex> locker(m_lock);
    record.address = m_addresses.value(clientId);
    QStringList &starts = m_starts[clientId][entryId];
    starts << record.time;
    // The first is the one the database takes, or took: the others go.
    if (starts.size() > MAX_SITTINGS)
        starts.removeAt(1);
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
    record.time = m_clock();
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
    // A reset tried no statement: it tells nothing of the database.
    if (record.kind == Record::Reset)
        return outcome;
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
    if (record.kind == Record::Reset) {
        // One kept by an earlier run, reached in its turn: the writes after
        // it know it from here on.
        const std::lock_guard<std::mutex> locker(m_lock);
        QList<QPair<qint64, QString>> &resets = m_resets[record.entryId];
        if (!resets.contains(qMakePair(record.number, record.time)))
            resets.append(qMakePair(record.number, record.time));
        return Outcome::Stored;
    }
    const Written written = m_store(db, record);
    switch (written.outcome) {
    case Outcome::Stored:
    case Outcome::Refused: {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_tried.remove(record.number);
        break;
    }
    case Outcome::Kept:
    case Outcome::Unreachable:
        markTried(record);
        break;
    }
    if (record.kind == Record::Start) {
        // The operator's table shows a start only when the database took
        // it.
        if (written.outcome == Outcome::Stored) {
            startTaken(record);
            emit startStored(record.entryId, record.time);
        } else if (written.outcome == Outcome::Refused) {
            startRefused(record, written.repeated);
        }
    } else if (written.outcome == Outcome::Stored) {
        emit resultStored(clientId, record.entryId, record.score, record.passMark, record.passed,
                          written.endTime.isEmpty() ? record.time : written.endTime, written.courseCode);
    }
    return written.outcome;
}

void TerminalWrites::markTried(const Record &record)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    m_tried.insert(record.number);
}

bool TerminalWrites::possiblyTried(const Record &record) const
{
    // Read back at start: an earlier run may have tried it.
    if (record.connection == TerminalJournal::NO_CONNECTION)
        return true;
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_tried.contains(record.number);
}

void TerminalWrites::startTaken(const Record &record)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // Its own copy of the time: the one told to the window is freed there.
    m_sittings.insert(record.entryId,
                      Sitting{QString(record.time.constData(), record.time.size()), record.number, record.address});
    m_repeatedStarts.remove(record.entryId);
    const auto connection = m_starts.find(record.connection);
    if (connection == m_starts.end() || !connection->contains(record.entryId))
        return;
    // The sittings of the starts before it are over.
    QStringList &starts = (*connection)[record.entryId];
    const int at = starts.indexOf(record.time);
    if (at > 0)
        starts.erase(starts.begin(), starts.begin() + at);
}

void TerminalWrites::startRefused(const Record &record, bool repeated)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    // Sent again into the sitting the entry is in: as if it was not sent,
    // for every result that names it.
    if (repeated)
        m_repeatedStarts[record.entryId].insert(record.time);
    const auto connection = m_starts.find(record.connection);
    if (connection == m_starts.end() || !connection->contains(record.entryId))
        return;
    // No sitting began with it. The entry stays among the connection's
    // started ones: its results belong to none of the others' sittings.
    QStringList &starts = (*connection)[record.entryId];
    starts.removeOne(record.time);
    // Unless it sent none but repeats: then it is as a terminal that
    // reconnected.
    if (repeated && starts.isEmpty())
        connection->remove(record.entryId);
}

MySqlConnectionClient::ResetOrder TerminalWrites::resetOrder(const Record &record, const QString &stamp) const
{
    using ResetOrder = MySqlConnectionClient::ResetOrder;
    qint64 number = 0;
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        // Two resets within a second share a stamp: the later one counts.
        for (const QPair<qint64, QString> &reset : m_resets.value(record.entryId)) {
            if (reset.second == stamp)
                number = std::max(number, reset.first);
        }
    }
    if (number == 0) {
        // Kept by an earlier run and not reached yet: after every write of
        // its entry being stored now.
        for (const Record &reset : m_journal.resets(record.entryId)) {
            if (reset.time == stamp)
                number = std::max(number, reset.number);
        }
    }
    if (number == 0)
        return ResetOrder::Unknown;
    return number < record.number ? ResetOrder::Before : ResetOrder::After;
}

TerminalWrites::Written TerminalWrites::storeOnDatabase(MySqlConnectionClient *db, const Record &record)
{
    return record.kind == Record::Start ? storeStartOnDatabase(db, record) : storeResultOnDatabase(db, record);
}

TerminalWrites::Written TerminalWrites::storeStartOnDatabase(MySqlConnectionClient *db, const Record &record)
{
    SqlQuery::Failure failure = SqlQuery::Failure::None;
    MySqlConnectionClient::StartFound found;
    const auto order = [this, &record](const QString &stamp) { return resetOrder(record, stamp); };
    // An entry already in the examination or finished keeps its state, and
    // so does one reset after the start.
    if (db->updateContestStart(record.entryId, record.time, 1, &failure, order, &found))
        return Written{Outcome::Stored, QString()};
    if (failure != SqlQuery::Failure::None)
        return Written{failed(failure, record), QString()};
    if (!found.found) {
        warnRefused(record, QString(), QString(), QStringLiteral("there is no such entry"));
        return Written{Outcome::Refused, QString()};
    }
    const QString course = SafeText::logText(found.courseCode);
    const QString orderNumber = SafeText::logText(found.orderNumber);
    if (found.state == 1 && found.startTime == record.time && possiblyTried(record)) {
        // Its own try committed, and the reply did not come back.
        qInfo() << "TerminalWrites: the start of entry" << record.entryId << "arrived at" << record.time
                << "was stored by an earlier try";
        return Written{Outcome::Stored, QString()};
    }
    Written refused{Outcome::Refused, QString()};
    if (found.resetAfter) {
        warnRefused(record, course, orderNumber, QStringLiteral("the entry was reset after it arrived"));
    } else if (found.state == 1) {
        refused.repeated = true;
        warnRefused(record, course, orderNumber,
                    QStringLiteral("the entry is in the examination already, in the sitting started at %1; "
                                   "its terminal's result is judged as if it was not sent")
                        .arg(found.startTime.isEmpty() ? QStringLiteral("no time") : found.startTime));
    } else {
        warnRefused(record, course, orderNumber,
                    QStringLiteral("the entry is not waiting for its test (state %1)").arg(found.state));
    }
    return refused;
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
        warnRefused(record, SafeText::logText(record.courseCode), QString(),
                    QStringLiteral("there is no such entry in the course"));
        return Written{Outcome::Refused, QString()};
    }
    if (basis.state == 2)
        return storeOnStored(db, record, basis);
    if (basis.state != 1) {
        warnRefused(record, SafeText::logText(basis.courseCode), SafeText::logText(basis.orderNumber),
                    QStringLiteral("the entry is not in the examination (state %1)").arg(basis.state));
        return Written{Outcome::Refused, QString()};
    }
    if (!inItsSitting(record, basis))
        return Written{Outcome::Refused, QString()};

    MySqlConnectionClient::ResultWrite write;
    write.id = entryId;
    // The course as stored, from here on.
    write.courseCode = basis.courseCode;
    write.endTime = record.time;
    // Its own sitting's start came before it: a clock set back since
    // stamped it earlier.
    if (!basis.startTime.isEmpty() && record.time < basis.startTime) {
        qWarning().noquote() << "TerminalWrites: the result of entry" << entryId << "in course"
                             << SafeText::logText(basis.courseCode) << "arrived at" << record.time
                             << ", before its sitting started at" << basis.startTime
                             << ": the clock went back; its end is stored as" << basis.startTime;
        write.endTime = basis.startTime;
    }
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
    bool ranAgain = false;
    if (!db->storeResult(write, &failure, &ranAgain)) {
        if (failure != SqlQuery::Failure::None)
            return Written{failed(failure, record), QString()};
        // A first run of this very statement, whose reply was lost, may
        // have stored it.
        if (ranAgain)
            markTried(record);
        // Or an earlier try of the record whose reply was lost or came too
        // late (a statement that waited on a lock past the time-out runs
        // on): then the row holds this very result.
        SqlQuery::Failure readFailure = SqlQuery::Failure::None;
        const MySqlConnectionClient::ResultBasis now = db->readResultBasis(entryId, record.courseCode, &readFailure);
        if (readFailure != SqlQuery::Failure::None)
            return Written{failed(readFailure, record), QString()};
        if (now.found && now.state == 2)
            return storeOnStored(db, record, now);
        warnRefused(record, SafeText::logText(write.courseCode), SafeText::logText(basis.orderNumber),
                    QStringLiteral("the entry left its sitting as it was stored"));
        return Written{Outcome::Refused, QString()};
    }
    Written stored{Outcome::Stored, write.courseCode};
    if (write.endTime != record.time)
        stored.endTime = write.endTime;
    return stored;
}

TerminalWrites::Written TerminalWrites::storeOnStored(MySqlConnectionClient *db, const Record &record,
                                                      const MySqlConnectionClient::ResultBasis &basis)
{
    const int entryId = record.entryId;
    const QString course = SafeText::logText(basis.courseCode);
    const QString orderNumber = SafeText::logText(basis.orderNumber);
    SqlQuery::Failure failure = SqlQuery::Failure::None;
    const MySqlConnectionClient::StoredResult stored = db->readStoredResult(entryId, &failure);
    if (failure != SqlQuery::Failure::None)
        return Written{failed(failure, record), QString()};
    // Stored, its end is the arrival time, or the sitting's start when the
    // clock went back: no other result of the entry carries it together
    // with its score and answers.
    const QString end = !basis.startTime.isEmpty() && record.time < basis.startTime ? basis.startTime : record.time;
    const bool held = stored.found && stored.state == 2 && stored.endTime == end && stored.score == record.score
                      && stored.answers == storableAnswers(entryId, record.answers);
    if (!held) {
        warnRefused(record, course, orderNumber, QStringLiteral("the entry holds another result already"));
        return Written{Outcome::Refused, QString()};
    }
    const ContestantResultInfo info = MySqlConnectionClient::storedResultInfo(basis, stored);
    if (stored.checkSum.isEmpty()) {
        // Stored without its seal (by hand, or by a version that sealed it
        // in a second statement): sealed now, over the row as it is.
        if (!db->updateCheckSum(entryId, ResultChecksum::make(info, QDateTime::currentDateTime()), &failure))
            return Written{failed(failure, record), QString()};
        qInfo().noquote() << "TerminalWrites: the result of entry" << entryId << "in course" << course
                          << "was stored without its checksum: it is sealed now";
    } else {
        const QDateTime examDate(QDateTime::fromString(end, "yyyy-MM-dd hh:mm:ss").date(), QTime(0, 0));
        if (!ResultChecksum::verify(stored.checkSum, info, examDate)) {
            qWarning().noquote() << "TerminalWrites: entry" << entryId << "in course" << course
                                 << "holds the result that arrived at" << record.time
                                 << ", but its checksum does not match the row: it was altered, and is left as it is";
            return Written{Outcome::Refused, QString()};
        }
    }
    if (possiblyTried(record)) {
        qInfo() << "TerminalWrites: the result of entry" << entryId << "arrived at" << record.time
                << "was stored by an earlier try";
        Written written{Outcome::Stored, basis.courseCode};
        if (end != record.time)
            written.endTime = end;
        return written;
    }
    qInfo().noquote() << "TerminalWrites: the result of entry" << entryId << "in course" << course
                      << ", order number" << orderNumber << ", score" << record.score << ", arrived at"
                      << record.time << "repeats the one stored: it is not stored, announced or printed again";
    return Written{Outcome::Refused, QString()};
}

bool TerminalWrites::inItsSitting(const Record &record, const MySqlConnectionClient::ResultBasis &basis)
{
    using ResetOrder = MySqlConnectionClient::ResetOrder;
    const QString course = SafeText::logText(basis.courseCode);
    const QString orderNumber = SafeText::logText(basis.orderNumber);
    const ResetOrder order =
        basis.lastResetStamp.isEmpty() ? ResetOrder::Unknown : resetOrder(record, basis.lastResetStamp);
    if (order == ResetOrder::After) {
        warnRefused(record, course, orderNumber,
                    QStringLiteral("the entry was reset (%1) after it arrived").arg(basis.lastResetStamp));
        return false;
    }
    // A reset made elsewhere is known by its time only.
    const QDateTime arrived = QDateTime::fromString(record.time, "yyyy-MM-dd hh:mm:ss");
    if (order == ResetOrder::Unknown && basis.lastReset.isValid() && basis.lastReset > arrived) {
        warnRefused(record, course, orderNumber,
                    QStringLiteral("the entry was reset at %1, elsewhere, after its result arrived")
                        .arg(basis.lastReset.toString("yyyy-MM-dd hh:mm:ss")));
        return false;
    }
    const QString started = basis.startTime.isEmpty() ? QStringLiteral("no time") : basis.startTime;
    QStringList sittings = record.sittings;
    Sitting begun;
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        const QSet<QString> repeated = m_repeatedStarts.value(record.entryId);
        for (const QString &start : repeated)
            sittings.removeAll(start);
        begun = m_sittings.value(record.entryId);
    }
    // A connection whose starts of the entry were all repeats began no
    // sitting of it.
    const bool own = record.ownStarts && (record.sittings.isEmpty() || !sittings.isEmpty());
    if (own) {
        if (sittings.contains(basis.startTime))
            return true;
        warnRefused(record, course, orderNumber,
                    QStringLiteral("it belongs to the sitting its terminal started at %1, not to the one started "
                                   "at %2")
                        .arg(sittings.isEmpty() ? QStringLiteral("none") : sittings.last(), started));
        return false;
    }
    // A terminal that reconnected: the sitting the entry is in, begun
    // before it arrived, from its own address.
    if (!begun.startTime.isEmpty() && begun.startTime == basis.startTime) {
        if (begun.number > record.number) {
            warnRefused(record, course, orderNumber,
                        QStringLiteral("it arrived before the sitting started at %1 began").arg(started));
            return false;
        }
        if (!begun.address.isEmpty() && !record.address.isEmpty() && begun.address != record.address) {
            warnRefused(record, course, orderNumber,
                        QStringLiteral("it came from %1, on a connection that began no sitting, and the sitting "
                                       "started at %2 was begun from %3")
                            .arg(record.address, started, begun.address));
            return false;
        }
        return true;
    }
    // Begun before this process, or elsewhere: the times the database
    // holds are all there is.
    if (!basis.startTime.isEmpty() && basis.startTime > record.time) {
        warnRefused(record, course, orderNumber,
                    QStringLiteral("it arrived before the sitting started at %1").arg(started));
        return false;
    }
    return true;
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

void TerminalWrites::warnRefused(const Record &record, const QString &course, const QString &orderNumber,
                                 const QString &rule)
{
    const QString courseText = course.isEmpty() ? QStringLiteral("unknown") : course;
    const QString orderText = orderNumber.isEmpty() ? QStringLiteral("unknown") : orderNumber;
    QDebug line = qWarning().nospace().noquote();
    if (record.kind == Record::Start)
        line << "TerminalWrites: the start of entry " << record.entryId << " (course " << courseText
             << ", order number " << orderText << ")";
    else
        line << "TerminalWrites: the result of entry " << record.entryId << " (course " << courseText
             << ", order number " << orderText << ", score " << record.score << ")";
    line << " that arrived at " << record.time;
    if (!record.address.isEmpty())
        line << " from " << record.address;
    line << " is not stored: " << rule;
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
