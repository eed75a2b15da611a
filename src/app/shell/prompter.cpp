/*
 * Callers reach message boxes and dialogs through prompter(), which answers the object held in one
 * shared slot. The slot starts with the Qt implementation, whose message methods all build their
 * box in one helper and whose file methods call QFileDialog's static functions. A ScopedPrompter
 * swaps the slot's content and puts the former one back when it ends.
 */
#include "app/shell/prompter.h"

#include <QDialog>
#include <QFileDialog>

namespace {

// Created at the first call. The reference to the pointer itself is returned, so that
// ScopedPrompter can replace what it holds.
std::shared_ptr<Prompter>& installed_prompter() {
    static std::shared_ptr<Prompter> current = std::make_shared<QtPrompter>();
    return current;
}

QMessageBox::StandardButton show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                     const QString& text, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton default_button) {
    QMessageBox box(icon, title, text, buttons, parent);
    // Left to its automatic format, the box would render a text such as "<b>x</b>" as markup
    // instead of showing the characters.
    box.setTextFormat(Qt::PlainText);
    // With NoButton the box picks its default button itself.
    if (default_button != QMessageBox::NoButton)
        box.setDefaultButton(default_button);
    // Blocks in a modal loop until the box closes. The cast holds because the box has only
    // standard buttons, for which exec() answers the button's own value.
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

void QtPrompter::critical(QWidget* parent, const QString& title, const QString& text) {
    // Ok is the only button, so the answer carries nothing and is dropped.
    show_box(parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void QtPrompter::warning(QWidget* parent, const QString& title, const QString& text) {
    show_box(parent, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void QtPrompter::information(QWidget* parent, const QString& title, const QString& text) {
    show_box(parent, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

QMessageBox::StandardButton QtPrompter::question(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton default_button) {
    return show_box(parent, QMessageBox::Question, title, text, buttons, default_button);
}

int QtPrompter::exec(QDialog& dialog) {
    return dialog.exec();
}

QStringList QtPrompter::open_file_names(QWidget* parent, const QString& title, const QString& folder,
                                        const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, title, folder, filter);
}

QString QtPrompter::open_file_name(QWidget* parent, const QString& title, const QString& folder,
                                   const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString QtPrompter::save_file_name(QWidget* parent, const QString& caption, const QString& proposed,
                                   const QString& filter) {
    // No options are passed, so the dialog itself asks before an existing file is chosen. The file
    // name part of `proposed` is filled in as the suggestion.
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

QMessageBox::StandardButton QtPrompter::warning_question(QWidget* parent, const QString& title,
                                                         const QString& text,
                                                         QMessageBox::StandardButtons buttons,
                                                         QMessageBox::StandardButton default_button) {
    return show_box(parent, QMessageBox::Warning, title, text, buttons, default_button);
}

// The installed pointer must not be null. The reference is good only while that prompter stays
// alive, so fetch it anew for each use rather than keeping it across a ScopedPrompter's end.
Prompter& prompter() {
    return *installed_prompter();
}

ScopedPrompter::ScopedPrompter(std::shared_ptr<Prompter> installed)
    : previous_(std::exchange(installed_prompter(), std::move(installed))) {}

// Guards must end in the reverse order of their creation. With A installed and then B, ending A
// first would restore the original, and B's end would then put A's prompter back.
ScopedPrompter::~ScopedPrompter() {
    installed_prompter() = std::move(previous_);
}
