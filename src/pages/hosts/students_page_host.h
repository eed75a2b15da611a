#pragma once

#include "pages/status_line.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

// What the student page (StudentsTab) publishes on the window, and the handlers its buttons,
// keys and fields start.
class StudentsPageHost {
public:
    virtual ~StudentsPageHost() = default;

    QPointer<QPushButton> ogr_kaydet_buton;
    QPointer<QLabel> ogr_bul_etiket;
    QPointer<QLineEdit> ogr_bul_no_giris;
    QPointer<QPushButton> ogr_bul_buton;
    QPointer<StatusLine> ogr_durum_bilgi;
    QPointer<QLineEdit> ogr_ad_giris;
    QPointer<QLineEdit> ogr_soyad_giris;
    QPointer<QLineEdit> ogr_sinif_giris;
    QPointer<QLineEdit> ogr_veli_telefon_giris;
    QPointer<QTableWidget> ogr_aktif_odunc_tablo; // column 0 (hidden): the loan id
    QPointer<QPushButton> ogr_kitap_uzat_buton;
    QPointer<QPushButton> ogr_form_temizle_buton;
    QPointer<QPushButton> ogr_affet_buton;
    QPointer<QPushButton> ogr_disiplin_sicil_buton;
    QPointer<QPushButton> ogr_anonim_buton;
    QPointer<QLineEdit> ogr_arama_ad_giris;
    QPointer<QLabel> ogr_arama_sinif_etiket;
    QPointer<QLineEdit> ogr_arama_sinif_giris;
    QPointer<QTableWidget> ogrenci_listesi_tablo; // column 0: the school number

    virtual void islem_ogrenci_bul() = 0;
    // The librarian typed or a card reader wrote into the number field (never a text the desk wrote).
    virtual void student_no_edited() = 0;
    virtual void islem_kitap_uzat() = 0;
    virtual void islem_ogrenci_kaydet() = 0;
    virtual void islem_temizle_ogrenci_formu(bool keep_no) = 0;
    virtual void islem_ogrenci_anonimlestir() = 0;
    virtual void islem_ogrenci_tablodan_sec(int row, int col) = 0;
    virtual void islem_ogrenci_affet() = 0;
    virtual void islem_disiplin_gecmisi_goster() = 0;
    virtual void islem_ogrenci_gelismis_arama() = 0;
};
