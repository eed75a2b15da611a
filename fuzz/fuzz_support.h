#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: turning the fuzzer's bytes into a text, and stopping loudly
// when a reader breaks one of its own rules (the fuzzer keeps the input that did it).
namespace fuzz {

// The bytes as a text. The first byte chooses how the rest is read: even, as UTF-8 (as files and
// the database hand texts over); odd, as raw UTF-16 units, so that unpaired surrogates and every
// code point reach the reader too.
QString text_of(const uint8_t* data, size_t size);

// Aborts with the broken rule's description when it does not hold.
void require(bool holds, const char* rule);

} // namespace fuzz
