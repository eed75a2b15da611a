/*
 * Shows a student's debt, ban, XP and pending fines, and lets the user record a payment or
 * penalty, or pardon everything. setup_ui reads the figures once and keeps the debt and the ban
 * end as members, which isleme_al sends along with the form values. Both actions go through
 * DisciplineAction and report by its result: a failure leaves the dialog open with the entries
 * intact, a success closes it and then shows the message. The opening summary is built with the
 * widgets and spoken after the dialog appears.
 */
#include "app/fines/disiplin_islem_dialog.h"

#include "app/shell/accessibility_events.h"
#include "app/shell/prompter.h"
#include "core/clock.h"
#include "core/py_text.h"
#include "db/database_manager.h"
#include "pages/button_style.h"
#include "services/discipline_action.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The three parts are joined without escaping, so the value must not contain markup of its own;
// the callers here pass numbers, dates and fixed words.
QLabel* rich_value(const QString& open, const QString& value, const QString& close) {
    auto* label = new QLabel(open + value + close);
    label->setTextFormat(Qt::RichText);
    return label;
}

// "4.5 TL 3 Gün", "4.5 TL" or "3 Gün".
QString live_text(const DatabaseManager::LiveFine& live) {
    // Each part is added only when it is above zero, and trimming removes the space left after
    // "TL" when there are no days. With neither part the text is empty, so callers test for that
    // first.
    QString text;
    if (live.money > 0)
        text += core::py_float_repr(live.money) + QStringLiteral(" TL ");
    if (live.ban_days > 0)
        text += QString::number(live.ban_days) + QStringLiteral(" Gün");
    return text.trimmed();
}

} // namespace

DisiplinIslemDialog::DisiplinIslemDialog(DatabaseManager& db_manager, qint64 ogrenci_id_, QWidget* parent)
    : QDialog(parent), db(db_manager), ogrenci_id(ogrenci_id_) {
    setWindowTitle(QStringLiteral("Disiplin ve Ceza İşlemleri"));
    resize(500, 450);
    setup_ui();
}

