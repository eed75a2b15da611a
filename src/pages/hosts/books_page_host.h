#pragma once

#include <QPointer>
#include <QPushButton>

// What the book page (BooksTab) publishes on the window: the record buttons the role rules
// enable and disable.
class BooksPageHost {
public:
    virtual ~BooksPageHost() = default;

    QPointer<QPushButton> kitap_kaydet_buton;
    QPointer<QPushButton> kitap_sil_buton;
    QPointer<QPushButton> kitap_kayip_buton;
};
