#include "tests/support/serverprocess.h"

#include <QTest>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// How each sanitizer's report begins (UndefinedBehaviorSanitizer's after
// the place in the source).
const char *const REPORT_MARKERS[] = {
    "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer", "ERROR: ThreadSanitizer",
    ": runtime error: ",
};
// Kept of a report for the failure's message.
const int REPORT_BYTES = 4096;
// Kept of what was read before, so that a report's first words cut
// between two reads are found.
const int OVERLAP_BYTES = 64;

// The signals a suite ends the program with.
bool ordered(int signal)
{
    return signal == SIGKILL || signal == SIGTERM || signal == SIGINT;
}

} // namespace

ServerProcess::ServerProcess(const QString &logPath)
{
    // Forwarded: QProcess leaves the child's standard error alone, and
    // setupChildProcess() points it at the pipe.
    setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (::pipe2(m_pipe, O_CLOEXEC) != 0)
        return;
    const int reader = m_pipe[0];
    const QByteArray path = logPath.toLocal8Bit();
    m_copier = std::thread([this, reader, path]() {
        const int log = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        char buffer[8192];
        QByteArray recent;
        ssize_t n;
        while ((n = ::read(reader, buffer, sizeof buffer)) > 0) {
            if (log >= 0 && ::write(log, buffer, size_t(n)) != n)
                break;
            if (!m_report.isEmpty()) {
                if (m_report.size() < REPORT_BYTES)
                    m_report.append(buffer, int(qMin<ssize_t>(n, REPORT_BYTES - m_report.size())));
                continue;
            }
            recent.append(buffer, int(n));
            int first = -1;
            for (const char *marker : REPORT_MARKERS) {
                const int at = recent.indexOf(marker);
                if (at >= 0 && (first < 0 || at < first))
                    first = at;
            }
            if (first >= 0)
                m_report = recent.mid(recent.lastIndexOf('\n', first) + 1).left(REPORT_BYTES);
            else
                recent = recent.right(OVERLAP_BYTES);
        }
        if (log >= 0)
            ::close(log);
    });
}

ServerProcess::~ServerProcess()
{
    finish();
    const QString found = problem();
    if (!found.isEmpty())
        QTest::qFail(qPrintable(found), __FILE__, __LINE__);
    if (m_pipe[0] >= 0)
        ::close(m_pipe[0]);
}

void ServerProcess::finish()
{
    // The program's end first: the copier reads to the end of what it wrote.
    if (state() != QProcess::NotRunning) {
        kill();
        waitForFinished(5000);
    }
    if (m_pipe[1] >= 0)
        ::close(m_pipe[1]);
    m_pipe[1] = -1;
    if (m_copier.joinable())
        m_copier.join();
}

QString ServerProcess::problem() const
{
    if (!m_report.isEmpty())
        return "the server wrote a sanitizer's report:\n" + QString::fromLocal8Bit(m_report);
    // A crash under a sanitizer says so above; without one, the signal.
    if (exitStatus() == QProcess::CrashExit && !ordered(exitCode()))
        return QString("the server crashed: signal %1 (%2)")
            .arg(exitCode())
            .arg(QString::fromLocal8Bit(::strsignal(exitCode())));
    return QString();
}

bool ServerProcess::startUntilReady(const QString &program, QByteArray *said)
{
    start(program, QStringList());
    QByteArray output;
    while (!output.contains('\n') && waitForReadyRead(30000))
        output += readAllStandardOutput();
    if (said)
        *said = output;
    return output.startsWith("ready");
}

void ServerProcess::endAsByHand(int waitMs)
{
    if (state() == QProcess::NotRunning)
        return;
    closeWriteChannel();
    if (!waitForFinished(waitMs))
        kill();
    waitForFinished(5000);
}

void ServerProcess::setupChildProcess()
{
    // In the child, before it runs the program (the pipe's ends close on
    // exec; the duplicate does not).
    ::dup2(m_pipe[1], STDERR_FILENO);
    if (m_softDescriptorLimit > 0) {
        struct rlimit limit {};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
            limit.rlim_cur = rlim_t(m_softDescriptorLimit);
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    }
    // SIGXFSZ is left as the suite has it (its default): the program must
    // ignore it itself.
    if (m_fileSizeLimit >= 0) {
        rlimit limit = {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(m_fileSizeLimit);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
}
