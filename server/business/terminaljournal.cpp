/*
 * Keeps the terminals' starts, resets and results as numbered, tab-separated lines in an
 * append-only journal until each is finished, and marks finished ones with a "DONE" line. Callers
 * of append() hand a record to a single writer thread through m_queue and block until the round
 * that wrote its batch ends. Records the file cannot take yet stay in memory (m_inMemory) and are
 * retried on a timer. When the file grows far past what is still pending, or cannot be used,
 * compaction rewrites the pending records into a new file that is renamed into place.
 * claimPending() hands records out round-robin by address, never ahead of an earlier unfinished
 * record of the same entry, and reads them back without the lock through the shared JournalFile.
 */
#include "server/business/terminaljournal.h"

#include "connection/faultpoint.h"

#include <QByteArrayList>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <unistd.h>

namespace {

// The characters QUrl::toPercentEncoding leaves as they are. Tab, line end and '%' are not among
// them, so they are escaped, and an encoded text never holds the tab that separates fields or the
// line end that ends a record.
const QByteArray EXCLUDED = QByteArrayLiteral(" !\"#$&'()*+,/:;<=>?@[\\]^`{|}");
// The one name a compaction writes under before its file takes the
// journal's place; the only one removed at start.
const char *const TEMPORARY_SUFFIX = ".compacting";
// Followed by a timestamp in setAside(): the name under which an unreadable journal is kept.
const char *const SET_ASIDE_SUFFIX = ".unreadable-";
// A compaction writes in pieces of this size.
const int COMPACT_PIECE_BYTES = 1024 * 1024;
// Lines that are no record are each named up to this many times a read.
const int NAMED_BAD_LINES = 10;
// Said instead of an errno when no file takes the records.
const int NO_FILE = -1;

// Percent-encodes the UTF-8 of `value`; for example "a\tb" becomes "a%09b".
QByteArray text(const QString &value)
{
    return QUrl::toPercentEncoding(value, EXCLUDED);
}

// Inverse of text(): undoes the escapes and reads the bytes as UTF-8.
QString untext(const QByteArray &value)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
}

// False when the field is no int, for example when it is empty or reads "12x".
bool toInt(const QByteArray &field, int *value)
{
    bool ok = false;
    *value = field.toInt(&ok);
    return ok;
}

// Turns an errno, or NO_FILE, into text for the log.
QString errnoText(int error)
{
    return error == NO_FILE ? QStringLiteral("no file could be opened")
                            : QString::fromLocal8Bit(std::strerror(error));
}

// The default Sync: flushes the file's data and returns 0, or the errno of fdatasync.
int syncData(int fd)
{
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

// For example, number 42 gives "42\tDONE\n". load() drops record 42 when it reads this line after
// it.
QByteArray doneLine(qint64 number)
{
    return QByteArray::number(number) + "\tDONE\n";
}

// The line of a record under `number`, ending in a line end alone.
QByteArray numberedLine(const QByteArray &line, qint64 number)
{
    // Keeps the tab before the kind and drops the old number. For example, "7\tSTART\t3\tt\r\n"
    // renumbered as 2 gives "2\tSTART\t3\tt\n". Callers first check that the line holds a tab.
    QByteArray fields = line.mid(line.indexOf('\t'));
    fields.chop(fields.endsWith("\r\n") ? 2 : 1);
    return QByteArray::number(number) + fields + '\n';
}

} // namespace

// Without a sync function, fdatasync is used.
TerminalJournal::TerminalJournal(Sync sync) : m_sync(sync ? std::move(sync) : Sync(syncData))
{
}

TerminalJournal::~TerminalJournal()
{
    // Ends the writer thread before the members it uses are destroyed.
    stop();
}

// The empty first field makes join() put a tab before the kind. For example, a start of entry 5 at
// time "t" with no address gives "\tSTART\t5\tt\n", and keep() puts the number in front of it.
QByteArray TerminalJournal::encode(const Record &record)
{
    // Everything but the number, which is given under the lock.
    QByteArrayList fields;
    fields << QByteArray();
    if (record.kind == Record::Start) {
        fields << "START" << QByteArray::number(record.entryId) << text(record.time);
        // A start that came from no terminal is written as before.
        if (!record.address.isEmpty())
            fields << text(record.address);
    } else if (record.kind == Record::Reset) {
        fields << "RESET" << QByteArray::number(record.entryId) << text(record.time);
    } else {
        fields << "RESULT" << QByteArray::number(record.entryId) << text(record.courseCode)
               << text(record.time) << QByteArray::number(record.score)
               << QByteArray::number(record.passMark) << (record.passed ? "1" : "0")
               << text(record.answers);
        // An empty list gives an empty field. decode() then reads no sittings but still sets
        // ownStarts, since the field is not "-".
        if (record.ownStarts) {
            QByteArrayList sittings;
            for (const QString &sitting : record.sittings)
                sittings << text(sitting);
            fields << sittings.join(',');
        } else if (!record.address.isEmpty()) {
            // No start time reads "-": the result of a terminal that
            // reconnected.
            fields << "-";
        }
        // With the number, a result has 9 fields, 10 with sittings or address, and 11 with both or
        // with "-" and an address: the range that decode() and isRecord() accept.
        if (!record.address.isEmpty())
            fields << text(record.address);
    }
    return fields.join('\t') + '\n';
}

