#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <memory>

class QDialog;
class QWidget;

// Every message box and modal dialog of the program goes through the prompter, so that tests can
// answer them without a modal loop. Texts are shown as plain text: they may carry names typed by
// users or fetched from services.
class Prompter {
public:
    virtual ~Prompter() = default;

    virtual void critical(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    // A question with the given buttons; `default_button` is the one Enter chooses (NoButton
    // leaves the choice to the toolkit). Answers the button chosen, Escape giving the escape
    // button.
    virtual QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton default_button) = 0;
    // Runs the dialog modally; answers its result (QDialog::Accepted or Rejected).
    virtual int exec(QDialog& dialog) = 0;
    // A file to open, chosen in the file dialog; the empty text when cancelled.
    virtual QString open_file_name(QWidget* parent, const QString& title, const QString& folder,
                                   const QString& filter) = 0;
    // Several files to open, in the order the file dialog gives them; empty when cancelled.
    virtual QStringList open_file_names(QWidget* parent, const QString& title, const QString& folder,
                                        const QString& filter) = 0;
    // Asks where to save a file, proposing `proposed`; answers the chosen path as given, or an
    // empty text when cancelled.
    virtual QString save_file_name(QWidget* parent, const QString& caption, const QString& proposed,
                                   const QString& filter) = 0;

    // A question shown with the warning icon: the step it asks about changes many records.
    virtual QMessageBox::StandardButton warning_question(QWidget* parent, const QString& title,
                                                         const QString& text,
                                                         QMessageBox::StandardButtons buttons,
                                                         QMessageBox::StandardButton default_button) = 0;
};

// The real Qt message boxes and dialogs.
class QtPrompter final : public Prompter {
public:
    void critical(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton default_button) override;
    int exec(QDialog& dialog) override;
    QString open_file_name(QWidget* parent, const QString& title, const QString& folder,
                           const QString& filter) override;
    QStringList open_file_names(QWidget* parent, const QString& title, const QString& folder,
                                const QString& filter) override;
    QString save_file_name(QWidget* parent, const QString& caption, const QString& proposed,
                           const QString& filter) override;
    QMessageBox::StandardButton warning_question(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton default_button) override;
};

// The prompter of the process: the real one unless another is installed.
Prompter& prompter();

// Installs a prompter for the life of the guard, then restores the previous one.
class ScopedPrompter {
public:
    explicit ScopedPrompter(std::shared_ptr<Prompter> installed);
    ~ScopedPrompter();
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;

private:
    std::shared_ptr<Prompter> previous_;
};
