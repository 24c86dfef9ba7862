/*
 * Serves the exam terminals' requests and builds result sheets for printing, as one instance
 * created on first use. Each message first passes through onMessageArriving on its receive thread,
 * which gives starts and results to m_writes and opens the terminal's session in m_sessions before
 * the handler runs. Handlers take their connection through sessionFor, which yields none while
 * DatabaseStatus reports an outage, and watch each statement so that a failure reports the
 * database lost and the terminal gets the no-database answer. An admission's course and order
 * number are kept per entry in m_admissions under a lock, so that later starts and results of that
 * entry carry them. The settings, the main connection and the reply controller are atomics, each
 * read once per use.
 */
#include "server/business/businesscontrollerclient.h"

#include "common/constants.h"
#include "connection/databasestatus.h"
#include "connection/mysqlconnection.h"
#include "connection/mysqlconnectionclient.h"
#include "connection/sqlfailurewatch.h"
#include "records/contestantresultinfo.h"
#include "records/jp2image.h"
#include "records/safetext.h"
#include "server/business/resultchecksum.h"
#include "server/business/terminalsettings.h"
#include "server/network/iocontroller.h"
#include "server/protocol/contestnamemessage.h"
#include "server/protocol/contestresultmessage.h"
#include "server/protocol/enterresponsemessage.h"
#include "server/protocol/infoconfirmmessage.h"
#include "server/protocol/inputdispatcher.h"
#include "server/protocol/messagetypes.h"
#include "server/protocol/reviewmessage.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTime>

namespace {

// Guards only the creation of s_instance in getInstance.
std::mutex s_instanceLock;
BusinessControllerClient *s_instance = nullptr;

// The size of the portrait a terminal shows.
const int PORTRAIT_WIDTH = 114;
// A bound, not an exact size: the portrait is scaled to fit inside it with its aspect ratio kept,
// so a 600x600 photo becomes 114x114 and a 300x600 one 76x152.
const int PORTRAIT_HEIGHT = 152;

// A code that goes into a file path must name one file inside the photo
// folder, never a way out of it.
bool isSafePathPart(const QString &part)
{
    // Example: "AB12" passes; "", "a/b", "a\b" and "..x" fail, so neither an empty code nor a
    // separator nor a parent step reaches the path built in importAvatar.
    return !part.isEmpty() && !part.contains('/') && !part.contains('\\') && !part.contains("..");
}

QImage loadPhoto(const QByteArray &bytes)
{
    // A failed load leaves the image null, which every caller takes as "no photo".
    QImage image;
    image.loadFromData(readablePhoto(bytes));
    return image;
}

} // namespace

BusinessControllerClient *BusinessControllerClient::getInstance()
{
    // The dispatcher registration also runs under the lock, so two threads asking at once register
    // the instance only once.
    const std::lock_guard<std::mutex> locker(s_instanceLock);
    if (s_instance == nullptr) {
        s_instance = new BusinessControllerClient;
        InputDispatcher::getInstance()->registerInput(s_instance);
    }
    return s_instance;
}

// The writes get their own factory for sessions, under a fixed name, apart from the per-terminal
// sessions in m_sessions.
BusinessControllerClient::BusinessControllerClient()
    : QObject(nullptr),
      m_sessions(*DatabaseStatus::instance()),
      m_writes(*DatabaseStatus::instance(), []() { return TerminalSessions::open(QStringLiteral("terminal-journal")); })
{
    // Direct: each is told on the thread that found it, as it happens.
    connect(DatabaseStatus::instance(), &DatabaseStatus::outageBegan, this,
            &BusinessControllerClient::notifyDatabaseAway, Qt::DirectConnection);
    // Direct connections run these slots on the thread of the write that stored, not on this
    // object's thread.
    connect(&m_writes, &TerminalWrites::startStored, this, &BusinessControllerClient::notifyContestStartStored,
            Qt::DirectConnection);
    connect(&m_writes, &TerminalWrites::resultStored, this,
            [this](quint64 clientId, int entryId, int score, int passMark, bool passed, const QString &endTime,
                   const QString &courseCode) {
                // The report request goes out only after the stored signal and only while
                // automatic printing is set, so a printed sheet always follows a stored result.
                emit notifyContestResultStored(entryId, score, passMark, passed, endTime);
                if (autoPrint() != 0)
                    emit notifyUpdateReport(clientId, entryId, courseCode);
            },
            Qt::DirectConnection);
    connect(&m_writes, &TerminalWrites::writeKept, this, &BusinessControllerClient::notifyWriteKept,
            Qt::DirectConnection);
    connect(&m_writes, &TerminalWrites::journalUnwritable, this,
            &BusinessControllerClient::notifyJournalUnwritable, Qt::DirectConnection);
}

