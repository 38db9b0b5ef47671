/*
 * Tests a guard that lets only one program instance run, using a local socket. The first
 * SingleInstance finds nobody listening and then listens on a path inside a temporary directory.
 * Later instances with the same path connect to it and ask it to show, optionally passing file
 * names. The listener reports these requests through showRequested and openRequested, and it
 * queues the files until takeRequestedFiles collects them. Further tests check that a leftover
 * socket file with no listener does not block a new start, and that other text on the socket is
 * not taken as a request.
 */
#include "platform/SingleInstance.h"
#include "shell/RawFileNames.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // All four slots share this one path inside a single temporary directory; each slot's
    // instances are locals, so they are destroyed before the next slot starts.
    QString socketPath() const { return dir.filePath(QStringLiteral("MORVANE")); }

private slots:
    void secondStartIsToldAndFirstShows();
    void filesReachTheRunningInstance();
    void staleSocketDoesNotBlock();
    void otherTextDoesNotShow();
};

void TestSingleInstance::secondStartIsToldAndFirstShows() {
    SingleInstance first(socketPath());
    // Before anyone listens, asking must report false, since no connection can be made.
    QVERIFY(!first.askRunningToShow());
    QVERIFY(first.listen());
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    SingleInstance second(socketPath());
    QVERIFY(second.askRunningToShow());
    // wait returns as soon as the signal arrives; 30000 ms is only an upper bound.
    QVERIFY(shown.wait(30000));
    QCOMPARE(shown.count(), 1);
}

// Names keep every byte (one not UTF-8, one with a line break) and wait until taken, so that starts
// during the login are served later; two starts add up in order.
void TestSingleInstance::filesReachTheRunningInstance() {
    SingleInstance first(socketPath());
    QVERIFY(first.listen());
    QSignalSpy opened(&first, &SingleInstance::openRequested);
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    const QStringList one{DecodeFileName("/photos/caf\xe9.jpg"), QStringLiteral("/photos/两\n行.png")};
    const QStringList two{QStringLiteral("/photos/folder")};
    // A temporary instance is enough to send a request: it connects and asks but never listens.
    QVERIFY(SingleInstance(socketPath()).askRunningToShow(one));
    QVERIFY(opened.wait(30000));
    QVERIFY(SingleInstance(socketPath()).askRunningToShow(two));
    QVERIFY(opened.wait(30000));
    // Each request that carries files also counts as a show, so two sends give two shows.
    QCOMPARE(shown.count(), 2);
    const QStringList taken = first.takeRequestedFiles();
    // Files from separate requests accumulate in arrival order: all of one, then two.
    QCOMPARE(taken, one + two);
    QCOMPARE(EncodeFileName(taken.first()), QByteArray("/photos/caf\xe9.jpg"));
    // Taking empties the queue, so a second take finds nothing.
    QVERIFY(first.takeRequestedFiles().isEmpty());

    // A bare show carries no files.
    QVERIFY(SingleInstance(socketPath()).askRunningToShow());
    QVERIFY(shown.wait(30000));
    // openRequested stays at 2 after the bare show, so a request without files does not emit it.
    QCOMPARE(opened.count(), 2);
}

void TestSingleInstance::staleSocketDoesNotBlock() {
    // What a killed instance leaves behind: a bound socket file nobody listens on.
    const QByteArray path = QFile::encodeName(socketPath());
    // The socket is bound but never put into listening, and it is closed without unlinking, so
    // connections to the file are refused.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // qstrncpy stops at the size of sun_path and always writes a terminator.
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    QVERIFY(QFile::exists(socketPath()));

    SingleInstance next(socketPath());
    // A refused connection counts as no running instance, not as an error.
    QVERIFY(!next.askRunningToShow());
    // Listening must succeed even though a file already sits at the path.
    QVERIFY(next.listen());
    QSignalSpy shown(&next, &SingleInstance::showRequested);
    QVERIFY(SingleInstance(socketPath()).askRunningToShow());
    QVERIFY(shown.wait(30000));
}

void TestSingleInstance::otherTextDoesNotShow() {
    SingleInstance first(socketPath());
    QVERIFY(!first.askRunningToShow());
    QVERIFY(first.listen());
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    QLocalSocket stranger;
    stranger.connectToServer(socketPath());
    QVERIFY(stranger.waitForConnected(1000));
    // This line is not a show request; the newline ends it.
    stranger.write("quit\n");
    QVERIFY(stranger.waitForBytesWritten(1000));
    stranger.disconnectFromServer();
    // Nothing is expected to arrive, so the test can only wait a fixed 200 ms and then check that
    // no signal came.
    QTest::qWait(200);
    QCOMPARE(shown.count(), 0);
}

// A core application without a GUI gives the event loop that the local sockets and
// QSignalSpy::wait need.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
