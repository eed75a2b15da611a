#pragma once

#include <QWidget>

class SharedState;

// The statistics page with the charts: a plain white page that keeps the main window as `main`
// (publishing nothing yet, it sees only the shared state).
class ChartsPage : public QWidget {
    Q_OBJECT
public:
    explicit ChartsPage(SharedState* main);

    SharedState* main;
};

// Builds the statistics page for the main window.
ChartsPage* istatistik_sekmesi_olustur(SharedState* main_window);
