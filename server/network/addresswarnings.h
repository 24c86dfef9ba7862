#ifndef SERVER_NETWORK_ADDRESSWARNINGS_H
#define SERVER_NETWORK_ADDRESSWARNINGS_H

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <mutex>

// Warnings about what one terminal address did (a bound it passed, a
// connection closed for it): at most one a minute for each address, so
// that a machine that keeps passing a bound cannot fill the log. The one
// logged after a pause says how many were left out meanwhile.
// Thread-safe.
class AddressWarnings
{
public:
    static constexpr std::int64_t INTERVAL_MS = 60000;
    // Milliseconds of a steady clock; suites inject their own.
    using Clock = std::function<std::int64_t()>;

    explicit AddressWarnings(Clock nowMs = Clock());

    // Whether a warning about `address` is to be logged now. When it is,
    // `leftOut` is the number not logged since the last one. A connection
    // whose address is not known ("") counts as an address of its own.
    bool take(const QString &address, quint64 clientId, int *leftOut);

    // " (N more for this address not logged since its last warning)", or
    // nothing when none was left out: the end of the line logged.
    static QString leftOutText(int leftOut);

private:
    struct Last
    {
        std::int64_t atMs = 0;
        int leftOut = 0;
    };

    Clock m_nowMs;
    std::mutex m_lock;
    QHash<QString, Last> m_last;
};

#endif // SERVER_NETWORK_ADDRESSWARNINGS_H