// The instance lives as long as the process; its connections close with it.
BusinessControllerClient::~BusinessControllerClient() = default;

void BusinessControllerClient::setSettings(TerminalSettings *settings)
{
    m_settings = settings;
}

void BusinessControllerClient::setMainConnection(MySqlConnection *mainConnection)
{
    m_mainConnection = mainConnection;
}

void BusinessControllerClient::setIOController(IOController *controller)
{
    m_io = controller;
}

// Each getter loads the atomic once into a local, so the null test and the call use the same
// pointer even if the settings are rewired meanwhile.
int BusinessControllerClient::autoPrint() const
{
    const TerminalSettings *settings = m_settings;
    return settings ? settings->getAutoPrint() : 0;
}

bool BusinessControllerClient::checkPassingTheoryExam() const
{
    const TerminalSettings *settings = m_settings;
    return settings && settings->getCheckPassingTheoryExam();
}

bool BusinessControllerClient::importAvatarFolderOn() const
{
    const TerminalSettings *settings = m_settings;
    return settings && settings->getImportAvatarFolderOn();
}

bool BusinessControllerClient::isNotTestTheoryResult(const QString &contentNumber) const
{
    const TerminalSettings *settings = m_settings;
    return settings && settings->isNotTestTheoryResult(contentNumber);
}

TerminalWrites &BusinessControllerClient::writes()
{
    return m_writes;
}

TerminalSessions &BusinessControllerClient::sessions()
{
    return m_sessions;
}

BusinessControllerClient::Connection BusinessControllerClient::sessionFor(quint64 clientId) const
{
    // An empty Connection is tested as false by every caller, which then answers as if no database
    // were there.
    return DatabaseStatus::instance()->isAway() ? Connection() : m_sessions.find(clientId);
}

void BusinessControllerClient::databaseLost()
{
    DatabaseStatus::instance()->reportLost();
}

TerminalWrites::Admission BusinessControllerClient::admissionOf(int entryId) const
{
    const std::lock_guard<std::mutex> locker(m_admissionsLock);
    // An entry never admitted yields a default-constructed Admission.
    return m_admissions.value(entryId);
}

void BusinessControllerClient::onClientAccepted(quint64 clientId, const QString &peerAddress)
{
    m_sessions.accepted(clientId);
    m_writes.connectionOpened(clientId, peerAddress);
}

ClientConnectionListener::Arrival BusinessControllerClient::onMessageArriving(quint64 clientId,
                                                                              const BaseMessage &message)
{
    Arrival arrival;
    switch (message.getType()) {
    // Only a start that is not a review is given to the journal; a review writes nothing.
    case MSG_INFO_CONFIRM:
    case MSG_INFO_CONFIRM_ENCRYPTED:
        if (const auto *start = dynamic_cast<const InfoConfirmMessage *>(&message)) {
            if (!start->getReview()) {
                const int entryId = start->getEntryId();
                // A token of 0 means the journal refused the start, and the arrival is not
                // accepted.
                arrival.token = m_writes.startArrived(clientId, entryId, admissionOf(entryId));
                arrival.accepted = arrival.token != 0;
            }
        }
        break;
    case MSG_CONTEST_RESULT:
    case MSG_CONTEST_RESULT_ENCRYPTED:
        if (const auto *sent = dynamic_cast<const ContestResultMessage *>(&message)) {
            // The answers whole, past a NUL too, as the handler reads them.
            const QByteArray answers = sent->getAnswers();
            const TerminalWrites::Result result{sent->getEntryId(),
                                                sent->getScore(),
                                                sent->getPassMark(),
                                                sent->getPassed(),
                                                QString::fromLocal8Bit(sent->getCourseCode()),
                                                QString::fromLocal8Bit(answers.constData(), answers.size())};
            arrival.token = m_writes.resultArrived(clientId, result, admissionOf(result.entryId));
            arrival.accepted = arrival.token != 0;
        }
        break;
    case MSG_CONTEST_ENTER:
    case MSG_CONTEST_ENTER_ENCRYPTED:
    // These messages keep the arrival as it was built but still reach the session step below,
    // unlike the default branch.
    case MSG_CONTEST_NAME:
        break;
    default:
        // The handshake and the videos' messages read nothing.
        return arrival;
    }
    // A connection that is to end needs no session.
    if (arrival.accepted)
        m_sessions.openFor(clientId);
    return arrival;
}

