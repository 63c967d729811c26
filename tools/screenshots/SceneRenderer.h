#pragma once

#include <QImage>
#include <QPalette>
#include <QString>

#include <memory>
#include <vector>

#include "Scenes.h"

class QWidget;

namespace vantorel {

// A label that draws its text wider (its widest line) or taller (its lines)
// than the label is.
struct LabelOverflow {
    QString text;
    QSizeF drawn;
    QSize size;
};

// Lays a scene out and renders it the way the pictures are made, and checks
// while it renders that every label's text fits inside the label.
class SceneRenderer {
public:
    // An interface font the pictures are made with, and the tag its file
    // names carry (none for the first).
    struct Font {
        QString family;
        QString tag;
    };
    // DejaVu Sans, then Cantarell (GNOME's interface font).
    static const std::vector<Font>& fonts();

    // Fixes what the pictures depend on: the style, and no desktop theme.
    static void prepareApplication();
    // Makes the font the application's, at the size it has; false when it
    // is not installed.
    static bool useFont(const Font& font);
    // The interface font sizes, in points, the popover and the statistics
    // window are drawn at besides the designed one.
    static const std::vector<int>& textSizes();
    // Whether a scene is drawn at each of those sizes.
    static bool followsTextSize(const Scene& scene);
    // Sets the application font's size: `points`, or with 0 the size the
    // type scale is designed at.
    static void useTextSize(int points);
    static void useAppearance(bool dark);

    // The scene's widget, laid out at the scene's width.
    static std::unique_ptr<QWidget> build(const Scene& scene);
    // Renders the widget at a device pixel ratio; every label that draws its
    // text outside its rectangle lands in `overflows` when given.
    static QImage render(QWidget& widget, int ratio, std::vector<LabelOverflow>* overflows = nullptr);

    // The picture's file name; `points` names a text size other than the
    // designed one.
    static QString fileName(const Scene& scene, const Font& font, bool dark, int ratio, int points = 0);
};

} // namespace vantorel
