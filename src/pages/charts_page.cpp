#include "pages/charts_page.h"

#include "pages/page_host.h"

ChartsPage::ChartsPage(PageHost* main_window) : QWidget(nullptr), main(main_window) {}

ChartsPage* istatistik_sekmesi_olustur(PageHost* main_window) {
    auto* page = new ChartsPage(main_window);
    page->setStyleSheet(QStringLiteral("background-color: white;"));
    return page;
}
