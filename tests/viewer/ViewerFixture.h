#pragma once
// The main window with its list filled, and a viewer opened on the focused item.

#include "pictureview/PictureView.h"
#include "tests/browser/MainWindowFixture.h"
#include "viewer/UnitFrmView.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <functional>

#include <optional>

// Blue with a red block at the top-left corner, so turns and flips show.
inline QImage Marked(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, 40, 40, Qt::red);
    return image;
}

// Answers the modal dialog the next command opens, once its own event loop runs.
template <class Dialog> void AnswerDialog(std::function<void(Dialog&)> answer) {
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) qFatal("no dialog open");
        answer(*dialog);
    });
}

struct Viewer {
    ShownMainWindow main;
    std::optional<TFrmView> view;

    explicit Viewer(int focus = 0) {
        main.form.SelectItem(focus);
        open();
    }
    void open() {
        view.emplace(main.form);
        view->resize(640, 480);
        view->show();
        if (!QTest::qWaitForWindowExposed(&*view)) qFatal("viewer not exposed");
        waitShown();
    }
    void waitShown() {
        if (!QTest::qWaitFor([&] { return !view->ImageEnView1->State().IsEmpty() || !view->HasItem(); },
                             10000))
            qFatal("picture not shown");
    }
    QString panel(int i) const { return view->StatusPanels[size_t(i)]->text(); }
    QString title() const { return panel(1); }
    void key(Qt::Key k) { QTest::keyClick(view->ImageEnView1->viewport(), k); }
    QImage shown() { return view->WorkingCopy(); }
};