// A DONE line returns true with *done set to its number. A record returns *done as 0 and fills
// *record, which is partly filled even when the integer fields then fail.
bool TerminalJournal::decode(QByteArray line, Record *record, qint64 *done)
{
    if (line.endsWith('\n'))
        line.chop(1);
    // A file edited or copied on another system may end its lines with CR LF.
    if (line.endsWith('\r'))
        line.chop(1);
    const QByteArrayList fields = line.split('\t');
    bool ok = false;
    // value(0) gives an empty field for an empty line, which fails the number check.
    const qint64 number = fields.value(0).toLongLong(&ok);
    // Far from any number this journal gives: the next numbers would
    // overflow.
    if (!ok || number < 1 || number > MAX_NUMBER || fields.size() < 2)
        return false;
    *done = 0;
    // A DONE line has exactly two fields: number and kind.
    if (fields[1] == "DONE" && fields.size() == 2) {
        *done = number;
        return true;
    }
    record->number = number;
    if (fields[1] == "START" && (fields.size() == 4 || fields.size() == 5)) {
        record->kind = Record::Start;
        record->time = untext(fields[3]);
        // value(4) is empty when the start has no address field.
        record->address = untext(fields.value(4));
        return toInt(fields[2], &record->entryId);
    }
    if (fields[1] == "RESET" && fields.size() == 4) {
        record->kind = Record::Reset;
        record->time = untext(fields[3]);
        return toInt(fields[2], &record->entryId);
    }
    // The field count and kind are checked first, so the indexes up to 8 below exist.
    if (fields[1] == "RESULT" && fields.size() >= 9 && fields.size() <= 11) {
        record->kind = Record::Result;
        record->courseCode = untext(fields[3]);
        record->time = untext(fields[4]);
        record->passed = fields[7] == "1";
        record->answers = untext(fields[8]);
        // An older version wrote the field only with the one sitting it
        // knew, and no field for a result of a terminal that reconnected.
        record->ownStarts = fields.size() >= 10 && fields[9] != "-";
        if (record->ownStarts) {
            for (const QByteArray &sitting : fields[9].split(',')) {
                if (!sitting.isEmpty())
                    record->sittings << untext(sitting);
            }
        }
        // value(10) gives an empty address when the line has fewer than 11 fields.
        record->address = untext(fields.value(10));
        return toInt(fields[2], &record->entryId) && toInt(fields[5], &record->score)
               && toInt(fields[6], &record->passMark);
    }
    return false;
}

// Accepts exactly the lines decode() accepts, but only checks the number, kind, field count and
// integer fields, returning the entry, number and the DONE or RESET flags. It works on the offsets
// where fields start, with no copies. *reset is left untouched for a DONE line, so callers start
// it false.
bool TerminalJournal::isRecord(const QByteArray &line, int *entryId, qint64 *number, bool *done, bool *reset)
{
    // What decode() takes, read in place: a journal of millions of lines is
    // read at start without making their texts.
    int size = line.size();
    // scan() has already removed the line end, so only a CR can be left.
    if (size > 0 && line.at(size - 1) == '\r')
        --size;
    const int MAX_FIELDS = 11;
    int starts[MAX_FIELDS + 1];
    int fields = 1;
    starts[0] = 0;
    for (int i = 0; i < size; ++i) {
        if (line.at(i) != '\t')
            continue;
        // A twelfth field fails at once, which also keeps `starts` within its MAX_FIELDS + 1
        // slots.
        if (fields == MAX_FIELDS)
            return false;
        starts[fields++] = i + 1;
    }
    // The end sentinel is one past the last byte, like a tab there. For example, "3\tDONE" (size
    // 6) has starts 0, 2 and 7, so field(0) is "3" and field(1) is "DONE".
    starts[fields] = size + 1;
    const auto field = [&](int i) {
        return QByteArray::fromRawData(line.constData() + starts[i], starts[i + 1] - 1 - starts[i]);
    };
    bool ok = false;
    *number = field(0).toLongLong(&ok);
    if (!ok || *number < 1 || *number > MAX_NUMBER || fields < 2)
        return false;
    const QByteArray kind = field(1);
    *done = kind == "DONE";
    if (*done)
        return fields == 2;
    int value = 0;
    *reset = kind == "RESET";
    if (*reset)
        return fields == 4 && toInt(field(2), entryId);
    if (kind == "START")
        return (fields == 4 || fields == 5) && toInt(field(2), entryId);
    return kind == "RESULT" && fields >= 9 && fields <= 11 && toInt(field(2), entryId)
           && toInt(field(5), &value) && toInt(field(6), &value);
}

// Runs without the lock and fills only `loaded`. A later line with the same number replaces the
// earlier one. A DONE removes only a record read before it. `last` counts DONE numbers too, so new
// numbers stay above every mark in the file.
TerminalJournal::Loaded TerminalJournal::load(const QString &path)
{
    Loaded loaded;
    int badLines = 0;
    loaded.scanned = JournalFile::scan(path, [&](qint64 offset, int length, const QByteArray &line) {
        if (line.isEmpty())
            return;
        int entryId = 0;
        qint64 number = 0;
        bool done = false;
        bool reset = false;
        if (!isRecord(line, &entryId, &number, &done, &reset)) {
            if (++badLines <= NAMED_BAD_LINES)
                qWarning() << "TerminalJournal: a line of" << path << "is not a record and is ignored:"
                           << line.left(80);
            return;
        }
        if (done) {
            loaded.records.erase(number);
        } else {
            Found found{entryId, offset, length, reset, QString()};
            Record record;
            qint64 unused = 0;
            // Few: their stamps are read now.
            if (reset && decode(line, &record, &unused))
                found.stamp = record.time;
            loaded.records[number] = found;
        }
        loaded.last = std::max(loaded.last, number);
    });
    if (badLines > NAMED_BAD_LINES)
        qWarning() << "TerminalJournal:" << badLines << "lines of" << path << "in all are not records and are ignored";
    return loaded;
}

