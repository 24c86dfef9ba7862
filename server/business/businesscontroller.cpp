/*
 * Central controller of the server program: a lazily built singleton that owns the database
 * connections, the cached course, province and unit lists, the current course's candidate table
 * and the report builders. The constructor wires it to the terminal-side client. Only when it
 * holds the work-folder lock does it open the terminals' journal, start the listener and connect
 * the main database, and only after that succeeds does it connect the second, video and auxiliary
 * databases. Row edits, reloads and stored terminal results go through m_currentRows under
 * m_rowLock. Updates of an existing row are announced through the model after the lock is
 * released. Imports and XML exports use helper objects created per call.
 */
#include "server/business/businesscontroller.h"

#include "common/constants.h"
#include "connection/auxiliarydb.h"
#include "connection/databasestatus.h"
#include "connection/mysqlconnection.h"
#include "connection/sqlfailurewatch.h"
#include "connection/sqliteconnection.h"
#include "records/account.h"
#include "records/contestcontent.h"
#include "records/courseinfo.h"
#include "records/fileutility.h"
#include "records/jsonhandler.h"
#include "records/mysqlconnectioninfo.h"
#include "records/province.h"
#include "records/studentinfo.h"
#include "records/studentinfolist.h"
#include "records/unit.h"
#include "reports/exports/firstformexportxml.h"
#include "reports/exports/secondformexportxml.h"
#include "reports/exports/xlsxhandler.h"
#include "server/business/businesscontrollerclient.h"
#include "server/business/dataimporter.h"
#include "server/business/resultchecksum.h"
#include "server/business/videodistributor.h"
#include "server/business/workfolderlock.h"
#include "server/network/authenticationcheck.h"
#include "server/network/iocontroller.h"
#include "server/protocol/inputdispatcher.h"
#include "models/studentmodel.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QThread>
#include <QTime>
#include <QtDebug>

// Guards the first creation in getInstance, so threads asking at the same time get the same
// controller.
std::mutex BusinessController::s_instanceMutex;
BusinessController *BusinessController::s_instance = nullptr;

namespace {

// The report kinds as XlsxHandler::exportClassifiedReport reads its type: 0 failed, 1 passed, 2
// absent.
const int KIND_FAILED = 0;
const int KIND_PASSED = 1;
const int KIND_ABSENT = 2;

// The terminals' writes not yet stored, in the working folder.
const char *const TERMINAL_JOURNAL_PATH = "terminal_journal.txt";

// Deletes the courses and empties the list, so the caller's list holds no freed pointers
// afterwards.
void deleteCourses(QList<Course *> &courses)
{
    qDeleteAll(courses);
    courses.clear();
}

} // namespace

BusinessController *BusinessController::getInstance()
{
    const std::lock_guard<std::mutex> locker(s_instanceMutex);
    if (!s_instance) {
        s_instance = new BusinessController();
        // The queued row updates must run on the GUI thread even when a
        // worker thread happened to ask first.
        QCoreApplication *app = QCoreApplication::instance();
        // Without an application object, the controller stays on the thread that created it.
        if (app && s_instance->thread() != app->thread())
            s_instance->moveToThread(app->thread());
    }
    return s_instance;
}

