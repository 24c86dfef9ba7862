/*
 * Stores and reads courses (khoathi), provinces (tinh), units (donvi), accounts (taikhoan),
 * persons (thisinh) and their course entries (khoathi_thisinh) over one connection, m_db. Every
 * method first takes the recursive mutex m_mutex, so one method can call another under the lock
 * without deadlocking, as the report summary does. Each statement runs through SqlQuery with a
 * name and named placeholders. Reads mostly ignore a failed exec and fall back to empty or default
 * values, while writes return its outcome. Guarded deletions share guardedDelete, and entry
 * removal is handed to EntryDeletion under the same lock.
 */
#include "connection/mysqlconnection.h"

#include "common/constants.h"
#include "connection/courserow.h"
#include "connection/entrydeletion.h"
#include "connection/entryrow.h"
#include "connection/personrow.h"
#include "connection/sqlquery.h"
#include "records/account.h"
#include "records/crudstudentinfo.h"
#include "records/studentinfo.h"
#include "records/studentinfolist.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <functional>
#include <initializer_list>

namespace {

// One statement of a guarded deletion and its line in the log once done.
struct DeleteStep
{
    // name is passed to SqlQuery as the statement's name, statement is the SQL run with the
    // record's key bound, and doneLog is printed only after that statement succeeded.
    const char *name;
    const char *statement;
    const char *doneLog;
};

// Deletes a record only while `guard` (prepared and bound by the caller, who
// holds the connection's lock) finds nothing that still needs it: then runs
// `first` (when given), then `steps` in order, each with `id` bound to
// `placeholder`. A guard without an answer deletes nothing, and a step that
// fails stops there.
SqlResultInfo guardedDelete(const QSqlDatabase &db, SqlQuery &guard, const std::function<void()> &logInUse,
                            const QString &inUseMessage, const QString &placeholder, const QString &id,
                            std::initializer_list<DeleteStep> steps,
                            const std::function<bool()> &first = std::function<bool()>())
{
    SqlResultInfo result;
    // A failed guard is reported as a database error, and nothing has been deleted by then.
    if (!guard.exec()) {
        result.setMessage(MSG_SQL_ERROR);
        return result;
    }
    // One row from the guard is enough to refuse. The result then carries inUseMessage and its
    // code is never set to 0, so callers can tell it from success.
    if (guard.next()) {
        logInUse();
        result.setMessage(inUseMessage);
        return result;
    }
    // first runs after the guard and before any step. For a course it removes the entries, so the
    // course row is only deleted once they are gone. If it fails, no step runs, but whatever it
    // deleted before failing is not undone here.
    if (first && !first()) {
        result.setMessage(MSG_SQL_ERROR);
        return result;
    }
    // Steps run as separate statements in list order. A failing step returns at once, and steps
    // that already succeeded are not undone here.
    for (const DeleteStep &step : steps) {
        SqlQuery query(db, step.name, step.statement);
        query.bind(placeholder, id);
        if (!query.exec()) {
            result.setMessage(MSG_SQL_ERROR);
            return result;
        }
        qDebug() << step.doneLog;
    }
    // Code 0 is set only on this path, after the guard found nothing and first and every step
    // succeeded.
    result.setCode(0);
    return result;
}

// A NULL or unparsable column gives an invalid QDateTime and so an empty cell. Any other value is
// shown as "yyyy-MM-dd hh:mm:ss", for example 09:05:00 as the time part.
QString tableTimeText(const QVariant &value)
{
    const QDateTime time = value.toDateTime();
    if (!time.isValid())
        return QString("");
    return time.toString("yyyy-MM-dd hh:mm:ss");
}

// Matches only a whole list item that is equal when case is ignored. Text that merely contains an
// item does not count.
bool containsText(const QStringList &list, const QString &text)
{
    return list.contains(text, Qt::CaseInsensitive);
}

} // namespace

MySqlConnection::MySqlConnection(QObject *parent) : MySqlConnectionBase(parent) {}

MySqlConnection::~MySqlConnection() = default;

// --- courses ---------------------------------------------------------------

bool MySqlConnection::createCourse(Course *course, bool *duplicateCode)
{
    // The flag is cleared before anything else, so it reads false on every failure except a
    // duplicate key, including a null course.
    if (duplicateCode)
        *duplicateCode = false;
    if (!course)
        return false;
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnection::createCourse",
                   "INSERT INTO khoathi (IDKhoaHoc, TenKhoaHoc, NgayThi, NamHoc, TrangThai, IDDonVi, "
                   "TrungTam, HoiDong, GhiChu)VALUES (:IDKhoaHoc, :TenKhoaHoc, :NgayThi, :NamHoc, "
                   ":TrangThai, :IDDonVi, :TrungTam, :HoiDong, :GhiChu)");
    query.bind(":IDKhoaHoc", course->getIDKhoaHoc());
    query.bind(":TenKhoaHoc", course->getTenKhoaHoc());
    // The exam date is bound as "yyyy-MM-dd" text here, whereas insertKhoaThi binds "yyyyMMdd".
    query.bind(":NgayThi", course->getNgayThi().toString("yyyy-MM-dd"));
    query.bind(":NamHoc", course->getNamHoc());
    query.bind(":TrangThai", course->getTrangThai());
    query.bind(":IDDonVi", course->getIDDonVi());
    query.bind(":TrungTam", course->getTrungTam());
    query.bind(":HoiDong", course->getHoiDong());
    query.bind(":GhiChu", course->getGhiChu());
    if (!query.exec()) {
        // ER_DUP_ENTRY: the only unique key of the table is the code.
        if (duplicateCode)
            *duplicateCode = query.lastError().nativeErrorCode() == QLatin1String("1062");
        return false;
    }
    qDebug() << "insert course success";
    return true;
}