QString TerminalJournal::temporaryPath() const
{
    return m_path + TEMPORARY_SUFFIX;
}

void TerminalJournal::removeTemporary() const
{
    // A compaction killed before its rename leaves its new file, never to
    // be used. Only that name: an operator's copy beside the journal
    // (terminal_journal.txt.backup, say) is not ours to remove.
    const QString temporary = temporaryPath();
    if (!QFile::exists(temporary))
        return;
    if (QFile::remove(temporary))
        qInfo() << "TerminalJournal: removed" << temporary << "left by an unfinished compaction";
    else
        qWarning() << "TerminalJournal:" << temporary << "could not be removed";
}

// If the timestamped name is taken, "-2", "-3" and so on are appended. isSymLink() catches a
// dangling link, which exists() reports as absent. Returns an empty string when the rename fails,
// leaving errno set for merge().
QString TerminalJournal::setAside() const
{
    // A name no start removes, nor any compaction writes.
    const QString stem = m_path + SET_ASIDE_SUFFIX + QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss");
    QString aside = stem;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = stem + '-' + QString::number(n);
    return ::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(aside).constData()) == 0 ? aside
                                                                                                  : QString();
}

// Indexes the record by number, entry and address and adds its length to the byte counts. Only
// InMemory records join m_inMemory, which writeRound() drains once the file takes writes.
void TerminalJournal::insert(qint64 number, Pending pending)
{
    if (pending.where == Pending::InMemory)
        m_inMemory.insert(number);
    m_byEntry[pending.entryId].insert(number);
    m_byAddress[pending.address].insert(number);
    hold(pending, pending.length);
    m_pending.emplace(number, std::move(pending));
}

// `change` is a record's length on insert, minus it on erase, or the difference after compaction
// rewrote the line. A connection or address whose count falls to zero or below is removed, so the
// maps hold only those still holding bytes; for example, 100 held minus a 100-byte record removes
// the entry.
void TerminalJournal::hold(const Pending &pending, qint64 change)
{
    m_pendingBytes += change;
    if (pending.connection != NO_CONNECTION) {
        const auto held = m_heldBytes.find(pending.connection);
        if (held == m_heldBytes.end())
            m_heldBytes.insert(pending.connection, change);
        else if ((*held += change) <= 0)
            m_heldBytes.erase(held);
    }
    if (!pending.address.isEmpty()) {
        const auto held = m_addressBytes.find(pending.address);
        if (held == m_addressBytes.end())
            m_addressBytes.insert(pending.address, change);
        else if ((*held += change) <= 0)
            m_addressBytes.erase(held);
    }
}

// Undoes insert(). `pending` is read through before m_pending.erase(), which invalidates it.
void TerminalJournal::erase(std::map<qint64, Pending>::iterator it)
{
    const qint64 number = it->first;
    const Pending &pending = it->second;
    m_inMemory.erase(number);
    const auto entry = m_byEntry.find(pending.entryId);
    if (entry != m_byEntry.end()) {
        entry->erase(number);
        if (entry->empty())
            m_byEntry.erase(entry);
    }
    const auto address = m_byAddress.find(pending.address);
    if (address != m_byAddress.end()) {
        address->erase(number);
        if (address->empty())
            m_byAddress.erase(address);
    }
    hold(pending, -pending.length);
    m_pending.erase(it);
}

// Returns false when the file could not be taken: kept out, or unreadable and not renamed. m_read
// then stays false, and a retry round loads it again. `atStart` only chooses the log messages and
// the renumbering threshold.
bool TerminalJournal::merge(Loaded &loaded, bool atStart)
{
    const JournalFile::Scanned &scanned = loaded.scanned;
    switch (scanned.found) {
    case JournalFile::Found::KeptOut:
        if (atStart)
            qCritical().noquote() << "TerminalJournal: the journal" << m_path << "cannot be read now:"
                                  << errnoText(scanned.error)
                                  << "; the terminals' writes are kept in memory until it can be, and it is read "
                                     "then";
        return false;
    case JournalFile::Found::Nothing:
        m_read = true;
        // There is no file yet, so compaction creates one at m_path, holding whatever was kept
        // meanwhile.
        m_mustCompact = true;
        return true;
    case JournalFile::Found::Unreadable: {
        const QString aside = setAside();
        if (aside.isEmpty()) {
            const int error = errno;
            if (atStart)
                qCritical().noquote() << "TerminalJournal: the journal" << m_path << "cannot be read:"
                                      << errnoText(scanned.error) << ", nor set aside:" << errnoText(error)
                                      << "; the terminals' writes are kept in memory until it can be";
            return false;
        }
        qCritical().noquote() << "TerminalJournal: the journal" << m_path << "cannot be read whole:"
                              << errnoText(scanned.error) << "; it is set aside as" << aside
                              << "and kept as it is, and the" << loaded.records.size()
                              << "records read before the failure are kept";
        // Compaction then reads the records from the renamed file through the old descriptor,
        // writes them to a new file at m_path, and counts lines it cannot read back as lost rather
        // than failing.
        m_fileSetAside = true;
        m_mustCompact = true;
        break;
    }
    case JournalFile::Found::Read:
        break;
    }
    // Merged later, its records must come before those kept meanwhile.
    const qint64 highest = loaded.records.empty() ? 0 : loaded.records.rbegin()->first;
    // Records kept while the file was unread are numbered from UNREAD_FILE_NUMBERS + 1 (see
    // open()), so the file's records must stay at or below that to come first. The map iterates in
    // ascending order, so renumbering from 1 keeps their order.
    const bool renumber = highest > (atStart ? RENUMBER_ABOVE : UNREAD_FILE_NUMBERS);
    if (renumber)
        qWarning().noquote() << "TerminalJournal: the records of" << m_path << "are numbered up to" << highest
                             << "; they are numbered from 1 again, in the same order";
    qint64 number = 0;
    for (const auto &found : loaded.records) {
        Pending pending;
        pending.entryId = found.second.entryId;
        pending.offset = found.second.offset;
        pending.length = found.second.length;
        pending.where = Pending::InFile;
        pending.reset = found.second.reset;
        pending.stamp = found.second.stamp;
        // Renumbered records keep their old numbers in the file's lines, which is why renumbering
        // forces a compaction below: it rewrites each line under its new number.
        insert(renumber ? ++number : found.first, pending);
    }
    m_next = std::max(m_next, (renumber ? number : loaded.last) + 1);
    m_file = scanned.file;
    m_read = true;
    // Also compacts when the torn tail could not be cut off (file not writable) or the file is
    // mostly finished records.
    m_mustCompact = m_mustCompact || renumber || !m_file->isWritable() || tooLarge();
    return true;
}

