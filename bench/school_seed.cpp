/*
 * Fills an empty database with an invented school, mostly through raw bulk inserts. The steps run
 * in a fixed order because loans, reservations and ledger rows point at students and copies by
 * number, using the counts that earlier steps left in SeededSchool. Student ids are taken to run
 * from 1 to that count. One generator with a fixed seed is passed through all the steps, so the
 * random draws repeat from run to run, while the dates follow the clock.
 */
#include "school_seed.h"

#include <QDir>

#include "platform/key_source.h"

#include "core/clock.h"
#include "db/database_manager.h"
#include "support/raw_sql.h"

#include <QDate>
#include <QRandomGenerator>
#include <QStringList>

namespace bench {

namespace {

const QStringList first_names = {"Ali",   "Ayşe", "Mehmet", "Zeynep", "Mustafa", "Elif", "Ahmet",
                                 "Defne", "Emir", "Eylül",  "Yusuf",  "Ecrin",   "Ömer", "Azra",
                                 "Çağan", "İrem", "Şevval", "Ilgaz",  "Göktuğ",  "Nehir"};
const QStringList surnames = {"Yılmaz", "Kaya",  "Demir",   "Şahin",  "Çelik", "Yıldız", "Yıldırım",
                              "Öztürk", "Aydın", "Özdemir", "Arslan", "Doğan", "Kılıç",  "Aslan",
                              "Çetin",  "Kara",  "Koç",     "Kurt",   "Özkan", "Şimşek"};
const QStringList title_words = {"Küçük", "Prens",  "Gece",   "Deniz",   "Yolculuk", "Sır",
                                 "Bahçe", "Masal",  "Yıldız", "Orman",   "Şehir",    "Kayıp",
                                 "Zaman", "Rüzgâr", "Ada",    "Dağ",     "Işık",     "Gölge",
                                 "Kitap", "Çocuk",  "Kale",   "Ejderha", "Kuş",      "Nehir"};
const QStringList categories = {"Roman", "Hikâye",      "Şiir",   "Bilim",
                                "Tarih", "Çizgi Roman", "Deneme", "Biyografi"};

struct Rng {
    // The fixed seed repeats the same sequence each time. Adding or removing a draw shifts every
    // value drawn after it.
    QRandomGenerator gen{20261217};
    // Gives 0 to n - 1, so callers add 1 where ids start at 1; n must be positive.
    int below(int n) { return int(gen.bounded(n)); }
    const QString& pick(const QStringList& list) { return list.at(below(int(list.size()))); }
};

// ISO dates sort as text in the order of time.
QString day(const QDate& d) {
    return d.toString(Qt::ISODate);
}

void insert_students(DatabaseManager& db, Rng& rng, int count, SeededSchool& out) {
    QList<sql::Params> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Grades 5-8 are the middle school, 9-12 the high school; a few older records are "Genel".
        const int grade = 5 + i % 8;
        const QString unit = i % 50 == 0 ? QStringLiteral("Genel")
                                         : (grade <= 8 ? QStringLiteral("Ortaokul") : QStringLiteral("Lise"));
        // The grade changes with every row and the letter after each run of eight: row 20 has
        // grade 9 and letter 'A' + 2, so "9-C".
        const QString sinif = QString::number(grade) + u'-' + QChar(u'A' + (i / 8) % 8);
        // Each unit numbers its own students; one block in ten shares its numbers between the
        // middle and the high school, as happens when both schools start from 1000.
        const int k = i / 8 * 4 + i % 4;
        // Rows 3 and 7 both have k = 3 in the shared block 0, so a grade 8 and a grade 12 student
        // both get 1003. Row 15 has k = 7 in block 1, which is not shared, and gets 5007.
        const bool shared = (i / 8) % 10 == 0;
        const QString okul_no = QString::number(grade <= 8 || shared ? 1000 + k : 5000 + k);
        // Row 39 of each 40 also falls on the last grade of the cycle of eight, so archived
        // students are all in grade 12.
        const bool archived = i % 40 == 39;
        // One student in 25 starts with a debt of 12.5.
        rows.append({okul_no, unit, rng.pick(first_names), rng.pick(surnames), sinif,
                     QStringLiteral("05%1").arg(300000000 + i),
                     archived ? QStringLiteral("Arsiv") : QStringLiteral("Aktif"), i % 25 == 0 ? 12.5 : 0.0});
    }
    sql::Cursor c = test::raw_conn(db).cursor();
    c.executemany(
        QStringLiteral("INSERT INTO Ogrenciler (okul_no, okul_birimi, ad, soyad, sinif, veli_telefon, "
                       "durum, ceza_borcu) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        rows);
    out.students = count;
    // With 2,000 students this is row 1000, number 1500. Its block is not shared, so no other
    // student has that number.
    out.sample_okul_no = rows.at(count / 2).at(0).toString();
}

void insert_copies(DatabaseManager& db, Rng& rng, int count, SeededSchool& out) {
    const int titles = count * 2 / 5; // about 8,000 ISBNs for 20,000 copies
    QList<sql::Params> rows;
    rows.reserve(count);
    const QString registered = day(core::clock().today().addYears(-3));
    for (int i = 0; i < count; ++i) {
        // Copies cycle through the titles: of 20,000 copies on 8,000 titles, the first 4,000
        // titles get three copies and the others two.
        const int t = i % titles;
        Rng title_rng;
        // Seeding from the title number gives all copies of one ISBN the same title, author and
        // category. Only the shelf is drawn from the shared generator.
        title_rng.gen.seed(quint32(t + 1));
        const QString title =
            title_rng.pick(title_words) + u' ' + title_rng.pick(title_words) + QStringLiteral(" %1").arg(t);
        // Copy numbers start at 1 and are padded to five digits, so the first is SLV00001.
        // insert_loans builds the same pattern again to refer to copies, and
        // insert_reservations_and_ledger does so for the ISBN, so the formats must change
        // together.
        rows.append({QStringLiteral("SLV%1").arg(i + 1, 5, 10, QChar(u'0')),
                     QStringLiteral("978605%1").arg(1000000 + t, 7, 10, QChar(u'0')), title,
                     QString(title_rng.pick(first_names) + u' ' + title_rng.pick(surnames)),
                     QStringLiteral("Yayınevi"), QString::number(1990 + t % 35), title_rng.pick(categories),
                     QVariant(), QString::number(80 + t % 400), QStringLiteral("Türkçe"),
                     QStringLiteral("R-%1").arg(1 + rng.below(40)), QStringLiteral("Rafta"), registered});
    }
    sql::Cursor c = test::raw_conn(db).cursor();
    c.executemany(
        QStringLiteral("INSERT INTO Kitaplar (kitap_id, isbn, kitap_adi, yazar, yayinevi, baski_yili, "
                       "kategori, cevirmen, sayfa_sayisi, dil, raf_no, durum, kayit_tarihi) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        rows);
    out.copies = count;
    // "Deniz", one of the 24 words from which each title draws two, so a search for it should
    // match roughly one title in twelve.
    out.sample_title_word = title_words.at(3);
}

// Closed loans spread over three school years, then the open ones on copies not yet lent.
void insert_loans(DatabaseManager& db, Rng& rng, int scale, SeededSchool& out) {
    const QDate today = core::clock().today();
    // Leaves room for the 400 open loans per scale step, so the total comes to 100,000 times the
    // scale.
    const int closed = 100000 * scale - 400 * scale;
    QList<sql::Params> rows;
    rows.reserve(closed);
    for (int i = 0; i < closed; ++i) {
        const QDate lent = today.addDays(-1 - rng.below(3 * 365));
        const QDate back = lent.addDays(1 + rng.below(30));
        // A loan from 400 days ago gives 400 / 365 = 1 and so season 2.
        const int season = 3 - int(lent.daysTo(today) / 365); // this school year is season 3
        // Loans last 1 to 30 days against a due date of 15, so about half came back late. The
        // return date is capped at today, because a recent loan could otherwise end in the future.
        rows.append({QStringLiteral("SLV%1").arg(1 + rng.below(out.copies), 5, 10, QChar(u'0')),
                     1 + rng.below(out.students), day(lent), day(lent.addDays(15)),
                     day(std::min(back, today)), rng.below(4) == 0 ? 1 : 0, season});
    }
    // Open loans: a fifth of them overdue, a few due today.
    QList<sql::Params> open_rows;
    QList<sql::Params> lent_copies;
    for (int i = 0; i < 400 * scale; ++i) {
        // i * 37 stays below the number of copies (at most 399 * 37 = 14,763 of 20,000 at scale
        // 1), so no copy gets two open loans.
        const QString copy = QStringLiteral("SLV%1").arg(1 + i * 37 % out.copies, 5, 10, QChar(u'0'));
        // The loan period is 15 days, so ages of 20 to 49 are 5 to 34 days overdue, 15 is due
        // today, and 0 to 13 still have 2 to 15 days left.
        const int age = i % 5 == 0 ? 20 + rng.below(30) : (i % 50 == 1 ? 15 : rng.below(14));
        const QDate lent = today.addDays(-age);
        // The null return date is what marks the loan as open. Season 3 matches the current season
        // written by set_school_settings.
        open_rows.append(
            {copy, 1 + (i * 7) % out.students, day(lent), day(lent.addDays(15)), QVariant(), 0, 3});
        lent_copies.append({copy});
    }
    sql::Cursor c = test::raw_conn(db).cursor();
    const QString insert =
        QStringLiteral("INSERT INTO Odunc_Islemleri (kitap_id, ogrenci_id, alis_tarihi, "
                       "son_teslim_tarihi, teslim_tarihi, uzatma_sayisi, oyunlastirma_sezonu) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)");
    c.executemany(insert, rows);
    c.executemany(insert, open_rows);
    // Copies were inserted as "Rafta"; those with an open loan must change state too, or the two
    // tables would disagree.
    c.executemany(QStringLiteral("UPDATE Kitaplar SET durum = 'OduncVerildi' WHERE kitap_id = ?"),
                  lent_copies);
    out.loans = closed + int(open_rows.size());
    out.open_loans = int(open_rows.size());
}

void insert_reservations_and_ledger(DatabaseManager& db, Rng& rng, int scale, const SeededSchool& school) {
    const QDate today = core::clock().today();
    QList<sql::Params> reservations;
    // The range of ISBNs repeats the title count of insert_copies, copies * 2 / 5, so every
    // reservation is for a title that exists.
    for (int i = 0; i < 300 * scale; ++i)
        reservations.append(
            {QStringLiteral("978605%1").arg(1000000 + rng.below(school.copies * 2 / 5), 7, 10, QChar(u'0')),
             1 + rng.below(school.students), day(today.addDays(-rng.below(60))), QStringLiteral("Bekliyor")});
    // Points and amounts are stored as magnitudes, as the desk stores them.
    QList<sql::Params> ledger;
    const QStringList kinds = {"Otomatik Ceza", "Ödeme Alındı", "XP Silindi", "Uzaklaştırma"};
    // The rows spread over three years by day, while the minute simply cycles with the row number,
    // from 10:00 to 10:59.
    for (int i = 0; i < 5000 * scale; ++i)
        ledger.append({1 + rng.below(school.students),
                       QString(day(today.addDays(-rng.below(3 * 365))) +
                               QStringLiteral(" 10:%1:00").arg(i % 60, 2, 10, QChar(u'0'))),
                       rng.pick(kinds), QStringLiteral("Gecikme"), rng.below(50), double(rng.below(20))});
    sql::Cursor c = test::raw_conn(db).cursor();
    c.executemany(
        QStringLiteral("INSERT INTO Rezervasyonlar (isbn, ogrenci_id, tarih, durum) VALUES (?, ?, ?, ?)"),
        reservations);
    c.executemany(
        QStringLiteral("INSERT INTO DisiplinKayitlari (ogrenci_id, islem_tarihi, islem_tipi, aciklama, "
                       "xp_degeri, tl_degeri) VALUES (?, ?, ?, ?, ?, ?)"),
        ledger);
}

void set_school_settings(DatabaseManager& db) {
    const int year = core::clock().today().year();
    db.set_ayar(QStringLiteral("ceza_master_switch"), QStringLiteral("1"));
    db.set_ayar(QStringLiteral("ceza_senaryo"), QStringLiteral("Hibrit"));
    db.set_ayar(QStringLiteral("ceza_gunluk_bedel"), QStringLiteral("0.5"));
    db.set_ayar(QStringLiteral("gunluk_kitap_limiti"), QStringLiteral("3"));
    db.set_ayar(QStringLiteral("oyunlastirma_sezonu"), QStringLiteral("3"));
    // A single arg call replaces every %1, so all single days and ranges fall in the current
    // calendar year.
    db.set_ayar(QStringLiteral("ceza_tatiller"),
                QStringLiteral("01.01.%1, 23.04.%1, 01.05.%1, 19.05.%1, 15.07.%1, 29.10.%1, "
                               "20.01.%1 - 31.01.%1, 15.06.%1 - 10.09.%1")
                    .arg(year));
}

} // namespace

SeededSchool seed_school(DatabaseManager& db, int scale) {
    Rng rng;
    SeededSchool school;
    insert_students(db, rng, 2000 * scale, school);
    insert_copies(db, rng, 20000 * scale, school);
    insert_loans(db, rng, scale, school);
    insert_reservations_and_ledger(db, rng, scale, school);
    // Commits the raw inserts before the settings are written through the manager's own method.
    test::raw_conn(db).commit();
    set_school_settings(db);
    return school;
}

// The folder must exist for as long as the returned manager is in use; the caller owns both.
std::unique_ptr<DatabaseManager> open_school_database(const QString& folder) {
    const QDir dir(folder);
    return std::make_unique<DatabaseManager>(
        dir.filePath(QStringLiteral("selvor.db")), dir.filePath(QStringLiteral("yedekler")),
        std::make_shared<platform::FixedKeySource>(QString::fromUtf8(seeded_school_key)));
}

} // namespace bench