// Rewrites every column except the key, matched by IDKhoaHoc. An unknown code matches no row, and
// the update still counts as success.
bool MySqlConnection::updateCourse(Course *course)
{
    if (!course)
        return false;
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnection::updateCourse",
                   "UPDATE khoathi SET TenKhoaHoc = :TenKhoaHoc, IDDonVi = :IDDonVi, NgayThi = :NgayThi, "
                   "HoiDong = :HoiDong, TrungTam = :TrungTam, NamHoc = :NamHoc, TrangThai = :TrangThai, "
                   "GhiChu = :GhiChu WHERE IDKhoaHoc = :IDKhoaHoc");
    query.bind(":TenKhoaHoc", course->getTenKhoaHoc());
    query.bind(":IDDonVi", course->getIDDonVi());
    query.bind(":NgayThi", course->getNgayThi().toString("yyyy-MM-dd"));
    query.bind(":HoiDong", course->getHoiDong());
    query.bind(":TrungTam", course->getTrungTam());
    query.bind(":NamHoc", course->getNamHoc());
    query.bind(":TrangThai", course->getTrangThai());
    query.bind(":GhiChu", course->getGhiChu());
    query.bind(":IDKhoaHoc", course->getIDKhoaHoc());
    if (!query.exec())
        return false;
    qDebug() << "update khoathi success";
    return true;
}

// The order is: the guard refuses a course whose TrangThai is 2, then the course's entries go
// through EntryDeletion, then the khoathi row is deleted.
SqlResultInfo MySqlConnection::deleteCourse(const QString &id)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    // Without an answer to the guard the course may be under examination:
    // delete nothing.
    SqlQuery guard(m_db, "MySqlConnection::deleteCourse (guard)",
                   "select * from khoathi where IDKhoaHoc = :IDKhoaHoc and TrangThai = :TrangThai");
    guard.bind(":IDKhoaHoc", id);
    // 2 is the same value that getStartableCourses binds as :Start.
    guard.bind(":TrangThai", 2);
    // The entries go first, each result among them logged.
    const auto entries = [this, &id] {
        // When EntryDeletion fails, the entries it already deleted stay deleted and the course row
        // is kept, because guardedDelete stops before its steps.
        if (!EntryDeletion(m_db).deleteEntriesOfCourse(id))
            return false;
        qDebug() << "remove khoathi_thisinh success";
        return true;
    };
    return guardedDelete(
        m_db, guard, [] { qDebug() << "khoathi is starting"; }, MSG_COURSE_IN_EXAM, ":IDKhoaHoc", id,
        {{"MySqlConnection::deleteCourse (course)", "DELETE FROM khoathi WHERE IDKhoaHoc = :IDKhoaHoc",
          "remove khoathi success"}},
        entries);
}

// Unlike createCourse, this does not log, binds dates as "yyyyMMdd", also stores NgayImport, and
// always sets TrangThai to 1, the value getStartableCourses binds as :Prepare.
bool MySqlConnection::insertKhoaThi(Course course)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnection::insertKhoaThi",
                   "INSERT INTO khoathi (IDKhoaHoc, TenKhoaHoc, IDDonVi, NgayThi, HoiDong, TrungTam, "
                   "NgayImport, GhiChu, TrangThai)VALUES (:IDKhoaHoc, :TenKhoaHoc, :IDDonVi, :NgayThi, "
                   ":HoiDong, :TrungTam, :NgayImport, :GhiChu, :TrangThai)");
    query.bind(":IDKhoaHoc", course.getIDKhoaHoc());
    query.bind(":TenKhoaHoc", course.getTenKhoaHoc());
    query.bind(":IDDonVi", course.getIDDonVi());
    query.bind(":NgayThi", course.getNgayThi().toString("yyyyMMdd"));
    query.bind(":HoiDong", course.getHoiDong());
    query.bind(":TrungTam", course.getTrungTam());
    query.bind(":NgayImport", course.getNgayImport().toString("yyyyMMdd"));
    query.bind(":GhiChu", course.getGhiChu());
    query.bind(":TrangThai", 1);
    return query.exec();
}

// The result of exec is not checked, so the answer rests only on the row count the query reports
// afterwards.
bool MySqlConnection::isCourseExist(const QString &id)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnection::isCourseExist",
                   "SELECT IDKhoaHoc FROM khoathi WHERE IDKhoaHoc = :IDKhoaHoc");
    query.bind(":IDKhoaHoc", id);
    query.exec();
    return query.size() > 0;
}

// Both the list and each Course are allocated here and not kept, so the caller receives all of
// them. Courses come newest exam date first, and a failed query gives an empty list.
QList<Course *> *MySqlConnection::getAllCourses()
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    auto *courses = new QList<Course *>;
    SqlQuery query(m_db, "MySqlConnection::getAllCourses",
                   "SELECT * FROM khoathi ORDER BY NgayThi DESC");
    query.exec();
    while (query.next())
        courses->append(new Course(courseFromRow(query)));
    return courses;
}

// The list is returned by value, but each Course in it is allocated here and passed to the caller.
QList<Course *> MySqlConnection::getRecentCourses()
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    QList<Course *> courses;
    // Against the start of today, so a course dated exactly six months ago
    // is still listed.
    SqlQuery query(m_db, "MySqlConnection::getRecentCourses",
                   "select * from khoathi where NgayThi >= date_sub(curdate(), interval 6 month) "
                   "order by NgayThi desc;");
    query.exec();
    while (query.next())
        courses.append(new Course(courseFromRow(query)));
    return courses;
}

