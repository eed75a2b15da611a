#pragma once

#include <QString>
#include <QThread>

// The update check: reads the version feed once on its own thread and reports whether a newer
// version exists. Silent unless started by hand (is_manual): then an up-to-date program and a
// failed check are reported too. Touches no widget and no database.
class GuncellemeAjan : public QThread {
    Q_OBJECT
public:
    GuncellemeAjan(QString mevcut_surum, QString istihbarat_url, bool is_manual = false,
                   QObject* parent = nullptr);

    // 1 when `first` is the newer version, -1 when older, 0 when equal or when either is not
    // dotted whole numbers. Numbers, not texts, are compared; the longer of two equal-headed
    // lists is the newer (1.6.0.1 > 1.6.0, 1.6 < 1.6.0).
    static int surum_karsilastir(const QString& first, const QString& second);
    // Plain dotted digits (1.7.0): the only version text that may become part of a file name.
    static bool is_plain_version(const QString& version);

    const QString mevcut_surum;
    const QString istihbarat_url;
    const bool is_manual;

    static inline const QString connection_failure =
        QStringLiteral("Bağlantı kurulamadı veya MEB filtresine takıldı. İnterneti kontrol edin.");

signals:
    void guncelleme_bulundu(const QString& surum, const QString& indirme_linki, const QString& notlar,
                            bool zorunlu);
    void hata_olustu(const QString& mesaj);
    void guncel_zaten();

protected:
    void run() override;

private:
    // Reads the feed and emits what it says; throws on any failure of the check.
    void check_feed();
};
