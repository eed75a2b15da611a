// Reading game: points, reading counts and badges of the current season, kept in the student
// table. The unit of reading is the physical copy: each copy counts once per student and season.
#include "db/database_manager.h"

#include "core/output.h"
#include "core/py_text.h"
#include "db/season_setting.h"
#include "rules/gamification_settings.h"

namespace {

const QString badge_separator = QStringLiteral(", ");

// A stored score: none and an empty text count as 0; any other value must be a whole number.
qint64 score_or_zero(const QVariant& stored) {
    if (core::is_none(stored) || stored.toString().isEmpty())
        return 0;
    return core::py_int_or_raise(stored);
}

// The badge text with one more label; blanks and commas at either end are dropped, so an empty
// text gives the label alone.
QString with_badge(const QString& badges, const QString& label) {
    const QString joined = badges + badge_separator + label;
    const auto is_edge = [](QChar c) {
        return c == u' ' || c == u',';
    };
    qsizetype begin = 0;
    qsizetype end = joined.size();
    while (begin < end && is_edge(joined[begin]))
        ++begin;
    while (end > begin && is_edge(joined[end - 1]))
        --end;
    return joined.mid(begin, end - begin);
}

// Every badge a reading count reaches, lowest first, joined as stored.
QString badges_reached(const services::GamificationSettings& settings, qint64 reading_count) {
    QStringList labels;
    // Reverse iterators rather than a reversed range view: clang 14 cannot compile the view over
    // GCC 12's standard library.
    const auto& badges = services::GamificationSettings::badges();
    for (auto badge = badges.rbegin(); badge != badges.rend(); ++badge) {
        const qint64 threshold = settings.*badge->threshold;
        if (threshold > 0 && threshold <= reading_count)
            labels.append(badge->label);
    }
    return labels.join(badge_separator);
}

} // namespace

sql::Rows DatabaseManager::get_liderlik_tablosu(int limit) {
    try {
        return conn
            .execute(
                QStringLiteral("SELECT ad, soyad, sinif, okunan_kitap_sayisi, xp, rozetler FROM Ogrenciler "
                               "WHERE okunan_kitap_sayisi > 0 AND durum = 'Aktif' "
                               "ORDER BY xp DESC, okunan_kitap_sayisi DESC LIMIT ?"),
                {limit})
            .fetchall();
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Liderlik tablosu çekme hatası: ") + core::error_text(e));
        return {};
    }
}

void DatabaseManager::update_ogrenci_oyunlastirma(qint64 ogrenci_id, qint64 kazanilan_xp,
                                                  const QString& kazanilan_rozet) {
    try {
        sql::WriteGuard guard(conn);
        const auto student =
            conn.execute(QStringLiteral("SELECT xp, okunan_kitap_sayisi, rozetler FROM Ogrenciler "
                                        "WHERE ogrenci_id = ?"),
                         {ogrenci_id})
                .fetchone();
        if (!student)
            return;
        QString badges = student->at(2).toString();
        if (!kazanilan_rozet.isEmpty())
            badges = badges.isEmpty() ? kazanilan_rozet : badges + badge_separator + kazanilan_rozet;
        conn.execute(QStringLiteral("UPDATE Ogrenciler SET xp = ?, okunan_kitap_sayisi = ?, rozetler = ? "
                                    "WHERE ogrenci_id = ?"),
                     {score_or_zero(student->at(0)) + kazanilan_xp, score_or_zero(student->at(1)) + 1, badges,
                      ogrenci_id});
        guard.commit();
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Öğrenci oyunlaştırma güncelleme hatası: ") + core::error_text(e));
    }
}