// An unknown code and a failed query both give a default-constructed Course.
Course MySqlConnection::getCourse(const QString &id)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnection::getCourse",
                   "SELECT * FROM khoathi WHERE IDKhoaHoc = :IDKhoaHoc");
    query.bind(":IDKhoaHoc", id);
    query.exec();
    return query.first() ? courseFromRow(query) : Course();
}

// Lists courses whose TrangThai is 2 (:Start), 1 (:Prepare) or NULL. Only IDKhoaHoc and TenKhoaHoc
// are selected for courseFromRow to read.
QList<Course> MySqlConnection::getStartableCourses()
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    QList<Course> courses;
    SqlQuery query(m_db, "MySqlConnection::getStartableCourses",
                   "select IDKhoaHoc, TenKhoaHoc from khoathi where TrangThai = :Start or TrangThai = :Prepare or "
                   "TrangThai IS NULL");
    query.bind(":Start", 2);
    query.bind(":Prepare", 1);
    query.exec();
    while (query.next())
        courses.append(courseFromRow(query));
    return courses;
}

// Reads only the code and the name of every course, in no set order.
QList<Course> MySqlConnection::getCourseNames()
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    QList<Course> courses;
    SqlQuery query(m_db, "MySqlConnection::getCourseNames", "SELECT IDKhoaHoc, TenKhoaHoc FROM khoathi");
    query.exec();
    while (query.next())
        courses.append(courseFromRow(query));
    return courses;
}

// The counts come from two grouped queries over the course's entries, one by TrangThai and one by
// KetQuaMoPhong. The names and the date are then filled in through getCourse, getUnit and
// getProvince, which take the recursive lock again.
CourseReportSummary MySqlConnection::getCourseReportSummary(const QString &id)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    CourseReportSummary summary;

    {
        SqlQuery query(m_db, "MySqlConnection::getCourseReportSummary (query)",
                       "select count(ID) as nb, TrangThai from khoathi_thisinh where IDKhoaHoc = "
                       ":IDKhoaHoc group by TrangThai");
        query.bind(":IDKhoaHoc", id);
        query.exec();
        while (query.next()) {
            const int nb = query.value("nb").toInt();
            // A NULL TrangThai converts to 0, so the NULL group lands here too, which is why this
            // case adds rather than sets. For example, 3 rows with 0 and 2 with NULL give 5.
            switch (query.value("TrangThai").toInt()) {
            case 0: // also the NULL group
                summary.setNotContest(summary.getNotContest() + nb);
                break;
            case 1:
                summary.setContest(nb);
                break;
            case 2:
                summary.setContested(nb);
                break;
            default:
                break;
            }
        }
        // The total is the sum of states 0/NULL, 1 and 2 only. Entries in any other state are
        // counted nowhere.
        summary.setTotal(summary.getContest() + summary.getContested() + summary.getNotContest());
    }

    {
        // Groups are formed on the raw stored text, but they are compared trimmed and
        // case-insensitively. Two groups such as "x" and "X " can therefore add into the same
        // counter. A result found in neither list is counted in neither.
        SqlQuery query(m_db, "MySqlConnection::getCourseReportSummary (query)",
                       "select count(ID) as nb, KetQuaMoPhong from khoathi_thisinh where IDKhoaHoc = "
                       ":IDKhoaHoc group by KetQuaMoPhong");
        query.bind(":IDKhoaHoc", id);
        query.exec();
        while (query.next()) {
            const int nb = query.value("nb").toInt();
            const QString result = query.value("KetQuaMoPhong").toString().trimmed();
            if (containsText(PASS_RESULT_LIST, result))
                summary.setPass(summary.getPass() + nb);
            else if (containsText(FAIL_RESULT_LIST, result))
                summary.setNotPass(summary.getNotPass() + nb);
        }
    }

    // The course is read again here rather than taken from the counts. Its unit and province are
    // then looked up one after the other, each lookup using the id found by the one before.
    const Course course = getCourse(id);
    const Unit unit = getUnit(course.getIDDonVi());
    const Province province = getProvince(unit.getIDTinh());
    summary.setProvinceName(province.getTenTinh());
    summary.setUnitName(unit.getTenDonVi());
    summary.setIdKhoaHoc(id);
    summary.setCourseName(course.getTenKhoaHoc());
    summary.setContestDate(course.getNgayThi());
    return summary;
}

// --- provinces -------------------------------------------------------------

bool MySqlConnection::createProvince(Province province)
{
    // Runs the same statement as insertProvince; this one also logs on success.
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnection::createProvince",
                   "INSERT INTO tinh (IDTinh, TenTinh)VALUES (:IDTinh, :TenTinh)");
    query.bind(":IDTinh", province.getIDTinh());
    query.bind(":TenTinh", province.getTenTinh());
    if (!query.exec())
        return false;
    qDebug() << "insert tinh success";
    return true;
}

bool MySqlConnection::insertProvince(Province province)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnection::insertProvince",
                   "INSERT INTO tinh (IDTinh, TenTinh)VALUES (:IDTinh, :TenTinh)");
    query.bind(":IDTinh", province.getIDTinh());
    query.bind(":TenTinh", province.getTenTinh());
    return query.exec();
}

bool MySqlConnection::updateProvince(Province province)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    // An unknown IDTinh matches no row, and the update still returns true.
    SqlQuery query(m_db, "MySqlConnection::updateProvince",
                   "UPDATE tinh SET TenTinh = :TenTinh WHERE IDTinh = :IDTinh");
    query.bind(":TenTinh", province.getTenTinh());
    query.bind(":IDTinh", province.getIDTinh());
    if (!query.exec())
        return false;
    qDebug() << "update tinh success";
    return true;
}

