// The loan desk: lending with the student lock, the reservation offer for a copy on loan,
// returning, the smart Enter key of the copy field and the preset due date, kept to the day.
#include "app/shell/ana_pencere.h"
#include "app/shell/prompter.h"
#include "app/shell/safe_focus.h"
#include "core/clock.h"
#include "core/output.h"
#include "core/py_text.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "rules/library_calendar_policy.h"
#include "services/loan_service.h"

#include <QLocale>

#include <algorithm>
#include <limits>

namespace {

void after_successful_loan(AnaPencere& w, const ServiceResult& result) {
    w.bildirim_goster(result.message, notice_kind::BASARI);
    w.odunc_kitap_id_giris->clear();
    // With the lock ticked the next scanned copy goes to the same student.
    if (!w.chk_ogrenci_kilit->isChecked())
        w.odunc_ogrenci_no_giris->clear();
    w.refresh_after_circulation_change();
    safe_focus(w.odunc_kitap_id_giris);
}

// The copy is lent to someone: offer the student at the desk a place in the title's queue.
void offer_reservation(AnaPencere& w, const ServiceResult& result) {
    const auto ogrenci = result.extra.value(extra_key::OGRENCI).value<sql::Row>();
    const auto kitap = result.extra.value(extra_key::KITAP).value<sql::Row>();
    const QString text = QStringLiteral("Bu kitap şu an başkasında.\n'") + ogrenci[u"ad"].toString() + u' ' +
                         ogrenci[u"soyad"].toString() + QStringLiteral("' adına rezerve edilsin mi?");
    const auto answer = prompter().question(&w, QStringLiteral("Kitap Ödünçte"), text,
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::Yes)
        w.islem_rezervasyon_yap(kitap[u"isbn"].toString(), ogrenci[u"ogrenci_id"].toLongLong());
}

// The returned copy's title has a waiting reservation: name its holder after the message.
QString with_next_holder(const ServiceResult& result) {
    const QVariant siradaki = result.extra.value(extra_key::SIRADAKI);
    if (core::is_none(siradaki))
        return result.message;
    const auto holder = siradaki.value<sql::Row>();
    return result.message + QStringLiteral(" (Sıradaki: ") + holder[u"ad"].toString() + u' ' +
           holder[u"soyad"].toString() + u')';
}

} // namespace

void AnaPencere::islem_odunc_ver() {
    try {
        // A desk left open for days still shows an older day's preset: lend with today's. The
        // field stops at 31.12.9999, so a preset past it is refused here, not lent at that day.
        if (!services::is_storable_due_day(_varsayilan_son_teslim_tarihini_guncelle())) {
            bildirim_goster(services::DUE_DAY_PAST_CALENDAR, notice_kind::HATA);
            return;
        }
        const QString okul_no = core::py_strip(odunc_ogrenci_no_giris->text());
        const QString kitap_id = core::py_strip(odunc_kitap_id_giris->text());
        const QString tarih_str = son_tarih_giris->text();
        ServiceResult result = service_loan->checkout(okul_no, kitap_id, tarih_str);
        if (result.code == result_code::STUDENT_AMBIGUOUS) {
            const auto chosen = _belirsiz_ogrenciyi_sec(result);
            if (!chosen) {
                safe_focus(odunc_ogrenci_no_giris);
                return;
            }
            result = service_loan->checkout(okul_no, kitap_id, tarih_str, chosen);
        }
        if (result.success)
            after_successful_loan(*this, result);
        else if (result.code == result_code::BOOK_ON_LOAN)
            offer_reservation(*this, result);
        else
            bildirim_goster(result.message, notice_kind::HATA);
    } catch (const std::exception& e) {
        _handle_exception(QStringLiteral("İşlem Hatası"), QStringLiteral("Ödünç verme sırasında hata"), e);
    }
}

void AnaPencere::islem_rezervasyon_yap(const QString& isbn, qint64 ogrenci_id) {
    const ServiceResult result = service_loan->reserve_book(isbn, ogrenci_id);
    if (result.success)
        prompter().information(this, QStringLiteral("Başarılı"), result.message);
    else
        prompter().warning(this, QStringLiteral("Hata"), result.message);
}

void AnaPencere::islem_akilli_enter() {
    // A scanner ends every code with Enter: with a school number it lends, without one it
    // takes the copy back.
    if (core::py_strip(odunc_ogrenci_no_giris->text()).isEmpty())
        islem_iade_al();
    else
        islem_odunc_ver();
}

void AnaPencere::islem_iade_al() {
    try {
        const QString kitap_id = core::py_strip(odunc_kitap_id_giris->text());
        const ServiceResult result = service_loan->return_book(kitap_id);
        if (!result.success) {
            bildirim_goster(result.message, notice_kind::HATA);
            return;
        }
        bildirim_goster(with_next_holder(result), notice_kind::BASARI);
        // The fines entry runs while the copy field still shows the returned copy.
        const QVariant borrower = result.extra.value(extra_key::OGRENCI_ID);
        if (!core::is_none(borrower))
            _goster_ceza_dialog(borrower.toLongLong(), false);
        // A return always empties the desk, lock or not: the next scan is a new student.
        odunc_kitap_id_giris->clear();
        odunc_ogrenci_no_giris->clear();
        refresh_after_circulation_change();
        safe_focus(odunc_kitap_id_giris);
    } catch (const std::exception& e) {
        _handle_exception(QStringLiteral("İşlem Hatası"), QStringLiteral("İade sırasında hata"), e);
    }
}

QDate AnaPencere::_varsayilan_son_teslim_tarihini_guncelle() {
    const QDate preset = services::preset_due_date(db, core::clock().today(), varsayilan_odunc_gunu);
    son_tarih_giris->setDate(preset);
    return preset;
}

void AnaPencere::_start_preset_day_timer() {
    preset_day_timer = new QTimer(this);
    preset_day_timer->setSingleShot(true);
    preset_day_timer->setTimerType(Qt::PreciseTimer);
    connect(preset_day_timer, &QTimer::timeout, this, [this] {
        // Nobody may be at the desk at midnight: a failure waits for the next lending to show.
        try {
            _varsayilan_son_teslim_tarihini_guncelle();
        } catch (const std::exception& e) {
            core::log_ignored_error(e);
        }
        _arm_preset_day_timer();
    });
    _arm_preset_day_timer();
}

void AnaPencere::_arm_preset_day_timer() {
    // Timers count elapsed time, the clock may be moved or the machine asleep: when it fires
    // early the preset is simply the same day's again.
    const QDateTime now = core::clock().now();
    const qint64 wait = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0)));
    preset_day_timer->start(int(std::clamp<qint64>(wait, 1, std::numeric_limits<int>::max())));
}

// The month is named in Turkish whatever the process locale; day and year stay plain digits.
void AnaPencere::guncelle_tarih_aciklamasi(const QDate& new_date) {
    const QString month = QLocale(QLocale::Turkish, QLocale::Turkey).monthName(new_date.month());
    son_tarih_giris->setAccessibleDescription(QStringLiteral("Yeni son teslim tarihi: ") +
                                              new_date.toString(QStringLiteral("dd ")) + month +
                                              new_date.toString(QStringLiteral(" yyyy")));
}
