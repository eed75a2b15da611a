/*
 * Shows the help text in a read-only window. The constructor builds the text area and then calls
 * yukle_metin, which finds the file, reads it and puts the result in the area. A missing file, a
 * failed read or bad UTF-8 ends up as a message in that same area, so opening the window does not
 * fail for those reasons.
 */
#include "app/settings/yardim_dialog.h"

#include "core/app_error.h"
#include "platform/data_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

// The help file's path: the resources folder's copy when there is one, else the one beside the
// executable, whether or not it exists.
QString help_file_path() {
    const QString bundled = QDir(platform::_bundled_resource_base_dir()).filePath(YardimDialog::FILE_NAME);
    if (QFileInfo::exists(bundled))
        return bundled;
    return QDir(QCoreApplication::applicationDirPath()).filePath(YardimDialog::FILE_NAME);
}

// The file's text as strict UTF-8 with every line end made LF; throws on a read or decode failure.
QString read_utf8_text(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw core::AppError(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw core::AppError(file.errorString());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Assigning to a QString runs the decoding now, which the hasError check needs. Stateless
    // makes a character cut off at the file's end an error too.
    QString text = decoder(bytes);
    if (decoder.hasError())
        throw core::ValueError(QStringLiteral("Dosya geçerli bir UTF-8 metni değil."));
    // The pair must go first. Replacing each CR beforehand would turn one CRLF into two line ends
    // and show an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

YardimDialog::YardimDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Kullanım Kılavuzu ve Hakkında"));
    resize(800, 600);
    auto* layout = new QVBoxLayout(this);
    text_area = new QPlainTextEdit;
    text_area->setReadOnly(true);
    // Set after setReadOnly, which chooses its own flags; the keyboard one gives the read-only
    // text a cursor that the arrow keys move.
    text_area->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    text_area->setAccessibleName(QStringLiteral("Yardım Metni İçeriği"));
    text_area->setAccessibleDescription(QStringLiteral("Yön tuşları ile metni okuyabilirsiniz."));
    QFont font = text_area->font();
    font.setPointSize(12);
    text_area->setFont(font);
    layout->addWidget(text_area);
    auto* close_button = new QPushButton(QStringLiteral("Kapat"));
    connect(close_button, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(close_button);
    yukle_metin();
    text_area->setFocus();
}

void YardimDialog::yukle_metin() {
    try {
        const QString path = help_file_path();
        if (QFileInfo::exists(path))
            text_area->setPlainText(read_utf8_text(path));
        else
            text_area->setPlainText(
                QStringLiteral("Yardım dosyası (Orvane_Yardim_ve_Hakkinda.txt) bulunamadı."));
    } catch (const std::exception& e) {
        text_area->setPlainText(QStringLiteral("Hata oluştu: ") + core::error_text(e));
    }
}