// The guard refuses while any donvi row still names this province. Only the tinh row is deleted,
// and no units are touched.
SqlResultInfo MySqlConnection::deleteProvince(const QString &id)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    // Without an answer to the guard a unit may still use the province.
    SqlQuery guard(m_db, "MySqlConnection::deleteProvince (guard)",
                   "select * from donvi where IDTinh = :IDTinh");
    guard.bind(":IDTinh", id);
    return guardedDelete(
        m_db, guard, [&id] { qDebug() << "Exist donvi using tinh: " << id; }, MSG_PROVINCE_IN_USE,
        ":IDTinh", id,
        {{"MySqlConnection::deleteProvince (query)", "DELETE FROM tinh WHERE IDTinh = :IDTinh",
          "remove tinh success"}});
}

// The result of first() is not checked, so what an unknown id yields depends on what fieldOf
// returns for a query that stands on no row.
Province MySqlConnection::getProvince(const QString &id)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    Province province;
    SqlQuery query(m_db, "MySqlConnection::getProvince",
                   "SELECT * FROM tinh WHERE IDTinh = :IDTinh");
    query.bind(":IDTinh", id);
    query.exec();
    query.first();
    province.setIDTinh(fieldOf(query, "IDTinh").toString());
    province.setTenTinh(fieldOf(query, "TenTinh").toString());
    return province;
}

// The list and each Province are allocated here and passed to the caller. A failed query gives an
// empty list.
QList<Province *> *MySqlConnection::getAllProvinces()
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    auto *provinces = new QList<Province *>;
    SqlQuery query(m_db, "MySqlConnection::getAllProvinces",
                   "select * from tinh");
    query.exec();
    while (query.next()) {
        auto *province = new Province;
        province->setIDTinh(query.value("IDTinh").toString());
        province->setTenTinh(query.value("TenTinh").toString());
        provinces->append(province);
    }
    return provinces;
}

// --- units -----------------------------------------------------------------

bool MySqlConnection::createUnit(Unit *unit)
{
    // The province comes from the operator's choice; without one there is
    // nothing sound to store.
    if (!unit || !unit->getProvince()) {
        // Fails before taking the lock, so a unit without a province never reaches the database.
        qDebug() << "insert donvi failed: no province";
        return false;
    }
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnection::createUnit",
                   "INSERT INTO donvi (IDDonVi, TenDonVi, IDTinh)VALUES (:IDDonVi, :TenDonVi, :IDTinh)");
    query.bind(":IDDonVi", unit->getIDDonVi());
    query.bind(":TenDonVi", unit->getTenDonVi());
    // The province key comes from the attached Province object, not from the unit's own IDTinh
    // field, which is the one insertUnit binds.
    query.bind(":IDTinh", unit->getProvince()->getIDTinh());
    if (!query.exec())
        return false;
    qDebug() << "insert donvi success";
    return true;
}

bool MySqlConnection::insertUnit(Unit unit)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnection::insertUnit",
                   "INSERT INTO donvi (IDDonVi, IDTinh, TenDonVi)VALUES (:IDDonVi, :IDTinh, :TenDonVi)");
    query.bind(":IDDonVi", unit.getIDDonVi());
    query.bind(":IDTinh", unit.getIDTinh());
    query.bind(":TenDonVi", unit.getTenDonVi());
    return query.exec();
}

bool MySqlConnection::updateUnit(Unit *unit)
{
    // Same check as createUnit: a null unit or a unit without a province fails without a
    // statement.
    if (!unit || !unit->getProvince()) {
        qDebug() << "update donvi failed: no province";
        return false;
    }
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnection::updateUnit",
                   "UPDATE donvi SET TenDonVi = :TenDonVi, IDTinh = :IDTinh WHERE IDDonVi = :IDDonVi");
    query.bind(":TenDonVi", unit->getTenDonVi());
    query.bind(":IDTinh", unit->getProvince()->getIDTinh());
    query.bind(":IDDonVi", unit->getIDDonVi());
    if (!query.exec())
        return false;
    qDebug() << "update donvi success";
    return true;
}

// The guard refuses while any course still names this unit, in whatever state that course is.
SqlResultInfo MySqlConnection::deleteUnit(const QString &id)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    // Without an answer to the guard a course may still use the unit.
    SqlQuery guard(m_db, "MySqlConnection::deleteUnit (guard)",
                   "select * from khoathi where IDDonVi = :IDDonVi");
    guard.bind(":IDDonVi", id);
    return guardedDelete(
        m_db, guard, [&id] { qDebug() << "Exist khoathi using donvi: " << id; }, MSG_UNIT_IN_USE,
        ":IDDonVi", id,
        {{"MySqlConnection::deleteUnit (query)", "DELETE FROM donvi WHERE IDDonVi = :IDDonVi",
          "remove donvi success"}});
}

// As in getProvince, first() is not checked, and the fields come from fieldOf whatever the query
// stands on.
Unit MySqlConnection::getUnit(const QString &id)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    Unit unit;
    SqlQuery query(m_db, "MySqlConnection::getUnit",
                   "SELECT * FROM donvi WHERE IDDonVi = :IDDonVi");
    query.bind(":IDDonVi", id);
    query.exec();
    query.first();
    unit.setIDDonVi(fieldOf(query, "IDDonVi").toString());
    unit.setIDTinh(fieldOf(query, "IDTinh").toString());
    unit.setTenDonVi(fieldOf(query, "TenDonVi").toString());
    return unit;
}

