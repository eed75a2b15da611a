/*
 * Checks how one stored ledger row becomes display cells for points, charge and payment, plus a
 * numeric amount. The rows are built in memory, so no database is needed. The type decides which
 * money column is filled, while the stored amount decides the cell's text, its colour and whether
 * it is shown at all.
 */
#include "services/discipline_ledger.h"

#include <QTest>

using discipline::Cell;

namespace {

const QString orange = QStringLiteral("#e67e22");
const QString green = QStringLiteral("#27ae60");
const QString red = QStringLiteral("#c0392b");

// Date and note are fixed and okul_no is null, since the tests vary only the type, the amounts and
// the name.
sql::Row ledger_row(const QString& type, const QVariant& xp, const QVariant& tl, const QVariant& ad = {},
                    const QVariant& soyad = {}) {
    // Built once and shared by the rows of every call; the values below must keep this order.
    static const auto names = std::make_shared<const QStringList>(QStringList{
        "islem_tarihi", "islem_tipi", "aciklama", "xp_degeri", "tl_degeri", "ad", "soyad", "okul_no"});
    return sql::Row(names, {QStringLiteral("2024-03-05 14:07:09"), type, QStringLiteral("not"), xp, tl, ad,
                            soyad, QVariant()});
}

} // namespace

// Lets a Cell travel through QVariant, which is how QtTest stores the columns of a data table.
Q_DECLARE_METATYPE(Cell)

class TestDisciplineLedger : public QObject {
    Q_OBJECT

private slots:
    void cells_follow_type_and_amount_data();
    void cells_follow_type_and_amount();
    void student_name_trims_missing_parts();
};

void TestDisciplineLedger::cells_follow_type_and_amount_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("xp");
    QTest::addColumn<QVariant>("tl");
    QTest::addColumn<Cell>("xp_cell");
    QTest::addColumn<Cell>("charge");
    QTest::addColumn<Cell>("payment");
    QTest::addColumn<double>("amount");
    // An empty cell shows a dash and has no colour.
    const Cell none{QStringLiteral("-"), {}};
    QTest::newRow("payment") << "Ödeme Alındı" << QVariant(0) << QVariant(25.0) << none << none
                             << Cell{"25.0 TL", green} << 25.0;
    QTest::newRow("late fine") << "Otomatik Ceza" << QVariant(0) << QVariant(3.5) << none
                               << Cell{"+3.5 TL", orange} << none << 3.5;
    // A joined type with cash in it counts as a payment: its money is green and unsigned, whereas
    // a charge is orange with a plus sign.
    QTest::newRow("joined steps with cash") << "Ödeme Alındı + XP Silindi" << QVariant(120) << QVariant(0.75)
                                            << Cell{"-120 XP", red} << none << Cell{"0.75 TL", green} << 0.75;
    QTest::newRow("all steps count as payment")
        << "Toplu Disiplin/Tahsilat İşlemi" << QVariant(5) << QVariant(12.5) << Cell{"-5 XP", red} << none
        << Cell{"12.5 TL", green} << 12.5;
    QTest::newRow("pardon") << "Cezalar Affedildi" << QVariant(0) << QVariant(0.0) << none << none << none
                            << 0.0;
    // Only the display hides the sum: the amount still carries -4.0. The null XP value gives a
    // dash, just as 0 does.
    QTest::newRow("negative amount never shown")
        << "Otomatik Ceza" << QVariant() << QVariant(-4.0) << none << none << none << -4.0;
    QTest::newRow("amount stored as text") << "Kayıp Kitap Bedeli" << QVariant(0) << QVariant("7") << none
                                           << Cell{"+7.0 TL", orange} << none << 7.0;
    // The raw text is shown without sign, unit or colour, so the entry stays visible while adding
    // nothing to a sum.
    QTest::newRow("unreadable amount shows its text, counts 0")
        << "Kayıp Kitap Bedeli" << QVariant(0) << QVariant("on lira") << none << Cell{"on lira", {}} << none
        << 0.0;
}

void TestDisciplineLedger::cells_follow_type_and_amount() {
    QFETCH(QString, type);
    QFETCH(QVariant, xp);
    QFETCH(QVariant, tl);
    QFETCH(Cell, xp_cell);
    QFETCH(Cell, charge);
    QFETCH(Cell, payment);
    QFETCH(double, amount);
    const discipline::LedgerLine line = discipline::ledger_line(ledger_row(type, xp, tl));
    QCOMPARE(line.xp_cell, xp_cell);
    QCOMPARE(line.charge_cell, charge);
    QCOMPARE(line.payment_cell, payment);
    QCOMPARE(line.amount, amount);
}

void TestDisciplineLedger::student_name_trims_missing_parts() {
    // With the surname null, no space may trail after the first name; with both null, the name is
    // empty.
    QCOMPARE(discipline::ledger_line(ledger_row("Otomatik Ceza", 0, 1.0, "Ayşe", QVariant())).ad_soyad,
             QStringLiteral("Ayşe"));
    QCOMPARE(discipline::ledger_line(ledger_row("Otomatik Ceza", 0, 1.0)).ad_soyad, QString());
}

QTEST_GUILESS_MAIN(TestDisciplineLedger)
#include "tst_discipline_ledger.moc"
