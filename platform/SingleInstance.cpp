#include "platform/SingleInstance.h"

#include "shell/RawFileNames.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <utility>

namespace {
const QByteArray ShowRequest = "show\n";
// One line per file: a name's bytes may hold a line break, and need not be UTF-8.
const QByteArray OpenRequest = "open ";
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

bool SingleInstance::askRunningToShow(const QStringList& files) {
    // A start that cannot get the lock in time goes on alone rather than hang.
    startLock.tryLock(StartLockTimeoutMs);

    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(AnswerTimeoutMs))
        return false; // nobody serves the name; a socket file left by a crash is cleared in listen()
    for (const QString& file : files)
        socket.write(OpenRequest + EncodeFileName(file).toBase64() + '\n');
    socket.write(ShowRequest);
    // No event loop runs yet: a long list leaves the buffer only while this waits for it.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(AnswerTimeoutMs)) {
    }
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
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, pending = QStringList()]() mutable {
            while (socket->canReadLine()) {
                const QByteArray line = socket->readLine();
                if (line.startsWith(OpenRequest) && line.endsWith('\n')) {
                    pending << DecodeFileName(QByteArray::fromBase64(line.mid(OpenRequest.size()).chopped(1)));
                } else if (line == ShowRequest) {
                    // Files arrive before the show, so that a start counts only once it is complete.
                    requested += std::exchange(pending, {});
                    emit showRequested();
                    if (!requested.isEmpty()) emit openRequested();
                }
            }
        });
    }
}

QStringList SingleInstance::takeRequestedFiles() {
    return std::exchange(requested, {});
}
