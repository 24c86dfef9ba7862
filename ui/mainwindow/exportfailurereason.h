#ifndef ORV_UI_MAINWINDOW_EXPORTFAILUREREASON_H
#define ORV_UI_MAINWINDOW_EXPORTFAILUREREASON_H

#include <QString>

// Why an export to `filePath` failed, as far as the program can tell it,
// in a sentence for the operator (Vietnamese, ending in a full stop): the
// database could not be reached (`databaseUnreachable`), the folder is
// missing or takes no new file, or the disk it is on is full. Empty when
// none of these is the cause.
QString exportFailureReason(const QString &filePath, bool databaseUnreachable);

#endif // ORV_UI_MAINWINDOW_EXPORTFAILUREREASON_H
