#pragma once

#include "pages/hosts/shared_state.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <optional>

// What the lend-and-return page (LoansTab) publishes on the window, and the loan-desk handlers
// its buttons and keys start. The page reads the shared state for the preset due date.
class LoansPageHost : public virtual SharedState {
public:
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

    virtual void islem_odunc_ver() = 0;
    virtual void islem_akilli_enter() = 0;
    virtual void islem_iade_al() = 0;
    virtual void guncelle_tarih_aciklamasi(const QDate& new_date) = 0;
    // "KAYIP BİLDİR": the catalogue desk's marking of a copy lost, for the copy typed here.
    virtual void islem_durum_kayip_yap(const std::optional<QString>& hedef_kitap_id) = 0;
};