// Each unit gets its Province from one prepared query that is rebound and run again for every unit
// row.
QList<Unit *> *MySqlConnection::getAllUnits()
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    auto *units = new QList<Unit *>;
    SqlQuery query(m_db, "MySqlConnection::getAllUnits (query)",
                   "select * from donvi");
    query.exec();
    SqlQuery provinceQuery(m_db, "MySqlConnection::getAllUnits (provinceQuery)",
                           "select * from tinh where IDTinh = :IDTinh");
    while (query.next()) {
        auto *unit = new Unit;
        unit->setIDDonVi(query.value("IDDonVi").toString());
        unit->setIDTinh(query.value("IDTinh").toString());
        unit->setTenDonVi(query.value("TenDonVi").toString());
        provinceQuery.bind(":IDTinh", unit->getIDTinh());
        provinceQuery.exec();
        // When no tinh row matches, setProvince is never called, so the unit keeps no province
        // while still holding its IDTinh.
        if (provinceQuery.next()) {
            auto *province = new Province;
            province->setIDTinh(provinceQuery.value("IDTinh").toString());
            province->setTenTinh(provinceQuery.value("TenTinh").toString());
            unit->setProvince(province);
        }
        units->append(unit);
    }
    return units;
}

// --- accounts --------------------------------------------------------------

Account *MySqlConnection::getAccount(const QString &userName)
{
    // A failed query or an unknown name gives nullptr. Otherwise a newly allocated Account goes to
    // the caller.
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnection::getAccount",
                   "select * from taikhoan where IDTaiKhoan = :idName");
    query.bind(":idName", userName);
    if (!query.exec() || !query.next())
        return nullptr;
    // Only the key's name is fixed; the other columns count by position.
    return new Account(query.value(0).toString(), query.value(1).toString(), query.value(2).toInt(),
                       query.value(3).toString());
}

// --- persons and course entries --------------------------------------------

SqlResultInfo MySqlConnection::addContestantInfo(const CRUDStudentInfo &info, const QString &course)
{
    // Four steps run in order: refuse a SoBaoDanh already used in the course, find the course's
    // period, find or create the person, and insert the entry. Any failed statement returns the
    // result untouched, with success unset.
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlResultInfo result;

    {
        SqlQuery query(m_db, "MySqlConnection::addContestantInfo (query)",
                       "SELECT * FROM khoathi_thisinh where IDKhoaHoc = :IDKhoaHoc and SoBaoDanh = "
                       ":SoBaoDanh limit 1");
        query.bind(":IDKhoaHoc", course);
        query.bind(":SoBaoDanh", info.getSoBaoDanh());
        // A failed duplicate check returns with no message set, unlike the duplicate case below.
        if (!query.exec())
            return result;
        if (query.next()) {
            qDebug() << "SoBaoDanh is exist";
            result.setMessage("SoBaoDanh is exist");
            return result;
        }
    }

    // The course's examination period is that of its first entry's person;
    // without one it stays NULL.
    QVariant period;
    {
        SqlQuery query(m_db, "MySqlConnection::addContestantInfo (query)",
                       "SELECT IDThiSinh FROM khoathi_thisinh where IDKhoaHoc = :IDKhoaHoc limit 1");
        query.bind(":IDKhoaHoc", course);
        if (!query.exec())
            return result;
        // With no entry in the course yet, IDThiSinh 0 is bound for the period lookup.
        const int firstPerson = query.next() ? query.value("IDThiSinh").toInt() : 0;

        SqlQuery personQuery(m_db, "MySqlConnection::addContestantInfo (personQuery)",
                             "SELECT Ma_Ky_SH FROM thisinh where IDThiSinh = :IDThiSinh");
        personQuery.bind(":IDThiSinh", firstPerson);
        if (!personQuery.exec())
            return result;
        if (personQuery.next() && !personQuery.value("Ma_Ky_SH").isNull())
            period = personQuery.value("Ma_Ky_SH").toString();
    }

    QVariant person;
    {
        SqlQuery query(m_db, "MySqlConnection::addContestantInfo (query)",
                       "SELECT * FROM thisinh where Ma_Ky_SH = :Ma_Ky_SH and SoCMT = :SoCMT");
        // With a NULL period the comparison "Ma_Ky_SH = NULL" is never true in SQL. No existing
        // person matches, and a new thisinh row is inserted every time.
        query.bind(":Ma_Ky_SH", period);
        query.bind(":SoCMT", info.getSoCMT());
        if (!query.exec())
            return result;
        if (query.next()) {
            person = query.value("IDThiSinh").toInt();
        } else {
            SqlQuery insert(m_db, "MySqlConnection::addContestantInfo (insert)",
                            "INSERT INTO thisinh (HoTen, GioiTinh, NgaySinh, SoCMT, Ma_Ky_SH) VALUES "
                            "(:HoTen, :GioiTinh, :NgaySinh, :SoCMT, :Ma_Ky_SH)");
            insert.bind(":HoTen", info.getHoTen());
            insert.bind(":GioiTinh", info.getGioiTinh());
            // The birth date is stored as "yyyyMMdd" here, while updateContestantInfo writes
            // "yyyy-MM-dd".
            insert.bind(":NgaySinh", info.getNgaySinh().toString("yyyyMMdd"));
            insert.bind(":SoCMT", info.getSoCMT());
            insert.bind(":Ma_Ky_SH", period);
            if (!insert.exec())
                return result;
            person = insert.lastInsertId().toInt();
        }
    }

    // The statements above run separately, so if this insert fails, a person row inserted just
    // before it stays in thisinh.
    SqlQuery query(m_db, "MySqlConnection::addContestantInfo (query)",
                   "INSERT INTO khoathi_thisinh (IDKhoaHoc, IDThiSinh, SoBaoDanh, LoaiBang, MaKySH, "
                   "AnhChanDung, DiemMoPhong) VALUES (:IDKhoaHoc, :IDThiSinh, :SoBaoDanh, :LoaiBang, "
                   ":MaKySH, :AnhChanDung, :DiemMoPhong)");
    query.bind(":IDKhoaHoc", course);
    query.bind(":IDThiSinh", person);
    query.bind(":SoBaoDanh", info.getSoBaoDanh());
    query.bind(":LoaiBang", info.getLoaiBang());
    query.bind(":MaKySH", period);
    query.bind(":AnhChanDung", info.getAnhChanDung());
    // A new entry starts with score -1, the same value resetContestantResult writes when it clears
    // a result.
    query.bind(":DiemMoPhong", -1);
    if (!query.exec())
        return result;
    qDebug() << "insert thisinh success";
    result.setSuccess(true);
    // The id handed back is the new khoathi_thisinh row's, not the person's.
    result.setId(query.lastInsertId().toInt());
    return result;
}

