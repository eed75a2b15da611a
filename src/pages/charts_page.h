#pragma once

#include <QWidget>

class ChartsPageHost;

// The statistics page: the title, the redraw and summary buttons and four charts in a 2 x 2
// grid, published on the window. It draws nothing itself: the window's grafikleri_ciz does.
class ChartsPage : public QWidget {
    Q_OBJECT
public:
    explicit ChartsPage(ChartsPageHost* main);

    ChartsPageHost* main;
};

// Builds the statistics page for the main window.
ChartsPage* istatistik_sekmesi_olustur(ChartsPageHost* main_window);
