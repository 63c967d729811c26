#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QImage>

#include <algorithm>
#include <cmath>

#include "core/design/DSText.h"
#include "desktop/design/DSLabel.h"
#include "desktop/design/DSTypography.h"
#include "support/QtTestApp.h"

using namespace vantorel;

namespace {

// An interface font whose digits differ in width, as Cantarell's do: there
// the tabular digits are drawn wider than the font's own.
class Typography : public ::testing::Test {
protected:
    void SetUp() override {
        vantorel::testing::ensureApp();
        saved_ = QApplication::font();
        const QString family = QStringLiteral("Cantarell");
        ASSERT_TRUE(QFontDatabase::hasFamily(family)) << "scripts/install-deps.sh installs fonts-cantarell";
        QFont font = saved_;
        font.setFamilies({family});
        QApplication::setFont(font);
    }
    void TearDown() override { QApplication::setFont(saved_); }

    QFont saved_;
};

// The widest line a label draws, as its paint reports it.
double drawnWidth(DSLabel& label) {
    double widest = -1;
    DSLabel::setDrawProbe([&](const DSLabel&, QSizeF drawn) { widest = drawn.width(); });
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    label.render(&image);
    DSLabel::setDrawProbe({});
    return widest;
}

} // namespace

TEST_F(Typography, ALabelIsMeasuredAsItIsDrawn) {
    // Durations and watts in the tabular styles, and plain text beside them.
    const struct {
        const char* text;
        DSTextStyle style;
    } rows[] = {
        {"7 hr, 11 min", DSText::windowMetric}, {"2.5 W", DSText::metricRow}, {"10 hr 46%", DSText::tileValue},
        {"1,111.1", DSText::metricLarge},       {"Screen and system", DSText::windowRow},
    };
    const QFont probe = DSTypography::font(DSText::windowMetric);
    ASSERT_GT(DSTypography::advance(probe, "1111", true), DSTypography::advance(probe, "1111", false))
        << "the digits are drawn in wider cells than their own";
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        DSLabel label(QString::fromUtf8(r.text), r.style, DSColor::textPrimary);
        label.resize(label.sizeHint());
        EXPECT_EQ(label.lines(label.width()), QStringList{QString::fromUtf8(r.text)}) << "whole, on one line";
        const double drawn = drawnWidth(label);
        EXPECT_LE(drawn, label.width());
        EXPECT_GT(drawn, label.width() - 1) << "and no wider than it needs";
    }
}

TEST_F(Typography, WrappedAndCutLinesFitAsDrawnAndKeepANumberWithItsUnit) {
    const QFont font = DSTypography::font(DSText::windowMetric);
    const QString text = QStringLiteral("Left at this pace 3 hr, 42 min");
    // Just wide enough for the words up to the "3": the number moves down
    // with its unit instead of ending the line alone.
    const double width = std::ceil(DSTypography::advance(font, QStringLiteral("Left at this pace 3"), true)) + 1;
    const QStringList lines = DSTypography::wrapped(font, text, true, width);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.front(), QStringLiteral("Left at this pace"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("3 hr,"))) << lines.join('|').toStdString();
    for (const QString& line : lines) EXPECT_LE(DSTypography::advance(font, line, true), width) << line.toStdString();
    // Between words elsewhere the text still breaks.
    EXPECT_EQ(DSTypography::wrapped(font, QStringLiteral("42 min left"), true,
                                    DSTypography::advance(font, QStringLiteral("42 min"), true) + 1),
              (QStringList{QStringLiteral("42 min"), QStringLiteral("left")}));
    // A line break in the text stays; a word wider than the line is cut.
    EXPECT_EQ(DSTypography::wrapped(font, QStringLiteral("a\nb"), true, 400),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    for (const QString& line : DSTypography::wrapped(font, QStringLiteral("1234567890123"), true, 40))
        EXPECT_LE(DSTypography::advance(font, line, true), 40);

    // One line cut short with "…", measured with the digits as drawn.
    DSLabel value(QStringLiteral("7 hr, 11 min"), DSText::windowMetric, DSColor::textPrimary);
    value.setMaximumLines(1);
    value.resize(value.sizeHint().width() - 6, value.sizeHint().height());
    const QString cut = value.lines(value.width()).front();
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_LE(drawnWidth(value), value.width());
}
