// Student register: a student is the pair (school unit, school number); students are archived,
// never removed, and every lookup here sees active students only.
#include "db/database_manager.h"

#include "core/output.h"
#include "core/py_text.h"
#include "core/text_rules.h"
#include "db/class_selection.h"
#include "db/write_failure.h"

namespace {

// Adds, edits, archives, anonymises and looks up students. Units pass through
// normalize_student_unit both when stored and when searched, so the two spellings compare equal.
// The writes go by ogrenci_id without looking at the state, so they reach archived rows that the
// look-ups hide. Most of them turn an exception into a message or false, but anonymize_student
// lets it through to its caller.
const QString student_added = QStringLiteral("BASARILI: Öğrenci eklendi.");
const QString student_updated = QStringLiteral("BASARILI: Öğrenci güncellendi.");
const QString student_archived = QStringLiteral("BASARILI: Öğrenci silindi.");
// An archived student still occupies the pair of unit and number, so a number can be taken
// although the look-ups here find nobody with it.
const QString number_taken_on_add = QStringLiteral("HATA: Bu okul numarası zaten kayıtlı.");
const QString number_taken_on_update =
    QStringLiteral("HATA: Bu okul numarası zaten başka bir öğrenciye ait.");
const QString has_open_loans = QStringLiteral("HATA: Öğrencinin üzerinde teslim etmediği kitaplar var.");

// Null becomes empty text, which leads a missing unit or class to the default unit.
QString text_or_empty(const QVariant& value) {
    return core::is_none(value) ? QString() : core::py_str(value);
}

// The grade at the start of a class label: optional white space, then one or two decimal
// digits (any script's decimal digits count, as they do for the class lists we import).
std::optional<int> leading_grade(const QString& sinif) {
    // Works on code points, not UTF-16 units, so a digit stored as a surrogate pair still counts
    // as one.
    const QList<uint> code_points = sinif.toUcs4();
    qsizetype i = 0;
    while (i < code_points.size() && core::is_py_space(code_points[i]))
        ++i;
    int grade = 0;
    int digits = 0;
    // Stops after two digits whatever follows: "9/A" gives 9, "10/B" gives 10 and "123" gives 12.
    // "A5" has no leading digit and gives no grade.
    while (i < code_points.size() && digits < 2 && core::is_py_decimal(code_points[i])) {
        grade = grade * 10 + QChar::digitValue(char32_t(code_points[i]));
        ++digits;
        ++i;
    }
    if (digits == 0)
        return std::nullopt;
    return grade;
}

} // namespace

// Blank input of any kind, be it null, empty or only white space, gives the default unit, so the
// NOT NULL column okul_birimi always gets a value from here.
QString DatabaseManager::normalize_student_unit(const QVariant& okul_birimi) {
    const QString unit = core::py_strip(text_or_empty(okul_birimi));
    return unit.isEmpty() ? DEFAULT_STUDENT_UNIT : unit;
}

// "7/A" gives Ortaokul and "11/C" gives Lise; "4/B", "13" and a label without a leading number
// give the default unit.
QString DatabaseManager::infer_student_unit(const QVariant& sinif) {
    const std::optional<int> grade = leading_grade(text_or_empty(sinif));
    if (grade && *grade >= 5 && *grade <= 8)
        return QStringLiteral("Ortaokul");
    if (grade && *grade >= 9 && *grade <= 12)
        return QStringLiteral("Lise");
    return DEFAULT_STUDENT_UNIT;
}

