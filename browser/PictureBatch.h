#pragma once
// A command over many pictures, run a step at a time from the event loop so that the window keeps
// painting and can show how far it has come. Each step handles pictures for a few tens of
// milliseconds inside one transaction, so a thousand pictures cost a few dozen file syncs rather
// than a thousand. A step that fails is rolled back and ends the run; the steps before it stay.

#include "store/DbConnection.h"

#include <QList>
#include <QObject>

#include <functional>

class PictureBatch : public QObject {
    Q_OBJECT
public:
    // Handles one picture and returns the IDs whose items leave the list (the picture, its links,
    // or none). Throws DbError.
    using Action = std::function<QList<int>(int id)>;

    PictureBatch(DbConnection& conn, const QList<int>& ids, Action action, QObject* parent = nullptr);

    // Runs the first step once the caller is back in the event loop.
    void Start();
    // Ends the run after the step in hand.
    void Stop() { stopped_ = true; }

    bool Finished() const { return finished_; }
    // Pictures handled and committed.
    int Done() const { return done_; }
    int Total() const { return int(ids_.size()); }
    // Items to take out of the list: those of the committed steps.
    const QList<int>& Removed() const { return removed_; }
    // Why the run ended early; empty when it went through.
    const QString& Error() const { return error_; }

signals:
    void progress(int done, int total);
    void finished();

private:
    void step();
    void finish();

    DbConnection& conn_;
    const QList<int> ids_;
    Action action_;
    int done_ = 0;
    // How long the next step works before it commits.
    qint64 stepMs_;
    QList<int> removed_;
    QString error_;
    bool stopped_ = false;
    bool finished_ = false;
};
