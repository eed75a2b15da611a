/*
 * Turns the fuzzer's raw bytes into a text and ends the process when a rule is broken.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

QString text_of(const uint8_t* data, size_t size) {
    if (size == 0)
        return QString();
    const bool utf16 = data[0] % 2 == 1;
    const auto* rest = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    if (!utf16)
        return QString::fromUtf8(rest, qsizetype(length));
    // Only whole units are copied: 6 input bytes leave 5 after the first, so 4 of them fill 2
    // units and the last is dropped.
    QString text(qsizetype(length / 2), Qt::Uninitialized);
    std::memcpy(text.data(), rest, length / 2 * 2);
    return text;
}

void require(bool holds, const char* rule) {
    if (holds)
        return;
    std::fprintf(stderr, "rule broken: %s\n", rule);
    std::abort();
}

} // namespace fuzz
