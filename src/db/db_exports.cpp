// The spreadsheet reports' reads on a connection of their own (see export_reading.h). Where a
// report repeats a list of the window's, its statement gives that list's rows in its order.
#include "db/database_manager.h"
#include "db/export_reading.h"

namespace {

const QString export_loans =
    QStringLiteral("SELECT I.islem_id AS islem_id, I.kitap_id AS kitap_id, K.kitap_adi AS kitap_adi,"
                   " K.isbn AS isbn, O.okul_no AS okul_no, O.ad AS ad, O.soyad AS soyad,"
                   " O.sinif AS sinif, I.alis_tarihi AS alis_tarihi,"
                   " I.son_teslim_tarihi AS son_teslim_tarihi, I.teslim_tarihi AS teslim_tarihi"
                   " FROM Odunc_Islemleri I JOIN Kitaplar K ON I.kitap_id = K.kitap_id"
                   " JOIN Ogrenciler O ON I.ogrenci_id = O.ogrenci_id WHERE 1 = 1");

} // namespace

ExportReading DatabaseManager::export_reading() const {
    return ExportReading(db_path, db_key, file_format_);
}

void ExportReading::read(const QString& statement, const sql::Params& params, const Sink& sink) const {
    sql::Connection own = sql::Connection::open(db_path_);
    cipher_format::apply_key(own, key_, format_);
    {
        // The count and the rows from one state of the file.
        const sql::ReadSnapshot together(own);
        const std::optional<sql::Row> counted =
            own.execute(QStringLiteral("SELECT COUNT(*) FROM (") + statement + u')', params).fetchone();
        if (sink.total)
            sink.total(counted ? counted->at(0).toLongLong() : 0);
        sql::Cursor rows = own.execute(statement, params);
        while (const std::optional<sql::Row> row = rows.fetchone())
            if (!sink.row(*row))
                break;
    }
    own.close();
}

void ExportReading::books(const Sink& sink) const {
    // The book list's order: by title (its index), copies of one title as stored.
    read(QStringLiteral(
             "SELECT kitap_id, isbn, kitap_adi, yazar, yayinevi, baski_yili, kategori, cevirmen,"
             " sayfa_sayisi, dil, raf_no, durum, kapak_url FROM Kitaplar ORDER BY kitap_adi, rowid"),
         {}, sink);
}

void ExportReading::students(const Sink& sink) const {
    read(QStringLiteral(
             "SELECT okul_no, ad, soyad, sinif FROM Ogrenciler WHERE durum = 'Aktif' ORDER BY sinif, ad"),
         {}, sink);
}

void ExportReading::loans(const QString& baslangic_tarihi, const QString& bitis_tarihi,
                          const Sink& sink) const {
    QString statement = export_loans;
    sql::Params params;
    if (!baslangic_tarihi.isEmpty()) {
        statement += QStringLiteral(" AND I.alis_tarihi >= ?");
        params.append(baslangic_tarihi);
    }
    if (!bitis_tarihi.isEmpty()) {
        statement += QStringLiteral(" AND I.alis_tarihi <= ?");
        params.append(bitis_tarihi);
    }
    // The lending-day index gives this order without sorting the history.
    read(statement + QStringLiteral(" ORDER BY I.alis_tarihi DESC, I.islem_id DESC"), params, sink);
}

void ExportReading::reservations(const Sink& sink) const {
    // Once per distinct title stored under the reservation's ISBN; not at all without a copy.
    read(QStringLiteral("SELECT K.kitap_adi AS kitap_adi, R.isbn AS isbn, O.ad AS ad, O.soyad AS soyad,"
                        " O.sinif AS sinif, R.tarih AS tarih, R.durum AS durum"
                        " FROM Rezervasyonlar R JOIN Ogrenciler O ON R.ogrenci_id = O.ogrenci_id"
                        " JOIN (SELECT DISTINCT isbn, kitap_adi FROM Kitaplar) K ON R.isbn = K.isbn"
                        " WHERE R.durum = 'Bekliyor' ORDER BY R.tarih ASC, R.rez_id ASC, K.kitap_adi ASC"),
         {}, sink);
}

void ExportReading::barcode_list(const Sink& sink) const {
    read(QStringLiteral("SELECT kitap_id, kitap_adi FROM Kitaplar ORDER BY kitap_id"), {}, sink);
}
