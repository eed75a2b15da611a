/*
 * Builds the settings window and opens the smaller dialogs reached from it. The constructor lays
 * out a fixed row of buttons, a scrolling form and a fixed foot with the restart note and the save
 * buttons, then calls load_settings to fill what it built. The form's fields live in member
 * pointers, which are null until the builders run; loading, checking and saving reach the fields
 * through them. The ranges set here also limit what a stored value can show as. Pressing Ok leads
 * to on_accept, which decides whether the window closes.
 */
#include "app/settings/ayar_dialog.h"

#include "app/admin/sifre_degistir_dialog.h"
#include "app/migration/bulut_goc_hazirlik_dialog.h"
#include "app/settings/yardim_dialog.h"
#include "app/shell/choice_box_accessible.h"
#include "app/shell/prompter.h"
#include "app/shell/screen_fit.h"
#include "pages/button_style.h"
#include "pages/focused_wheel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The box has no parent yet; addRow hands it to the form's page, which then owns it. The range is
// set here, before load_settings puts in a value, and QSpinBox pulls a value outside it to the
// nearest end: with 1 to 90, a stored 120 shows as 90 and the next save writes 90.
QSpinBox* spin_box(int minimum, int maximum, const QString& accessible_name = QString()) {
    auto* box = new QSpinBox;
    box->setRange(minimum, maximum);
    if (!accessible_name.isEmpty())
        box->setAccessibleName(accessible_name);
    return box;
}

// The buddy link lets assistive tools name a field that has no accessible name of its own. The
// label only refers to the field and does not own it.
QLabel* buddy_label(const QString& text, QWidget* field) {
    auto* label = new QLabel(text);
    label->setBuddy(field);
    return label;
}

// The hints a field gives on hover and to screen readers; an empty text sets nothing.
template <typename Widget>
Widget* hinted(Widget* widget, const QString& tooltip, const QString& name = QString(),
               const QString& description = QString()) {
    if (!tooltip.isEmpty())
        widget->setToolTip(tooltip);
    if (!name.isEmpty())
        widget->setAccessibleName(name);
    if (!description.isEmpty())
        widget->setAccessibleDescription(description);
    return widget;
}

QLabel* heading(const QString& text) {
    return new QLabel(QStringLiteral("<b>") + text + QStringLiteral("</b>"));
}

} // namespace

AyarDialog::AyarDialog(DatabaseManager& db_manager, QWidget* parent) : QDialog(parent), db(db_manager) {
    setWindowTitle(QStringLiteral("Program Ayarları"));
    setAccessibleName(QStringLiteral("Program ayarları penceresi"));
    setGeometry(150, 80, 650, 800);
    // On a 1366×768 laptop 800 pixels reach below the screen, hiding "Kaydet": the form scrolls.
    keep_within_screen(*this);
    auto* layout = new QVBoxLayout(this);
    _build_top_row(layout);
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    layout->addWidget(separator);
    // The page gets its layout and rows before the scroll area takes it over: QScrollArea needs
    // the layout in place by then, and the minimum width worked out below is only right for a
    // filled form.
    auto* form_page = new QWidget;
    auto* form = new QFormLayout(form_page);
    _build_form(form);
    auto* scroller = new QScrollArea;
    scroller->setWidget(form_page);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    // Not a Tab stop of its own (a screen reader hears an unnamed one as nothing): it still
    // scrolls to each field the keyboard reaches, and the wheel scrolls it.
    scroller->setFocusPolicy(Qt::NoFocus);
    // Only upwards and downwards: the form keeps its full width beside the scroll bar.
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With sideways scrolling off, anything narrower would cut fields off with no scroll bar to
    // reach them. A form needing 600 pixels and a scroll bar of 16 give a minimum of 616.
    scroller->setMinimumWidth(form_page->minimumSizeHint().width() +
                              scroller->verticalScrollBar()->sizeHint().width());
    layout->addWidget(scroller, 1);
    restart_label =
        new QLabel(QStringLiteral("NOT: Ödünç Günü, Yedekleme Klasörü ve Demirbaş Ön Eki ayarlarının\ntam "
                                  "olarak uygulanması için programı yeniden başlatmanız gerekir."));
    restart_label->setStyleSheet(QStringLiteral("font-style: italic; color: #555;"));
    layout->addWidget(restart_label);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Kaydet"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("İptal"));
    // Ok goes to on_accept rather than straight to accept, so a refused or failed save leaves the
    // window open with the typed values still in it. Cancel closes without writing the fields.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &AyarDialog::on_accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttonBox);
    // The form is longer than a laptop's screen: scrolling it must not turn a threshold over.
    take_wheel_only_with_focus(*this);
    // Must come after both builders, because it writes through the field pointers. If a stored
    // value cannot be read, its warning appears from here, before the dialog itself is shown.
    load_settings();
    // Open on the first field, not on "Kaydet", where one stray Enter would store the form.
    odunc_gunu_giris->setFocus();
}