DatabaseManager::ReturnGamificationResult
DatabaseManager::apply_return_gamification(qint64 ogrenci_id, const QString& kitap_id) {
    const qint64 season = db_detail::current_season(*this);
    // Counted from the index of returned loans (ix_odunc_okunan), not over the student's loans
    // (dozens, each read from the table).
    const auto returns =
        conn.execute(QStringLiteral("SELECT COUNT(*) FROM Odunc_Islemleri WHERE kitap_id = ? "
                                    "AND ogrenci_id = ? AND oyunlastirma_sezonu = ? "
                                    "AND teslim_tarihi IS NOT NULL"),
                     {kitap_id, ogrenci_id, season})
            .fetchone();
    // Exactly one: the return just closed is the student's first of this copy in the season.
    if (!returns || returns->at(0).toLongLong() != 1)
        return {};
    const auto settings = services::GamificationSettings::from_db(*this);
    const auto student =
        conn.execute(QStringLiteral(
                         "SELECT xp, okunan_kitap_sayisi, rozetler FROM Ogrenciler WHERE ogrenci_id = ?"),
                     {ogrenci_id})
            .fetchone();
    if (!student)
        return {};
    const qint64 reading_count = score_or_zero(student->at(1)) + 1;
    QString badges = student->at(2).toString();
    const std::optional<QString> badge = settings.highest_new_badge(reading_count, badges);
    if (badge)
        badges = with_badge(badges, *badge);
    sql::WriteGuard guard(conn);
    conn.execute(
        QStringLiteral("UPDATE Ogrenciler SET xp = ?, okunan_kitap_sayisi = ?, rozetler = ? "
                       "WHERE ogrenci_id = ?"),
        {score_or_zero(student->at(0)) + settings.xp_per_unique_book, reading_count, badges, ogrenci_id});
    guard.commit();
    return {true, settings.xp_per_unique_book, badge};
}

sql::Rows DatabaseManager::get_sertifika_adaylari() {
    try {
        return conn
            .execute(QStringLiteral("SELECT ogrenci_id, ad, soyad, sinif, rozetler, basilan_sertifikalar "
                                    "FROM Ogrenciler WHERE rozetler IS NOT NULL AND rozetler != '' "
                                    "AND durum = 'Aktif'"))
            .fetchall();
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Sertifika adayları çekme hatası: ") + core::error_text(e));
        return {};
    }
}

void DatabaseManager::update_basilan_sertifikalar(qint64 ogrenci_id, const QString& yeni_basilanlar_str) {
    try {
        sql::WriteGuard guard(conn);
        conn.execute(QStringLiteral("UPDATE Ogrenciler SET basilan_sertifikalar = ? WHERE ogrenci_id = ?"),
                     {yeni_basilanlar_str, ogrenci_id});
        guard.commit();
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Basılan sertifika güncelleme hatası: ") + core::error_text(e));
    }
}

bool DatabaseManager::gecmis_verileri_oyunlastir() {
    try {
        // Both reads may store a missing key, which commits: they come before the first write.
        const qint64 season = db_detail::current_season(*this);
        const auto settings = services::GamificationSettings::from_db(*this);
        // One sequential pass over the loans, grouped in memory. Led by the student index the
        // engine would fetch every loan row at random, which took seconds on a large school's
        // history at its first start, with no window yet on the screen.
        const sql::Rows counts =
            conn.execute(QStringLiteral("SELECT ogrenci_id, COUNT(DISTINCT kitap_id) "
                                        "FROM Odunc_Islemleri NOT INDEXED WHERE teslim_tarihi IS NOT NULL "
                                        "AND oyunlastirma_sezonu = ? GROUP BY ogrenci_id"),
                         {season})
                .fetchall();
        QList<sql::Params> scores;
        scores.reserve(counts.size());
        for (const sql::Row& student : counts) {
            const qint64 copies = student[1].toLongLong();
            scores.append(
                {copies, copies * settings.xp_per_unique_book, badges_reached(settings, copies), student[0]});
        }
        // All students or none: a half-scored history would never be scored again.
        sql::WriteGuard guard(conn);
        conn.cursor().executemany(
            QStringLiteral(
                "UPDATE Ogrenciler SET okunan_kitap_sayisi = ?, xp = ?, rozetler = ? WHERE ogrenci_id = ?"),
            scores);
        guard.commit();
        core::print_line(
            QStringLiteral("Geçmiş veriler oyunlaştırma sistemine başarıyla senkronize edildi."));
        return true;
    } catch (const std::exception& e) {
        core::print_line(QStringLiteral("Geçmiş veri senk. hatası: ") + core::error_text(e));
        return false;
    }
}

bool DatabaseManager::sezonu_sifirla() {
    try {
        // Read without the store's write-back (which commits) and before any change; a failed
        // read fails the reset instead of restarting the count from season 1.
        const qint64 season = db_detail::season_number(read_ayar(db_detail::season_key).value_or(QVariant()));
        sql::WriteGuard guard(conn);
        conn.execute(QStringLiteral("UPDATE Ogrenciler SET xp = 0, okunan_kitap_sayisi = 0, rozetler = '', "
                                    "basilan_sertifikalar = ''"));
        conn.execute(
            QStringLiteral("INSERT OR REPLACE INTO SistemAyarlari (ayar_adi, ayar_degeri) VALUES (?, ?)"),
            {db_detail::season_key, QString::number(season + 1)});
        guard.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
