// Base metrics of a window set: the usable windows and the sums over them.
#include <algorithm>
#include <cmath>

#include "core/pipeline/EnergyAggregationService.h"
#include "core/pipeline/EnergyWindowShares.h"

namespace vantorel {

namespace {
using S = EnergyWindowShares;

// A stored figure that is not finite would poison every sum it enters.
double finiteMetric(double v) { return std::isfinite(v) ? v : 0; }

// The managed pool of one window: its total energy times the managed fraction.
double poolWh(const EnergyWindow& w) { return w.totalEnergyWh * S::managedFraction(w); }
} // namespace

// Collects pointers to the usable windows with finite energy and duration, so the Context is valid
// only while `windows` lives. It needs at least minWindows such windows and positive energy and
// time. Example: 2 Wh over 1800 s gives 0.5 h, so avgW is 4 and periodMinutes is 30.
std::optional<EnergyAggregationService::Context> EnergyAggregationService::makeContext(
    const std::vector<EnergyWindow>& windows, int minWindows) {
    Context c;
    double seconds = 0;
    for (const EnergyWindow& w : windows) {
        if (!S::isUsableMeasurement(w) || !std::isfinite(w.totalEnergyWh) || !std::isfinite(w.durationSeconds))
            continue;
        c.windows.push_back(&w);
        c.totalSysWh += w.totalEnergyWh;
        seconds += w.durationSeconds;
    }
    // The cast lets a zero or negative minWindows accept any count, including none.
    if (static_cast<long long>(c.windows.size()) < minWindows) return std::nullopt;
    const double hours = seconds / 3600;
    if (!(c.totalSysWh > 0) || !(hours > 0)) return std::nullopt;
    c.avgW = c.totalSysWh / hours;
    c.periodMinutes = hours * 60;
    return c;
}

// Walks back from the newest window while the previous one lies within withinSeconds of it, and
// returns the earliest index reached. The newest window is always included, and the walk stops at
// the first window too old, so windows are expected in time order. Example: timestamps 0, 200,
// 500, 700 with 360 s return index 2. An empty list gives 0.
std::size_t EnergyAggregationService::firstIndex(double withinSeconds, const WindowRefs& windows) {
    if (windows.empty()) return 0;
    std::size_t i = windows.size() - 1;
    const Instant newest = windows.back()->timestamp;
    while (i > 0 && newest.secondsSince(windows[i - 1]->timestamp) <= withinSeconds) --i;
    return i;
}

// index.ofProcess[i][j] is the key slot of process j in window i. CPU energy is scaled by the
// managed fraction times the named share, and GPU energy by the window's GPU factor.
std::vector<ProcessEnergy> EnergyAggregationService::aggregateProcesses(const WindowRefs& windows,
                                                                       const BaseMetrics::KeyIndex& index) {
    // One record per key, in first-seen order, which keeps the result (and the grouping's titles) deterministic.
    std::vector<std::optional<ProcessEnergy>> records(index.keys.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const EnergyWindow& w = *windows[i];
        const double cpuScale = S::managedFraction(w) * S::namedShareOfManaged(w);
        const double gpuFactor = S::gpuEnergyFactor(w);
        const std::vector<std::uint32_t>& keys = index.ofProcess[i];
        for (std::size_t j = 0; j < w.processEnergyList.size(); ++j) {
            const ProcessEnergy& p = w.processEnergyList[j];
            // finiteMetric turns a NaN or infinite stored figure into 0 before it can reach a sum.
            const double energyWh = finiteMetric(p.energyWh) * cpuScale;
            const double gpuWh = finiteMetric(p.gpuWh) * gpuFactor;
            std::optional<ProcessEnergy>& stored = records[keys[j]];
            if (!stored) {
                // The first sighting copies the whole record, so the bundle, paths and system flag
                // come from that window.
                stored = p;
                stored->energyWh = energyWh;
                stored->gpuWh = gpuWh;
                continue;
            }
            // The newest identifiers, the first-seen bundle, paths and system flag.
            stored->pid = p.pid;
            stored->ppid = p.ppid;
            stored->startTicks = p.startTicks;
            stored->energyWh += energyWh;
            stored->gpuWh += gpuWh;
        }
    }
    std::vector<ProcessEnergy> out;
    out.reserve(records.size());
    for (std::optional<ProcessEnergy>& p : records) {
        // A key is kept only if its CPU or GPU sum is positive. GPU energy is then folded into
        // energyWh, while gpuWh still holds the GPU part alone.
        if (!p || (!(p->energyWh > 0) && !(p->gpuWh > 0))) continue;
        p->energyWh += p->gpuWh;
        out.push_back(std::move(*p));
    }
    return out;
}

// For each key, returns the process identities from the latest window in which it appears, and an
// empty list for keys never seen. The reset keeps an earlier window's identities from mixing with
// a later one's. Several processes of one key in the same window all accumulate.
std::unordered_map<std::string, std::vector<ProcessIdentity>> EnergyAggregationService::livePIDs(
    const WindowRefs& windows, const BaseMetrics::KeyIndex& index) {
    struct Seen {
        std::size_t window = 0;
        std::vector<ProcessIdentity> pids;
    };
    std::vector<Seen> seen(index.keys.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const std::vector<std::uint32_t>& keys = index.ofProcess[i];
        for (std::size_t j = 0; j < keys.size(); ++j) {
            Seen& s = seen[keys[j]];
            if (s.window != i || s.pids.empty()) s = Seen{i, {}};
            const ProcessEnergy& p = windows[i]->processEnergyList[j];
            s.pids.push_back({p.pid, static_cast<std::uint64_t>(p.startTicks)});
        }
    }
    std::unordered_map<std::string, std::vector<ProcessIdentity>> out;
    out.reserve(seen.size());
    for (std::size_t k = 0; k < seen.size(); ++k) out.emplace(std::string(index.keys[k]), std::move(seen[k].pids));
    return out;
}

// Takes the last five windows at most and keeps the positive, finite remaining-energy readings.
// With fewer than three points it returns the newest reading. Otherwise it evaluates a
// least-squares line at the newest time, clamped to the range of the readings. Example: 10, 9, 8
// Wh at -20, -10, 0 s gives a slope of -0.1 and a fit of 9 - 0.1 × 10 = 8.
std::optional<double> EnergyAggregationService::smoothedRemainingWh(const WindowRefs& windows) {
    struct Point {
        double x, y;
    };
    std::vector<Point> points;
    const std::size_t from = windows.size() > 5 ? windows.size() - 5 : 0;
    for (std::size_t i = from; i < windows.size(); ++i) {
        const double remaining = windows[i]->lastRemainingWh;
        if (remaining > 0 && std::isfinite(remaining)) points.push_back({windows[i]->timestamp.seconds(), remaining});
    }
    if (points.empty()) return std::nullopt;
    const double newest = points.back().y;
    if (points.size() < 3) return newest;
    const double newestTime = points.back().x;
    double meanX = 0, meanY = 0;
    for (Point& p : points) {
        // Measuring time from the newest point keeps x small, which avoids precision loss with
        // large absolute seconds.
        p.x -= newestTime;
        meanX += p.x;
        meanY += p.y;
    }
    const double n = static_cast<double>(points.size());
    meanX /= n;
    meanY /= n;
    double sxx = 0, sxy = 0, minY = points.front().y, maxY = points.front().y;
    for (const Point& p : points) {
        sxx += (p.x - meanX) * (p.x - meanX);
        sxy += (p.x - meanX) * (p.y - meanY);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // All readings at one timestamp give no slope, so the newest reading is used.
    if (!(sxx > 0)) return newest;
    const double fit = meanY + (sxy / sxx) * (0 - meanX);
    return std::min(maxY, std::max(minY, fit));
}

std::optional<BaseMetrics> EnergyAggregationService::makeBaseMetrics(const std::vector<EnergyWindow>& windows,
                                                                     int minWindows,
                                                                     std::optional<double> promiseBaseMinutes) {
    std::optional<Context> context = makeContext(windows, minWindows);
    if (!context) return std::nullopt;

    BaseMetrics b;
    // The key index and the aggregation read context->windows before it is moved into b.windows.
    // The moved vector holds the same pointers, so the index stays aligned with ws.
    b.keyIndex = BaseMetrics::KeyIndex::of(context->windows);
    b.aggregated = aggregateProcesses(context->windows, b.keyIndex);
    b.windows = std::move(context->windows);
    const WindowRefs& ws = b.windows;

    for (const EnergyWindow* w : ws) {
        const double pool = poolWh(*w);
        // Each window's pool is divided into graphics, unattributed CPU, ANE and unowned-GPU parts
        // by that window's shares.
        b.unattributedWh += pool * S::graphicsShareOfManaged(*w);
        b.cpuUnattributedWh += pool * S::cpuUnattributedShareOfManaged(*w);
        b.aneWh += pool * S::aneShareOfManaged(*w);
        b.unownedGpuWh += pool * S::unownedGPUShareOfManaged(*w);
        if (w->blockEnergyWh.empty()) continue;
        const double soc = S::socEnergyWh(*w);
        if (!(soc > 0)) continue;
        for (const auto& [name, value] : w->blockEnergyWh)
            if (value > 0 && EnergyWindow::pooledBlocks().count(name)) b.blockWh[name] += pool * (value / soc);
    }

    double processWh = 0;
    for (const ProcessEnergy& p : b.aggregated) {
        processWh += p.energyWh;
        // processWh covers every aggregated process, while appPoolWh leaves out system processes.
        if (!p.isSystem) b.appPoolWh += p.energyWh;
    }
    double blocksWh = 0;
    for (const auto& [name, wh] : b.blockWh) blocksWh += wh;
    b.totalSysWh = context->totalSysWh;
    b.periodMinutes = context->periodMinutes;
    // Hardware energy is what remains after processes, unattributed parts and blocks, floored at
    // 0.
    b.hardwareWh = std::max(b.totalSysWh - processWh - b.unattributedWh - b.cpuUnattributedWh - blocksWh, 0.0);
    b.avgW = b.periodMinutes / 60 > 0 ? b.totalSysWh / (b.periodMinutes / 60) : 0;

    // The prediction horizon covers the windows within 360 s of the newest one.
    b.predictionStart = firstIndex(360, ws);
    double energy = 0, seconds = 0;
    std::size_t trusted = 0;
    for (std::size_t i = b.predictionStart; i < ws.size(); ++i) {
        energy += ws[i]->totalEnergyWh;
        seconds += ws[i]->durationSeconds;
        // A window counts as trusted only with full baseline confidence and a rail-tick share of
        // at most 0.5.
        if (ws[i]->baselineConfidence == 1 && S::railTickShare(*ws[i]) <= 0.5) ++trusted;
    }
    // Falls back to the whole-period average when the horizon has no duration.
    b.predictionSystemW = seconds / 3600 > 0 ? energy / (seconds / 3600) : b.avgW;
    // Windows within 600 s of the newest one, never fewer than one.
    b.recentWindowCount = std::max<std::size_t>(ws.size() - firstIndex(600, ws), 1);
    const std::size_t horizon = ws.size() - b.predictionStart;
    // Savings count as trusted when more than half of the horizon windows are trusted: 3 of 5
    // (0.6) passes, 2 of 4 (0.5) does not.
    b.savingsTrusted = horizon > 0 && static_cast<double>(trusted) / static_cast<double>(horizon) > 0.5;

    b.livePIDs = livePIDs(ws, b.keyIndex);
    b.remainingWh = smoothedRemainingWh(ws);
    b.promiseBaseMinutes = promiseBaseMinutes;
    return b;
}

} // namespace vantorel
