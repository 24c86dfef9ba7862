/*
 * Serves a terminal: it checks an order number before a test, marks the entry as started and
 * stores the result with its checksum, each database step under the connection's lock.
 * updateContestStart and storeResult write only under conditions in their WHERE clause and return
 * false when no row matched, so a reset by the operator or a late or repeated message changes
 * nothing. A result goes from readResultBasis through resultToStore, which builds the texts its
 * checksum covers, to storeResult; readStoredResult and storedResultInfo rebuild those texts from
 * a stored row. A Failure pointer receives the failure of the last statement run.
 */
#include "connection/mysqlconnectionclient.h"

#include "common/constants.h"
#include "connection/sqlquery.h"
#include "records/utility.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlQuery>
#include <QVariant>

MySqlConnectionClient::MySqlConnectionClient(QObject *parent) : MySqlConnectionBase(parent) {}

MySqlConnectionClient::~MySqlConnectionClient() = default;

void MySqlConnectionClient::closeConnection()
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    const QString name = m_db.connectionName();
    m_db.close();
    // The name can only be unregistered once no handle refers to it.
    m_db = QSqlDatabase();
    // A handle that was never opened has an empty name, and nothing is unregistered then.
    if (!name.isEmpty())
        QSqlDatabase::removeDatabase(name);
}

namespace {

// Overwrites the caller's failure with that of the given statement, so after several statements
// the caller sees the last one run.
void tell(SqlQuery::Failure *failure, const SqlQuery &query)
{
    if (failure)
        *failure = query.failure();
}

} // namespace

// Status codes set here: 4 when no course with this code is in state 2 (a failed statement
// included), 6 for content listed in NO_SIMULATION_CONTENT_LIST, 0 or 2 copied from an entry in
// that state, 3 for an entry in state 1. An entry not found, or in any other state, keeps the
// status the check was constructed with, with only the course code set.
OrderNumberCheck MySqlConnectionClient::checkOrderNumber(const QString &idKhoaHoc, const QString &soBaoDanh,
                                                         SqlQuery::Failure *failure)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    OrderNumberCheck check;

    SqlQuery course(m_db, "MySqlConnectionClient::checkOrderNumber (course)",
                    "select * from khoathi where TrangThai = :TrangThai and IDKhoaHoc = :IDKhoaHoc");
    course.bind(":TrangThai", 2);
    course.bind(":IDKhoaHoc", idKhoaHoc);
    course.exec();
    tell(failure, course);
    if (!course.next()) {
        check.setStatus(4);
        return check;
    }
    check.setIDKhoaHoc(course.value("IDKhoaHoc").toString());

    SqlQuery entry(m_db, "MySqlConnectionClient::checkOrderNumber (entry)",
                   "SELECT thisinh.SoCMT, thisinh.HoTen, khoathi_thisinh.ID, khoathi_thisinh.TrangThai, "
                   "khoathi_thisinh.NoiDungSH, khoathi_thisinh.LoaiBang FROM thisinh INNER JOIN "
                   "khoathi_thisinh ON thisinh.IDThiSinh = khoathi_thisinh.IDThiSinh WHERE "
                   "khoathi_thisinh.IDKhoaHoc = :IDKhoaHoc AND khoathi_thisinh.SoBaoDanh = :SoBaoDanh");
    entry.bind(":IDKhoaHoc", idKhoaHoc);
    entry.bind(":SoBaoDanh", soBaoDanh);
    entry.exec();
    tell(failure, entry);
    if (!entry.next())
        return check;

    const int state = entry.value("TrangThai").toInt();
    check.setNoiDungSH(entry.value("NoiDungSH").toString());
    // Checked before the state: such a candidate never sits this test.
    if (NO_SIMULATION_CONTENT_LIST.contains(check.getNoiDungSH())) {
        check.setStatus(6);
        return check;
    }

    switch (state) {
    case 0:
    case 2:
        check.setLicenceClass(Utility::getInstance()->indexOfLicenceClass(entry.value("LoaiBang").toString()));
        check.setID(entry.value("ID").toInt());
        // Pads the identity number with spaces to twelve characters without cutting a longer one:
        // a nine-character number gets three trailing spaces.
        check.setSoCMT(entry.value("SoCMT").toString().leftJustified(12, QChar(' ')));
        check.setHoTen(entry.value("HoTen").toString());
        check.setStatus(state == 0 ? 0 : 2);
        break;
    case 1:
        check.setStatus(3);
        break;
    default:
        break;
    }
    return check;
}

