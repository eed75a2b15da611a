#pragma once

#include "services/chart_summary.h"

#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// "Grafiksel Veri Özeti (Erişilebilir Tablolar)": the charts' data as four read-only tables
// that Tab walks one by one, and a button that saves the same snapshot as a workbook.
class ChartSummaryDialog : public QDialog {
    Q_OBJECT
public:
    ChartSummaryDialog(services::charts::SummaryData data, QWidget* parent);

    // "Excel'e Aktar": asks for a path and writes the workbook; with no data at all it only
    // warns, before asking, and writes nothing.
    void _excel_indir();

    QList<QTableWidget*> tables;
    QPushButton* btn_excel = nullptr;
    QPushButton* btn_kapat = nullptr;

private:
    QTableWidget* _tablo_olustur(const QString& baslik, const QList<QStringList>& veri,
                                 const QStringList& kolonlar, const QString& erisilebilirlik_adi);

    services::charts::SummaryData data_;
    QVBoxLayout* scroll_layout = nullptr;
};
