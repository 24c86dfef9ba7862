/*
 * Drains the terminals' journal into the database on a background thread, through the `open` and
 * `store` callbacks given at construction. The thread calls round, then sleeps until the interval
 * passes, wake is called or a stop is requested; stop requests the stop, wakes the thread and
 * joins it. The atomic m_away is shared with other threads, and databaseLost and databaseFound
 * report only its changes.
 */
#include "server/business/terminaljournalreplay.h"

#include "connection/mysqlconnectionclient.h"

#include <QDebug>
#include <QSet>

#include <chrono>

TerminalJournalReplay::TerminalJournalReplay(TerminalJournal &journal, Open open, Store store)
    : m_journal(journal), m_open(std::move(open)), m_store(std::move(store))
{
}

TerminalJournalReplay::~TerminalJournalReplay()
{
    // Must run before the members go: the thread's lambda uses this object.
    stop();
}

void TerminalJournalReplay::start()
{
    if (m_thread.isStarted())
        return;
    if (!m_thread.start([this]() {
            while (!m_thread.stopRequested()) {
                round();
                const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(INTERVAL_MS);
                std::unique_lock<std::mutex> locker(m_wakeLock);
                // The predicate covers spurious wake-ups and a wake that came during round: m_wake
                // is still set, so no wait happens.
                m_wakeChanged.wait_until(locker, next, [this]() { return m_wake || m_thread.stopRequested(); });
                // Cleared so that the next sleep waits for a new wake.
                m_wake = false;
            }
            // Released on the replay's thread, the only thread that uses it.
            m_connection.reset();
        }))
        qWarning() << "TerminalJournalReplay: the thread that stores the kept writes could not be started";
}

void TerminalJournalReplay::stop()
{
    m_thread.requestStop();
    wake();
    m_thread.join();
}

void TerminalJournalReplay::wake()
{
    {
        const std::lock_guard<std::mutex> locker(m_wakeLock);
        m_wake = true;
    }
    m_wakeChanged.notify_all();
}

bool TerminalJournalReplay::databaseLost()
{
    // Returns true only for the call that changes the flag from false to true, so an outage begins
    // once.
    return !m_away.exchange(true);
}

void TerminalJournalReplay::databaseFound()
{
    // Wakes only when an outage ends; repeated successes do nothing.
    if (m_away.exchange(false))
        wake();
}

bool TerminalJournalReplay::databaseAway() const
{
    return m_away;
}

void TerminalJournalReplay::round()
{
    // With nothing pending and the database present, no connection is opened.
    if (m_journal.pendingCount() == 0 && !m_away)
        return;
    if (!m_connection) {
        m_connection = m_open();
        // Null: the next round tries to open it again.
        if (!m_connection)
            return;
    }
    bool away = false;
    bool tried = false;
    // Entries with a Kept record; their later records are given back this round.
    QSet<int> heldBack;
    TerminalJournal::Passed passed;
    // A piece at a time, terminal addresses in turn, to the end of what is
    // kept.
    while (!away && !m_thread.stopRequested()) {
        const QList<TerminalJournal::Record> claimed = m_journal.claimPending(ROUND_RECORDS, &passed);
        if (claimed.isEmpty())
            break;
        tried = true;
        for (const TerminalJournal::Record &record : claimed) {
            // A later write of an entry never overtakes an earlier one.
            if (away || heldBack.contains(record.entryId) || m_thread.stopRequested()) {
                // Given back, not finished: it stays pending for the next round.
                m_journal.release(record.number);
                continue;
            }
            switch (m_store(m_connection.get(), record)) {
            case Outcome::Stored:
            case Outcome::Refused:
                // A reset reached in its turn tried no statement.
                if (record.kind != TerminalJournal::Record::Reset)
                    databaseFound();
                m_journal.finish(record.number);
                break;
            case Outcome::Kept:
                databaseFound();
                heldBack.insert(record.entryId);
                m_journal.release(record.number);
                break;
            case Outcome::Unreachable:
                away = true;
                databaseLost();
                m_journal.release(record.number);
                break;
            }
        }
    }
    // Nothing to store now (what is kept waits for its handlers), but the
    // terminals wait for a statement that succeeds.
    if (!tried && m_away && m_connection->probe())
        databaseFound();
}
