/*
 * Lays out a heading bar above four empty chart views and hands the views and a status label to
 * the host. The constructor draws no chart: the views stay blank until the host fills them, and
 * the two buttons only call back into it. The host must therefore exist before the page and
 * outlive its clicks.
 */
#include "pages/charts_page.h"

#include "pages/hosts/charts_page_host.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A figure of 5 x 4 inches at 100 dots per inch.
constexpr QSize canvas_size{500, 400};

// A picture says nothing to a screen reader: the chart is no Tab stop, its name is the chart's
// title and its description points to the summary that reads the same data as tables.
QChartView* new_canvas(const QString& title) {
    // The view takes ownership of the empty chart. The title passed in becomes the accessible name
    // only; it is not set on the chart, so nothing here shows it on screen.
    auto* canvas = new QChartView(new QChart);
    canvas->setFocusPolicy(Qt::NoFocus);
    canvas->setAccessibleName(title);
    canvas->setAccessibleDescription(QStringLiteral(
        "Grafik. Verilerini okumak için Grafiksel Özeti Metin Olarak Oku düğmesini kullanın."));
    canvas->setRenderHint(QPainter::Antialiasing);
    // Half the canvas size, 250 x 200, is the floor to which the grid may shrink a chart. The full
    // size below is only a starting size, which the layout replaces.
    canvas->setMinimumSize(canvas_size / 2);
    canvas->resize(canvas_size);
    return canvas;
}

QPushButton* top_button(const QString& text, const QString& colour) {
    auto* button = new QPushButton(text);
    // These are bare declarations without a selector, so they hold in every state of the button,
    // disabled included.
    button->setStyleSheet(
        QStringLiteral("background-color: %1; color: white; padding: 10px 20px; font-weight: bold; "
                       "border-radius: 5px;")
            .arg(colour));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ChartsPage::ChartsPage(ChartsPageHost* main_window) : QWidget(nullptr), main(main_window) {
    // A sheet without a selector also reaches the child widgets. That is why the buttons bring
    // their own background and the status label asks for a transparent one.
    setStyleSheet(QStringLiteral("background-color: white;"));
    auto* ana_layout = new QVBoxLayout;
    ana_layout->setContentsMargins(20, 20, 20, 20);

    auto* ust_layout = new QHBoxLayout;
    auto* baslik = new QLabel(QStringLiteral("📊 İSTATİSTİKLER VE YÖNETİCİ KOKPİTİ"));
    baslik->setFont(QFont(QStringLiteral("Segoe UI"), 16, QFont::Bold));
    baslik->setStyleSheet(QStringLiteral("color: #2c3e50;"));
    auto* btn_yenile = top_button(QStringLiteral("🔄 Grafikleri Yenile"), QStringLiteral("#3498db"));
    auto* btn_metin_ozeti =
        top_button(QStringLiteral("📖 Grafiksel Özeti Metin Olarak Oku"), QStringLiteral("#27ae60"));
    btn_metin_ozeti->setAccessibleName(QStringLiteral("Grafiksel Özeti Metin Olarak Oku"));
    btn_metin_ozeti->setAccessibleDescription(QStringLiteral(
        "Seçildiğinde tüm grafik ve istatistik verilerini metin olarak okuyabileceğiniz bir pencere açar."));
    connect(btn_yenile, &QPushButton::clicked, this, [this] { main->grafikleri_ciz(); });
    connect(btn_metin_ozeti, &QPushButton::clicked, this, [this] { main->islem_grafik_ozeti_goster(); });
    // Empty but while new figures are being read: the charts drawn before stay until they come.
    main->grafik_durum_label = new QLabel;
    main->grafik_durum_label->setObjectName(QStringLiteral("grafikDurumLabel"));
    main->grafik_durum_label->setStyleSheet(
        QStringLiteral("color: #7f8c8d; margin-left: 15px; background-color: transparent;"));
    ust_layout->addWidget(baslik);
    ust_layout->addWidget(main->grafik_durum_label);
    // The stretch takes up the spare width, keeping title and status on the left and the buttons
    // on the right.
    ust_layout->addStretch();
    ust_layout->addWidget(btn_yenile);
    ust_layout->addWidget(btn_metin_ozeti);
    ana_layout->addLayout(ust_layout);

    auto* grid_layout = new QGridLayout;
    grid_layout->setSpacing(15);
    main->canvas_siniflar = new_canvas(QStringLiteral("En Çok Kitap Okuyan İlk 10 Sınıf"));
    main->canvas_trend = new_canvas(QStringLiteral("Aylara Göre Kitap Okuma Trendi"));
    main->canvas_kategori = new_canvas(QStringLiteral("Kitap Türü Dağılımı"));
    main->canvas_kitap = new_canvas(QStringLiteral("En Çok Okunan 10 Kitap"));
    grid_layout->addWidget(main->canvas_siniflar, 0, 0);
    grid_layout->addWidget(main->canvas_trend, 0, 1);
    grid_layout->addWidget(main->canvas_kategori, 1, 0);
    grid_layout->addWidget(main->canvas_kitap, 1, 1);
    ana_layout->addLayout(grid_layout);
    setLayout(ana_layout);
}

// The page is returned without a parent, so the caller owns it until it is placed in a parent
// widget.
ChartsPage* istatistik_sekmesi_olustur(ChartsPageHost* main_window) {
    return new ChartsPage(main_window);
}
