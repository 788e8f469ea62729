#pragma once

#include <QCoroTask>

namespace tessaly {

// What the controller needs of its sync client. Until a client is installed, sync is off.
class SyncEngine {
public:
    virtual ~SyncEngine() = default;
    virtual QCoro::Task<void> loadState() = 0;
    virtual bool isOn() const = 0;
    // One pull and push; failures are recorded in the sync state, not thrown.
    virtual QCoro::Task<void> runOnce() = 0;
};

} // namespace tessaly