QString MySqlConnectionClient::getCourseGhiChu(const QString &idKhoaHoc)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnectionClient::getCourseGhiChu",
                   "SELECT GhiChu FROM khoathi WHERE IDKhoaHoc = :IDKhoaHoc");
    query.bind(":IDKhoaHoc", idKhoaHoc);
    query.exec();
    // Empty both when the course is absent and when the statement fails.
    return query.next() ? query.value("GhiChu").toString() : QString();
}

QString MySqlConnectionClient::getTraLoiMoPhong(int id, SqlQuery::Failure *failure)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnectionClient::getTraLoiMoPhong",
                   "SELECT TraLoiMoPhong FROM khoathi_thisinh WHERE ID = :ID");
    query.bind(":ID", id);
    query.exec();
    tell(failure, query);
    return query.next() ? query.value("TraLoiMoPhong").toString() : QString();
}

int MySqlConnectionClient::getContestantState(int id, SqlQuery::Failure *failure)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnectionClient::getContestantState",
                   "SELECT TrangThai FROM khoathi_thisinh WHERE ID = :ID");
    query.bind(":ID", id);
    query.exec();
    tell(failure, query);
    // -1 for a missing entry or a failed statement; a NULL state converts to 0 and so reads the
    // same as state 0.
    return query.next() ? query.value("TrangThai").toInt() : -1;
}

QString MySqlConnectionClient::getKetQuaSHLyThuyet(const QString &idKhoaHoc, const QString &soBaoDanh)
{
    return entryValue("MySqlConnectionClient::getKetQuaSHLyThuyet", idKhoaHoc, soBaoDanh, "KetQuaSHLyThuyet")
        .toString();
}

void MySqlConnectionClient::getRegistrationCodes(const QString &idKhoaHoc, const QString &soBaoDanh,
                                                 QString &maDangKy, QString &maKySH)
{
    // Both outputs are cleared before the lookup, so a missing entry or a failed statement leaves
    // them empty rather than holding the caller's old values.
    maDangKy = QString("");
    maKySH = QString("");
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnectionClient::getRegistrationCodes",
                   "SELECT thisinh.Ma_Dang_Ky, thisinh.Ma_Ky_SH FROM thisinh INNER JOIN khoathi_thisinh ON "
                   "thisinh.IDThiSinh = khoathi_thisinh.IDThiSinh WHERE khoathi_thisinh.IDKhoaHoc = "
                   ":IDKhoaHoc AND khoathi_thisinh.SoBaoDanh = :SoBaoDanh");
    query.bind(":IDKhoaHoc", idKhoaHoc);
    query.bind(":SoBaoDanh", soBaoDanh);
    query.exec();
    if (query.next()) {
        maDangKy = query.value("Ma_Dang_Ky").toString();
        maKySH = query.value("Ma_Ky_SH").toString();
    }
}

// The order number for the sheet comes from the entry row itself, while the course lookup uses
// idKhoaHoc as passed. The caller owns the returned object.
ReportInfo *MySqlConnectionClient::getPrintDetail(int id, const QString &idKhoaHoc)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery entry(m_db, "MySqlConnectionClient::getPrintDetail",
                   "select * from khoathi_thisinh where ID = :ID");
    entry.bind(":ID", id);
    entry.exec();
    entry.first();
    return new ReportInfo(readPrintDetail(entry, idKhoaHoc, fieldOf(entry, "SoBaoDanh").toString()));
}

bool MySqlConnectionClient::updateContestStart(int id, const QString &startTime, int state,
                                               SqlQuery::Failure *failure)
{
    // No reset order is known here, so the reset check falls back to comparing times, and nothing
    // about the row is handed back.
    return updateContestStart(id, startTime, state, failure, ResetOrderOf(), nullptr);
}

