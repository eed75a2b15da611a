// Graduating one class or every student at the end of a school year, behind a warning and a
// typed confirmation word. The records are archived and their numbers retired, never deleted.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "app/shell/wait_cursor.h"
#include "core/app_error.h"
#include "core/text_rules.h"
#include "db/database_manager.h"

#include <QLineEdit>

namespace {

// `first` is the number removed and `second` the number kept because they hold books: {28, 2}
// reads "Silinen: 28. Korunan, kitabı olan: 2."
QString graduation_text(const std::pair<qint64, qint64>& counts) {
    return QStringLiteral("Silinen: ") + QString::number(counts.first) +
           QStringLiteral(". Korunan, kitabı olan: ") + QString::number(counts.second) + u'.';
}

} // namespace

// Answers true only after both steps: Yes in the warning box, then the confirmation word typed.
// Both callers stop without a change on false.
bool AnaPencere::_guvenli_silme_onayi(const QString& baslik, const QString& soru_metni,
                                      const QString& onay_metni) {
    // No is the default button, so a stray Enter does not lead on to the typed step.
    const auto answer =
        prompter().warning_question(this, baslik, soru_metni + QStringLiteral("\n\nOnaylıyor musunuz?"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    const std::optional<QString> typed =
        _ask_text(baslik, QStringLiteral("Onay için '") + onay_metni + QStringLiteral("' yazın:"));
    // A closed text box gives no value and counts as a refusal. Both sides are upper-cased, so the
    // letter case of the typed word does not matter, nor do blanks around it.
    return typed && core::py_strip(*typed).toUpper() == onay_metni.toUpper();
}

void AnaPencere::islem_toplu_ogrenci_sil_sinif() {
    const QString sinif = core::py_strip(toplu_sil_sinif_giris->text());
    if (sinif.isEmpty())
        return;
    // Counted before the confirmation, so a mistyped class ends here with its name shown, and
    // nobody is asked to confirm a graduation that would touch no one.
    if (db.count_students_in_class(sinif) == 0) {
        const QString text =
            u'\'' + sinif + QStringLiteral("' sınıfına ait öğrenci kaydı bulunamadı. İşlem iptal edildi.");
        prompter().information(this, QStringLiteral("Sınıf Bulunamadı"), text);
        _islem_sonucunu_duyur(text);
        return;
    }
    if (!_guvenli_silme_onayi(
            QStringLiteral("Sınıf Mezun Etme Onayı"),
            u'\'' + sinif +
                QStringLiteral("' sınıfı ile eşleşen TÜM öğrencileri mezun etmek (silmek) üzeresiniz.")))
        return;
    // The wait cursor stays over the result and through the refreshes.
    const WaitCursor wait;
    try {
        // The counts come from the deletion itself, not from the earlier count, so the text tells
        // what was really done, students kept for their books included.
        const QString text = graduation_text(db.delete_students_by_class_safe(sinif));
        prompter().information(this, QStringLiteral("Tamamlandı"), text);
        _islem_sonucunu_duyur(text);
        // Cleared only once the deletion has succeeded; when it throws, the typed class stays in
        // the field for another try.
        toplu_sil_sinif_giris->clear();
        islem_ogrenci_listele();
        refresh_after_circulation_change();
    } catch (const std::exception& e) {
        prompter().critical(this, QStringLiteral("Hata"), core::error_text(e));
    }
}

void AnaPencere::islem_toplu_ogrenci_sil_tumu() {
    if (!_guvenli_silme_onayi(
            QStringLiteral("Tümünü Mezun Etme Onayı"),
            QStringLiteral("Veritabanındaki TÜM öğrencileri mezun etmek (silmek) üzeresiniz.")))
        return;
    // Unlike the single class, the wait cursor covers the deletion alone: `counts` is declared
    // outside the inner block so that it outlives the cursor, and the result box opens with the
    // normal one.
    try {
        std::pair<qint64, qint64> counts;
        {
            const WaitCursor wait;
            counts = db.delete_all_students_safe();
        }
        const QString text = graduation_text(counts);
        prompter().information(this, QStringLiteral("Tamamlandı"), text);
        _islem_sonucunu_duyur(text);
        islem_ogrenci_listele();
        refresh_after_circulation_change();
    } catch (const std::exception& e) {
        prompter().critical(this, QStringLiteral("Hata"), core::error_text(e));
    }
}
