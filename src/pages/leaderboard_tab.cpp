/*
 * Builds the leaderboard page in one pass from the constructor: title, explanation, table, season
 * reset button, then a centred row with refresh and certificates. The table and two of the buttons
 * are stored in the host's pointers, so code holding the host can reach them, while the page's
 * layout owns the widgets. Clicks carry no logic here: each one calls a host handler through
 * `main`, a plain pointer the page does not own, so the host must live as long as the page can be
 * clicked.
 */
#include "pages/leaderboard_tab.h"

#include "pages/button_style.h"
#include "pages/hosts/leaderboard_page_host.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The label is made without a parent; adding it to the page's layout gives it one.
QLabel* centred_label(const QString& text, int point_size, QFont::Weight weight, const QString& style) {
    auto* label = new QLabel(text);
    label->setFont(QFont(QStringLiteral("Segoe UI"), point_size, weight));
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}

QPushButton* page_button(const QString& text, const QString& background) {
    auto* button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    // The colour replaces %1 before the style is wrapped: "#e74c3c" gives "background-color:
    // #e74c3c; color: white; ...".
    button->setStyleSheet(
        coloured_button_style(QStringLiteral("background-color: %1; color: white; padding: 10px; "
                                             "font-weight: bold; font-size: 14px;")
                                  .arg(background)));
    return button;
}

} // namespace

LeaderboardTab::LeaderboardTab(LeaderboardPageHost* main_window) : QWidget(nullptr), main(main_window) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(centred_label(QStringLiteral("🏆 OYUNLAŞTIRMA VE LİDERLİK TABLOSU"), 16, QFont::Bold,
                                    QStringLiteral("color: #2c3e50; margin-bottom: 10px;")));
    layout->addWidget(centred_label(
        QStringLiteral(
            "Öğrencilerimiz kitap okuyarak XP ve rozet kazanırlar! En çok okuyanlar zirvede yer alır."),
        11, QFont::Normal, QStringLiteral("color: #7f8c8d; margin-bottom: 20px;")));

    // Must run before the next line, since it is what sets `liderlik_tablo`; until then the
    // pointer is null and there is nothing to add.
    _build_table();
    layout->addWidget(main->liderlik_tablo);

    const QString sifirla_metni = QStringLiteral("⚠️ Eğitim Yılını Arşivle / Sezonu Sıfırla");
    main->sezon_sifirla_buton = page_button(sifirla_metni, QStringLiteral("#e74c3c"));
    main->sezon_sifirla_buton->setToolTip(QStringLiteral("Oyunlaştırma (Rozetler, Okunan Kitap, XP) "
                                                         "istatistiklerini sıfırlar ve liderlik tablosunu "
                                                         "Excel arşivi yapar."));
    // `this` as the context ends the connection with the page, so the captured pointer is not used
    // after it.
    connect(main->sezon_sifirla_buton, &QPushButton::clicked, this, [this] { main->islem_sezonu_sifirla(); });
    layout->addWidget(main->sezon_sifirla_buton);

    // Kept in a local because nothing outside the page is given this button; the layout still
    // places it and the page owns it.
    auto* btn_yenile = page_button(QStringLiteral("🔄 Tabloyu Yenile"), QStringLiteral("#3498db"));
    connect(btn_yenile, &QPushButton::clicked, this, [this] { main->islem_liderlik_guncelle(); });
    main->sertifika_bas_buton =
        page_button(QStringLiteral("🖨️ Yeni Sertifikaları Bas"), QStringLiteral("#27ae60"));
    // A screen reader takes this name instead of the button text, which starts with a picture
    // character.
    main->sertifika_bas_buton->setAccessibleName(
        QStringLiteral("Yeni kazanılan rozetler için başarı sertifikalarını hazırla"));
    main->sertifika_bas_buton->setAccessibleDescription(QStringLiteral(
        "Daha önce basılmamış rozetleri dinamik okul adıyla A4 yatay başarı sertifikasına dönüştürür."));
    connect(main->sertifika_bas_buton, &QPushButton::clicked, this,
            [this] { main->islem_sertifikalari_bas(); });

    // The equal stretches on both sides keep the two buttons centred at their own width when the
    // window grows.
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btn_yenile);
    buttons->addWidget(main->sertifika_bas_buton);
    buttons->addStretch();
    layout->addLayout(buttons);
}

void LeaderboardTab::_build_table() {
    auto* table = new QTableWidget();
    main->liderlik_tablo = table;
    // The columns must exist before the labels and resize modes below: labels beyond the column
    // count are dropped, and a resize mode needs an existing section.
    table->setColumnCount(6);
    table->setHorizontalHeaderLabels({QStringLiteral("Sıra"), QStringLiteral("Öğrenci Adı"),
                                      QStringLiteral("Sınıf"), QStringLiteral("Okunan Kitap"),
                                      QStringLiteral("Deneyim (XP)"), QStringLiteral("Kazanılan Rozetler")});
    QHeaderView* header = table->horizontalHeader();
    // The short columns take the width of their contents; the name and badge columns, 1 and 5,
    // share what is left.
    for (int column : {0, 2, 3, 4})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    for (int column : {1, 5})
        header->setSectionResizeMode(column, QHeaderView::Stretch);
    table->setAccessibleName(QStringLiteral("Liderlik Tablosu"));
    // Tab leaves the table for the next control instead of walking through its cells; the arrow
    // keys still move inside it.
    table->setTabKeyNavigation(false);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setStyleSheet(QStringLiteral(
        "QTableWidget { font-size: 14px; border: 1px solid #bdc3c7; border-radius: 5px; }"
        "QHeaderView::section { background-color: #34495e; color: white; padding: 5px; font-weight: bold; "
        "font-size: 14px; }"
        "QTableWidget::item:selected { background-color: #3498db; color: white; }"));
}
