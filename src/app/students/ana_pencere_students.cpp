// The student card: lookup, clearing, renewal of a listed loan, saving, picking from the result
// list and the anonymisation of a student.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "app/shell/safe_focus.h"
#include "core/clock.h"
#include "core/output.h"
#include "core/py_text.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "pages/result_table.h"
#include "pages/students_tab.h"
#include "rules/date_text.h"
#include "services/loan_service.h"
#include "services/student_card_service.h"
#include "services/student_service.h"

namespace {

// The card uses the same conversion as the result tables, so a value reads alike in both.
QString text_or_empty(const QVariant& value) {
    return result_table::cell_text(value);
}

// Red marks a date strictly before today: a loan due yesterday is red, one due today is not. A
// text that cannot be read as a date keeps the normal colour.
QTableWidgetItem* due_date_item(const QVariant& son_teslim_tarihi) {
    auto* item = new QTableWidgetItem(text_or_empty(son_teslim_tarihi));
    const auto due = services::read_date(item->text(), services::ISO_DATE_FORMAT);
    if (due && *due < core::clock().today())
        item->setForeground(QColor(QStringLiteral("red")));
    return item;
}

// Shows the renewals used against the limit: with a limit of 2, one renewal gives a plain 1/2 and
// two give an orange 2/2. A count that cannot be read is taken as 0, and a limit of 0 shows 0/0 in
// orange.
QTableWidgetItem* renewal_item(const QVariant& uzatma_sayisi, qint64 limit) {
    const qint64 done = core::py_int_value(uzatma_sayisi).value_or(0);
    auto* item = new QTableWidgetItem(QString::number(done) + u'/' + QString::number(limit));
    if (done >= limit)
        item->setForeground(QColor(QStringLiteral("orange")));
    return item;
}

} // namespace

// Looks the typed number up and fills the card. A shared number takes two loads: the first reports
// the ambiguity, the second carries the chosen id, and whichever came last is judged by the same
// success check.
void AnaPencere::islem_ogrenci_bul() {
    const QString okul_no = core::py_strip(ogr_bul_no_giris->text());
    ServiceResult result = service_student->load_student_for_form(okul_no);
    if (result.code == result_code::STUDENT_AMBIGUOUS) {
        // Several active students share the number: the librarian says which one is meant.
        const std::optional<qint64> chosen = _belirsiz_ogrenciyi_sec(result);
        if (!chosen) {
            // Without a choice the card is left as it stands and the number can be corrected.
            safe_focus(ogr_bul_no_giris);
            return;
        }
        result = service_student->load_student_for_form(okul_no, chosen);
    }
    if (!result.success) {
        prompter().warning(this, QStringLiteral("Bulunamadı"), result.message);
        // The typed number is kept and the focus moves to the name field, so a new student can be
        // entered under it.
        islem_temizle_ogrenci_formu(true);
        return;
    }
    _fill_student_card(result.extra.value(extra_key::OGRENCI).value<sql::Row>(),
                       result.extra.value(extra_key::LOAN_COUNT).toLongLong());
    // The status line names the loans, the debt and the ban, but a screen reader stays in the
    // number field and would not hear it.
    _ekran_okuyucu_anonsu_yap(ogr_durum_bilgi->text());
}

// Shared by the lookup and by the reload after a settlement, so both leave the card in the same
// state.
void AnaPencere::_fill_student_card(const sql::Row& ogrenci, qint64 loan_count) {
    ogr_ad_giris->setText(text_or_empty(ogrenci[u"ad"]));
    ogr_soyad_giris->setText(text_or_empty(ogrenci[u"soyad"]));
    ogr_sinif_giris->setText(text_or_empty(ogrenci[u"sinif"]));
    ogr_veli_telefon_giris->setText(text_or_empty(ogrenci[u"veli_telefon"]));
    // Has to be set before _list_active_loans runs at the end, since that dereferences it.
    secili_ogrenci_id = ogrenci[u"ogrenci_id"].toLongLong();

    const bool can_edit = yetki_seviyesi == role::ADMIN;
    ogr_affet_buton->setEnabled(can_edit);
    ogr_disiplin_sicil_buton->setEnabled(can_edit);
    ogr_anonim_buton->setEnabled(can_edit);
    // The save button is only switched off here; for an administrator its state is left as it was.
    if (!can_edit)
        ogr_kaydet_buton->setEnabled(false);
    // The number stays selected: the next card read into the field replaces it instead of joining it.
    ogr_bul_no_giris->selectAll();

    _write_student_status(ogrenci, loan_count);
    _list_active_loans();
}

