#pragma once

#include "app/roster/class_list_reading.h"
#include "roster/student_pdf_row.h"

#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <optional>

Q_DECLARE_METATYPE(QList<roster::StudentPdfRow>)
Q_DECLARE_METATYPE(QList<roster::PdfFileError>)

// Reads the chosen class-list PDF files on a thread of its own, each in the reading helper
// (`ClassListReading`), one progress text per file, and hands all their rows and one error per
// file that gave none to the window. Touches neither the database nor a widget. It keeps the
// class filter the import was started with and hands it back with the rows, so that a second
// import started meanwhile cannot change it. Stopped (`stop`, or the thread's interruption),
// it kills the running helper and ends without a result.
class PDFImportThread : public QThread {
    Q_OBJECT
public:
    PDFImportThread(const QStringList& paths, std::optional<QString> class_filter,
                    ClassListReading reading = {}, QObject* parent = nullptr);

    const QStringList pdf_paths;
    const std::optional<QString> sinif_filtresi;
    const ClassListReading reading;

    // Safe from any thread.
    void stop();
    bool stopped() const;

signals:
    void progressUpdated(int yuzde, const QString& metin);
    void importFinished(const QList<roster::StudentPdfRow>& ogrenciler,
                        const QList<roster::PdfFileError>& file_errors,
                        const std::optional<QString>& sinif_filtresi);
    void importError(const QString& mesaj);

protected:
    void run() override;

private:
    std::atomic<bool> stop_requested_{false};
};
