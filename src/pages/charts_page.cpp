#include "pages/charts_page.h"

ChartsPage::ChartsPage(SharedState* main_window) : QWidget(nullptr), main(main_window) {}

ChartsPage* istatistik_sekmesi_olustur(SharedState* main_window) {
    auto* page = new ChartsPage(main_window);
    page->setStyleSheet(QStringLiteral("background-color: white;"));
    return page;
}