// Stops any earlier writer, clears all state, removes a leftover compaction file and loads the
// journal unlocked. Returns true only when the journal takes writes and the writer started. Even
// on false, the writer runs and keeps retrying.
bool TerminalJournal::open(const QString &path)
{
    stop();
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_path = path;
        m_file.reset();
        m_read = false;
        m_mustCompact = false;
        m_fileSetAside = false;
        m_compactAgainAt = 0;
        m_next = 1;
        m_pending.clear();
        m_byEntry.clear();
        m_byAddress.clear();
        m_heldBytes.clear();
        m_addressBytes.clear();
        m_pendingBytes = 0;
        m_inMemory.clear();
        m_queue.clear();
        m_marks.clear();
        m_unwritable = false;
        m_unwritableTold = false;
        m_stopping = false;
    }
    removeTemporary();
    Loaded loaded = load(path);
    std::unique_lock<std::mutex> locker(m_lock);
    if (!merge(loaded, true))
        m_next = UNREAD_FILE_NUMBERS + 1;
    else if (m_mustCompact)
        compact(locker);
    bool open = m_read && !m_mustCompact;
    if (!open && m_read)
        qWarning().noquote() << "TerminalJournal: no journal could be opened at" << path
                             << "; the terminals' writes are kept in memory until one can be";
    m_writerRunning = m_writer.start([this]() { runWriter(); });
    if (!m_writerRunning) {
        qCritical() << "TerminalJournal: the journal's writer could not be started: the terminals' writes are kept "
                       "in memory only";
        open = false;
    }
    return open;
}

// Open means that a writer runs and the file takes writes; otherwise records go to memory.
bool TerminalJournal::isOpen() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_writerRunning && takesWrites();
}

bool TerminalJournal::takesWrites() const
{
    return m_read && !m_mustCompact && m_file && m_file->isWritable();
}

// m_stopping is set under the lock so the writer cannot miss it between its check and its wait.
// The writer makes one last round and ends. open() clears the flag again.
void TerminalJournal::stop()
{
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        m_stopping = true;
    }
    m_writerWake.notify_all();
    m_writer.join();
}

// Most of the file is then finished records. For example, with 10 MB pending, a 25 MB file is too
// large when COMPACT_BYTES is at most 25 MB.
bool TerminalJournal::tooLarge() const
{
    return m_file && m_file->size() > std::max(COMPACT_BYTES, 2 * m_pendingBytes);
}

// The states a timed retry round can resolve: file unread, compaction pending, records in memory,
// or marks held back by failed writes.
bool TerminalJournal::mustRetry() const
{
    return !m_read || m_mustCompact || !m_inMemory.empty() || (m_unwritable && !m_marks.isEmpty());
}

// Sleeps until woken or, when something must be retried, until retryAt. Plain rounds write only
// what is queued; retry rounds (due, or asked for by writeKept()) also reload and compact. The
// loop ends only when stopping and idle, after at least one last round.
void TerminalJournal::runWriter()
{
    using Clock = std::chrono::steady_clock;
    std::unique_lock<std::mutex> locker(m_lock);
    Clock::time_point retryAt = Clock::now();
    // Once stopping, what is kept in memory and the marks are tried once
    // more before the writer ends.
    bool triedAtStop = false;
    for (;;) {
        const bool lastTry = m_stopping && !triedAtStop;
        const bool due = mustRetry() && (lastTry || Clock::now() >= retryAt);
        // While the file fails, marks wait for a retry round instead of being tried on every wake.
        const bool marks = !m_marks.isEmpty() && ((!m_unwritable && takesWrites()) || lastTry);
        if (m_queue.empty() && !marks && !m_roundWanted && !due) {
            if (m_stopping)
                break;
            if (mustRetry())
                m_writerWake.wait_until(locker, retryAt);
            else
                m_writerWake.wait(locker);
            continue;
        }
        const bool retry = due || m_roundWanted;
        m_roundWanted = false;
        triedAtStop = m_stopping;
        writeRound(locker, retry);
        if (retry)
            retryAt = Clock::now() + std::chrono::milliseconds(RETRY_MS);
    }
    // Under the lock, with nothing queued: whoever keeps a record from now
    // on finds no writer and keeps it in memory.
    m_writerRunning = false;
    m_written.notify_all();
}

