#ifndef SERVER_NETWORK_AUTHENTICATIONCHECK_H
#define SERVER_NETWORK_AUTHENTICATIONCHECK_H

#include <QtGlobal>

class IOController;

// The server's check of a terminal's handshake answer, for the listener that
// receives AuthenStateTwo events from the input hub (the business
// controller's handleAuthenStateTwo).
class AuthenticationCheck
{
public:
    // Looks the connection up by id and has it check the answer; a
    // connection whose answer differs from its expected response (or that
    // has none yet) is ended at once (nothing more is sent to it) and
    // removed and destroyed on the handler-queue thread once its receive
    // thread has ended. An id no longer registered, or a connection already
    // ending (e.g. a second answer after a wrong one), is ignored. True when
    // the answer matched.
    static bool checkAnswer(IOController *controller, quint64 clientId, const char *response16);

    AuthenticationCheck() = delete;
};

#endif // SERVER_NETWORK_AUTHENTICATIONCHECK_H
