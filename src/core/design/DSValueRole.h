#pragma once

#include <optional>

#include "core/design/DSColor.h"
#include "core/design/DSFontWeight.h"

namespace vantorel {

// The role of a number in a line of text: the answer the user looks for,
// context beside it, or a muted aside.
enum class DSValueRole { answer, context, muted };

struct DSValueRoles {
    static constexpr DSColor numberTone(DSValueRole r) {
        return r == DSValueRole::answer    ? DSColor::textPrimary
               : r == DSValueRole::context ? DSColor::textSecondary
                                           : DSColor::textTertiary;
    }
    static constexpr DSColor unitTone(DSValueRole r) {
        return r == DSValueRole::answer ? DSColor::textSecondary : DSColor::textTertiary;
    }
    static constexpr DSFontWeight numberWeight(DSValueRole r) {
        return r == DSValueRole::answer ? DSFontWeight::medium : DSFontWeight::regular;
    }
    // In a ranked list only the leading row is drawn as the answer.
    static constexpr DSValueRole row(int index, std::optional<int> leader) {
        return !leader || *leader == index ? DSValueRole::answer : DSValueRole::context;
    }
    // Named apart from row(index, leader): int literals would convert to either.
    static constexpr DSValueRole leaderRow(bool isLeader, bool hasLeader) {
        return hasLeader && !isLeader ? DSValueRole::context : DSValueRole::answer;
    }
};

} // namespace vantorel