void BusinessControllerClient::onHandlerStarting(quint64 clientId, quint64 token)
{
    m_writes.handlerStarting(clientId, token);
}

void BusinessControllerClient::onClientRemoved(quint64 clientId)
{
    m_sessions.remove(clientId);
    m_writes.connectionGone(clientId);
}

void BusinessControllerClient::send(quint64 clientId, const BaseMessage &message) const
{
    IOController *io = m_io;
    // A missing controller and a failed send are both only logged; the handler goes on either way.
    if (io == nullptr || !io->sendToClient(clientId, &message))
        qDebug() << "BusinessControllerClient: no reply sent to client" << clientId;
}

void BusinessControllerClient::importAvatar(MySqlConnectionClient *db, const QString &courseCode,
                                            const QString &orderNumber)
{
    // The course's note field serves as the photo folder; the file looked for is
    // folder/maKySH/maDangKy.jp2, for example "D:/photos/K01/R123.jp2".
    const QString folder = db->getCourseGhiChu(courseCode);
    QString maDangKy;
    QString maKySH;
    db->getRegistrationCodes(courseCode, orderNumber, maDangKy, maKySH);
    // A code that would lead out of the photo folder, or no folder at all,
    // names no file this server may open.
    QFile file;
    if (!folder.isEmpty() && isSafePathPart(maDangKy) && isSafePathPart(maKySH))
        file.setFileName(folder + "/" + maKySH + "/" + maDangKy + ".jp2");
    // The file name is still empty when a code failed the check, so that case is reported the same
    // way as a file that will not open.
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qDebug() << "BusinessControllerClient::orderNumberUpdated: Can't open image file in avatar folder";
        return;
    }
    // The size is checked before readAll, so an oversized file is never held in memory.
    if (file.size() > MAX_PHOTO_BYTES) {
        qDebug().nospace() << "BusinessControllerClient::orderNumberUpdated: Can't open image file in "
                              "avatar folder: "
                           << file.fileName() << " is too large (" << file.size()
                           << " bytes, at most " << MAX_PHOTO_BYTES << ")";
        return;
    }
    const QByteArray bytes = file.readAll();
    // An empty file or one that does not decode as an image leaves the stored photo untouched.
    if (bytes.isEmpty() || loadPhoto(bytes).isNull())
        return;
    // The file itself is kept, not its conversion: the result sheet prints it.
    db->updateAvatar(courseCode, orderNumber, QString::fromLatin1(bytes.toBase64()));
}

QByteArray BusinessControllerClient::portraitForTerminal(MySqlConnectionClient *db,
                                                         const QString &courseCode,
                                                         const QString &orderNumber)
{
    // The stored value is Base64 text, so it is decoded back to bytes before loading.
    const QString stored = db->getAvatarInfoForContestant(orderNumber, courseCode);
    if (stored.isEmpty())
        return QByteArray();
    const QImage image = loadPhoto(QByteArray::fromBase64(stored.toLatin1()));
    if (image.isNull())
        return QByteArray();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Fast scaling and JPEG keep the reply small; any failure along the way gives an empty
    // portrait, which the terminal receives as "none".
    if (!image.scaled(PORTRAIT_WIDTH, PORTRAIT_HEIGHT, Qt::KeepAspectRatio, Qt::FastTransformation)
             .save(&buffer, "JPG"))
        return QByteArray();
    return jpeg.toBase64();
}