// Marks entry `id` as started only while its state is 0 or NULL and its history is the one just
// read; returns true when this call's write changed the row. Each attempt rereads the row, so at
// most three writes are tried before giving up with false.
bool MySqlConnectionClient::updateContestStart(int id, const QString &startTime, int state,
                                               SqlQuery::Failure *failure, const ResetOrderOf &resetOrder,
                                               StartFound *found)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    const QDateTime arrived = QDateTime::fromString(startTime, "yyyy-MM-dd hh:mm:ss");
    StartFound unused;
    // Writes go to `unused` when the caller passed no StartFound, so the steps below need no null
    // checks.
    StartFound &entry = found ? *found : unused;
    entry = StartFound();
    bool ranAgain = false;
    // A reset by the operator's connection may come between the read and
    // the write: the write takes the history it was read with only, and a
    // history that changed meanwhile is read again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        SqlQuery read(m_db, "MySqlConnectionClient::updateContestStart (read)",
                      "SELECT TrangThai, ThoiGianBatDauThi, GhiChu, IDKhoaHoc, SoBaoDanh FROM khoathi_thisinh "
                      "WHERE ID = :ID");
        read.bind(":ID", id);
        // On the first attempt a failure leaves found false; on a later one found keeps the values
        // of the earlier read.
        const bool readOk = read.exec() && read.next();
        tell(failure, read);
        if (!readOk)
            return false;
        entry.found = true;
        // A NULL state converts to 0 and goes on to the write, whose condition accepts NULL as
        // well.
        entry.state = read.value("TrangThai").toInt();
        const QDateTime started = read.value("ThoiGianBatDauThi").toDateTime();
        entry.startTime = started.isValid() ? started.toString("yyyy-MM-dd hh:mm:ss") : QString();
        entry.courseCode = read.value("IDKhoaHoc").toString();
        entry.orderNumber = read.value("SoBaoDanh").toString();
        entry.resetAfter = false;
        if (entry.state != 0) {
            // The first run of the write took it before its reply was lost.
            return ranAgain && entry.state == state && entry.startTime == startTime;
        }
        const QString history = read.value("GhiChu").toString();
        const QString stamp = lastResetStamp(history);
        // The caller's ResetOrder decides from the stamp text when it can; with no stamp or no
        // callback the times are compared. When they are, a start that arrived at 10:00:05 against
        // a last reset stamped 10:00:07 is refused and reported through resetAfter.
        const ResetOrder order = stamp.isEmpty() || !resetOrder ? ResetOrder::Unknown : resetOrder(stamp);
        const QDateTime reset = lastResetTime(history);
        if (order == ResetOrder::After
            || (order == ResetOrder::Unknown && reset.isValid() && reset > arrived)) {
            qInfo().noquote() << "MySqlConnectionClient::updateContestStart: entry" << id << "was reset at"
                              << reset.toString("yyyy-MM-dd hh:mm:ss") << ", after its start arrived at"
                              << startTime << ": it is not marked as started";
            entry.resetAfter = true;
            return false;
        }
        // Only an entry that has not started: moving a finished one back
        // into the examination would let a later result overwrite the
        // stored one.
        SqlQuery query(m_db, "MySqlConnectionClient::updateContestStart",
                       "update khoathi_thisinh set TrangThai = :TrangThai, ThoiGianBatDauThi = :ThoiGianBatDauThi "
                       "where ID = :ID AND (TrangThai = 0 OR TrangThai IS NULL) AND GhiChu <=> :GhiChu");
        query.bind(":TrangThai", state);
        query.bind(":ThoiGianBatDauThi", startTime);
        query.bind(":ID", id);
        // A NULL history and an empty one both read as an empty text; binding a null string for a
        // NULL column keeps the null-safe comparison matching only NULL.
        query.bind(":GhiChu", read.value("GhiChu").isNull() ? QString() : history);
        const bool ran = query.exec();
        tell(failure, query);
        if (!ran)
            return false;
        // No row affected means the state or the history changed since the read, and the loop
        // reads the row again.
        if (query.numRowsAffected() > 0)
            return true;
        // Remembered across attempts, so a later read that finds the row already started with the
        // same state and start time counts as this call's own write.
        ranAgain = ranAgain || query.ranAgain();
    }
    return false;
}

// Returns whether the statement ran, not whether an entry matched; every entry with this order
// number in the course gets the photo.
bool MySqlConnectionClient::updateAvatar(const QString &idKhoaHoc, const QString &soBaoDanh,
                                         const QString &avatar)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnectionClient::updateAvatar",
                   "update khoathi_thisinh set AnhChanDung = :AnhChanDung where IDKhoaHoc = :IDKhoaHoc and "
                   "SoBaoDanh = :SoBaoDanh");
    query.bind(":AnhChanDung", avatar);
    query.bind(":IDKhoaHoc", idKhoaHoc);
    query.bind(":SoBaoDanh", soBaoDanh);
    return query.exec();
}

