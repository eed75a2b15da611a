// Marking a copy lost: the loan service is asked first without confirmation, to learn whether
// the copy can be marked and whether it is lent; after the librarian's Yes, and for a lent copy
// an optional charge, it is asked again to mark it.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "core/text_rules.h"
#include "rules/money_text.h"
#include "services/loan_service.h"

#include <QInputDialog>

namespace {

QString lost_question(const sql::Row& kitap, const QString& kitap_id, bool lent) {
    QString text = u'\'' + kitap[u"kitap_adi"].toString() + QStringLiteral("' (ID: ") + kitap_id +
                   QStringLiteral(") kitabını 'KAYIP' olarak işaretlemek istiyor musunuz?");
    if (lent)
        text +=
            QStringLiteral("\n(DİKKAT: Bu kitap şu an bir öğrencide görünüyor. İşlem yaparsanız ödünç kaydı "
                           "kapatılacak.)");
    return text;
}

} // namespace

void AnaPencere::islem_durum_kayip_yap(const std::optional<QString>& hedef_kitap_id) {
    // The loan page passes its own field; when that is empty the book form's copy is meant.
    const bool from_book_form = !hedef_kitap_id || hedef_kitap_id->isEmpty();
    const QString kitap_id = from_book_form ? core::py_strip(kitap_id_giris->text()) : *hedef_kitap_id;
    if (kitap_id.isEmpty()) {
        prompter().warning(this, QStringLiteral("Uyarı"),
                           QStringLiteral("Lütfen önce listeden bir kitap seçin."));
        return;
    }
    const ServiceResult check = service_loan->mark_lost(kitap_id, false);
    if (check.code != result_code::CONFIRM_REQUIRED) {
        prompter().warning(this, QStringLiteral("İşlem Yapılamadı"), check.message);
        return;
    }
    const auto kitap = check.extra.value(extra_key::KITAP).value<sql::Row>();
    const bool lent = kitap[u"durum"].toString() == STATUS_ODUNC_VERILDI;
    const auto answer = prompter().question(this, QStringLiteral("Kayıp İşaretleme Onayı"),
                                            lost_question(kitap, kitap_id, lent),
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // Cancelling the charge only leaves the charge out: the copy is still marked.
    const double charge = lent ? _ask_lost_charge() : 0.0;
    const ServiceResult result = service_loan->mark_lost(kitap_id, true, charge);
    if (!result.success) {
        prompter().warning(this, QStringLiteral("Hata"), result.message);
        return;
    }
    bildirim_goster(result.message, notice_kind::BASARI);
    islem_kitap_listele();
    islem_dashboard_guncelle();
    // A copy named by the loan page is not loaded into the book form, which may show another copy.
    if (from_book_form)
        islem_kitap_bul();
}

double AnaPencere::_ask_lost_charge() {
    QInputDialog dialog(this);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(QStringLiteral("Kayıp Bedeli / Ceza (Opsiyonel)"));
    dialog.setLabelText(QStringLiteral("Öğrenciye yansıtılacak kitap bedeli / para cezası (TL):\n"
                                       "(Ceza kesilmeyecekse boş bırakın veya 0 yazın)"));
    dialog.setTextValue(QString());
    if (prompter().exec(dialog) != QDialog::Accepted)
        return 0.0;
    const QString typed = core::py_strip(dialog.textValue());
    if (typed.isEmpty())
        return 0.0;
    if (const std::optional<double> amount = services::read_typed_amount(typed))
        return *amount;
    prompter().warning(this, QStringLiteral("Hata"),
                       QStringLiteral("Geçersiz tutar girdiniz. Ceza '0' olarak kabul edilecek."));
    return 0.0;
}