void BusinessControllerClient::orderNumberUpdated(quint64 clientId, const QString &courseCode,
                                                  const QString &orderNumber)
{
    // The marker is quoted as every marker of the log is; its detail reads as
    // it is written.
    (qInfo() << LOG_ENTER_FUNCTION).noquote() << "Student enter with ordernumber: "
                                              << SafeText::logText(orderNumber);
    EnterResponseMessage reply(true);
    OrderNumberCheck check;
    // Status 1 is the answer when there is no database, so it is preset and kept when db is empty.
    check.setStatus(1);

    const Connection db = sessionFor(clientId);
    // Every read of the admission counts: an answer read from a database
    // that went away half-way is no answer.
    const SqlFailureWatch watch;
    QByteArray portrait;
    if (db) {
        check = db->checkOrderNumber(courseCode, orderNumber);
        // The theory check runs only for status 0: a theory result other than RESULT_PASS
        // (compared case-insensitively), on a test content that is not exempted, turns the answer
        // into 5.
        if (check.getStatus() == 0 && !watch.unreachable() && checkPassingTheoryExam()) {
            const QString theory = db->getKetQuaSHLyThuyet(courseCode, orderNumber);
            if (!watch.unreachable() && theory.compare(RESULT_PASS, Qt::CaseInsensitive) != 0
                && !isNotTestTheoryResult(check.getNoiDungSH()))
                check.setStatus(5);
        }
        // Status 0 and 2 are the admitted cases; only they import and load a portrait.
        if (!watch.unreachable() && (check.getStatus() == 0 || check.getStatus() == 2)) {
            if (importAvatarFolderOn())
                importAvatar(db.get(), courseCode, orderNumber);
            portrait = portraitForTerminal(db.get(), courseCode, orderNumber);
        }
    }
    // The check is rebuilt from scratch so that no ID, name or status read before the failure
    // leaks into the reply.
    if (!db || watch.unreachable()) {
        // "No database connection", whatever the lookup read before it
        // failed: not "course not running".
        if (db)
            databaseLost();
        check = OrderNumberCheck();
        check.setStatus(1);
        qWarning().noquote() << "BusinessControllerClient::orderNumberUpdated: the database could not be reached"
                                " for course" << SafeText::logText(courseCode) << "order number"
                             << SafeText::logText(orderNumber);
    }
    (qInfo() << LOG_ENTER_FUNCTION).noquote() << "Student enter with Id: " << check.getID();

    reply.setStatus(check.getStatus());
    // A later admission of the same entry replaces the earlier record, so starts and results use
    // its latest course and order number.
    if (check.getStatus() == 0 || check.getStatus() == 2) {
        {
            const std::lock_guard<std::mutex> locker(m_admissionsLock);
            m_admissions.insert(check.getID(),
                                TerminalWrites::Admission{courseCode, check.getIDKhoaHoc(), orderNumber});
        }
        reply.setLicenceClass(check.getLicenceClass());
        reply.setEntryId(check.getID());
        reply.setIdentityNumber(check.getSoCMT().toLocal8Bit());
        reply.setFullName(check.getHoTen().toUtf8());
        reply.setPortrait(portrait);
    }
    send(clientId, reply);
    qInfo() << LOG_FINISH_FUNCTION;
}

void BusinessControllerClient::infoConfirmUpdated(quint64 clientId, int entryId, bool flag, bool review)
{
    Q_UNUSED(flag)
    const Connection db = sessionFor(clientId);
    if (review) {
        qInfo() << LOG_ENTER_FUNCTION;
        // No answers is the answer of a lookup that failed.
        SqlQuery::Failure failure = SqlQuery::Failure::Unreachable;
        ReviewMessage message;
        if (db)
            message.setAnswers(db->getTraLoiMoPhong(entryId, &failure).toLocal8Bit());
        if (failure == SqlQuery::Failure::Unreachable) {
            if (db)
                databaseLost();
            qWarning() << "BusinessControllerClient::infoConfirmUpdated: the database could not be reached"
                          " for the review of entry" << entryId;
        }
        send(clientId, message);
        qInfo() << LOG_FINISH_FUNCTION;
        return;
    }
    // Kept even when the terminal has no connection: the database may be
    // away, and the start must reach it when it returns.
    qInfo() << LOG_ENTER_FUNCTION;
    // db may be empty here; storeStart receives the admission read for this entry.
    m_writes.storeStart(db, clientId, entryId, admissionOf(entryId));
    qInfo() << LOG_FINISH_FUNCTION;
}

