#ifndef TESTS_SUPPORT_THREADPROBE_H
#define TESTS_SUPPORT_THREADPROBE_H

// This process's threads as the kernel shows them (/proc/self/task): the
// system call a thread is blocked in, and whether it is still there. A test
// that means to wake a blocked call waits until the thread is blocked in it,
// and one that needs a thread to have seen an event waits until the thread
// has gone, rather than sleeping "long enough", which a busy machine
// outlasts.

#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <sys/syscall.h>
#include <unistd.h>

namespace ThreadProbe {

// The calling thread's kernel id.
inline int currentId()
{
    return int(::syscall(SYS_gettid));
}

// Whether thread `id` of this process is still there.
inline bool exists(int id)
{
    return QFile::exists(QStringLiteral("/proc/self/task/%1").arg(id));
}

// Whether thread `id` of this process is blocked in the system call
// `number` (SYS_recvfrom, SYS_accept, ...): the first field of its
// syscall file, which reads "running" while it runs.
inline bool blockedIn(int id, long number)
{
    QFile file(QStringLiteral("/proc/self/task/%1/syscall").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray first = file.readAll().split(' ').value(0).trimmed();
    bool numeric = false;
    const long blocked = first.toLong(&numeric);
    return numeric && blocked == number;
}

// The kernel ids of this process's threads now.
inline QSet<int> threads()
{
    QSet<int> ids;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks)
        ids.insert(task.toInt());
    return ids;
}

// Those of `among` blocked in the system call `number` now.
inline QList<int> blockedIn(const QSet<int> &among, long number)
{
    QList<int> found;
    for (int id : among) {
        if (blockedIn(id, number))
            found << id;
    }
    return found;
}

} // namespace ThreadProbe

#endif // TESTS_SUPPORT_THREADPROBE_H
