/*
 * The menu is a list widget with its own accessibility tree. A factory registered by the first
 * list constructed gives each list an interface whose children are its visible rows; the row
 * interfaces are made on demand and cached by row number. Child indexes and row numbers therefore
 * differ once a row is hidden, and shown_rows translates between them. Separately, the key and
 * mouse handlers turn Return, Enter and a left click into rowChosen, which carries the row number,
 * not the child index.
 */
#include "app/shell/side_menu_list.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace {

// The rows of the list that are not hidden, top to bottom.
QList<int> shown_rows(const QListWidget& list) {
    // A row's position in the result is its child index: with row 1 of four hidden, the result is
    // 0, 2, 3, so child 1 is row 2.
    QList<int> rows;
    for (int row = 0; row < list.count(); ++row)
        if (!list.item(row)->isHidden())
            rows << row;
    return rows;
}

// One row as a list item: its text, where it is, whether it is selected or current.
class MenuRowAccessible final : public QAccessibleInterface {
public:
    MenuRowAccessible(QListWidget* list, int row) : list_(list), row_(row) {}

    int row() const { return row_; }

    // The list may be gone or may have become shorter since this interface was made. The methods
    // that read the item need this to hold.
    bool isValid() const override { return list_ && row_ < list_->count(); }
    // A row is no QObject, so Qt cannot find its interface through an object; row_interface
    // registers it by id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_->window()->windowHandle(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? item()->text() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QRect rect() const override {
        // The item's rectangle is in viewport coordinates, while accessibility clients expect
        // screen coordinates.
        const QRect area = list_->visualItemRect(item());
        return QRect(list_->viewport()->mapToGlobal(area.topLeft()), area.size());
    }

    QAccessible::State state() const override {
        QAccessible::State state;
        state.selectable = true;
        state.focusable = true;
        state.selected = item()->isSelected();
        // The current row counts as focused only while the list itself has the keyboard focus;
        // selection is reported independently of it.
        state.focused = list_->hasFocus() && list_->currentItem() == item();
        state.invisible = item()->isHidden() || !list_->isVisible();
        return state;
    }

private:
    // Looked up afresh on each call, so the interface describes whatever item stands at this row
    // now, even after items were replaced.
    QListWidgetItem* item() const { return list_->item(row_); }

    QPointer<QListWidget> list_;
    int row_;
};

// The list with its shown rows as children. Each row's interface is made once and lives as long
// as the list's own.
class SideMenuAccessible final : public QAccessibleWidget {
public:
    explicit SideMenuAccessible(QListWidget* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~SideMenuAccessible() override {
        // Registration handed the row interfaces to Qt's cache, so they are deleted by id and not
        // through a pointer.
        for (const QAccessible::Id id : std::as_const(row_ids_))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return shown_rows(*list()).size(); }

    QAccessibleInterface* child(int index) const override {
        const QList<int> rows = shown_rows(*list());
        return index >= 0 && index < rows.size() ? row_interface(rows[index]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        // These checks come before the cast: a list item whose parent is this very interface is a
        // MenuRowAccessible made here.
        if (child == nullptr || child->role() != QAccessible::ListItem || child->parent() != this)
            return -1;
        // Answers -1 for a row that has been hidden since its interface was handed out.
        return shown_rows(*list()).indexOf(static_cast<const MenuRowAccessible*>(child)->row());
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QListWidgetItem* item = list()->itemAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return item && !item->isHidden() ? row_interface(list()->row(item)) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        const int row = list()->currentRow();
        // currentRow() is -1 when no row is current.
        return list()->hasFocus() && row >= 0 ? row_interface(row) : nullptr;
    }

private:
    QListWidget* list() const { return static_cast<QListWidget*>(widget()); }

    QAccessibleInterface* row_interface(int row) const {
        // Handing out the same interface for the same row keeps its id stable for clients that
        // remember it.
        if (const auto known = row_ids_.constFind(row); known != row_ids_.constEnd())
            return QAccessible::accessibleInterface(*known);
        auto* made = new MenuRowAccessible(list(), row);
        row_ids_.insert(row, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    // Mutable because the const query methods fill it as rows are first asked for.
    mutable QHash<int, QAccessible::Id> row_ids_;
};

QAccessibleInterface* side_menu_interface(const QString& class_name, QObject* object) {
    // Qt offers the factory other classes too; a null answer leaves those to the remaining
    // factories.
    if (class_name != QLatin1StringView(SideMenuList::staticMetaObject.className()))
        return nullptr;
    return new SideMenuAccessible(static_cast<QListWidget*>(object));
}

} // namespace

SideMenuList::SideMenuList(QWidget* parent) : QListWidget(parent) {
    // The static's initialiser runs once in the process, at the first construction; the comma
    // expression only gives it a value to store.
    static const bool interface_known = (QAccessible::installFactory(&side_menu_interface), true);
    Q_UNUSED(interface_known);
    // Without a name a screen reader announces only "list with 8 items" on reaching the menu.
    setAccessibleName(QStringLiteral("Ana Menü"));
}

void SideMenuList::keyPressEvent(QKeyEvent* event) {
    // Key_Return is the main key and Key_Enter the keypad's. With no current row the key goes to
    // the base class like any other.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
        emit rowChosen(currentRow());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void SideMenuList::mouseReleaseEvent(QMouseEvent* event) {
    // The base class finishes its own handling first, so the current row is settled before it is
    // compared below.
    QListWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // A release over empty space finds no item, and one over a row that is not current chooses
    // nothing.
    if (const QListWidgetItem* item = itemAt(event->position().toPoint()); item && item == currentItem())
        emit rowChosen(row(item));
}