BusinessController::BusinessController() : QObject(nullptr)
{
    m_studentModel = new StudentModel(this);
    m_fileUtility = new FileUtility();
    // Before the journal: a second program in the same folder would rewrite
    // it under the first one, which keeps appending to the file it replaced.
    const bool ownsFolder = lockWorkFolder();

    // The terminal business logic must hear of the first accepted terminal,
    // so it is in place before the listener starts.
    BusinessControllerClient *client = BusinessControllerClient::getInstance();
    // Queued, so the client's store notifications run these slots on the controller's thread
    // whatever thread stored the row.
    connect(client, &BusinessControllerClient::notifyContestStartStored, this,
            &BusinessController::onContestStartStored, Qt::QueuedConnection);
    connect(client, &BusinessControllerClient::notifyContestResultStored, this,
            &BusinessController::onContestResultStored, Qt::QueuedConnection);
    IOController *io = IOController::getInstance();
    client->setSettings(this);
    client->setIOController(io);
    if (ownsFolder) {
        // Before the listener starts: the first terminal's writes are kept too.
        client->writes().openJournal(TERMINAL_JOURNAL_PATH);
        io->setClientConnectionListener(client);
        io->createListenThread(m_fileUtility->readTcpConnectionConfig());
    }

    // The main configuration is read even when the folder is not owned, so DatabaseStatus still
    // watches that host.
    const MySqlConnectionInfo mainInfo = m_fileUtility->readMysqlConnectionConfig(MYSQL_CONFIG_PATH);
    DatabaseStatus::instance()->watch(mainInfo.getHost(), mainInfo.getPort(), mainInfo.getDbName());
    m_xlsxHandler = new XlsxHandler(this);
    m_jsonHandler = new JsonHandler(this);
    m_contestContent = m_jsonHandler->readContestContent();

    m_mainDb = new MySqlConnection(this);
    client->setMainConnection(m_mainDb);
    // A program that does not own the folder reaches no database either.
    const QSqlError mainError =
        ownsFolder ? m_mainDb->initDatabase(MYSQL_CONNECTION_NAME, mainInfo.getHost(), mainInfo.getPort(),
                                            mainInfo.getDbName(), mainInfo.getUserName(), mainInfo.getPassword())
                   : QSqlError();
    // A foreign folder and a failed connection both stop construction here. The model is freed and
    // m_dbFailed set to 1, and the later connections, registrations and settings are not set up.
    if (!ownsFolder || mainError.isValid()) {
        if (ownsFolder)
            qDebug() << "Unable to intialize Mysql database";
        delete m_studentModel;
        m_studentModel = nullptr;
        m_dbFailed = 1;
        return;
    }
    qDebug() << "Connect db successfully";
    // The recent courses are read once, here; getRecentCourseIdAt indexes this list.
    m_recentCourses = m_mainDb->getRecentCourses();
    m_dbFailed = 0;

    // Model changes reach listeners as the controller's own notifyDataChanged.
    connect(m_studentModel, &StudentModel::dataChanged, this, &BusinessController::notifyDataChanged);

    // A second connection to the same database under its own connection name; the importers
    // receive both m_mainDb and m_mainDb2. A failure is only logged.
    m_mainDb2 = new MySqlConnection(this);
    if (m_mainDb2
            ->initDatabase(MYSQL_CONNECTION_NAME + "2", mainInfo.getHost(), mainInfo.getPort(),
                           mainInfo.getDbName(), mainInfo.getUserName(), mainInfo.getPassword())
            .isValid())
        qDebug() << "Unable to intialize Mysql database 2";

    m_videoDb = new SqliteConnection(this);
    if (m_videoDb->initDatabase().isValid())
        qDebug() << "Unable to intialize sqlite database";
    else
        qDebug() << "Connect sqlite db successfully";

    // Registered only after the main database is connected, so the dispatcher never reaches a
    // controller that stopped early.
    InputDispatcher::getInstance()->registerBusinessController(this);

    // The auxiliary database has its own configuration file and, like the main one, two
    // connections under distinct names; failures are only logged.
    const MySqlConnectionInfo auxInfo = m_fileUtility->readMysqlConnectionConfig(AUX_MYSQL_CONFIG_PATH);
    m_auxDb = new AuxiliaryDb(this);
    if (m_auxDb
            ->initDatabase(AUX_CONNECTION_NAME, auxInfo.getHost(), auxInfo.getPort(),
                           auxInfo.getDbName(), auxInfo.getUserName(), auxInfo.getPassword())
            .isValid())
        qDebug() << "Unable to intialize auxiliary Mysql database";
    else
        qDebug() << "Connect auxiliary db successfully";
    m_auxDb2 = new AuxiliaryDb(this);
    if (m_auxDb2
            ->initDatabase(AUX_CONNECTION_NAME + "2", auxInfo.getHost(), auxInfo.getPort(),
                           auxInfo.getDbName(), auxInfo.getUserName(), auxInfo.getPassword())
            .isValid())
        qDebug() << "Unable to intialize auxiliary Mysql database 2";

    // The locals start at 0 and false, and the fields take those values if the read leaves them as
    // they are.
    int printMode = 0;
    int refreshSeconds = 0;
    bool theoryCheck = false;
    m_fileUtility->readRunModeConfig(printMode, refreshSeconds, theoryCheck);
    autoPrint = printMode;
    timeUpdateTheoryResult = refreshSeconds;
    checkPassingTheoryExam = theoryCheck;
    int avatarOn = 0;
    m_fileUtility->readAvatarConfig(avatarOn);
    // Only the exact value 1 turns avatar import on; 0, 2 or -1 leave it off.
    m_importAvatarFolderOn = avatarOn == 1;
}