// Returns true even when no entry has this ID, as the affected rows are not checked.
bool MySqlConnectionClient::updateCheckSum(int id, const QString &checkSum, SqlQuery::Failure *failure)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnectionClient::updateCheckSum",
                   "UPDATE khoathi_thisinh SET CheckSumKQMP = :CheckSumKQMP where ID = :ID");
    query.bind(":CheckSumKQMP", checkSum);
    query.bind(":ID", id);
    const bool ran = query.exec();
    tell(failure, query);
    if (!ran)
        return false;
    qDebug() << "update checksum success: ";
    return true;
}

// `failure` must not be null, as it is written unconditionally. The entry must belong to the given
// course, or found stays false. The start time is kept in the same text form that storeResult
// matches the sitting against.
MySqlConnectionClient::ResultBasis MySqlConnectionClient::readResultBasis(int id, const QString &idKhoaHoc,
                                                                         SqlQuery::Failure *failure)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    ResultBasis basis;
    // Left-joined: an entry without its person is still the entry.
    SqlQuery query(m_db, "MySqlConnectionClient::readResultBasis",
                   "SELECT thisinh.SoCMT, thisinh.HoTen, thisinh.NgaySinh, khoathi_thisinh.SoBaoDanh, "
                   "khoathi_thisinh.ThoiGianBatDauThi, khoathi_thisinh.IDKhoaHoc, khoathi_thisinh.TrangThai, "
                   "khoathi_thisinh.ChiTietThi, khoathi_thisinh.GhiChu FROM khoathi_thisinh LEFT JOIN thisinh ON "
                   "thisinh.IDThiSinh = khoathi_thisinh.IDThiSinh WHERE khoathi_thisinh.ID = :ID AND "
                   "khoathi_thisinh.IDKhoaHoc = :IDKhoaHoc");
    query.bind(":ID", id);
    query.bind(":IDKhoaHoc", idKhoaHoc);
    query.exec();
    *failure = query.failure();
    if (*failure != SqlQuery::Failure::None || !query.first())
        return basis;
    basis.found = true;
    basis.courseCode = query.value("IDKhoaHoc").toString();
    basis.state = query.value("TrangThai").toInt();
    const QDateTime start = query.value("ThoiGianBatDauThi").toDateTime();
    if (start.isValid())
        basis.startTime = start.toString("yyyy-MM-dd hh:mm:ss");
    basis.attempts = query.value("ChiTietThi").toInt();
    basis.lastReset = lastResetTime(query.value("GhiChu").toString());
    basis.lastResetStamp = lastResetStamp(query.value("GhiChu").toString());
    basis.orderNumber = query.value("SoBaoDanh").toString();
    // With the person missing from the left join, the identity texts come out empty while the
    // entry's own columns are still read.
    readIdentity(query, &basis.identity);
    return basis;
}

// Builds the texts a new result's checksum covers: the identity from the basis, the end time
// reduced to its date, and the attempt count one above the stored one, so a basis with attempts 2
// gives "3". An end time that does not parse as yyyy-MM-dd hh:mm:ss gives an empty end-time text.
ContestantResultInfo MySqlConnectionClient::resultToStore(const ResultBasis &basis, const QString &endTime,
                                                          int score, const QString &result,
                                                          const QString &answers)
{
    ContestantResultInfo info = basis.identity;
    info.setThoiGianKetThucThi(resultTimeText(QDateTime::fromString(endTime, "yyyy-MM-dd hh:mm:ss")));
    info.setKetQuaMoPhong(result);
    info.setTraLoiMoPhong(answers);
    info.setDiemMoPhong(QString::number(score));
    info.setChiTietThi(QString::number(basis.attempts + 1));
    return info;
}

