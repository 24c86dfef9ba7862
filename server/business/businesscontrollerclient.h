#ifndef SERVER_BUSINESS_BUSINESSCONTROLLERCLIENT_H
#define SERVER_BUSINESS_BUSINESSCONTROLLERCLIENT_H

#include "records/reportinfo.h"
#include "server/business/terminalsessions.h"
#include "server/business/terminalwrites.h"
#include "server/network/clientconnectionlistener.h"
#include "server/protocol/serverinputinterface.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>

class BaseMessage;
class IOController;
class MySqlConnection;
class MySqlConnectionClient;
class TerminalSettings;

// The business logic of the exam terminals: admission by course code and
// order number, the start of the exam, the result, the list of running
// courses and the review of a finished candidate's answers, as the input
// hub hands them over on the handler queue; and the result sheet read for
// the printing.
//
// Each terminal's database session is TerminalSessions', each start and
// result TerminalWrites' from its arrival on. Once a statement of the
// terminals finds the database unreachable (DatabaseStatus: an admission's
// reads, the theory result, the course list, a review, a start or result, a
// session's opening), they try none until a statement succeeds again:
// admissions answer 1, the course list comes empty, reviews without answers,
// and the writes wait in the journal.
//
// Its collaborators are given when it is wired (by the business controller):
// the run-mode settings it reads at each use, the operator's main connection
// it falls back to for result sheets, and the controller it replies through.
// Until then it reads the settings as off and sends nothing.
class BusinessControllerClient : public QObject,
                                 public ServerInputInterface,
                                 public ClientConnectionListener
{
    Q_OBJECT

public:
    // A photo file larger than this is not read: its Base64 text would pass
    // the database server's packet limit (max_allowed_packet) and end the
    // terminal's connection.
    static const qint64 MAX_PHOTO_BYTES = 4 * 1024 * 1024;

    // Created on first use even when two threads ask at once; registers with
    // the input hub when created.
    static BusinessControllerClient *getInstance();

    // Not owned; each must outlive the handling of terminal events.
    void setSettings(TerminalSettings *settings);
    void setMainConnection(MySqlConnection *mainConnection);
    void setIOController(IOController *controller);

    // The terminals' writes (their journal and its replay) and their
    // database sessions. For the way out, the sessions are closed all at
    // once: the listener's destructor closes the terminals without telling
    // onClientRemoved.
    TerminalWrites &writes();
    TerminalSessions &sessions();

    // The data of a result sheet with its checksum verified; the caller owns
    // it. Null when the entry is not found. A terminal whose connection is
    // gone is served through the main connection it was given.
    ReportInfo *getReportInfo(qulonglong idClient, int id, const QString &contestCode);

    void orderNumberUpdated(quint64 clientId, const QString &courseCode,
                            const QString &orderNumber) override;
    void contestResultUpdated(quint64 clientId, int score, int passMark, bool passed, int entryId,
                              const QString &courseCode, const QString &answers) override;
    void infoConfirmUpdated(quint64 clientId, int entryId, bool flag, bool review) override;
    void handleAuthenStateTwo(quint64 clientId, const char *response16) override;
    void handleContestNameRequest(quint64 clientId) override;

    void onClientAccepted(quint64 clientId, const QString &peerAddress) override;
    // Keeps a start or a result, and opens the terminal's session for a
    // message that reads or writes the database, on its receive thread. A
    // start or result the journal refuses ends its connection: it holds its
    // share of what is kept already.
    Arrival onMessageArriving(quint64 clientId, const BaseMessage &message) override;
    void onHandlerStarting(quint64 clientId, quint64 token) override;
    void onClientRemoved(quint64 clientId) override;

signals:
    // A result was stored (automatic printing on).
    void notifyUpdateReport(qulonglong idClient, int id, QString contestCode);
    // The database now holds the start of the exam of entry `id`; the
    // operator's table follows what was stored, never what was only asked.
    void notifyContestStartStored(int id, QString startTime);
    // The database now holds this result for entry `id`.
    void notifyContestResultStored(int id, int score, int passMark, bool passed, QString endTime);
    // A terminal's write could not reach the database and is kept for later.
    void notifyWriteKept();
    // The database was found away: once an outage, from the thread whose
    // statement found it.
    void notifyDatabaseAway();
    // The journal's file could not be written: the terminals' writes are
    // kept in memory only until they are stored.
    void notifyJournalUnwritable();

private:
    using Connection = TerminalSessions::Connection;

    BusinessControllerClient();
    ~BusinessControllerClient() override;

    // The terminal's session, unless the database is known to be away.
    Connection sessionFor(quint64 clientId) const;
    // A statement of the terminals found the database unreachable.
    static void databaseLost();
    TerminalWrites::Admission admissionOf(int entryId) const;
    // The portrait of the course's photo folder stored as the entry's photo.
    static void importAvatar(MySqlConnectionClient *db, const QString &courseCode,
                             const QString &orderNumber);
    // Base64 of the stored portrait as a small JPEG; empty when there is none.
    static QByteArray portraitForTerminal(MySqlConnectionClient *db, const QString &courseCode,
                                          const QString &orderNumber);
    void send(quint64 clientId, const BaseMessage &message) const;
    // The settings' values, off while none are wired.
    int autoPrint() const;
    bool checkPassingTheoryExam() const;
    bool importAvatarFolderOn() const;
    bool isNotTestTheoryResult(const QString &contentNumber) const;

    std::atomic<TerminalSettings *> m_settings{nullptr};
    std::atomic<MySqlConnection *> m_mainConnection{nullptr};
    std::atomic<IOController *> m_io{nullptr};

    // What each entry's admission told, by entry.
    mutable std::mutex m_admissionsLock;
    QHash<int, TerminalWrites::Admission> m_admissions;

    TerminalSessions m_sessions;
    TerminalWrites m_writes;
};

#endif // SERVER_BUSINESS_BUSINESSCONTROLLERCLIENT_H
