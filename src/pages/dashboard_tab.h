#pragma once

#include <QPushButton>
#include <QWidget>

class DashboardPageHost;
class QFrame;

// The home page: six figure cards, the quick actions, the latest loans and returns and the
// contact column. It reads nothing itself: the window's refresh fills the widgets it publishes.
class DashboardTab : public QWidget {
    Q_OBJECT
public:
    explicit DashboardTab(DashboardPageHost* main);

    // Selects the menu row (the window shows its page at once) and puts the focus into the
    // field 100 ms later, once the page is on screen.
    void navige_et_ve_odakla(int tab_index, QWidget* widget_to_focus);
    void open_feedback_dialog();

    DashboardPageHost* main;
    QPushButton* btn_odunc = nullptr;
    QPushButton* btn_iade = nullptr;
    QPushButton* btn_ekle = nullptr;
    QPushButton* btn_butce_sifirla = nullptr;

private:
    QLayout* _build_cards();
    QLayout* _build_actions();
    QWidget* _build_recent_list();
    QWidget* _build_contact_column();
};
