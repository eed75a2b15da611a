#pragma once

#include "platform/http.h"

#include <QString>
#include <QThread>

#include <atomic>

// The installer download: streams the file at `url` into `kayit_yolu` on its own thread, in
// pieces, reporting the share of the announced size written so far. A cancel (iptal_et) is seen
// before the next piece is written; a cancelled or failed download leaves no file behind.
class IndirmeAjan : public QThread {
    Q_OBJECT
public:
    IndirmeAjan(QString url, QString kayit_yolu, QObject* parent = nullptr,
                platform::http::AnswerLimits limits = platform::http::limits::installer);

    // Asks the download to stop before it writes its next piece; may be called from any thread.
    void iptal_et() { _iptal = true; }

    const QString url;
    const QString kayit_yolu;

signals:
    void ilerleme(int yuzde);
    void tamamlandi(const QString& kayit_yolu);
    void hata(const QString& mesaj);

protected:
    void run() override;

private:
    // Writes the body into the file; false when the download was cancelled.
    bool download();

    std::atomic<bool> _iptal{false};
    platform::http::AnswerLimits limits_;
};
