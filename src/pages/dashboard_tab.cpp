/*
 * Assembles the home page from four builder methods: a row of coloured figure cards, a row of
 * quick actions, and below them a table beside a contact column. The value labels and the table
 * are published on the host, which supplies their content; until then the cards read 0 and the
 * table has no rows. Three quick actions share one path, which switches the host's menu row and
 * then focuses a field the host names, while the budget reset and the feedback button call the
 * host directly. The host must not be null while the page is built and must outlive its clicks.
 */
#include "pages/dashboard_tab.h"

#include "pages/hosts/dashboard_page_host.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int focus_delay_ms = 100;
// Rows of the host's menu list, counted from zero: 3 is the fourth entry and 1 the second. If the
// menu is reordered, these must change with it, or the quick actions open the wrong page.
constexpr int loan_menu_row = 3;
constexpr int book_menu_row = 1;

// The negative top margin under the hover rule shifts the button's box up by 2 pixels, a small
// lift while the pointer is over it.
const QString action_button_style = QStringLiteral(
    "QPushButton { background-color: white; border: 1px solid #e0e0e0; border-radius: 12px; padding: 20px; "
    "text-align: center; font-size: 16px; color: #555; }\n"
    "QPushButton:hover { background-color: #f8f9fa; border: 1px solid #bdc3c7; color: #333; margin-top: "
    "-2px; }");

// What one card needs: its caption, the object name of its value label, its background colour, its
// icon and the description for screen readers. The object name is set in create_card and looked up
// again in _build_cards, so it must be unique within a card.
struct CardSpec {
    QString title;
    QString obj_name;
    QString bg_color;
    QString icon_char;
    QString access_desc;
};

const QString card_text_color = QStringLiteral("white");

// The cards left to right; each value label's object name is also its name on the window.
const CardSpec cards[] = {
    {QStringLiteral("Toplam Kitap"), QStringLiteral("lbl_dash_kitap"), QStringLiteral("#3498db"),
     QStringLiteral("📘"), QStringLiteral("Kütüphanedeki toplam kitap")},
    {QStringLiteral("Toplam Öğrenci"), QStringLiteral("lbl_dash_ogrenci"), QStringLiteral("#e67e22"),
     QStringLiteral("👨\u200D🎓"), QStringLiteral("Kayıtlı öğrenci sayısı")},
    {QStringLiteral("Gecikenler"), QStringLiteral("lbl_dash_geciken"), QStringLiteral("#e74c3c"),
     QStringLiteral("⚠️"), QStringLiteral("Gecikmiş kitap sayısı")},
    {QStringLiteral("Ödünçte"), QStringLiteral("lbl_dash_odunc"), QStringLiteral("#9b59b6"),
     QStringLiteral("⏳"), QStringLiteral("Ödünç verilen kitap sayısı")},
    {QStringLiteral("Bugün İade"), QStringLiteral("lbl_dash_bugun"), QStringLiteral("#2ecc71"),
     QStringLiteral("📅"), QStringLiteral("Bugün iade edilecekler")},
    {QStringLiteral("Kasa (TL)"), QStringLiteral("lbl_dash_kasa"), QStringLiteral("#f1c40f"),
     QStringLiteral("💰"), QStringLiteral("Diveverov kasasındaki toplam bütçe")},
};

