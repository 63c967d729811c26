/*
 * Groups per-process energy records into application groups and names them. keyOf gives each
 * process a GroupKey by fixed precedence: simulator, system, an enclosing .app or .desktop path
 * (own path, then owner path), bundle ID (own, then owner), parent pid, name, and finally pid.
 * group() buckets records by key in order of first appearance, sums their energy, and builds each
 * id from a kind prefix and each title from makeTitle. Titles for app paths come from the
 * BundleInfoReader when one is set and it has a name, else from the file name without its suffix.
 */
#include "core/pipeline/EnergyImpactGroupingService.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/domain/CollectionExtensions.h"
#include "core/text/Strings.h"

namespace vantorel {
namespace {

// Any identifier starting with the prefix, or equal to the simulator app identifier exactly,
// counts as the simulator.
constexpr std::string_view simulatorPrefix = "com.apple.CoreSimulator";
constexpr std::string_view simulatorApp = "com.apple.iphonesimulator";
constexpr std::string_view appSuffix = ".app";
constexpr std::string_view desktopSuffix = ".desktop";

const std::optional<std::string>& ownerFirst(const std::optional<std::string>& bundleID,
                                             const std::optional<std::string>& ownerBundleID) {
    // The owner's bundle ID is preferred when present, so a helper process is judged by the
    // application that owns it.
    return ownerBundleID ? ownerBundleID : bundleID;
}

bool isSimulatorIdentifier(const std::optional<std::string>& id) {
    return id && (id->starts_with(simulatorPrefix) || *id == simulatorApp);
}

const std::string* textOf(const PropertyDictionary& dict, std::string_view key) { return stringProperty(dict, key); }

// Localized dictionary first, then the plain one; only text counts.
const std::string* lookUp(const BundleInfo& info, std::string_view key) {
    if (const auto* v = textOf(info.localizedInfo, key)) return v;
    return textOf(info.info, key);
}

} // namespace

EnergyImpactGroupingService::EnergyImpactGroupingService(std::shared_ptr<const BundleInfoReader> bundles)
    : bundles_(std::move(bundles)) {}

bool EnergyImpactGroupingService::isSystemBucket(bool isSystem, const std::optional<std::string>& bundleID,
                                                 const std::optional<std::string>& ownerBundleID) {
    // A simulator process never lands in the system bucket, even when flagged as system.
    if (isSimulatorIdentifier(ownerFirst(bundleID, ownerBundleID))) return false;
    return isSystem;
}

bool EnergyImpactGroupingService::isSystemBucket(const ProcessEnergy& process) {
    return isSystemBucket(process.isSystem, process.bundleID, process.ownerBundleID);
}

// Returns the outermost .app bundle enclosing the path, or a path whose last component ends in
// .desktop, or nullopt. Example: /Applications/Foo.app/Contents/Helpers/Bar.app/x gives
// /Applications/Foo.app. An absent or empty path gives nullopt.
std::optional<std::string> EnergyImpactGroupingService::appBundlePath(const std::optional<std::string>& path) {
    if (!path || path->empty()) return std::nullopt;
    const std::string_view p(*path);
    // The first component from the left that ends in ".app": the outermost bundle.
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = p.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? p.size() : slash;
        if (p.substr(start, end - start).ends_with(appSuffix)) return std::string(p.substr(0, end));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    // A desktop entry describes one application, as a bundle does.
    const std::size_t last = p.rfind('/');
    const std::string_view lastComponent = last == std::string_view::npos ? p : p.substr(last + 1);
    // The whole path is returned, since a desktop entry is a file rather than a directory.
    if (lastComponent.ends_with(desktopSuffix)) return *path;
    return std::nullopt;
}

// The fallback is the last path component without its .app or .desktop suffix, so
// /Applications/Foo.app gives Foo. A bundle name is used only when the display name is absent.
std::string EnergyImpactGroupingService::appName(const std::string& bundlePath) const {
    const std::size_t last = bundlePath.rfind('/');
    std::string fallback = last == std::string::npos ? bundlePath : bundlePath.substr(last + 1);
    if (std::string_view(fallback).ends_with(appSuffix))
        fallback.resize(fallback.size() - appSuffix.size());
    else if (std::string_view(fallback).ends_with(desktopSuffix))
        fallback.resize(fallback.size() - desktopSuffix.size());

    if (!bundles_) return fallback;
    const auto info = bundles_->read(bundlePath);
    if (!info) return fallback;
    const std::string* name = lookUp(*info, "CFBundleDisplayName");
    if (!name) name = lookUp(*info, "CFBundleName");
    // An empty display name does not fall through to the bundle name.
    if (!name || name->empty()) return fallback;
    return *name;
}

std::string EnergyImpactGroupingService::applicationName(const RunningApplication& application) const {
    if (application.bundlePath) {
        if (const auto app = appBundlePath(application.bundlePath)) return appName(*app);
    }
    // Falls back to the last dot-separated part of the bundle identifier, so a.b.editor gives
    // editor. With neither a path nor an identifier, the name is empty.
    if (application.bundleIdentifier) return makeTitle({GroupKey::Kind::bundle, *application.bundleIdentifier}, {});
    return {};
}

// Mixes the text, the number and the kind in turn, so keys differing in any one field hash apart.
std::size_t EnergyImpactGroupingService::GroupKey::Hash::operator()(const GroupKey& key) const {
    std::size_t h = std::hash<std::string>{}(key.text);
    h ^= std::hash<std::int32_t>{}(key.number) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= static_cast<std::size_t>(key.kind) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

// Keys by fixed precedence: the first rule that matches decides the group. A parent pid of 0 or 1
// does not form a parent group, so such processes fall through to their name or pid.
EnergyImpactGroupingService::GroupKey EnergyImpactGroupingService::keyOf(const ProcessEnergyImpact& p) {
    using Kind = GroupKey::Kind;
    if (isSimulatorIdentifier(ownerFirst(p.bundleID, p.ownerBundleID))) return {Kind::simulator};
    if (isSystemBucket(p.isSystem, p.bundleID, p.ownerBundleID)) return {Kind::system};
    if (auto app = appBundlePath(p.path)) return {Kind::appPath, std::move(*app)};
    if (auto app = appBundlePath(p.ownerPath)) return {Kind::appPath, std::move(*app)};
    // The process's own identifier first here, unlike the simulator rule.
    if (p.bundleID) return {Kind::bundle, *p.bundleID};
    if (p.ownerBundleID) return {Kind::bundle, *p.ownerBundleID};
    if (p.ppid != 0 && p.ppid != 1) return {Kind::parent, {}, p.ppid};
    if (!p.name.empty()) return {Kind::name, p.name};
    return {Kind::process, {}, p.pid};
}

// The kind prefixes keep keys of different kinds apart, so a bundle "x" and a name "x" give "b:x"
// and "n:x".
std::string EnergyImpactGroupingService::makeID(const GroupKey& key) {
    using Kind = GroupKey::Kind;
    switch (key.kind) {
    case Kind::appPath: return "a:" + key.text;
    case Kind::bundle: return "b:" + key.text;
    case Kind::parent: return "p:" + std::to_string(key.number);
    case Kind::name: return "n:" + key.text;
    case Kind::process: return "pid:" + std::to_string(key.number);
    case Kind::system: return "sys";
    case Kind::simulator: return "simulator";
    }
    return {};
}

std::string EnergyImpactGroupingService::makeTitle(const GroupKey& key,
                                                   const std::vector<ProcessEnergyImpact>& items) const {
    using Kind = GroupKey::Kind;
    switch (key.kind) {
    case Kind::appPath: return appName(key.text);
    case Kind::bundle: {
        const std::size_t dot = key.text.rfind('.');
        return dot == std::string::npos ? key.text : key.text.substr(dot + 1);
    }
    // A parent group takes its title from its first member in input order.
    case Kind::parent: return items.empty() ? std::string() : items.front().name;
    case Kind::name: return key.text;
    case Kind::process: return std::to_string(key.number);
    case Kind::system: return Strings::groupSystem();
    case Kind::simulator: return "iOS Simulator";
    }
    return {};
}

std::vector<GroupEnergyImpact>
EnergyImpactGroupingService::group(const std::vector<ProcessEnergyImpact>& consumers) const {
    // Every group gets the newest timestamp among all the consumers.
    if (consumers.empty()) return {};
    Instant newest = consumers.front().timestamp;
    for (const auto& c : consumers) newest = std::max(newest, c.timestamp);

    // Parts in order of first appearance, members in input order.
    std::unordered_map<GroupKey, std::size_t, GroupKey::Hash> index;
    std::vector<std::pair<GroupKey, std::vector<ProcessEnergyImpact>>> parts;
    for (const auto& c : consumers) {
        GroupKey key = keyOf(c);
        // try_emplace assigns the next part index only when a key is first seen, so later members
        // join the existing part.
        const auto [it, inserted] = index.try_emplace(key, parts.size());
        if (inserted) parts.emplace_back(std::move(key), std::vector<ProcessEnergyImpact>{});
        parts[it->second].second.push_back(c);
    }

    std::vector<GroupEnergyImpact> out;
    out.reserve(parts.size());
    for (auto& [key, items] : parts) {
        GroupEnergyImpact g;
        g.id = makeID(key);
        g.timestamp = newest;
        g.name = makeTitle(key, items);
        for (const auto& item : items) g.energy += item.energy;
        // Saved minutes start at 0. isSystem is set only for the system kind, and a bundle path
        // only for app-path keys.
        g.estimatedMinutesSaved = 0;
        g.isSystem = key.kind == GroupKey::Kind::system;
        if (key.kind == GroupKey::Kind::appPath) g.appBundlePath = key.text;
        // Members are ordered by energy, with name and then id as tie-breakers, so equal energies
        // keep a fixed order.
        g.processEnergyImpacts = sortedDescending(
            items, [](const ProcessEnergyImpact& p) { return p.energy; },
            [](const ProcessEnergyImpact& p) -> const std::string& { return p.name; },
            [](const ProcessEnergyImpact& p) -> const std::string& { return p.id; });
        out.push_back(std::move(g));
    }
    return out;
}

} // namespace vantorel
