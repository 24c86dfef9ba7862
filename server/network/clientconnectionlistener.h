#ifndef SERVER_NETWORK_CLIENTCONNECTIONLISTENER_H
#define SERVER_NETWORK_CLIENTCONNECTIONLISTENER_H

#include <QString>
#include <QtGlobal>

class BaseMessage;

// What the listener tells the terminal business logic about connections, so
// that each terminal can have resources of its own (its database connection,
// once it asks for something) for no longer than it is registered. Set with
// IOController::setClientConnectionListener before the listener starts.
class ClientConnectionListener
{
public:
    // On the listener thread, after the connection is registered and before
    // its client thread starts: nothing from the terminal has been read yet,
    // so its first message finds whatever is set up here. Must not wait (on
    // the database, say): the next accept waits for it. `peerAddress` is the
    // terminal's numeric network address, as ClientSocket::peerAddress.
    virtual void onClientAccepted(quint64 clientId, const QString &peerAddress) = 0;
    // On the connection's receive thread, for each message just before its
    // handler is queued: what the terminal told is kept here (whatever holds
    // the queue, or if the handler never runs), and what the handler will
    // need and takes long to set up (the terminal's database session) is set
    // up here, holding up this terminal only, never the handler queue.
    // What it made of the message: the token of what was kept (0 when
    // nothing was), which goes with the handler through the queue; or that
    // the connection must end instead (it holds more than its share of what
    // is kept), its message not queued.
    struct Arrival
    {
        quint64 token = 0;
        bool accepted = true;
    };
    virtual Arrival onMessageArriving(quint64 clientId, const BaseMessage &message) = 0;
    // On the handler-queue thread, just before each handler runs: the token
    // its message got at its arrival. A handler dropped from the queue (its
    // connection closed) never comes here: onClientRemoved follows.
    virtual void onHandlerStarting(quint64 clientId, quint64 token) = 0;
    // After the connection has left the registry and been destroyed: its
    // terminal went away, answered the handshake wrongly, stopped reading, or
    // removeClient was called. On the thread that removed it (the
    // handler-queue thread, or the caller of removeClient). Not called for
    // the connections the controller's destructor closes.
    virtual void onClientRemoved(quint64 clientId) = 0;

protected:
    ~ClientConnectionListener() = default;
};

#endif // SERVER_NETWORK_CLIENTCONNECTIONLISTENER_H
