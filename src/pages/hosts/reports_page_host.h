#pragma once

#include <QDateEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

// What the reports page (ReportsTab) publishes on the window and the handlers its buttons call:
// the report lists fill `rapor_tablo`, the loan-history export reads the two date pickers.
class ReportsPageHost {
public:
    virtual ~ReportsPageHost() = default;

    // The loan-history export's range: the start defaults to a month before today, the end to today.
    QPointer<QDateEdit> date_baslangic;
    QPointer<QDateEdit> date_bitis;
    QPointer<QPushButton> rapor_excel_odunc_buton;
    QPointer<QPushButton> rapor_excel_rez_buton;
    // The two label commands: the label sheet of the whole catalogue, and of the copies
    // registered on the days the librarian ticks.
    QPointer<QPushButton> catalogue_labels_button;
    QPointer<QPushButton> btn_etiket_tarih;
    // The shared result table of every report list; made with no columns, each list sets its own.
    QPointer<QTableWidget> rapor_tablo;

    // ---- Report lists into rapor_tablo
    virtual void islem_gecikenleri_goster() = 0;
    virtual void islem_cezali_ogrencileri_listele() = 0;
    virtual void islem_en_cok_okunan_goster() = 0;
    virtual void islem_odunctekileri_listele() = 0;
    virtual void islem_bugun_iade_listele() = 0;
    virtual void islem_rezervasyonlari_listele() = 0;

    // ---- Spreadsheet exports and the discipline log
    virtual void islem_rapor_excel_kitaplar() = 0;
    virtual void islem_rapor_excel_ogrenciler() = 0;
    virtual void islem_tum_disiplin_loglarini_goster() = 0;
    virtual void islem_rapor_excel_odunc_islemleri() = 0;
    virtual void islem_rapor_excel_rezervasyonlar() = 0;

    // ---- Label sheets
    virtual void islem_barkod_etiket_pdf() = 0;
    virtual void islem_tarih_bazli_etiket_dialog() = 0;
};
