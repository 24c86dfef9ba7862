/*
 * Limits warnings to one per address in each INTERVAL_MS: under a lock, take() keeps for each key
 * the time of its last logged warning and how many were skipped since, and hands that count back
 * when the next one may be logged.
 */
#include "server/network/addresswarnings.h"

#include "platform/steadyclock.h"

namespace {
// Past this many addresses, those quiet for a minute are forgotten: a port
// scan from many addresses leaves no lasting memory behind.
const int FORGET_ABOVE = 4096;
} // namespace

AddressWarnings::AddressWarnings(Clock nowMs)
    : m_nowMs(nowMs ? std::move(nowMs) : Clock([] { return SteadyClock::nowMs(); }))
{
}

bool AddressWarnings::take(const QString &address, quint64 clientId, int *leftOut)
{
    // With no address known, the client id becomes the key, so unknown connections are not lumped
    // into one.
    const QString key = address.isEmpty() ? QStringLiteral("client %1").arg(clientId) : address;
    const std::int64_t nowMs = m_nowMs();
    const std::lock_guard<std::mutex> locker(m_lock);
    const auto found = m_last.find(key);
    if (found != m_last.end() && nowMs - found->atMs < INTERVAL_MS) {
        ++found->leftOut;
        return false;
    }
    *leftOut = found == m_last.end() ? 0 : found->leftOut;
    // Pruning runs only when a warning is logged with over 4096 keys held; the current key is then
    // reinserted with its count back at zero.
    if (m_last.size() > FORGET_ABOVE) {
        for (auto it = m_last.begin(); it != m_last.end();)
            it = nowMs - it->atMs >= INTERVAL_MS ? m_last.erase(it) : std::next(it);
    }
    m_last.insert(key, Last{nowMs, 0});
    return true;
}

QString AddressWarnings::leftOutText(int leftOut)
{
    if (leftOut <= 0)
        return QString();
    return QStringLiteral(" (%1 more for this address not logged since its last warning)").arg(leftOut);
}
