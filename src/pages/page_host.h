#pragma once

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QString>
#include <QTableWidget>

#include <optional>

class DatabaseManager;

// The main window as its pages see it: the state the window shares with its pages and handlers,
// and the widgets the pages publish under the names the handlers use. The window (AnaPencere)
// is a PageHost; every page keeps it as `main`.
class PageHost {
public:
    explicit PageHost(DatabaseManager& db_manager) : db(db_manager) {}
    virtual ~PageHost() = default;
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

    DatabaseManager& db;

    // Settings the window keeps, read at start and again after the settings dialog.
    qint64 varsayilan_odunc_gunu = 15;
    QString google_books_api_key;
    QString demirbas_on_eki = QStringLiteral("SLV");

    // "NOBETCI" (duty mode) or "ADMIN".
    QString yetki_seviyesi = QStringLiteral("NOBETCI");
    // The copy loaded in the book form, the student loaded in the student form, the cover
    // address of the book form; none while nothing is loaded.
    std::optional<QString> secili_kitap_id;
    std::optional<qint64> secili_ogrenci_id;
    std::optional<QString> kapak_url;

    // The side menu and the page stack (`sekme_yapisi` is a second name for the stack).
    QListWidget* menu_list = nullptr;
    QStackedWidget* content_area = nullptr;
    QStackedWidget* sekme_yapisi = nullptr;

    // ---- Published by the book page (BooksTab)
    QPointer<QPushButton> kitap_kaydet_buton;
    QPointer<QPushButton> kitap_sil_buton;
    QPointer<QPushButton> kitap_kayip_buton;

    // ---- Published by the student page (StudentsTab)
    QPointer<QPushButton> ogr_kaydet_buton;
    QPointer<QLabel> ogr_bul_etiket;
    QPointer<QLineEdit> ogr_bul_no_giris;
    QPointer<QPushButton> ogr_bul_buton;
    QPointer<QLabel> ogr_durum_bilgi;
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

    // Handlers the student page's buttons, keys and fields start.
    virtual void islem_ogrenci_bul() = 0;
    virtual void islem_kitap_uzat() = 0;
    virtual void islem_ogrenci_kaydet() = 0;
    virtual void islem_temizle_ogrenci_formu(bool keep_no) = 0;
    virtual void islem_ogrenci_anonimlestir() = 0;
    virtual void islem_ogrenci_tablodan_sec(int row, int col) = 0;
    virtual void islem_ogrenci_affet() = 0;
    virtual void islem_disiplin_gecmisi_goster() = 0;
    virtual void islem_ogrenci_gelismis_arama() = 0;

    // ---- Published by the loan page (LoansTab)
    QPointer<QLabel> odunc_ogrenci_no_etiket;
    QPointer<QLineEdit> odunc_ogrenci_no_giris;
    QPointer<QCheckBox> chk_ogrenci_kilit;
    QPointer<QLabel> odunc_kitap_id_etiket;
    QPointer<QLineEdit> odunc_kitap_id_giris;
    QPointer<QLabel> son_tarih_etiket;
    QPointer<QDateEdit> son_tarih_giris;
    QPointer<QPushButton> odunc_ver_buton;
    QPointer<QPushButton> iade_al_buton;
    QPointer<QPushButton> kayip_bildir_buton;
    // The loan page's handlers (the window's loan desk).
    virtual void islem_odunc_ver() = 0;
    virtual void islem_akilli_enter() = 0;
    virtual void islem_iade_al() = 0;
    virtual void guncelle_tarih_aciklamasi(const QDate& new_date) = 0;

    // ---- Published by the home page (DashboardTab)

    // ---- Published by the reports page (ReportsTab)

    // ---- Published by the bulk-operations page (BulkOpsTab)

    // ---- Published by the leaderboard page (LeaderboardTab)

    // ---- Published by the charts page (istatistik_sekmesi_olustur)
};