BusinessController::~BusinessController()
{
    // The model only shows the rows: it goes first so no view reads a row
    // after it is deleted.
    delete m_studentModel;
    m_studentModel = nullptr;
    // The rows go after the model that showed them; each cached list owns its elements and is
    // freed with them.
    delete m_currentRows;
    deleteCourses(m_recentCourses);
    deleteCourses(m_auxiliaryCourses);
    if (m_allCourses) {
        deleteCourses(*m_allCourses);
        delete m_allCourses;
    }
    if (m_provinces) {
        qDeleteAll(*m_provinces);
        delete m_provinces;
    }
    if (m_units) {
        // Each cached unit carries a province of its own.
        for (Unit *unit : qAsConst(*m_units)) {
            delete unit->getProvince();
            delete unit;
        }
        delete m_units;
    }
    // The last builder that exportWith kept, if any.
    delete m_xmlBuilder;
    delete m_fileUtility;
}

// Returns whether this program may start its services. Untried, Held and Unavailable all go ahead;
// only TakenByAnother stops it and sets m_workFolderTaken, which isWorkFolderTaken reports.
bool BusinessController::lockWorkFolder()
{
    // Taken already when the program took it first thing.
    WorkFolderLock &lock = WorkFolderLock::process();
    switch (lock.take()) {
    case WorkFolderLock::State::Untried:
    case WorkFolderLock::State::Held:
        return true;
    case WorkFolderLock::State::Unavailable:
        // Nothing can be written or locked there (a read-only folder): no
        // second program could replace the journal either, so this one runs
        // as it did without the lock.
        qWarning().nospace() << "BusinessController: the lock " << lock.path() << " cannot be taken ("
                             << qt_error_string(lock.error()) << "); the program runs without it";
        return true;
    case WorkFolderLock::State::TakenByAnother:
        break;
    }
    m_workFolderTaken = true;
    qCritical().noquote() << "BusinessController:" << lock.holderText() + "; this one starts nothing";
    return false;
}

bool BusinessController::isWorkFolderTaken() const
{
    return m_workFolderTaken;
}

// ---------------------------------------------------------------- getters

int BusinessController::isDbConnectionFailed() const
{
    // 1 when the folder is not owned or the main database could not be connected, and 0 after a
    // good connection.
    return m_dbFailed;
}

StudentModel *BusinessController::getStudentModel() const
{
    // Null after a constructor that stopped early, because the model is freed there.
    return m_studentModel;
}

FileUtility *BusinessController::getFileUtility() const
{
    return m_fileUtility;
}

MySqlConnection *BusinessController::getMySqlConnection() const
{
    return m_mainDb;
}

AuxiliaryDb *BusinessController::getAuxiliaryDb() const
{
    return m_auxDb;
}

std::shared_ptr<ContestContent> BusinessController::getContestContent() const
{
    return m_contestContent;
}

int BusinessController::getAutoPrint() const
{
    return autoPrint;
}

int BusinessController::getTimeUpdateTheoryResult() const
{
    return timeUpdateTheoryResult;
}

bool BusinessController::getCheckPassingTheoryExam() const
{
    return checkPassingTheoryExam;
}

bool BusinessController::getImportAvatarFolderOn() const
{
    return m_importAvatarFolderOn;
}

bool BusinessController::isNotTestTheoryResult(const QString &contentNumber) const
{
    bool ok = false;
    // A text that does not parse counts as content 0: "07" gives 7, "x7" gives 0. Without contest
    // content, nothing counts as untested.
    int number = contentNumber.toInt(&ok, 10);
    if (!ok)
        number = 0;
    return m_contestContent && m_contestContent->getNotTestTheoryResult().contains(number);
}

// ---------------------------------------------------------- result checksum

QString BusinessController::makeResultChecksum(ContestantResultInfo info,
                                               const QDateTime &storedAt) const
{
    return ResultChecksum::make(info, storedAt);
}

bool BusinessController::verifyResultChecksum(const QString &stored, ContestantResultInfo info,
                                              const QDateTime &examDate) const
{
    return ResultChecksum::verify(stored, info, examDate);
}

QString BusinessController::makeResultChecksumText(ContestantResultInfo info) const
{
    return ResultChecksum::text(info);
}

QString BusinessController::makeResultChecksumTextOld(ContestantResultInfo info) const
{
    return ResultChecksum::textOld(info);
}

// ------------------------------------------------------------------ courses

QList<Course *> *BusinessController::getAllCourses()
{
    // Read on first use. A read that returns null leaves an empty list, so callers always get a
    // list, and it stays the same object because refreshAllCourses refills it in place.
    if (!m_allCourses)
        m_allCourses = m_mainDb->getAllCourses();
    if (!m_allCourses)
        m_allCourses = new QList<Course *>;
    return m_allCourses;
}

