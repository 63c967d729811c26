#pragma once

#include <QWidget>

#include <optional>

#include "desktop/design/DSRichLine.h"

namespace vantorel {

class DSLabel;

// What a measured quit saved: a gain-coloured seal, the saving in bold green
// and its sentence, then optionally the projected time and the check of the
// earlier promise.
class DSReceiptBlock final : public QWidget {
    Q_OBJECT
public:
    DSReceiptBlock(const QString& measuredLabel, const QString& message, std::optional<QString> highlight = {},
                   std::optional<QString> projection = {}, std::optional<QString> promiseCheck = {},
                   QWidget* parent = nullptr);

    // The sentence: the label, then the message with the first occurrence
    // of `highlight` in it (never in the label) picked out.
    static std::vector<DSRichLine::Run> sentence(const QString& measuredLabel, const QString& message,
                                                 const std::optional<QString>& highlight);
    int lineCount() const { return lines_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int lines_ = 1;
};

} // namespace vantorel