void DisiplinIslemDialog::setup_ui() {
    // An archived student may still owe: he is read whatever his state.
    const auto student = db.student_row(ogrenci_id);
    // A student who is not found does not stop the dialog: it opens with the name "Bilinmiyor" and
    // 0 XP.
    const QString name = student ? (*student)[u"ad"].toString() + u' ' + (*student)[u"soyad"].toString()
                                 : QStringLiteral("Bilinmiyor");
    const qint64 xp = student ? (*student)[u"xp"].toLongLong() : 0;
    const auto record = db.get_ogrenci_ceza_bilgisi(ogrenci_id);
    // No penalty record gives a null value, which the next step treats as no debt.
    const QVariant debt = record ? (*record)[u"ceza_borcu"] : QVariant();
    // Null and empty text count as 0.0 and are tested before the conversion, which raises on text
    // that is not a number. Such an exception would leave the constructor, and the dialog would
    // not open.
    mevcut_borc = core::py_str(debt).isEmpty() || core::is_none(debt) ? 0.0 : core::py_float_or_raise(debt);
    // An empty optional means that no ban is running, either because there is no record or because
    // the stored end gives none for today's date. It is displayed as "Yok".
    mevcut_mah = record ? discipline::running_ban_end((*record)[u"mahrumiyet_bitis"], core::clock().today())
                        : std::nullopt;
    // Fines on books not yet returned are kept apart from mevcut_borc: they get their own row and
    // are not part of the amount proposed for payment.
    const DatabaseManager::LiveFine live = db.get_canli_ceza_durumu(ogrenci_id);

    auto* layout = new QVBoxLayout(this);
    auto* info_group = new QGroupBox(QStringLiteral("Öğrenci Özeti: ") + name);
    auto* info_layout = new QFormLayout(info_group);
    info_layout->addRow(QStringLiteral("Ödenmemiş Sabit Borç:"),
                        rich_value(QStringLiteral("<b style='color:#e74c3c; font-size:14px;'>"),
                                   core::py_float_repr(mevcut_borc), QStringLiteral(" TL</b>")));
    // The row appears if either part is above zero, so a fine made of ban days alone is shown too.
    if (live.money > 0 || live.ban_days > 0)
        info_layout->addRow(QStringLiteral("⚠️ İade Edilmemiş (Canlı):"),
                            rich_value(QStringLiteral("<b style='color:#d35400; font-size:12px;'>"),
                                       live_text(live),
                                       QStringLiteral(" (Kitap tesliminde eklenecektir)</b>")));
    info_layout->addRow(QStringLiteral("Güncel XP Puanı:"),
                        rich_value(QStringLiteral("<b style='color:#2980b9; font-size:14px;'>"),
                                   QString::number(xp), QStringLiteral(" XP</b>")));
    info_layout->addRow(
        QStringLiteral("Mahrumiyet (Yasak):"),
        rich_value(QStringLiteral("<b>"),
                   mevcut_mah ? mevcut_mah->toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("Yok"),
                   QStringLiteral("</b>")));
    layout->addWidget(info_group);
    // Puts the same figures into one spoken text, which showEvent announces later. With a debt of
    // 12.5 and no ban it ends "Ödenmemiş sabit borç: 12.5 TL. Mahrumiyet: yok."
    acilis_ozeti =
        name + QStringLiteral(" için disiplin ve ceza işlemleri. Ödenmemiş sabit borç: ") +
        core::py_float_repr(mevcut_borc) + QStringLiteral(" TL.") +
        (live.money > 0 || live.ban_days > 0
             ? QStringLiteral(" İade edilmemiş kitapların cezası: ") + live_text(live) + u'.'
             : QString()) +
        QStringLiteral(" Mahrumiyet: ") +
        (mevcut_mah ? mevcut_mah->toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" tarihine kadar.")
                    : QStringLiteral("yok."));
    setAccessibleDescription(acilis_ozeti);

    auto* form_group = new QGroupBox(QStringLiteral("Cezai İşlem / Ödeme Uygula"));
    auto* form_layout = new QFormLayout(form_group);
    giris_tl = new QDoubleSpinBox;
    // The range has to come before the value: a QDoubleSpinBox stops at 99.99 by default, so a
    // debt of 150 would be cut to that.
    giris_tl->setRange(0, 1000);
    giris_tl->setSuffix(QStringLiteral(" TL"));
    // The field proposes the whole debt as paid, limited to the range: a debt of 1200 opens at
    // 1000, while mevcut_borc keeps 1200. To record only a penalty, the user has to set the field
    // to 0.
    giris_tl->setValue(mevcut_borc);
    giris_tl->setToolTip(
        QStringLiteral("Öğrenciden NAKİT OLARAK tahsil edilen tutar (Borçtan düşer ve KASAYA eklenir)."));
    giris_xp = new QSpinBox;
    // XP and ban days start at 0, so a field left untouched passes 0 to the action.
    giris_xp->setRange(0, 99999);
    giris_xp->setSuffix(QStringLiteral(" XP"));
    giris_xp->setToolTip(QStringLiteral("Uygulanacak özel disiplin cezası olarak XP siler."));
    giris_mah = new QSpinBox;
    giris_mah->setRange(0, 365);
    giris_mah->setSuffix(QStringLiteral(" Gün Uzat"));
    giris_mah->setToolTip(QStringLiteral("Öğrencinin ceza süresini uzatır veya yeni mahrumiyet verir."));
    giris_aciklama = new QLineEdit;
    giris_aciklama->setPlaceholderText(QStringLiteral("İşlem nedenini opsiyonel olarak yazabilirsiniz..."));
    form_layout->addRow(QStringLiteral("Ödenen Nakit Tutarı:"), giris_tl);
    form_layout->addRow(QStringLiteral("XP Puanı Sil (Ceza):"), giris_xp);
    form_layout->addRow(QStringLiteral("Kütüphaneden Yasakla:"), giris_mah);
    form_layout->addRow(QStringLiteral("Kayıt Açıklaması:"), giris_aciklama);
    layout->addWidget(form_group);

    auto* btn_layout = new QHBoxLayout;
    btn_uygula = new QPushButton(QStringLiteral("İşlemleri Kaydet"));
    btn_uygula->setStyleSheet(
        coloured_button_style(QStringLiteral("background-color: #27ae60; color: white;")));
    btn_affet = new QPushButton(QStringLiteral("Tüm Cezaları Affet"));
    btn_affet->setStyleSheet(
        coloured_button_style(QStringLiteral("background-color: #e74c3c; color: white;")));
    btn_affet->setToolTip(QStringLiteral("Kaydı temizle, kasaya Ekleme ve XP düşme."));
    btn_kapat = new QPushButton(QStringLiteral("İptal"));
    // The order in this list is the order of the buttons from left to right.
    for (QPushButton* button : {btn_uygula, btn_affet, btn_kapat})
        btn_layout->addWidget(button);
    layout->addLayout(btn_layout);
    connect(btn_uygula, &QPushButton::clicked, this, &DisiplinIslemDialog::isleme_al);
    connect(btn_affet, &QPushButton::clicked, this, &DisiplinIslemDialog::tamamen_affet);
    connect(btn_kapat, &QPushButton::clicked, this, &QDialog::reject);
}

