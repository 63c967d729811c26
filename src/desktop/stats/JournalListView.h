#pragma once

#include <QWidget>

#include <optional>
#include <vector>

#include "core/domain/ChargeSummary.h"
#include "core/support/Instant.h"
#include "core/viewmodel/HistoryTab.h"

namespace vantorel {

// The history journal: session and gap rows painted straight from the
// entries, only those the scroll view exposes, so a year of sessions costs
// no widget per row. Rows take keyboard focus (arrows, Return) and are
// exposed to assistive tools one by one.
class JournalListView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 50;

    struct Row {
        QString leadingTitle;
        QString leadingDetail;
        QString trailingTitle;
        QString trailingDetail;
        bool opens = false;
        bool running = false;
    };

    explicit JournalListView(QWidget* parent = nullptr);

    void setJournal(HistoryTab::Journal journal, std::vector<ChargeSummary> charges,
                    std::optional<std::string> runningSessionID, Instant now);
    int rowCount() const { return static_cast<int>(journal_.entries.size()); }
    // Formatted once, when first painted or asked for.
    const Row& row(int index) const;
    const HistoryTab::Entry& entry(int index) const { return journal_.entries[static_cast<std::size_t>(index)]; }
    int rowsFormatted() const;
    int focusedRow() const { return focused_; }
    QRect rowRect(int index) const { return {0, index * rowHeight, width(), rowHeight}; }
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
    HistoryTab::Journal journal_;
    std::vector<ChargeSummary> charges_;
    std::optional<std::string> runningSessionID_;
    Instant now_{};
    mutable std::vector<std::optional<Row>> rows_;
    int focused_ = 0;
};

} // namespace vantorel
