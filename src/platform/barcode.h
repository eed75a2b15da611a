#pragma once

#include <QImage>
#include <QString>

#include <optional>

// The ISBN of a photographed book cover: its EAN-13 barcode starting 978 or 979. Every other
// barcode (a price code beside it, EAN-8, Code 128) is passed over. Never throws.
namespace platform::barcode {

// Photos are brought down to this longest side before decoding: the decoder's own downscaling
// is switched off (it aborts on some ordinary photos) and a 12-megapixel photo decoded whole
// would take seconds.
constexpr int max_decoded_side = 2000;

// Tries the photo as it is, in grey, with raised contrast and as black and white, each at 0,
// 90, 180 and 270 degrees, and answers the first ISBN found.
std::optional<QString> isbn_in_image(const QImage& photo);

// The same for an image file, decoded straight to at most `max_decoded_side` where its format
// allows (JPEG, the phones' format), so photos of any size a phone takes are read; a file that
// is no image gives nothing.
std::optional<QString> isbn_in_file(const QString& path);

// The four candidate images of a photo, in the order they are tried.
QList<QImage> candidate_images(const QImage& photo);

} // namespace platform::barcode