void AyarDialog::_build_top_row(QVBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    btn_yardim = new QPushButton(QIcon::fromTheme(QStringLiteral("help-about")),
                                 QStringLiteral("Kullanım Kılavuzunu Oku"));
    btn_yardim->setAccessibleName(QStringLiteral("Kullanım kılavuzunu aç"));
    connect(btn_yardim, &QPushButton::clicked, this, &AyarDialog::ac_yardim);
    btn_guncelleme_denetle = new QPushButton(QStringLiteral("Güncellemeleri Denetle"));
    btn_guncelleme_denetle->setAccessibleName(QStringLiteral("Güncellemeleri manuel olarak denetle"));
    // One signal is passed on as another: the dialog runs no update check itself, and a click has
    // an effect only if the opener has connected to guncelleme_denetimi_istendi, as
    // AnaPencere::ac_ayarlar does.
    connect(btn_guncelleme_denetle, &QPushButton::clicked, this, &AyarDialog::guncelleme_denetimi_istendi);
    btn_bulut_goc = new QPushButton(QStringLiteral("Buluta Göç Hazırla"));
    btn_bulut_goc->setStyleSheet(
        coloured_button_style(QStringLiteral("background-color: #0f766e; color: white; font-weight: bold;")));
    btn_bulut_goc->setAccessibleName(QStringLiteral("Bulut göç hazırlık paketini oluştur"));
    connect(btn_bulut_goc, &QPushButton::clicked, this, &AyarDialog::ac_bulut_goc_hazirlik);
    row->addWidget(btn_yardim);
    row->addWidget(btn_guncelleme_denetle);
    row->addWidget(btn_bulut_goc);
    layout->addLayout(row);
}

