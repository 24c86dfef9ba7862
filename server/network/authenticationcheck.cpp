#include "server/network/authenticationcheck.h"

#include "server/network/clientsocket.h"
#include "server/network/iocontroller.h"

bool AuthenticationCheck::checkAnswer(IOController *controller, quint64 clientId,
                                      const char *response16)
{
    if (controller == nullptr)
        return false;
    const std::shared_ptr<ClientSocket> client = controller->findClient(clientId);
    // Ending already (a wrong answer before, or its terminal gone): its
    // removal is on its way, and a later answer changes nothing.
    if (!client || client->isEnding())
        return false;
    if (client->checkAuthAnswer(response16) == ClientSocket::HandshakeState::Passed)
        return true;
    // Ended, not removed here: removing joins the receive thread, which may
    // be waiting on the database for a later frame of this same terminal
    // while every other terminal's handler waits behind this one.
    controller->endClient(clientId);
    return false;
}
