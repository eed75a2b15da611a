#pragma once

// The one place that knows which zxing-cpp is installed. Version 1.4 (Debian 12) calls the reading
// options DecodeHints and 32-bit blue-first pixels BGRX; 2.2 and later (Debian 13) call them
// ReaderOptions and BGRA, keep the old names only as deprecated, and answer a barcode's text in
// its human-readable form unless asked for the plain text.
#include <ZXing/ReadBarcode.h>

namespace platform::zxing {

#if __has_include(<ZXing/ReaderOptions.h>)
using ReaderOptions = ZXing::ReaderOptions;
// QImage::Format_RGB32's bytes in memory on a little-endian machine (the fourth byte unused).
inline constexpr ZXing::ImageFormat bgr32 = ZXing::ImageFormat::BGRA;
#else
using ReaderOptions = ZXing::DecodeHints;
inline constexpr ZXing::ImageFormat bgr32 = ZXing::ImageFormat::BGRX;
#endif

// Options that look for `formats` only and answer each text as it was encoded.
inline ReaderOptions reader_options(ZXing::BarcodeFormats formats) {
    ReaderOptions options;
    options.setFormats(formats);
#if __has_include(<ZXing/ReaderOptions.h>)
    options.setTextMode(ZXing::TextMode::Plain);
#endif
    return options;
}

} // namespace platform::zxing
