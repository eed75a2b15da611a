/*
 * Takes a table away from an open database and checks that five service calls answer with their
 * short message while the engine's own reason reaches the log. A data row names the table to drop
 * and the message to expect, and its tag also picks the operation to run from a static map. The
 * drop goes through a second connection after the services' connection is open, and log capture
 * starts once that is done, so only the service call itself is recorded.
 */
#include "core/app_log_channel.h"
#include "services/book_service.h"
#include "services/student_service.h"
#include "support/temp_database.h"

#include <QTest>

#include <functional>

namespace {

using Operation = std::function<ServiceResult(DatabaseManager&)>;

// The operations that answer a database failure with a plain message, by row name.
const QMap<QString, Operation>& operations() {
    // The keys must equal the row tags letter for letter. value() gives an empty std::function for
    // an unknown tag, and calling that throws std::bad_function_call, so a new data row needs an
    // entry here too.
    static const QMap<QString, Operation> table = {
        {QStringLiteral("book list"),
         [](DatabaseManager& db) {
             return BookService(db).list_all_books();
         }},
        {QStringLiteral("book search"),
         [](DatabaseManager& db) {
             return BookService(db).search_books(QStringLiteral("a"), QString());
         }},
        {QStringLiteral("student list"),
         [](DatabaseManager& db) {
             return StudentService(db).list_all_students();
         }},
        {QStringLiteral("student search"),
         [](DatabaseManager& db) {
             return StudentService(db).search_students(QStringLiteral("a"), QString());
         }},
        {QStringLiteral("student report"),
         [](DatabaseManager& db) {
             // Number 101 is the student inserted before the drop, and this row drops only
             // Odunc_Islemleri, so the student is still there when the report fails.
             return StudentService(db).get_student_books_report(QStringLiteral("101"));
         }},
    };
    return table;
}

} // namespace

// A service that shows the user only "Liste hatası." and the like records the engine's own
// reason on the program's log first.
class TestFailureCauses : public QObject {
    Q_OBJECT

private slots:
    void cause_is_logged_and_the_message_kept_data();
    void cause_is_logged_and_the_message_kept();
};

void TestFailureCauses::cause_is_logged_and_the_message_kept_data() {
    QTest::addColumn<QString>("dropped_table");
    QTest::addColumn<QString>("message");
    QTest::newRow("book list") << "Kitaplar"
                               << "Liste hatası.";
    QTest::newRow("book search") << "Kitaplar"
                                 << "Arama hatası.";
    QTest::newRow("student list") << "Ogrenciler"
                                  << "Liste yüklenirken hata oluştu.";
    QTest::newRow("student search") << "Ogrenciler"
                                    << "Arama hatası.";
    QTest::newRow("student report") << "Odunc_Islemleri"
                                    << "Rapor hatası.";
}

void TestFailureCauses::cause_is_logged_and_the_message_kept() {
    QFETCH(QString, dropped_table);
    QFETCH(QString, message);
    test::TempDatabase temp;
    const auto db = temp.open();
    {
        // Another connection to the file takes the table away under the open database.
        sql::Connection other = temp.open_raw();
        other.execute(QStringLiteral("INSERT INTO Ogrenciler (okul_no, okul_birimi, ad, soyad, sinif) "
                                     "VALUES ('101', 'Genel', 'Ayşe', 'Kaya', '7-A')"));
        other.commit();
        // A table name cannot be bound as a parameter, so it is joined into the statement.
        other.execute(QStringLiteral("DROP TABLE ") + dropped_table);
        other.close();
    }

    core::AppLogCapture log;
    const ServiceResult r = operations().value(QString::fromUtf8(QTest::currentDataTag()))(*db);
    QVERIFY(!r.success);
    QCOMPARE(r.code, result_code::DB_ERROR);
    QCOMPARE(r.message, message);
    QCOMPARE(log.messages(), QStringList{message});
    // value(0) gives an empty string when no cause was logged, so a missing cause fails this check
    // instead of reading past the end of the list.
    QVERIFY2(log.causes().value(0).contains(QStringLiteral("no such table: ") + dropped_table),
             qPrintable(log.causes().value(0)));
}

QTEST_GUILESS_MAIN(TestFailureCauses)
#include "tst_failure_causes.moc"