bool MySqlConnection::isStudentInCourse(const QString &course, const QString &maDangKy,
                                        const QString &maKySH)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    // Imports may have left several persons with the same codes: any of
    // them having an entry in the course counts.
    SqlQuery query(m_db, "MySqlConnection::isStudentInCourse",
                   "SELECT khoathi_thisinh.ID FROM thisinh INNER JOIN khoathi_thisinh ON "
                   "thisinh.IDThiSinh = khoathi_thisinh.IDThiSinh WHERE thisinh.Ma_Dang_Ky = "
                   ":Ma_Dang_Ky AND thisinh.Ma_Ky_SH = :Ma_Ky_SH AND khoathi_thisinh.IDKhoaHoc = "
                   ":IDKhoaHoc limit 1");
    query.bind(":Ma_Dang_Ky", maDangKy);
    query.bind(":Ma_Ky_SH", maKySH);
    query.bind(":IDKhoaHoc", course);
    // A failed query leaves no row to step to, so it answers false just as "not in the course"
    // does.
    query.exec();
    return query.next();
}

bool MySqlConnection::updateContestantInfo(int id, const CRUDStudentInfo &info)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    // If the entry is not found, person stays 0. The entry update then matches nothing, and the
    // person update still runs with IDThiSinh bound to 0.
    int person = 0;
    {
        SqlQuery query(m_db, "MySqlConnection::updateContestantInfo (query)",
                       "SELECT * FROM khoathi_thisinh where ID = :ID");
        query.bind(":ID", id);
        if (!query.exec())
            return false;
        if (query.next())
            person = query.value("IDThiSinh").toInt();
    }

    {
        SqlQuery query(m_db, "MySqlConnection::updateContestantInfo (query)",
                       "update khoathi_thisinh set SoBaoDanh = :SoBaoDanh, LoaiBang = :LoaiBang, "
                       "AnhChanDung = :AnhChanDung, NoiDungSH = :NoiDungSH, CheckSumKQMP = "
                       ":CheckSumKQMP where ID = :ID");
        query.bind(":SoBaoDanh", info.getSoBaoDanh());
        query.bind(":LoaiBang", info.getLoaiBang());
        query.bind(":AnhChanDung", info.getAnhChanDung());
        query.bind(":NoiDungSH", info.getNoiDungSH());
        // An edited candidate's stored result must no longer verify.
        query.bind(":CheckSumKQMP", QVariant());
        query.bind(":ID", id);
        if (!query.exec())
            return false;
    }

    // The entry has already been updated by this point, and a failure here does not undo it.
    SqlQuery query(m_db, "MySqlConnection::updateContestantInfo (query)",
                   "update thisinh set HoTen = :HoTen, GioiTinh = :GioiTinh, NgaySinh = :NgaySinh, "
                   "SoCMT = :SoCMT where IDThiSinh = :IDThiSinh");
    query.bind(":HoTen", info.getHoTen());
    query.bind(":GioiTinh", info.getGioiTinh());
    query.bind(":NgaySinh", info.getNgaySinh().toString("yyyy-MM-dd"));
    query.bind(":SoCMT", info.getSoCMT());
    query.bind(":IDThiSinh", person);
    if (!query.exec())
        return false;
    return true;
}

bool MySqlConnection::removeContestantInfo(int id, const QString &course)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    // This is also true when the entry was already gone. A false from EntryDeletion means a failed
    // statement or an entry that kept changing.
    if (!EntryDeletion(m_db).deleteEntry(id, course))
        return false;
    qDebug() << "remove info success";
    return true;
}

bool MySqlConnection::resetContestantResult(int id, const QString &course, const QString &reason)
{
    // Stamps the reset with the current local time.
    return resetContestantResult(id, course, reason, QDateTime::currentDateTime());
}

