#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTableWidget>

#include <optional>

// What the book page (BooksTab) publishes on the window, in the order the page makes them, and
// the catalogue-desk handlers its buttons, fields and keys start.
class BooksPageHost {
public:
    virtual ~BooksPageHost() = default;

    // ---- The copy form
    QPointer<QLabel> isbn_etiket;
    QPointer<QLineEdit> isbn_giris;
    QPointer<QPushButton> isbn_tara_buton;
    QPointer<QPushButton> ol_getir_buton;
    QPointer<QPushButton> seri_ekle_buton;
    QPointer<QLabel> kitap_id_etiket;
    QPointer<QLineEdit> kitap_id_giris;
    QPointer<QPushButton> kitap_bul_buton;
    QPointer<QLineEdit> kitap_adi_giris;
    QPointer<QLineEdit> yazar_giris;
    QPointer<QLineEdit> yayinevi_giris;
    QPointer<QLineEdit> baski_yili_giris;
    QPointer<QLineEdit> kategori_giris;
    QPointer<QLineEdit> cevirmen_giris;
    QPointer<QLineEdit> sayfa_sayisi_giris;
    QPointer<QLineEdit> dil_giris;
    QPointer<QLineEdit> raf_no_giris;
    // Asks the save to copy the catalogue fields to the other copies of the same ISBN.
    QPointer<QCheckBox> isbn_kopyalarini_guncelle;
    QPointer<QPushButton> kitap_kaydet_buton;
    QPointer<QPushButton> kitap_sil_buton;
    QPointer<QPushButton> btn_secili_etiket;
    QPointer<QPushButton> kitap_kayip_buton;
    QPointer<QPushButton> kitap_form_temizle_buton;

    // ---- The live search and the book list (column 0: the tick boxes, column 1: the id)
    QPointer<QLineEdit> kitap_arama_ad_giris;
    QPointer<QLineEdit> kitap_arama_yazar_giris;
    QPointer<QTableWidget> kitap_listesi_tablo;

    // ---- The cover of the copy in the form
    QPointer<QLabel> kapak_resmi_etiketi;

    virtual void islem_isbn_kontrol_ve_doldur() = 0;
    virtual void islem_isbn_tara() = 0;
    virtual void islem_kunye_getir() = 0;
    virtual void islem_seri_isbn_modu() = 0;
    virtual void islem_kitap_bul() = 0;
    // The librarian typed or scanned into the id field (never a text the desk wrote there).
    virtual void book_id_edited() = 0;
    // Return in the id field, a scanner's closing key among them.
    virtual void book_id_entered() = 0;
    virtual void islem_kitap_kaydet() = 0;
    virtual void islem_kitap_sil() = 0;
    virtual void islem_etiket_secilenler_pdf() = 0;
    // Without a target the copy of the book form's id field is meant.
    virtual void islem_durum_kayip_yap(const std::optional<QString>& hedef_kitap_id) = 0;
    virtual void islem_temizle_kitap_formu(bool keep_id, bool keep_isbn) = 0;
    virtual void islem_kitap_gelismis_arama() = 0;
    virtual void islem_kitap_tablodan_sec(int row, int col) = 0;
};