void BusinessController::refreshAllCourses()
{
    // Before the first load there is nothing to refresh: the next
    // getAllCourses reads the table. An existing list, even an empty one, is
    // refilled in place because the course views hold this very list.
    if (!m_allCourses)
        return;
    const SqlFailureWatch watch;
    QList<Course *> *fresh = m_mainDb->getAllCourses();
    // The list shown stays when the table cannot be read.
    if (watch.failed()) {
        if (fresh)
            deleteCourses(*fresh);
        delete fresh;
        return;
    }
    // Cleared before the courses go, because it points at one of the Course objects deleted next.
    m_currentCourse = nullptr;
    deleteCourses(*m_allCourses);
    if (fresh) {
        *m_allCourses = *fresh;
        delete fresh;
    }
}

Course *BusinessController::setCurrentCourse(int index)
{
    // An index out of range clears the current course: with 4 courses, -1 and 4 both give null.
    if (!m_allCourses || index < 0 || index >= m_allCourses->size())
        m_currentCourse = nullptr;
    else
        m_currentCourse = m_allCourses->at(index);
    return m_currentCourse;
}

Course *BusinessController::getCurrentCourse() const
{
    return m_currentCourse;
}

QList<Course> BusinessController::getStartingCourses()
{
    return m_mainDb->getCoursesByState();
}

QList<Course> BusinessController::getStartableCourses()
{
    return m_mainDb->getStartableCourses();
}

QString BusinessController::getRecentCourseIdAt(int index) const
{
    // An index out of range gives an empty id rather than failing.
    if (index < 0 || index >= m_recentCourses.size())
        return QString();
    return m_recentCourses.at(index)->getIDKhoaHoc();
}

CourseReportSummary BusinessController::getCourseReportSummary()
{
    // With no current course, a default summary is returned without asking the database.
    if (!m_currentCourse)
        return CourseReportSummary();
    return m_mainDb->getCourseReportSummary(m_currentCourse->getIDKhoaHoc());
}

CourseInfo *BusinessController::getCourseInfo(const QString &courseId)
{
    // The caller owns the result, and the exports here delete it on every path. The file names
    // come from getCourseFileNames, so an unreachable database gives default names.
    auto *info = new CourseInfo;
    info->setStudentList(m_mainDb->getStudentInfosOfCourse(courseId));
    info->setSummary(m_mainDb->getCourseReportSummary(courseId));
    info->setFileNames(getCourseFileNames());
    return info;
}

CourseFileNames BusinessController::getCourseFileNames()
{
    // Not asked of a database known to be away: a silent host would hold
    // the window for its time-out.
    if (!DatabaseStatus::instance()->isReachable())
        return CourseFileNames();
    const SqlFailureWatch watch;
    const QList<Course> courses = m_mainDb->getCourseNames();
    return watch.failed() ? CourseFileNames() : CourseFileNames(courses);
}

StudentInfoList *BusinessController::getSoBaoDanhByState(const QString &courseId)
{
    return m_mainDb->getSoBaoDanhByState(courseId);
}

bool BusinessController::createCourse(Course *course, bool *duplicateCode)
{
    return m_mainDb->createCourse(course, duplicateCode);
}

bool BusinessController::updateCourse(Course *course)
{
    return m_mainDb->updateCourse(course);
}

SqlResultInfo BusinessController::deleteCourse(const QString &courseId)
{
    return m_mainDb->deleteCourse(courseId);
}

bool BusinessController::isCourseExist(const QString &courseId)
{
    return m_mainDb->isCourseExist(courseId);
}

// ------------------------------------------------------ provinces and units

QList<Province *> *BusinessController::getAllProvinces()
{
    // Same lazy pattern as getAllCourses: read once, never null. The units below each own a
    // province of their own.
    if (!m_provinces)
        m_provinces = m_mainDb->getAllProvinces();
    if (!m_provinces)
        m_provinces = new QList<Province *>;
    return m_provinces;
}

QList<Unit *> *BusinessController::getAllUnits()
{
    if (!m_units)
        m_units = m_mainDb->getAllUnits();
    if (!m_units)
        m_units = new QList<Unit *>;
    return m_units;
}

bool BusinessController::createProvince(Province province)
{
    return m_mainDb->createProvince(province);
}

bool BusinessController::updateProvince(Province province)
{
    return m_mainDb->updateProvince(province);
}

bool BusinessController::createUnit(Unit *unit)
{
    return m_mainDb->createUnit(unit);
}

