/*
 * Reads ORV_FAULT_POINT once into a fault kind, a statement name and a call count, and hands back
 * that fault when the named statement reaches its count. The text before the first '@' picks the
 * kind, and unknown text leaves None. A trailing '#n' after the last '#' sets the count; one that
 * fails to parse or is below 1 disables the fault.
 */
#include "connection/faultpoint.h"

#include <QByteArray>

#include <atomic>
#include <csignal>

namespace {

struct Setting
{
    FaultPoint::Fault fault = FaultPoint::None;
    QByteArray statement;
    int at = 1;
};

Setting readSetting()
{
    Setting setting;
    const QByteArray text = qgetenv("ORV_FAULT_POINT");
    const int at = text.indexOf('@');
    if (at < 0)
        return setting;
    const QByteArray fault = text.left(at);
    if (fault == "kill-before")
        setting.fault = FaultPoint::KillBefore;
    else if (fault == "kill-after")
        setting.fault = FaultPoint::KillAfter;
    else if (fault == "lose-reply")
        setting.fault = FaultPoint::LoseReply;
    else if (fault == "lose-commit")
        setting.fault = FaultPoint::LoseCommit;
    else if (fault == "fail")
        setting.fault = FaultPoint::Fail;
    setting.statement = text.mid(at + 1);
    const int count = setting.statement.lastIndexOf('#');
    if (count >= 0) {
        bool ok = false;
        setting.at = setting.statement.mid(count + 1).toInt(&ok);
        setting.statement.truncate(count);
        if (!ok || setting.at < 1)
            setting.fault = FaultPoint::None;
    }
    return setting;
}

const Setting &setting()
{
    static const Setting read = readSetting();
    return read;
}

std::atomic<int> s_seen{0};

} // namespace

FaultPoint::Fault FaultPoint::take(const char *name)
{
    const Setting &set = setting();
    // Only calls naming the set statement advance s_seen, so '#3' fires on the third such call and
    // never again.
    if (set.fault == None || set.statement != name || ++s_seen != set.at)
        return None;
    return set.fault;
}

void FaultPoint::killIf(Fault fault, Fault kill)
{
    if (fault == kill)
        std::raise(SIGKILL);
}