// `failure` must not be null; ranAgain is optional and is set from the query whether or not the
// statement ran.
bool MySqlConnectionClient::storeResult(const ResultWrite &write, SqlQuery::Failure *failure, bool *ranAgain)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    // Only an entry in the examination takes a result, so a stored result
    // and its checksum are never overwritten by a late or repeated message;
    // and only the sitting the result belongs to, so an old result never
    // lands in a sitting begun after a reset (an entry without a start time
    // matches only NULL).
    SqlQuery query(m_db, "MySqlConnectionClient::storeResult",
                   "UPDATE khoathi_thisinh SET ThoiGianKetThucThi = :ThoiGianKetThucThi, DiemMoPhong = "
                   ":DiemMoPhong, DiemChuanMoPhong = :DiemChuanMoPhong, KetQuaMoPhong = :KetQuaMoPhong, "
                   "TrangThai = :TrangThai, TraLoiMoPhong = :TraLoiMoPhong, ChiTietThi = :ChiTietThi, "
                   "CheckSumKQMP = :CheckSumKQMP where ID = :ID and IDKhoaHoc = :IDKhoaHoc and "
                   "TrangThai = 1 and ThoiGianBatDauThi <=> :ThoiGianBatDauThi");
    query.bind(":ThoiGianKetThucThi", write.endTime);
    query.bind(":DiemMoPhong", write.score);
    query.bind(":DiemChuanMoPhong", write.passMark);
    query.bind(":KetQuaMoPhong", write.result);
    query.bind(":TrangThai", 2);
    query.bind(":TraLoiMoPhong", write.answers);
    query.bind(":ChiTietThi", QString::number(write.attempts));
    query.bind(":CheckSumKQMP", write.checkSum);
    query.bind(":ID", write.id);
    query.bind(":IDKhoaHoc", write.courseCode);
    query.bind(":ThoiGianBatDauThi", write.sitting.isEmpty() ? QString() : write.sitting);
    const bool ran = query.exec();
    *failure = query.failure();
    if (ranAgain)
        *ranAgain = query.ranAgain();
    if (!ran)
        return false;
    // A matching row always changes (the state moves), so no row affected
    // means nothing was stored by this run.
    if (query.numRowsAffected() < 1) {
        qDebug() << "update result: no entry in the examination with ID" << write.id << "in course"
                 << write.courseCode << "in the sitting started at" << write.sitting;
        return false;
    }
    qDebug() << "update result success: ";
    return true;
}

MySqlConnectionClient::StoredResult MySqlConnectionClient::readStoredResult(int id, SqlQuery::Failure *failure)
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnectionClient::readStoredResult",
                   "SELECT TrangThai, ThoiGianKetThucThi, DiemMoPhong, TraLoiMoPhong, CheckSumKQMP, KetQuaMoPhong, "
                   "ChiTietThi FROM khoathi_thisinh "
                   "WHERE ID = :ID");
    query.bind(":ID", id);
    query.exec();
    *failure = query.failure();
    StoredResult stored;
    // A failed statement or a missing entry leaves found false and every other field at its
    // default.
    if (*failure != SqlQuery::Failure::None || !query.next())
        return stored;
    stored.found = true;
    stored.state = query.value("TrangThai").toInt();
    const QVariant end = query.value("ThoiGianKetThucThi");
    // A NULL end time leaves endTime empty instead of a formatted invalid time.
    if (!end.isNull())
        stored.endTime = end.toDateTime().toString("yyyy-MM-dd hh:mm:ss");
    stored.score = query.value("DiemMoPhong").toInt();
    stored.answers = query.value("TraLoiMoPhong").toString();
    stored.checkSum = query.value("CheckSumKQMP").toString();
    stored.result = query.value("KetQuaMoPhong").toString();
    stored.attempts = query.value("ChiTietThi").toInt();
    return stored;
}

// Rebuilds the checksum texts of a result already stored: the same steps as resultToStore, except
// that the attempt count is taken as stored, with no increment, and the end time is the stored one
// parsed back and reduced to its date.
ContestantResultInfo MySqlConnectionClient::storedResultInfo(const ResultBasis &basis, const StoredResult &stored)
{
    ContestantResultInfo info = basis.identity;
    info.setThoiGianKetThucThi(resultTimeText(QDateTime::fromString(stored.endTime, "yyyy-MM-dd hh:mm:ss")));
    info.setKetQuaMoPhong(stored.result);
    info.setTraLoiMoPhong(stored.answers);
    info.setDiemMoPhong(QString::number(stored.score));
    info.setChiTietThi(QString::number(stored.attempts));
    return info;
}

bool MySqlConnectionClient::probe()
{
    const std::lock_guard<std::recursive_mutex> locker(m_mutex);
    SqlQuery query(m_db, "MySqlConnectionClient::probe", "SELECT 1");
    // True when the trivial statement executed on this connection's handle.
    return query.exec();
}