bool BusinessController::updateUnit(Unit *unit)
{
    return m_mainDb->updateUnit(unit);
}

SqlResultInfo BusinessController::deleteProvince(const QString &provinceId)
{
    return m_mainDb->deleteProvince(provinceId);
}

SqlResultInfo BusinessController::deleteUnit(const QString &unitId)
{
    return m_mainDb->deleteUnit(unitId);
}

// ---------------------------------------------------------- candidate table

int BusinessController::indexOfRow(int id) const
{
    if (!m_currentRows)
        return -1;
    // findIndexById gives a position and a row; a null row means the id is not in the table,
    // whatever the position says.
    const QPair<int, StudentInfo *> found = m_currentRows->findIndexById(id);
    return found.second ? found.first : -1;
}

int BusinessController::indexOfChangedRow(int id, int row, const char *caller) const
{
    // The id decides, and row is only compared and logged. If row 3 is shown but the entry is at
    // 5, the log line is written and 5 is used.
    const int index = indexOfRow(id);
    if (!m_currentCourse || index < 0)
        return -1;
    if (index != row)
        qDebug().nospace() << caller << ": row " << row << " shows entry " << id << " at " << index;
    return index;
}

void BusinessController::announceRowChanged(int index)
{
    // Indices out of range, including the -1 of an entry not in the table, are ignored; otherwise
    // every column of the row is announced.
    if (!m_studentModel || index < 0 || index >= m_studentModel->rowCount())
        return;
    emit m_studentModel->dataChanged(m_studentModel->index(index, 0),
                                     m_studentModel->index(index, m_studentModel->columnCount() - 1));
}

StudentModel *BusinessController::loadStudentsOfCourse(const QString &courseId, bool *failed)
{
    if (failed)
        *failed = false;
    if (!m_studentModel)
        return nullptr;
    // Held for the whole reload, so no edit or stored result touches m_currentRows while it is
    // replaced.
    std::lock_guard<std::mutex> lock(m_rowLock);
    const SqlFailureWatch watch;
    StudentInfoList *rows = m_mainDb->getStudentInfosOfCourse(courseId);
    if (watch.failed()) {
        qWarning() << "BusinessController::loadStudentsOfCourse: the candidates of course" << courseId
                   << "could not be read; the table keeps the rows it shows";
        delete rows;
        if (failed)
            *failed = true;
        return m_studentModel;
    }
    // A read that returns nothing without failing still replaces the table with an empty one.
    if (!rows)
        rows = new StudentInfoList;
    // The model lets go of the old rows before they are deleted.
    m_studentModel->setStudentInfoList(rows->rows());
    StudentInfoList *previous = m_currentRows;
    m_currentRows = rows;
    delete previous;
    return m_studentModel;
}

SqlResultInfo BusinessController::addContestantInfo(const CRUDStudentInfo &info)
{
    std::lock_guard<std::mutex> lock(m_rowLock);
    // The failure returned when no course is chosen: id and code -1, with the message set below.
    SqlResultInfo result;
    result.setSuccess(false);
    result.setId(-1);
    result.setMessage(QString(""));
    result.setCode(-1);
    if (!m_currentCourse) {
        result.setMessage(QStringLiteral("Thêm học viên không thành công vì chưa chọn khóa học"));
        return result;
    }
    // The database's result is returned as it is, even when no row is added to the table below.
    result = m_mainDb->addContestantInfo(info, m_currentCourse->getIDKhoaHoc());
    // Without a loaded table (or a model) there is no row to show it in.
    if (result.getSuccess() && m_currentRows && m_studentModel) {
        auto *row = new StudentInfo;
        row->setID(result.getId());
        row->setHoTen(info.getHoTen());
        row->setSoBaoDanh(info.getSoBaoDanh());
        row->setSoCMT(info.getSoCMT());
        row->setLoaiBang(info.getLoaiBang());
        row->setNgaySinh(info.getNgaySinh());
        // The new row has no score (-1) until a result is stored for it.
        row->setDiemMoPhong(-1);
        m_currentRows->append(row);
        m_studentModel->addStudentInfo(row);
    }
    return result;
}

bool BusinessController::updateContestantInfo(int id, int row, const CRUDStudentInfo &info)
{
    int index = -1;
    {
        std::lock_guard<std::mutex> lock(m_rowLock);
        index = indexOfChangedRow(id, row, "BusinessController::updateContestantInfo");
        if (index < 0)
            return false;
        // The database goes first, so the table only changes once the stored row has changed.
        if (!m_mainDb->updateContestantInfo(id, info))
            return false;
        m_currentRows->updateInfoAt(index, info);
    }
    // Announced after the lock is released, so slots reacting to the model run without m_rowLock
    // held.
    announceRowChanged(index);
    return true;
}

