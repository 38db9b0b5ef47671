// Titles turned into file names that stay inside the export folder.

#include "store/SafeFileName.h"

#include <QTest>

class TestSafeFileName : public QObject {
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void longTitleIsCut();
};

// Separators, control characters and characters refused on Windows each become "_". Leading and
// trailing dots and blanks are stripped, and a name left empty becomes "_".
void TestSafeFileName::names_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "风景 2020"
                           << "风景 2020";
    QTest::newRow("parent") << ".."
                            << "_";
    // Slashes become "_" first, giving ".._.._x", then the leading dots are stripped, giving
    // "_.._x".
    QTest::newRow("climb") << "../../x"
                           << "_.._x";
    QTest::newRow("absolute") << "/etc/passwd"
                              << "_etc_passwd";
    QTest::newRow("backslash") << "a\\b"
                               << "a_b";
    // The newline, the tab and DEL are each replaced, one "_" apiece.
    QTest::newRow("control") << QString("a\nb\tc") + QChar(0x7f) << "a_b_c_";
    QTest::newRow("hidden") << ".bashrc"
                            << "bashrc";
    QTest::newRow("dots and blanks around") << " . x. "
                                            << "x";
    // Empty input and input that strips down to nothing both give "_", so the result is never
    // empty.
    QTest::newRow("empty") << ""
                           << "_";
    QTest::newRow("only blanks") << "   "
                                 << "_";
    QTest::newRow("windows refused") << "a:b*c?\"<>|"
                                     << "a_b_c_____";
    // The right-to-left override is replaced, so the name cannot be shown with its text reversed.
    QTest::newRow("direction override") << QString("abc") + QChar(0x202e) + "gpj.exe"
                                        << "abc_gpj.exe";
}

void TestSafeFileName::names() {
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(SafeFileName(title), name);
}

void TestSafeFileName::longTitleIsCut() {
    // 300 CJK characters at 3 UTF-8 bytes each make 900 bytes, plus a 4-byte emoji that takes two
    // UTF-16 units.
    const QString name = SafeFileName(QString(300, QChar(0x56fe)) + QString::fromUcs4(U"😀"));
    // The limit is counted in UTF-8 bytes, not in characters.
    QVERIFY(name.toUtf8().size() <= 180);
    QVERIFY(name.size() > 10);
    // The cut must never leave half of a surrogate pair at the end.
    QVERIFY(!name.back().isHighSurrogate());
}

QTEST_GUILESS_MAIN(TestSafeFileName)
#include "TestSafeFileName.moc"
