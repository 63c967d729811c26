// The two repairs of old session rows. They work on the row as stored, so a
// row from an older layout needs only the columns the repair reads; anything
// else it carries is written back untouched.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/store/SqlRow.h"
#include "core/store/StoreSchema.h"
#include "core/support/Json.h"
#include "core/support/Log.h"

namespace vantorel {
namespace {

// The row keeps every column as read; writeBack copies the typed fields over it, and any other
// column is inserted again unchanged.
struct StoredSession {
    SqlRow row;
    std::string id;
    Instant startedAt;
    Instant endedAt;
    double energyWh = 0;
    double startChargePercent = 0;
    double endChargePercent = 0;
    bool topAppsEmpty = true;
    // Stays 0 when the row has no measuredSeconds column.
    double measuredSeconds = 0;
};

// Accepts a real or an integer value; text, blob or NULL gives nothing, and decode then rejects
// the row.
std::optional<double> number(const SqlValue* v) {
    if (!v) return std::nullopt;
    if (auto d = v->real()) return *d;
    if (auto i = v->integer()) return static_cast<double>(*i);
    return std::nullopt;
}

// Only a text value is handed to Instant::parseColumn; any other type gives nothing.
std::optional<Instant> instant(const SqlValue* v) {
    if (!v || !v->text()) return std::nullopt;
    return Instant::parseColumn(*v->text());
}

// A JSON list column; missing columns read as their default, an empty list.
std::optional<bool> listIsEmpty(const SqlValue* v) {
    // A missing column counts as empty. A value that is neither text nor blob, or JSON that is not
    // an array, makes the row unreadable.
    if (!v) return true;
    std::string text;
    if (auto t = v->text()) text = *t;
    else if (auto b = v->blob()) text.assign(b->bytes.begin(), b->bytes.end());
    else return std::nullopt;
    auto j = parseJson(text);
    if (!j || !j->is_array()) return std::nullopt;
    return j->empty();
}

std::optional<StoredSession> decode(SqlRow row) {
    StoredSession s;
    auto id = row.find("id");
    auto start = instant(row.find("startedAt"));
    auto end = instant(row.find("endedAt"));
    auto energy = number(row.find("energyWh"));
    auto sc = number(row.find("startChargePercent"));
    auto ec = number(row.find("endChargePercent"));
    auto empty = listIsEmpty(row.find("topApps"));
    // Any required field that is absent or of the wrong type rejects the whole row.
    if (!id || !id->text() || !start || !end || !energy || !sc || !ec || !empty) return std::nullopt;
    const SqlValue* measured = row.find("measuredSeconds");
    // An absent column keeps 0, but a column that is present and not numeric, NULL included,
    // rejects the row.
    if (measured) {
        auto m = number(measured);
        if (!m) return std::nullopt;
        s.measuredSeconds = *m;
    }
    s.id = *id->text();
    s.startedAt = *start;
    s.endedAt = *end;
    s.energyWh = *energy;
    s.startChargePercent = *sc;
    s.endChargePercent = *ec;
    s.topAppsEmpty = *empty;
    s.row = std::move(row);
    return s;
}

// Reads every row; one that cannot be read is left in place and logged.
std::vector<StoredSession> readSessions(Connection& db, const char* sql, std::size_t& skipped) {
    std::vector<StoredSession> out;
    auto st = db.prepare(sql);
    while (st.step()) {
        // Rows that fail decode are counted in skipped and never reach the repairs, so they are
        // neither deleted nor rewritten.
        auto s = decode(SqlRow::current(st));
        if (s) out.push_back(std::move(*s));
        else ++skipped;
    }
    return out;
}

void takeTopApps(StoredSession& into, const StoredSession& from) {
    // The value is copied only when the source row has a topApps column; the empty flag is copied
    // either way.
    if (const SqlValue* v = from.row.find("topApps")) into.row.set("topApps", *v);
    into.topAppsEmpty = from.topAppsEmpty;
}

void writeBack(StoredSession& s) {
    s.row.set("id", s.id);
    s.row.set("startedAt", s.startedAt);
    s.row.set("endedAt", s.endedAt);
    s.row.set("energyWh", s.energyWh);
    s.row.set("startChargePercent", s.startChargePercent);
    s.row.set("endChargePercent", s.endChargePercent);
}

} // namespace

void StoreSchema::collapseOverlappingSessions(Connection& db) {
    std::size_t skipped = 0;
    auto sessions = readSessions(db, "SELECT * FROM \"sessionSummary\" ORDER BY \"startedAt\" ASC", skipped);
    if (skipped)
        logger("AppDatabase")->error("collapsing sessions: {} unreadable row(s) left as they were", skipped);

    // First pass: fold overlapping sessions (touching counts) into the first match.
    std::vector<StoredSession> folded;
    for (auto& c : sessions) {
        // Touching counts as overlap: sessions from 10:00 to 11:00 and from 11:00 to 12:00 fold
        // into one from 10:00 to 12:00.
        auto e = std::find_if(folded.begin(), folded.end(), [&](const StoredSession& x) {
            return x.startedAt <= c.endedAt && x.endedAt >= c.startedAt;
        });
        if (e == folded.end()) {
            folded.push_back(c);
            continue;
        }
        StoredSession m = *e;
        m.startedAt = std::min(e->startedAt, c.startedAt);
        m.endedAt = std::max(e->endedAt, c.endedAt);
        // Overlapping energies are not added; the larger is kept, so 5 Wh and 3 Wh fold to 5 Wh.
        m.energyWh = std::max(e->energyWh, c.energyWh);
        // The session that starts earlier supplies the id and the start charge, and the one that
        // ends later supplies the end charge.
        if (c.startedAt < e->startedAt) {
            m.id = c.id;
            m.startChargePercent = c.startChargePercent;
        }
        if (c.endedAt > e->endedAt) m.endChargePercent = c.endChargePercent;
        // Top apps come from the newcomer only when the folded session has none.
        if (e->topAppsEmpty) takeTopApps(m, c);
        *e = std::move(m);
    }
    // The second pass compares each session only with the one before it, so it needs start order;
    // the sort is stable, so equal starts keep their fold order.
    std::stable_sort(folded.begin(), folded.end(),
                     [](const StoredSession& a, const StoredSession& b) { return a.startedAt < b.startedAt; });

    // Second pass: join sessions whose charge carries on (within one point).
    std::vector<StoredSession> result;
    for (auto& s : folded) {
        if (!result.empty()) {
            auto& p = result.back();
            // A zero charge on either side never joins. Example: an end at 40 joins a start of 41
            // or lower, but not 42; here energies are summed.
            if (p.endChargePercent > 0 && s.startChargePercent > 0 && s.startChargePercent <= p.endChargePercent + 1) {
                p.endedAt = s.endedAt;
                p.endChargePercent = s.endChargePercent;
                p.energyWh = p.energyWh + s.energyWh;
                if (p.topAppsEmpty) takeTopApps(p, s);
                continue;
            }
        }
        result.push_back(std::move(s));
    }

    // Unreadable rows are not ours to drop: delete only what was read.
    auto del = db.prepare("DELETE FROM \"sessionSummary\" WHERE \"id\" = ?");
    // Every readable row is deleted by its original id, so sessions merged into another are gone
    // once only the results are inserted below.
    for (const auto& s : sessions) {
        del.reset();
        del.bindAll({s.id});
        del.run();
    }
    for (auto& s : result) {
        writeBack(s);
        std::string names, marks;
        std::vector<SqlValue> values;
        // Columns come from the row as read, so a row from an older layout is inserted with only
        // the columns it had.
        for (const auto& [n, v] : s.row.cells()) {
            if (!names.empty()) {
                names += ", ";
                marks += ", ";
            }
            names += "\"" + n + "\"";
            marks += "?";
            values.push_back(v);
        }
        db.prepare("INSERT INTO \"sessionSummary\" (" + names + ") VALUES (" + marks + ")").bindAll(values).run();
    }
}

void StoreSchema::repairSessionCoverage(Connection& db) {
    std::size_t skipped = 0;
    auto sessions = readSessions(db, "SELECT * FROM \"sessionSummary\"", skipped);
    if (skipped)
        logger("AppDatabase")->error("repairing session coverage: {} unreadable row(s) left as they were", skipped);
    // Marks a session's measured time as unknown when its energy exceeds 180 Wh per measured hour.
    auto update = db.prepare("UPDATE \"sessionSummary\" SET \"measuredSeconds\" = 0 WHERE \"id\" = ?");
    for (const auto& s : sessions) {
        // The negated test also skips NaN and zero, which would otherwise divide by zero below.
        if (!(s.measuredSeconds > 0)) continue;
        const double hours = s.measuredSeconds / 3600.0;
        // Example: 200 Wh over 3600 s is 200 Wh per hour, above 180, so the value is set to 0; 150
        // Wh would stay.
        if (hours > 0 && s.energyWh / hours > 180) {
            update.reset();
            update.bindAll({s.id});
            update.run();
        }
    }
}

} // namespace vantorel