bool BusinessController::removeContestantInfo(int id)
{
    std::lock_guard<std::mutex> lock(m_rowLock);
    const int index = indexOfRow(id);
    if (!m_currentCourse || index < 0 || !m_studentModel)
        return false;
    // Removed by the id stored in the table row, within the current course.
    if (!m_mainDb->removeContestantInfo(m_currentRows->at(index)->getID(),
                                        m_currentCourse->getIDKhoaHoc()))
        return false;
    // The model lets go of the row before the list deletes it.
    m_studentModel->removeRows(index, 1);
    m_currentRows->removeAt(index);
    return true;
}

bool BusinessController::resetContestantResult(int id, int row, const QString &comment)
{
    // The reset is stamped with the current time.
    return resetContestantResult(id, row, comment, QDateTime::currentDateTime());
}

bool BusinessController::resetContestantResult(int id, int row, const QString &comment, const QDateTime &stamp)
{
    // Kept first, with no lock held (the journal syncs): a write of the
    // entry that arrived before it is refused once the entry's history
    // holds its stamp, one that arrives after it is not, whatever the
    // clocks say.
    TerminalWrites &writes = BusinessControllerClient::getInstance()->writes();
    // resetMade is paired with resetDone below on every path, success or not, once the lock is
    // released.
    const qint64 reset = writes.resetMade(
        id, stamp.toString(QLatin1String(MySqlConnectionBase::RESET_TIME_FORMAT)));
    int index = -1;
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(m_rowLock);
        index = indexOfChangedRow(id, row, "BusinessController::resetContestantResult");
        // The table row is only cleared when the database reset succeeded for the current course.
        if (index >= 0 && m_mainDb->resetContestantResult(id, m_currentCourse->getIDKhoaHoc(), comment, stamp)) {
            m_currentRows->resetResultAt(index);
            done = true;
        }
    }
    writes.resetDone(reset);
    if (!done)
        return false;
    announceRowChanged(index);
    return true;
}

bool BusinessController::isStudentInCourse(const QString &courseId, const QString &maDangKy,
                                           const QString &maKySH)
{
    return m_mainDb->isStudentInCourse(courseId, maDangKy, maKySH);
}

ReportInfo BusinessController::getReportInfo(int id)
{
    QString orderNumber;
    {
        std::lock_guard<std::mutex> lock(m_rowLock);
        const int index = indexOfRow(id);
        if (!m_currentCourse || index < 0)
            return ReportInfo();
        // The order number of the row found by id is what the print detail is looked up by.
        orderNumber = m_currentRows->at(index)->getSoBaoDanh();
    }
    ReportInfo report = m_mainDb->getPrintDetail(m_currentCourse->getIDKhoaHoc(), orderNumber);
    // Keeps only the part before the first "|"; an answer text without "|" stays whole.
    report.setAnswers(report.getAnswers().split(QLatin1Char('|')).first());
    const ContestantResultInfo info = m_mainDb->getContestantResultInfo(report.getContestantId());
    // The stored date is read as day.month.year and checked at midnight of that day; text in
    // another format gives an invalid QDate.
    const QDate examDate = QDate::fromString(report.getContestDate(), QStringLiteral("dd.MM.yyyy"));
    const QDateTime examAt(examDate, QTime(0, 0, 0));
    report.setResultValid(verifyResultChecksum(report.getCheckSum(), info, examAt));
    return report;
}

void BusinessController::onUpdateAllStudentTable()
{
    // Nothing is announced for an empty model, which has no first or last index.
    if (!m_studentModel || m_studentModel->rowCount() == 0)
        return;
    emit m_studentModel->dataChanged(
        m_studentModel->index(0, 0),
        m_studentModel->index(m_studentModel->rowCount() - 1, m_studentModel->columnCount() - 1));
}

void BusinessController::onContestStartStored(int id, QString startTime)
{
    int index = -1;
    {
        std::lock_guard<std::mutex> lock(m_rowLock);
        // Only the loaded table is updated. An id not in it leaves index at -1, which
        // announceRowChanged ignores, while notifyUpdateCourseInfo is emitted in every case.
        if (m_currentRows)
            index = m_currentRows->setStartTimeById(id, startTime);
    }
    announceRowChanged(index);
    emit notifyUpdateCourseInfo();
}