bool MySqlConnection::resetContestantResult(int id, const QString &course, const QString &reason,
                                            const QDateTime &stamp)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    // If the note cannot be read or is empty, the history starts over with this reset's item
    // alone.
    QString note;
    {
        SqlQuery query(m_db, "MySqlConnection::resetContestantResult (query)",
                       "SELECT GhiChu FROM khoathi_thisinh WHERE IDKhoaHoc = :IDKhoaHoc and ID = :ID");
        query.bind(":IDKhoaHoc", course);
        query.bind(":ID", id);
        query.exec();
        if (query.next())
            note = query.value("GhiChu").toString();
    }

    // Items are "<stamp>#<reason>", joined by ";". For example, a 250-character note plus a
    // 20-character item makes 271 characters, over 255, so only the new item is kept.
    const QString item = stamp.toString(QLatin1String(RESET_TIME_FORMAT)) + "#" + reason;
    QString newNote = note.isEmpty() ? item : note + ";" + item;
    // The history keeps to 255 characters by starting over; a single item
    // longer than that is still kept whole.
    if (newNote.size() > 255)
        newNote = item;

    // Clears the score to -1, the result, both times, the checksum and the answers, sets
    // DiemChuanMoPhong to 35 and TrangThai to 0, and writes the new history.
    SqlQuery query(m_db, "MySqlConnection::resetContestantResult (query)",
                   "UPDATE khoathi_thisinh SET DiemMoPhong = :DiemMoPhong, DiemChuanMoPhong = "
                   ":DiemChuanMoPhong, KetQuaMoPhong = :KetQuaMoPhong, ThoiGianBatDauThi = "
                   ":ThoiGianBatDauThi, ThoiGianKetThucThi = :ThoiGianKetThucThi, TrangThai = :TrangThai, "
                   "CheckSumKQMP = :CheckSumKQMP, TraLoiMoPhong = :TraLoiMoPhong, GhiChu = :GhiChu where "
                   "IDKhoaHoc = :IDKhoaHoc and ID = :ID");
    query.bind(":DiemMoPhong", -1);
    query.bind(":DiemChuanMoPhong", 35);
    query.bind(":KetQuaMoPhong", QVariant());
    query.bind(":ThoiGianBatDauThi", QVariant());
    query.bind(":ThoiGianKetThucThi", QVariant());
    query.bind(":TrangThai", 0);
    query.bind(":CheckSumKQMP", QVariant());
    query.bind(":TraLoiMoPhong", QVariant());
    query.bind(":GhiChu", newNote);
    // Both the course and the id must match. An id from another course changes nothing, and the
    // call still returns true.
    query.bind(":IDKhoaHoc", course);
    query.bind(":ID", id);
    if (!query.exec())
        return false;
    qDebug() << "reset result success: ";
    return true;
}

bool MySqlConnection::updateKetQuaSHLyThuyet(int id, const QString &ketQuaSHLyThuyet)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    // Matched by entry ID alone, without checking the course.
    SqlQuery query(m_db, "MySqlConnection::updateKetQuaSHLyThuyet",
                   "UPDATE khoathi_thisinh SET KetQuaSHLyThuyet = :KetQuaSHLyThuyet where ID = :ID");
    query.bind(":KetQuaSHLyThuyet", ketQuaSHLyThuyet);
    query.bind(":ID", id);
    return query.exec();
}

bool MySqlConnection::insertNguoiLX(Student student)
{
    // insertPerson returns 0 on failure, so any other id counts as success.
    return insertPerson(student) != 0;
}

// Returns the new IDThiSinh from lastInsertId, or 0 when the insert failed. It is named after
// insertNguoiLX, its only caller here.
int MySqlConnection::insertPerson(const Student &student)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnection::insertNguoiLX",
                   "INSERT INTO thisinh (SoTT, Ma_Dang_Ky, HoTen, GioiTinh, NgaySinh, SoCMT, Ma_Ky_SH, "
                   "DiaChi) VALUES (:SoTT, :Ma_Dang_Ky, :HoTen, :GioiTinh, :NgaySinh, :SoCMT, :Ma_Ky_SH, "
                   ":DiaChi)");
    query.bind(":SoTT", student.getSoTT());
    query.bind(":Ma_Dang_Ky", student.getMa_Dang_Ky());
    query.bind(":HoTen", student.getHoTen());
    query.bind(":GioiTinh", student.getGioiTinh());
    query.bind(":NgaySinh", student.getNgaySinh().toString("yyyyMMdd"));
    query.bind(":SoCMT", student.getSoCMT());
    query.bind(":Ma_Ky_SH", student.getMa_Ky_SH());
    query.bind(":DiaChi", student.getDiaChi());
    if (!query.exec())
        return 0;
    return query.lastInsertId().toInt();
}

bool MySqlConnection::insertKhoaThiThiSinh(KhoaThiThiSinh khoaThiThiSinh)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    // The statement text and its bindings both come from the entryrow helpers, so the two always
    // describe the same columns.
    SqlQuery query(m_db, "MySqlConnection::insertKhoaThiThiSinh", entryInsertStatement());
    bindEntryColumns(query, khoaThiThiSinh);
    return query.exec();
}

// A missing or unreadable person gives a default Student. This lookup reads with
// PersonNationality::Read, where both findStudent overloads use Skipped.
Student MySqlConnection::getStudent(int idThiSinh)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnection::getStudent",
                   "SELECT * FROM thisinh WHERE IDThiSinh = :IDThiSinh");
    query.bind(":IDThiSinh", idThiSinh);
    query.exec();
    return query.first() ? personFromRow(query, PersonNationality::Read) : Student();
}

// Several persons can share the identity number and name; only the first row returned is read.
Student MySqlConnection::findStudent(const QString &soCMT, const QString &hoTen)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnection::findStudent",
                   "SELECT * FROM thisinh WHERE SoCMT = :SoCMT AND HoTen = :HoTen");
    query.bind(":SoCMT", soCMT);
    query.bind(":HoTen", hoTen);
    query.exec();
    return query.first() ? personFromRow(query, PersonNationality::Skipped) : Student();
}

// Same as the two-argument overload, with the period code Ma_Ky_SH added to the match.
Student MySqlConnection::findStudent(const QString &soCMT, const QString &hoTen, const QString &maKySH)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnection::findStudent",
                   "SELECT * FROM thisinh WHERE SoCMT = :SoCMT AND HoTen = :HoTen AND Ma_Ky_SH = :Ma_Ky_SH");
    query.bind(":SoCMT", soCMT);
    query.bind(":HoTen", hoTen);
    query.bind(":Ma_Ky_SH", maKySH);
    query.exec();
    return query.first() ? personFromRow(query, PersonNationality::Skipped) : Student();
}

