#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "core/viewmodel/TileContent.h"

class QVBoxLayout;
class QWidget;

namespace vantorel {

class DSBackLink;

// The shared frame of every statistics page: a leading column 13 points
// apart inside the window-page margins, tiles in a row 9 apart, and the
// plain-text lines the pages are made of.
struct StatsPageKit {
    static constexpr int pageSpacing = 13;
    static constexpr int tileSpacing = 9;
    static constexpr int sectionSpacing = 7;

    static QString text(const std::string& s) { return QString::fromStdString(s); }
    // A page widget and its column.
    static QVBoxLayout* page(QWidget* widget);
    static QWidget* tiles(const std::vector<TileContent>& tiles);
    static QWidget* caps(const std::string& title);
    static QWidget* title(const std::string& title);
    static QWidget* subtitle(const std::string& text);
    static QWidget* footnote(const std::string& text);
    static QWidget* inlineEmpty(const std::string& text);
    // The hairline between the live blocks and the recorded ones.
    static QWidget* divider();
    // A leading column of `children`, `spacing` points apart.
    static QWidget* stack(const std::vector<QWidget*>& children, int spacing = sectionSpacing);
};

} // namespace vantorel
