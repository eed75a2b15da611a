// The spreadsheet reports' reads on a connection of their own (see export_reading.h). Where a
// report repeats a list of the window's, its statement gives that list's rows in its order.
#include "db/database_manager.h"
#include "db/export_reading.h"
#include "db/report_reads.h"

#include <QHash>

#include <memory>
#include <optional>

namespace {

// A copy's id as the engine compares two TEXT columns: texts by their characters, a blob only
// with a blob of the same bytes; null matches nothing.
std::optional<QString> copy_key(const QVariant& kitap_id) {
    if (kitap_id.isNull())
        return std::nullopt;
    if (kitap_id.typeId() == QMetaType::QByteArray)
        return u'b' + QString::fromLatin1(kitap_id.toByteArray().toHex());
    return u't' + kitap_id.toString();
}

// A pupil's id as the engine compares it with the integer key: a number of that value; a text
// the column could not take as a number matches nothing.
std::optional<qint64> pupil_key(const QVariant& ogrenci_id) {
    switch (ogrenci_id.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return ogrenci_id.toLongLong();
    case QMetaType::Double: {
        const double value = ogrenci_id.toDouble();
        if (value == double(qint64(value)))
            return qint64(value);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

QString loan_range(const QString& baslangic_tarihi, const QString& bitis_tarihi, sql::Params& params) {
    QString conditions = QStringLiteral(" WHERE 1 = 1");
    if (!baslangic_tarihi.isEmpty()) {
        conditions += QStringLiteral(" AND I.alis_tarihi >= ?");
        params.append(baslangic_tarihi);
    }
    if (!bitis_tarihi.isEmpty()) {
        conditions += QStringLiteral(" AND I.alis_tarihi <= ?");
        params.append(bitis_tarihi);
    }
    return conditions;
}

qint64 count_of(sql::Connection& own, const QString& statement, const sql::Params& params = {}) {
    const std::optional<sql::Row> counted = own.execute(statement, params).fetchone();
    return counted ? counted->at(0).toLongLong() : 0;
}

} // namespace

ExportReading DatabaseManager::export_reading() const {
    return ExportReading(reader_opener());
}

void ExportReading::read(const QString& statement, const QString& count, const Sink& sink) const {
    sql::Connection own = open_();
    {
        // The count and the rows from one state of the file.
        const sql::ReadSnapshot together(own);
        if (sink.total)
            sink.total(count_of(own, count));
        sql::Cursor rows = own.execute(statement);
        while (const std::optional<sql::Row> row = rows.fetchone())
            if (!sink.row(*row))
                break;
    }
    own.close();
}

void ExportReading::books(const Sink& sink) const {
    // The book list's order: by title, copies of one title as stored.
    read(QStringLiteral(
             "SELECT kitap_id, isbn, kitap_adi, yazar, yayinevi, baski_yili, kategori, cevirmen,"
             " sayfa_sayisi, dil, raf_no, durum, kapak_url FROM Kitaplar ORDER BY kitap_adi, rowid"),
         QStringLiteral("SELECT COUNT(*) FROM Kitaplar"), sink);
}

void ExportReading::students(const Sink& sink) const {
    read(QStringLiteral(
             "SELECT okul_no, ad, soyad, sinif FROM Ogrenciler WHERE durum = 'Aktif' ORDER BY sinif, ad"),
         QStringLiteral("SELECT COUNT(*) FROM Ogrenciler WHERE durum = 'Aktif'"), sink);
}

void ExportReading::loans(const QString& baslangic_tarihi, const QString& bitis_tarihi,
                          const Sink& sink) const {
    sql::Params params;
    const QString range = loan_range(baslangic_tarihi, bitis_tarihi, params);
    sql::Connection own = open_();
    {
        const sql::ReadSnapshot together(own);
        // Each loan's copy and pupil are found here, in memory: looking them up in the engine's
        // indexes for every loan of a long history, their pages decrypted again as the cache
        // turns over, took most of the report's time. A catalogue and a school fit in memory;
        // the history itself is never held.
        QHash<QString, std::pair<QVariant, QVariant>> copies;
        sql::Cursor copy_rows = own.execute(QStringLiteral("SELECT kitap_id, kitap_adi, isbn FROM Kitaplar"));
        while (const std::optional<sql::Row> copy = copy_rows.fetchone())
            if (const std::optional<QString> key = copy_key(copy->at(0)))
                copies.insert(*key, {copy->at(1), copy->at(2)});
        QHash<qint64, QVariantList> pupils;
        sql::Cursor pupil_rows =
            own.execute(QStringLiteral("SELECT ogrenci_id, okul_no, ad, soyad, sinif FROM Ogrenciler"));
        while (const std::optional<sql::Row> pupil = pupil_rows.fetchone())
            pupils.insert(pupil->at(0).toLongLong(), pupil->values().mid(1));

        // Every loan of the range is counted, also one whose copy or pupil is gone and which is
        // left out: a bound on the rows that follow.
        if (sink.total)
            sink.total(
                count_of(own, QStringLiteral("SELECT COUNT(*) FROM Odunc_Islemleri I") + range, params));
        const auto names = std::make_shared<const QStringList>(
            QStringList{QStringLiteral("islem_id"), QStringLiteral("kitap_id"), QStringLiteral("kitap_adi"),
                        QStringLiteral("isbn"), QStringLiteral("okul_no"), QStringLiteral("ad"),
                        QStringLiteral("soyad"), QStringLiteral("sinif"), QStringLiteral("alis_tarihi"),
                        QStringLiteral("son_teslim_tarihi"), QStringLiteral("teslim_tarihi")});
        // The lending-day index gives this order without sorting the history.
        sql::Cursor loans = own.execute(
            QStringLiteral("SELECT I.islem_id, I.kitap_id, I.ogrenci_id, I.alis_tarihi, I.son_teslim_tarihi,"
                           " I.teslim_tarihi FROM Odunc_Islemleri I") +
                range + QStringLiteral(" ORDER BY I.alis_tarihi DESC, I.islem_id DESC"),
            params);
        while (const std::optional<sql::Row> loan = loans.fetchone()) {
            const std::optional<QString> copy_id = copy_key(loan->at(1));
            const std::optional<qint64> pupil_id = pupil_key(loan->at(2));
            const auto copy = copy_id ? copies.constFind(*copy_id) : copies.cend();
            const auto pupil = pupil_id ? pupils.constFind(*pupil_id) : pupils.cend();
            if (copy == copies.cend() || pupil == pupils.cend())
                continue;
            QVariantList values{loan->at(0), loan->at(1), copy->first, copy->second};
            values.append(*pupil);
            values << loan->at(3) << loan->at(4) << loan->at(5);
            if (!sink.row(sql::Row(names, std::move(values))))
                break;
        }
    }
    own.close();
}

void ExportReading::reservations(const Sink& sink) const {
    const QString rows = report_reads::waiting_reservations_select();
    read(rows + report_reads::waiting_reservations_order(),
         QStringLiteral("SELECT COUNT(*) FROM (") + rows + u')', sink);
}

void ExportReading::barcode_list(const Sink& sink) const {
    read(QStringLiteral("SELECT kitap_id, kitap_adi FROM Kitaplar ORDER BY kitap_id"),
         QStringLiteral("SELECT COUNT(*) FROM Kitaplar"), sink);
}
