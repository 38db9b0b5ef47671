#pragma once
// One running instance per user: the first start serves a local socket, later starts hand it the
// files they were given, ask it to show its window, and end.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // serverName is a socket path; the default lies in the user's runtime folder.
    explicit SingleInstance(const QString& serverName = defaultServerName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultServerName();

    // May run before the application object exists. True when another instance answered; it has
    // been handed the files (absolute names, kept bytes included) and asked to show itself, and this
    // process should end.
    bool askRunningToShow(const QStringList& files = {});

    // Needs the application object. Serves the name from now on; false when the socket could not be
    // made (the program then runs unguarded rather than not at all).
    bool listen();

    // The files later starts handed over, oldest first, cleared by the taking. They wait here until
    // someone takes them: a start during the login is served once the window exists.
    QStringList takeRequestedFiles();

signals:
    void showRequested();
    // Some files wait to be taken; follows the request's showRequested.
    void openRequested();

private:
    void releaseStartLock();
    void acceptConnection();

    QString serverName;
    // Held from the check to the listen so that two starts at once cannot both become the first.
    QLockFile startLock;
    QLocalServer* server = nullptr;
    QStringList requested;
};