// Keeps the number being typed and does not move the focus, which is why it calls
// _empty_student_card and not islem_temizle_ogrenci_formu.
void AnaPencere::student_no_edited() {
    // A shown student's number is never changed: typing over it starts a new lookup, and until
    // then the card shows no student for a save, a renewal or a record button to act on.
    if (secili_ogrenci_id)
        _empty_student_card(true);
}

void AnaPencere::_write_student_status(const sql::Row& ogrenci, qint64 loan_count) {
    const StudentCardService::Status status = StudentCardService(db).status(ogrenci, loan_count);
    ogr_durum_bilgi->setText(status.line);
    // The empty style also removes the red left by the student shown before.
    ogr_durum_bilgi->setStyleSheet(status.has_notes ? QStringLiteral("color: red; font-weight: bold;")
                                                    : QString());
}

// Needs a selected student. The table is emptied first, so the loans of the previous card never
// mix with the new ones.
void AnaPencere::_list_active_loans() {
    QTableWidget* table = ogr_aktif_odunc_tablo;
    table->setRowCount(0);
    const StudentCardService::ActiveLoans card = StudentCardService(db).active_loans(*secili_ogrenci_id);
    for (const sql::Row& loan : card.loans) {
        const int r = table->rowCount();
        table->insertRow(r);
        // islem_kitap_uzat reads the loan id back from column 0 and the title from column 1, so
        // these two positions must change together with it.
        table->setItem(r, 0, new QTableWidgetItem(text_or_empty(loan[u"islem_id"])));
        table->setItem(r, 1, new QTableWidgetItem(text_or_empty(loan[u"kitap_adi"])));
        table->setItem(r, 2, due_date_item(loan[u"son_teslim_tarihi"]));
        table->setItem(r, 3, renewal_item(loan[u"uzatma_sayisi"], card.renewal_limit));
        table->setItem(r, 4, new QTableWidgetItem(text_or_empty(loan[u"isbn"])));
    }
    ogr_kitap_uzat_buton->setEnabled(!card.loans.isEmpty() && yetki_seviyesi == role::ADMIN);
}

// The focus follows the number: when it is kept the name comes next, when it is cleared a new
// number does.
void AnaPencere::islem_temizle_ogrenci_formu(bool keep_no) {
    _empty_student_card(keep_no);
    safe_focus(keep_no ? ogr_ad_giris.data() : ogr_bul_no_giris.data());
}

// Empties the card without touching the focus, so it can also run while the user is typing.
void AnaPencere::_empty_student_card(bool keep_no) {
    if (!keep_no)
        ogr_bul_no_giris->clear();
    ogr_ad_giris->clear();
    ogr_soyad_giris->clear();
    ogr_sinif_giris->clear();
    ogr_veli_telefon_giris->clear();
    // From here on a save passes no student id, which is the case of a new student that the status
    // text describes.
    secili_ogrenci_id.reset();
    ogr_affet_buton->setEnabled(false);
    ogr_disiplin_sicil_buton->setEnabled(false);
    ogr_anonim_buton->setEnabled(false);
    ogr_durum_bilgi->setText(QStringLiteral("Yeni öğrenci eklemek için bilgileri doldurup 'Kaydet'e basın."));
    ogr_durum_bilgi->setStyleSheet(QString());
    ogr_aktif_odunc_tablo->setRowCount(0);
    ogr_kitap_uzat_buton->setEnabled(false);
}