// Logs only the change between writable and not. If the failed append could not cut back its
// partial write, the file no longer takes writes, so a compaction is forced to put a new file in
// its place.
void TerminalJournal::wroteOrFailed(int error)
{
    if (error == 0) {
        if (m_unwritable)
            qInfo().noquote() << "TerminalJournal: the journal" << m_path << "takes the terminals' writes again";
        m_unwritable = false;
        m_unwritableTold = false;
        return;
    }
    if (!m_unwritable)
        qWarning().noquote() << "TerminalJournal: the journal" << m_path << "cannot be written:" << errnoText(error);
    m_unwritable = true;
    if (m_read && !m_mustCompact && m_file && !m_file->isWritable()) {
        qCritical().noquote() << "TerminalJournal: the journal" << m_path
                              << "cannot be cut back to its last record: a new file is to take its records";
        m_mustCompact = true;
    }
}

// Reloads and compacts only on retry rounds. It then takes a batch (records memory kept first,
// then the queue), marks it Writing, writes it unlocked with a sync and appends the marks
// unsynced. Relocked, it records the batch's offsets or returns it to memory on failure. Queued
// records are taken even when the file cannot be written: they get NO_FILE and go to memory.
void TerminalJournal::writeRound(std::unique_lock<std::mutex> &locker, bool retry)
{
    ++m_roundsBegun;
    if (!m_read && retry) {
        const QString path = m_path;
        locker.unlock();
        Loaded loaded = load(path);
        locker.lock();
        // Only for the log message: the records kept before the merge adds the file's.
        const qint64 kept = qint64(m_pending.size());
        if (merge(loaded, false) && loaded.scanned.found == JournalFile::Found::Nothing)
            qWarning().noquote() << "TerminalJournal: there is no file at" << path << "now: a new journal takes the"
                                 << kept << "records kept meanwhile";
        else if (m_read)
            qWarning().noquote() << "TerminalJournal: the journal" << path << "can be read now: its"
                                 << loaded.records.size() << "records still to be stored join the" << kept
                                 << "kept meanwhile";
    }
    if (m_read && m_mustCompact && retry)
        compact(locker);

    const bool canWrite = takesWrites();
    // What memory kept first, then what was queued since: arrival order.
    std::vector<qint64> taken;
    if (canWrite) {
        taken.assign(m_inMemory.begin(), m_inMemory.end());
        m_inMemory.clear();
    }
    taken.insert(taken.end(), m_queue.begin(), m_queue.end());
    m_queue.clear();
    std::vector<qint64> batch;
    std::vector<QByteArray> lines;
    batch.reserve(taken.size());
    lines.reserve(taken.size());
    qint64 bytes = 0;
    for (const qint64 number : taken) {
        const auto it = m_pending.find(number);
        if (it == m_pending.end())
            continue;
        it->second.where = Pending::Writing;
        batch.push_back(number);
        lines.push_back(it->second.line);
        bytes += it->second.line.size();
    }
    QByteArray marks;
    if (canWrite)
        marks.swap(m_marks);
    // Every keep() whose batch number is at most this one had its record in the queue taken here,
    // so all of them are woken below, whatever the outcome.
    const quint64 writtenBatch = m_queuedBatch;
    const std::shared_ptr<JournalFile> file = canWrite ? m_file : nullptr;
    const qint64 start = file ? file->size() : 0;
    locker.unlock();

    int error = 0;
    if (!lines.empty()) {
        if (file) {
            QByteArray joined;
            joined.reserve(int(bytes));
            for (const QByteArray &line : lines)
                joined += line;
            error = file->append(joined, &m_sync);
        } else {
            error = NO_FILE;
        }
    }
    // Not synced: a mark lost with the machine only has the write tried
    // again, and the entry's state refuses it.
    const int marksError = file && !marks.isEmpty() ? file->append(marks, nullptr) : 0;

    locker.lock();
    // Only this thread appends, so the batch lies back to back from the size it had before the
    // write.
    qint64 at = start;
    for (size_t i = 0; i < batch.size(); ++i) {
        const auto it = m_pending.find(batch[i]);
        if (error != 0) {
            if (it != m_pending.end()) {
                it->second.where = Pending::InMemory;
                m_inMemory.insert(batch[i]);
            }
            continue;
        }
        // Done while it was written (a record memory kept, tried
        // meanwhile): the file holds it now, so it holds its mark too.
        if (it == m_pending.end())
            m_marks += doneLine(batch[i]);
        else {
            it->second.where = Pending::InFile;
            it->second.offset = at;
            it->second.line = QByteArray();
        }
        at += lines[i].size();
    }
    if (!lines.empty())
        wroteOrFailed(error);
    // Put back before marks queued meanwhile, keeping their order.
    if (marksError != 0) {
        m_marks.prepend(marks);
        wroteOrFailed(marksError);
    }
    m_writtenBatch = writtenBatch;
    // After a failed compaction, m_compactAgainAt waits for another COMPACT_BYTES of growth before
    // the next try.
    if (file && tooLarge() && file->size() >= m_compactAgainAt)
        compact(locker);
    ++m_roundsEnded;
    m_written.notify_all();
}