void BusinessControllerClient::contestResultUpdated(quint64 clientId, int score, int passMark,
                                                    bool passed, int entryId,
                                                    const QString &courseCode, const QString &answers)
{
    (qInfo() << LOG_ENTER_FUNCTION).noquote() << "Update score for student: " << QString::number(entryId);
    // The answers arrive already decoded; the admission is looked up by entry as for a start.
    const TerminalWrites::Result result{entryId, score, passMark, passed, courseCode, answers};
    m_writes.storeResult(sessionFor(clientId), clientId, result, admissionOf(entryId));
    qInfo() << LOG_FINISH_FUNCTION;
}

void BusinessControllerClient::handleAuthenStateTwo(quint64 clientId, const char *response16)
{
    // Both arguments are ignored; the call does nothing.
    Q_UNUSED(clientId)
    Q_UNUSED(response16)
}

void BusinessControllerClient::handleContestNameRequest(quint64 clientId)
{
    qInfo() << LOG_ENTER_FUNCTION;
    const Connection db = sessionFor(clientId);
    QStringList codes;
    QStringList names;
    // Without the database the list is empty, as that of a lookup that
    // failed: the terminal is answered all the same.
    if (db) {
        const SqlFailureWatch watch;
        const QList<Course> courses = db->getCoursesByState();
        if (watch.unreachable()) {
            databaseLost();
        } else {
            for (const Course &course : courses) {
                codes << course.getIDKhoaHoc();
                names << course.getTenKhoaHoc();
            }
        }
    }
    ContestNameMessage reply;
    reply.setKind(ContestNameMessage::KIND_REPLY);
    // Codes and names are joined in the same order, so the n-th code matches the n-th name, e.g.
    // "K01;K02" with "Course A;Course B".
    reply.setCourseCodes(codes.join(';').toUtf8());
    reply.setCourseNames(names.join(';').toUtf8());
    send(clientId, reply);
    qInfo() << LOG_FINISH_FUNCTION;
}

ReportInfo *BusinessControllerClient::getReportInfo(qulonglong idClient, int id,
                                                    const QString &contestCode)
{
    ReportInfo *report = nullptr;
    ContestantResultInfo stored;
    // m_sessions.find is used directly rather than sessionFor, so a known outage does not send
    // this lookup to the main connection.
    if (const Connection db = m_sessions.find(idClient)) {
        report = db->getPrintDetail(id, contestCode);
        // An empty order number marks an entry the sheet lookup did not find.
        if (report->getOrderNumber().isEmpty()) {
            delete report;
            return nullptr;
        }
        stored = db->getContestantResultInfo(report->getContestantId());
    } else {
        // The terminal has gone since it sent the result: its sheet is read
        // through the operator's connection, found by the entry's order
        // number in the course.
        MySqlConnection *main = m_mainConnection;
        if (main == nullptr)
            return nullptr;
        stored = main->getContestantResultInfo(id);
        // An empty order number means the main connection has no such entry.
        if (stored.getSoBaoDanh().isEmpty())
            return nullptr;
        report = new ReportInfo(main->getPrintDetail(contestCode, stored.getSoBaoDanh()));
        // The order number may belong to another entry when `id` is not of
        // this course.
        if (report->getOrderNumber().isEmpty() || report->getContestantId() != id) {
            delete report;
            return nullptr;
        }
    }
    // Example: "05.03.2024" gives midnight of that day; a date in another format gives an invalid
    // date, which is passed to the checksum as it is.
    const QDateTime examDate(QDate::fromString(report->getContestDate(), "dd.MM.yyyy"), QTime(0, 0));
    // The checksum is checked against the stored result info, so the sheet says whether the
    // printed result still matches it.
    report->setResultValid(ResultChecksum::verify(report->getCheckSum(), stored, examDate));
    return report;
}
