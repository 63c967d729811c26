#pragma once

#include <QWidget>

#include <optional>
#include <vector>

#include "core/domain/ChargeSummary.h"
#include "core/support/Instant.h"
#include "core/viewmodel/HistoryTab.h"

class QPainter;

namespace vantorel {

class AppIconCache;

// The history journal: session and gap rows painted straight from the
// entries, only those the scroll view exposes, so a year of sessions costs
// no widget per row. Rows take keyboard focus (arrows, Return) and are
// exposed to assistive tools one by one.
class JournalListView final : public QWidget {
    Q_OBJECT
public:
    // 50 at the designed text size; taller as the desktop's text grows.
    static int rowHeight();

    // Up to three application icons in a session's second line.
    static constexpr int maxIcons = 3;
    static constexpr double iconSize = 11;

    struct Row {
        QString leadingTitle;
        QString leadingDetail;
        QString trailingTitle;
        QString trailingDetail;
        bool opens = false;
        bool running = false;
        // How the row is painted: a session's day before its span, the
        // applications' icons before the detail; a gap's symbol before its title.
        QString day;
        QString title;
        QString symbol;
        std::vector<std::string> iconPaths;
        bool gap = false;
    };

    explicit JournalListView(QWidget* parent = nullptr, AppIconCache* cache = nullptr);

    // New rows: every row is formatted again when next painted. The focused
    // row stays where it was.
    void setJournal(HistoryTab::Journal journal, std::vector<ChargeSummary> charges,
                    std::optional<std::string> runningSessionID, Instant now);
    // The same rows at a new clock value: only the running session's row
    // (and the one that stopped running) is formatted and painted again.
    void setClock(std::optional<std::string> runningSessionID, Instant now);
    const std::vector<ChargeSummary>& charges() const { return charges_; }
    const std::optional<std::string>& runningSessionID() const { return runningSessionID_; }
    Instant now() const { return now_; }
    int rowCount() const { return static_cast<int>(journal_.entries.size()); }
    // Formatted once, when first painted or asked for.
    const Row& row(int index) const;
    const HistoryTab::Entry& entry(int index) const { return journal_.entries[static_cast<std::size_t>(index)]; }
    int rowsFormatted() const;
    int focusedRow() const { return focused_; }
    QRect rowRect(int index) const { return {0, index * rowHeight(), width(), rowHeight()}; }
    void activate(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void sessionActivated(const vantorel::SessionSummary& session);
    void nightActivated(const vantorel::SessionGap& gap, const vantorel::NightSummary& night);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintRow(QPainter& painter, int index, const QRect& rect);
    AppIconCache& cache() const;

    AppIconCache* cache_;
    HistoryTab::Journal journal_;
    std::vector<ChargeSummary> charges_;
    std::optional<std::string> runningSessionID_;
    Instant now_{};
    mutable std::vector<std::optional<Row>> rows_;
    int focused_ = 0;
};

} // namespace vantorel
