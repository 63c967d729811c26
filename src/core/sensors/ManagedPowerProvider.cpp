/*
 * Turns the cumulative energy counters of one report group into watt-hours per processor block.
 * resolve opens and subscribes the report, then resolveLayout sorts the channel names of one
 * sample into blocks and records each channel's joule factor. If any step fails, the Resolution
 * holds the reason instead of a provider. After that, each sample call reads the counters again
 * through readCumulative, takes differences against the stored previous reading and moves that
 * reading forward, so the provider keeps one baseline, which resetBaseline clears.
 */
#include "core/sensors/ManagedPowerProvider.h"

#include <cmath>

namespace vantorel {

namespace {

constexpr std::string_view group = "Energy Model";
// Largest allowed relative gap between the CPU Energy total and the sum of the cluster channels,
// as a fraction of that sum.
constexpr double mismatchLimit = 0.02;

// True only for a non-empty run of ASCII digits; signs, spaces and digits of other scripts fail.
bool isNumeric(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

void unite(std::set<std::string>& into, const std::set<std::string>& from) { into.insert(from.begin(), from.end()); }

} // namespace

std::string_view ManagedPowerProvider::rawValue(Unavailable reason) {
    switch (reason) {
    case Unavailable::library: return "library";
    case Unavailable::group: return "group";
    case Unavailable::subscription: return "subscription";
    case Unavailable::layout: return "layout";
    case Unavailable::mismatch: return "mismatch";
    }
    // Reached only for a value outside the enumerators.
    return "library";
}

std::shared_ptr<ManagedPowerProvider> ManagedPowerProvider::Resolution::provider() const {
    if (const auto* p = std::get_if<std::shared_ptr<ManagedPowerProvider>>(&value_)) return *p;
    return nullptr;
}

std::optional<ManagedPowerProvider::Unavailable> ManagedPowerProvider::Resolution::failure() const {
    if (const auto* u = std::get_if<Unavailable>(&value_)) return *u;
    return std::nullopt;
}

ManagedPowerProvider::ManagedPowerProvider(std::shared_ptr<EnergyReport> report, Layout layout)
    : report_(std::move(report)), layout_(std::move(layout)) {}

ManagedPowerProvider::Resolution ManagedPowerProvider::resolve(std::shared_ptr<EnergyReport> report) {
    // The steps are checked in order and the first one to fail names the reason; later steps are
    // not attempted.
    if (!report || !report->open()) return Resolution::unavailable(Unavailable::library);
    if (!report->copyChannels(group)) return Resolution::unavailable(Unavailable::group);
    if (!report->subscribe()) return Resolution::unavailable(Unavailable::subscription);
    auto layout = resolveLayout(report->createSamples());
    if (layout.failure) return Resolution::unavailable(*layout.failure);
    // The layout's sample is not the baseline.
    return Resolution::measured(
        std::shared_ptr<ManagedPowerProvider>(new ManagedPowerProvider(std::move(report), std::move(layout))));
}

// Scales a counter in the labelled unit to joules, so 2500 in mJ gives 2.5 J; an absent or unknown
// label gives none, and such channels are left out of the layout.
std::optional<double> ManagedPowerProvider::jouleFactor(const std::optional<std::string>& label) {
    if (!label) return std::nullopt;
    // Compared exactly: the micro sign U+00B5 counts, the Greek mu U+03BC does not.
    if (*label == "J") return 1.0;
    if (*label == "mJ") return 1e-3;
    if (*label == "uJ" || *label == "\u00B5J") return 1e-6;
    if (*label == "nJ") return 1e-9;
    if (*label == "pJ") return 1e-12;
    return std::nullopt;
}

std::set<std::string> ManagedPowerProvider::numbered(const std::set<std::string>& names, std::string_view prefix) {
    std::set<std::string> out;
    for (const auto& n : names) {
        // The size check rejects the bare prefix: with prefix ANE, ANE0 and ANE12 pass while ANE
        // and ANEX do not, and DISPEXT0 fails the DISP prefix because EXT0 is not numeric.
        if (n.size() > prefix.size() && n.starts_with(prefix) && isNumeric(std::string_view(n).substr(prefix.size())))
            out.insert(n);
    }
    return out;
}

ManagedPowerProvider::Layout ManagedPowerProvider::resolveLayout(
    const std::optional<std::vector<EnergyReport::Channel>>& snapshot) {
    Layout layout;
    if (!snapshot) {
        // Having no sample at all is reported as a subscription failure.
        layout.failure = Unavailable::subscription;
        return layout;
    }
    std::map<std::string, double> totals;
    std::set<std::string> names;
    for (const auto& ch : *snapshot) {
        if (!ch.name) continue;
        const auto factor = jouleFactor(ch.unitLabel);
        if (!factor) continue;
        // A name seen twice keeps its last factor, and both of its counts are summed in the total.
        layout.factors[*ch.name] = *factor;
        totals[*ch.name] += *factor * static_cast<double>(ch.count.value_or(0));
        names.insert(*ch.name);
    }

    std::set<std::string> clusters;
    for (const auto& n : names) {
        // Cluster channels end in _CPU; names containing DTL are left out.
        if (n.ends_with("_CPU") && n.find("DTL") == std::string::npos) clusters.insert(n);
    }
    // The combined CPU channel is used instead of the clusters when present, but only once the
    // clusters agree with it.
    if (names.contains("CPU Energy")) {
        if (!clusters.empty()) {
            const double t = totals["CPU Energy"];
            double s = 0;
            for (const auto& c : clusters) s += totals[c];
            // The gap is relative to the cluster sum: 102 J against 100 J gives 0.02 and passes,
            // while 103 J gives 0.03 and fails; a zero cluster sum skips the check.
            if (s > 0 && std::fabs(t - s) / s > mismatchLimit) {
                // The failed layout keeps only the factors, and every block set is empty.
                Layout failed;
                failed.factors = std::move(layout.factors);
                failed.failure = Unavailable::mismatch;
                return failed;
            }
        }
        layout.cpu = {"CPU Energy"};
    } else {
        layout.cpu = clusters;
    }

    if (names.contains("GPU Energy")) layout.gpu = "GPU Energy";
    else if (names.contains("GPU")) layout.gpu = "GPU";
    layout.ane = numbered(names, "ANE");
    layout.video = numbered(names, "AVE");
    layout.camera = numbered(names, "ISP");
    layout.display = numbered(names, "DISP");
    unite(layout.display, numbered(names, "DISPEXT"));
    unite(layout.display, numbered(names, "DCS"));
    layout.memory = numbered(names, "DRAM");
    unite(layout.memory, numbered(names, "AMCC"));
    for (const auto& n : names) {
        if (n.ends_with(" Energy") && (n.starts_with("PCIe") || n.starts_with("apciec"))) layout.ports.insert(n);
    }
    // Without any CPU channel the layout is unusable, even when other blocks were found.
    if (layout.cpu.empty()) layout.failure = Unavailable::layout;
    return layout;
}

std::optional<std::map<std::string, double>> ManagedPowerProvider::readCumulative() {
    // Only channels that got a factor at resolution count; names that appear later are ignored.
    const auto samples = report_->createSamples();
    if (!samples) return std::nullopt;
    std::map<std::string, double> reading;
    for (const auto& ch : *samples) {
        if (!ch.name) continue;
        const auto factor = layout_.factors.find(*ch.name);
        if (factor == layout_.factors.end()) continue;
        // A channel read short is left out of this reading; it is not a 0.
        if (!ch.count) continue;
        // Summed in the same way as the totals in resolveLayout, so duplicate names are read the
        // way they were resolved.
        reading[*ch.name] += factor->second * static_cast<double>(*ch.count);
    }
    return reading;
}

std::optional<ManagedPowerProvider::Sample> ManagedPowerProvider::sample(Instant now) {
    auto reading = readCumulative();
    if (!reading) return std::nullopt;
    // A first reading, or a clock that has not moved forward, only lays down the baseline and
    // yields nothing.
    if (!previous_ || !previousAt_ || now.secondsSince(*previousAt_) <= 0) {
        previous_ = std::move(reading);
        previousAt_ = now;
        return std::nullopt;
    }

    // A channel the baseline lacks (new, or read short last time) lays down
    // its baseline now and adds 0: its count since boot is not this interval's.
    const auto joules = [&](const std::set<std::string>& names) {
        double sum = 0;
        for (const auto& n : names) {
            const auto cur = reading->find(n);
            const auto prev = previous_->find(n);
            if (cur == reading->end() || prev == previous_->end()) continue;
            const double d = cur->second - prev->second;
            // A drop or a non-finite difference adds nothing instead of subtracting.
            if (std::isfinite(d) && d > 0) sum += d;
        }
        return sum;
    };
    Sample s;
    // Joules become watt-hours by dividing by 3600, so a 7200 J rise gives 2 Wh.
    s.cpuWh = joules(layout_.cpu) / 3600.0;
    // A layout without a GPU channel reports 0.
    s.gpuWh = layout_.gpu ? joules({*layout_.gpu}) / 3600.0 : 0.0;
    s.aneWh = joules(layout_.ane) / 3600.0;
    s.videoWh = joules(layout_.video) / 3600.0;
    s.cameraWh = joules(layout_.camera) / 3600.0;
    s.displayWh = joules(layout_.display) / 3600.0;
    s.memoryWh = joules(layout_.memory) / 3600.0;
    s.portsWh = joules(layout_.ports) / 3600.0;

    // The new reading becomes the baseline only once a sample is produced; a failed read keeps the
    // old baseline.
    previous_ = std::move(reading);
    previousAt_ = now;
    return s;
}

// After this, the next sample call only lays down a new baseline.
void ManagedPowerProvider::resetBaseline() {
    previous_.reset();
    previousAt_.reset();
}

} // namespace vantorel
