#pragma once

#include "app/intake/intake_lookup.h"
#include "services/intake_review_rows.h"

#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

class BookInfoFetcher;

// The photo batch's worker: reads the ISBN of every photo (in the barcode helper process, so a
// decoder failure costs one photo and never the program), then looks every ISBN up and numbers
// the books found. Touches no widget and no database; reports through its signals, exactly one
// of processingFinished and processingError per run. A cancel, seen before each photo, before
// each lookup and before the report, drops every row.
class BulkImageProcessor : public QThread {
    Q_OBJECT
public:
    BulkImageProcessor(QString reader_program, QStringList paths, IntakeLookupSources sources,
                       InventoryNumbers numbering, QObject* parent = nullptr);
    ~BulkImageProcessor() override;

    // Asks the run to stop at its next test; returns at once.
    void stop();

    const QStringList paths;

signals:
    void progressUpdated(int percent, const QString& text);
    void processingFinished(const QList<intake::BulkReviewRow>& review_data);
    void processingError(const QString& error_msg);

protected:
    void run() override;

private:
    struct PhotoIsbn {
        QString foto_adi;
        QString isbn;
    };
    // Throws the cancel as the error the librarian sees.
    void stop_if_cancelled() const;
    QList<PhotoIsbn> read_photos(QList<intake::BulkReviewRow>& review_data);
    void look_up(const QList<PhotoIsbn>& isbn_list, QList<intake::BulkReviewRow>& review_data);
    QString _internal_barcode_reader(const QString& img_path) const;

    const QString reader_program_;
    InventoryNumbers numbering_;
    std::unique_ptr<BookInfoFetcher> fetcher_helper_;
    std::atomic<bool> _is_running{true};
};
