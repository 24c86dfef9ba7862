#include "ui/mainwindow/exportfailurereason.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

namespace {
// Below this a disk that refused a report is taken for full: a report
// takes tens of kilobytes, and a file system keeps a little back.
const qint64 FULL_DISK_BYTES = 1024 * 1024;
} // namespace

QString exportFailureReason(const QString &filePath, bool databaseUnreachable)
{
    if (databaseUnreachable)
        return QStringLiteral("Không kết nối được cơ sở dữ liệu.");
    const QString folder = QFileInfo(filePath).absolutePath();
    const QString shown = QDir::toNativeSeparators(folder);
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("Thư mục %1 không tồn tại.").arg(shown);
    const QString notWritable = QStringLiteral("Không ghi được vào thư mục %1.").arg(shown);
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.isReadOnly())
        return notWritable;
    // A file system of no size (/proc and its kind) is never full.
    if (storage.isValid() && storage.bytesTotal() > 0 && storage.bytesAvailable() < FULL_DISK_BYTES)
        return QStringLiteral("Ổ đĩa chứa thư mục %1 đã đầy.").arg(shown);
    // Tried, not read from the permission bits: an administrator's own
    // account writes where they say it may not.
    QTemporaryFile probe(folder + QStringLiteral("/.orv-write-probe-XXXXXX"));
    if (!probe.open())
        return notWritable;
    return QString();
}
