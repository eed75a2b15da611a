#pragma once

#include <QString>

#include <optional>

class DatabaseManager;

// The inventory ids the photo and serial intakes propose: the stored prefix followed by a
// running number of at least four digits.
namespace intake {

// `prefix` followed by `number` in decimal, zero-filled to at least four digits (SLV0042,
// SLV10000).
QString inventory_id(const QString& prefix, qint64 number);

// The number in the allocator's answer: the digits after the whole prefix. Nothing when the
// answer does not start with the prefix, holds anything but digits after it (its failure form
// "<prefix>ERR"), or a number too large to count on from.
std::optional<qint64> number_after_prefix(const QString& answer, const QString& prefix);

// Hands out consecutive ids under one prefix.
class InventoryNumbering {
public:
    InventoryNumbering(QString prefix, qint64 next_number);

    // The database's next free id under `prefix` (the stored prefix as a whole: Turkish letters,
    // hyphens and digits in it are part of every id); numbering starts at 1 when the allocator
    // fails or answers no number.
    static InventoryNumbering first_free(DatabaseManager& db, const QString& prefix);

    // The next id; the one after it is the next number.
    QString take();

    const QString& prefix() const { return prefix_; }
    qint64 next_number() const { return next_number_; }

private:
    QString prefix_;
    qint64 next_number_;
};

} // namespace intake
