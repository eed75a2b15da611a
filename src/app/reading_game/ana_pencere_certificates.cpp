// Certificate printing: the certificates of every badge not certified yet, as one HTML file
// beside the other documents the program writes, opened in the browser, and the badges recorded
// as certified. A whole school's certificates take seconds: the document is built and written on
// a thread of its own behind a busy dialog.
#include "app/shell/ana_pencere.h"
#include "app/shell/long_work.h"
#include "app/shell/prompter.h"
#include "core/clock.h"
#include "core/text_rules.h"
#include "db/database_manager.h"
#include "documents/certificate_service.h"
#include "documents/label_folder.h"
#include "pages/result_table.h"
#include "platform/desktop_shell.h"

#include <QDir>
#include <QTemporaryFile>

#include <stdexcept>

namespace {

// Writes the document into a new file of the documents folder (where the label sheets go), never
// over an existing one, and answers its path. The file stays: it is the only copy of the
// certificates, whose badges count as printed from now on.
QString write_certificate_file(const QString& html) {
    QTemporaryFile file(
        QDir(label_folder::current()).filePath(QStringLiteral("selvor_sertifikalar_XXXXXX.html")));
    file.setAutoRemove(false);
    if (!file.open())
        throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = html.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error(file.errorString().toStdString());
    return QFileInfo(file.fileName()).absoluteFilePath();
}

struct WrittenCertificates {
    CertificateBuildResult result;
    QString path; // empty when no certificate was due
};

// The candidates are read here; the document of a whole school's badges is built and written on
// a thread of its own, then its badges recorded one student a commit with the window's events
// handled between them, all behind a busy dialog.
WrittenCertificates write_and_record(QWidget& window, CertificateService& service, const QString& school) {
    const sql::Rows candidates = service.candidates();
    const QDate today = core::clock().today();
    LongWork work(window, QStringLiteral("Sertifikalar"), QStringLiteral("Sertifikalar hazırlanıyor..."));
    WrittenCertificates written;
    work.run_on_worker([&] {
        written.result = CertificateService::compose(candidates, school, today);
        if (!written.result.html_content.isEmpty())
            written.path = write_certificate_file(written.result.html_content);
    });
    service.mark_as_printed(written.result.printed_updates, &result_table::pump_events);
    return written;
}

} // namespace

std::optional<QString> AnaPencere::_certificate_school_name() {
    QString name = db.get_ayar(QStringLiteral("okul_adi"), QString()).toString();
    if (name.isEmpty())
        name = db.get_ayar(QStringLiteral("cloud_okul_adi"), QString()).toString();
    name = core::py_strip(name);
    if (!name.isEmpty())
        return name;
    const auto typed = _ask_text(QStringLiteral("Okul Adı"),
                                 QStringLiteral("Sertifikalarda görünecek resmi okul adını yazın:"));
    const QString typed_name = core::py_strip(typed.value_or(QString()));
    if (typed_name.isEmpty()) {
        const QString cancelled = QStringLiteral("Okul adı girilmediği için sertifika hazırlanmadı.");
        prompter().information(this, QStringLiteral("İşlem İptal Edildi"), cancelled);
        _islem_sonucunu_duyur(cancelled);
        return std::nullopt;
    }
    db.set_ayar(QStringLiteral("okul_adi"), typed_name);
    return typed_name;
}

void AnaPencere::islem_sertifikalari_bas() {
    try {
        const auto school = _certificate_school_name();
        if (!school)
            return;
        CertificateService service(db);
        const WrittenCertificates written = write_and_record(*this, service, *school);
        const QString path = written.path;
        if (path.isEmpty()) {
            const QString nothing = QStringLiteral("Basılacak yeni sertifika bulunmuyor.");
            prompter().information(this, QStringLiteral("Bilgi"), nothing);
            _islem_sonucunu_duyur(nothing);
            return;
        }
        const QString ready =
            QStringLiteral("%1 öğrenci için %2 yeni sertifika A4 yatay basıma hazırlandı. Yazdırırken "
                           "ölçeği 'Sayfaya sığdır' olarak seçin.")
                .arg(written.result.student_count)
                .arg(written.result.certificate_count);
        // The badges are certified now, so the message names the file whatever the browser did:
        // without it the certificates could never be printed.
        platform::desktop_shell().open_url(QUrl::fromLocalFile(path), this, [this, ready, path](bool opened) {
            const QString message = ready +
                                    (opened ? QStringLiteral("\nDosya: ")
                                            : QStringLiteral("\nBelge açılamadı; dosyayı kendiniz açın: ")) +
                                    QDir::toNativeSeparators(path);
            prompter().information(this, QStringLiteral("Sertifikalar Hazır"), message);
            _islem_sonucunu_duyur(message);
        });
    } catch (const std::exception& e) {
        _handle_exception(QStringLiteral("Sertifika Hatası"),
                          QStringLiteral("Sertifika üretimi sırasında hata oluştu."), e);
    }
}