void AnaPencere::islem_kitap_uzat() {
    // The button keeps the state of the last lookup after leaving administrator mode.
    if (yetki_seviyesi != role::ADMIN)
        return;
    const int row = ogr_aktif_odunc_tablo->currentRow();
    // currentRow is -1 when no row is current.
    if (row < 0) {
        prompter().information(this, QStringLiteral("Bilgi"),
                               QStringLiteral("Lütfen süresini uzatmak istediğiniz kitabı listeden seçin."));
        return;
    }
    const QTableWidgetItem* id_item = ogr_aktif_odunc_tablo->item(row, 0);
    const QTableWidgetItem* title_item = ogr_aktif_odunc_tablo->item(row, 1);
    if (!id_item || !secili_ogrenci_id)
        return;
    // The id comes back from the cell's text; one that is no whole number ends the action before
    // the question is asked.
    const auto islem_id = core::py_int(id_item->text());
    if (!islem_id)
        return;
    const QString kitap_adi = title_item ? title_item->text() : QStringLiteral("Seçili Kitap");
    const auto answer = prompter().question(
        this, QStringLiteral("Süreyi Uzat"),
        u'\'' + kitap_adi +
            QStringLiteral("' adlı kitabın teslim süresini uzatmak istiyor musunuz?\n\n(Bu işlem kitabın "
                           "teslim tarihini ayarlardaki 'Ödünç Günü' kadar ileri atar.)"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
    const ServiceResult result = service_loan->renew_book(*islem_id, *secili_ogrenci_id);
    if (!result.success) {
        prompter().warning(this, QStringLiteral("İşlem Reddedildi"), result.message);
        return;
    }
    prompter().information(this, QStringLiteral("Başarılı"), result.message);
    // The whole lookup runs again, so the list shows the new due date and renewal count; a shared
    // number brings the choice again.
    islem_ogrenci_bul();
    refresh_after_circulation_change();
}

void AnaPencere::islem_ogrenci_kaydet() {
    // The selected id tells the service which student is meant, and is empty when the card shows
    // none. The fields are passed as typed, without the stripping done in the lookup.
    const ServiceResult result = service_student->save_student(
        secili_ogrenci_id, ogr_bul_no_giris->text(), ogr_ad_giris->text(), ogr_soyad_giris->text(),
        ogr_sinif_giris->text(), ogr_veli_telefon_giris->text());
    if (!result.success) {
        // The card is left filled, so the entries can be corrected and saved again.
        prompter().warning(this, QStringLiteral("Hata"), result.message);
        return;
    }
    prompter().information(this, QStringLiteral("Başarılı"), result.message);
    islem_temizle_ogrenci_formu(false);
    islem_ogrenci_listele();
    refresh_after_circulation_change();
}

void AnaPencere::islem_ogrenci_tablodan_sec(int row, int /*col*/) {
    try {
        const QTableWidgetItem* item = ogrenci_listesi_tablo->item(row, 0);
        if (!item)
            return;
        // The first column is used as the student number and goes through the same lookup as a
        // typed one, so a shared number asks for the choice here too.
        ogr_bul_no_giris->setText(item->text());
        islem_ogrenci_bul();
        // Also reached when the student was not found, because the lookup reports that itself and
        // does not throw.
        sekme_yapisi->setCurrentWidget(page_ogrenciler);
    } catch (const std::exception& e) {
        core::log_ignored_error(e);
    }
}

void AnaPencere::islem_ogrenci_anonimlestir() {
    if (!secili_ogrenci_id)
        return;
    // The role counts when the action runs: the button may be left enabled by an earlier lookup.
    if (yetki_seviyesi != role::ADMIN)
        return;
    // No is the default button, so pressing Enter does not start a step that cannot be undone.
    const auto answer = prompter().question(
        this, QStringLiteral("KVKK Anonimleştir"),
        QStringLiteral("Öğrencinin kişisel verilerini KVKK kapsamında silmek (anonimleştirmek) üzeresiniz.\n"
                       "Bu işlem geri alınamaz. Emin misiniz?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    const ServiceResult result = service_student->anonymize_student(*secili_ogrenci_id);
    if (!result.success) {
        bildirim_goster(QStringLiteral("KVKK İşlem Hatası: ") + result.message, notice_kind::HATA);
        return;
    }
    bildirim_goster(result.message, notice_kind::BASARI);
    // The number goes as well, and the list is read again, so that neither keeps showing the data
    // from before.
    islem_temizle_ogrenci_formu(false);
    islem_ogrenci_listele();
    refresh_after_circulation_change();
}