QString DatabaseManager::add_student(const QVariant& okul_no, const QVariant& ad, const QVariant& soyad,
                                     const QVariant& sinif, const QVariant& veli_telefon,
                                     const QVariant& okul_birimi) {
    // Only a null unit is inferred from the class. A blank one counts as given: "  " with class
    // "7/A" ends in the default unit, not in Ortaokul.
    const QString unit = normalize_student_unit(
        core::is_none(okul_birimi) ? QVariant(infer_student_unit(sinif)) : okul_birimi);
    try {
        sql::WriteGuard guard(conn);
        // durum is not listed, so the new row takes the column's default, 'Aktif'.
        conn.execute(
            QStringLiteral("INSERT INTO Ogrenciler (okul_no, okul_birimi, ad, soyad, sinif, veli_telefon) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {okul_no, unit, ad, soyad, sinif, veli_telefon});
        guard.commit();
        return student_added;
    } catch (const std::exception& e) {
        return db_detail::failure_text(e, number_taken_on_add);
    }
}

QString DatabaseManager::update_student(qint64 ogrenci_id, const QVariant& okul_no, const QVariant& ad,
                                        const QVariant& soyad, const QVariant& sinif,
                                        const QVariant& veli_telefon, const QVariant& okul_birimi) {
    try {
        sql::WriteGuard guard(conn);
        // A null unit keeps the stored one and is not inferred again: a student moved from "8/A"
        // to "9/A" this way stays in Ortaokul until a unit is passed.
        if (core::is_none(okul_birimi)) {
            conn.execute(QStringLiteral("UPDATE Ogrenciler SET okul_no = ?, ad = ?, soyad = ?, sinif = ?, "
                                        "veli_telefon = ? WHERE ogrenci_id = ?"),
                         {okul_no, ad, soyad, sinif, veli_telefon, ogrenci_id});
        } else {
            conn.execute(
                QStringLiteral("UPDATE Ogrenciler SET okul_no = ?, ad = ?, soyad = ?, sinif = ?, "
                               "veli_telefon = ?, okul_birimi = ? WHERE ogrenci_id = ?"),
                {okul_no, ad, soyad, sinif, veli_telefon, normalize_student_unit(okul_birimi), ogrenci_id});
        }
        guard.commit();
        return student_updated;
    } catch (const std::exception& e) {
        return db_detail::failure_text(e, number_taken_on_update);
    }
}

bool DatabaseManager::update_student_phone(qint64 ogrenci_id, const QVariant& telefon) {
    try {
        sql::WriteGuard guard(conn);
        conn.execute(QStringLiteral("UPDATE Ogrenciler SET veli_telefon = ? WHERE ogrenci_id = ?"),
                     {telefon, ogrenci_id});
        guard.commit();
        return true;
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Telefon güncelleme hatası: ") + core::error_text(e));
        return false;
    }
}

QString DatabaseManager::delete_student(qint64 ogrenci_id) {
    try {
        // The check comes before the first write, so a refusal has nothing to undo. A failing
        // count throws into the catch below, so nobody is archived on an unknown loan state.
        if (get_student_loan_count(ogrenci_id) > 0)
            return has_open_loans;
        // The row stays because loans refer to it, and it keeps its okul_no, which therefore
        // remains taken in that unit.
        conn.execute(QStringLiteral("UPDATE Ogrenciler SET durum = 'Arsiv' WHERE ogrenci_id = ?"),
                     {ogrenci_id});
        // Reservations go in the same commit as the archiving, so an archived student is not left
        // waiting in a title's queue.
        conn.execute(QStringLiteral("DELETE FROM Rezervasyonlar WHERE ogrenci_id = ?"), {ogrenci_id});
        conn.commit();
        return student_archived;
    } catch (const std::exception& e) {
        db_detail::rollback_quietly(conn);
        return QStringLiteral("HATA: ") + core::error_text(e);
    }
}

// Overwrites the name in place, so past loans keep a valid ogrenci_id. The suffix turns number 123
// of id 45 into "123-KVKK45": the id keeps it distinct from other anonymised rows, and 123 becomes
// free for a new student. Open loans are not checked here, and a second call would append the
// suffix again.
void DatabaseManager::anonymize_student(qint64 ogrenci_id) {
    sql::WriteGuard guard(conn);
    // The guardian's phone is a third party's personal data: it goes with the student's.
    conn.execute(
        QStringLiteral("UPDATE Ogrenciler SET ad = ?, soyad = ?, "
                       "okul_no = okul_no || '-KVKK' || ogrenci_id, durum = ?, "
                       "veli_telefon = NULL WHERE ogrenci_id = ?"),
        {QStringLiteral("Silinmiş"), QStringLiteral("Öğrenci"), QStringLiteral("Arsiv"), ogrenci_id});
    guard.commit();
}

// Matches the class through rows_of_class, as the roster reads do, instead of comparing in SQL, so
// the count agrees with the students a synchronisation of that class would read.
qint64 DatabaseManager::count_students_in_class(const QString& sinif) {
    try {
        return db_detail::rows_of_class(
                   conn.execute(QStringLiteral("SELECT sinif FROM Ogrenciler WHERE durum = 'Aktif'"))
                       .fetchall(),
                   sinif)
            .size();
    } catch (const std::exception&) {
        // A failing count reads as an empty class.
        return 0;
    }
}

// Counts open loans only: a returned one has a teslim_tarihi. Errors are left to the caller, since
// a 0 on failure would let delete_student go ahead.
qint64 DatabaseManager::get_student_loan_count(qint64 ogrenci_id) {
    const auto row = conn.execute(QStringLiteral("SELECT COUNT(islem_id) FROM Odunc_Islemleri "
                                                 "WHERE ogrenci_id = ? AND teslim_tarihi IS NULL"),
                                  {ogrenci_id})
                         .fetchone();
    return row ? row->at(0).toLongLong() : 0;
}

// Returns a list because a number is unique only within its unit.
sql::Rows DatabaseManager::find_students_by_no(const QString& okul_no) {
    return conn
        .execute(QStringLiteral("SELECT * FROM Ogrenciler WHERE okul_no = ? AND durum = 'Aktif' "
                                "ORDER BY okul_birimi, sinif, ad, soyad, ogrenci_id"),
                 {okul_no})
        .fetchall();
}

std::optional<sql::Row> DatabaseManager::find_student_by_id(qint64 ogrenci_id) {
    return conn
        .execute(QStringLiteral("SELECT * FROM Ogrenciler WHERE ogrenci_id = ? AND durum = 'Aktif'"),
                 {ogrenci_id})
        .fetchone();
}

std::optional<sql::Row> DatabaseManager::find_student_by_no(const QString& okul_no,
                                                            const QVariant& okul_birimi) {
    // With a unit, the UNIQUE pair allows at most one row. The test is on the text before
    // stripping, so "  " searches the default unit, while null or "" searches all units.
    if (!text_or_empty(okul_birimi).isEmpty())
        return conn
            .execute(QStringLiteral("SELECT * FROM Ogrenciler WHERE okul_no = ? AND okul_birimi = ? "
                                    "AND durum = 'Aktif'"),
                     {okul_no, normalize_student_unit(okul_birimi)})
            .fetchone();
    const sql::Rows rows = find_students_by_no(okul_no);
    // Without a unit the number must point to one student. If 100 exists in both Ortaokul and Lise
    // the answer is empty, just as for an unknown number, so no wrong student is picked.
    if (rows.size() != 1)
        return std::nullopt;
    return rows.first();
}

// sinif sorts as text, so "10/A" comes before "9/A". ExportReading::students promises the same
// rows and order, so a change here must be made there too.
sql::Rows DatabaseManager::get_all_students() {
    return conn
        .execute(QStringLiteral("SELECT okul_no, ad, soyad, sinif FROM Ogrenciler WHERE durum = 'Aktif' "
                                "ORDER BY sinif, ad"))
        .fetchall();
}

// Empty filters add no condition, so two empty ones list all active students. Values are bound,
// but % and _ inside them still act as wildcards.
sql::Rows DatabaseManager::find_students_advanced(const QString& ad, const QString& sinif) {
    QString statement =
        QStringLiteral("SELECT okul_no, ad, soyad, sinif FROM Ogrenciler WHERE durum = 'Aktif'");
    sql::Params params;
    if (!ad.isEmpty()) {
        // The brackets matter: AND binds tighter than OR, so without them a surname match would
        // also bring in archived students.
        statement += QStringLiteral(" AND (ad LIKE ? OR soyad LIKE ?)");
        const QString pattern = u'%' + ad + u'%';
        params << pattern << pattern;
    }
    if (!sinif.isEmpty()) {
        // Matches anywhere in the label, so "1" finds "1/A", "10/A" and "9/A1". Its parameter must
        // be added after the two name patterns, in the order of the placeholders.
        statement += QStringLiteral(" AND sinif LIKE ?");
        params << QString(u'%' + sinif + u'%');
    }
    statement += QStringLiteral(" ORDER BY sinif, ad");
    return conn.execute(statement, params).fetchall();
}
