/*
 * Checks the methodology page's content tables. sections() must list thirteen topics in a fixed
 * order, each with a non-empty title and body and with no title, body or icon repeated.
 * availableTopics() and resolve() must agree with that list, and an unknown topic resolves to the
 * first. limits(bool) must give nine shared entries, plus a tenth about the counters only when
 * they were not read.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/settings/MethodologyPage.h"
#include "core/text/Strings.h"

using namespace vantorel;

TEST(MethodologyPage, ThirteenTopicsInPageOrderEachWithItsOwnTexts) {
    using T = MethodologyTopic;
    // The expected page order: order[i] must match sections()[i], so a new topic has to be added
    // at the same place in both.
    const T order[] = {T::short_, T::watts,   T::chip,  T::sum,    T::impact, T::system, T::changes,
                       T::minutes, T::delay, T::video, T::health, T::sent,   T::privacy};
    const auto sections = MethodologyPage::sections();
    // ASSERT rather than EXPECT, because the loop below indexes order[i] and would read past the
    // array if the sizes differed.
    ASSERT_EQ(sections.size(), std::size(order));
    std::set<std::string> titles, bodies, icons;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(sections[i].topic, order[i]) << i;
        EXPECT_FALSE(sections[i].title.empty()) << i;
        EXPECT_FALSE(sections[i].body.empty()) << i;
        titles.insert(sections[i].title);
        bodies.insert(sections[i].body);
        icons.insert(sections[i].icon);
    }
    // A row that repeated another's text or symbol would be a copy-paste slip.
    EXPECT_EQ(titles.size(), sections.size());
    EXPECT_EQ(bodies.size(), sections.size());
    EXPECT_EQ(icons.size(), sections.size());
    // These spot checks tie the first, twelfth and last rows to concrete texts, so a table that is
    // consistent but shifted still fails.
    EXPECT_EQ(sections[0].title, Strings::methodShortTitle());
    EXPECT_EQ(sections[11].body, Strings::methodSentBody());
    EXPECT_EQ(sections[12].icon, "lock.shield");
}

TEST(MethodologyPage, EveryTopicIsOfferedAndAnUnknownOneFallsBackToTheFirst) {
    EXPECT_EQ(MethodologyPage::availableTopics().size(), 13u);
    for (const auto& s : MethodologyPage::sections()) {
        EXPECT_TRUE(MethodologyPage::availableTopics().contains(s.topic));
        EXPECT_EQ(MethodologyPage::resolve(s.topic), s.topic);
    }
    EXPECT_EQ(MethodologyPage::resolve(MethodologyTopic::changes), MethodologyTopic::changes);
    // A topic from a newer link that this page has no row for.
    EXPECT_EQ(MethodologyPage::resolve(static_cast<MethodologyTopic>(99)), MethodologyTopic::short_);
}

TEST(MethodologyPage, TheCounterLimitIsAddedLastOnlyWhenTheCountersWereNotRead) {
    const auto measured = MethodologyPage::limits(true);
    const auto unmeasured = MethodologyPage::limits(false);
    ASSERT_EQ(measured.size(), 9u);
    ASSERT_EQ(unmeasured.size(), 10u);
    EXPECT_EQ(measured.front(), Strings::methodLimit1());
    EXPECT_EQ(measured.back(), Strings::methodLimit9());
    EXPECT_EQ(unmeasured.back(), Strings::methodLimitSocCounters());
    // std::equal compares only the first nine unmeasured entries against the measured list, so the
    // counter limit may only be appended, never inserted or reordered.
    EXPECT_TRUE(std::equal(measured.begin(), measured.end(), unmeasured.begin()));
}
