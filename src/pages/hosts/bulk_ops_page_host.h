#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

// What the bulk-operations page (BulkOpsTab) publishes on the window, in the page's order, each
// widget beside the handler its click starts. Each handler takes no arguments and does the whole
// action with its own dialogs and feedback.
class BulkOpsPageHost {
public:
    virtual ~BulkOpsPageHost() = default;

    // The class-list import from PDF files of the national school information system.
    QPointer<QPushButton> pdf_yukle_buton;
    virtual void islem_pdf_yukle() = 0;

    // The book spreadsheet import.
    QPointer<QPushButton> toplu_kitap_buton;
    virtual void islem_toplu_kitap_yukle() = 0;

    // The student spreadsheet import.
    QPointer<QPushButton> toplu_ogrenci_buton;
    virtual void islem_toplu_ogrenci_yukle() = 0;

    // The batch of cover photographs.
    QPointer<QPushButton> toplu_foto_buton;
    virtual void islem_toplu_foto_yukle() = 0;

    // The barcode station that moves many copies to one shelf.
    QPointer<QPushButton> toplu_raf_degistir_buton;
    virtual void islem_toplu_raf_degistir() = 0;

    // The graduation of one class: the class typed in the field.
    QPointer<QLineEdit> toplu_sil_sinif_giris;
    QPointer<QPushButton> toplu_sil_sinif_buton;
    virtual void islem_toplu_ogrenci_sil_sinif() = 0;

    // The graduation of every student.
    QPointer<QPushButton> toplu_sil_tumu_buton;
    virtual void islem_toplu_ogrenci_sil_tumu() = 0;

    // The compaction of the database file, after a safety copy.
    QPointer<QPushButton> db_bakim_buton;
    virtual void islem_veritabani_bakim() = 0;
};
