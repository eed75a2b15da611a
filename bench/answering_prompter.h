#pragma once

#include "app/shell/prompter.h"

#include <QDialog>

#include <cstdio>

namespace bench {

// Answers every box and dialog at once, so a timing never waits on a person: each question gets
// `answer`, each open-file question `open_path`, each save question `save_path`, each dialog
// Rejected. Remembers the last box's text; warnings are printed, since a warning in a timed run
// usually means the run measured the wrong thing.
class AnsweringPrompter final : public Prompter {
public:
    QMessageBox::StandardButton answer = QMessageBox::No;
    QString open_path;
    QString save_path;
    QString last_text;

    void critical(QWidget*, const QString&, const QString& text) override { last_text = text; }
    void warning(QWidget*, const QString&, const QString& text) override {
        last_text = text;
        std::printf("  warning: %s\n", qPrintable(text));
    }
    void information(QWidget*, const QString&, const QString& text) override { last_text = text; }
    QMessageBox::StandardButton question(QWidget*, const QString&, const QString&,
                                         QMessageBox::StandardButtons, QMessageBox::StandardButton) override {
        return answer;
    }
    QMessageBox::StandardButton warning_question(QWidget*, const QString&, const QString&,
                                                 QMessageBox::StandardButtons,
                                                 QMessageBox::StandardButton) override {
        return answer;
    }
    int exec(QDialog&) override { return QDialog::Rejected; }
    QString open_file_name(QWidget*, const QString&, const QString&, const QString&) override {
        return open_path;
    }
    QStringList open_file_names(QWidget*, const QString&, const QString&, const QString&) override {
        return open_path.isEmpty() ? QStringList() : QStringList{open_path};
    }
    QString save_file_name(QWidget*, const QString&, const QString&, const QString&) override {
        return save_path;
    }
};

} // namespace bench
