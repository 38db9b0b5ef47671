#include "platform/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
const QByteArray ShowRequest = "show\n";
constexpr int AnswerTimeoutMs = 1000;
constexpr int StartLockTimeoutMs = 5000;
} // namespace

SingleInstance::SingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent), serverName(serverName), startLock(serverName + QStringLiteral(".lock")) {}

SingleInstance::~SingleInstance() {
    releaseStartLock();
}

QString SingleInstance::defaultServerName() {
    // The runtime folder is private to the user, so each user gets an instance of their own.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/MORVANE");
}

bool SingleInstance::askRunningToShow() {
    // A start that cannot get the lock in time goes on alone rather than hang.
    startLock.tryLock(StartLockTimeoutMs);

    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(AnswerTimeoutMs))
        return false; // nobody serves the name; a socket file left by a crash is cleared in listen()
    socket.write(ShowRequest);
    socket.waitForBytesWritten(AnswerTimeoutMs);
    socket.disconnectFromServer();
    releaseStartLock();
    return true;
}

bool SingleInstance::listen() {
    server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    // Nobody answered, so a socket file still there belongs to a dead instance.
    QLocalServer::removeServer(serverName);
    const bool listening = server->listen(serverName);
    releaseStartLock();
    return listening;
}

void SingleInstance::releaseStartLock() {
    if (startLock.isLocked()) startLock.unlock();
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine())
                if (socket->readLine() == ShowRequest) emit showRequested();
        });
    }
}
