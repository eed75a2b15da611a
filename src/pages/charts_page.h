#pragma once

#include <QWidget>

class PageHost;

// The statistics page with the charts: a plain white page that keeps the main window as `main`.
class ChartsPage : public QWidget {
    Q_OBJECT
public:
    explicit ChartsPage(PageHost* main);

    PageHost* main;
};

// Builds the statistics page for the main window.
ChartsPage* istatistik_sekmesi_olustur(PageHost* main_window);
