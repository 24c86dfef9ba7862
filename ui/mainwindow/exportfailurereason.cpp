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
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() < FULL_DISK_BYTES)
        return QStringLiteral("Ổ đĩa chứa thư mục %1 đã đầy.").arg(shown);
    // Tried, not read from the permission bits: a read-only file system, or
    // an administrator's own account, says otherwise than they do.
    QTemporaryFile probe(folder + QStringLiteral("/.orv-write-probe-XXXXXX"));
    if (!probe.open())
        return QStringLiteral("Không ghi được vào thư mục %1.").arg(shown);
    return QString();
}