// A focusable coloured card: icon and title on top, the value (named `obj_name`) below. The
// rules name the QFrame class, so they colour the card's labels too.
QFrame* create_card(const CardSpec& spec) {
    auto* frame = new QFrame;
    // For the first card %1 becomes #3498db and %2 becomes white. The focus rule shows on the card
    // alone, since its labels do not take focus.
    frame->setStyleSheet(
        QStringLiteral("QFrame { background-color: %1; border-radius: 12px; color: %2; }\n"
                       "QFrame:focus { border: 3px solid #ffffff; outline: 2px solid #000000; }")
            .arg(spec.bg_color, card_text_color));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMinimumHeight(110);
    // A plain frame takes no focus. With this the card can be reached by Tab or a click, so a
    // screen reader can announce its name and description.
    frame->setFocusPolicy(Qt::StrongFocus);
    frame->setAccessibleName(spec.title + QStringLiteral(" bilgi kartı"));
    frame->setAccessibleDescription(spec.access_desc);

    // Constructing the layout on the frame makes the labels added to it children of the card,
    // which the search by object name in _build_cards depends on.
    auto* vbox = new QVBoxLayout(frame);
    vbox->setContentsMargins(15, 15, 15, 15);
    auto* top_row = new QHBoxLayout;
    auto* lbl_icon = new QLabel(spec.icon_char);
    lbl_icon->setStyleSheet(QStringLiteral("font-size: 22px; color: %1; opacity: 0.8;").arg(card_text_color));
    auto* lbl_title = new QLabel(spec.title);
    lbl_title->setFont(QFont(QStringLiteral("Segoe UI"), 11, QFont::Bold));
    lbl_title->setStyleSheet(QStringLiteral("color: %1; opacity: 0.9;").arg(card_text_color));
    top_row->addWidget(lbl_icon);
    top_row->addWidget(lbl_title);
    top_row->addStretch();
    vbox->addLayout(top_row);

    // A placeholder until the host writes the first figure.
    auto* lbl_value = new QLabel(QStringLiteral("0"));
    lbl_value->setObjectName(spec.obj_name);
    lbl_value->setFont(QFont(QStringLiteral("Segoe UI"), 28, QFont::Bold));
    lbl_value->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    lbl_value->setStyleSheet(QStringLiteral("color: %1;").arg(card_text_color));
    // Six cards share one row, so a long value may break at a space instead of forcing its card
    // wider.
    lbl_value->setWordWrap(true);
    vbox->addWidget(lbl_value);
    return frame;
}