// Writes every InFile and InMemory record, renumbered lines only, into the temporary file in
// pieces, syncs it and renames it over m_path. Queued records are not taken and reach the new file
// in the next round. On success the pending records point into the new file. On failure everything
// stays as it was, with the marks put back.
bool TerminalJournal::compact(std::unique_lock<std::mutex> &locker)
{
    struct Item
    {
        qint64 number;
        qint64 offset;
        int length;
        QByteArray line;
        bool inMemory;
    };
    // Compacted between the writer's writes: nothing is being written, and
    // what is queued meanwhile goes to the new file after these.
    std::vector<Item> items;
    items.reserve(m_pending.size());
    for (const auto &record : m_pending) {
        const Pending &pending = record.second;
        if (pending.where == Pending::InFile || pending.where == Pending::InMemory)
            items.push_back(
                Item{record.first, pending.offset, pending.length, pending.line, pending.where == Pending::InMemory});
    }
    // Their records are gone: the new file holds none of them. The file in
    // use still takes them if this fails.
    QByteArray marks;
    // The new file holds only pending records, so the marks of finished ones are not needed there.
    marks.swap(m_marks);
    const std::shared_ptr<JournalFile> source = m_file;
    const bool sourceSetAside = m_fileSetAside;
    const QString path = m_path;
    const QString temporary = temporaryPath();
    const bool needed = m_mustCompact;
    locker.unlock();

    std::vector<qint64> offsets(items.size(), -1);
    std::vector<int> lengths(items.size(), 0);
    int lost = 0;
    int error = 0;
    std::shared_ptr<JournalFile> target = JournalFile::create(temporary, &error);
    if (target) {
        QByteArray piece;
        qint64 at = 0;
        for (size_t i = 0; i < items.size() && error == 0; ++i) {
            const Item &item = items[i];
            // read() gives an empty array on failure, which the check below rejects.
            QByteArray line = item.inMemory ? item.line
                                            : (source ? source->read(item.offset, item.length) : QByteArray());
            if (!line.endsWith('\n') || line.indexOf('\t') < 0) {
                // The file in use stays: its record is read again next time.
                if (!sourceSetAside) {
                    error = EIO;
                    break;
                }
                ++lost;
                continue;
            }
            line = numberedLine(line, item.number);
            offsets[i] = at;
            lengths[i] = line.size();
            at += line.size();
            piece += line;
            if (piece.size() >= COMPACT_PIECE_BYTES) {
                error = target->append(piece, nullptr);
                piece.clear();
            }
        }
        if (error == 0)
            error = target->append(piece, &m_sync);
        if (error == 0)
            error = JournalFile::replace(temporary, path);
        if (error != 0)
            QFile::remove(temporary);
    }

    locker.lock();
    if (error != 0) {
        m_marks.prepend(marks);
        m_compactAgainAt = (m_file ? m_file->size() : 0) + COMPACT_BYTES;
        if (needed)
            wroteOrFailed(error);
        else
            qWarning().noquote() << "TerminalJournal: the journal" << path << "cannot be compacted:"
                                 << errnoText(error) << "; the present file stays in use";
        return false;
    }
    if (lost > 0)
        qCritical().noquote() << "TerminalJournal:" << lost << "records of the journal set aside cannot be read "
                                 "back: they stay in that file only";
    for (size_t i = 0; i < items.size(); ++i) {
        const auto it = m_pending.find(items[i].number);
        if (offsets[i] < 0) {
            if (it != m_pending.end())
                erase(it);
            continue;
        }
        // A record finished meanwhile: finish() already queued its mark if it was in the old file,
        // and that mark now goes to the new one, where the line also is.
        if (it == m_pending.end()) {
            // Done meanwhile: one the old file held got its mark queued for
            // the new one already.
            if (items[i].inMemory)
                m_marks += doneLine(items[i].number);
            continue;
        }
        Pending &pending = it->second;
        // Renumbering or dropping a CR can change the length, so the byte counts follow.
        hold(pending, lengths[i] - pending.length);
        pending.where = Pending::InFile;
        pending.offset = offsets[i];
        pending.length = lengths[i];
        pending.line = QByteArray();
        m_inMemory.erase(items[i].number);
    }
    // Readers that took the old file keep it open through their shared_ptr.
    m_file = target;
    m_fileSetAside = false;
    m_mustCompact = false;
    m_compactAgainAt = 0;
    wroteOrFailed(0);
    return true;
}

