#include "app/shell/choice_box_accessible.h"

#include "app/shell/accessibility_events.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QVariant>

namespace {

constexpr const char* heard_property = "selvor_heard_with_its_choice";

// A choice box to readers: its name, its role, its choice as a text they can read but not edit,
// and the action that opens its list.
class ChoiceBoxAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ChoiceBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {
        addControllingSignal(QStringLiteral("currentIndexChanged(int)"));
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return choice();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {showMenuAction()}; }
    void doAction(const QString& action) override {
        if (action == showMenuAction())
            box()->showPopup();
    }

    // The choice as text: one line, no caret, no selection.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override {
        const QString all = choice();
        if (end < 0 || end > all.size())
            end = int(all.size());
        return start < 0 || start >= end ? QString() : all.mid(start, end - start);
    }
    int characterCount() const override { return int(choice().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
    QString choice() const { return box()->currentText(); }
};

QAccessibleInterface* choice_box_interface(const QString&, QObject* object) {
    auto* box = qobject_cast<QComboBox*>(object);
    return box && box->property(heard_property).toBool() ? new ChoiceBoxAccessible(box) : nullptr;
}

} // namespace

void heard_with_its_choice(QComboBox* box) {
    static const bool installed = (QAccessible::installFactory(&choice_box_interface), true);
    Q_UNUSED(installed);
    box->setProperty(heard_property, true);
    // The box may have been shown to readers already (filling it tells them of its first choice):
    // the interface made then is dropped, and the next question makes this one.
    QAccessibleInterface* known = QAccessible::queryAccessibleInterface(box);
    if (known && !dynamic_cast<ChoiceBoxAccessible*>(known))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
    // Orca learns of a new choice through the list's selection too, so it would say nothing when
    // the arrow keys change it: the new choice is spoken while the box has the keys.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box] {
        if (box->hasFocus())
            post_accessibility_announcement(box, box->currentText());
    });
}
