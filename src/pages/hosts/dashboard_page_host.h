#pragma once

#include "pages/hosts/shared_state.h"

#include <QLabel>
#include <QPointer>
#include <QTableWidget>

// Where a quick action of the home page sends the librarian.
enum class QuickAction { lend, take_back, new_book };

// What the home page (DashboardTab) publishes on the window, and the handlers its buttons call.
// The page reads the shared state for the menu its quick actions select.
class DashboardPageHost : public virtual SharedState {
public:
    // The value labels of the six cards; each card is its label's parent widget.
    QPointer<QLabel> lbl_dash_kitap;
    QPointer<QLabel> lbl_dash_ogrenci;
    QPointer<QLabel> lbl_dash_geciken;
    QPointer<QLabel> lbl_dash_odunc;
    QPointer<QLabel> lbl_dash_bugun;
    QPointer<QLabel> lbl_dash_kasa;
    QPointer<QTableWidget> table_son_hareketler;

    // "🏦 Bütçeyi Sıfırla".
    virtual void islem_butceyi_sifirla() = 0;
    // The field a quick action ends in; the pages that own these fields are built after the
    // home page, so the page asks at click time.
    virtual QWidget* quick_action_field(QuickAction action) = 0;
    // "💡 Geliştiriciye Öneri": the feedback dialog, modal over `parent`.
    virtual void open_feedback_dialog(QWidget* parent) = 0;
};