// Encodes outside the lock, then under it checks the per-connection and per-address byte limits
// and gives the next number. While the writer runs, it blocks until its batch's round ends or the
// writer stops; otherwise the record stays in memory. Refusals are logged only when
// m_warnings.take() allows it.
TerminalJournal::Appended TerminalJournal::keep(Record &record, bool claimNow, bool forHandler)
{
    const FaultPoint::Fault fault = FaultPoint::take("TerminalJournal::append");
    // Made before the lock is taken: the texts percent-encoded.
    const QByteArray fields = encode(record);
    Appended appended;
    std::unique_lock<std::mutex> locker(m_lock);
    // Computed under the lock from m_next, so it matches the number given below. For example,
    // number 123 adds 3 bytes to the fields.
    const qint64 length = QByteArray::number(m_next).size() + fields.size();
    const qint64 held = record.connection == NO_CONNECTION ? 0 : m_heldBytes.value(record.connection);
    const qint64 addressHeld = record.address.isEmpty() ? 0 : m_addressBytes.value(record.address);
    const bool addressFull = addressHeld + length > MAX_ADDRESS_BYTES;
    if (held + length > MAX_CONNECTION_BYTES || length > JournalFile::MAX_LINE_BYTES || addressFull) {
        locker.unlock();
        int leftOut = 0;
        if (m_warnings.take(record.address, record.connection, &leftOut)) {
            auto warning = qWarning().noquote().nospace();
            warning << "TerminalJournal: ";
            if (addressFull)
                warning << "address " << record.address << " has " << addressHeld;
            else
                warning << "client " << record.connection << " has " << held;
            warning << " bytes of starts and results still to be stored and client " << record.connection
                    << " sent " << length << " more (entry " << record.entryId
                    << "): it is not kept, and the connection is closed" << AddressWarnings::leftOutText(leftOut);
        }
        appended.refused = true;
        return appended;
    }
    FaultPoint::killIf(fault, FaultPoint::KillBefore);
    record.number = m_next++;
    Pending pending;
    pending.entryId = record.entryId;
    pending.connection = record.connection;
    pending.address = record.address;
    pending.line = QByteArray::number(record.number) + fields;
    pending.length = pending.line.size();
    pending.forHandler = forHandler;
    pending.reset = record.kind == Record::Reset;
    if (pending.reset)
        pending.stamp = record.time;
    // Checked before insert(): the record is claimed only when no earlier record of its entry is
    // pending.
    pending.claimed = claimNow && !m_byEntry.contains(record.entryId);
    appended.number = record.number;
    appended.claimed = pending.claimed;
    if (m_writerRunning) {
        insert(record.number, pending);
        m_queue.push_back(record.number);
        const quint64 batch = ++m_queuedBatch;
        m_writerWake.notify_one();
        ++m_waiting;
        m_written.wait(locker, [&]() { return m_writtenBatch >= batch || !m_writerRunning; });
        --m_waiting;
    } else {
        pending.where = Pending::InMemory;
        insert(record.number, pending);
    }
    const auto it = m_pending.find(record.number);
    // Stored and done already by the replay, from the file or from memory.
    appended.onDisk = it == m_pending.end() ? !m_unwritable : it->second.where == Pending::InFile;
    // Told once per failure; wroteOrFailed(0) clears m_unwritableTold.
    if (!appended.onDisk && !m_unwritableTold) {
        appended.becameUnwritable = true;
        m_unwritableTold = true;
    }
    locker.unlock();
    FaultPoint::killIf(fault, FaultPoint::KillAfter);
    return appended;
}

TerminalJournal::Appended TerminalJournal::append(Record &record, bool claimNow)
{
    return keep(record, claimNow, false);
}

TerminalJournal::Appended TerminalJournal::appendForHandler(Record &record)
{
    return keep(record, false, true);
}

// Moves a record from its handler to claimed, only if it is the lowest pending number of its
// entry. forHandler is cleared either way, so claimPending() may take it later. A pending record
// is always in m_byEntry, so find() succeeds.
bool TerminalJournal::claimForHandler(qint64 number)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    const auto it = m_pending.find(number);
    if (it == m_pending.end() || !it->second.forHandler)
        return false;
    it->second.forHandler = false;
    if (*m_byEntry.find(it->second.entryId)->begin() < number)
        return false;
    it->second.claimed = true;
    return true;
}

void TerminalJournal::dropHandler(qint64 number)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    const auto it = m_pending.find(number);
    if (it != m_pending.end())
        it->second.forHandler = false;
}

// Uses the line memory kept if there is one, else the file at the stored offset. Returns a default
// Record (number 0) when the bytes do not decode or hold a DONE line.
TerminalJournal::Record TerminalJournal::readBack(const Copy &copy, const std::shared_ptr<JournalFile> &file) const
{
    const QByteArray line = !copy.line.isEmpty() ? copy.line
                                                  : (file ? file->read(copy.offset, copy.length) : QByteArray());
    Record record;
    qint64 done = 0;
    if (!decode(line, &record, &done) || done != 0) {
        qCritical() << "TerminalJournal: record" << copy.number << "cannot be read back from the journal";
        return Record();
    }
    record.number = copy.number;
    record.connection = copy.connection;
    return record;
}

TerminalJournal::Record TerminalJournal::record(qint64 number) const
{
    Copy copy;
    std::shared_ptr<JournalFile> file;
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        const auto it = m_pending.find(number);
        if (it == m_pending.end())
            return Record();
        const Pending &pending = it->second;
        copy = Copy{number, pending.connection, pending.offset, pending.length, pending.line};
        file = m_file;
    }
    return readBack(copy, file);
}

// Held records are not handed out by claimPending(): claimed, kept for a handler, or not yet in
// the file.
bool TerminalJournal::isHeld(const Pending &pending)
{
    return pending.claimed || pending.forHandler || pending.where == Pending::Queued
           || pending.where == Pending::Writing;
}