QPushButton* action_button(const QString& text) {
    auto* button = new QPushButton(text);
    button->setStyleSheet(action_button_style);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

DashboardTab::DashboardTab(DashboardPageHost* main_window) : QWidget(nullptr), main(main_window) {
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(30, 30, 30, 30);
    layout->setSpacing(30);
    layout->addLayout(_build_cards());
    layout->addWidget(new QLabel(QStringLiteral("Hızlı İşlemler")));
    layout->addLayout(_build_actions());
    auto* bottom_split = new QHBoxLayout;
    // The stretch factors 2 and 1 share the width: of 900 free pixels the list gets about 600 and
    // the contact column about 300, as far as their minimum sizes allow.
    bottom_split->addWidget(_build_recent_list(), 2);
    bottom_split->addWidget(_build_contact_column(), 1);
    layout->addLayout(bottom_split);
    setLayout(layout);
}

QLayout* DashboardTab::_build_cards() {
    // Addresses of the host's label pointers, in the same order as `cards`: index 2 pairs the card
    // "Gecikenler" with lbl_dash_geciken. The loop runs over `cards`, so a new card needs an entry
    // here at the same position. Each QPointer turns null by itself when its label is destroyed.
    QPointer<QLabel>* published[] = {&main->lbl_dash_kitap, &main->lbl_dash_ogrenci, &main->lbl_dash_geciken,
                                     &main->lbl_dash_odunc, &main->lbl_dash_bugun,   &main->lbl_dash_kasa};
    auto* cards_layout = new QHBoxLayout;
    cards_layout->setSpacing(15);
    for (std::size_t i = 0; i < std::size(cards); ++i) {
        QFrame* card = create_card(cards[i]);
        *published[i] = card->findChild<QLabel*>(cards[i].obj_name);
        cards_layout->addWidget(card);
    }
    return cards_layout;
}

QLayout* DashboardTab::_build_actions() {
    auto* actions_layout = new QHBoxLayout;
    actions_layout->setSpacing(20);
    btn_odunc = action_button(QStringLiteral("⚡  Hızlı Ödünç Ver"));
    btn_iade = action_button(QStringLiteral("↩️  Hızlı İade Al"));
    btn_ekle = action_button(QStringLiteral("➕  Yeni Kitap Ekle"));
    btn_butce_sifirla = action_button(QStringLiteral("🏦 Bütçeyi Sıfırla"));
    // The field is asked for at the click, not while the page is built, so the page that holds it
    // may be created later than this one. The host returns it before the menu row changes, because
    // arguments are evaluated before the call. Lending and returning open the same row and differ
    // only in the field.
    connect(btn_odunc, &QPushButton::clicked, this,
            [this] { navige_et_ve_odakla(loan_menu_row, main->quick_action_field(QuickAction::lend)); });
    connect(btn_iade, &QPushButton::clicked, this,
            [this] { navige_et_ve_odakla(loan_menu_row, main->quick_action_field(QuickAction::take_back)); });
    connect(btn_ekle, &QPushButton::clicked, this,
            [this] { navige_et_ve_odakla(book_menu_row, main->quick_action_field(QuickAction::new_book)); });
    // The reset stays on this page: no menu row is changed and no focus is moved.
    connect(btn_butce_sifirla, &QPushButton::clicked, this, [this] { main->islem_butceyi_sifirla(); });
    for (QPushButton* button : {btn_odunc, btn_iade, btn_ekle, btn_butce_sifirla})
        actions_layout->addWidget(button);
    return actions_layout;
}

QWidget* DashboardTab::_build_recent_list() {
    auto* list_container = new QWidget;
    auto* list_layout = new QVBoxLayout(list_container);
    list_layout->setContentsMargins(0, 0, 0, 0);
    list_layout->addWidget(new QLabel(QStringLiteral("Son Hareketler")));

    // Five columns and no rows; the column order here is the order in which the host has to fill
    // the cells.
    auto* table = new QTableWidget(0, 5);
    table->setHorizontalHeaderLabels({QStringLiteral("Kitap"), QStringLiteral("Öğrenci"),
                                      QStringLiteral("Sınıf"), QStringLiteral("Tarih"),
                                      QStringLiteral("Durum")});
    // The columns share the full width equally, and the user cannot resize them.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The frame is the table's own: a rule without a selector would also give every header
    // section this rounded border, which cuts the dots of "Ö" in "Öğrenci".
    table->setStyleSheet(QStringLiteral("QTableWidget { border: 1px solid #eeeeee; border-radius: 8px; }"));
    table->setAccessibleName(QStringLiteral("Son Hareketler"));
    // Tab then leaves the table instead of stepping through its cells, so keyboard users are not
    // held in a long list; the arrow keys still move inside it.
    table->setTabKeyNavigation(false);
    table->setFocusPolicy(Qt::StrongFocus);
    list_layout->addWidget(table);
    main->table_son_hareketler = table;
    return list_container;
}

QWidget* DashboardTab::_build_contact_column() {
    auto* comm_container = new QWidget;
    auto* comm_layout = new QVBoxLayout(comm_container);
    comm_layout->setContentsMargins(10, 25, 0, 0);
    auto* lbl_comm = new QLabel(QStringLiteral("İletişim & Destek"));
    lbl_comm->setStyleSheet(QStringLiteral("font-weight: bold; color: #555;"));
    auto* btn_feedback = new QPushButton(QStringLiteral("💡 Geliştiriciye Öneri"));
    btn_feedback->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #6c757d; color: white; border-radius: 8px; padding: 12px; }\n"
        "QPushButton:hover { background-color: #5a6268; }"));
    connect(btn_feedback, &QPushButton::clicked, this, &DashboardTab::open_feedback_dialog);
    comm_layout->addWidget(lbl_comm);
    comm_layout->addWidget(btn_feedback);
    // The stretch below the button keeps the heading and the button at the top of the column.
    comm_layout->addStretch();
    return comm_container;
}

void DashboardTab::navige_et_ve_odakla(int tab_index, QWidget* widget_to_focus) {
    main->menu_list->setCurrentRow(tab_index);
    // The field is also the timer's context, so the callback is dropped if the field is destroyed
    // within the delay. It must not be null, as the callback dereferences it. The focus is moved
    // even when the row was already the current one.
    QTimer::singleShot(focus_delay_ms, widget_to_focus, [widget_to_focus] { widget_to_focus->setFocus(); });
}

void DashboardTab::open_feedback_dialog() {
    main->open_feedback_dialog(this);
}
