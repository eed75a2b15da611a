// Filling the settings dialog from the stored settings, and checking and saving them.
#include "app/settings/ayar_dialog.h"

#include "app/shell/prompter.h"
#include "core/app_error.h"
#include "core/output.h"
#include "core/py_text.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "db/database_open_loan_store.h"
#include "rules/gamification_settings.h"
#include "rules/library_calendar_policy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <functional>

namespace {

// One stored setting and how its text goes into a field.
struct LoadRow {
    QString key;
    QString default_text;
    std::function<void(const QString&)> show;
};

QString stored_text(DatabaseManager& db, const QString& key, const QString& default_text) {
    return core::py_str(db.get_ayar(key, default_text));
}

// The text form that the ticked lambda in load_settings reads back.
QString one_or_zero(const QCheckBox* box) {
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// Works from a table: each row's stored text is fetched and handed to a function that converts it
// and sets one field. The fields must already exist, so the constructor calls this after building
// the form.
void AyarDialog::load_settings() {
    // Returns a setter bound to one box. Text that is no whole number throws from py_int_or_raise
    // before the box is touched; a number outside the box's range is pulled to its nearest end, so
    // a stored 0 for the loan days shows as 1 and is not reported as unreadable.
    const auto whole = [](QSpinBox* box) {
        return [box](const QString& text) {
            box->setValue(int(core::py_int_or_raise(text)));
        };
    };
    const auto plain = [](QLineEdit* edit) {
        return [edit](const QString& text) {
            edit->setText(text);
        };
    };
    // Only the exact text 1 ticks the box; anything else, such as "true" or an empty text, leaves
    // it unticked without a warning.
    const auto ticked = [](QCheckBox* box) {
        return [box](const QString& text) {
            box->setChecked(text == QStringLiteral("1"));
        };
    };
    // The keys must match those in _write_settings, or a setting would be saved under one name and
    // loaded from another. Each default must itself be readable by its row's function, because the
    // fallback below feeds it through the same one.
    const QList<LoadRow> rows{
        {QStringLiteral("odunc_gun_sayisi"), QStringLiteral("15"), whole(odunc_gunu_giris)},
        {QStringLiteral("google_books_api_key"), QString(), plain(api_key_giris)},
        {QStringLiteral("yedekleme_klasoru"), QStringLiteral("yedekler"), plain(yedek_klasor_giris)},
        {QStringLiteral("demirbas_on_eki"), QStringLiteral("SLV"), plain(demirbas_prefix_giris)},
        {QStringLiteral("okul_adi"), QString(),
         [this](const QString& text) {
             // A school name given only for the cloud package is offered here too.
             okul_adi_giris->setText(
                 text.isEmpty() ? stored_text(db, QStringLiteral("cloud_okul_adi"), QString()) : text);
         }},
        {QStringLiteral("gunluk_kitap_limiti"), QStringLiteral("2"), whole(gunluk_limit_giris)},
        {QStringLiteral("uzatma_limiti"), QStringLiteral("1"), whole(uzatma_limiti_giris)},
        {QStringLiteral("hizli_islem_bildirimi_sabit"), QStringLiteral("0"), ticked(bildirim_sabitle)},
        {QStringLiteral("okuma_xp_puani"), QStringLiteral("50"), whole(okuma_xp_puani)},
        {QStringLiteral("bronz_rozet_esigi"), QStringLiteral("3"), whole(bronz_rozet_esigi)},
        {QStringLiteral("gumus_rozet_esigi"), QStringLiteral("10"), whole(gumus_rozet_esigi)},
        {QStringLiteral("altin_rozet_esigi"), QStringLiteral("25"), whole(altin_rozet_esigi)},
        {QStringLiteral("elmas_rozet_esigi"), QStringLiteral("50"), whole(elmas_rozet_esigi)},
        {QStringLiteral("ceza_master_switch"), QStringLiteral("0"), ticked(ceza_master_switch)},
        {QStringLiteral("ceza_senaryo"), QStringLiteral("Para"),
         [this](const QString& text) {
             // findText gives -1 for a text not in the list, and qMax turns that into 0, the first
             // entry, so an unknown scenario shows as Para rather than as an empty box.
             ceza_senaryo_giris->setCurrentIndex(qMax(0, ceza_senaryo_giris->findText(text)));
         }},
        {QStringLiteral("ceza_tolerans_gun"), QStringLiteral("0"), whole(ceza_tolerans_giris)},
        {QStringLiteral("ceza_gunluk_bedel"), QStringLiteral("1.0"),
         [this](const QString& text) {
             ceza_gunluk_bedel_giris->setValue(core::py_float_or_raise(text));
         }},
        {QStringLiteral("ceza_haftasonu_dahil"), QStringLiteral("0"), ticked(ceza_haftasonu_dahil)},
        {QStringLiteral("ceza_tatiller"), QString(), plain(ceza_tatiller_giris)},
    };
    // Key by key: one unreadable value must not leave the later fields at their minimum, or
    // the next save would overwrite every setting after it.
    QStringList unreadable;
    for (const LoadRow& row : rows) {
        try {
            row.show(stored_text(db, row.key, row.default_text));
        } catch (const std::exception& e) {
            core::print_line(QStringLiteral("Ayarlar yüklenemedi: ") + core::error_text(e));
            // For example, odunc_gun_sayisi stored as "abc" throws, the box gets 15 from the
            // default, and the key joins the warning. An exception thrown here would leave
            // load_settings, as the try no longer covers it.
            row.show(row.default_text);
            unreadable << row.key;
        }
    }
    if (!unreadable.isEmpty())
        prompter().warning(
            this, QStringLiteral("Ayarlar"),
            QStringLiteral("Şu ayarların kayıtlı değeri okunamadı, varsayılan değerleri gösteriliyor: ") +
                unreadable.join(QStringLiteral(", ")));
}

// Stops at the first refusal, shows one message and writes nothing, so on_accept can return with
// the stored settings untouched.
bool AyarDialog::_values_pass_checks() {
    // The same trimming and upper-casing as in _write_settings, so what is tested is what would be
    // stored: a prefix of spaces alone is refused, and "slv" with spaces around it is stored as
    // SLV.
    if (core::py_strip(demirbas_prefix_giris->text()).toUpper().isEmpty()) {
        prompter().warning(this, QStringLiteral("Hata"), QStringLiteral("Demirbaş Ön Eki boş bırakılamaz."));
        return false;
    }
    // Parsing serves only as a test here, and its result is dropped. Only ValueError counts as a
    // refusal; another exception goes on to the caller.
    try {
        services::LibraryCalendarPolicy::parse_holidays(core::py_strip(ceza_tatiller_giris->text()));
    } catch (const core::ValueError&) {
        prompter().warning(
            this, QStringLiteral("Geçersiz Kapalı Gün"),
            QStringLiteral("Kapalı günleri GG.AA.YYYY biçiminde girin. Tarih aralıklarında iki tarihi "
                           "kısa çizgiyle ayırın."));
        ceza_tatiller_giris->setFocus();
        return false;
    }
    // The five values are judged together by validate, so the focus goes to the bronze box
    // whichever one was refused.
    try {
        const services::GamificationSettings game{.xp_per_unique_book = okuma_xp_puani->value(),
                                                  .bronze_threshold = bronz_rozet_esigi->value(),
                                                  .silver_threshold = gumus_rozet_esigi->value(),
                                                  .gold_threshold = altin_rozet_esigi->value(),
                                                  .diamond_threshold = elmas_rozet_esigi->value()};
        game.validate();
    } catch (const core::ValueError& e) {
        prompter().warning(this, QStringLiteral("Geçersiz Oyunlaştırma Ayarı"), core::error_text(e));
        bronz_rozet_esigi->setFocus();
        return false;
    }
    return true;
}

QStringList AyarDialog::_write_settings() {
    const auto number = [](const QSpinBox* box) {
        return QString::number(box->value());
    };
    // Text fields are trimmed, so what is stored can differ from what was typed. The scenario is
    // stored as its visible text, and the fee as the text from py_float_repr, which load_settings
    // reads back with py_float_or_raise.
    const QList<std::pair<QString, QString>> values{
        {QStringLiteral("odunc_gun_sayisi"), number(odunc_gunu_giris)},
        {QStringLiteral("google_books_api_key"), core::py_strip(api_key_giris->text())},
        {QStringLiteral("yedekleme_klasoru"), core::py_strip(yedek_klasor_giris->text())},
        {QStringLiteral("demirbas_on_eki"), core::py_strip(demirbas_prefix_giris->text()).toUpper()},
        {QStringLiteral("okul_adi"), core::py_strip(okul_adi_giris->text())},
        {QStringLiteral("gunluk_kitap_limiti"), number(gunluk_limit_giris)},
        {QStringLiteral("uzatma_limiti"), number(uzatma_limiti_giris)},
        {QStringLiteral("hizli_islem_bildirimi_sabit"), one_or_zero(bildirim_sabitle)},
        {QStringLiteral("okuma_xp_puani"), number(okuma_xp_puani)},
        {QStringLiteral("bronz_rozet_esigi"), number(bronz_rozet_esigi)},
        {QStringLiteral("gumus_rozet_esigi"), number(gumus_rozet_esigi)},
        {QStringLiteral("altin_rozet_esigi"), number(altin_rozet_esigi)},
        {QStringLiteral("elmas_rozet_esigi"), number(elmas_rozet_esigi)},
        {QStringLiteral("ceza_master_switch"), one_or_zero(ceza_master_switch)},
        {QStringLiteral("ceza_senaryo"), ceza_senaryo_giris->currentText()},
        {QStringLiteral("ceza_tolerans_gun"), number(ceza_tolerans_giris)},
        {QStringLiteral("ceza_gunluk_bedel"), core::py_float_repr(ceza_gunluk_bedel_giris->value())},
        {QStringLiteral("ceza_haftasonu_dahil"), one_or_zero(ceza_haftasonu_dahil)},
        {QStringLiteral("ceza_tatiller"), core::py_strip(ceza_tatiller_giris->text())},
    };
    // A failed write does not stop the loop: later settings are still tried, and the ones that
    // succeeded stay stored, so the caller gets the full list of failed keys.
    QStringList failed;
    for (const auto& [key, text] : values)
        if (!db.set_ayar(key, text))
            failed << key;
    return failed;
}

void AyarDialog::on_accept() {
    if (!_values_pass_checks())
        return;
    if (const QStringList failed = _write_settings(); !failed.isEmpty()) {
        // Moving loans by a calendar that was only partly stored would follow neither setting.
        prompter().warning(this, QStringLiteral("Hata"),
                           QStringLiteral("Şu ayarlar kaydedilemedi: ") + failed.join(QStringLiteral(", ")));
        return;
    }
    // Runs only after every write succeeded, because from_db is given the database and not the
    // fields. The count is set before accept, since accept ends exec and ac_ayarlar then reads it
    // for its message.
    DatabaseOpenLoanStore loans(db);
    rescheduled_loan_count = services::LibraryCalendarPolicy::from_db(db).reschedule_active_due_dates(loans);
    accept();
}