void BusinessController::onContestResultStored(int id, int score, int passMark, bool passed,
                                               QString endTime)
{
    int index = -1;
    {
        std::lock_guard<std::mutex> lock(m_rowLock);
        if (m_currentRows)
            index = m_currentRows->setResultById(score, passMark, passed ? RESULT_PASS : RESULT_FAIL,
                                                 id, endTime);
    }
    announceRowChanged(index);
    emit notifyUpdateCourseInfo();
}

// ------------------------------------------------------- theory-test database

QList<Course *> BusinessController::getAuxiliaryCourses()
{
    // The previous list is freed first, so pointers from an earlier call, or from
    // getCachedAuxiliaryCourses, are invalid after this one. Without m_auxDb, the list stays
    // empty.
    deleteCourses(m_auxiliaryCourses);
    if (m_auxDb)
        m_auxiliaryCourses = m_auxDb->getRecentAuxiliaryCourses();
    return m_auxiliaryCourses;
}

QList<Course *> BusinessController::getCachedAuxiliaryCourses() const
{
    return m_auxiliaryCourses;
}

// ----------------------------------------------------------------- settings

void BusinessController::onUpdateConfig(int autoPrint, int timeUpdateTheoryResult,
                                        bool checkPassingTheoryExam)
{
    // The fields change before the write, so a failed write still applies the new values until the
    // program ends.
    this->autoPrint = autoPrint;
    this->timeUpdateTheoryResult = timeUpdateTheoryResult;
    this->checkPassingTheoryExam = checkPassingTheoryExam;
    if (!m_fileUtility->writeRunModeConfig(autoPrint, timeUpdateTheoryResult, checkPassingTheoryExam))
        qDebug() << "BusinessController::onUpdateConfig: failed to write config file";
}

// ------------------------------------------------------------------ reports

bool BusinessController::exportClassified(const QString &courseId, int kind)
{
    const SqlFailureWatch watch;
    // getCourseInfo's queries run while the watch exists, so a failed read is caught before any
    // file is touched.
    CourseInfo *info = getCourseInfo(courseId);
    // An existing report stays as it was rather than become an empty one.
    if (watch.failed()) {
        qWarning() << "BusinessController::exportClassified: course" << courseId
                   << "could not be read; no report written";
        delete info;
        return false;
    }
    // The workbook is written from the course read above; the returned value is whether it was
    // saved.
    const bool saved = m_xlsxHandler->exportClassifiedReport(info, kind);
    delete info;
    return saved;
}

bool BusinessController::exportExcel(const QString &courseId)
{
    const SqlFailureWatch watch;
    CourseInfo *info = getCourseInfo(courseId);
    if (watch.failed()) {
        qWarning() << "BusinessController::exportExcel: course" << courseId
                   << "could not be read; no report written";
        delete info;
        return false;
    }
    const bool saved = m_xlsxHandler->exportSummaryReport(info);
    delete info;
    return saved;
}

bool BusinessController::exportFailedStudentsExcel(const QString &courseId)
{
    return exportClassified(courseId, KIND_FAILED);
}

bool BusinessController::exportPassedStudentsExcel(const QString &courseId)
{
    return exportClassified(courseId, KIND_PASSED);
}

bool BusinessController::exportAbsentStudentsExcel(const QString &courseId)
{
    return exportClassified(courseId, KIND_ABSENT);
}

QDomDocument BusinessController::exportWith(CommonExportXml *builder, const QString &courseId,
                                            bool *failed)
{
    // The builder passed in replaces and deletes the previous one, and stays owned by the
    // controller until the next export or destruction.
    delete m_xmlBuilder;
    m_xmlBuilder = builder;
    const SqlFailureWatch watch;
    QDomDocument document = m_xmlBuilder->build(courseId);
    // The document is returned even when the read failed; only *failed tells the caller not to
    // write it.
    if (watch.failed())
        qWarning() << "BusinessController::exportWith: course" << courseId
                   << "could not be read; the form must not be written";
    if (failed)
        *failed = watch.failed();
    return document;
}

QDomDocument BusinessController::exportXml(const QString &courseId, bool *failed)
{
    return exportWith(new FirstFormExportXml(m_mainDb), courseId, failed);
}

QDomDocument BusinessController::exportKQSHMPXml(const QString &courseId, bool *failed)
{
    return exportWith(new SecondFormExportXml(m_mainDb), courseId, failed);
}

// -------------------------------------------------------------------- login

