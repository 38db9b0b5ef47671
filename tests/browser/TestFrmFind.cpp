// The find dialog from the keyboard: it opens ready for the title, and Enter runs the search.

#include "browser/UnitFrmFind.h"

#include <QLineEdit>
#include <QTimer>
#include <QtTest>

class TestFrmFind : public QObject {
    Q_OBJECT

private slots:
    void typedTitleAndEnterAccept() {
        TFrmFind dialog;
        QTimer::singleShot(0, &dialog, [&] {
            QWidget* typedInto = dialog.focusWidget();
            QTest::keyClicks(typedInto, "rose");
            QTest::keyClick(typedInto, Qt::Key_Return);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.Fields().texts[5], QStringLiteral("rose"));
    }
};

QTEST_MAIN(TestFrmFind)
#include "TestFrmFind.moc"