QList<KhoaThiThiSinh *> MySqlConnection::getKhoaThiThiSinhList(const QString &course)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    QList<KhoaThiThiSinh *> entries;
    SqlQuery query(m_db, "MySqlConnection::getKhoaThiThiSinhList",
                   "SELECT * FROM khoathi_thisinh WHERE IDKhoaHoc = :IDKhoaHoc ORDER BY SoBaoDanh * 1, ID");
    query.bind(":IDKhoaHoc", course);
    query.exec();
    while (query.next())
        entries.append(new KhoaThiThiSinh(entryFromRow(query)));
    return entries;
}

QList<KhoaThiThiSinh *> MySqlConnection::getTheoryFailedStudents(const QString &course)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    QList<KhoaThiThiSinh *> entries;
    SqlQuery query(m_db, "MySqlConnection::getTheoryFailedStudents",
                   "SELECT * FROM khoathi_thisinh WHERE IDKhoaHoc = :IDKhoaHoc ORDER BY SoBaoDanh * 1, ID");
    query.bind(":IDKhoaHoc", course);
    query.exec();
    while (query.next()) {
        const QString theory = query.value("KetQuaSHLyThuyet").toString();
        // An entry is kept only when its theory result is empty or equals RESULT_FAIL with case
        // ignored. Every other value is skipped.
        if (!theory.isEmpty() && theory.compare(RESULT_FAIL, Qt::CaseInsensitive) != 0)
            continue;
        // Only ID, SoBaoDanh and the theory result are filled in. The entry and the list are
        // allocated here for the caller.
        auto *k = new KhoaThiThiSinh;
        k->setID(query.value("ID").toInt());
        k->setSoBaoDanh(query.value("SoBaoDanh").toString());
        k->setKetQuaSHLyThuyet(theory);
        entries.append(k);
    }
    return entries;
}

// --- candidate table and result sheet --------------------------------------

StudentInfoList *MySqlConnection::getStudentInfosOfCourse(const QString &course)
{
    // The inner join leaves out any entry whose IDThiSinh has no thisinh row. The person's columns
    // come first, followed by all of the entry's columns.
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    auto *list = new StudentInfoList;
    SqlQuery query(m_db, "MySqlConnection::getStudentInfosOfCourse",
                   "SELECT thisinh.HoTen, thisinh.SoCMT, thisinh.NgaySinh, thisinh.GioiTinh, "
                   "thisinh.DiaChi, khoathi_thisinh.* FROM thisinh INNER JOIN khoathi_thisinh ON "
                   "thisinh.IDThiSinh = khoathi_thisinh.IDThiSinh WHERE khoathi_thisinh.IDKhoaHoc = "
                   ":idKhoaHoc ORDER BY SoBaoDanh * 1");
    query.bind(":idKhoaHoc", course);
    query.exec();
    while (query.next()) {
        auto *row = new StudentInfo;
        row->setID(query.value("ID").toInt());
        row->setHoTen(query.value("HoTen").toString());
        row->setSoCMT(query.value("SoCMT").toString());
        row->setSoBaoDanh(query.value("SoBaoDanh").toString());
        row->setLoaiBang(query.value("LoaiBang").toString());
        row->setDiemMoPhong(query.value("DiemMoPhong").toInt());
        row->setDiemChuanMoPhong(query.value("DiemChuanMoPhong").toInt());
        // The start and end times become text through tableTimeText, so a NULL time shows as an
        // empty cell.
        row->setThoiGianBatDauThi(tableTimeText(query.value("ThoiGianBatDauThi")));
        row->setThoiGianKetThucThi(tableTimeText(query.value("ThoiGianKetThucThi")));
        row->setKetQuaMoPhong(query.value("KetQuaMoPhong").toString());
        row->setNgaySinh(query.value("NgaySinh").toDate());
        row->setGioiTinh(query.value("GioiTinh").toString());
        row->setKetQuaSHLyThuyet(query.value("KetQuaSHLyThuyet").toString());
        row->setDiaChi(query.value("DiaChi").toString());
        row->setGhiChu(query.value("GhiChu").toString());
        row->setTrangThai(query.value("TrangThai").toInt());
        row->setNoiDungSH(query.value("NoiDungSH").toString());
        list->append(row);
    }
    return list;
}

// Lists, in numeric order, only the numbers of entries whose TrangThai is 1. Each row carries
// nothing but SoBaoDanh.
StudentInfoList *MySqlConnection::getSoBaoDanhByState(const QString &course)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    auto *list = new StudentInfoList;
    SqlQuery query(m_db, "MySqlConnection::getSoBaoDanhByState",
                   "SELECT SoBaoDanh FROM khoathi_thisinh WHERE khoathi_thisinh.IDKhoaHoc = :idKhoaHoc "
                   "AND khoathi_thisinh.TrangThai = :TrangThai ORDER BY SoBaoDanh * 1");
    query.bind(":idKhoaHoc", course);
    query.bind(":TrangThai", 1);
    query.exec();
    while (query.next()) {
        auto *row = new StudentInfo;
        row->setSoBaoDanh(query.value("SoBaoDanh").toString());
        list->append(row);
    }
    return list;
}

ReportInfo MySqlConnection::getPrintDetail(const QString &course, const QString &soBaoDanh)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery entry(m_db, "MySqlConnection::getPrintDetail",
                   "select * from khoathi_thisinh where IDKhoaHoc = :IDKhoaHoc and SoBaoDanh = :SoBaoDanh");
    entry.bind(":IDKhoaHoc", course);
    entry.bind(":SoBaoDanh", soBaoDanh);
    entry.exec();
    // The result of first() is not checked. readPrintDetail receives the query wherever it stands,
    // on the first match or on no row.
    entry.first();
    return readPrintDetail(entry, course, soBaoDanh);
}
