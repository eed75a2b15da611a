#pragma once

#include <QString>

#include <optional>

class DatabaseManager;

// The inventory ids of copies added one after another in one run: the allocator is asked once,
// then each next id is counted here, exactly as asking the allocator again after every added
// copy would answer (the prefix, then one above the highest number in use, at least four
// digits). Only one writer adds copies meanwhile: the desk's own run.
//
// The prefix is the stored `demirbas_on_eki` as a whole, Turkish letters, "-" and digits
// included; the number is what follows it in the allocator's answer. The number is counted as
// decimal text, so it never overflows however long it grows.
class InventoryNumbers {
public:
    // The numbers that follow the allocator's answer `proposal` for `prefix`; none when the
    // answer is not the prefix followed by digits: the allocator failed (it answers the prefix
    // and "ERR"), and no error text may ever become a barcode.
    static std::optional<InventoryNumbers> from_proposal(const QString& prefix, const QString& proposal);

    // The numbers from `number` on under `prefix`.
    static InventoryNumbers starting_at(QString prefix, quint64 number);

    // The database's next free id under `prefix` and the ones after it. Throws when the ids in
    // use cannot be read (the database's own error): numbering never starts over from 1, which
    // would propose ids that copies already carry.
    static InventoryNumbers first_free(DatabaseManager& db, const QString& prefix);

    // The id for the next copy.
    QString current() const;
    // The copy with current() was added: the next one takes the number above.
    void advance();
    // current(), then advance(): for runs where every id handed out is used.
    QString take();

private:
    InventoryNumbers(QString prefix, QString number)
        : prefix_(std::move(prefix)), number_(std::move(number)) {}

    QString prefix_;
    QString number_; // ASCII digits without leading zeros
};
