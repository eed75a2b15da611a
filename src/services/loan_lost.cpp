// Marking a copy lost: the copy's state first; only once that is stored does a copy on loan
// have its loan closed and its borrower charged.
#include "services/loan_service.h"

#include "core/output.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "rules/date_text.h"
#include "services/loan_records.h"

namespace {

// Closes the copy's open loan today and books the charge for the lost copy against its
// borrower. Nothing in here changes the answer: a failure is logged and the rest skipped.
void settle_lost_loan(DatabaseManager& db, const QString& kitap_id, const sql::Row& kitap,
                      double ceza_tutari) {
    try {
        const QString today = services::today_iso_text();
        const auto loan = services::find_open_loan(db, kitap_id);
        if (!loan)
            return;
        db.close_loan(kitap_id, today);
        if (ceza_tutari > 0) {
            db.ceza_borcu_ekle(loan->ogrenci_id, ceza_tutari);
            db.disiplin_kaydi_ekle(loan->ogrenci_id, QStringLiteral("Kayıp Kitap Bedeli"),
                                   QString(u'\'' + kitap[u"kitap_adi"].toString() +
                                           QStringLiteral("' adlı kitabın kaybedilmesi.")),
                                   0, ceza_tutari);
        }
    } catch (const std::exception& e) {
        core::log_ignored_error(e);
    }
}

} // namespace

ServiceResult LoanService::mark_lost(const QString& kitap_id_text, bool confirm, double ceza_tutari) {
    const QString kitap_id = core::py_strip(kitap_id_text);
    if (kitap_id.isEmpty())
        return ServiceResult(false, QStringLiteral("Kayıp işlemi için Kitap ID girilmelidir."),
                             result_code::MISSING_FIELDS);
    const auto kitap = db.find_book_by_id(kitap_id);
    if (!kitap)
        return ServiceResult(false, QStringLiteral("Bu ID ile kayıtlı kitap bulunamadı."),
                             result_code::BOOK_NOT_FOUND);
    const QVariant kitap_value = QVariant::fromValue(*kitap);
    const QString durum = services::copy_state(*kitap);
    if (durum == STATUS_KAYIP)
        return ServiceResult(false, QStringLiteral("Bu kitap zaten 'Kayıp' statüsünde."),
                             result_code::ALREADY_LOST, {{extra_key::KITAP, kitap_value}});
    if (!confirm)
        return ServiceResult(false, QStringLiteral("Onay gerekli."), result_code::CONFIRM_REQUIRED,
                             {{extra_key::KITAP, kitap_value}, {extra_key::KITAP_ID, kitap_id}});

    // A state that was not stored leaves the loan and the borrower's debt untouched too. The
    // state, the closed loan and the charge reach the disk in one commit.
    sql::DurableUnit unit = db.begin_durable_unit();
    const auto written = db.update_book_status(kitap_id, STATUS_KAYIP);
    if (!written.is_true)
        return ServiceResult(false, written.text, result_code::DB_ERROR);
    if (durum == STATUS_ODUNC_VERILDI)
        settle_lost_loan(db, kitap_id, *kitap, ceza_tutari);
    unit.finish();
    return ServiceResult(true, QStringLiteral("Kitap durumu 'Kayıp' olarak güncellendi."), result_code::OK,
                         {{extra_key::KITAP, kitap_value}});
}
