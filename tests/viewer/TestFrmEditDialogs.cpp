// The colour and effect dialogs: live preview behind the lock box, OK runs the page's operation on
// the whole picture (in the selection), cancel hands nothing back.

#include "imaging/ColorAdjust.h"
#include "viewer/UnitFrmColor.h"
#include "viewer/UnitFrmEffect.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace {
QImage Pattern() {
    QImage image(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y, (x + y) % 256));
    return image;
}

// The number boxes of the shown page, in their order.
QList<QSpinBox*> Boxes(QDialog& dialog) {
    return dialog.findChild<QTabWidget*>()->currentWidget()->findChildren<QSpinBox*>();
}

QImage ResultPreview(QDialog& dialog) {
    return dialog.findChild<QLabel*>("after")->pixmap().toImage();
}

void ShowPage(QDialog& dialog, const QString& title) {
    auto* tabs = dialog.findChild<QTabWidget*>();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == title) tabs->setCurrentIndex(i);
}
} // namespace

class TestFrmEditDialogs : public QObject {
    Q_OBJECT
private slots:
    void previewFollowsTheLockBox();
    void okRunsThePageInTheSelection();
    void effectPagesAndCancel();
};

void TestFrmEditDialogs::previewFollowsTheLockBox() {
    TFrmColor dialog(Pattern(), QImage(), false);
    ShowPage(dialog, "RGB");
    const QImage before = ResultPreview(dialog);
    Boxes(dialog).at(0)->setValue(120);
    QCOMPARE(ResultPreview(dialog), before); // not locked: no live preview
    dialog.findChild<QCheckBox*>()->setChecked(true);
    QVERIFY(ResultPreview(dialog) != before);
    const QImage red = ResultPreview(dialog);
    Boxes(dialog).at(1)->setValue(-100);
    QVERIFY(ResultPreview(dialog) != red); // locked: every change shows
    QVERIFY(dialog.LockPreview());
}

void TestFrmEditDialogs::okRunsThePageInTheSelection() {
    QImage mask(300, 200, QImage::Format_Grayscale8);
    mask.fill(0);
    for (int y = 10; y < 20; ++y)
        memset(mask.scanLine(y) + 10, 255, 10);
    TFrmColor dialog(Pattern(), mask, true);
    ShowPage(dialog, "RGB");
    Boxes(dialog).at(2)->setValue(-50);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Result(), AdjustRgb(Pattern(), 0, 0, -50, mask));
    QCOMPARE(dialog.Result().pixel(0, 0), Pattern().pixel(0, 0));
}

void TestFrmEditDialogs::effectPagesAndCancel() {
    TFrmEffect dialog(Pattern(), QImage(), true);
    const QStringList expected{"自定义滤镜", "凹凸贴图", "透镜", "波浪", "形态滤镜", "旋转"};
    auto* tabs = dialog.findChild<QTabWidget*>();
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    QCOMPARE(titles, expected);
    ShowPage(dialog, "旋转");
    Boxes(dialog).at(0)->setValue(90);
    dialog.reject();
    QVERIFY(dialog.Result().isNull());
    dialog.accept();
    QCOMPARE(dialog.Result().size(), QSize(200, 300));
}

QTEST_MAIN(TestFrmEditDialogs)
#include "TestFrmEditDialogs.moc"
