#pragma once

#include "pages/hosts/shared_state.h"

#include <QChartView>
#include <QLabel>
#include <QPointer>

// What the statistics page publishes on the window (its four chart canvases and the line that
// says the figures are being prepared) and the handlers its buttons call.
class ChartsPageHost : public virtual SharedState {
public:
    QPointer<QChartView> canvas_siniflar;
    QPointer<QChartView> canvas_trend;
    QPointer<QChartView> canvas_kategori;
    QPointer<QChartView> canvas_kitap;
    QPointer<QLabel> grafik_durum_label;

    // Reads the four data sets and redraws the four charts once they have come; the charts
    // drawn before stay meanwhile.
    virtual void grafikleri_ciz() = 0;
    // The charts' data as tables a keyboard and a screen reader can walk.
    virtual void islem_grafik_ozeti_goster() = 0;
};
