/*
 * Holds secure-store values in a public hash and lets a test make reads, writes or removes throw
 * an Error, while counting the reads and writes attempted.
 */
#pragma once

#include <QHash>

#include "core/utils/error.h"
#include "data/services/secure_store.h"

namespace stellacast::test {

// A secure store held in memory whose operations can be made to fail, for failure paths.
class InMemorySecureStore : public SecureStore {
public:
    bool failReads = false;
    bool failWrites = false;
    bool failRemoves = false;
    QHash<QString, QString> values;
    int readCount = 0;
    int writeCount = 0;

    QCoro::Task<std::optional<QString>> read(const QString& key) override {
        ++readCount;
        // The count rises before the failure check, so failed reads are counted too. The Error is
        // thrown inside the coroutine and surfaces to whoever awaits the task.
        if (failReads) throw Error(QStringLiteral("secure store read failed"));
        // An absent key gives nullopt, which sets it apart from a key stored with an empty value.
        if (!values.contains(key)) co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<void> write(const QString& key, const QString& value) override {
        ++writeCount;
        if (failWrites) throw Error(QStringLiteral("secure store write failed"));
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(const QString& key) override {
        // Removes are not counted, and removing an absent key does nothing.
        if (failRemoves) throw Error(QStringLiteral("secure store remove failed"));
        values.remove(key);
        co_return;
    }
};

}  // namespace stellacast::test
