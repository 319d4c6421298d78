/*
 * Sends one message at a time through Logger and checks what reaches Qt's message handler. Each
 * data row picks a call by number, a capturing handler stores what arrives in a shared list, and
 * the test compares the single entry with the row. The handler is process-wide, so it is swapped
 * in just around the call.
 */
#include "core/paths/logger.h"

#include "testmain.h"

using OB::Logger;

namespace {

struct Record
{
    QtMsgType type;
    QString category;
    bool hasFile;
    QString message;
};

// A message handler is a plain function without state of its own, so the list lives in a static.
QList<Record>& records()
{
    static QList<Record> list;
    return list;
}

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    records().append({type, QString::fromUtf8(context.category), context.file != nullptr, message});
}

}

class TestLogger : public QObject
{
    Q_OBJECT

private slots:
    void messages_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");

        // The quotes must arrive bare: QDebug by default would print this string wrapped in
        // quotes, with the inner ones escaped.
        QTest::newRow("warning text") << 0 << int(QtWarningMsg) << "Disk \"x\" gone";
        QTest::newRow("warning literal") << 1 << int(QtWarningMsg) << "plain";
        QTest::newRow("text") << 2 << int(QtInfoMsg) << "All settings have been reset.";
        QTest::newRow("literal") << 3 << int(QtInfoMsg) << "literal";
        QTest::newRow("text and number") << 4 << int(QtInfoMsg) << "Count = QVariant(int, 5)";
        QTest::newRow("text and text") << 5 << int(QtInfoMsg) << "Name = QVariant(QString, a b)";
        QTest::newRow("value alone") << 6 << int(QtInfoMsg) << "QVariant(bool, true)";
    }

    void messages()
    {
        QFETCH(int, call);
        QFETCH(int, type);
        QFETCH(QString, message);

        records().clear();
        QtMessageHandler previous = qInstallMessageHandler(recordMessage);
        switch (call) {
        case 0: Logger::warning(QStringLiteral("Disk \"x\" gone")); break;
        case 1: Logger::warning("plain"); break;
        case 2: Logger::write(QStringLiteral("All settings have been reset.")); break;
        case 3: Logger::write("literal"); break;
        case 4: Logger::write(QStringLiteral("Count"), 5); break;
        case 5: Logger::write(QStringLiteral("Name"), QStringLiteral("a b")); break;
        case 6: Logger::write(QVariant(true)); break;
        }
        // Put back before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the recorder installed.
        qInstallMessageHandler(previous);

        // Also guards first() below, which needs a non-empty list.
        QCOMPARE(records().size(), 1);
        const Record r = records().first();
        QCOMPARE(int(r.type), type);
        QCOMPARE(r.message, message);
        QCOMPARE(r.category, QStringLiteral("default"));
        QVERIFY(!r.hasFile);
    }
};

OB_TEST_MAIN(TestLogger)
#include "tst_logger.moc"