int BusinessController::validateLogin(const QString &userName, const QString &password)
{
    Account *account = m_mainDb->getAccount(userName);
    int role = -1;
    // A missing account and a wrong password both give -1; the comparison is exact, case included.
    if (account && account->getPassword() == password)
        role = account->getRole();
    delete account;
    return role;
}

// ------------------------------------------------------------------ imports

QPair<int, int> BusinessController::importCourseFromAuxiliaryDb(const QString &courseId)
{
    // Loaded before the import writes, so what it inserts is appended once
    // rather than read by a first load and appended again.
    getAllProvinces();
    getAllUnits();
    getAllCourses();

    DataImporter importer(m_mainDb, m_mainDb2, m_auxDb, m_auxDb2);
    const DataImporter::CourseImportResult result = importer.importCourse(courseId);
    // The caches get their own copies of what the import stored, and only when that list has been
    // loaded.
    if (result.provinceInserted && m_provinces) {
        m_provinces->append(new Province(result.province));
        emit notifyImportProvinceFromDb();
    }
    if (result.unitInserted && m_units) {
        auto *unit = new Unit(result.unit);
        // Each unit gets its own province copy, matching the destructor, which deletes a unit's
        // province along with it.
        unit->setProvince(new Province(result.province));
        m_units->append(unit);
        emit notifyImportUnitFromDb();
    }
    if (result.courseInserted)
        addImportedCourse(result.course);
    // How many candidates were imported, and how many the course had.
    return qMakePair(result.imported, result.total);
}

void BusinessController::addImportedCourse(Course course)
{
    if (!m_allCourses) {
        // A first load already reads the stored course: list it only once.
        getAllCourses();
        // A course already listed after the first load is not appended again, but the import is
        // still announced.
        for (const Course *listed : qAsConst(*m_allCourses)) {
            if (listed->getIDKhoaHoc() == course.getIDKhoaHoc()) {
                emit notifyImportCourseFromDb();
                return;
            }
        }
    }
    // With the list already loaded, the imported course is appended directly.
    m_allCourses->append(new Course(course));
    emit notifyImportCourseFromDb();
}

QPair<int, int> BusinessController::importCandidatesXml(const QDomDocument &document,
                                                        const QString &courseId)
{
    DataImporter importer(m_mainDb, m_mainDb2, m_auxDb, m_auxDb2);
    return importer.importCandidatesXml(document, courseId);
}

int BusinessController::updateResultOfFriendDB()
{
    const QString currentId = m_currentCourse ? m_currentCourse->getIDKhoaHoc() : QString();
    DataImporter importer(m_mainDb, m_mainDb2, m_auxDb, m_auxDb2);
    const DataImporter::TheoryRefreshResult result = importer.refreshTheoryResults(currentId);
    // The UI is only told when rows changed and the current course was among the courses examined;
    // with no current course, nothing is emitted.
    if (result.updated > 0 && result.currentCourseExamined && !currentId.isEmpty())
        emit notifyUpdateResultTheoryInUI(currentId);
    return result.updated;
}

// ------------------------------------------------------------------- videos

VideoDistributor::Outcome BusinessController::syncAllVideos()
{
    // The list is kept in m_videoList; without a video database it is empty, and an empty list is
    // handed to the distributor.
    m_videoList = m_videoDb ? m_videoDb->getVideoList() : QStringList();
    qDebug() << m_videoList;
    return VideoDistributor(IOController::getInstance()).distribute(m_videoList);
}

// ---------------------------------------------------------- terminal events

void BusinessController::orderNumberUpdated(quint64, const QString &, const QString &) {}

void BusinessController::contestResultUpdated(quint64, int, int, bool, int, const QString &,
                                              const QString &)
{
    // The table follows the stored result (onContestResultStored), not the
    // terminal's report.
    qInfo() << LOG_ENTER_FUNCTION;
    qInfo() << LOG_FINISH_FUNCTION;
}

void BusinessController::infoConfirmUpdated(quint64, int, bool, bool)
{
    qInfo() << LOG_ENTER_FUNCTION;
    qInfo() << LOG_FINISH_FUNCTION;
}

void BusinessController::handleAuthenStateTwo(quint64 clientId, const char *response16)
{
    qInfo() << LOG_ENTER_FUNCTION;
    // The terminal's response is checked against the client's authentication state by
    // AuthenticationCheck, which answers through the IO controller.
    AuthenticationCheck::checkAnswer(IOController::getInstance(), clientId, response16);
    qInfo() << LOG_FINISH_FUNCTION;
}

// Course-name requests are ignored here.
void BusinessController::handleContestNameRequest(quint64) {}
