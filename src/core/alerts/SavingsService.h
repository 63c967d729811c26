#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/domain/QuitReceiptSample.h"
#include "core/domain/SavingsSummary.h"
#include "core/store/AppDatabase.h"
#include "core/support/Clock.h"
#include "core/support/Observable.h"

namespace vantorel {

// The battery minutes earned by measured manual quits, this week and in all,
// rebuilt from the stored receipts on every refresh. Main thread only.
class SavingsService {
public:
    SavingsService(AppDatabase& appDatabase, const Clock& clock);

    Observable<SavingsSummary>& summary() { return summary_; }
    void refresh();
    // The newest receipt of the application (exact name) that both the
    // receipt and the later managed drop confirm.
    std::optional<QuitReceiptSample> lastMeasurement(const std::string& appName);

private:
    void recompute();
    static double wholeMinutes(const QuitReceiptSample& receipt);

    Observable<SavingsSummary> summary_;
    AppDatabase& appDatabase_;
    const Clock& clock_;
    std::vector<QuitReceiptSample> events_;
};

} // namespace vantorel