// Takes at most one record per turn from each address, then moves to the next address. Addresses
// resume in `passed->ring` order, and new ones are ordered by their oldest record. `passed->upTo`
// skips records already looked at, held or not. A record is taken only if it is its entry's first
// pending one, or the next after one taken in this call. A `limit` of zero or below means no
// limit.
QList<TerminalJournal::Record> TerminalJournal::claimPending(int limit, Passed *passed)
{
    Passed ownPassed;
    if (passed == nullptr)
        passed = &ownPassed;
    std::vector<Copy> copies;
    std::shared_ptr<JournalFile> file;
    {
        const std::lock_guard<std::mutex> locker(m_lock);
        // Each address with records not looked at yet, from its first one;
        // the set is not changed while the lock is held.
        struct Turn
        {
            QString address;
            std::set<qint64>::const_iterator next;
            std::set<qint64>::const_iterator end;
        };
        const auto turnOf = [&](const QString &address, Turn *turn) {
            const auto found = m_byAddress.constFind(address);
            if (found == m_byAddress.constEnd())
                return false;
            *turn = Turn{address, found->upper_bound(passed->upTo.value(address)), found->end()};
            return turn->next != turn->end;
        };
        std::deque<Turn> turns;
        QSet<QString> inRing;
        Turn turn;
        for (const QString &address : qAsConst(passed->ring)) {
            if (turnOf(address, &turn)) {
                turns.push_back(turn);
                inRing.insert(address);
            }
        }
        std::vector<Turn> joining;
        for (auto it = m_byAddress.constBegin(); it != m_byAddress.constEnd(); ++it) {
            if (!inRing.contains(it.key()) && turnOf(it.key(), &turn))
                joining.push_back(turn);
        }
        // Addresses joining the ring start with the one whose next record is oldest.
        std::sort(joining.begin(), joining.end(), [](const Turn &a, const Turn &b) { return *a.next < *b.next; });
        turns.insert(turns.end(), joining.begin(), joining.end());
        // By entry: the last of its records claimed here. Those claimed here
        // hold back none of the others, but come in the entry's order.
        QHash<int, qint64> takenTo;
        while (!turns.empty() && (limit <= 0 || int(copies.size()) < limit)) {
            turn = turns.front();
            turns.pop_front();
            while (turn.next != turn.end) {
                const qint64 number = *turn.next++;
                passed->upTo[turn.address] = number;
                Pending &pending = m_pending.at(number);
                if (isHeld(pending))
                    continue;
                // The first of its entry not claimed here: none before it is
                // held, nor left for later.
                const std::set<qint64> &numbers = m_byEntry.find(pending.entryId).value();
                const auto taken = takenTo.constFind(pending.entryId);
                // For example, with entry 5 pending as 3 and 8, record 8 is taken only after 3 was
                // taken in this call.
                if (*(taken == takenTo.constEnd() ? numbers.begin() : numbers.upper_bound(taken.value())) != number)
                    continue;
                takenTo.insert(pending.entryId, number);
                pending.claimed = true;
                copies.push_back(
                    Copy{number, pending.connection, pending.offset, pending.length, pending.line});
                break;
            }
            if (turn.next != turn.end)
                turns.push_back(turn);
        }
        // Addresses with records left when the limit was reached come first in the next call.
        passed->ring.clear();
        for (const Turn &waiting : turns)
            passed->ring << waiting.address;
        file = m_file;
    }
    // Read back without the lock: the file is only appended to, and one
    // compacted meanwhile leaves this one open for the offsets taken here.
    QList<Record> claimed;
    for (const Copy &copy : copies) {
        const Record record = readBack(copy, file);
        // One that cannot be read back is released, so it is not left claimed.
        if (record.number != 0)
            claimed << record;
        else
            release(copy.number);
    }
    return claimed;
}

// Asks for a retry round and waits until one begun after the request has ended. A round already
// running does not count, hence one more than the rounds begun. Returns at once without a writer.
void TerminalJournal::writeKept()
{
    std::unique_lock<std::mutex> locker(m_lock);
    if (!m_writerRunning)
        return;
    const quint64 wanted = m_roundsBegun + 1;
    m_roundWanted = true;
    m_writerWake.notify_one();
    m_written.wait(locker, [&]() { return m_roundsEnded >= wanted || !m_writerRunning; });
}

void TerminalJournal::release(qint64 number)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    const auto it = m_pending.find(number);
    if (it != m_pending.end())
        it->second.claimed = false;
}

// Marks only records in the file. The writer writes the mark once woken. A Writing record gets its
// mark in writeRound(). A Queued record is skipped there once erased, and one in memory was never
// written.
void TerminalJournal::finish(qint64 number)
{
    const std::lock_guard<std::mutex> locker(m_lock);
    const auto it = m_pending.find(number);
    if (it == m_pending.end())
        return;
    // One being written gets its mark once it is in the file; one only in
    // memory needs none.
    if (it->second.where == Pending::InFile) {
        m_marks += doneLine(number);
        m_writerWake.notify_one();
    }
    erase(it);
}

int TerminalJournal::pendingCount() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return int(m_pending.size());
}

// Built from stamps kept in memory, in number order, with no file read.
QList<TerminalJournal::Record> TerminalJournal::resets(int entryId) const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    QList<Record> resets;
    const auto entry = m_byEntry.constFind(entryId);
    if (entry == m_byEntry.constEnd())
        return resets;
    for (const qint64 number : *entry) {
        const Pending &pending = m_pending.at(number);
        if (!pending.reset)
            continue;
        Record reset;
        reset.kind = Record::Reset;
        reset.number = number;
        reset.entryId = entryId;
        reset.time = pending.stamp;
        resets << reset;
    }
    return resets;
}

// Callers of append() still blocked, waiting for their batch.
int TerminalJournal::waitingCount() const
{
    const std::lock_guard<std::mutex> locker(m_lock);
    return m_waiting;
}
