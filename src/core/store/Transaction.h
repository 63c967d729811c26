#pragma once

#include "core/store/Connection.h"

namespace vantorel {

// BEGIN on construction; ROLLBACK on destruction unless commit() ran.
class Transaction {
public:
    enum class Mode { Deferred, Immediate };
    explicit Transaction(Connection& connection, Mode mode = Mode::Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    bool isOpen() const { return open_; }

private:
    Connection& connection_;
    bool open_ = false;
};

} // namespace vantorel