void DisiplinIslemDialog::showEvent(QShowEvent* event) {
    // The base class handles the event first. The announcement is queued for the next turn of the
    // event loop and tied to this dialog, so it is dropped if the dialog is destroyed before then.
    QDialog::showEvent(event);
    // A screen reader says the title and the focused cash field only: whose debts these are
    // comes from the summary, spoken once the dialog is on screen.
    QTimer::singleShot(0, this, [this] { post_accessibility_announcement(this, acilis_ozeti); });
}

// The dialog goes first and the box is shown over the window that opened it, so that closing the
// box hands the keys back to a window still on screen.
void DisiplinIslemDialog::close_with_success(const QString& message) {
    // Accepting hides the dialog and sets its result, but the object still exists here, so its
    // parent can be read for the message box.
    accept();
    prompter().information(parentWidget(), QStringLiteral("Başarılı"), message);
}

void DisiplinIslemDialog::isleme_al() {
    // The values are matched to the members of Input by position, so this order must follow the
    // struct. Debt and ban come from the loaded state, the rest from the form.
    const DisciplineAction::Input input{mevcut_borc,        mevcut_mah,
                                        giris_tl->value(),  giris_xp->value(),
                                        giris_mah->value(), giris_aciklama->text().trimmed()};
    const ServiceResult result = DisciplineAction(db).apply(ogrenci_id, input);
    // The remaining debt is taken over before the checks below, because a result that keeps the
    // dialog open may carry it as well. If 15 is left of 20, the next press sends 15.
    if (result.extra.contains(extra_key::KALAN_BORC))
        mevcut_borc = result.extra.value(extra_key::KALAN_BORC).toDouble();
    // Rejected input is tested before general failure, so the user gets a warning to correct the
    // form and not an error box.
    if (result.code == result_code::INVALID_INPUT) {
        prompter().warning(this, QStringLiteral("Uyarı"), result.message);
        return;
    }
    if (!result.success) {
        prompter().critical(this, QStringLiteral("Hata"), result.message);
        return;
    }
    close_with_success(result.message);
}

// Ignores the cash, XP and ban fields: only the description goes into the pardon. Any answer other
// than Yes, including closing the box, changes nothing.
void DisiplinIslemDialog::tamamen_affet() {
    const auto answer = prompter().question(
        this, QStringLiteral("Onay"),
        QStringLiteral(
            "Dikkat: Kasadan tahsilat yapılmayacak, XP kesilmeyecek.\nAncak öğrencinin tüm yasak ve "
            "borcu Kapanacak.\nEmin misiniz?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
    const ServiceResult result = DisciplineAction(db).pardon(ogrenci_id, giris_aciklama->text().trimmed());
    // Here every failure gets the error box, with no separate case for invalid input.
    if (!result.success) {
        prompter().critical(this, QStringLiteral("Hata"), result.message);
        return;
    }
    close_with_success(result.message);
}