// Each setting's field must be created here and also have a row in both load_settings and
// _write_settings; a field left out of loading would show its blank or lowest value, and one left
// out of writing would lose the edit. Rows appear in the order they are added.
void AyarDialog::_build_form(QFormLayout* form) {
    odunc_gunu_giris =
        hinted(spin_box(1, 90), QStringLiteral("Kitapların kaç gün süreyle ödünç verileceğini belirler."));
    form->addRow(buddy_label(QStringLiteral("Varsayılan Ödünç Günü:"), odunc_gunu_giris), odunc_gunu_giris);
    uzatma_limiti_giris = hinted(
        spin_box(0, 5), QStringLiteral("Bir kitabın süresinin en fazla kaç kez uzatılabileceğini belirler."));
    form->addRow(buddy_label(QStringLiteral("Maksimum Uzatma Hakkı:"), uzatma_limiti_giris),
                 uzatma_limiti_giris);
    gunluk_limit_giris = hinted(spin_box(1, 10), QStringLiteral("Öğrenci bu sayıya ulaştığında, elindeki "
                                                                "kitaplardan birini iade etmeden sistemden "
                                                                "yeni kitap alamaz."));
    form->addRow(
        buddy_label(QStringLiteral("Öğrencinin Üzerinde Bulundurabileceği Maksimum Kitap Sınırı (Kota):"),
                    gunluk_limit_giris),
        gunluk_limit_giris);
    api_key_giris =
        hinted(new QLineEdit, QStringLiteral("İnternetten künye getirme özelliği için gereklidir."));
    form->addRow(buddy_label(QStringLiteral("Google Books API Anahtarı:"), api_key_giris), api_key_giris);
    auto* test_row = new QHBoxLayout;
    api_test_buton = new QPushButton(QStringLiteral("API Bağlantısını Test Et"));
    api_test_durum = new QLabel;
    api_test_durum->setStyleSheet(QStringLiteral("color: #555; font-style: italic; padding-left: 6px;"));
    connect(api_test_buton, &QPushButton::clicked, this, &AyarDialog::test_api_connection);
    test_row->addWidget(api_test_buton);
    test_row->addWidget(api_test_durum, 1);
    // The empty label fills the label column, so the button and its status text line up under the
    // fields instead of spanning the row.
    form->addRow(new QLabel, test_row);
    yedek_klasor_giris = new QLineEdit;
    form->addRow(buddy_label(QStringLiteral("Yedekleme Klasör Adı:"), yedek_klasor_giris),
                 yedek_klasor_giris);
    bildirim_sabitle = hinted(
        new QCheckBox(QStringLiteral("Hızlı işlem bildirimlerini sabitle")),
        QStringLiteral(
            "İşaretlenirse ödünç ve iade sonrası alt durum çubuğundaki bildirim otomatik kaybolmaz."),
        QStringLiteral("Hızlı işlem bildirimlerini sabitle"),
        QStringLiteral("Ödünç ve iade işlemlerinden sonra çıkan durum çubuğu mesajlarını kalıcı yapar. Ekran "
                       "görüntüsü ve sunum için uygundur."));
    form->addRow(bildirim_sabitle);
    btn_sifre_degistir = new QPushButton(QStringLiteral("Yönetici Şifresini Değiştir"));
    btn_sifre_degistir->setStyleSheet(
        coloured_button_style(QStringLiteral("background-color: #8e44ad; color: white;")));
    connect(btn_sifre_degistir, &QPushButton::clicked, this, &AyarDialog::degistir_sifre);
    form->addRow(new QLabel(QStringLiteral("Yönetici Ayarları:")), btn_sifre_degistir);
    demirbas_prefix_giris = new QLineEdit;
    demirbas_prefix_giris->setToolTip(
        QStringLiteral("Otomatik üretilen kitap ID'lerinin başındaki metin (örn: SLV)."));
    form->addRow(buddy_label(QStringLiteral("Demirbaş Ön Eki:"), demirbas_prefix_giris),
                 demirbas_prefix_giris);
    okul_adi_giris = new QLineEdit;
    // QLineEdit applies the limit to setText as well as to typing, so a longer stored name is
    // shown cut to 200 characters and would be saved that way.
    okul_adi_giris->setMaxLength(200);
    hinted(okul_adi_giris, QString(), QStringLiteral("Sertifikalarda kullanılacak okul adı"),
           QStringLiteral("Başarı sertifikalarının imza bölümünde görünecek resmi okul adını girin."));
    okul_adi_giris->setPlaceholderText(QStringLiteral("Örn: Selvor Anadolu Lisesi"));
    form->addRow(QStringLiteral("Okul Adı:"), okul_adi_giris);
    form->addRow(new QLabel, heading(QStringLiteral("Oyunlaştırma Ayarları")));
    okuma_xp_puani = hinted(
        spin_box(0, 1000), QString(), QStringLiteral("Benzersiz kitap iadesi başına deneyim puanı"),
        QStringLiteral("Öğrencinin ilk kez iade ettiği her farklı kitap için kazanacağı puanı belirler."));
    form->addRow(QStringLiteral("Benzersiz Kitap İadesi Başına XP:"), okuma_xp_puani);
    // Each row points at a member pointer, so the loop can create the box and store it in the
    // right member. Loading, checking and saving then find the four boxes through those members.
    const struct {
        QString label;
        QSpinBox** box;
        QString accessible_name;
    } badges[] = {
        {QStringLiteral("Bronz Okur Eşiği:"), &bronz_rozet_esigi, QStringLiteral("Bronz okur rozeti")},
        {QStringLiteral("Gümüş Okur Eşiği:"), &gumus_rozet_esigi, QStringLiteral("Gümüş okur rozeti")},
        {QStringLiteral("Altın Okur Eşiği:"), &altin_rozet_esigi, QStringLiteral("Altın okur rozeti")},
        {QStringLiteral("Elmas Okur Eşiği:"), &elmas_rozet_esigi, QStringLiteral("Elmas okur rozeti")},
    };
    // setSpecialValueText replaces the number at the box's minimum, here 0, so the lowest step
    // reads Kapalı while value() still gives 0. Raising the minimum to 1 would make a threshold of
    // 1 read as off.
    for (const auto& badge : badges) {
        *badge.box =
            spin_box(0, 1000, badge.accessible_name + QStringLiteral(" için gereken benzersiz kitap sayısı"));
        (*badge.box)->setSpecialValueText(QStringLiteral("Kapalı"));
        (*badge.box)
            ->setAccessibleDescription(QStringLiteral("Sıfır seçilirse bu rozet devre dışı bırakılır."));
        form->addRow(badge.label, *badge.box);
    }
    form->addRow(new QLabel, heading(QStringLiteral("Disiplin ve Ceza Yönetimi (v1.4)")));
    // The fields below stay editable when this is unticked, and their values are saved all the
    // same.
    ceza_master_switch = new QCheckBox(QStringLiteral("Sistemi Aktifleştir (Ceza Motoru)"));
    hinted(ceza_master_switch, QStringLiteral("İşaretlenmezse ceza/mahrumiyet hesaplanmaz."),
           QStringLiteral("Disiplin ve Ceza Motorunu Aktifleştir"),
           QStringLiteral("Ceza borcu veya kütüphaneden mahrumiyet işlemlerinin tüm programda aktif olup "
                          "olmayacağını belirler."));
    form->addRow(ceza_master_switch);
    ceza_senaryo_giris = new QComboBox;
    // These texts are also the stored values: saving writes currentText and loading looks the
    // stored text up with findText. Renaming an entry would make a value already stored under the
    // old name unknown, and loading would fall back to the first entry, Para.
    ceza_senaryo_giris->addItems({QStringLiteral("Para"), QStringLiteral("Mahrumiyet"),
                                  QStringLiteral("Hibrit"), QStringLiteral("Ambargo")});
    heard_with_its_choice(ceza_senaryo_giris);
    hinted(ceza_senaryo_giris,
           QStringLiteral("Para: Sadece borç yazar.\nMahrumiyet: X gün kitap alamaz.\nHibrit: "
                          "Hem borç hem mahrumiyet.\nAmbargo: Borç bitene kadar kilit."),
           QStringLiteral("Ceza Senaryosu Seçimi"),
           QStringLiteral("Para, Mahrumiyet, Hibrit veya Ambargo seçeneklerinden birini belirleyin."));
    form->addRow(buddy_label(QStringLiteral("Ceza Senaryosu:"), ceza_senaryo_giris), ceza_senaryo_giris);
    ceza_tolerans_giris = spin_box(0, 30);
    hinted(ceza_tolerans_giris, QStringLiteral("İlk X gün ceza yazılmaz."), QStringLiteral("Tolerans Süresi"),
           QStringLiteral("Kitap geciktiğinde kaç gün boyunca ceza yazılmayacağını belirler."));
    form->addRow(buddy_label(QStringLiteral("Tolerans (Gün):"), ceza_tolerans_giris), ceza_tolerans_giris);
    ceza_gunluk_bedel_giris = new QDoubleSpinBox;
    // The box keeps values from 0 to 100 at two decimals, and a stored value is fitted to that
    // when loaded: 250 becomes 100. The arrows move by 0.5, but typing can give 0.75.
    ceza_gunluk_bedel_giris->setRange(0.0, 100.0);
    ceza_gunluk_bedel_giris->setSingleStep(0.5);
    ceza_gunluk_bedel_giris->setDecimals(2);
    hinted(ceza_gunluk_bedel_giris, QString(), QStringLiteral("Günlük Ceza Bedeli"),
           QStringLiteral("Geciken her gün için yazılacak olan ceza miktarını veya kesilecek oyunlaştırma "
                          "puanını (TL/XP) belirler."));
    form->addRow(buddy_label(QStringLiteral("Günlük Ceza Bedeli (TL/XP):"), ceza_gunluk_bedel_giris),
                 ceza_gunluk_bedel_giris);
    ceza_haftasonu_dahil = new QCheckBox(QStringLiteral("Hafta Sonunu Cezaya Dahil Et"));
    ceza_haftasonu_dahil->setToolTip(
        QStringLiteral("İşaretli Değilse: Cumartesi ve Pazar günleri kitap iade gecikmelerinden sayılmaz."));
    form->addRow(ceza_haftasonu_dahil);
    // Free text: nothing is checked while typing. _values_pass_checks parses it on saving and
    // sends the focus back here if it is refused.
    ceza_tatiller_giris = new QLineEdit;
    ceza_tatiller_giris->setToolTip(
        QStringLiteral("Cezadan düşülecek özel günleri virgülle ayırarak girin.\nTek "
                       "Gün: GG.AA.YYYY\nAralık: GG.AA.YYYY-GG.AA.YYYY"));
    ceza_tatiller_giris->setPlaceholderText(QStringLiteral("Örn: 18.03.2026, 20.03.2026-25.03.2026"));
    // Its label is also its name for screen readers: the field has no name of its own.
    form->addRow(buddy_label(QStringLiteral("Özel Tatil Günleri(Muafiyet):"), ceza_tatiller_giris),
                 ceza_tatiller_giris);
}

// The child dialog lives on the stack: it is destroyed when this method returns, before its
// parent, so Qt does not delete it a second time. The two methods below work the same way.
void AyarDialog::ac_yardim() {
    YardimDialog help(this);
    prompter().exec(help);
}

void AyarDialog::ac_bulut_goc_hazirlik() {
    BulutGocHazirlikDialog migration(db, this);
    prompter().exec(migration);
}

void AyarDialog::degistir_sifre() {
    SifreDegistirDialog password(db, this);
    prompter().exec(password);
}
